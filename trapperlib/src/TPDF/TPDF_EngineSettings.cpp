/*
 * Copies trapping parameters and colorant details into plain records, adapts an existing trap
 * record to another set of colorants, compares the black settings of two records and writes
 * records as text. Per-colorant data sits in parallel vectors matched by index to the colorant
 * names, so names and vectors have to be filled together. The width factors depend on the trap
 * widths and are therefore limited only once those widths are in place. Neutral densities become
 * density factors through one shared formula on their way into the ink entries.
 */
#include "TPDF/TPDF_EngineSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_ColorantZoneDetail.h"
#include "TPDF/TPDF_DeviceColorant.h"
#include "TPDF/TPDF_TrapRecord.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

// Density 0 gives 0 and growing densities approach 1: a density of 1.0 gives 1 - 10^(-0.6), about
// 0.749, and 1.7 gives about 0.905.
double DensityFactor(double neutralDensity) { return 1.0 - std::pow(10.0, -0.6 * neutralDensity); }

// Raised to the lower bound first, then lowered to the upper bound.
double Limit(double v, double lower, double upper) {
    // When the bounds cross, the upper one wins because it is applied last. A value that is not a
    // number fails both comparisons and comes back unchanged.
    if (v < lower) v = lower;
    if (v > upper) v = upper;
    return v;
}

std::string B(bool v) { return TPDF_Boolean::ToString(v); }

// Limits the black width, and a small-font trap width ratio that is not 0,
// to [0.03 / min(TW, TWY), 15 / max(TW, TWY)] of the record's trap widths.
// A width of 0 or less (or one that is not a number) gives no bound on its
// side rather than a division by zero.
void LimitWidthFactors(TENG_TrapParams& r) {
    // The bounds keep the factor times the narrower width at 0.03 points or more, and the factor
    // times the wider one at 15 points or less. Widths of 0.25 and 0.25 allow 0.12 to 60. Widths
    // of 0.01 and 6 give crossed bounds, 3 and 2.5, so the result is 2.5.
    const double tw = r.horizontalTrapWidth, twy = r.verticalTrapWidth;
    const double wMin = std::min(tw, twy), wMax = std::max(tw, twy);
    const double lower = wMin > 0 ? 0.03 / wMin : -std::numeric_limits<double>::infinity();
    const double upper = wMax > 0 ? TPDF_MaxTrapWidth / wMax : std::numeric_limits<double>::infinity();
    r.blackWidth = Limit(r.blackWidth, lower, upper);
    // A ratio of exactly 0 is kept as a value of its own; limiting it would raise it to the lower
    // bound and give small fonts a trap width again.
    if (r.smallFontTrapWidthRatio != 0.0) r.smallFontTrapWidthRatio = Limit(r.smallFontTrapWidthRatio, lower, upper);
}

// One colorant's step limit and trap colour scaling from its zone, and
// whether it is treated as black.
TENG_ColorantTrapParams ColorantSettings(const TPDF_TrappingParameters& p, const std::string& name,
                                         const TPDF_ColorantDetails& details) {
    // The two numbers come from the zone of this name alone, while the black test also needs the
    // colorant details.
    const TPDF_ColorantZoneDetail zone = p.GetColorantZoneDetail(name);
    TENG_ColorantTrapParams c;
    c.stepLimit = zone.GetStepLimit();
    c.trapColorScaling = zone.GetTrapColorScaling();
    c.treatAsBlack = p.IsTreatedAsBlack(name, details);
    return c;
}

}  // namespace

void TPDF_FillEngineTrapParams(const TPDF_ColorantDetails& details, const TPDF_TrappingParameters& p,
                               TENG_TrapParams& r) {
    // Each field is overwritten, so the record may have been used before; nothing of its earlier
    // content survives.
    r.blackColorLimit = p.GetBlackColorLimit();
    r.blackFontSizeOverprintLimit = p.GetBlackFontSizeOverprint();
    r.bitmapTrapping = p.GetBitmapTrapping();
    r.blackStrokeWidthOverprintLimit = p.GetBlackStrokeWidthOverprint();
    r.blackWidth = p.GetBlackWidthScaling();
    r.complexBitmapTimeout = p.GetBitmapTimeout();
    r.commonDensityLimit = p.GetCommonDensityLimit();
    r.clippedChoke = p.GetClippedChoke();
    r.colorantNames = details.GetColorantNames();
    // The settings are appended one by one, so old ones must go first or the vector would no
    // longer line up with the names.
    r.colorantSettings.clear();
    for (const std::string& name : r.colorantNames) r.colorantSettings.push_back(ColorantSettings(p, name, details));
    r.imageInternalTrapping = p.GetImageInternalTrapping();
    r.imageResolution = p.GetImageResolution();
    r.imageToImageTrapping = p.GetImageToImageTrapping();
    r.imageToObjectTrapping = p.GetImageToObjectTrapping();
    r.imageTrapPlacement = p.GetImageTrapPlacement();
    // The switch stays off whatever the parameters say, though the direction is still copied.
    // Keep-away has its own record, filled by TPDF_FillKeepAwayParams.
    r.keepAwayEnabled = false;
    r.keepAwayDirection = p.GetKeepAwayDirection();
    r.trapShaping = p.GetTrapShaping();
    r.lineJoin = p.GetLineJoin();
    r.lineSplitFactor = p.GetLineSplitFactor();
    r.miteredCorner = p.GetMiterCorners();
    r.miterLimit = p.GetMiterLimit();
    r.opacityColorLimit = p.GetOpacityColorLimit();
    r.blackBitmapOverprint = p.GetBlackBitmapOverprint();
    r.blackFillOverprint = p.GetBlackFillOverprint();
    r.retrapBoundaries = p.GetBoundaryRetrap();
    r.smallFontSizeLimit = p.GetSmallFontSizeLimit();
    r.smallFontTrapWidthRatio = p.GetSmallFontTrapScaling();
    r.stepLimitAbsoluteThreshold = p.GetStepLimitAbsolute();
    r.slidingTrapLimit = p.GetSlidingTrapLimit();
    r.horizontalTrapWidth = p.GetTrapWidth();
    r.verticalTrapWidth = p.GetTrapHeight();
    // Must stay last: it reads both trap widths and changes the black width and small-font ratio
    // set above.
    LimitWidthFactors(r);
}

void TPDF_ConvertEngineTrapRecord(const TPDF_ColorantDetails& details, const TENG_TrapParams& record,
                                  TENG_TrapParams& out) {
    // Taken apart first: the record and the result may be one object.
    const std::vector<std::string> names = record.colorantNames;
    // Held as a copy because out.colorantSettings is cleared below, which would empty the source
    // when both arguments are the same object.
    const std::vector<TENG_ColorantTrapParams> settings = record.colorantSettings;
    // Brings over the fields that do not depend on colorants; the names and settings are then
    // replaced to fit the details.
    if (&out != &record) out = record;
    out.colorantNames = details.GetColorantNames();
    out.colorantSettings.clear();
    // Colorants the record does not name (or names without settings) get
    // what a parameter set without keys gives them; it is made only then.
    std::optional<TPDF_TrappingParameters> defaults;
    // Only names that have a settings entry count as given. With three names and two settings, the
    // third name is treated as if the record did not name it, which also keeps the index below in
    // range.
    const std::size_t given = std::min(names.size(), settings.size());
    for (const std::string& name : out.colorantNames) {
        // The search ends at the given names, and the first match wins if a name occurs twice.
        const auto at = std::find(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(given), name);
        if (at != names.begin() + static_cast<std::ptrdiff_t>(given)) {
            out.colorantSettings.push_back(settings[static_cast<std::size_t>(at - names.begin())]);
            continue;
        }
        // Made at most once per call and shared by all the colorants that need it.
        if (!defaults) defaults.emplace();
        out.colorantSettings.push_back(ColorantSettings(*defaults, name, details));
    }
    out.keepAwayEnabled = false;
    // The copied factors are limited again against the record's own widths: a black width of 100
    // with both widths at 0.25 becomes 60.
    LimitWidthFactors(out);
}

void TPDF_FillEngineInkSetup(const TPDF_ColorantDetails& details, int bitmapTrapping, double bitmapTimeout,
                             TENG_InkSetup& r) {
    r.bitmapTrapping = bitmapTrapping;
    r.complexBitmapTimeout = bitmapTimeout;
    r.colorantNames = details.GetColorantNames();
    const std::size_t n = r.colorantNames.size();
    // The three vectors get one slot per name. The values put in here are only placeholders, since
    // the loop assigns each slot.
    r.colorSpaces.resize(n);
    r.colors.resize(n, CPDF_Color(8));
    r.inks.resize(n);
    // The names are in name order, while this list gives the trapping order; the position of a
    // name in it becomes the trap order.
    const std::vector<std::string> order = details.ReadColorants();
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = r.colorantNames[i];
        const TPDF_DeviceColorant colorant = details.GetColorant(name);
        // With names Black, Cyan and trapping order Cyan, Black, the entry for Black gets 1 and
        // the one for Cyan gets 0. A name absent from the list gets the list's length, which
        // places it after the listed ones.
        const auto at = std::find(order.begin(), order.end(), name);
        r.inks[i].trapOrder = static_cast<std::int32_t>(at - order.begin());
        r.inks[i].densityFactor = DensityFactor(colorant.GetNeutralDensity());
        r.inks[i].colorantType = colorant.GetType();
        r.colorSpaces[i] = colorant.GetRecipeColorSpace();
        r.colors[i] = colorant.GetRecipeTints();
    }
    // A fixed value here; TPDF_FillEngineInkSetupFromArrays takes the resolution from its caller
    // instead.
    r.imageResolution = 100.0;
}

void TPDF_FillEngineInkSetupFromArrays(int bitmapTrapping, double bitmapTimeout, const std::vector<std::string>& names,
                                       const std::vector<CPDF_ColorSpace>& spaces,
                                       const std::vector<CPDF_Color>& colors, const std::vector<TENG_InkEntry>& inks,
                                       double imageResolution, TENG_InkSetup& r) {
    r.bitmapTrapping = bitmapTrapping;
    r.complexBitmapTimeout = bitmapTimeout;
    // The lengths of the arrays are not compared, so the caller has to supply spaces, colours and
    // inks that match the names index by index.
    r.colorantNames = names;
    r.colorSpaces = spaces;
    r.colors = colors;
    r.inks = inks;
    // The conversion runs on the record's copy and leaves the caller's entries as they were.
    // Entries already converted must not be passed in again: a density of 1.0 would become 0.749
    // and then about 0.645.
    for (TENG_InkEntry& ink : r.inks) ink.densityFactor = DensityFactor(ink.densityFactor);
    r.imageResolution = imageResolution;
}

void TPDF_FillKeepAwayParams(const TPDF_TrappingParameters& p, TENG_KeepAwayParams& r) {
    // The keep-away widths are the ordinary trap widths, taken as they are without the limits
    // applied to the width factors.
    r.bitmapTrapping = p.GetBitmapTrapping();
    r.complexBitmapTimeout = p.GetBitmapTimeout();
    r.keepAwayDirection = p.GetKeepAwayDirection();
    r.lineJoin = p.GetLineJoin();
    r.miterLimit = p.GetMiterLimit();
    r.horizontalWidth = p.GetTrapWidth();
    r.verticalWidth = p.GetTrapHeight();
}

bool TPDF_SameBlackSettings(const TENG_TrapParams& a, const TENG_TrapParams& b) {
    // Only the settings that decide what counts as black and when it overprints are compared. The
    // black width is not among them, so records that differ only there are still the same.
    if (a.blackColorLimit != b.blackColorLimit || a.blackFontSizeOverprintLimit != b.blackFontSizeOverprintLimit ||
        a.blackBitmapOverprint != b.blackBitmapOverprint || a.blackFillOverprint != b.blackFillOverprint ||
        a.blackStrokeWidthOverprintLimit != b.blackStrokeWidthOverprintLimit)
        return false;
    // The order of the names matters, because the settings below are compared by index.
    if (a.colorantNames != b.colorantNames) return false;
    // Equal sizes are needed before the loop, which indexes both vectors with one counter.
    if (a.colorantSettings.size() != b.colorantSettings.size()) return false;
    // Step limits and trap colour scaling may differ without affecting the result.
    for (std::size_t i = 0; i < a.colorantSettings.size(); ++i)
        if (a.colorantSettings[i].treatAsBlack != b.colorantSettings[i].treatAsBlack) return false;
    return true;
}

// Fractions and factors are written as percentages, so a limit of 0.95 appears as 95%, and coded
// settings are written through their ToString names. Numbers follow whatever precision the stream
// is set to.
std::ostream& TPDF_WriteEngineTrapParams(std::ostream& os, const TENG_TrapParams& r) {
    os << "Trapping Parameters:\n";
    os << "Black Color Limit:                  " << r.blackColorLimit * 100 << "%\n";
    os << "Black Font Size Overprint Limit:    " << r.blackFontSizeOverprintLimit << " points\n";
    os << "Black Bitmap Overprint:             " << B(r.blackBitmapOverprint) << "\n";
    os << "Black Fill Overprint:               " << B(r.blackFillOverprint) << "\n";
    os << "Black Stroke Width Overprint Limit: " << r.blackStrokeWidthOverprintLimit << " points\n";
    os << "Black Width:                        " << r.blackWidth * 100 << "%\n";
    os << "Common Density Limit:               " << r.commonDensityLimit << "\n";
    os << "Clipped Choke for 3-Color Join:     " << B(r.clippedChoke) << "\n";
    os << "Image Internal Trapping:            " << B(r.imageInternalTrapping) << "\n";
    os << "Image Resolution:                   " << r.imageResolution << " dpi\n";
    os << "Image to Image Trapping:            " << B(r.imageToImageTrapping) << "\n";
    os << "Image to Object Trapping:           " << B(r.imageToObjectTrapping) << "\n";
    os << "Image Trap Placement:               " << TPDF_ImageTrapPlacement::ToString(r.imageTrapPlacement) << "\n";
    os << "Bitmap Trapping:                    " << TPDF_BitmapTrapping::ToString(r.bitmapTrapping) << "\n";
    os << "Complex Bitmap Timeout:             " << r.complexBitmapTimeout << " s\n";
    os << "Keep-Away Enabled:                  " << B(r.keepAwayEnabled) << "\n";
    os << "Keep-Away Direction:                " << TPDF_KeepAwayDirection::ToString(r.keepAwayDirection) << "\n";
    os << "Trap Shaping:                       " << TPDF_TrapShaping::ToString(r.trapShaping) << "\n";
    os << "Line Join Style:                    " << TPDF_LineJoin::ToString(r.lineJoin) << "\n";
    os << "Line Split Factor:                  " << r.lineSplitFactor << "\n";
    os << "Mitered Corner for 3-Color Join:    " << B(r.miteredCorner) << "\n";
    os << "Miter Limit for Line Joins:         " << r.miterLimit << " points\n";
    os << "Opacity Color Limit:                " << r.opacityColorLimit * 100 << "%\n";
    os << "Retrap Boundaris:                   " << B(r.retrapBoundaries) << "\n";
    os << "Small Font Size Limit:              " << r.smallFontSizeLimit << " points\n";
    os << "Small Font Trap Width Ratio:        " << r.smallFontTrapWidthRatio * 100 << "%\n";
    os << "Step Limit Absolute Threshold:      " << r.stepLimitAbsoluteThreshold * 100 << "%\n";
    os << "Sliding Trap Limit:                 " << r.slidingTrapLimit << "\n";
    os << "Horizontal Trap Width:              " << r.horizontalTrapWidth << " points\n";
    os << "Vertical Trap Width:                " << r.verticalTrapWidth << " points\n";
    const std::size_t n = r.colorantNames.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Numbered from 1 for the reader, so index 0 of 4 appears as 1 of 4.
        os << "Colorant[" << i + 1 << " of " << n << "]:\n";
        os << "    Name:               " << r.colorantNames[i] << "\n";
        // A record may hold fewer settings than names; such a colorant is then listed by name
        // alone.
        if (i < r.colorantSettings.size()) {
            const TENG_ColorantTrapParams& c = r.colorantSettings[i];
            os << "    StepLimit:          " << c.stepLimit << "\n";
            os << "    Trap Color Scaling: " << c.trapColorScaling * 100 << "%\n";
            os << "    Treat As Black:     " << B(c.treatAsBlack) << "\n";
        }
    }
    return os;
}

// Covers the bitmap settings, names and ink entries; the recipe spaces, recipe tints and image
// resolution do not appear.
std::ostream& TPDF_WriteEngineInkSetup(std::ostream& os, const TENG_InkSetup& r) {
    os << "Trapping Details:\n";
    os << "Bitmap Trapping:                    " << TPDF_BitmapTrapping::ToString(r.bitmapTrapping) << "\n";
    os << "Complex Bitmap Timeout:             " << r.complexBitmapTimeout << " s\n";
    const std::size_t n = r.colorantNames.size();
    for (std::size_t i = 0; i < n; ++i) {
        os << "Colorant[" << i + 1 << " of " << n << "]:\n";
        os << "    Name:               " << r.colorantNames[i] << "\n";
        // As in the trap report, a name without an ink entry is listed without details instead of
        // reading past the end.
        if (i < r.inks.size()) {
            const TENG_InkEntry& ink = r.inks[i];
            os << "    Neutral Density:    " << ink.densityFactor << "\n";
            os << "    Colorant Type:      " << TPDF_ColorantType::ToString(ink.colorantType) << "\n";
            os << "    Trap Order:         " << ink.trapOrder << "\n";
        }
    }
    return os;
}

// Writes all the fields of the record, with the codes turned into names. It has no colorant
// section because the record holds no per-colorant data.
std::ostream& TPDF_WriteKeepAwayParams(std::ostream& os, const TENG_KeepAwayParams& r) {
    os << "Keep Away Parameters:\n";
    os << "Bitmap Trapping:             " << TPDF_BitmapTrapping::ToString(r.bitmapTrapping) << "\n";
    os << "Complex Bitmap Timeout:      " << r.complexBitmapTimeout << " s\n";
    os << "Keep Away Direction:         " << TPDF_KeepAwayDirection::ToString(r.keepAwayDirection) << "\n";
    os << "Line Join Style:             " << TPDF_LineJoin::ToString(r.lineJoin) << "\n";
    os << "Miter Limit:                 " << r.miterLimit << "\n";
    os << "Horizontal Keep Away Width:  " << r.horizontalWidth << " points\n";
    os << "Vertical Keep Away Width:    " << r.verticalWidth << " points\n";
    return os;
}
