/*
 * Turns elements that carry an object mark into ones painted with tints of a single ink, and drops
 * the rest. The handlers share m_tint: NextColor hands out the current tint and then steps it, so
 * the order in which elements arrive decides the tint they get. Paths and strings with outlines
 * keep their geometry and change only their paint, while PaintBox, PaintImage and Shading build
 * new elements in their place. Results go to PassToNext as soon as they are complete, except that
 * strings are first gathered into text objects.
 */
#include "MERG/MERG_ColorTransformProcessor.h"

#include <cmath>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_PathList.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GRPH/GRPH_Path.h"
#include "SSHD/SSHD_ShadingAsPath.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_DeviceColorant.h"
#include "TPDF/TPDF_MarkUtils.h"

namespace {

const char* const kTransformColorant = "Colorant1";
// Thinner strokes are widened so that they still cover area.
constexpr double kTransformMinLineWidth = 0.12;
constexpr int kTransformNonZero = 1;

CPDF_Color TransformCmykBlack() {
    CPDF_Color black(4);
    black.SetComponent(3, 1.0);
    return black;
}

CPDF_Color TransformTint(double t) {
    CPDF_Color c(1);
    c.SetComponent(0, t);
    return c;
}

void TransformFill(CPDF_GraphicsState& state, const CPDF_ColorSpace& space, const CPDF_Color& color) {
    state.SetFillColorSpace(space);
    state.SetFillColor(color);
    state.SetFillOverprint(false);
}

void TransformStroke(CPDF_GraphicsState& state, const CPDF_ColorSpace& space, const CPDF_Color& color) {
    state.SetStrokeColorSpace(space);
    state.SetStrokeColor(color);
    state.SetStrokeOverprint(false);
    // The test is on the width as stored, before the CTM scales it: 0 or 0.05 becomes 0.12, and
    // 0.12 or more stays.
    if (state.GetLineWidth() < kTransformMinLineWidth) state.SetLineWidth(kTransformMinLineWidth);
}

CPDF_Path TransformRectangle(const GRPH_Rect& r) {
    CPDF_Path path;
    // The operator takes three corners, the origin and its neighbours along x and y; the fourth
    // follows from them.
    path.AddOperator(GRPH_OpRect, GRPH_Point(r.x0, r.y0), GRPH_Point(r.x1, r.y0), GRPH_Point(r.x0, r.y1));
    path.SetFillRule(kTransformNonZero);
    return path;
}

}  // namespace

CPDF_ColorSpace MERG_MakeColorantSpace() {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    CPDF_SeparationColorSpace space(scratch, kTransformColorant, CPDF_ColorSpace::DeviceCMYK(), TransformCmykBlack(), false);
    return CPDF_ColorSpace(space);
}

CPDF_MarksList MERG_ObjectMarksOnly(const CPDF_MarksList& marks) {
    CPDF_MarksList out;
    for (unsigned i = 0; i < marks.Count(); ++i)
        if (TPDF_IsObjectMarkName(marks.At(i).Tag())) out.Append(marks.At(i));
    return out;
}

// The first object gets the full tint 1, the top of the ladder that NextColor walks down.
MERG_ColorTransformProcessor::MERG_ColorTransformProcessor(const GRPH_Rect& box)
    : m_box(box), m_space(MERG_MakeColorantSpace()), m_tint(TransformTint(1.0)) {}

MERG_ColorTransformProcessor::~MERG_ColorTransformProcessor() = default;

// The copy starts at the tint this processor has reached, but the two step separately from then
// on.
CPDE_ElementProcessorBase* MERG_ColorTransformProcessor::Clone() const {
    auto* copy = new MERG_ColorTransformProcessor(m_box);
    copy->m_space = m_space;
    copy->m_tint = TransformTint(CurrentTint());
    return copy;
}

// The caller gets the tint from before the step. Kind 1 returns without stepping, so a blend of
// kinds 1, 1, 2 that starts at 200/255 paints all three with that tint and leaves 199/255 for the
// next object.
void MERG_ColorTransformProcessor::NextColor(int kind, CPDF_ColorSpace& space, CPDF_Color& color) {
    space = m_space;
    color = TransformTint(CurrentTint());
    if (kind == 1) return;
    // 1, 254/255, ..., 1/255, then 1 again: computed from the step count so
    // that rounding never adds or drops a tint.
    const double steps = CurrentTint() * 255.0 - 1.0;
    // At tint 1 steps is 254 and the next tint 254/255; at 1/255 steps is 0 and the tint goes back
    // to 1, so 0 is never handed out. The 1e-9 keeps a value that rounding left just below 1 from
    // wrapping one step early.
    m_tint = TransformTint(steps >= 1.0 - 1e-9 ? std::round(steps) / 255.0 : 1.0);
}

void MERG_ColorTransformProcessor::ProcessElement(CPDE_Element&) {}

void MERG_ColorTransformProcessor::Path(CPDE_Element& element) {
    int kind = 0;
    // A path without an ID is dropped before NextColor, so it uses up no tint.
    if (TPDF_GetObjectID(element, &kind) == 0) return;
    CPDF_ColorSpace space;
    CPDF_Color color;
    NextColor(kind, space, color);
    CPDF_GraphicsState state;
    state.Assign(element.GraphicsState());
    if (element.IsFilled()) TransformFill(state, space, color);
    if (element.IsStroked()) TransformStroke(state, space, color);
    element.SetGraphicsState(state);
    element.SetMarks(MERG_ObjectMarksOnly(element.Marks()));
    PassToNext(element);
}

// Strings with outlines collect in kept and go on as one text object; a string without outlines
// first forces the batch out, which keeps the painting order. If only B of A, B, C lacks outlines,
// a text object with A, a path for B and a text object with C go on.
void MERG_ColorTransformProcessor::TextObject(CPDE_Element& element) {
    std::vector<CPDE_Element> kept;
    auto passKept = [&] {
        if (kept.empty()) return;
        CPDE_Element object =
            CPDE_Element::MakeTextObject(kept, element.GraphicsState(), CPDF_MarksList(), element.Resources());
        kept.clear();
        PassToNext(object);
    };
    for (const CPDE_Element& sub : element.AsTextObject()->SubElements()) {
        if (sub.Type() != CPDE_TextStringType || !TPDF_HasObjectMark(sub)) continue;
        CPDE_Element s = sub.Clone();
        // Glyphs without outlines (a font neither embedded nor found) would
        // give the engine nothing to find: the string becomes the area of
        // its glyph boxes, in its place among the strings.
        if (!s.AsTextString()->TextString().HasGlyphOutlines()) {
            passKept();
            PaintBox(s);
            continue;
        }
        CPDF_ColorSpace space;
        CPDF_Color color;
        // Kind 0 makes the tint step at each string, so neighbours in one text object stay
        // distinct.
        NextColor(0, space, color);
        CPDF_GraphicsState state;
        state.Assign(s.GraphicsState());
        if (s.IsFilled()) TransformFill(state, space, color);
        if (s.IsStroked()) TransformStroke(state, space, color);
        s.SetGraphicsState(state);
        s.SetMarks(MERG_ObjectMarksOnly(s.Marks()));
        kept.push_back(s);
    }
    // Sends the strings gathered since the last box, which would otherwise be lost.
    passKept();
}

void MERG_ColorTransformProcessor::FormXObject(CPDE_Element& element) {
    if (!TPDF_HasObjectMark(element)) return;
    PaintBox(element);
}

void MERG_ColorTransformProcessor::ImageXObject(CPDE_Element& element) {
    if (!TPDF_HasObjectMark(element)) return;
    PaintImage(element);
}

void MERG_ColorTransformProcessor::InlineImage(CPDE_Element& element) {
    if (!TPDF_HasObjectMark(element)) return;
    PaintImage(element);
}

// The new state gets no CTM, so the box is drawn in the coordinates that BoundingBox(true) gives.
// The clip paths are kept besides cutting r to their bounds, because a clip that is not a
// rectangle hides more than its bounds do.
void MERG_ColorTransformProcessor::PaintBox(CPDE_Element& element) {
    GRPH_Rect r = element.BoundingBox(true);
    r.Intersect(m_box);
    const CPDF_PathList& clips = element.GraphicsState().GetClipPathList();
    if (!clips.IsEmpty()) r.Intersect(clips.BoundingBox());
    CPDF_ColorSpace space;
    CPDF_Color color;
    NextColor(0, space, color);
    CPDF_GraphicsState state;
    state.SetClipPathList(clips);
    TransformFill(state, space, color);
    CPDE_Element box = CPDE_Element::MakePath(CPDF_Op_f, -1, TransformRectangle(r), state,
                                              MERG_ObjectMarksOnly(element.Marks()), element.Resources());
    PassToNext(box);
}

void MERG_ColorTransformProcessor::PaintImage(CPDE_Element& element) {
    const CPDE_ImageElementBase* image = element.AsImage();
    // A soft mask gives the image no shape of its own (it covers its square
    // in every level): such an image is its box, as one without a mask.
    const CPDE_ImageXObjectElement* xobject = element.AsImageXObject();
    const bool softMask = xobject && xobject->XObject().GetMaskKind() == CPDF_IMK_SoftMask;
    if (!image || !image->HasMask() || softMask) {
        PaintBox(element);
        return;
    }
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object mask = image->MaskImage(scratch);
    CPDF_ColorSpace space;
    CPDF_Color color;
    NextColor(0, space, color);
    CPDF_GraphicsState state;
    state.SetClipPathList(element.GraphicsState().GetClipPathList());
    // Unlike in PaintBox the CTM is needed here: an image fills the unit square, and the CTM
    // places it on the page.
    state.SetCTM(element.GraphicsState().GetCTM());
    TransformFill(state, space, color);
    CPDE_Element painted = CPDE_Element::MakeImageXObject("", mask, state, MERG_ObjectMarksOnly(element.Marks()),
                                                          element.Resources());
    PassToNext(painted);
}

void MERG_ColorTransformProcessor::Shading(CPDE_Element& element) {
    if (!TPDF_HasObjectMark(element)) return;
    CPDF_ColorSpace space;
    CPDF_Color color;
    NextColor(0, space, color);
    CPDF_GraphicsState state;
    TransformFill(state, space, color);
    const CPDF_GraphicsState& own = element.GraphicsState();
    // The outline is limited to q because a shading need not end by itself, such as an axial one
    // extended at both ends.
    GRPH_Rect q = m_box;
    if (!own.GetClipPathList().IsEmpty()) q.Intersect(own.GetClipPathList().BoundingBox());
    state.SetClipPathList(own.GetClipPathList());
    CPDF_Path outline(SSHD_ShadingAsPath(element.AsShading()->GetShading(), own.GetCTM(), q, own.GetFlatness()));
    outline.SetFillRule(kTransformNonZero);
    CPDE_Element area = CPDE_Element::MakePath(CPDF_Op_f, -1, outline, state, MERG_ObjectMarksOnly(element.Marks()),
                                               element.Resources());
    PassToNext(area);
}

void MERG_ColorTransformProcessor::MakeColorantDetails(TPDF_ColorantDetails& out) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // Name and alternate colour are those of MERG_MakeColorantSpace, so the details describe the
    // ink the objects are painted with.
    TPDF_DeviceColorant colorant(kTransformColorant, 0.5, 1, CPDF_ColorSpace::DeviceCMYK(), TransformCmykBlack(), &scratch);
    out = TPDF_ColorantDetails({colorant}, {kTransformColorant}, &scratch);
}
