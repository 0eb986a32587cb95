#pragma once
// The processor core of a painted object whose colour is not one fill
// colour (an image, a mask, a shading) or whose paint must be reproduced when
// a trap is cut out of it. It knows the page's inks and each ink's full-tint
// colour in DeviceCMYK, answers the engine's colour questions and writes the
// page elements that paint a trap with the object's own content. Several
// engine objects that paint alike share one core (IsSameAs).
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "REND/REND_OneBitBitmap.h"
#include "TENG/TENG_InkValue.h"

class CPDF_ResourcesDict;

using TENG_ElementList = std::vector<CPDE_Element>;

// Bits of the trap writers' flags.
constexpr int kTENG_TrapThroughImage = 1;   // a shading core writes through an image core
constexpr int kTENG_TrapWithoutMask = 2;    // a mask core writes its inner core's content unmasked
constexpr int kTENG_TrapNoInterpolate = 4;  // written images are not marked for interpolation

class iTENG_ProcessorCoreBase {
public:
    // The ink names in the engine's order, each ink's colour space and
    // full-tint colour, and the object's undercolour-removal and
    // black-generation functions (names or null count as the identity).
    iTENG_ProcessorCoreBase(const std::vector<std::string>& inkNames, const std::vector<CPDF_ColorSpace>& inkSpaces,
                            const std::vector<CPDF_Color>& inkColors, const GLOB_Object& ucr, const GLOB_Object& bg);
    virtual ~iTENG_ProcessorCoreBase();
    iTENG_ProcessorCoreBase(const iTENG_ProcessorCoreBase&) = delete;
    iTENG_ProcessorCoreBase& operator=(const iTENG_ProcessorCoreBase&) = delete;

    // 2 image XObject, 3 inline image, 8 shading, 0 flat fill.
    virtual int GetElementType() const = 0;
    virtual bool IsSameAs(const iTENG_ProcessorCoreBase& other) const = 0;
    virtual bool GetFillOverprint() const = 0;
    virtual bool IsMask() const { return false; }
    virtual REND_OneBitBitmap GetMaskBitmap() { return REND_OneBitBitmap(); }
    // The size in pixels of the object's own samples (the mask's for an
    // object painted through a mask); false for objects without samples.
    virtual bool GetPixelSize(int& width, int& height) const {
        width = height = 0;
        return false;
    }
    // Object space to page.
    virtual GRPH_Matrix GetMatrix() = 0;
    virtual GRPH_Matrix GetInverseMatrix() = 0;
    virtual CPDF_GraphicsState GetGraphicsState() const = 0;
    virtual void GetInks(TENG_ColourEntries& out) const = 0;
    virtual void GetAverageInks(TENG_ColourEntries& out) = 0;
    // The colour at a point of object space.
    virtual void GetInksAt(const GRPH_Point& p, TENG_ColourEntries& out) = 0;
    // Paints the trap path (page space) with the object's content. weights
    // (or none) has one component per page ink.
    virtual void WriteTrap(const CPDF_Path& trap, const GRPH_Point& offset, double dpi, int flags,
                           const TENG_ColourEntries& trapInks, const CPDF_Color* weights,
                           CPDF_ResourcesDict& resources, TENG_ElementList& out) = 0;
    virtual void WriteBitmapTrap(const REND_OneBitBitmap& trap, const GRPH_Point& offset, double dpi,
                                 const GRPH_Point& origin, const TENG_ColourEntries& trapInks,
                                 const CPDF_Color* weights, CPDF_ResourcesDict& resources, TENG_ElementList& out);
    virtual void MakeMaskedElement(const REND_OneBitBitmap& trap, const GRPH_Point& offset,
                                   CPDF_ResourcesDict& resources, CPDE_Element& out);
    virtual long long GetMemoryUse() const = 0;
    virtual void ReleaseMemory() = 0;

    // A Separation (one name) or DeviceN (two to eight names) space over the
    // inks, found in the resources or added to them under a "CS" name.
    static CPDF_ColorSpace CreateInkColorSpace(const std::vector<std::string>& names,
                                               const std::vector<CPDF_Color>& cmyk, CPDF_ResourcesDict& resources);
    // Flat fills of the trap's bounding box along the object's axes, clipped
    // to the trap, at most eight inks each, overprinting.
    void WriteFlatTrap(const CPDF_Path& trap, const GRPH_Point& offset, const TENG_ColourEntries& trapInks,
                       CPDF_ResourcesDict& resources, TENG_ElementList& out);

    const std::vector<std::string>& InkNames() const { return m_inkNames; }
    const std::vector<CPDF_Color>& InkCMYK() const { return m_inkCMYK; }
    int InkCount() const { return static_cast<int>(m_inkNames.size()); }

protected:
    std::vector<std::string> m_inkNames;
    std::vector<CPDF_Color> m_inkCMYK;
};

// DeviceCMYK, DeviceGray, Separation, DeviceN, or Indexed over one of them.
bool IsSupportedColorSpace(const CPDF_ColorSpace& space);
// The filter name LZWDecode, or an array holding it.
bool UsesLzwDecode(const GLOB_Object& filter);
// The function of a graphics-state entry (a dictionary or stream); an empty
// function (the identity) for names and null.
CPDF_Function TENG_FunctionOf(const GLOB_Object& obj);
// The colorant names a sample space gives its components (DeviceCMYK the
// four process inks, DeviceGray Black, Separation and DeviceN their own);
// false for any other family.
bool TENG_SpaceColorants(const CPDF_ColorSpace& space, std::vector<std::string>& names);
// A path of the rectangle (x0, y0) - (x1, y1), closed, nonzero.
CPDF_Path TENG_RectPath(double x0, double y0, double x1, double y1);
// The bounding box of a path mapped by a matrix.
GRPH_Rect TENG_MappedBounds(const CPDF_Path& path, const GRPH_Matrix& m);
// The graphics state's CTM with a translation added.
GRPH_Matrix TENG_Shifted(GRPH_Matrix m, const GRPH_Point& offset);
