/*
 * Derives from its operator codes whether a path is stroked, filled or clips, measures it and
 * writes it out. The constructor with arguments, SetPath and SetPaintOperator all end in
 * ApplyFillRule, so the stored path's fill rule follows the paint operator. The clip rule is not
 * stored in the path; Write sets it on a copy. Write also updates the caller's written-state stack
 * and open marks, which carry over from one element to the next.
 */
#include "CPDE/CPDE_PathElement.h"

#include <algorithm>
#include <cmath>

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_WrittenStateStack.h"
#include "GLOB/GLOB_ObjectWriterBase.h"
#include "GRPH/GRPH_Utils.h"

CPDE_PathElement::CPDE_PathElement() : m_paintOperator(static_cast<std::int16_t>(CPDF_Op_n)) {}

CPDE_PathElement::CPDE_PathElement(int paintOperator, int clipOperator, const CPDF_Path& path,
                                   const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                   const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources),
      m_path(path),
      m_paintOperator(static_cast<std::int16_t>(paintOperator)),
      m_clipOperator(static_cast<std::int16_t>(clipOperator)) {
    ApplyFillRule();
}

void CPDE_PathElement::ApplyFillRule() {
    // Operators that do not fill give rule 0, so changing f to S also clears the rule the path
    // had.
    int rule = FillRule();
    if (m_path.GetFillRule() != rule) m_path.SetFillRule(rule);
}

void CPDE_PathElement::SetPath(const CPDF_Path& path) {
    m_path = path;
    ApplyFillRule();
}

void CPDE_PathElement::SetPaintOperator(int code) {
    m_paintOperator = static_cast<std::int16_t>(code);
    ApplyFillRule();
}

bool CPDE_PathElement::IsClosingPaint() const {
    return m_paintOperator == CPDF_Op_b || m_paintOperator == CPDF_Op_bStar || m_paintOperator == CPDF_Op_s;
}

// s, S and n fall to the default. IsFilled takes a nonzero result as a fill, so a filling operator
// has to be listed here to count as one.
int CPDE_PathElement::FillRule() const {
    switch (m_paintOperator) {
        case CPDF_Op_b:
        case CPDF_Op_B:
        case CPDF_Op_f:
        case CPDF_Op_F:
            return 1;
        case CPDF_Op_bStar:
        case CPDF_Op_BStar:
        case CPDF_Op_fStar:
            return 2;
        default:
            return 0;
    }
}

int CPDE_PathElement::ClipRule() const {
    if (m_clipOperator == CPDF_Op_W) return 1;
    if (m_clipOperator == CPDF_Op_WStar) return 2;
    return 0;
}

const char* CPDE_PathElement::BlendKindName(int kind) {
    switch (kind) {
        case 0: return "Non-Blend";
        case 1: return "Blend Path";
        case 2: return "Last Blend Path";
        default: return "";
    }
}

bool CPDE_PathElement::IsStroked() const {
    switch (m_paintOperator) {
        case CPDF_Op_b:
        case CPDF_Op_B:
        case CPDF_Op_bStar:
        case CPDF_Op_BStar:
        case CPDF_Op_s:
        case CPDF_Op_S:
            return true;
        default:
            return false;
    }
}

bool CPDE_PathElement::IsFilled() const { return FillRule() != 0; }
bool CPDE_PathElement::IsClipping() const { return m_clipOperator != -1; }

GRPH_Rect CPDE_PathElement::BoundingBox(bool inPageSpace) const {
    // The transform goes onto a copy and comes before the flattening, so that the tolerance is
    // measured in the units of the returned box.
    CPDF_Path p = m_path;
    if (inPageSpace) p.Transform(GraphicsState().GetCTM());
    // Flattening at a hundredth of a unit gives a tight box; on coordinates
    // so large that a hundredth is below their floating-point resolution the
    // curves would never test flat and each would split to the depth limit,
    // so the tolerance grows with the size of the path there.
    GRPH_Rect hull = GRPH_GetBounds(p);
    double extent = std::max(std::fabs(hull.x1 - hull.x0), std::fabs(hull.y1 - hull.y0));
    // An extent of 1000 keeps the tolerance at 0.01 and one of 1e9 raises it to 0.1; the two
    // limits meet at 1e8. An infinite or NaN extent falls back to 0.01.
    double tol = std::isfinite(extent) ? std::max(0.01, extent * 1e-10) : 0.01;
    GRPH_Path flat;
    GRPH_FlattenPath(p, false, flat, tol, false);
    GRPH_Rect box = GRPH_GetBounds(flat);
    if (IsStroked()) box = GrowForStroke(box, inPageSpace);
    return box;
}

std::ostream& CPDE_PathElement::Dump(std::ostream& os) const {
    os << "\n****CPDE Path Element***\n";
    os << "Paint Operator     : " << CPDF_ContentParser_OperatorName(m_paintOperator) << "\n";
    if (IsClipping()) os << "Clipping Operator  : " << CPDF_ContentParser_OperatorName(m_clipOperator) << "\n";
    if (m_blendCode != 0) os << "Blend Element Type : " << BlendKindName(m_blendCode > 0 ? 1 : 2) << "\n";
    os << "Path               : \n";
    return m_path.Dump(os);
}

void CPDE_PathElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                             CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    // An empty path writes neither marks nor state, so stack and openMarks stay as they were for
    // the next element.
    if (m_path.IsEmpty()) return;
    int flags = (IsStroked() ? CPDF_GraphicsState::kWriteStroke : 0) | (IsFilled() ? CPDF_GraphicsState::kWriteFill : 0);
    Marks().WriteEnd(writer, openMarks);
    bool pushedBefore = stack.GetPushed();
    std::size_t depthBefore = stack.Depth();
    GraphicsState().WriteDifferences(writer, resources, stack, flags);
    bool topPushed = stack.GetPushed() || (pushedBefore && stack.Depth() == depthBefore);
    if (IsClipping()) {
        topPushed = stack.OpenClipLevel(writer, topPushed);
        stack.SetPushed(topPushed);
        CPDF_Path clip = m_path;
        // The clip may follow another rule than the fill: with f and W* the stored path has rule 1
        // while this copy gets 2.
        clip.SetFillRule(ClipRule());
        clip.Transform(stack.Top().GetCTM());
        stack.Top().AddClipPath(clip);
    }
    Marks().WriteTransition(writer, resources, openMarks);
    // False for b, b* and s, which close the last subpath themselves. PDF admits only path and
    // clipping operators from here to the paint operator, so state and marks must be out before,
    // and W or W* goes between path and paint operator.
    m_path.Write(writer, !IsClosingPaint());
    if (IsClipping()) writer.WriteOperator(CPDF_ContentParser_OperatorName(m_clipOperator));
    writer.WriteOperator(CPDF_ContentParser_OperatorName(m_paintOperator));
}

CPDE_ElementBase* CPDE_PathElement::Clone() const { return GLIB_NEW CPDE_PathElement(*this); }
