/*
 * Carries one content operator through the element list as an opaque item, with the state, marks
 * and resources it was met with. The setters exchange the operator or its parts and leave that
 * context alone.
 */
#pragma once
// An operator with its operands, written back as it was read.
#include "CPDE/CPDE_ElementBase.h"
#include "CPDE/CPDE_RawOperator.h"

class CPDE_RawElement : public CPDE_ElementBase {
public:
    // The code is -1 until an operator is set.
    CPDE_RawElement() = default;
    CPDE_RawElement(const CPDE_RawOperator& op, const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                    const CPDE_SharedResources& resources);

    const CPDE_RawOperator& Operator() const { return m_operator; }
    void SetOperator(const CPDE_RawOperator& op) { m_operator = op; }
    void SetCode(int code) { m_operator.SetCode(code); }
    void SetOperands(const GLOB_OperandStack& operands) { m_operator.SetOperands(operands); }

    // The operator is not interpreted, so the box is a default rectangle in either space.
    GRPH_Rect BoundingBox(bool) const override { return GRPH_Rect(); }
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    CPDE_RawOperator m_operator;
};
