/*
 * Changes, compares and writes out text parameters kept in a shared record. Setters go through
 * Write(), which gives the handle its own record, while queries use Read() and leave the sharing
 * alone. The main work is comparing the wanted state with what a content stream has set so far and
 * writing just the operators that close the gap. After that the caller's record of the stream is
 * brought up to date, so states must be written in stream order with the same `written` object.
 */
#include "CPDF/CPDF_TextState.h"

#include <cmath>

#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/iCPDF_ResourceKeys.h"
#include "GLOB/GLOB_ObjectWriterBase.h"

namespace {
// The tolerance is absolute and inclusive; a NaN is near nothing.
bool Near(double u, double v) { return std::fabs(u - v) <= GRPH_Tolerance; }
}  // namespace

int CPDF_TextState::FontType() const { return HasFont() ? GetFont().GetFontType() : 7; }

// Puts a fresh record in place: no font, size 0, scaling 100 and identity matrices. Handles that
// shared the old record keep its values.
void CPDF_TextState::Reset() { Write() = iCPDF_TextStateCore(); }
void CPDF_TextState::SetFont(const CPDF_Font& font) { Write().m_font = font; }
void CPDF_TextState::SetFontSize(double size) { Write().m_fontSize = size; }
void CPDF_TextState::SetCharSpacing(double v) { Write().m_charSpacing = v; }
void CPDF_TextState::SetWordSpacing(double v) { Write().m_wordSpacing = v; }
void CPDF_TextState::SetHorizontalScaling(double percent) { Write().m_horizontalScaling = percent; }
void CPDF_TextState::SetLeading(double v) { Write().m_leading = v; }
void CPDF_TextState::SetRise(double v) { Write().m_rise = v; }
void CPDF_TextState::SetRenderMode(int32_t mode) { Write().m_renderMode = mode; }
void CPDF_TextState::SetTextMatrix(const GRPH_Matrix& m) { Write().m_textMatrix = m; }
void CPDF_TextState::SetLineMatrix(const GRPH_Matrix& m) { Write().m_lineMatrix = m; }
void CPDF_TextState::ConcatTextMatrix(const GRPH_Matrix& m) { Write().m_textMatrix.PreMultiply(m); }
void CPDF_TextState::ConcatLineMatrix(const GRPH_Matrix& m) { Write().m_lineMatrix.PreMultiply(m); }

// Adds straight to the translation, so tx and ty must already have gone through the matrix's
// linear part. With a text matrix that scales by 2, a move of 3 text units is passed as 6;
// CPDF_TextString::Advance transforms its displacement before calling this.
void CPDF_TextState::TranslateTextMatrix(double tx, double ty) {
    GRPH_Matrix& m = Write().m_textMatrix;
    m.e += tx;
    m.f += ty;
}

void CPDF_TextState::ResetMatrices() {
    iCPDF_TextStateCore& c = Write();
    c.m_textMatrix = GRPH_Matrix();
    c.m_lineMatrix = GRPH_Matrix();
}

// Size 12, scaling 50 and rise 3 give [6 0 0 12 0 3], so the point (1, 0) lands at (6, 3) in text
// space before the text matrix applies.
void CPDF_TextState::ApplyFontMatrix(GRPH_Matrix& out) const {
    const iCPDF_TextStateCore& c = Read();
    GRPH_Matrix m(c.m_fontSize * c.m_horizontalScaling * 0.01, 0, 0, c.m_fontSize, 0, c.m_rise);
    out = m.Multiply(c.m_textMatrix);
}

// Two missing fonts are equal, a missing and a present one are not. Different font handles still
// match when their dictionaries do.
bool CPDF_TextState::IsFontEqual(const CPDF_TextState& other) const {
    const CPDF_Font& a = GetFont();
    const CPDF_Font& b = other.GetFont();
    if (a.IsEmpty() || b.IsEmpty()) return a.IsEmpty() && b.IsEmpty();
    if (a.IsSameFont(b)) return true;
    return a.GetDictionary() == b.GetDictionary();
}

// A shared record settles the question without looking at the fields. The scalar values are
// compared exactly, not within a tolerance.
bool CPDF_TextState::IsEqual(const CPDF_TextState& other) const {
    if (this == &other || SharesRecordWith(other)) return true;
    const iCPDF_TextStateCore& a = Read();
    const iCPDF_TextStateCore& b = other.Read();
    return a.m_renderMode == b.m_renderMode && a.m_charSpacing == b.m_charSpacing &&
           a.m_wordSpacing == b.m_wordSpacing && a.m_horizontalScaling == b.m_horizontalScaling &&
           a.m_fontSize == b.m_fontSize && IsFontEqual(other) && a.m_leading == b.m_leading && a.m_rise == b.m_rise &&
           a.m_textMatrix == b.m_textMatrix && a.m_lineMatrix == b.m_lineMatrix;
}

void CPDF_TextState::WriteDifferences(GLOB_ObjectWriterBase& writer, CPDF_ResourcesDict& resources,
                                      CPDF_TextState& written, bool fromLineMatrix) const {
    // One shared record means the stream already has every value, the matrices included.
    if (SharesRecordWith(written)) return;
    const iCPDF_TextStateCore& n = Read();
    // A copy, not a reference: `written` is overwritten further down, while lo and mo still point
    // into w for computing the move.
    const iCPDF_TextStateCore w = written.Read();
    if (n.m_charSpacing != w.m_charSpacing) {
        writer.WriteReal(n.m_charSpacing);
        writer.WriteOperator("Tc");
    }
    if (n.m_wordSpacing != w.m_wordSpacing) {
        writer.WriteReal(n.m_wordSpacing);
        writer.WriteOperator("Tw");
    }
    if (n.m_horizontalScaling != w.m_horizontalScaling) {
        writer.WriteReal(n.m_horizontalScaling);
        writer.WriteOperator("Tz");
    }
    // Leading has to be written before the position, because the T* below moves by the leading the
    // stream then has.
    if (n.m_leading != w.m_leading) {
        writer.WriteReal(n.m_leading);
        writer.WriteOperator("TL");
    }
    if (n.m_rise != w.m_rise) {
        writer.WriteReal(n.m_rise);
        writer.WriteOperator("Ts");
    }
    if (n.m_renderMode != w.m_renderMode) {
        writer.WriteInteger(n.m_renderMode);
        writer.WriteOperator("Tr");
    }
    // Tf carries font and size together, so a change in either writes both. Without a font there
    // is no resource to name and nothing is written.
    if ((n.m_fontSize != w.m_fontSize || !IsFontEqual(written)) && !n.m_font.IsEmpty()) {
        writer.WriteName(resources.AddFontObject(n.m_font.GetDictionary(), "F"));
        writer.WriteReal(n.m_fontSize);
        writer.WriteOperator("Tf");
    }

    // The text position. Tj and TJ show from the text matrix; ' and " first
    // move to the next line from the line matrix and ignore the text matrix,
    // so for them the line matrix is the position to reach. Td, T* and Tm set
    // both matrices to one place.
    const GRPH_Matrix& lo = w.m_lineMatrix;
    const GRPH_Matrix& mo = fromLineMatrix ? lo : w.m_textMatrix;
    const GRPH_Matrix& ln = n.m_lineMatrix;
    const GRPH_Matrix& mn = fromLineMatrix ? ln : n.m_textMatrix;
    // From here `written` shares this record. `line` and `text` track the matrices the stream
    // really ends up with, and the last two lines store them where they differ.
    written = *this;
    GRPH_Matrix line = mn;
    GRPH_Matrix text = n.m_textMatrix;
    auto writeTm = [&] {
        writer.WriteMatrix(mn.a, mn.b, mn.c, mn.d, mn.e, mn.f);
        writer.WriteOperator("Tm");
        text = mn;
    };
    // Moves from the written line matrix: Mn = [1 0 0 1 tx ty] x Lo.
    auto writeMove = [&] {
        // Solves de = tx * a + ty * c and df = tx * b + ty * d. With a line matrix scaled by 2 and
        // a target 28 units lower, det is 4 and ty is 2 * -28 / 4 = -14, with tx 0.
        double det = lo.a * lo.d - lo.b * lo.c;
        if (std::fabs(det) <= GRPH_Tolerance || !std::isfinite(det)) {
            // A singular line matrix cannot be moved from: position absolutely.
            writeTm();
            return;
        }
        double de = mn.e - lo.e;
        double df = mn.f - lo.f;
        double ty = (lo.a * df - lo.b * de) / det;
        // When a is close to 0, as in a quarter turn, the second equation is used; b cannot be 0
        // there because det would be 0 too.
        double tx = std::fabs(lo.a) > GRPH_Tolerance ? (de - lo.c * ty) / lo.a : (df - lo.d * ty) / lo.b;
        // T* stands for a move of (0, -leading): with leading 14, the move (0, -14) needs no
        // numbers.
        if (std::fabs(tx) <= GRPH_Tolerance && Near(ty, -n.m_leading)) {
            writer.WriteOperator("T*");
        } else {
            writer.WriteReal(tx);
            writer.WriteReal(ty);
            writer.WriteOperator("Td");
        }
        text = mn;
    };
    // Td and T* only translate, so a change of scale, rotation or skew takes a full Tm.
    if (!mn.EqualLinearPart(mo)) {
        writeTm();
    } else if (!mn.EqualTranslation(mo)) {
        writeMove();
    } else if (!fromLineMatrix && ln == mn && !(lo == ln)) {
        // The text is where it should be, but a Td or T* that left the line
        // matrix here was not written: a later ' or " moves from the line
        // matrix, so it is brought there as well.
        writeMove();
    } else {
        // Nothing to write: the stream keeps its line matrix, and its text
        // matrix, which for ' and " may lie anywhere.
        line = lo;
        if (fromLineMatrix) text = w.m_textMatrix;
    }
    // Setting an equal matrix would only cost the shared record.
    if (!(written.GetLineMatrix() == line)) written.SetLineMatrix(line);
    if (!(written.GetTextMatrix() == text)) written.SetTextMatrix(text);
}

const char* CPDF_TextState::RenderModeName(int32_t mode) {
    static const char* const kNames[] = {"Fill", "Stroke", "FillAndStroke", "Nothing",
                                         "FillAndClip", "StrokeAndClip", "FillStrokeAndClip", "Clip"};
    return mode >= 0 && mode < 8 ? kNames[mode] : "";
}

std::ostream& CPDF_TextState::Dump(std::ostream& os) const {
    const iCPDF_TextStateCore& c = Read();
    os << "\n***** Text State *****\n";
    os << "Font               : ";
    if (c.m_font.IsEmpty())
        os << "<null font>";
    else
        c.m_font.Dump(os);
    os << "\n";
    os << "Font Size          : " << c.m_fontSize << "\n";
    os << "Character Spacing  : " << c.m_charSpacing << "\n";
    os << "Word Spacing       : " << c.m_wordSpacing << "\n";
    os << "Horizontal Scaling : " << c.m_horizontalScaling << "\n";
    os << "Text Leading       : " << c.m_leading << "\n";
    os << "Rendering Mode     : " << RenderModeName(c.m_renderMode) << "\n";
    os << "Text Rise          : " << c.m_rise << "\n";
    os << "Text Matrix        : " << c.m_textMatrix << "\n";
    os << "Line Matrix        : " << c.m_lineMatrix << "\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const CPDF_TextState& state) { return state.Dump(os); }
