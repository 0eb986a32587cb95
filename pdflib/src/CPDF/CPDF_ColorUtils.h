#pragma once
// Colour conversion and colorant mapping. The conversions turn a colour of
// any PDF colour space into its DeviceCMYK or DeviceRGB equivalent, apply a
// graphics state's transfer functions and compute the neutral density of a
// mix of inks. The colorant operations express a painted colour as the tint
// it leaves on each colorant of a list, honouring overprint, the overprint
// mode and transfer functions, and build the smallest colour space that
// paints given colorant tints. None of them keeps state between calls.
#include <string>
#include <vector>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ColorantTint.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "MATH/MATH_Matrix3.h"

namespace CPDF_ColorUtils {

// An ordered list of colorant names, compared as whole, case-sensitive names.
using ColorantList = std::vector<std::string>;

// Paint modes of CreateDeviceNSpace.
enum PaintMode { kStroke = 0, kFill = 1, kStrokeAndFill = 2 };

// CIE XYZ to linear RGB, row by row.
extern const MATH_Matrix3 kXYZToLinearRGB;

// ---------------------------------------------------------------------------
// Conversions.

// The DeviceCMYK equivalent of a colour of any space (DeviceRGB through the
// black generation and undercolour removal functions; an empty function
// handle counts as the identity). Pattern, null spaces and Indexed spaces
// without base give the colour unchanged.
CPDF_Color ConvertToAlternate(const CPDF_Color& color, const CPDF_ColorSpace& space, const CPDF_Function& ucr,
                              const CPDF_Function& bg);
// The DeviceRGB equivalent; the same spaces give the colour unchanged.
CPDF_Color ConvertToRGB(const CPDF_Color& color, const CPDF_ColorSpace& space);
// The colour after the graphics state's transfer functions; for an Indexed
// space a colour of its base space.
CPDF_Color ApplyTransfer(const CPDF_GraphicsState& gs, const CPDF_ColorSpace& space, const CPDF_Color& color);
// -1.7 times the sum of log10(1 - t_i (1 - 10^(-0.6 d_i))) over the inks.
double NeutralDensity(const CPDF_Color& densities, const CPDF_Color& tints);

CPDF_Color GrayToCMYK(const CPDF_Color& gray);
CPDF_Color GrayToRGB(const CPDF_Color& gray);
CPDF_Color RGBToCMYK(const CPDF_Color& rgb, const CPDF_Function& ucr, const CPDF_Function& bg);
CPDF_Color CMYKToRGB(const CPDF_Color& cmyk);
CPDF_Color XYZToLinearRGB(const CPDF_Color& xyz);
double EncodeGamma(double linear);
CPDF_Color EncodeRGB(const CPDF_Color& linear);

// The function object a transfer-function name stands for: Identity and
// Default give the identity function; another name is traced as a warning
// and gives the default as well.
GLOB_Object ResolveTransferName(const std::string& name);
// Transfer of a DeviceCMYK colour: each component through its function on
// its complement, out[i] = 1 - f(1 - in[i]).
void TransferCMYK(const GLOB_Object& transfer, const double in[4], double out[4]);
// Transfer of a DeviceGray value (element 3 of a transfer array).
double TransferGray(const GLOB_Object& transfer, double value);
// The function evaluated once on the colour's components; the result has
// the function's output count.
CPDF_Color ApplyFunction(const CPDF_Function& function, const CPDF_Color& color);

// ---------------------------------------------------------------------------
// Colorants.

// Replaces out with one record per colorant of the list: the tint the colour
// leaves on it, whether the paint sets it, and the tag where it does.
// `transfer` is the graphics state's TR entry, `overprint` the OP or op that
// applies to the paint and `overprintMode` its OPM.
void MapColorToColorants(std::vector<CPDF_ColorantTint>& out, const ColorantList& colorants,
                         const CPDF_ColorSpace& space, const CPDF_Color& color, const GLOB_Object& transfer,
                         bool overprint, int overprintMode, int tag);
// Sets into gs the colour space, colour and overprint of the paint mode, and
// the overprint mode, that paint the colorants whose records set them (a
// DeviceCMYK colour when that serves, else a Separation or DeviceN space
// found in or added to the resources). spaces and colors give each
// colorant's own colour; the four vectors have the list's length.
void CreateDeviceNSpace(int paintMode, const ColorantList& colorants, const std::vector<CPDF_ColorantTint>& tints,
                        const std::vector<CPDF_ColorSpace>& spaces, const std::vector<CPDF_Color>& colors,
                        CPDF_ResourcesDict& resources, CPDF_GraphicsState& gs, bool useOverprintMode);

// A Separation space for one colorant of the space, in doc.
CPDF_SeparationColorSpace SeparationForColorant(const GLOB_Doc& doc, const CPDF_ColorSpace& space, int index);
// The names joined by ", ".
std::wstring JoinColorantNames(const ColorantList& colorants);
// DeviceCMYK, Separation, DeviceN, or ICCBased of four components.
bool IsPressColorSpace(const CPDF_ColorSpace& space);
// Whether the space paints only process colorants, All and None.
bool UsesOnlyProcessColorants(const CPDF_ColorSpace& space);
// The space's conversion colorants, or the four process colorants for a
// space without colorant conversion.
void CollectColorants(const CPDF_ColorSpace& space, ColorantList& out, bool sortAndUnique);
// Whether the space paints the colorant All; a Pattern space looks at the
// graphics state's pattern of the paint.
bool PaintsAllColorant(const CPDF_ColorSpace& space, bool isFill, const CPDF_GraphicsState& gs);
// The DeviceCMYK colour of a process colorant; all zero for other names.
CPDF_Color ProcessColorantCMYK(const std::string& colorant);
// A space that paints only the allowed colorants, built in doc with the
// given alternate space and one alternate colour per allowed colorant; the
// null space when none of the space's colorants is allowed.
CPDF_ColorSpace RestrictToColorants(const CPDF_ColorSpace& space, const ColorantList& allowed,
                                    const CPDF_ColorSpace& alternate, const std::vector<CPDF_Color>& alternateColors,
                                    const GLOB_Doc& doc);
// The lookup of an Indexed space over a one-component base widened to n
// components (each entry's byte repeated n times).
GLOB_StreamData ExpandIndexedLookup(const CPDF_IndexedColorSpace& indexed, int components);

}  // namespace CPDF_ColorUtils
