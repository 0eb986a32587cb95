#pragma once
// One text-showing operator inside a text object. The element's state and the
// string's state are the same two records when the element is made.
#include "CPDE/CPDE_ElementBase.h"
#include "CPDF/CPDF_TextString.h"

class CPDE_TextStringElement : public CPDE_ElementBase {
public:
    CPDE_TextStringElement() = default;
    CPDE_TextStringElement(const CPDF_TextString& text, const CPDF_MarksList& marks,
                           const CPDE_SharedResources& resources);
    CPDE_TextStringElement(int code, const GLOB_OperandStack& operands, const CPDF_GraphicsState& state,
                           const CPDF_MarksList& marks, const CPDE_SharedResources& resources);

    const CPDF_TextString& TextString() const { return m_text; }
    CPDF_TextString::GlyphIterator Glyphs() const { return CPDF_TextString::GlyphIterator(m_text); }
    // The string's text state advanced past the string.
    CPDF_TextState TextStateAfter() const;

    void SetGraphicsState(const CPDF_GraphicsState& state) override;
    bool IsStroked() const override { return m_text.IsStroked(); }
    bool IsFilled() const override { return m_text.IsFilled(); }
    bool IsClipping() const override { return m_text.IsClipping(); }
    GRPH_Rect BoundingBox(bool inPageSpace) const override;
    std::ostream& Dump(std::ostream& os) const override;
    void Write(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_WrittenStateStack& stack,
               CPDF_MarksList& openMarks) const override;
    CPDE_ElementBase* Clone() const override;

private:
    CPDF_TextString m_text;
};
