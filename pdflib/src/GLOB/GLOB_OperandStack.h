#pragma once
// A stack of operands, shared copy-on-write between handles: copies share
// the operands, and a changing operation first makes the handle's operands
// its own. Also builds arrays and dictionaries from the operands above a mark.
#include <ostream>
#include <string>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Operand.h"

class iGLOB_OperandStackCore {
public:
    iGLOB_OperandStackCore();
    iGLOB_OperandStackCore(const iGLOB_OperandStackCore& other);

    int CountToMark() const;
    void Dump(std::ostream& os) const;
    void Trace() const;

    int m_growth = 32;
    std::vector<GLOB_Operand> m_operands;
    GLOB_Doc m_doc;
    int32_t m_refCount = 0;
};

class GLOB_OperandStack {
public:
    GLOB_OperandStack();
    explicit GLOB_OperandStack(const GLOB_Doc& doc);
    GLOB_OperandStack(const GLOB_OperandStack& other);
    GLOB_OperandStack& operator=(const GLOB_OperandStack& other);
    ~GLOB_OperandStack();

    void Push(const GLOB_Operand& operand);
    void PushNull() { Push(GLOB_Operand(GLOB_Operand::KindNull)); }
    void PushMark() { Push(GLOB_Operand(GLOB_Operand::KindMark)); }
    void PushBoolean(bool v) { Push(GLOB_Operand(v)); }
    void PushInteger(int32_t v) { Push(GLOB_Operand(v)); }
    void PushReal(double v) { Push(GLOB_Operand(v)); }
    void PushName(const std::string& v) { Push(GLOB_Operand::Name(v)); }
    void PushString(const std::string& v) { Push(GLOB_Operand::String(v)); }
    // Removes the top n operands (at most as many as there are).
    void Pop(int n);
    void Append(const GLOB_OperandStack& other);
    void Clear();
    // Empties the handle's stack; a shared stack is left to its other holders.
    void Reset();
    void BuildArray(bool indirect);
    void BuildDict(bool indirect);

    int GetCount() const { return static_cast<int>(m_core->m_operands.size()); }
    const GLOB_Operand& operator[](int index) const { return m_core->m_operands[static_cast<size_t>(index)]; }
    const GLOB_Operand& GetAt(int index) const { return (*this)[index]; }
    const GLOB_Operand& Top() const { return m_core->m_operands.back(); }
    int CountToMark() const { return m_core->CountToMark(); }
    bool IsEqual(const GLOB_OperandStack& other) const;
    const GLOB_Doc& GetDoc() const { return m_core->m_doc; }
    void Dump(std::ostream& os) const { m_core->Dump(os); }
    void Trace() const { m_core->Trace(); }

private:
    void MakeUnique();
    static void ReleaseCore(iGLOB_OperandStackCore* core);
    iGLOB_OperandStackCore* m_core;
};
