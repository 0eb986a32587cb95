/*
 * Keeps processors in a singly linked list whose links live in the processors themselves, so the
 * chain holds no more than a pointer to the first. Whatever is added is cloned first, and
 * positions are found by walking from the front. Deleting a processor is relied on to delete those
 * linked behind it, which shapes both Clear and ReplaceAt.
 */
#include "CPDE/CPDE_ProcessorChain.h"

#include "CPDE/CPDE_Element.h"

CPDE_ProcessorChain::CPDE_ProcessorChain(const CPDE_ProcessorChain& other) { CopyFrom(other); }

CPDE_ProcessorChain& CPDE_ProcessorChain::operator=(const CPDE_ProcessorChain& other) {
    // Without this check Clear would destroy the very processors that are to be copied.
    if (this == &other) return *this;
    Clear();
    CopyFrom(other);
    return *this;
}

CPDE_ProcessorChain::~CPDE_ProcessorChain() { Clear(); }

int CPDE_ProcessorChain::Count() const {
    int n = 0;
    for (CPDE_ElementProcessorBase* p = m_first; p; p = p->GetNext()) ++n;
    return n;
}

int CPDE_ProcessorChain::Append(const CPDE_ElementProcessorBase& processor) {
    CPDE_ElementProcessorBase* clone = processor.Clone();
    if (!m_first) {
        m_first = clone;
        return 0;
    }
    // n is the index the clone will get: with two processors linked, one step takes it from 1 to
    // 2.
    int n = 1;
    CPDE_ElementProcessorBase* last = m_first;
    while (last->GetNext()) {
        last = last->GetNext();
        ++n;
    }
    last->SetNext(clone);
    return n;
}

int CPDE_ProcessorChain::InsertAt(const CPDE_ElementProcessorBase& processor, int index) {
    CPDE_ElementProcessorBase* before = nullptr;
    CPDE_ElementProcessorBase* p = m_first;
    for (int i = 0; p; ++i, before = p, p = p->GetNext()) {
        if (i != index) continue;
        CPDE_ElementProcessorBase* clone = processor.Clone();
        // In a chain A, B with index 1, p is B and before is A: the clone points to B, then A to
        // the clone.
        clone->SetNext(p);
        if (before)
            before->SetNext(clone);
        else
            m_first = clone;
        break;
    }
    return index;
}

void CPDE_ProcessorChain::ReplaceAt(const CPDE_ElementProcessorBase& processor, int index) {
    CPDE_ElementProcessorBase* before = nullptr;
    CPDE_ElementProcessorBase* p = m_first;
    for (int i = 0; p; ++i, before = p, p = p->GetNext()) {
        if (i != index) continue;
        CPDE_ElementProcessorBase* clone = processor.Clone();
        clone->SetNext(p->GetNext());
        // Unlinked before the delete, or the processors behind p, now hanging on the clone, would
        // be destroyed with it.
        p->SetNext(nullptr);
        if (before)
            before->SetNext(clone);
        else
            m_first = clone;
        delete p;
        return;
    }
}

void CPDE_ProcessorChain::CopyFrom(const CPDE_ProcessorChain& other) {
    for (CPDE_ElementProcessorBase* p = other.m_first; p; p = p->GetNext()) Append(*p);
}

void CPDE_ProcessorChain::Clear() {
    CPDE_ElementProcessorBase* first = m_first;
    m_first = nullptr;
    delete first;
}

void CPDE_ProcessorChain::Dispatch(CPDE_Element& element) {
    // The chain hands the element to the first processor alone, unlike FinishAll, which walks the
    // links itself.
    if (m_first) element.Dispatch(*m_first);
}

void CPDE_ProcessorChain::FinishAll() {
    for (CPDE_ElementProcessorBase* p = m_first; p; p = p->GetNext()) p->Finish();
}

CPDE_ElementProcessorBase* CPDE_ProcessorChain::At(int index) const {
    // A negative index would skip the loop below and wrongly yield the first processor.
    if (index < 0) return nullptr;
    CPDE_ElementProcessorBase* p = m_first;
    for (int i = 0; p && i < index; ++i) p = p->GetNext();
    return p;
}

void CPDE_ProcessorChain::SetParameterAt(CPDE_ElementProcessorBase::ParameterBase* parameter, int index) {
    if (CPDE_ElementProcessorBase* p = At(index)) p->SetParameter(parameter);
}

void CPDE_ProcessorChain::GetResultAt(CPDE_ElementProcessorBase::ResultBase* result, int index) {
    if (CPDE_ElementProcessorBase* p = At(index)) p->GetResult(result);
}
