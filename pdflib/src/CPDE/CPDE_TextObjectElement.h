#pragma once
// A text object (BT ... ET): its text strings and the mark points and raw
// operators met inside it, in content order. Its own state is the state at
// BT, its marks the marked content around BT. Copies are deep: every
// sub-element is cloned.
#include <optional>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementBase.h"
#include "CPDF/CPDF_TextString.h"

class CPDF_ContentParser;
class CPDE_TextStringElement;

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

    // Walks the glyphs of all text strings of the object, string by string.
    class GlyphIterator {
    public:
        explicit GlyphIterator(const CPDE_TextObjectElement& object);
        bool AtEnd() const { return m_index >= static_cast<int>(m_strings); }
        // The next glyph; false at the end.
        bool Next();

        // The current string's render mode and font.
        bool IsFilled() const;
        bool IsStroked() const;
        bool IsClipping() const;
        bool HasGlyphOutlines() const;
        // The current glyph.
        GRPH_Rect GlyphBox() const;
        bool GlyphPath(CPDF_Path& path) const;
        CPDF_TextState GlyphTextState() const;
        void PrepareGlyphContent(CPDF_ContentParser& parser, const FONT_ResourceContext* context) const;
        const CPDF_TextString::GlyphIterator& Glyphs() const { return *m_glyphs; }
        // The state the glyph content is prepared with (a default one).
        CPDF_GraphicsState& GraphicsState() { return m_state; }

    private:
        const CPDE_TextStringElement* CurrentString() const;
        // From the sub-element at the position on: the first string with glyphs.
        void SeekString();

        const CPDE_TextObjectElement* m_object;
        CPDF_GraphicsState m_state;
        std::optional<CPDF_TextString::GlyphIterator> m_glyphs;
        std::size_t m_position = 0;
        unsigned m_strings = 0;
        int m_index = 0;
    };

    CPDE_TextObjectElement() = default;
    CPDE_TextObjectElement(const CPDF_GraphicsState& state, const CPDF_MarksList& marks,
                           const CPDE_SharedResources& resources);
    // Shares the given sub-element objects.
    CPDE_TextObjectElement(const std::vector<CPDE_Element>& subElements, const CPDF_GraphicsState& state,
                           const CPDF_MarksList& marks, const CPDE_SharedResources& resources);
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
