#pragma once
// The text-state parameters of the PDF graphics state (Tc, Tw, Tz, TL, Tf,
// Tr, Ts) with the text matrix and the text line matrix. A handle on a
// shared copy-on-write record: copying shares the record, every setter first
// makes it private to its handle.
#include <cstdint>
#include <ostream>

#include "CPDF/CPDF_Font.h"
#include "GRPH/GRPH_Matrix.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_ResourcesDict;
class GLOB_ObjectWriterBase;

struct iCPDF_TextStateCore {
    int32_t m_renderMode = 0;
    double m_charSpacing = 0.0;
    double m_wordSpacing = 0.0;
    double m_horizontalScaling = 100.0;
    double m_fontSize = 0.0;
    CPDF_Font m_font;
    double m_leading = 0.0;
    double m_rise = 0.0;
    GRPH_Matrix m_textMatrix;
    GRPH_Matrix m_lineMatrix;
};

class CPDF_TextState : public TMPL_RefCountPrivateBase<iCPDF_TextStateCore> {
public:
    CPDF_TextState() = default;

    // Shares the other's record.
    void Share(const CPDF_TextState& other) { *this = other; }
    void MakeUnique() { TMPL_RefCountPrivateBase::MakeUnique(); }

    int32_t GetRenderMode() const { return Read().m_renderMode; }
    double GetCharSpacing() const { return Read().m_charSpacing; }
    double GetWordSpacing() const { return Read().m_wordSpacing; }
    double GetHorizontalScaling() const { return Read().m_horizontalScaling; }
    double GetFontSize() const { return Read().m_fontSize; }
    const CPDF_Font& GetFont() const { return Read().m_font; }
    const CPDF_Font& Font() const { return GetFont(); }
    bool HasFont() const { return !Read().m_font.IsEmpty(); }
    double GetLeading() const { return Read().m_leading; }
    double GetRise() const { return Read().m_rise; }
    const GRPH_Matrix& GetTextMatrix() const { return Read().m_textMatrix; }
    const GRPH_Matrix& GetLineMatrix() const { return Read().m_lineMatrix; }
    // The font's type code (0 Type1 ... 6 CIDFontType2), 7 without a font.
    int FontType() const;

    void Reset();
    void SetFont(const CPDF_Font& font);
    void SetFontSize(double size);
    void SetCharSpacing(double v);
    void SetWordSpacing(double v);
    void SetHorizontalScaling(double percent);
    void SetLeading(double v);
    void SetRise(double v);
    void SetRenderMode(int32_t mode);
    void SetTextMatrix(const GRPH_Matrix& m);
    void SetLineMatrix(const GRPH_Matrix& m);
    // Tm := m × Tm, Tlm := m × Tlm.
    void ConcatTextMatrix(const GRPH_Matrix& m);
    void ConcatLineMatrix(const GRPH_Matrix& m);
    void TranslateTextMatrix(double tx, double ty);
    // Tm and Tlm := identity (BT).
    void ResetMatrices();

    // [size·Tz/100 0 0 size 0 Ts] × Tm.
    void ApplyFontMatrix(GRPH_Matrix& out) const;

    bool IsFontEqual(const CPDF_TextState& other) const;
    bool IsEqual(const CPDF_TextState& other) const;
    bool operator==(const CPDF_TextState& other) const { return IsEqual(other); }
    bool operator!=(const CPDF_TextState& other) const { return !IsEqual(other); }

    // Writes the text operators that bring `written` (what the stream has
    // set so far) to this text state, and makes `written` share this record
    // with the text and line matrices the stream then has. The position
    // reached is the text matrix, or with `fromLineMatrix` (for text shown
    // by ' and ", which starts from the line matrix) the line matrix.
    void WriteDifferences(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources, CPDF_TextState& written,
                          bool fromLineMatrix = false) const;

    std::ostream& Dump(std::ostream& os) const;

    // The name of a text render mode ("Fill" ... "Clip"); empty for others.
    static const char* RenderModeName(int32_t mode);
};

std::ostream& operator<<(std::ostream& os, const CPDF_TextState& state);
