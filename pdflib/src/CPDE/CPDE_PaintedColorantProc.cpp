/*
 * Gathers the names of the colorants that page elements paint into the list given to the
 * constructor. Each handler adds what its element paints and then passes the element to the next
 * processor. Colours go through the transfer functions and the conversion to colorants before
 * their tints are tested, while images and shadings have tests of their own. Paths remember the
 * last stroke and fill states, so that runs of paths in one state are evaluated once. Where a
 * space has no conversion, the four process colorants stand in.
 */
#include "CPDE/CPDE_PaintedColorantProc.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageSampleColorants.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_FuncUtils.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/iCPDF_FunctConstnessTester.h"
#include "CPDF/iCPDF_GraphicsStateCore.h"
#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_Matrix.h"

namespace {

constexpr double kNoTint = 0.000001;
// The one exception code that means a space has no conversion to colorants. Other codes are real
// failures and are passed on.
constexpr int kNoConversion = 1128004;

bool Paints(double tint) { return tint < -kNoTint || tint > kNoTint; }

// Whether the transfer entry is a function that is constant 1 everywhere
// (every output, every function of an array): nothing then paints.
bool TransferIsConstantOne(const GLOB_Object& transfer) {
    auto constantOne = [](const GLOB_Object& f) {
        int t = f.GetType();
        if (t != GLOB_TypeDict && t != GLOB_TypeStream) return false;
        CPDF_Function function(f);
        // A transfer function maps one value to one value; a function with more outputs is not
        // judged and counts as not constant.
        if (function.GetNumOutputs() != 1) return false;
        // In: the sampling step; out: the constant value (answered true
        // only when it is 1).
        double v = 0.1;
        return CPDF_IsFunctionConstant(function, &v);
    };
    if (transfer.GetType() == GLOB_TypeArray) {
        // Without this check an empty array would pass the loop and wrongly count as constant 1.
        if (transfer.Length() == 0) return false;
        for (int i = 0; i < transfer.Length(); ++i)
            if (!constantOne(transfer.GetAt(i))) return false;
        return true;
    }
    return constantOne(transfer);
}

}  // namespace

std::vector<std::string> CPDE_ConversionColorantsOrProcess(const CPDF_ColorSpace& space) {
    try {
        return space.ConversionColorants();
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() != kNoConversion) throw;
        return CPDE_PaintedColorantProc::FallbackColorants();
    }
}

const CPDE_PaintedColorantProc::NameList& CPDE_PaintedColorantProc::FallbackColorants() {
    static const NameList names{"Cyan", "Magenta", "Yellow", "Black"};
    // The order is that of the CMYK components, which callers rely on when they pair names with
    // values by index.
    return names;
}

void CPDE_PaintedColorantProc::AddName(NameList& list, const std::string& name) {
    // The special names never enter the list: "None" paints nothing, and "All" is no single
    // colorant. The search below keeps each name once, in the order first met.
    if (name == "All" || name == "None") return;
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

CPDE_PaintedColorantProc::CPDE_PaintedColorantProc(NameList* result) : m_result(result) {}

CPDE_PaintedColorantProc::~CPDE_PaintedColorantProc() = default;

// Tiling patterns add no names in this implementation; their cells would have to be walked to find
// out what they paint.
void CPDE_PaintedColorantProc::ProcessTilingPattern(const CPDF_Pattern&) {}

bool CPDE_PaintedColorantProc::StateDiffers(const CPDF_GraphicsState& a, const CPDF_GraphicsState& b) {
    if (&a == &b) return false;
    // The cheap test comes first: states that share a core cannot differ in it, so the full
    // comparison runs only for separate cores. The text state is compared apart from the core.
    bool coresDiffer = !a.SharesCoreWith(b) && !a.Core().IsEqual(b.Core());
    return coresDiffer || !(a.TextState() == b.TextState());
}

void CPDE_PaintedColorantProc::AddColorColorants(const CPDF_GraphicsState& gs, const CPDF_ColorSpace& space,
                                                 const CPDF_Color& color) {
    std::vector<double> tints;
    NameList names;
    try {
        // The transfer applies to the colour in its own space and so comes before the conversion.
        // If either step or the name lookup reports that there is no conversion, all four process
        // colorants get tint 1 and count as painted. For the names Cyan, Magenta, Yellow and Black
        // with tints 0, 0.5, 0 and 1, only Magenta and Black are added.
        CPDF_Color c = CPDF_ColorUtils::ApplyTransfer(gs, space, color);
        CPDF_Color t = space.ConvertToColorants(c);
        names = space.ConversionColorants();
        tints.assign(t.GetComponents(), t.GetComponents() + t.NumComponents());
    } catch (const GLIB_Exception& e) {
        if (e.GetCode() != kNoConversion) throw;
        names = FallbackColorants();
        tints.assign(4, 1.0);
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A colorant without a tint counts as painted, as the fallback does.
        if (i >= tints.size() || Paints(tints[i])) AddName(*m_result, names[i]);
    }
}

void CPDE_PaintedColorantProc::AddPatternColorants(const CPDF_GraphicsState&, const CPDF_Pattern& pattern) {
    // Type 1 is a tiling pattern; the code below takes any other type to be a shading pattern.
    if (pattern.GetPatternType() == 1) {
        ProcessTilingPattern(pattern);
        return;
    }
    CPDF_Shading shading = pattern.GetShadingPattern().GetShading();
    // All colorants of the shading's space are taken as painted. Its function is not evaluated
    // here, unlike for a shading element.
    for (const std::string& name : CPDE_ConversionColorantsOrProcess(shading.GetColorSpace()))
        AddName(*m_result, name);
}

void CPDE_PaintedColorantProc::AddFillColorants(const CPDF_GraphicsState& gs) {
    const CPDF_ColorSpace& space = gs.GetFillColorSpace();
    if (space.GetType() != CPDF_CST_Pattern) {
        AddColorColorants(gs, space, gs.GetFillColor());
        return;
    }
    const CPDF_Pattern& pattern = gs.GetFillPattern();
    if (pattern.IsNull()) return;
    // A coloured pattern brings its own colours, so the current fill colour has no say in what it
    // paints.
    if (pattern.IsColored()) {
        AddPatternColorants(gs, pattern);
        return;
    }
    // An uncoloured pattern is painted with the current fill colour, whose components belong to
    // the space underlying the Pattern space. Without such a space nothing is added.
    CPDF_ColorSpace base = space.GetBaseSpace();
    if (!base.IsNull()) AddColorColorants(gs, base, gs.GetFillColor());
}

// An uncoloured pattern used for stroking records the colorants of its
// underlying colour, as the fill does.
void CPDE_PaintedColorantProc::AddStrokeColorants(const CPDF_GraphicsState& gs) {
    const CPDF_ColorSpace& space = gs.GetStrokeColorSpace();
    if (space.GetType() != CPDF_CST_Pattern) {
        AddColorColorants(gs, space, gs.GetStrokeColor());
        return;
    }
    const CPDF_Pattern& pattern = gs.GetStrokePattern();
    if (pattern.IsNull()) return;
    if (pattern.IsColored()) {
        AddPatternColorants(gs, pattern);
        return;
    }
    CPDF_ColorSpace base = space.GetBaseSpace();
    if (!base.IsNull()) AddColorColorants(gs, base, gs.GetStrokeColor());
}

void CPDE_PaintedColorantProc::AddTextStringColorants(const CPDE_Element& string) {
    const CPDF_TextString& text = string.AsTextString()->TextString();
    // The state comes from the text string itself, not from the element around it. Stroke and fill
    // are tested apart, as a text can have both, or neither when it is invisible.
    if (text.IsStroked()) AddStrokeColorants(text.State());
    if (text.IsFilled()) AddFillColorants(text.State());
}

void CPDE_PaintedColorantProc::AddShadingColorants(const CPDE_Element& element) {
    const CPDF_GraphicsState& gs = element.GraphicsState();
    if (TransferIsConstantOne(gs.GetTransfer())) return;
    CPDF_Shading shading = element.AsShading()->GetShading();
    CPDF_ColorSpace space = shading.GetColorSpace();
    // The values tested below belong to the base space, so its component count and colorants are
    // the ones needed.
    if (space.GetType() == CPDF_CST_Indexed) space = space.GetBaseSpace();
    const int n = std::max(space.NumComponents(), 0);
    const bool gray = space.GetType() == CPDF_CST_DeviceGray;
    const double noInk = gray ? 1.0 : 0.0;
    const double fullInk = gray ? 0.0 : 1.0;
    // The values start at full ink, so a shading without a function reports every colorant of its
    // space as painted.
    std::vector<double> values(static_cast<std::size_t>(n), fullInk);
    GLOB_Object dict = shading.GetObject();
    if (dict.GetType() == GLOB_TypeStream) dict = dict.GetStreamDict();
    GLOB_Object functionObject;
    if (dict.Lookup("Function", functionObject)) {
        int type = shading.GetShadingType();
        if (type == CPDF_SHT_Axial) {
            CPDF_AxialShading axial = shading.GetAxialShading();
            GRPH_Point a = axial.GetStartPoint(), b = axial.GetEndPoint();
            // An axis whose ends coincide has no direction to shade along, so the shading paints
            // nothing and adds no names.
            if (GRPH_Equal(a.x, b.x) && GRPH_Equal(a.y, b.y)) return;
        } else if (type == CPDF_SHT_Radial) {
            CPDF_RadialShading radial = shading.GetRadialShading();
            // Two circles of no size likewise leave nothing to paint; a single radius above the
            // tolerance is enough to go on.
            if (radial.GetStartRadius() < GRPH_Tolerance && radial.GetEndRadius() < GRPH_Tolerance) return;
        }
        CPDF_Function function(functionObject);
        // The tester writes one value per output of the function: room for
        // all of them, whatever the space's component count.
        std::vector<double> out(static_cast<std::size_t>(std::max(function.GetNumOutputs(), n)), fullInk);
        iCPDF_FunctConstnessTester tester(function, 0.01);
        tester.Test(out.data());
        // Only the first n outputs are kept. The buffer holds at least n entries, so components
        // beyond the function's outputs keep the full ink they started with.
        for (std::size_t i = 0; i < values.size(); ++i) values[i] = out[i];
        bool nothing = true;
        for (double v : values)
            if (!GRPH_Equal(v, noInk)) nothing = false;
        if (nothing) return;
    }
    NameList names = CPDE_ConversionColorantsOrProcess(space);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Colorants without a value of their own (the fallback colorants of
        // a space of three components) count as painted.
        if (i >= values.size() || !GRPH_Equal(values[i], noInk)) AddName(*m_result, names[i]);
    }
}

void CPDE_PaintedColorantProc::Path(CPDE_Element& element) {
    const CPDF_GraphicsState& gs = element.GraphicsState();
    // The caches start empty: a first path in the default state (black)
    // paints too.
    if (element.IsStroked() && (!m_haveStroke || StateDiffers(gs, m_lastStroke))) {
        AddStrokeColorants(gs);
        m_lastStroke = gs;
        m_haveStroke = true;
    }
    if (element.IsFilled() && (!m_haveFill || StateDiffers(gs, m_lastFill))) {
        AddFillColorants(gs);
        m_lastFill = gs;
        m_haveFill = true;
    }
    PassToNext(element);
}

void CPDE_PaintedColorantProc::TextObject(CPDE_Element& element) {
    // Strings are sub-elements of the text object and do not reach a handler of their own here, so
    // they are walked directly. Other kinds of sub-element are skipped.
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements())
        if (sub.Type() == CPDE_TextStringType) AddTextStringColorants(sub);
    PassToNext(element);
}

void CPDE_PaintedColorantProc::ImageXObject(CPDE_Element& element) {
    // An image mask has no colours of its own: its samples only say where the fill colour goes, so
    // the fill colour decides the colorants.
    if (element.AsImage()->GetParams().IsImageMask())
        AddFillColorants(element.GraphicsState());
    else
        CPDE_AddImageSampleColorants(element, *m_result);
    PassToNext(element);
}

// Both kinds of image share the AsImage interface, so one handler serves them.
void CPDE_PaintedColorantProc::InlineImage(CPDE_Element& element) { ImageXObject(element); }

void CPDE_PaintedColorantProc::Shading(CPDE_Element& element) {
    AddShadingColorants(element);
    PassToNext(element);
}

// Marks and raw content add no colorants, but they must still be passed on, or the next processor
// would lose them.
void CPDE_PaintedColorantProc::MarkPoint(CPDE_Element& element) { PassToNext(element); }
void CPDE_PaintedColorantProc::Raw(CPDE_Element& element) { PassToNext(element); }
