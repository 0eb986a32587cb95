/*
 * Checks the entry count before the fixed array is touched, so a program that runs short or pushes
 * too much ends in an exception instead of reaching outside the array. Popping just lowers the
 * count, and the accessors hand out references or pointers into the array, through which a caller
 * can change an operand in place.
 */
#include "CPDF/CPDF_PSCalculatorStack.h"

#include "GLIB/GLIB_Exception.h"

void CPDF_PSCalculatorStack::Push(const CPDF_PSCode& entry) {
    if (m_count >= kCapacity) throw CPDF_Exception(1128019, "Stack overflow", __FILE__, __LINE__);
    m_entries[m_count++] = entry;
}

void CPDF_PSCalculatorStack::Pop() {
    if (m_count <= 0) throw CPDF_Exception(1128018, "Stack underflow", __FILE__, __LINE__);
    // The entry stays in the array until the next Push overwrites it.
    --m_count;
}

CPDF_PSCode& CPDF_PSCalculatorStack::Top() {
    if (m_count <= 0) throw CPDF_Exception(1128018, "Stack Underflow", __FILE__, __LINE__);
    return m_entries[m_count - 1];
}

CPDF_PSCode& CPDF_PSCalculatorStack::TopForJump() {
    if (m_count <= 0) throw CPDF_Exception(1128018, "Stack underflow", __FILE__, __LINE__);
    return m_entries[m_count - 1];
}

void CPDF_PSCalculatorStack::TopTwo(CPDF_PSCode*& below, CPDF_PSCode*& top) {
    if (m_count < 2) throw CPDF_Exception(1128018, "Stack Underflow", __FILE__, __LINE__);
    below = &m_entries[m_count - 2];
    top = &m_entries[m_count - 1];
}

CPDF_PSCode& CPDF_PSCalculatorStack::At(int depth) {
    if (depth < 0 || depth >= m_count) throw CPDF_Exception(1128018, "Stack underflow", __FILE__, __LINE__);
    // With 5 entries held, depth 0 is index 4 and depth 4 is index 0.
    return m_entries[m_count - 1 - depth];
}

const CPDF_PSCode& CPDF_PSCalculatorStack::At(int depth) const {
    if (depth < 0 || depth >= m_count) throw CPDF_Exception(1128018, "Stack underflow", __FILE__, __LINE__);
    return m_entries[m_count - 1 - depth];
}

double CPDF_PSCalculatorStack::GetNumber(const CPDF_PSCode& entry) {
    if (!entry.IsNumeric()) throw CPDF_Exception(1128021, "Expected numeric value on stack", __FILE__, __LINE__);
    return entry.Number();
}
