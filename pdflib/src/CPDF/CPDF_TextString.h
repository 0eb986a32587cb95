#pragma once
// One text-showing operator (Tj, TJ, ' or ") with its operands and the
// graphics state in force when it was read (for ' and " before their line
// move and spacing changes). Copies share operands and state.
#include <ostream>
#include <string>

#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Path.h"
#include "GRPH/GRPH_Rect.h"
#include "CPDF/CPDF_Glyph.h"
#include "CPDF/CPDF_GlyphPathID.h"
#include "GLOB/GLOB_OperandStack.h"

class CPDF_ContentParser;
class CPDF_ResourcesDict;
class FONT_ResourceContext;
class GLOB_ObjectWriterBase;

class CPDF_TextString {
public:
    class GlyphIterator;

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
    std::string ShownBytes() const { return ShownText(); }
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

// Walks the glyphs of one string: each glyph's position, matrix, box,
// outline and identifier, with character and word spacing, horizontal
// scaling, rise, TJ adjustments and vertical writing.
class CPDF_TextString::GlyphIterator {
public:
    explicit GlyphIterator(const CPDF_TextString& text);

    bool HasGlyph() const { return m_current >= 0; }
    // Moves to the next glyph; false when there is none.
    bool Next();

    // Scaling matrix × text matrix (× CTM): from the font's text space.
    GRPH_Matrix GlyphMatrix(bool withCTM) const;
    std::string CharCode() const;
    CPDF_Glyph GlyphRecord() const;
    CPDF_Glyph Glyph() const { return GlyphRecord(); }
    GRPH_Rect GlyphBox(bool withCTM) const;
    CPDF_GlyphPathID GlyphPathID(bool withCTM) const;
    // Appends the glyph's outline; false when the font has no outlines.
    bool GlyphPath(CPDF_Path& path, bool withCTM) const;
    // A copy of the text state positioned at this glyph.
    CPDF_TextState GlyphTextState(const CPDF_TextState& textState) const;
    // Sets the parser up on the glyph's own content: its outline painted by
    // the render mode, or a Type 3 glyph procedure.
    void PrepareGlyphContent(const GLOB_Object& resources, const CPDF_GraphicsState& state,
                             const CPDF_TextState& textState, CPDF_ContentParser& parser,
                             const FONT_ResourceContext* context) const;
    void WordSpacingVector(double& x, double& y) const;
    void CharSpacingVector(double& x, double& y) const;
    const GRPH_Matrix& TextMatrix() const { return m_textMatrix; }
    // How far the current glyph moves the text matrix's origin, spacings
    // included; (0, 0) without a current glyph.
    void AdvanceVector(double& x, double& y) const {
        x = m_dx;
        y = m_dy;
    }

private:
    bool ProcessTJElement(const GLOB_Operand& element, double& dx, double& dy);
    void GlyphAdvance();
    bool Horizontal() const;
    bool HasOutlines() const;
    void Decode(const std::string& bytes);

    int m_code;
    GLOB_OperandStack m_operands;
    GRPH_Matrix m_ctm;
    GRPH_Matrix m_textMatrix;
    GRPH_Matrix m_lineMatrix;
    GRPH_Matrix m_scaling;
    double m_dx = 0;
    double m_dy = 0;
    double m_wordSpacing = 0;
    double m_charSpacing = 0;
    // A font size of 0: the spacings are kept in text space, not divided by it.
    bool m_zeroSize = false;
    double m_size = 0;
    double m_horizontalScaling = 100;
    CPDF_Font m_font;
    // Whether the font has outlines: -1 until first asked.
    mutable int m_hasOutlines = -1;
    int m_remaining = 0;
    int m_nextElement = 0;
    CPDF_GlyphList m_glyphs;
    // m_glyphs hold codes only, resolved by the font when asked for.
    bool m_deferred = false;
    int m_current = -1;
};

std::ostream& operator<<(std::ostream& os, const CPDF_TextString& text);
