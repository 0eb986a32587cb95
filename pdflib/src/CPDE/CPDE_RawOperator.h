#pragma once
// An operator with its operands, as a raw element keeps it to write it back
// as it was read. Copies share the operand list.
#include "GLOB/GLOB_OperandStack.h"

class CPDE_RawOperator {
public:
    CPDE_RawOperator() = default;
    CPDE_RawOperator(int code, const GLOB_OperandStack& operands) : m_code(code), m_operands(operands) {}

    int Code() const { return m_code; }
    const GLOB_OperandStack& Operands() const { return m_operands; }
    void SetCode(int code) { m_code = code; }
    void SetOperands(const GLOB_OperandStack& operands) { m_operands = operands; }

private:
    int m_code = -1;
    GLOB_OperandStack m_operands;
};
