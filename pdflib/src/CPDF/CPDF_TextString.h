#pragma once
// One text-showing operator (Tj, TJ, ' or ") with its operands and the
// graphics state in force when it was read (for ' and " before their line
// move and spacing changes). Copies share operands and state.
#include <ostream>
#include <string>

#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "GRPH/GRPH_Rect.h"
#include "GLOB/GLOB_OperandStack.h"

class GLOB_ObjectWriterBase;

class CPDF_TextString {
public:
    // Code -1, no operands, a default graphics state.
    CPDF_TextString();
    CPDF_TextString(int code, const GLOB_OperandStack& operands, const CPDF_GraphicsState& state);
    CPDF_TextString(const CPDF_TextString& other) = default;
    // Shares the other's operands and both records of its state.
    CPDF_TextString& operator=(const CPDF_TextString& other);

    int Code() const { return m_code; }
    CPDF_GraphicsState GraphicsState() const { return m_state; }
    const CPDF_GraphicsState& State() const { return m_state; }
    GLOB_OperandStack Operands() const { return m_operands; }
    // Both records of the state become those of `state`.
    void SetGraphicsState(const CPDF_GraphicsState& state) { m_state.Assign(state); }

    // The bytes shown; 1128005 when the operands do not fit the operator.
    std::string ShownText() const;
    bool IsFilled() const;
    bool IsStroked() const;
    bool IsClipping() const;
    bool IsType3Font() const;
    bool HasGlyphOutlines() const;

    // The union of the glyphs' boxes (all zero without glyphs).
    GRPH_Rect BoundingBox(bool withCTM) const;
    // Appends every glyph's outline; false when a glyph has none.
    bool ToPath(CPDF_Path& path, bool withCTM) const;
    // Moves the state's text matrix (and for ' and " its line matrix) past the string.
    void Advance(CPDF_GraphicsState& state) const;

    // The operands and the operator.
    void Write(GLOB_ObjectWriterBase& writer) const;
    std::ostream& WriteDump(std::ostream& os) const;
    void TraceDump() const;

private:
    int m_code;
    GLOB_OperandStack m_operands;
    CPDF_GraphicsState m_state;
};

std::ostream& operator<<(std::ostream& os, const CPDF_TextString& text);
