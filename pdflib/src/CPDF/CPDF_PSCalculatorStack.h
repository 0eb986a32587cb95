#pragma once
// The operand stack of the calculator: a fixed array of 100 entries of kind
// boolean, integer or fixed. It never allocates; every access outside the
// entries held is an error (1128018 underflow, 1128019 overflow).
#include "CPDF/CPDF_PSCode.h"

class CPDF_PSCalculatorStack {
public:
    static constexpr int kCapacity = 100;

    void Reset() { m_count = 0; }
    void Push(const CPDF_PSCode& entry);
    void Pop();
    // The top entry; text "Stack Underflow" when empty.
    CPDF_PSCode& Top();
    // The same with the text "Stack underflow".
    CPDF_PSCode& TopForJump();
    // Makes sure two entries are held ("Stack Underflow" otherwise).
    void TopTwo(CPDF_PSCode*& below, CPDF_PSCode*& top);
    // The entry depth places below the top (0 is the top).
    CPDF_PSCode& At(int depth);
    const CPDF_PSCode& At(int depth) const;
    int Count() const { return m_count; }
    // The value of a numeric entry; 1128021 for a boolean.
    static double GetNumber(const CPDF_PSCode& entry);

    // Direct access by position from the bottom, for the stack operators;
    // index must lie in 0 .. Count() - 1.
    CPDF_PSCode& Entry(int index) { return m_entries[index]; }
    void SetCount(int count) { m_count = count; }

private:
    CPDF_PSCode m_entries[kCapacity];
    int m_count = 0;
};
