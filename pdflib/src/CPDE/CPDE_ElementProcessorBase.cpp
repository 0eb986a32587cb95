/*
 * Supplies the default behaviour of one link in a processor chain. The typed operations all lead
 * to ProcessElement, which hands the element unchanged to PassToNext, and that dispatches it to
 * the successor by type again. A subclass can therefore override one typed operation to catch one
 * kind of element, or ProcessElement to catch the rest. Destruction and assignment both run
 * DeleteNext, so deleting the head frees the processors behind it.
 */
#include "CPDE/CPDE_ElementProcessorBase.h"

#include "CPDE/CPDE_Element.h"

CPDE_ElementProcessorBase& CPDE_ElementProcessorBase::operator=(const CPDE_ElementProcessorBase& other) {
    // Without the self check, assigning a processor to itself would destroy its own successors.
    if (this != &other) DeleteNext();
    return *this;
}

CPDE_ElementProcessorBase::~CPDE_ElementProcessorBase() { DeleteNext(); }

void CPDE_ElementProcessorBase::FormXObject(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::ImageXObject(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::InlineImage(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::Path(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::PSXObject(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::MarkPoint(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::Raw(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::Shading(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::TextObject(CPDE_Element& element) { ProcessElement(element); }
void CPDE_ElementProcessorBase::ProcessElement(CPDE_Element& element) { PassToNext(element); }
void CPDE_ElementProcessorBase::Finish() {}
void CPDE_ElementProcessorBase::SetParameter(ParameterBase*) {}
void CPDE_ElementProcessorBase::GetResult(ResultBase*) {}

void CPDE_ElementProcessorBase::PassToNext(CPDE_Element& element) {
    if (m_next) element.Dispatch(*m_next);
}

void CPDE_ElementProcessorBase::DeleteNext() {
    // Unlinked first, and the rest destroyed one by one, so that a long chain
    // needs no deep recursion.
    CPDE_ElementProcessorBase* next = m_next;
    m_next = nullptr;
    while (next) {
        CPDE_ElementProcessorBase* after = next->m_next;
        // Without this reset the destructor run by the delete would free the rest of the chain,
        // which the loop still reaches through `after`.
        next->m_next = nullptr;
        delete next;
        next = after;
    }
}
