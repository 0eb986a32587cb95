/*
 * Tests each drawable element with the predicate, writes an outline for the accepted ones through
 * the shared writer, and then hands the element to the next processor whatever the result.
 * Outlines of paths, shadings, glyphs and boxes go through WriteOutline, which reuses one graphics
 * state where it can; stencil masks are written directly as images. Paths that belong to a blend
 * only add to m_blendRect until the closing one draws it. Finish must come last, as it closes the
 * stream.
 */
#include "MERG/MERG_OutlineElementProcessor.h"

#include <bit>
#include <cstdint>

#include "CPDE/CPDE_ImageElementBase.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_ShadingElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_TextString.h"
#include "GRPH/GRPH_PathOperator.h"
#include "SSHD/SSHD_ShadingAsPath.h"

namespace {

constexpr int kNonZero = 1;

// Compares the stored bits, not the values: 0.0 and -0.0 count as different, and a NaN equals
// itself. A state is thus reused only for exactly the same numbers.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

bool SameBits(const GRPH_Matrix& m, const GRPH_Matrix& n) {
    return SameBits(m.a, n.a) && SameBits(m.b, n.b) && SameBits(m.c, n.c) && SameBits(m.d, n.d) &&
           SameBits(m.e, n.e) && SameBits(m.f, n.f);
}

}  // namespace

CPDF_Path MERG_RectanglePath(const GRPH_Rect& rect) {
    CPDF_Path path;
    // Three corners are enough, the fourth follows from them: a box from (0, 0) to (10, 5) gives
    // (0, 0), (10, 0) and (0, 5).
    path.AddOperator(GRPH_OpRect, GRPH_Point(rect.x0, rect.y0), GRPH_Point(rect.x1, rect.y0),
                     GRPH_Point(rect.x0, rect.y1));
    path.SetFillRule(kNonZero);
    return path;
}

MERG_OutlineElementProcessor::MERG_OutlineElementProcessor(const CPDE_PredicateBase<CPDE_Element>& predicate,
                                                           const CPDF_ColorSpace& space, const CPDF_Color& color,
                                                           const GRPH_Rect& pageBox, const GLOB_StreamData& stream,
                                                           const GLOB_Object& resources)
    : m_predicate(predicate.Clone()),
      m_space(space),
      m_color(color),
      m_pageBox(pageBox),
      m_writer(std::make_shared<CPDE_ElementWriter>(stream, resources)) {}

GRPH_Rect MERG_OutlineElementProcessor::LimitBox(const CPDE_Element& element) const {
    GRPH_Rect limit = m_pageBox;
    const CPDF_PathList& clip = element.GraphicsState().GetClipPathList();
    // An empty list means that nothing clips the element, so the page box alone is the limit.
    if (clip.Count() > 0) limit.Intersect(clip.BoundingBox());
    return limit;
}

void MERG_OutlineElementProcessor::WriteOutline(const CPDF_Path& path, const GRPH_Matrix& matrix, double lineWidth,
                                                const CPDF_DashPattern* dash, const CPDF_PathList* clip) {
    // Only matrix and line width are compared for reuse, so an outline with a dash or clip must
    // not take the kept state. The colour and overprint settings are the same for all outlines of
    // this processor and need no comparison.
    const bool plain = !dash && !clip;
    if (plain && m_plainState && SameBits(matrix, m_plainState->GetCTM()) &&
        SameBits(lineWidth, m_plainState->GetLineWidth())) {
        WriteOutlineIn(path, *m_plainState);
        return;
    }
    CPDF_GraphicsState state = CPDF_GraphicsState::NewCoreHolder();
    state.SetStrokeColorSpace(m_space);
    state.SetStrokeColor(m_color);
    state.SetStrokeOverprint(false);
    state.SetLineWidth(lineWidth);
    if (dash) state.SetDashPattern(*dash);
    if (clip) state.SetClipPathList(*clip);
    state.SetCTM(matrix);
    // A state with a dash or clip is not kept and does not displace the one that is, so plain
    // outlines before and after it can still share theirs.
    if (plain) m_plainState = state;
    WriteOutlineIn(path, state);
}

void MERG_OutlineElementProcessor::WriteOutlineIn(const CPDF_Path& path, const CPDF_GraphicsState& state) {
    // The path is painted with the stroke operator alone, so the inside of the outlined element
    // stays visible.
    CPDE_Element outline =
        CPDE_Element::MakePath(CPDF_Op_S, -1, path, state, CPDF_MarksList(), m_writer->GetElementContext());
    m_writer->Write(outline);
}

void MERG_OutlineElementProcessor::WriteRect(const GRPH_Rect& rect) {
    // The box is already in page space, so no element matrix is applied. PDF draws a line of width
    // 0 as the thinnest line the device can produce.
    WriteOutline(MERG_RectanglePath(rect), GRPH_Matrix(), 0.0, nullptr, nullptr);
}

void MERG_OutlineElementProcessor::OutlineBox(const CPDE_Element& element) {
    GRPH_Rect box = element.BoundingBox(true);
    box.Intersect(LimitBox(element));
    WriteRect(box);
}

void MERG_OutlineElementProcessor::OutlineImage(const CPDE_Element& element) {
    const CPDE_ImageElementBase* image = element.AsImage();
    // Ordinary images, and elements that give no image, fall back to the box; only a stencil mask
    // has a shape that can be painted in one colour.
    if (!image || !image->IsImageMask()) {
        OutlineBox(element);
        return;
    }
    // The mask itself, painted in the highlight colour where it lies.
    CPDF_ImageParams params = image->GetParams();
    params.SetInterpolate(false);
    GLOB_Doc doc = m_writer->GetElementContext().GetObject().GetDoc();
    CPDF_Image copy(doc, image->GetStreamData(), params, false);
    CPDF_GraphicsState state = CPDF_GraphicsState::NewCoreHolder();
    // An image fills the unit square of its matrix, so the element's own matrix puts the copy
    // exactly over the original.
    state.SetCTM(element.GraphicsState().GetCTM());
    state.SetFillColorSpace(m_space);
    state.SetFillColor(m_color);
    state.SetStrokeOverprint(false);
    CPDE_Element painted =
        CPDE_Element::MakeImageXObject("", copy.GetObject(), state, CPDF_MarksList(), m_writer->GetElementContext());
    m_writer->Write(painted);
}

void MERG_OutlineElementProcessor::AddToBlend(const GRPH_Rect& box) {
    // An empty rectangle means that no member has been collected yet, so the first box replaces it
    // instead of being joined with it.
    if (!m_blendRect.IsEmpty())
        m_blendRect.Union(box);
    else
        m_blendRect = box;
}

void MERG_OutlineElementProcessor::Path(CPDE_Element& element) {
    const CPDE_PathElement* path = element.AsPath();
    // A path ended with the operator n paints nothing and gets no outline, whatever the predicate
    // would say.
    if (path && path->PaintOperator() != CPDF_Op_n && m_predicate->Test(element)) {
        // Code 0 is a path on its own, a positive code a blend member to collect, a negative one
        // the member that closes the blend. Boxes (0, 0) to (10, 5) with code 1 and (10, 0) to
        // (20, 5) with code -1 give one rectangle from (0, 0) to (20, 5), cut to the limit box of
        // the closing path.
        const int code = path->RawBlendCode();
        if (code == 0) {
            const CPDF_GraphicsState& state = element.GraphicsState();
            if (path->IsStroked()) {
                // Repeats the element's own line width and dash, so the highlight covers the
                // stroke itself.
                WriteOutline(path->GetPath(), state.GetCTM(), state.GetLineWidth(), &state.GetDashPattern(),
                             path->IsFilled() ? nullptr : &state.GetClipPathList());
            } else {
                WriteOutline(path->GetPath(), state.GetCTM(), 0.0, nullptr, nullptr);
            }
        } else if (code > 0) {
            AddToBlend(element.BoundingBox(true));
        } else {
            AddToBlend(element.BoundingBox(true));
            GRPH_Rect rect = m_blendRect;
            rect.Intersect(LimitBox(element));
            WriteRect(rect);
            // Emptied so that the next blend does not take in the area of this one.
            m_blendRect = GRPH_Rect();
        }
    }
    PassToNext(element);
}

void MERG_OutlineElementProcessor::Shading(CPDE_Element& element) {
    const CPDE_ShadingElement* shading = element.AsShading();
    if (shading && m_predicate->Test(element)) {
        const CPDF_GraphicsState& state = element.GraphicsState();
        // The element's matrix goes into the computation of the area, so the outline is written
        // without it; applying it again would move the outline.
        CPDF_Path area(SSHD_ShadingAsPath(shading->GetShading(), state.GetCTM(), LimitBox(element), state.GetFlatness()));
        WriteOutline(area, GRPH_Matrix(), 0.0, nullptr, nullptr);
    }
    PassToNext(element);
}

void MERG_OutlineElementProcessor::TextObject(CPDE_Element& element) {
    const CPDE_TextObjectElement* object = element.AsTextObject();
    if (object) {
        const CPDF_DashPattern& dash = element.GraphicsState().GetDashPattern();
        for (CPDE_TextObjectElement::Iterator it(*object); !it.AtEnd(); it.Next()) {
            if (!it.IsTextString()) continue;
            CPDE_Element member = it.Current();
            // The predicate is asked for each string, so one text object can have outlined and
            // plain strings side by side. Strings neither filled nor stroked show nothing and are
            // skipped.
            if (!(member.IsStroked() || member.IsFilled()) || !m_predicate->Test(member)) continue;
            const CPDF_TextString& text = member.AsTextString()->TextString();
            CPDF_Path glyphs;
            // A font without glyph outlines gives the string no outline.
            if (!text.HasGlyphOutlines() || !text.ToPath(glyphs, true)) continue;
            const CPDF_GraphicsState& state = member.GraphicsState();
            if (member.IsStroked())
                WriteOutline(glyphs, GRPH_Matrix(), state.GetLineWidth(), &dash,
                             member.IsFilled() ? nullptr : &state.GetClipPathList());
            else
                WriteOutline(glyphs, GRPH_Matrix(), 0.0, nullptr, nullptr);
        }
    }
    // The object goes on once and whole, after the loop, however many of its strings were
    // outlined.
    PassToNext(element);
}

void MERG_OutlineElementProcessor::ImageXObject(CPDE_Element& element) {
    if (m_predicate->Test(element)) OutlineImage(element);
    PassToNext(element);
}

void MERG_OutlineElementProcessor::InlineImage(CPDE_Element& element) {
    if (m_predicate->Test(element)) OutlineImage(element);
    PassToNext(element);
}

void MERG_OutlineElementProcessor::FormXObject(CPDE_Element& element) {
    // The form is judged and boxed as one element; its content is not looked into here.
    if (m_predicate->Test(element)) OutlineBox(element);
    PassToNext(element);
}

// Clones hold the same writer, so closing it ends the outline stream for all of them.
void MERG_OutlineElementProcessor::Finish() { m_writer->Close(); }
