/*
 * Carries a single marked-content point through the element list and writes it back. The point
 * paints nothing, but its place among the other elements matters, so it is an element of its own
 * with state and marks.
 */
#include "CPDE/CPDE_MarkPointElement.h"

#include "GLOB/GLOB_ObjectWriterBase.h"

CPDE_MarkPointElement::CPDE_MarkPointElement(const CPDF_Mark& mark, const CPDF_GraphicsState& state,
                                             const CPDF_MarksList& marks, const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources), m_mark(mark) {}

std::ostream& CPDE_MarkPointElement::Dump(std::ostream& os) const {
    os << "\n****CPDE Mark Point Element***\n";
    os << "Mark           : ";
    m_mark.Dump(os);
    return CPDE_ElementBase::Dump(os);
}

void CPDE_MarkPointElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                  CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    WriteContext(writer, resources, stack, openMarks, 0);
    // WriteOperands runs before WriteOperator, so the operands precede the operator. Its result
    // selects DP or MP.
    writer.WriteOperator(m_mark.WriteOperands(writer, resources) ? "DP" : "MP");
}

CPDE_ElementBase* CPDE_MarkPointElement::Clone() const { return GLIB_NEW CPDE_MarkPointElement(*this); }
