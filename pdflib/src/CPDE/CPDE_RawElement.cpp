#include "CPDE/CPDE_RawElement.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

CPDE_RawElement::CPDE_RawElement(const CPDE_RawOperator& op, const CPDF_GraphicsState& state,
                                 const CPDF_MarksList& marks, const CPDF_ResourcesDict& resources)
    : CPDE_ElementBase(state, marks, resources), m_operator(op) {}

std::ostream& CPDE_RawElement::Dump(std::ostream& os) const {
    os << "\n****CPDE Raw Element***\n";
    m_operator.Operands().Dump(os);
    return os << " " << CPDF_ContentParser_OperatorName(m_operator.Code()) << "\n";
}

void CPDE_RawElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                            CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    WriteContext(writer, resources, stack, openMarks, 0);
    writer.WriteOperands(m_operator.Operands());
    writer.WriteOperator(CPDF_ContentParser_OperatorName(m_operator.Code()));
}

CPDE_ElementBase* CPDE_RawElement::Clone() const { return GLIB_NEW CPDE_RawElement(*this); }
