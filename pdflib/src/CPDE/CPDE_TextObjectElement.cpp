#include "CPDE/CPDE_TextObjectElement.h"

#include <cmath>

#include "CPDE/CPDE_TextStringElement.h"
#include "CPDF/CPDF_Utils.h"
#include "CPDF/CPDF_WrittenStateStack.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

bool CPDE_TextObjectElement::Iterator::Next() {
    if (AtEnd()) return false;
    ++m_position;
    return !AtEnd();
}

CPDE_Element CPDE_TextObjectElement::Iterator::Current() const {
    return AtEnd() ? CPDE_Element() : m_object->m_subElements[m_position];
}

bool CPDE_TextObjectElement::Iterator::IsTextString() const {
    return !AtEnd() && m_object->m_subElements[m_position].Type() == CPDE_TextStringType;
}

CPDE_TextObjectElement::CPDE_TextObjectElement(const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                               const CPDF_ResourcesDict& resources)
    : CPDE_ElementBase(state, marks, resources) {}

CPDE_TextObjectElement::CPDE_TextObjectElement(const std::vector<CPDE_Element>& subElements,
                                               const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                                               const CPDF_ResourcesDict& resources)
    : CPDE_ElementBase(state, marks, resources), m_subElements(subElements) {}

CPDE_TextObjectElement::CPDE_TextObjectElement(const CPDE_TextObjectElement& other) : CPDE_ElementBase(other) {
    m_subElements.reserve(other.m_subElements.size());
    for (const CPDE_Element& e : other.m_subElements) m_subElements.push_back(e.Clone());
}

CPDE_TextObjectElement& CPDE_TextObjectElement::operator=(const CPDE_TextObjectElement& other) {
    if (this == &other) return *this;
    std::vector<CPDE_Element> copies;
    copies.reserve(other.m_subElements.size());
    for (const CPDE_Element& e : other.m_subElements) copies.push_back(e.Clone());
    CPDE_ElementBase::operator=(other);
    m_subElements.swap(copies);
    return *this;
}

CPDF_TextState CPDE_TextObjectElement::EndTextState() const {
    for (auto it = m_subElements.rbegin(); it != m_subElements.rend(); ++it)
        if (const CPDE_TextStringElement* s = it->AsTextString()) return s->TextStateAfter();
    return GraphicsState().TextState();
}

bool CPDE_TextObjectElement::IsStroked() const {
    for (const CPDE_Element& e : m_subElements)
        if (e.IsStroked()) return true;
    return false;
}

bool CPDE_TextObjectElement::IsFilled() const {
    for (const CPDE_Element& e : m_subElements)
        if (e.IsFilled()) return true;
    return false;
}

bool CPDE_TextObjectElement::IsClipping() const {
    for (const CPDE_Element& e : m_subElements)
        if (e.IsClipping()) return true;
    return false;
}

GRPH_Rect CPDE_TextObjectElement::BoundingBox(bool inPageSpace) const {
    const double tol = GRPH_Rect::EmptyTolerance;
    GRPH_Rect box;
    for (const CPDE_Element& e : m_subElements) {
        GRPH_Rect b = e.BoundingBox(inPageSpace);
        if (std::fabs(b.x0) <= tol && std::fabs(b.y0) <= tol && std::fabs(b.x1) <= tol && std::fabs(b.y1) <= tol)
            continue;
        box.Union(b);
    }
    return box;
}

std::ostream& CPDE_TextObjectElement::Dump(std::ostream& os) const {
    os << "\n***** Text Object Element *****\n";
    os << "Subelements: \n";
    for (const CPDE_Element& e : m_subElements) e.Dump(os);
    return os;
}

void CPDE_TextObjectElement::Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                   CPDF_WrittenStateStack& stack, CPDF_MarksList& openMarks) const {
    stack.Top().TextState().ResetMatrices();
    Marks().WriteEnd(writer, openMarks);
    GraphicsState().WriteDifferences(writer, resources, stack, 0);
    // The outlines of the strings that clip, in page space.
    CPDF_Path clip;
    for (const CPDE_Element& e : m_subElements) {
        const CPDE_TextStringElement* s = e.AsTextString();
        if (s && CPDF_RenderModeClips(s->TextString().State().TextState().GetRenderMode()))
            s->TextString().ToPath(clip, true);
    }
    if (!clip.IsEmpty()) stack.OpenClipLevel(writer, false);
    stack.SetPushed(false);
    Marks().WriteTransition(writer, resources, openMarks);
    writer.WriteOperator("BT");
    CPDF_MarksList inner;
    for (const CPDE_Element& e : m_subElements) e.Write(writer, resources, stack, inner);
    stack.Top().TextState().ResetMatrices();
    if (!clip.IsEmpty()) {
        clip.SetFillRule(1);
        stack.Top().AddClipPath(clip);
    }
    CPDF_MarksList().WriteTransition(writer, resources, inner);
    writer.WriteOperator("ET");
}

CPDE_ElementBase* CPDE_TextObjectElement::Clone() const { return GLIB_NEW CPDE_TextObjectElement(*this); }
