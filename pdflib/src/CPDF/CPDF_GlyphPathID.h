#pragma once
// The key of one glyph outline drawn at one size and orientation: the font,
// the glyph and the linear part of the glyph's transformation in 16.16.
// Equal keys have the same outline up to a translation.
#include <cstdint>

#include "CPDF/CPDF_Glyph.h"
#include "GRPH/GRPH_Matrix.h"

class CPDF_GlyphPathID {
public:
    CPDF_GlyphPathID() = default;
    CPDF_GlyphPathID(std::uint16_t fontKey, const CPDF_Glyph& glyph, const GRPH_Matrix& matrix);

    // Strict order for map keys: font key, glyph key, then a, b, c, d.
    bool Compare(const CPDF_GlyphPathID& other) const;
    bool IsEqual(const CPDF_GlyphPathID& other) const;
    bool operator<(const CPDF_GlyphPathID& other) const { return Compare(other); }
    bool operator==(const CPDF_GlyphPathID& other) const { return IsEqual(other); }

    std::uint16_t GetFontKey() const { return m_fontKey; }
    std::uint16_t GetGlyphKey() const { return m_glyphKey; }
    double GetE() const { return m_e; }
    double GetF() const { return m_f; }

private:
    std::uint16_t m_fontKey = 0;
    std::uint16_t m_glyphKey = 0;
    std::int32_t m_a = 0, m_b = 0, m_c = 0, m_d = 0;
    double m_e = 0, m_f = 0;
};
