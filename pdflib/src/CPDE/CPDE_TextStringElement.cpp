/*
 * Represents a single text-showing operator by pairing an element state with a CPDF_TextString.
 * Questions about painting and bounds go to the string, while Write brings the output state up to
 * date, lets the string write itself and then advances the tracked state. SetGraphicsState has to
 * update both halves, because the element and the string each hold a state.
 */
#include "CPDE/CPDE_TextStringElement.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_WrittenStateStack.h"

CPDE_TextStringElement::CPDE_TextStringElement(const CPDF_TextString& text, const CPDF_MarksList& marks,
                                               const CPDE_SharedResources& resources)
    : CPDE_ElementBase(text.State(), marks, resources), m_text(text) {}

CPDE_TextStringElement::CPDE_TextStringElement(int code, const GLOB_OperandStack& operands,
                                               const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                               const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources), m_text(code, operands, state) {}

CPDF_TextState CPDE_TextStringElement::TextStateAfter() const {
    CPDF_GraphicsState gs = m_text.GraphicsState();
    // The advance is applied to a local state, and CPDE_TextObjectElement::EndTextState uses the
    // result for its last string.
    m_text.Advance(gs);
    return gs.TextState();
}

void CPDE_TextStringElement::SetGraphicsState(const CPDF_GraphicsState& state) {
    CPDE_ElementBase::SetGraphicsState(state);
    m_text.SetGraphicsState(GraphicsState());
}

GRPH_Rect CPDE_TextStringElement::BoundingBox(bool inPageSpace) const {
    CPDF_Path outline;
    // The bounds of the outline are preferred; when ToPath returns false, the string's own box is
    // used.
    GRPH_Rect box = m_text.ToPath(outline, inPageSpace) ? outline.BoundingBox() : m_text.BoundingBox(inPageSpace);
    // A stroke also paints outside the outline, so the box has to grow.
    if (IsStroked()) box = GrowForStroke(box, inPageSpace);
    return box;
}

std::ostream& CPDE_TextStringElement::Dump(std::ostream& os) const {
    os << "\n***** Text String Element *****\n";
    os << "Text String: \n";
    return m_text.WriteDump(os);
}

void CPDE_TextStringElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                   CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    // A string that is only filled and shown with ' ends up with the text, fill and from-line
    // flags; one neither filled nor stroked asks for no paint state.
    int flags = CPDF_GraphicsState::kWriteText | (IsStroked() ? CPDF_GraphicsState::kWriteStroke : 0) |
                (IsFilled() ? CPDF_GraphicsState::kWriteFill : 0);
    // ' and " move to the next line from the line matrix before they show.
    const int code = m_text.Code();
    if (code == CPDF_Op_Quote || code == CPDF_Op_DoubleQuote) flags |= CPDF_GraphicsState::kWriteTextFromLine;
    WriteContext(writer, resources, stack, openMarks, flags);
    m_text.Write(writer);
    // The next string is positioned from where this one ends.
    m_text.Advance(stack.Top());
}

CPDE_ElementBase* CPDE_TextStringElement::Clone() const { return GLIB_NEW CPDE_TextStringElement(*this); }
