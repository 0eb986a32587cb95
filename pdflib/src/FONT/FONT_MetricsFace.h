#pragma once
// A face made from the metrics file (AFM) that stands beside a Type 1 font
// program: its glyph names, built-in encoding and advances, without the
// program being opened. A simple font that has no /Widths asks it for the
// advances of its codes; the glyphs themselves (their indices, outlines)
// still come from the program's face.
//
// Only the character metrics are read ("StartCharMetrics" to
// "EndCharMetrics": each glyph's code, name and advance). Glyph indices are
// the face's own: .notdef first, then the glyphs in the file's order. The
// advances are those the program's face gives (the same arithmetic from
// the same whole units), so a metrics file is taken only when it matches
// its program: the program's clear-text header names the same font and has
// the standard 1/1000 font matrix, every advance is a whole number and
// .notdef has one. Anything else is refused with FONT_Exception 1170007,
// and the font then opens its program.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FONT/FONT_FaceBase.h"
#include "FONT/FONT_GlyphNameTable.h"

class FONT_MetricsFace : public FONT_FaceBase {
public:
    // The lines of a metrics file, one after the other; a line stays valid
    // until the next one is asked for.
    class Lines {
    public:
        virtual ~Lines() = default;
        // False after the last line.
        virtual bool Next(std::string_view& line) = 0;
    };

    // The face of a metrics file's text, checked against the first bytes of
    // its program (at least its clear-text header).
    FONT_MetricsFace(std::string_view metrics, std::string_view programHeader, const std::string& fontName);
    // The same from the lines of the file as they are read.
    FONT_MetricsFace(Lines& metrics, std::string_view programHeader, const std::string& fontName);
    ~FONT_MetricsFace() override;

    std::uint32_t GetResolution() const override { return m_resolution; }
    void SetResolution(std::uint32_t dpi) override { m_resolution = dpi; }
    const char* GetEngineName() const override { return "Font Metrics"; }
    bool HasHorizontalMetrics() override { return true; }
    void FillEncoding(int encodingType, FONT_WordTable& table) override;
    std::uint16_t GetNameID(const std::string& glyphName) override;
    std::string GetGlyphName(std::uint16_t nameID) override;
    void MapCodes(FONT_WordTable& table) override;
    std::uint16_t GetGlyphIndex(std::uint16_t nameID) override;
    std::uint16_t GetBuiltinNameID(std::uint32_t code) override;
    std::uint16_t GetGlyphIndexByCID(std::uint32_t cid) override;
    std::uint16_t GetGlyphCount() override { return static_cast<std::uint16_t>(m_entries.size()); }
    // No glyph programs: loading a glyph raises 1170007.
    void LoadGlyph(std::uint32_t glyphIndex, const GRPH_Matrix& matrix) override;
    void LoadGlyphByCID(std::uint32_t cid, const GRPH_Matrix& matrix) override;
    bool HasOutlines() const override { return false; }
    void GetGlyphOutline(GRPH_Path& path) override;
    std::pair<double, double> GetGlyphMetrics() override;
    std::pair<double, double> GetGlyphAdvance(std::uint32_t glyphIndex) override;

    // The font name of the metrics file, and a glyph's name and advance in
    // 1/1000 em (for tests and comparisons).
    const std::string& GetMetricsFontName() const { return m_fontName; }
    std::string GetGlyphNameAt(std::uint32_t glyphIndex) const { return std::string(NameOf(m_entries.at(glyphIndex))); }
    std::int32_t GetWidthAt(std::uint32_t glyphIndex) const { return m_entries.at(glyphIndex).width; }

    // Most bytes of a metrics file read, and most glyphs taken from one.
    static constexpr std::size_t kMaxMetricsSize = 4u << 20;
    static constexpr std::size_t kMaxGlyphs = 0xFFFE;
    // How much of the program is read for its header.
    static constexpr std::size_t kProgramHeaderSize = 8u << 10;

private:
    // A metric as it is read (its name in the file's text).
    struct Glyph {
        std::string_view name;
        std::int32_t width = 0;
        std::int32_t code = -1;
    };
    // A glyph as the face keeps it: where its name is in m_nameText (the
    // offset above the low 8 bits, the length in them: names are shorter
    // than 128 bytes and all of them together than kMaxMetricsSize), its
    // advance.
    struct Entry {
        std::uint32_t name = 0;
        std::int32_t width = 0;
    };
    static_assert(kMaxMetricsSize < (1u << 24), "name offsets take 24 bits");
    std::string_view NameOf(const Entry& e) const {
        return std::string_view(m_nameText).substr(e.name >> 8, e.name & 0xFF);
    }
    void ParseCharMetrics(Lines& lines);
    // A metric line in the usual form "C code ; WX width ; N name ; ..."
    // (the items after the name are of no use here); false for any other
    // line, which the general reading then takes.
    static bool ParseUsualMetric(std::string_view line, Glyph& glyph);
    // The first glyph of a name, -1 when the font has none.
    std::int32_t FindGlyph(std::string_view name) const;
    void CheckProgramHeader(std::string_view header) const;
    [[noreturn]] void Refuse(const std::string& why) const;

    std::uint32_t m_resolution = 2400;
    std::string m_fontName;
    std::string m_nameText;  // the glyph names, one after the other
    std::vector<Entry> m_entries;
    // Open addressing over the names: glyph index + 1, 0 for an empty slot.
    std::vector<std::uint16_t> m_slots;
    // Name ids: the standard and extra names, and the font's own names
    // added as they are first asked for.
    FONT_GlyphNameTable m_names;
    std::int32_t m_glyphOfCode[256];  // built-in encoding, -1 none
};

// The face of a program's metrics file; throws (1170007 for a file the face
// does not take) so that the caller opens the program instead.
FONT_MetricsFace* FONT_CreateMetricsFace(const GFIL_FileSpec& metricsFile, const GFIL_FileSpec& programFile,
                                         const std::string& fontName);
