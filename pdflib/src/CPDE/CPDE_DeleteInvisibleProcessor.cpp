/*
 * Filters elements by whether they can paint inside a page-space box. An element is kept by
 * passing it to the next processor and removed by not passing it. Each handler first tests the
 * clip where that matters, then the bounding box, or for paths and glyphs the outline itself. The
 * tests lean towards keeping: they work with bounds and widened boxes, so something that paints
 * nothing may stay. Text is judged string by string and the text object is rebuilt from what is
 * left.
 */
#include "CPDE/CPDE_DeleteInvisibleProcessor.h"

#include <cmath>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDE/CPDE_TextObjectElement.h"
#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_PathList.h"
#include "GRPH/GRPH_Utils.h"

namespace {

// How far a stroke of the state can reach beyond its path, in page space:
// half the widest line width, times the miter limit for mitred joins (a
// spike at a sharp corner) or the half diagonal of a square cap.
double StrokeReach(const CPDF_GraphicsState& gs) {
    double minimum = 0;
    double maximum = 0;
    gs.DeviceLineWidth(minimum, maximum);
    // Written as a negated comparison so that a NaN width also gives a reach of 0.
    if (!(maximum > 0) || !std::isfinite(maximum)) return 0;
    double factor = std::sqrt(2.0);
    // Join 0 is the mitre join. With width 2 and miter limit 10 the reach is 2 * 0.5 * 10 = 10;
    // with a round join it is about 1.41.
    if (gs.GetLineJoin() == 0 && gs.GetMiterLimit() > factor) factor = gs.GetMiterLimit();
    return maximum * 0.5 * factor;
}

}  // namespace

// The options are bits to be combined: 9 drops mark points and strips marks.
CPDE_DeleteInvisibleProcessor::CPDE_DeleteInvisibleProcessor(const GRPH_Rect& box, int options)
    : m_box(box),
      m_dropPSXObjects((options & kDropPSXObjects) != 0),
      m_dropMarkPoints((options & kDropMarkPoints) != 0),
      m_dropRaw((options & kDropRaw) != 0),
      m_stripMarks((options & kStripMarks) != 0) {}

void CPDE_DeleteInvisibleProcessor::GetResult(ResultBase* result) {
    // A result of another type, or a null one, fails the cast and is left alone. The count belongs
    // to this instance: a clone starts from the current value and then counts by itself.
    if (Result* r = dynamic_cast<Result*>(result)) r->deleted = m_deleted;
}

bool CPDE_DeleteInvisibleProcessor::Meets(const GRPH_Rect& a, const GRPH_Rect& b) {
    GRPH_Rect r = a;
    r.Intersect(b);
    // The overlap must exceed the tolerance in both directions, so rectangles that merely touch
    // along an edge do not meet, nor does one without height.
    return r.x1 - r.x0 > GRPH_Rect::EmptyTolerance && r.y1 - r.y0 > GRPH_Rect::EmptyTolerance;
}

bool CPDE_DeleteInvisibleProcessor::PassesClipTest(const CPDF_PathList& clip, const GRPH_Rect& box) {
    // An empty list means no clipping at all. Otherwise only the bounds of the clip are compared,
    // so a clip whose shape misses the box can still pass.
    return clip.IsEmpty() || Meets(clip.BoundingBox(), box);
}

bool CPDE_DeleteInvisibleProcessor::IsPathVisible(const GRPH_Rect& box, const GRPH_Matrix& matrix,
                                                  const CPDF_Path& path, bool filled, bool evenOdd) {
    (void)evenOdd;
    if (path.GetPointCount() == 0) return false;
    // Most paths have a point inside the box: look for one on the points
    // as they are, before a transformed copy of the whole path is made.
    for (int i = 0; i < path.GetPointCount(); ++i) {
        GRPH_Point q = path.GetPoint(i);
        matrix.TransformPoint(q.x, q.y);
        // The edges count as inside, unlike in Meets.
        if (box.x0 <= q.x && q.x <= box.x1 && box.y0 <= q.y && q.y <= box.y1) return true;
    }
    GRPH_Path p = path;
    if (!matrix.IsIdentity()) p.Transform(matrix);
    for (int i = 0; i < p.GetPointCount(); ++i) {
        const GRPH_Point& q = p.GetPoint(i);
        if (box.x0 <= q.x && q.x <= box.x1 && box.y0 <= q.y && q.y <= box.y1) return true;
    }
    GRPH_Path crossing;
    // Catches a path with no point inside that still cuts through, such as a line from (-10, 50)
    // to (110, 50) across a box from 0 to 100.
    if (GRPH_PathCrossesRect(p, filled, box, crossing, 0.01)) return true;
    if (filled) {
        GRPH_Rect bounds = GRPH_GetBounds(p);
        bounds.x0 -= 0.015;
        bounds.y0 -= 0.015;
        bounds.x1 += 0.015;
        bounds.y1 += 0.015;
        // A fill can cover the whole box with no point inside and no edge crossing it, such as a
        // rectangle from -10 to 110 around a box from 0 to 100. Only bounds are compared, so a
        // ring around the box is kept too.
        if (box.x0 >= bounds.x0 && box.x1 <= bounds.x1 && box.y0 >= bounds.y0 && box.y1 <= bounds.y1) return true;
    }
    return false;
}

void CPDE_DeleteInvisibleProcessor::Keep(CPDE_Element& element) {
    // An element without marks keeps its (empty) list rather than get a new one.
    if (m_stripMarks && element.Marks().Count() > 0) element.SetMarks(CPDF_MarksList());
    PassToNext(element);
}

void CPDE_DeleteInvisibleProcessor::BoxedElement(CPDE_Element& element) {
    // Only the outer box of the element is judged; what a form contains is not looked into.
    if (PassesClipTest(element.GraphicsState().GetClipPathList(), m_box) && Meets(element.BoundingBox(true), m_box))
        Keep(element);
    else
        Drop();
}

void CPDE_DeleteInvisibleProcessor::FormXObject(CPDE_Element& element) { BoxedElement(element); }
void CPDE_DeleteInvisibleProcessor::ImageXObject(CPDE_Element& element) { BoxedElement(element); }
void CPDE_DeleteInvisibleProcessor::InlineImage(CPDE_Element& element) { BoxedElement(element); }
void CPDE_DeleteInvisibleProcessor::Shading(CPDE_Element& element) { BoxedElement(element); }

void CPDE_DeleteInvisibleProcessor::Path(CPDE_Element& element) {
    const CPDE_PathElement* p = element.AsPath();
    // The operator n ends a path without painting it, so its position does not matter.
    if (p->PaintOperator() == CPDF_Op_n) {
        Drop();
        return;
    }
    const CPDF_GraphicsState& gs = element.GraphicsState();
    if (!PassesClipTest(gs.GetClipPathList(), m_box)) {
        Drop();
        return;
    }
    // A stroke paints beyond its path: the box is widened by its reach.
    GRPH_Rect box = m_box;
    if (element.IsStroked()) {
        double reach = StrokeReach(gs);
        // With a reach of 10, a box from 0 to 100 is tested as -10 to 110, which keeps a line
        // running just outside the edge.
        box.x0 -= reach;
        box.y0 -= reach;
        box.x1 += reach;
        box.y1 += reach;
    }
    if (IsPathVisible(box, gs.GetCTM(), p->GetPath(), element.IsFilled(), p->FillRule() == 2))
        Keep(element);
    else
        Drop();
}

void CPDE_DeleteInvisibleProcessor::TextObject(CPDE_Element& element) {
    // A text object clipped away is dropped whole, without counting.
    if (!PassesClipTest(element.GraphicsState().GetClipPathList(), m_box)) return;
    const CPDE_TextObjectElement* t = element.AsTextObject();
    std::vector<CPDE_Element> kept;
    for (const CPDE_Element& sub : t->SubElements()) {
        const CPDE_TextStringElement* s = sub.AsTextString();
        if (!s) {
            // Parts that are not strings are kept untested, and one of them is enough to keep the
            // text object alive.
            kept.push_back(sub);
            continue;
        }
        const CPDF_TextString& text = s->TextString();
        bool visible = false;
        // Render mode 3 neither fills nor strokes, so such a string is dropped even when it lies
        // inside the box.
        if (text.State().TextState().GetRenderMode() != 3) {
            // One visible glyph keeps the whole string, and the search stops there. A string
            // without glyphs counts as invisible.
            for (CPDF_TextString::GlyphIterator it(text); it.HasGlyph() && !visible; it.Next()) {
                CPDF_Path outline;
                // The outline is compared with the page box through an identity matrix, so it must
                // already be in page space. Without an outline the glyph's box decides.
                if (text.HasGlyphOutlines() && it.GlyphPath(outline, true))
                    visible = IsPathVisible(m_box, GRPH_Matrix(), outline, text.IsFilled(), false);
                else
                    visible = Meets(it.GlyphBox(true), m_box);
            }
        }
        if (!visible) {
            Drop();
            continue;
        }
        CPDE_Element handle = sub;
        if (m_stripMarks) handle.SetMarks(CPDF_MarksList());
        kept.push_back(handle);
    }
    // Nothing is passed on when no part is left; the strings were already counted one by one.
    if (kept.empty()) return;
    // A new text object is built from the kept parts, with the old graphics state and resources,
    // and is passed on in place of the original.
    CPDE_Element result = CPDE_Element::MakeTextObject(kept, element.GraphicsState(),
                                                       m_stripMarks ? CPDF_MarksList() : element.Marks(),
                                                       element.Resources());
    PassToNext(result);
}

// These last three kinds are decided by option alone, with no test against the box. Those that
// stay go through Keep and so lose their marks under kStripMarks.
void CPDE_DeleteInvisibleProcessor::PSXObject(CPDE_Element& element) {
    if (m_dropPSXObjects)
        Drop();
    else
        Keep(element);
}

void CPDE_DeleteInvisibleProcessor::MarkPoint(CPDE_Element& element) {
    if (m_dropMarkPoints)
        Drop();
    else
        Keep(element);
}

void CPDE_DeleteInvisibleProcessor::Raw(CPDE_Element& element) {
    if (m_dropRaw)
        Drop();
    else
        Keep(element);
}
