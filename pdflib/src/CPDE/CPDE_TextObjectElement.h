#pragma once
// A text object (BT ... ET): its text strings and the mark points and raw
// operators met inside it, in content order. Its own state is the state at
// BT, its marks the marked content around BT. Copies are deep: every
// sub-element is cloned.
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementBase.h"

class CPDE_TextObjectElement : public CPDE_ElementBase {
public:
    // Walks the sub-elements; valid while they are not changed.
    class Iterator {
    public:
        explicit Iterator(const CPDE_TextObjectElement& object) : m_object(&object) {}
        bool AtEnd() const { return m_position >= m_object->m_subElements.size(); }
        // Moves one on; false (and no move) when already at the end.
        bool Next();
        // The current sub-element (shared: changes reach the text object).
        CPDE_Element Current() const;
        bool IsTextString() const;

    private:
        const CPDE_TextObjectElement* m_object;
        std::size_t m_position = 0;
    };

    CPDE_TextObjectElement() = default;
    CPDE_TextObjectElement(const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                           const CPDF_ResourcesDict& resources);
    // Shares the given sub-element objects.
    CPDE_TextObjectElement(const std::vector<CPDE_Element>& subElements, const CPDF_GraphicsState& state,
                           const CPDF_MarksList& marks, const CPDF_ResourcesDict& resources);
    CPDE_TextObjectElement(const CPDE_TextObjectElement& other);
    CPDE_TextObjectElement& operator=(const CPDE_TextObjectElement& other);

    void Append(const CPDE_Element& element) { m_subElements.push_back(element); }
    void Clear() { m_subElements.clear(); }
    std::size_t Count() const { return m_subElements.size(); }
    const std::vector<CPDE_Element>& SubElements() const { return m_subElements; }
    // The text state after the last text string, else the object's own.
    CPDF_TextState EndTextState() const;

    bool IsStroked() const override;
    bool IsFilled() const override;
    bool IsClipping() const override;
    GRPH_Rect BoundingBox(bool inPageSpace) const override;
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    std::vector<CPDE_Element> m_subElements;
};
