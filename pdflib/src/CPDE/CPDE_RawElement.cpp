/*
 * Writes a kept operator back with its operands, after bringing marks and graphics state up to
 * date through WriteContext. Operators go out unchanged except Do, whose XObject is looked up in
 * the element's own resources and registered in those being written.
 */
#include "CPDE/CPDE_RawElement.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

CPDE_RawElement::CPDE_RawElement(const CPDE_RawOperator& op, const CPDF_GraphicsState& state,
                                 const CPDF_MarksList& marks, const CPDE_SharedResources& resources)
    : CPDE_ElementBase(state, marks, resources), m_operator(op) {}

std::ostream& CPDE_RawElement::Dump(std::ostream& os) const {
    os << "\n****CPDE Raw Element***\n";
    m_operator.Operands().Dump(os);
    return os << " " << CPDF_ContentParser_OperatorName(m_operator.Code()) << "\n";
}

void CPDE_RawElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                            CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    // This has to come before the operands, which in a content stream must directly precede their
    // operator.
    WriteContext(writer, resources, stack, openMarks, 0);
    const GLOB_OperandStack& ops = m_operator.Operands();
    const int n = ops.GetCount();
    if (m_operator.Code() == CPDF_Op_Do && n == 1 && ops[0].GetKind() == GLOB_Operand::KindName) {
        // The XObject the name refers to goes into the written resources
        // (under a name of their own), so that the name stays resolvable.
        GLOB_Object xobject = Resources().GetXObject(ops[0].GetText());
        if (!xobject.IsNullHandle() && xobject.GetType() != GLOB_TypeNull) {
            // AddXObject returns the name to write, which may differ from the one read.
            writer.WriteName(resources.AddXObject(xobject, "XObj"));
            writer.WriteOperator("Do");
            return;
        }
    }
    // A Do whose name finds no XObject also ends up here and keeps its original name.
    writer.WriteOperands(ops);
    writer.WriteOperator(CPDF_ContentParser_OperatorName(m_operator.Code()));
}

CPDE_ElementBase* CPDE_RawElement::Clone() const { return GLIB_NEW CPDE_RawElement(*this); }
