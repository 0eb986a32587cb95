// The conversion half of the colour utilities: device-space equivalents,
// transfer functions and neutral density.
#include "CPDF/CPDF_ColorUtils.h"

#include <cmath>
#include <limits>

#include "CPDF/CPDF_CalGrayColorSpace.h"
#include "CPDF/CPDF_CalRGBColorSpace.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_ICCBasedColorSpace.h"
#include "CPDF/CPDF_LabColorSpace.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/iCPDF_ColorSpaceNesting.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "CPDF/iCPDF_ColorUtil.h"
#include "CPDF/iCPDF_TintTransform.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace NC = CPDF_NameConstants;

namespace {

// The shared transfer-function objects live in the scratch document; this
// module keeps it alive while it is loaded.
GLOB_ObjectFactory s_scratchUser;

// Limits a value to the range 0 to 1. NaN fails the first comparison and becomes 0, so no NaN
// leaves this function.
double Clamp01(double value) {
    if (!(value > 0.0)) return 0.0;
    return value >= 1.0 ? 1.0 : value;
}

// The alternate of an ICCBased space: its /Alternate, else the device space
// of its component count. A count without device space, or an alternate that
// is ICCBased again, is a colour-space error.
CPDF_ColorSpace ICCAlternate(const CPDF_ColorSpace& space) {
    // Callers must pass an ICCBased space: for another family GetICCBased throws std::bad_cast.
    CPDF_ICCBasedColorSpace icc = space.GetICCBased();
    CPDF_ColorSpace alternate;
    if (!icc.GetAlternate(alternate)) {
        int n = icc.NumComponents();
        if (n != 1 && n != 3 && n != 4) {
            GLIB_OStringStream os;
            os << "Invalid ICCBased colorspace dimension: " << n;
            iCPDF_ThrowColorSpaceError(space, os.str(), __FILE__, __LINE__);
        }
        alternate = icc.GetAlternateSpace();
    }
    if (alternate.GetType() == CPDF_CST_ICCBased)
        iCPDF_ThrowColorSpaceError(space,
                                   std::string("An ICCBased colorspace cannot specify ") +
                                       "another ICCBased colorspace as an " + "alternate colorspace",
                                   __FILE__, __LINE__);
    return alternate;
}

// The steps the two conversions share: an Indexed space through its palette,
// a Separation or DeviceN space through its tint transform, an ICCBased
// space through its alternate (starting again from there), a CIE-based
// space through XYZ to DeviceRGB. What is left is a device space or a space
// the conversions leave alone.
void Reduce(CPDF_Color& color, CPDF_ColorSpace& space) {
    // Only the ICCBased case starts another round; the others return at the end of the first one
    // they reach. For an Indexed space over an ICCBased base whose alternate is Lab, round 0 looks
    // up the palette and moves to the alternate, and round 1 turns the Lab colour into DeviceRGB.
    for (int round = 0;; ++round) {
        // An ICCBased alternate that leads back to its ICCBased space would
        // start the conversion again without end.
        if (round > iCPDF_ColorSpaceNesting::kMaxDepth)
            iCPDF_ThrowColorSpaceError(space, "Colorspace alternates lead back to themselves", __FILE__, __LINE__);
        if (space.GetType() == CPDF_CST_Indexed) {
            CPDF_ColorSpace base;
            // Without a base the space stays Indexed, matches no later case and leaves the colour
            // as it came in.
            if (space.GetCore()->GetBaseSpace(&base) && !base.IsNull()) {
                // The palette is read from space, so the lookup has to come before space is
                // replaced by its base.
                color = space.GetIndexed().LookupColor(iCPDF_PaletteIndex(iCPDF_ComponentOr0(color, 0)));
                space = base;
            }
        }
        // This is a fresh test rather than an else branch, because the base just taken from an
        // Indexed space may itself be a Separation or DeviceN space.
        if (space.GetType() == CPDF_CST_Separation) {
            // The local copy keeps the tint transform and alternate available while color and
            // space are overwritten.
            CPDF_SeparationColorSpace separation = space.GetSeparation();
            color = separation.GetAlternateColor(color);
            space = separation.GetAlternateSpace();
        } else if (space.GetType() == CPDF_CST_DeviceN) {
            CPDF_DeviceNColorSpace deviceN = space.GetDeviceN();
            color = deviceN.GetAlternateColor(color);
            space = deviceN.GetAlternateSpace();
        }
        switch (space.GetType()) {
            case CPDF_CST_ICCBased:
                // The component values are kept and simply read as values of the alternate space.
                // The continue belongs to the for loop, so the alternate is reduced in turn.
                space = ICCAlternate(space);
                continue;
            case CPDF_CST_CalGray:
                // The three CIE families differ only in their ToXYZ step. After it the matrix
                // gives linear RGB, and the encoding applies gamma and clamps, so the result
                // always lies within the DeviceRGB range.
                color = CPDF_ColorUtils::EncodeRGB(CPDF_ColorUtils::XYZToLinearRGB(space.GetCalGray().ToXYZ(color)));
                space = CPDF_ColorSpace::DeviceRGB();
                break;
            case CPDF_CST_CalRGB:
                color = CPDF_ColorUtils::EncodeRGB(CPDF_ColorUtils::XYZToLinearRGB(space.GetCalRGB().ToXYZ(color)));
                space = CPDF_ColorSpace::DeviceRGB();
                break;
            case CPDF_CST_Lab:
                color = CPDF_ColorUtils::EncodeRGB(CPDF_ColorUtils::XYZToLinearRGB(space.GetLab().ToXYZ(color)));
                space = CPDF_ColorSpace::DeviceRGB();
                break;
            default:
                break;
        }
        return;
    }
}

// Compares with the shared identity object, which lets callers skip building and evaluating a
// function.
bool IsIdentity(const GLOB_Object& transfer) {
    return iCPDF_IsSameObject(transfer, CPDF_GraphicsState::IdentityFunction());
}

// Entry i of a transfer array (a null object past its end), or the transfer
// object itself; a name is resolved.
GLOB_Object TransferEntry(const GLOB_Object& transfer, int i) {
    GLOB_Object entry = transfer;
    if (iCPDF_TypeOf(transfer) == GLOB_TypeArray) entry = i < transfer.Length() ? transfer.GetAt(i) : GLOB_Object();
    // The name test follows the array step, so it covers both a name standing alone and a name
    // inside an array.
    if (iCPDF_TypeOf(entry) == GLOB_TypeName) return CPDF_ColorUtils::ResolveTransferName(entry.GetName());
    return entry;
}

}  // namespace

// Converts a colour component to a palette index by truncating toward zero, so 2.9 gives 2 and
// -0.5 gives 0. Casting NaN or a value outside the int range is undefined in C++, so NaN becomes 0
// and large magnitudes stop at the int limits. The result may still lie outside the palette.
int iCPDF_PaletteIndex(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

double iCPDF_EvaluateOne(const CPDF_Function& function, double x) {
    // An empty function handle acts as the identity, which is how absent black generation and
    // undercolour removal functions work.
    if (!function.GetFunctionCore()) return x;
    return iCPDF_EvaluateTint(function, {x}, 1).GetComponent(0);
}

// Returns the base of an Indexed space or throws. Reduce does not use it, because there a missing
// base must leave the colour unchanged instead of raising an error.
CPDF_ColorSpace iCPDF_IndexedBase(const CPDF_ColorSpace& space) {
    CPDF_ColorSpace base;
    if (!space.GetCore()->GetBaseSpace(&base) || base.IsNull())
        iCPDF_ThrowColorSpaceError(space, "Index color space has no base color space", __FILE__, __LINE__);
    return base;
}

// The caller passes its own file and line, so the exception points at the place that found the
// problem and not at this helper. The family name becomes the message parameter.
void iCPDF_ThrowColorSpaceError(const CPDF_ColorSpace& space, const std::string& message, const char* file,
                                int line) {
    std::vector<std::wstring> params{GLIB_ToWide(space.GetFamilyName())};
    throw CPDF_Exception(1128003, params, GLIB_ToWide(message).c_str(), file, line);
}

namespace CPDF_ColorUtils {

// Each row yields one of R, G and B. An XYZ white of (0.9505, 1, 1.0891) comes out very close to
// (1, 1, 1).
const MATH_Matrix3 kXYZToLinearRGB(3.240479, -1.53715, -0.498535,    //
                                   -0.969256, 1.875992, 0.041556,    //
                                   0.055648, -0.204043, 1.057311);

CPDF_Color ConvertToAlternate(const CPDF_Color& color, const CPDF_ColorSpace& space, const CPDF_Function& ucr,
                              const CPDF_Function& bg) {
    // Reduce changes its arguments in place, so it works on copies and the caller's colour and
    // space stay intact.
    CPDF_Color c = color;
    CPDF_ColorSpace cs = space;
    Reduce(c, cs);
    switch (cs.GetType()) {
        case CPDF_CST_DeviceGray: return GrayToCMYK(c);
        case CPDF_CST_DeviceRGB: return RGBToCMYK(c, ucr, bg);
        // A reduced DeviceCMYK colour is already the answer; Pattern, null and unresolved Indexed
        // spaces arrive here too and keep their components.
        default: return c;
    }
}

CPDF_Color ConvertToRGB(const CPDF_Color& color, const CPDF_ColorSpace& space) {
    CPDF_Color c = color;
    CPDF_ColorSpace cs = space;
    Reduce(c, cs);
    switch (cs.GetType()) {
        case CPDF_CST_DeviceCMYK: return CMYKToRGB(c);
        case CPDF_CST_DeviceGray: return GrayToRGB(c);
        // Covers DeviceRGB, including the result of a CIE-based space, as well as the spaces
        // Reduce leaves alone.
        default: return c;
    }
}

CPDF_Color ApplyTransfer(const CPDF_GraphicsState& gs, const CPDF_ColorSpace& space, const CPDF_Color& color) {
    CPDF_Color c = color;
    CPDF_ColorSpace cs = space;
    if (cs.GetType() == CPDF_CST_Indexed) {
        CPDF_ColorSpace base = iCPDF_IndexedBase(cs);
        // The transfer functions act on real colour components, so the palette index is first
        // replaced by the base colour it selects.
        c = cs.GetIndexed().LookupColor(iCPDF_PaletteIndex(iCPDF_ComponentOr0(c, 0)));
        cs = base;
    } else if (cs.GetType() == CPDF_CST_Pattern) {
        // The colour belonging to a pattern is expressed in the pattern's underlying space. When
        // there is none the space becomes null, and the switch leaves the colour unchanged.
        cs = cs.GetBaseSpace();
    }
    const GLOB_Object& transfer = gs.GetTransfer();
    switch (cs.GetType()) {
        case CPDF_CST_DeviceGray: {
            // A gray value uses the fourth entry of a transfer array, the one that serves black in
            // DeviceCMYK. A single function is used whatever the index.
            GLOB_Object f = TransferEntry(transfer, 3);
            if (!IsIdentity(f) && c.NumComponents() > 0) c.SetComponent(0, iCPDF_EvaluateOne(CPDF_Function(f), c.GetComponent(0)));
            break;
        }
        case CPDF_CST_DeviceCMYK:
        case CPDF_CST_DeviceRGB:
            for (int i = 0; i < c.NumComponents(); ++i) {
                GLOB_Object f = TransferEntry(transfer, i);
                if (!IsIdentity(f)) c.SetComponent(i, iCPDF_EvaluateOne(CPDF_Function(f), c.GetComponent(i)));
            }
            break;
        default:
            break;
    }
    return c;
}

// Sums one logarithmic term per ink; an ink without a tint counts as tint 0 and adds log10(1) = 0.
// For one ink of density 1 at full tint the term is log10(10^-0.6) = -0.6, giving 1.02. At tint
// 0.5 it is log10(0.6256), about -0.204, giving about 0.35.
double NeutralDensity(const CPDF_Color& densities, const CPDF_Color& tints) {
    double sum = 0.0;
    for (int i = 0; i < densities.NumComponents(); ++i) {
        double d = densities.GetComponent(i);
        double t = iCPDF_ComponentOr0(tints, i);
        sum += std::log10(1.0 - t * (1.0 - std::pow(10.0, -0.6 * d)));
    }
    return -1.7 * sum;
}

// Puts all the darkness into black: gray 0.25 becomes (0, 0, 0, 0.75). A colour without components
// counts as gray 0 and gives full black.
CPDF_Color GrayToCMYK(const CPDF_Color& gray) {
    CPDF_Color out(4);
    out.SetComponent(3, 1.0 - iCPDF_ComponentOr0(gray, 0));
    return out;
}

CPDF_Color GrayToRGB(const CPDF_Color& gray) {
    double g = iCPDF_ComponentOr0(gray, 0);
    CPDF_Color out(3);
    out.SetComponents(g, g, g);
    return out;
}

// Takes the complements and their common part k, then lets bg decide the black and ucr the amount
// removed from the other three. With empty handles for both, RGB (0.2, 0.5, 0.9) gives complements
// (0.8, 0.5, 0.1) and k = 0.1, hence CMYK (0.7, 0.4, 0, 0.1). The functions may return any value,
// so clamping comes last.
CPDF_Color RGBToCMYK(const CPDF_Color& rgb, const CPDF_Function& ucr, const CPDF_Function& bg) {
    double c = 1.0 - iCPDF_ComponentOr0(rgb, 0);
    double m = 1.0 - iCPDF_ComponentOr0(rgb, 1);
    double y = 1.0 - iCPDF_ComponentOr0(rgb, 2);
    double k = std::min(c, std::min(m, y));
    double black = iCPDF_EvaluateOne(bg, k);
    double u = iCPDF_EvaluateOne(ucr, k);
    CPDF_Color out(4);
    out.SetComponent(0, Clamp01(c - u));
    out.SetComponent(1, Clamp01(m - u));
    out.SetComponent(2, Clamp01(y - u));
    out.SetComponent(3, Clamp01(black));
    return out;
}

// Adds black to each ink, stops at 1 and takes the complement. CMYK (0.7, 0.4, 0, 0.1) gives RGB
// (0.2, 0.5, 0.9), undoing RGBToCMYK when its functions are the identity.
CPDF_Color CMYKToRGB(const CPDF_Color& cmyk) {
    double k = iCPDF_ComponentOr0(cmyk, 3);
    CPDF_Color out(3);
    out.SetComponents(1.0 - std::min(1.0, iCPDF_ComponentOr0(cmyk, 0) + k),
                      1.0 - std::min(1.0, iCPDF_ComponentOr0(cmyk, 1) + k),
                      1.0 - std::min(1.0, iCPDF_ComponentOr0(cmyk, 2) + k));
    return out;
}

// Nothing is clamped here: colours outside the RGB gamut give components below 0 or above 1, which
// EncodeGamma limits later.
CPDF_Color XYZToLinearRGB(const CPDF_Color& xyz) {
    MATH_Vector3 v = kXYZToLinearRGB.Multiply(
        MATH_Vector3(iCPDF_ComponentOr0(xyz, 0), iCPDF_ComponentOr0(xyz, 1), iCPDF_ComponentOr0(xyz, 2)));
    CPDF_Color out(3);
    out.SetComponents(v.x, v.y, v.z);
    return out;
}

double EncodeGamma(double linear) {
    // Negative values take the linear branch, which keeps pow from returning NaN for a negative
    // base; the clamp then makes them 0. NaN also fails the comparison and ends as 0.
    double value = linear > 0.00304 ? 1.055 * std::pow(linear, 0.45454545454545453) - 0.055 : 12.92321 * linear;
    return Clamp01(value);
}

CPDF_Color EncodeRGB(const CPDF_Color& linear) {
    CPDF_Color out(3);
    out.SetComponents(EncodeGamma(iCPDF_ComponentOr0(linear, 0)), EncodeGamma(iCPDF_ComponentOr0(linear, 1)),
                      EncodeGamma(iCPDF_ComponentOr0(linear, 2)));
    return out;
}

GLOB_Object ResolveTransferName(const std::string& name) {
    if (name == NC::SoftMask::Identity) return CPDF_GraphicsState::IdentityFunction();
    if (name != NC::SoftMask::Default)
        GLIB_TRACE(GLIB_TRACE_WARNING,
                   "Invalid name value '" << name << "' found for transfer function. Using /Default instead.");
    return CPDF_GraphicsState::DefaultTransfer();
}

void TransferCMYK(const GLOB_Object& transfer, const double in[4], double out[4]) {
    bool isArray = iCPDF_TypeOf(transfer) == GLOB_TypeArray;
    for (int i = 0; i < 4; ++i) {
        GLOB_Object f = TransferEntry(transfer, i);
        // For a single transfer object the answer holds for all four components, so they are
        // copied at once. In an array each entry is judged separately, and identity entries pass
        // only their own component through.
        if (IsIdentity(f)) {
            if (!isArray) {
                for (int j = 0; j < 4; ++j) out[j] = in[j];
                return;
            }
            out[i] = in[i];
            continue;
        }
        // The function works on additive values, where 1 is light, while inks are subtractive.
        // With f(x) = x * x, an ink of 0.4 becomes 1 - 0.6 * 0.6 = 0.64.
        out[i] = 1.0 - iCPDF_EvaluateOne(CPDF_Function(f), 1.0 - in[i]);
    }
}

// Gray is already additive, so no complement is taken, unlike in TransferCMYK. Gray 0.6 and black
// 0.4 therefore meet the same function at the same input.
double TransferGray(const GLOB_Object& transfer, double value) {
    GLOB_Object f = TransferEntry(transfer, 3);
    if (IsIdentity(f)) return value;
    return iCPDF_EvaluateOne(CPDF_Function(f), value);
}

CPDF_Color ApplyFunction(const CPDF_Function& function, const CPDF_Color& color) {
    // An empty handle returns the colour with its own component count, since there is no function
    // to give an output count.
    if (!function.GetFunctionCore()) return color;
    std::vector<double> inputs(color.GetComponents(), color.GetComponents() + color.NumComponents());
    return iCPDF_EvaluateTint(function, std::move(inputs), function.GetNumOutputs());
}

}  // namespace CPDF_ColorUtils
