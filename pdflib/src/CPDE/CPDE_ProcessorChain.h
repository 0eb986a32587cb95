#pragma once
// An owning chain of element processors. The chain keeps a clone of every
// processor given to it; the caller keeps its own object. Indices count from
// 0 at the first processor; out-of-range indices are ignored.
#include "CPDE/CPDE_ElementProcessorBase.h"

class CPDE_Element;

class CPDE_ProcessorChain {
public:
    CPDE_ProcessorChain() = default;
    // A chain of clones of the other's processors, in order.
    CPDE_ProcessorChain(const CPDE_ProcessorChain& other);
    CPDE_ProcessorChain& operator=(const CPDE_ProcessorChain& other);
    ~CPDE_ProcessorChain();

    int Count() const;
    // Links a clone at the end; returns its index.
    int Append(const CPDE_ElementProcessorBase& processor);
    // Links a clone in front of the processor at `index`; nothing when the
    // index is at or past the count. Returns the index given.
    int InsertAt(const CPDE_ElementProcessorBase& processor, int index);
    // A clone takes the place of the processor at `index`, which is destroyed.
    void ReplaceAt(const CPDE_ElementProcessorBase& processor, int index);
    // Appends clones of the other chain's processors.
    void CopyFrom(const CPDE_ProcessorChain& other);
    void Clear();

    void Dispatch(CPDE_Element& element);
    // Finish on every processor, first to last.
    void FinishAll();
    void SetParameterAt(CPDE_ElementProcessorBase::ParameterBase* parameter, int index);
    void GetResultAt(CPDE_ElementProcessorBase::ResultBase* result, int index);
    void GetResult(CPDE_ElementProcessorBase::ResultBase* result, int index) { GetResultAt(result, index); }
    CPDE_ElementProcessorBase* At(int index) const;

private:
    CPDE_ElementProcessorBase* m_first = nullptr;
};
