/*
 * Holds the PDF graphics state as a copy-on-write core with a separate text state, and writes the
 * operators that turn one state into another. WriteDifferences compares this state with the top of
 * a stack of states already written, emits what differs and updates that top, so the next call
 * starts from what the content stream then holds. Clip and CTM come first, since they may close
 * levels and change the top. Parameters with operators follow, and the rest is gathered into one
 * ExtGState dictionary written at the end.
 */
#include "CPDF/CPDF_GraphicsState.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_WrittenStateStack.h"
#include "CPDF/iCPDF_ResourceKeys.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "GLOB/GLOB_ObjectWriterBase.h"
#include "GLOB/GLOB_SharedCopies.h"

// ------------------------------------------------------------ default objects

const GLOB_Object& CPDF_GraphicsState::IdentityFunction() {
    // Made once, on first use, and kept to the end of the process.
    static const GLOB_Object* identity = [] {
        GLOB_Doc doc = GLOB_ObjectFactory::GetScratchDoc();
        GLOB_Object f = doc.NewDict(5, true);
        // Type 2 interpolates as C0 + x^N * (C1 - C0); with 0, 1 and N = 1 that is x itself, so
        // 0.3 gives 0.3.
        f.PutInteger("FunctionType", 2);
        GLOB_Object domain = doc.NewArray(2);
        domain.PutAt(0, doc.NewInteger(0));
        domain.PutAt(1, doc.NewInteger(1));
        f.PutKey("Domain", domain);
        GLOB_Object c0 = doc.NewArray(1);
        c0.PutAt(0, doc.NewInteger(0));
        f.PutKey("C0", c0);
        GLOB_Object c1 = doc.NewArray(1);
        c1.PutAt(0, doc.NewInteger(1));
        f.PutKey("C1", c1);
        f.PutInteger("N", 1);
        // Held through a pointer that is not deleted, so no destructor at exit takes the function
        // away from other statics still using it.
        return new GLOB_Object(f);
    }();
    return *identity;
}

namespace {
// The process-wide default slots: null and never set, so that the identity
// function stands for each of them.
const GLOB_Object& DefaultSlot(const GLOB_Object& slot) {
    return slot.GetType() != GLOB_TypeNull ? slot : CPDF_GraphicsState::IdentityFunction();
}
const GLOB_Object kNullSlot;
}  // namespace

// These three give the same identity function object, while the halftone default below stays the
// null object, as a function is no halftone.
const GLOB_Object& CPDF_GraphicsState::DefaultBlackGeneration() { return DefaultSlot(kNullSlot); }
const GLOB_Object& CPDF_GraphicsState::DefaultUndercolorRemoval() { return DefaultSlot(kNullSlot); }
const GLOB_Object& CPDF_GraphicsState::DefaultTransfer() { return DefaultSlot(kNullSlot); }
const GLOB_Object& CPDF_GraphicsState::DefaultHalftone() { return kNullSlot; }

bool CPDF_GraphicsState::IsDefaultObject(const GLOB_Object& obj, const GLOB_Object& def) { return obj == def; }

// ------------------------------------------------------------------- the core

iCPDF_GraphicsStateCore::iCPDF_GraphicsStateCore()
    : m_blackGeneration(CPDF_GraphicsState::DefaultBlackGeneration()),
      m_transfer(CPDF_GraphicsState::DefaultTransfer()),
      m_undercolorRemoval(CPDF_GraphicsState::DefaultUndercolorRemoval()),
      m_blendMode(CPDF_MakeName("Normal")),
      m_softMask(CPDF_MakeName("None")),
      m_fillColorSpace(CPDF_ColorSpace::DeviceGray()),
      m_fillColor(m_fillColorSpace.DefaultColor()),
      m_strokeColorSpace(CPDF_ColorSpace::DeviceGray()),
      m_strokeColor(m_strokeColorSpace.DefaultColor()) {}

namespace {
// BG, TR, UCR, HT, BM and SMask: deeply equal, and an object without back
// end equals only the null object.
bool ObjectsEqual(const GLOB_Object& a, const GLOB_Object& b) {
    // The same handle is the same object: no back-end comparison.
    if (a.IsSameHandle(b)) return true;
    if (!a.IsNullHandle()) return GLOB_Object::IsEqual(a, b);
    return b.IsNullHandle() || b.GetType() == GLOB_TypeNull;
}

bool SameSpaces(const CPDF_ColorSpace& a, const CPDF_ColorSpace& b) { return a.IsEqual(b); }
}  // namespace

bool iCPDF_GraphicsStateCore::IsEqual(const iCPDF_GraphicsStateCore& o) const {
    if (this == &o) return true;
    return m_ctm == o.m_ctm && m_clipPaths == o.m_clipPaths && m_strokeOverprint == o.m_strokeOverprint &&
           m_fillOverprint == o.m_fillOverprint && m_overprintMode == o.m_overprintMode &&
           SameSpaces(m_fillColorSpace, o.m_fillColorSpace) && SameSpaces(m_strokeColorSpace, o.m_strokeColorSpace) &&
           m_fillColor == o.m_fillColor && m_strokeColor == o.m_strokeColor &&
           m_fillPattern.IsEqual(o.m_fillPattern) && m_strokePattern.IsEqual(o.m_strokePattern) &&
           ObjectsEqual(m_blackGeneration, o.m_blackGeneration) && ObjectsEqual(m_transfer, o.m_transfer) &&
           ObjectsEqual(m_undercolorRemoval, o.m_undercolorRemoval) && ObjectsEqual(m_halftone, o.m_halftone) &&
           m_halftonePhaseX == o.m_halftonePhaseX && m_halftonePhaseY == o.m_halftonePhaseY &&
           m_lineCap == o.m_lineCap && m_lineJoin == o.m_lineJoin && m_dashPattern.IsEqual(o.m_dashPattern) &&
           m_lineWidth == o.m_lineWidth && m_miterLimit == o.m_miterLimit && m_smoothness == o.m_smoothness &&
           m_flatness == o.m_flatness && m_strokeAdjustment == o.m_strokeAdjustment &&
           m_renderingIntent == o.m_renderingIntent && ObjectsEqual(m_blendMode, o.m_blendMode) &&
           ObjectsEqual(m_softMask, o.m_softMask) && m_strokeAlpha == o.m_strokeAlpha &&
           m_fillAlpha == o.m_fillAlpha && m_alphaIsShape == o.m_alphaIsShape && m_textKnockout == o.m_textKnockout;
}

namespace {
// Stricter than == in that 0.0 and -0.0 differ, and laxer in that a NaN matches a NaN of the same
// bits.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SameMatrix(const GRPH_Matrix& a, const GRPH_Matrix& b) {
    return SameBits(a.a, b.a) && SameBits(a.b, b.b) && SameBits(a.c, b.c) && SameBits(a.d, b.d) &&
           SameBits(a.e, b.e) && SameBits(a.f, b.f);
}

// The device families carry no object; the others are the same when they
// were made from the same object.
bool SameSpace(const CPDF_ColorSpace& a, const CPDF_ColorSpace& b) {
    if (a.GetType() != b.GetType()) return false;
    if (a.GetType() == CPDF_CST_Null || CPDF_ColorSpace::IsDeviceFamily(a.GetType())) return true;
    return iCPDF_IsSameObject(a.GetObject(), b.GetObject());
}

bool SamePattern(const CPDF_Pattern& a, const CPDF_Pattern& b) {
    // Two null patterns match, one null pattern against a real one does not, and the objects are
    // compared just when both sides have one.
    if (a.IsNull() || b.IsNull()) return a.IsNull() && b.IsNull();
    return iCPDF_IsSameObject(a.GetObject(), b.GetObject());
}

bool SameClip(const CPDF_PathList& a, const CPDF_PathList& b) {
    // Lists with equal paths that were built apart count as different here; that costs a missed
    // share, not a wrong one.
    return a.SharesRecordWith(b) || (a.Count() == 0 && b.Count() == 0);
}

bool SameDash(const CPDF_DashPattern& a, const CPDF_DashPattern& b) {
    if (a.SharesRecordWith(b)) return true;
    if (!SameBits(a.Phase(), b.Phase()) || a.GetArray().size() != b.GetArray().size()) return false;
    for (std::size_t i = 0; i < a.GetArray().size(); ++i)
        if (!SameBits(a.GetArray()[i], b.GetArray()[i])) return false;
    return true;
}
}  // namespace

// A cheap test for interchangeable cores, by the bits of numbers and the identity of objects. It
// can say false for cores that IsEqual holds equal, which CPDF_StateCoreShare::Share can bear,
// because it then simply keeps both. A field added to the core has to be tested here too, or Share
// would replace a core by one with another value.
bool iCPDF_GraphicsStateCore::HasSameValues(const iCPDF_GraphicsStateCore& o) const {
    if (this == &o) return true;
    // The colours first: they are what most often tells states apart.
    return m_fillColor.HasSameValues(o.m_fillColor) && m_strokeColor.HasSameValues(o.m_strokeColor) &&
           SameMatrix(m_ctm, o.m_ctm) && SameSpace(m_fillColorSpace, o.m_fillColorSpace) &&
           SameSpace(m_strokeColorSpace, o.m_strokeColorSpace) && SamePattern(m_fillPattern, o.m_fillPattern) &&
           SamePattern(m_strokePattern, o.m_strokePattern) && SameClip(m_clipPaths, o.m_clipPaths) &&
           m_strokeOverprint == o.m_strokeOverprint && m_fillOverprint == o.m_fillOverprint &&
           m_overprintMode == o.m_overprintMode && iCPDF_IsSameObject(m_blackGeneration, o.m_blackGeneration) &&
           SameDash(m_dashPattern, o.m_dashPattern) && SameBits(m_flatness, o.m_flatness) &&
           iCPDF_IsSameObject(m_halftone, o.m_halftone) && m_halftonePhaseX == o.m_halftonePhaseX &&
           m_halftonePhaseY == o.m_halftonePhaseY && m_lineCap == o.m_lineCap && m_lineJoin == o.m_lineJoin &&
           SameBits(m_lineWidth, o.m_lineWidth) && SameBits(m_miterLimit, o.m_miterLimit) &&
           m_strokeAdjustment == o.m_strokeAdjustment && SameBits(m_smoothness, o.m_smoothness) &&
           iCPDF_IsSameObject(m_transfer, o.m_transfer) &&
           iCPDF_IsSameObject(m_undercolorRemoval, o.m_undercolorRemoval) &&
           iCPDF_IsSameObject(m_blendMode, o.m_blendMode) && iCPDF_IsSameObject(m_softMask, o.m_softMask) &&
           SameBits(m_strokeAlpha, o.m_strokeAlpha) && SameBits(m_fillAlpha, o.m_fillAlpha) &&
           m_alphaIsShape == o.m_alphaIsShape && m_textKnockout == o.m_textKnockout &&
           m_renderingIntent == o.m_renderingIntent;
}

// ---------------------------------------------------------------- the handle

CPDF_GraphicsState& CPDF_GraphicsState::operator=(const CPDF_GraphicsState& other) {
    // Takes over the core and leaves m_textState as it was, whereas Assign copies both.
    // CPDF_StateCoreShare::Share relies on this when it swaps in an equal core.
    TMPL_RefCountPrivateBase::operator=(other);
    return *this;
}

void CPDF_GraphicsState::Assign(const CPDF_GraphicsState& other) {
    if (this == &other) return;
    TMPL_RefCountPrivateBase::operator=(other);
    m_textState = other.m_textState;
}

void CPDF_GraphicsState::Reset() {
    // The fresh core carries the defaults of its constructor: DeviceGray for both colours, Normal
    // blending, no soft mask and the identity functions.
    Write() = iCPDF_GraphicsStateCore();
    m_textState.Reset();
}

// The setters call Write() without comparing first, so a state that shares its core gets one of
// its own even for an unchanged value. It pays to compare before calling them, as WriteDifferences
// does.
void CPDF_GraphicsState::SetCTM(const GRPH_Matrix& m) { Write().m_ctm = m; }
void CPDF_GraphicsState::ConcatCTM(const GRPH_Matrix& m) { Write().m_ctm.PreMultiply(m); }
void CPDF_GraphicsState::ResetClipPath() { Write().m_clipPaths.Clear(); }
void CPDF_GraphicsState::AddClipPath(const CPDF_Path& path) { Write().m_clipPaths.Append(path); }
void CPDF_GraphicsState::AddClipPaths(const CPDF_PathList& paths) { Write().m_clipPaths.AppendAll(paths); }
void CPDF_GraphicsState::SetClipPathList(const CPDF_PathList& paths) { Write().m_clipPaths = paths; }

// A new space drops the old pattern but keeps the old colour. The pattern therefore has to be set
// after the space; set before it, the pattern would be lost.
void CPDF_GraphicsState::SetFillColorSpace(const CPDF_ColorSpace& cs) {
    iCPDF_GraphicsStateCore& c = Write();
    c.m_fillColorSpace = cs;
    c.m_fillPattern = CPDF_Pattern();
}

void CPDF_GraphicsState::SetFillColor(const CPDF_Color& color) { Write().m_fillColor = color; }
void CPDF_GraphicsState::SetFillPattern(const CPDF_Pattern& pattern) { Write().m_fillPattern = pattern; }

// Same rule as for the fill side: the pattern goes with the old space and the colour stays.
void CPDF_GraphicsState::SetStrokeColorSpace(const CPDF_ColorSpace& cs) {
    iCPDF_GraphicsStateCore& c = Write();
    c.m_strokeColorSpace = cs;
    c.m_strokePattern = CPDF_Pattern();
}

void CPDF_GraphicsState::SetStrokeColor(const CPDF_Color& color) { Write().m_strokeColor = color; }
void CPDF_GraphicsState::SetStrokePattern(const CPDF_Pattern& pattern) { Write().m_strokePattern = pattern; }
void CPDF_GraphicsState::SetStrokeOverprint(bool v) { Write().m_strokeOverprint = v; }
void CPDF_GraphicsState::SetFillOverprint(bool v) { Write().m_fillOverprint = v; }
void CPDF_GraphicsState::SetOverprintMode(int32_t v) { Write().m_overprintMode = v; }
void CPDF_GraphicsState::SetBlackGeneration(const GLOB_Object& v) { Write().m_blackGeneration = v; }
void CPDF_GraphicsState::SetUndercolorRemoval(const GLOB_Object& v) { Write().m_undercolorRemoval = v; }
void CPDF_GraphicsState::SetTransfer(const GLOB_Object& v) { Write().m_transfer = v; }
void CPDF_GraphicsState::SetHalftone(const GLOB_Object& v) { Write().m_halftone = v; }

void CPDF_GraphicsState::SetHalftonePhase(int32_t x, int32_t y) {
    iCPDF_GraphicsStateCore& c = Write();
    c.m_halftonePhaseX = x;
    c.m_halftonePhaseY = y;
}

void CPDF_GraphicsState::SetRenderingIntent(const std::string& intent) { Write().m_renderingIntent = intent; }
void CPDF_GraphicsState::SetDashPattern(const CPDF_DashPattern& dash) { Write().m_dashPattern = dash; }
void CPDF_GraphicsState::SetFlatness(double v) { Write().m_flatness = v; }
void CPDF_GraphicsState::SetLineCap(int32_t v) { Write().m_lineCap = v; }
void CPDF_GraphicsState::SetLineJoin(int32_t v) { Write().m_lineJoin = v; }
void CPDF_GraphicsState::SetLineWidth(double v) { Write().m_lineWidth = v; }
void CPDF_GraphicsState::SetMiterLimit(double v) { Write().m_miterLimit = v; }
void CPDF_GraphicsState::SetStrokeAdjustment(bool v) { Write().m_strokeAdjustment = v; }
void CPDF_GraphicsState::SetSmoothness(double v) { Write().m_smoothness = v; }
void CPDF_GraphicsState::SetBlendMode(const GLOB_Object& v) { Write().m_blendMode = v; }
void CPDF_GraphicsState::SetSoftMask(const GLOB_Object& v) { Write().m_softMask = v; }
void CPDF_GraphicsState::SetStrokeAlpha(double v) { Write().m_strokeAlpha = v; }
void CPDF_GraphicsState::SetFillAlpha(double v) { Write().m_fillAlpha = v; }
void CPDF_GraphicsState::SetAlphaIsShape(bool v) { Write().m_alphaIsShape = v; }
void CPDF_GraphicsState::SetTextKnockout(bool v) { Write().m_textKnockout = v; }

bool CPDF_GraphicsState::IsEqual(const CPDF_GraphicsState& other) const {
    // A shared core settles the core's part alone; the text states must still match.
    return (SharesRecordWith(other) || Read().IsEqual(other.Read())) && m_textState.IsEqual(other.m_textState);
}

// Lets states with the same values use one core by searching the cores seen recently. A hit
// replaces the core of state and leaves its text state alone; a miss adds state's core to the
// recent ones. The search is linear over at most kRecent entries.
void CPDF_StateCoreShare::Share(CPDF_GraphicsState& state) {
    for (const CPDF_GraphicsState& recent : m_recent) {
        if (recent.SharesCoreWith(state)) return;
        if (recent.Core().HasSameValues(state.Core())) {
            state = recent;  // the core only
            return;
        }
    }
    if (m_recent.size() < kRecent) {
        m_recent.emplace_back();
        m_recent.back() = state;
    } else {
        // Once the list is full its slots are overwritten in turn, and m_next goes back to 0 after
        // kRecent - 1.
        m_recent[m_next] = state;
        m_next = (m_next + 1) % kRecent;
    }
}

// Tells whether both states stroke, or fill, with the same device colour. False means no more than
// "not shown to be the same": a space outside the device families gives false even for one and the
// same core, which is why the family test stands before the pointer test.
bool CPDF_GraphicsState::HasSameDevicePaint(const CPDF_GraphicsState& other, bool stroke) const {
    const iCPDF_GraphicsStateCore& a = Read();
    const iCPDF_GraphicsStateCore& b = other.Read();
    const CPDF_ColorSpaceType type = (stroke ? a.m_strokeColorSpace : a.m_fillColorSpace).GetType();
    if (!CPDF_ColorSpace::IsDeviceFamily(type)) return false;
    if (&a == &b) return true;
    if (type != (stroke ? b.m_strokeColorSpace : b.m_fillColorSpace).GetType()) return false;
    const bool sameColor = stroke ? a.m_strokeColor.HasSameValues(b.m_strokeColor)
                                  : a.m_fillColor.HasSameValues(b.m_fillColor);
    const bool sameOverprint = stroke ? a.m_strokeOverprint == b.m_strokeOverprint
                                      : a.m_fillOverprint == b.m_fillOverprint;
    // Overprint mode and transfer function also act on the painted result, so they have to match;
    // the transfer is compared by identity and not by content.
    return sameColor && sameOverprint && a.m_overprintMode == b.m_overprintMode &&
           iCPDF_IsSameObject(a.m_transfer, b.m_transfer);
}

// Gives the smallest and largest width a line can have once the CTM has stretched the round pen
// into an ellipse. Simple matrices take a short path and the others go through the singular
// values.
void CPDF_GraphicsState::DeviceLineWidth(double& minimum, double& maximum) const {
    const GRPH_Matrix& m = GetCTM();
    double w = GetLineWidth();
    if (w == 0.0) {
        minimum = maximum = 0.0;
        return;
    }
    if (m.IsSimilarity()) {
        // A similarity scales equally in all directions: a = 3, b = 4 and a width of 2 give 5 * 2
        // = 10 for both results.
        minimum = maximum = w * std::sqrt(m.a * m.a + m.b * m.b);
        return;
    }
    if (std::fabs(m.b) <= 1e-6 && std::fabs(m.c) <= 1e-6) {
        // With scaling along the axes alone the factors are |a| and |d|, so a = 2, d = -3 and a
        // width of 1 give 2 and 3.
        double a = std::fabs(m.a);
        double d = std::fabs(m.d);
        minimum = w * (a < d ? a : d);
        maximum = w * (a < d ? d : a);
        return;
    }
    // The singular values of the linear part.
    double g = m.a * m.a + m.c * m.c;
    // g and h are the squared lengths of the matrix columns and k is minus twice their dot
    // product; (g + h - r) / 2 and (g + h + r) / 2 are the squared scale factors. For a = 1, b =
    // 0, c = 1, d = 1 and a width of 1: g = 2, h = 1, k = -2 and r = 2.236, which gives 0.618 and
    // 1.618.
    double h = m.b * m.b + m.d * m.d;
    double k = -2.0 * (m.c * m.d + m.a * m.b);
    double r = std::sqrt((h - g) * (h - g) + k * k);
    // For a matrix that flattens the plane lo is 0, and rounding can put it just below; the clamp
    // keeps the root from giving NaN.
    double lo = (g + h - r) / 2.0;
    minimum = w * std::sqrt(lo > 0.0 ? lo : 0.0);
    maximum = w * std::sqrt((g + h + r) / 2.0);
}

// Prints the core field by field and ends with the text state's own dump. Caps and joins outside 0
// to 2, and overprint modes other than 0 and 1, leave the space after their label empty.
std::ostream& CPDF_GraphicsState::Dump(std::ostream& os) const {
    static const char* const kCaps[] = {"Butt End Caps", "Round End Caps", "ProjectingSquareCaps"};
    static const char* const kJoins[] = {"MiterJoins", "Round Joins", "Bevel Joins"};
    const iCPDF_GraphicsStateCore& c = Read();
    auto yesNo = [](bool v) { return v ? "True" : "False"; };
    os << "\n***** Graphics State *****\n";
    os << "CTM                : " << c.m_ctm << "\n";
    os << "Clip Path          : " << c.m_clipPaths << "\n";
    os << "Overprint mode     : " << (c.m_overprintMode == 0 ? "Off" : c.m_overprintMode == 1 ? "On" : "") << "\n";
    os << "Fill color         : ";
    c.m_fillColor.Dump(os) << "\n";
    os << "Fill colorspace    : ";
    c.m_fillColorSpace.Dump(os) << "\n";
    os << "Fill pattern       : ";
    c.m_fillPattern.Dump(os);
    os << "\n";
    os << "Fill Overprint     : " << yesNo(c.m_fillOverprint) << "\n";
    os << "Stroke color       : ";
    c.m_strokeColor.Dump(os) << "\n";
    os << "Stroke colorspace  : ";
    c.m_strokeColorSpace.Dump(os) << "\n";
    os << "Stroke pattern     : ";
    c.m_strokePattern.Dump(os);
    os << "\n";
    os << "Stroke Overprint   : " << yesNo(c.m_strokeOverprint) << "\n";
    os << "Line Width         : " << c.m_lineWidth << "\n";
    os << "Line Cap Style     : " << (c.m_lineCap >= 0 && c.m_lineCap < 3 ? kCaps[c.m_lineCap] : "") << "\n";
    os << "Line Join Style    : " << (c.m_lineJoin >= 0 && c.m_lineJoin < 3 ? kJoins[c.m_lineJoin] : "") << "\n";
    os << "Miter Limit        : " << c.m_miterLimit << "\n";
    os << "Dash Pattern       : " << c.m_dashPattern << "\n";
    os << "Stroke Adjustment  : " << yesNo(c.m_strokeAdjustment) << "\n";
    os << "Flatness           : " << c.m_flatness << "\n";
    os << "Smoothness         : " << c.m_smoothness << "\n";
    os << "Black Generation   : ";
    c.m_blackGeneration.Dump(os) << "\n";
    os << "Undercolor Removal : ";
    c.m_undercolorRemoval.Dump(os) << "\n";
    os << "Gray Transfer      : ";
    c.m_transfer.Dump(os) << "\n";
    os << "Halftone           : ";
    c.m_halftone.Dump(os) << "\n";
    os << "Rendering Intent   : " << c.m_renderingIntent << "\n";
    os << "Halftone Phase     : [" << c.m_halftonePhaseX << "," << c.m_halftonePhaseY << "]\n";
    os << "Text State         : ";
    return m_textState.Dump(os);
}

std::ostream& operator<<(std::ostream& os, const CPDF_GraphicsState& state) { return state.Dump(os); }

// --------------------------------------------------- the differences writer

namespace {
// The ExtGState dictionary of one WriteDifferences call. Entries of plain
// values (booleans and numbers) are kept as a text of the entries first, so
// that a dictionary of the same entries named recently is found by the text
// without making the dictionary; the dictionary is made, with the entries in
// the order they came, when an entry of another kind comes or no name is
// found.
class ExtGStateBuilder {
public:
    explicit ExtGStateBuilder(const GLOB_Doc& doc) : m_doc(doc) {}
    GLOB_Doc& Doc() { return m_doc; }
    // Hands out the real dictionary, made on the first call from the plain entries collected so
    // far. Calling it ends the text form: PlainOnly returns false from then on.
    GLOB_Object& Dict() {
        if (m_dict.IsNullHandle()) {
            m_dict = m_doc.NewDict(1, true);
            for (const Plain& p : m_plain) m_dict.PutKey(p.key, Value(p));
        }
        m_other = true;
        return m_dict;
    }
    bool Made() const { return !m_dict.IsNullHandle() || !m_plain.empty(); }
    // The text of the entries when all of them are plain values.
    bool PlainOnly(std::string& text) const {
        if (m_other) return false;
        text.clear();
        for (const Plain& p : m_plain) {
            text += p.key;
            // The letter keeps the kinds apart, so boolean true (=b1) and integer 1 (=i1) under
            // one key give different texts.
            text += p.kind == kBool ? "=b" : p.kind == kInt ? "=i" : "=r";
            char number[32];
            // %a writes a double exactly, in hexadecimal, so different values give different
            // texts; rounded decimals could merge two of them. The longest such text of a 64-bit
            // double has 24 characters and fits the buffer.
            const int n = p.kind == kReal ? std::snprintf(number, sizeof number, "%a", p.real)
                                          : std::snprintf(number, sizeof number, "%d", p.integer);
            text.append(number, static_cast<std::size_t>(n > 0 ? n : 0));
            text += ' ';
        }
        return true;
    }
    void PutBoolean(const char* key, bool v) { Put({key, kBool, v ? 1 : 0, 0.0}); }
    void PutInteger(const char* key, int32_t v) { Put({key, kInt, v, 0.0}); }
    void PutReal(const char* key, double v) { Put({key, kReal, 0, v}); }
    // A function or halftone entry: /Default for the shared default, else a
    // copy in the document.
    void PutObject(const char* key, const GLOB_Object& value, const GLOB_Object& def) {
        if (CPDF_GraphicsState::IsDefaultObject(value, def))
            Dict().PutKey(key, m_doc.NewName("Default"));
        else
            Dict().PutKey(key, GLOB_CopyShared(m_doc, value, 1));
    }
    // An entry kept as it is when it lives in the document, else copied in.
    void PutOwnOrCopy(const char* key, const GLOB_Object& value) {
        // An object can be referred to directly just within its own document.
        if (value.GetImpl() == m_doc.GetImpl())
            Dict().PutKey(key, value);
        else
            Dict().PutKey(key, GLOB_CopyShared(m_doc, value, 1));
    }

private:
    enum Kind { kBool, kInt, kReal };
    struct Plain {
        // Borrowed, not copied: the key has to outlive the builder, which holds for the string
        // literals that WriteDifferences passes.
        const char* key;
        Kind kind;
        int32_t integer;
        double real;
    };
    GLOB_Object Value(const Plain& p) {
        switch (p.kind) {
            case kBool: return m_doc.NewBoolean(p.integer != 0);
            case kInt: return m_doc.NewInteger(p.integer);
            default: return m_doc.NewReal(p.real);
        }
    }
    void Put(const Plain& p) {
        // Once the dictionary exists, later plain entries go straight into it, since m_plain is
        // not read again to fill it.
        if (m_dict.IsNullHandle())
            m_plain.push_back(p);
        else
            m_dict.PutKey(p.key, Value(p));
    }

    GLOB_Doc m_doc;
    GLOB_Object m_dict;
    std::vector<Plain> m_plain;
    // Set when the dictionary is handed out, because m_plain then no longer tells all that it
    // holds.
    bool m_other = false;
};

// An entry of the state against the written one: different, the same
// object, or equal but held as another object (a default state names
// "Normal" and "None" anew each time).
enum class Entry { kDiffers, kSame, kEqualElsewhere };
Entry CompareEntry(const GLOB_Object& mine, const GLOB_Object& written) {
    // The handle test is cheap, and it is what separates kSame from kEqualElsewhere; the deep
    // comparison alone could not tell them apart.
    if (mine.IsSameHandle(written)) return Entry::kSame;
    return ObjectsEqual(mine, written) ? Entry::kEqualElsewhere : Entry::kDiffers;
}

void WriteDash(GLOB_ObjectWriterBase& writer, const CPDF_DashPattern& dash) {
    // The d operator takes the dash array and then the phase, which the object holds in that
    // order, as in [3 2] 0 d.
    GLOB_Object o = dash.ToObject();
    writer.WriteObject(o.GetAt(0));
    writer.WriteObject(o.GetAt(1));
    writer.WriteOperator("d");
}
}  // namespace

// Writes what the content stream needs to get from stack.Top() to this state. The flags choose
// whether stroke, fill and text parameters take part; clip, CTM and the remaining parameters are
// brought up to date whichever flags are given. Each write goes with the same change to the top
// state, and a change left out there would make a later call omit or repeat operators.
void CPDF_GraphicsState::WriteDifferences(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                          CPDF_WrittenStateStack& stack, int flags) const {
    if (stack.IsEmpty()) GLIB_FATAL("Graphics state differences written without a written state");
    if (SharesRecordWith(stack.Top())) {
        // One core: nothing of it differs, but the text states are separate
        // records and may.
        WriteTextDifferences(writer, resources, stack, flags);
        return;
    }
    const iCPDF_GraphicsStateCore& n = Read();
    resources.EnsureDict();
    ExtGStateBuilder gs(resources.GetObject().GetDoc());

    // The cm operator multiplies onto the current matrix and cannot replace it. With a scale of 2
    // written and 3 wanted, writing 3 would give 6, so levels have to be closed first. From an
    // identity the wanted matrix can be written as it is.
    bool restoreForCTM = !(n.m_ctm == stack.Top().GetCTM()) && !stack.Top().GetCTM().IsIdentity();
    // Read before it is cleared: OpenClipLevel below needs the value the last call left, while the
    // flag on the stack is off after this call unless it is set again further down.
    bool pushed = stack.GetPushed();
    stack.SetPushed(false);

    // Clip and restore.
    if (restoreForCTM || n.m_clipPaths != stack.Top().GetClipPathList()) {
        // Clipping operators can narrow the clip but not widen it, so removing a path takes a Q.
        // With A, B written and A, C wanted the prefix is A, which differs from the written list,
        // so levels are closed. With A written and A, B wanted the prefix equals the written list
        // and B is simply added.
        CPDF_PathList prefix = n.m_clipPaths.CommonPrefix(stack.Top().GetClipPathList());
        if (restoreForCTM || prefix != stack.Top().GetClipPathList()) {
            for (;;) {
                // The top is closed before the first test, as its matrix or its clip is already
                // known not to fit.
                stack.Pop();
                writer.WriteOperator("Q");
                // With no level left there is nothing to go back to, and no operator could undo
                // the clip or the matrix.
                if (stack.IsEmpty()) {
                    GLIB_OStringStream os;
                    os << "Graphics state underflow, " << "cannot restore previous clipping path: " << prefix;
                    throw CPDF_Exception(1128033, os.str().c_str(), __FILE__, __LINE__);
                }
                const CPDF_GraphicsState& t = stack.Top();
                // A level fits when its matrix is the wanted one or an identity from which cm can
                // reach it, and when its clip paths begin the common prefix, so that the missing
                // ones can be added.
                if ((t.GetCTM().IsIdentity() || t.GetCTM() == n.m_ctm) && prefix.StartsWith(t.GetClipPathList()))
                    break;
            }
            // The old value spoke of a level that is closed by now.
            pushed = false;
        }
        // Taken against the new top. The level reached may hold fewer paths than the common
        // prefix, and the missing ones are then written again.
        CPDF_PathList added = n.m_clipPaths.Remainder(stack.Top().GetClipPathList());
        if (!added.IsEmpty()) {
            pushed = stack.OpenClipLevel(writer, pushed);
            stack.SetPushed(pushed);
            // The clip paths are kept in the space outside the level's matrix, but the stream
            // reads coordinates through that matrix. Under a level that scales by 2, an edge at
            // 100 has to be written as 50.
            GRPH_Matrix inverse = stack.Top().GetCTM().Invert();
            CPDF_PathList::Iterator it(added);
            while (it.More()) {
                CPDF_Path p = it.Next();
                p.Transform(inverse);
                p.Write(writer, true);
                int rule = p.GetFillRule();
                // Rule 1 stands for the nonzero winding rule and rule 2 for the even-odd rule.
                if (rule == 1)
                    writer.WriteOperator("W");
                else if (rule == 2)
                    writer.WriteOperator("W*");
                else
                    GLIB_FATAL("Illegal fill rule specified for clipping path: " << rule);
                // A clip takes effect with the painting operator that follows it; n ends the path
                // without painting.
                writer.WriteOperator("n");
            }
            // The whole wanted list is recorded, since the level's own paths and the added ones
            // together make it up.
            stack.Top().SetClipPathList(n.m_clipPaths);
        }
    }

    // The CTM.
    if (!(n.m_ctm == stack.Top().GetCTM())) {
        // The outermost level keeps its matrix: a q comes first, so that a later call with another
        // CTM can return to it by Q.
        if (stack.Depth() <= 1) {
            stack.Push(stack.Top());
            writer.WriteOperator("q");
            stack.SetPushed(true);
        }
        const GRPH_Matrix& m = n.m_ctm;
        // The full matrix is written and not a difference. This relies on the level's matrix being
        // the identity, which the restore above looked for.
        writer.WriteMatrix(m.a, m.b, m.c, m.d, m.e, m.f);
        writer.WriteOperator("cm");
        stack.Top().SetCTM(m);
    }

    // Bound after the clip and CTM steps, because these push and pop levels and so change which
    // state is on top.
    CPDF_GraphicsState& t = stack.Top();
    bool wroteOP = false;
    if (flags & kWriteStroke) {
        // The patterns matter when the written space is Pattern. If it is not and the wanted one
        // is, the spaces differ already.
        bool spaceDiffers = !n.m_strokeColorSpace.IsEqual(t.GetStrokeColorSpace()) ||
                            (t.GetStrokeColorSpace().GetType() == CPDF_CST_Pattern &&
                             !n.m_strokePattern.IsEqual(t.GetStrokePattern()));
        bool colorDiffers = !(n.m_strokeColor == t.GetStrokeColor());
        if (spaceDiffers || colorDiffers) {
            // Setting a colour space resets the current colour in PDF, so the colour is written
            // again even if the space alone changed.
            WriteColor(true, spaceDiffers, writer, resources);
            if (spaceDiffers) {
                // The space is recorded before the pattern, as setting the space clears the
                // pattern.
                t.SetStrokeColorSpace(n.m_strokeColorSpace);
                t.SetStrokePattern(n.m_strokePattern);
            }
            if (colorDiffers) t.SetStrokeColor(n.m_strokeColor);
        }
        if (n.m_lineWidth != t.GetLineWidth()) {
            writer.WriteReal(n.m_lineWidth);
            writer.WriteOperator("w");
            t.SetLineWidth(n.m_lineWidth);
        }
        if (n.m_lineCap != t.GetLineCap()) {
            writer.WriteInteger(n.m_lineCap);
            writer.WriteOperator("J");
            t.SetLineCap(n.m_lineCap);
        }
        if (n.m_lineJoin != t.GetLineJoin()) {
            writer.WriteInteger(n.m_lineJoin);
            writer.WriteOperator("j");
            t.SetLineJoin(n.m_lineJoin);
        }
        if (n.m_miterLimit != t.GetMiterLimit()) {
            writer.WriteReal(n.m_miterLimit);
            writer.WriteOperator("M");
            t.SetMiterLimit(n.m_miterLimit);
        }
        if (!n.m_dashPattern.IsEqual(t.GetDashPattern())) {
            WriteDash(writer, n.m_dashPattern);
            t.SetDashPattern(n.m_dashPattern);
        }
        if (n.m_strokeAdjustment != t.GetStrokeAdjustment()) {
            // Stroke adjustment and overprint have no operator of their own, so they go into the
            // ExtGState dictionary.
            gs.PutBoolean("SA", n.m_strokeAdjustment);
            t.SetStrokeAdjustment(n.m_strokeAdjustment);
        }
        if (n.m_strokeOverprint != t.GetStrokeOverprint()) {
            gs.PutBoolean("OP", n.m_strokeOverprint);
            t.SetStrokeOverprint(n.m_strokeOverprint);
            wroteOP = true;
        }
    }
    if (flags & kWriteFill) {
        bool spaceDiffers = !n.m_fillColorSpace.IsEqual(t.GetFillColorSpace()) ||
                            (t.GetFillColorSpace().GetType() == CPDF_CST_Pattern &&
                             !n.m_fillPattern.IsEqual(t.GetFillPattern()));
        bool colorDiffers = !(n.m_fillColor == t.GetFillColor());
        if (spaceDiffers || colorDiffers) {
            WriteColor(false, spaceDiffers, writer, resources);
            if (spaceDiffers) {
                t.SetFillColorSpace(n.m_fillColorSpace);
                t.SetFillPattern(n.m_fillPattern);
            }
            if (colorDiffers) t.SetFillColor(n.m_fillColor);
        }
        // A call without the stroke parameters still puts back a solid line when a dash is in
        // force. This is recorded, so a later stroke with the old dash writes it anew.
        if (!(flags & kWriteStroke) && t.GetDashPattern().Count() != 0) {
            CPDF_DashPattern solid;
            WriteDash(writer, solid);
            t.SetDashPattern(solid);
        }
    }

    // Always brought up to date.
    if (n.m_flatness != t.GetFlatness()) {
        writer.WriteReal(n.m_flatness);
        writer.WriteOperator("i");
        t.SetFlatness(n.m_flatness);
    }
    if (n.m_renderingIntent != t.GetRenderingIntent()) {
        writer.WriteName(n.m_renderingIntent);
        writer.WriteOperator("ri");
        t.SetRenderingIntent(n.m_renderingIntent);
    }
    // An OP entry without op sets overprint for fills as well. If stroke overprint was just
    // switched on while fills have it off, op has to go along although the written fill value is
    // unchanged; without it the fill would overprint too.
    if ((wroteOP && n.m_fillOverprint != n.m_strokeOverprint) || t.GetFillOverprint() != n.m_fillOverprint) {
        gs.PutBoolean("op", n.m_fillOverprint);
        t.SetFillOverprint(n.m_fillOverprint);
    }
    if (n.m_overprintMode != t.GetOverprintMode()) {
        gs.PutInteger("OPM", n.m_overprintMode);
        t.SetOverprintMode(n.m_overprintMode);
    }
    // An equal entry held as another object is taken over by the written
    // state (nothing is written), so that the next element finds the same one.
    if (const Entry e = CompareEntry(n.m_blackGeneration, t.GetBlackGeneration()); e != Entry::kSame) {
        // BG2, UCR2 and TR2 accept the name Default besides a function, which the older keys BG,
        // UCR and TR do not; PutObject needs that name for the shared default.
        if (e == Entry::kDiffers) gs.PutObject("BG2", n.m_blackGeneration, DefaultBlackGeneration());
        t.SetBlackGeneration(n.m_blackGeneration);
    }
    if (const Entry e = CompareEntry(n.m_undercolorRemoval, t.GetUndercolorRemoval()); e != Entry::kSame) {
        if (e == Entry::kDiffers) gs.PutObject("UCR2", n.m_undercolorRemoval, DefaultUndercolorRemoval());
        t.SetUndercolorRemoval(n.m_undercolorRemoval);
    }
    if (const Entry e = CompareEntry(n.m_transfer, t.GetTransfer()); e != Entry::kSame) {
        if (e == Entry::kDiffers) gs.PutObject("TR2", n.m_transfer, DefaultTransfer());
        t.SetTransfer(n.m_transfer);
    }
    if (const Entry e = CompareEntry(n.m_halftone, t.GetHalftone()); e != Entry::kSame) {
        if (e == Entry::kDiffers) gs.PutObject("HT", n.m_halftone, DefaultHalftone());
        t.SetHalftone(n.m_halftone);
    }
    if (n.m_halftonePhaseX != t.GetHalftonePhaseX() || n.m_halftonePhaseY != t.GetHalftonePhaseY()) {
        // The array is made in the document that will hold it. Using Dict() here also means that
        // this dictionary cannot be found by its text.
        GLOB_Object a = gs.Doc().NewArray(2);
        a.PutAt(0, gs.Doc().NewInteger(n.m_halftonePhaseX));
        a.PutAt(1, gs.Doc().NewInteger(n.m_halftonePhaseY));
        gs.Dict().PutKey("HTP", a);
        t.SetHalftonePhase(n.m_halftonePhaseX, n.m_halftonePhaseY);
    }
    if (n.m_smoothness != t.GetSmoothness()) {
        gs.PutReal("SM", n.m_smoothness);
        t.SetSmoothness(n.m_smoothness);
    }
    if (const Entry e = CompareEntry(n.m_blendMode, t.GetBlendMode()); e != Entry::kSame) {
        // Blend mode and soft mask have no Default name in PDF, so they go in as objects.
        if (e == Entry::kDiffers) gs.PutOwnOrCopy("BM", n.m_blendMode);
        t.SetBlendMode(n.m_blendMode);
    }
    if (const Entry e = CompareEntry(n.m_softMask, t.GetSoftMask()); e != Entry::kSame) {
        if (e == Entry::kDiffers) gs.PutOwnOrCopy("SMask", n.m_softMask);
        t.SetSoftMask(n.m_softMask);
    }
    if (n.m_strokeAlpha != t.GetStrokeAlpha()) {
        gs.PutReal("CA", n.m_strokeAlpha);
        t.SetStrokeAlpha(n.m_strokeAlpha);
    }
    if (n.m_fillAlpha != t.GetFillAlpha()) {
        gs.PutReal("ca", n.m_fillAlpha);
        t.SetFillAlpha(n.m_fillAlpha);
    }
    if (n.m_alphaIsShape != t.GetAlphaIsShape()) {
        gs.PutBoolean("AIS", n.m_alphaIsShape);
        t.SetAlphaIsShape(n.m_alphaIsShape);
    }
    if (n.m_textKnockout != t.GetTextKnockout()) {
        gs.PutBoolean("TK", n.m_textKnockout);
        t.SetTextKnockout(n.m_textKnockout);
    }

    // Reached by states with different cores; for a shared core the same call was made before the
    // early return.
    WriteTextDifferences(writer, resources, stack, flags);

    if (gs.Made()) {
        // The look-up by word would give a dictionary of the same entries the
        // same name as long as no graphics state was put since.
        std::string entries;
        // Asked before gs.Dict() is called below, because that call alone would make PlainOnly
        // return false.
        const bool plain = gs.PlainOnly(entries);
        const std::string* recent = plain ? resources.RecentStateName(entries) : nullptr;
        if (recent) {
            writer.WriteName(*recent);
        } else {
            GLOB_Object& dict = gs.Dict();
            // Type comes in after the text was taken, so it is no part of the text under which the
            // name is remembered.
            dict.PutKey("Type", gs.Doc().NewName("ExtGState"));
            uint32_t word = 0;
            CPDF_MakeExtGStateKey(word, dict, resources.GetFlags());
            const std::string name = resources.AddResource(CPDF_ResourcesDict::kExtGState, dict, "GS", word);
            // Remembering the name lets a later call with the same plain entries write it without
            // making a dictionary. A word left at 0 keeps the name out.
            if (plain && word != 0) resources.RememberStateName(entries, name);
            writer.WriteName(name);
        }
        writer.WriteOperator("gs");
    }
}

void CPDF_GraphicsState::WriteTextDifferences(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                              CPDF_WrittenStateStack& stack, int flags) const {
    if (!(flags & kWriteText)) return;
    CPDF_GraphicsState& t = stack.Top();
    // The comparison works on a copy, which is then stored back as the text state now written.
    CPDF_TextState written = t.TextState();
    m_textState.WriteDifferences(writer, resources, written, (flags & kWriteTextFromLine) != 0);
    t.SetTextState(written);
}

// Writes the colour of one side: the pattern's resource entry first, then the space if asked for,
// the components, the pattern name and the colour operator. Upper-case operators stroke and
// lower-case ones fill. A device space gets no cs, since its operator sets space and colour at
// once.
void CPDF_GraphicsState::WriteColor(bool stroke, bool writeColorSpace, GLOB_ObjectWriterBase& writer,
                                    CPDF_ResourcesDict& resources) const {
    const iCPDF_GraphicsStateCore& c = Read();
    const CPDF_ColorSpace& cs = stroke ? c.m_strokeColorSpace : c.m_fillColorSpace;
    const CPDF_Color& color = stroke ? c.m_strokeColor : c.m_fillColor;
    const CPDF_Pattern& pattern = stroke ? c.m_strokePattern : c.m_fillPattern;
    int components = 0;
    const char* op = nullptr;
    bool device = false;
    switch (cs.GetType()) {
        case CPDF_CST_DeviceCMYK:
            components = 4, op = stroke ? "K" : "k", device = true;
            break;
        case CPDF_CST_DeviceGray:
            components = 1, op = stroke ? "G" : "g", device = true;
            break;
        case CPDF_CST_DeviceRGB:
            components = 3, op = stroke ? "RG" : "rg", device = true;
            break;
        case CPDF_CST_Separation:
            // Separation, DeviceN, ICCBased and Pattern colours need scn; the older sc serves the
            // other families that are not device spaces.
            components = 1, op = stroke ? "SCN" : "scn";
            break;
        case CPDF_CST_DeviceN:
        case CPDF_CST_ICCBased:
            // These spaces have no fixed number of components, so the colour itself decides.
            components = color.NumComponents(), op = stroke ? "SCN" : "scn";
            break;
        case CPDF_CST_Indexed:
        case CPDF_CST_CalGray:
            components = 1, op = stroke ? "SC" : "sc";
            break;
        case CPDF_CST_CalRGB:
        case CPDF_CST_Lab:
            components = 3, op = stroke ? "SC" : "sc";
            break;
        case CPDF_CST_Pattern:
            // A pattern space without a pattern yet paints nothing: only the
            // space can be written.
            components = pattern.IsNull() || pattern.IsColored() ? 0 : color.NumComponents();
            // A coloured pattern takes its name alone. An uncoloured one takes its colour before
            // the name, as in 0.2 0.5 0.1 /name scn.
            op = stroke ? "SCN" : "scn";
            break;
        default: {
            // Reached by a space without a case above, the null space among them; space and colour
            // go into the trace before the throw.
            GLIB_OStringStream os;
            os << "Requested to write unsupported color to content stream: \n" << "color space:\n";
            cs.Dump(os) << "\ncolor:\n";
            color.Dump(os);
            GLIB_Trace(GLIB_TRACE_FATAL, os.str().c_str(), __FILE__, __LINE__);
            throw GLIB_FatalException(L"");
        }
    }
    resources.EnsureDict();
    std::string patternName;
    bool isPattern = cs.GetType() == CPDF_CST_Pattern;
    if (isPattern && !pattern.IsNull()) {
        uint32_t word = 0;
        GLOB_Object obj = pattern.GetObject();
        CPDF_MakePatternKey(word, obj, resources.GetFlags());
        patternName = resources.AddResource(CPDF_ResourcesDict::kPattern, obj, "Pat", word);
    }
    if (writeColorSpace && !device) {
        // A Pattern space without a base can be named directly in the stream. One with a base is
        // an array, which has to sit in the resources under a name.
        CPDF_ColorSpace base = isPattern ? cs.GetBaseSpace() : CPDF_ColorSpace();
        if (isPattern && base.IsNull())
            writer.WriteName("Pattern");
        else
            writer.WriteName(resources.AddColorSpace(cs, "CS"));
        writer.WriteOperator(stroke ? "CS" : "cs");
    }
    // The space is written by now if it was asked for, and without a pattern there is no name for
    // the colour operator to take.
    if (isPattern && pattern.IsNull()) return;
    // Missing components are written as 0 and surplus ones are ignored, so the operator gets the
    // count it expects: DeviceRGB with the single component 0.5 gives 0.5 0 0 rg.
    for (int i = 0; i < components; ++i) writer.WriteReal(i < color.NumComponents() ? color.GetComponent(i) : 0.0);
    if (isPattern) writer.WriteName(patternName);
    writer.WriteOperator(op);
}
