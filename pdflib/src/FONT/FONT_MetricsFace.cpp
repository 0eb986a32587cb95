#include "FONT/FONT_MetricsFace.h"

#include <algorithm>
#include <charconv>
#include <cstring>

#include "FONT/FONT_FontFusionFace.h"
#include "FONT/iFONT_OpenFile.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"

namespace {

constexpr std::int32_t kMetricsError = 1170007;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// The next line of text (without its end), advancing pos past it.
std::string_view NextLine(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    const std::size_t nl = text.find('\n', pos);
    const std::size_t stop = nl == std::string_view::npos ? text.size() : nl;
    const void* cr = std::memchr(text.data() + start, '\r', stop - start);
    pos = cr ? static_cast<std::size_t>(static_cast<const char*>(cr) - text.data()) : stop;
    std::string_view line = text.substr(start, pos - start);
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    return line;
}

// The next whitespace-separated word of s, removed from it.
std::string_view NextWord(std::string_view& s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    std::size_t n = 0;
    while (n < s.size() && !IsSpace(s[n])) ++n;
    std::string_view word = s.substr(0, n);
    s.remove_prefix(n);
    return word;
}

bool ParseInt(std::string_view word, std::int32_t& value, int base = 10) {
    if (word.empty()) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    return ec == std::errc() && end == word.data() + word.size();
}

bool ParseNumber(std::string_view word, double& value) {
    if (word.empty()) return false;
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// A whole-number advance; false for any other (fractions, huge values).
bool ParseWidth(std::string_view word, std::int32_t& width) {
    if (ParseInt(word, width)) return width > -1000000 && width < 1000000;
    double v = 0;
    if (!ParseNumber(word, v) || !(v > -1e6 && v < 1e6)) return false;
    width = static_cast<std::int32_t>(v);
    return static_cast<double>(width) == v;
}

}  // namespace

namespace {

// The characters that end a glyph name in a metric line: white space and ";".
constexpr struct NameEnds {
    bool at[256] = {};
    constexpr NameEnds() {
        for (char c : {' ', '\t', '\r', '\n', '\f', '\0', ';'}) at[static_cast<unsigned char>(c)] = true;
    }
} kNameEnds;

}  // namespace

bool FONT_MetricsFace::ParseUsualMetric(std::string_view line, Glyph& glyph) {
    const char* p = line.data();
    const char* const e = p + line.size();
    auto expect = [&](std::string_view text) {
        if (static_cast<std::size_t>(e - p) < text.size() || std::memcmp(p, text.data(), text.size()) != 0)
            return false;
        p += text.size();
        return true;
    };
    auto integer = [&](std::int32_t& value) {
        const bool negative = p < e && *p == '-';
        if (negative) ++p;
        const char* digits = p;
        std::int32_t v = 0;
        while (p < e && *p >= '0' && *p <= '9' && p - digits < 6) v = v * 10 + (*p++ - '0');
        value = negative ? -v : v;
        return p > digits;
    };
    if (!expect("C ") || !integer(glyph.code) || !expect(" ; WX ") || !integer(glyph.width) || !expect(" ; N "))
        return false;
    const char* name = p;
    while (p < e && !kNameEnds.at[static_cast<unsigned char>(*p)]) ++p;
    glyph.name = std::string_view(name, static_cast<std::size_t>(p - name));
    return !glyph.name.empty() && glyph.name.size() < 128 && (p == e || *p == ' ' || *p == '\t');
}

namespace {

// The first bytes of a file, up to the size of out; their count.
std::size_t ReadPrefix(const GFIL_FileSpec& spec, char* out, std::size_t size) {
    iFONT_OpenFile open(spec);
    std::uint32_t count = static_cast<std::uint32_t>(size);
    open.File().Read(out, count);
    return count;
}

// The lines of a text in memory.
class TextLines : public FONT_MetricsFace::Lines {
public:
    explicit TextLines(std::string_view text) : m_text(text) {}
    bool Next(std::string_view& line) override {
        if (m_pos >= m_text.size()) return false;
        line = NextLine(m_text, m_pos);
        return true;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

// The lines of a metrics file read in pieces through one buffer, up to the
// line the parse stops at (the kerning after the character metrics, most of
// such a file, is not read). A line longer than the buffer, or a file that
// goes on past kMaxMetricsSize bytes, is refused. The buffer is part of the
// object, which lives on the stack while a face is made: the faces of a
// document's fonts are made one after the other, each leaving its tables on
// the heap, and a buffer there would find no room left by the one before.
class FileLines : public FONT_MetricsFace::Lines {
public:
    static constexpr std::size_t kBufferSize = 16u << 10;

    explicit FileLines(const GFIL_FileSpec& spec) : m_open(spec), m_spec(spec) {}

    bool Next(std::string_view& line) override {
        for (;;) {
            const char* const b = m_buffer;
            // A line ends at a line feed or a carriage return (with the
            // line feed after it); a carriage return that ends the buffer
            // leaves its line feed an empty line of its own.
            const void* nl = std::memchr(b + m_pos, '\n', m_end - m_pos);
            std::size_t stop = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - b) : m_end;
            if (const void* cr = std::memchr(b + m_pos, '\r', stop - m_pos))
                stop = static_cast<std::size_t>(static_cast<const char*>(cr) - b);
            if (stop < m_end || m_atEnd) {
                if (m_pos >= m_end) return false;
                line = std::string_view(b + m_pos, stop - m_pos);
                m_pos = stop;
                if (m_pos < m_end && b[m_pos] == '\r') ++m_pos;
                if (m_pos < m_end && b[m_pos] == '\n') ++m_pos;
                return true;
            }
            Fill();
        }
    }

private:
    // Moves the unended line to the front and reads after it.
    void Fill() {
        if (m_pos == 0 && m_end == kBufferSize)
            GLIB_THROW(FONT_Exception, kMetricsError,
                       "The metrics file '" << GLIB_ToNarrow(GFIL_GetPath(m_spec)) << "' has a line longer than "
                                            << kBufferSize << " bytes");
        if (m_read >= FONT_MetricsFace::kMaxMetricsSize)
            GLIB_THROW(FONT_Exception, kMetricsError,
                       "The metrics file '" << GLIB_ToNarrow(GFIL_GetPath(m_spec)) << "' is larger than "
                                            << FONT_MetricsFace::kMaxMetricsSize << " bytes");
        std::memmove(m_buffer, m_buffer + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
        const std::uint32_t wanted = static_cast<std::uint32_t>(
            std::min(kBufferSize - m_end, FONT_MetricsFace::kMaxMetricsSize - m_read));
        std::uint32_t count = wanted;
        m_open.File().Read(m_buffer + m_end, count);
        m_atEnd = count < wanted;
        m_end += count;
        m_read += count;
    }

    iFONT_OpenFile m_open;
    GFIL_FileSpec m_spec;
    char m_buffer[kBufferSize];
    std::size_t m_pos = 0, m_end = 0, m_read = 0;
    bool m_atEnd = false;
};

}  // namespace

FONT_MetricsFace::FONT_MetricsFace(std::string_view metrics, std::string_view programHeader,
                                   const std::string& fontName)
    : FONT_FaceBase(fontName) {
    std::fill(std::begin(m_glyphOfCode), std::end(m_glyphOfCode), -1);
    if (metrics.size() > kMaxMetricsSize) Refuse("the metrics file is too large");
    TextLines lines(metrics);
    ParseCharMetrics(lines);
    CheckProgramHeader(programHeader);
}

FONT_MetricsFace::FONT_MetricsFace(Lines& metrics, std::string_view programHeader, const std::string& fontName)
    : FONT_FaceBase(fontName) {
    std::fill(std::begin(m_glyphOfCode), std::end(m_glyphOfCode), -1);
    ParseCharMetrics(metrics);
    CheckProgramHeader(programHeader);
}

FONT_MetricsFace::~FONT_MetricsFace() = default;

void FONT_MetricsFace::Refuse(const std::string& why) const {
    GLIB_THROW(FONT_Exception, kMetricsError, "The metrics of font '" << GetName() << "' are not used: " << why);
}

namespace {

std::uint32_t HashName(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

}  // namespace

void FONT_MetricsFace::ParseCharMetrics(Lines& lines) {
    std::string_view line;
    bool started = false;
    while (lines.Next(line)) {
        std::string_view rest = line;
        std::string_view key = NextWord(rest);
        if (key == "FontName") {
            m_fontName = std::string(Trim(rest));
        } else if (key == "StartCharMetrics") {
            // The count announced, as a first room only.
            std::int32_t count = 0;
            if (ParseInt(NextWord(rest), count) && count > 0) {
                const std::size_t room = std::min<std::size_t>(static_cast<std::size_t>(count), 4096);
                m_entries.reserve(room);
                m_nameText.reserve(room * 8);
            }
            started = true;
            break;
        } else if (key == "EndFontMetrics") {
            break;
        }
    }
    if (!started) Refuse("no character metrics");
    // The glyphs go straight into the face's own form, their names copied
    // out of the line; the built-in encoding takes the first glyph of a code.
    std::int32_t notdef = -1, notdefCode = -1;
    auto add = [&](const Glyph& glyph) {
        if (m_entries.size() >= kMaxGlyphs) Refuse("too many glyphs");
        const auto index = static_cast<std::int32_t>(m_entries.size());
        Entry entry;
        entry.name = static_cast<std::uint32_t>(m_nameText.size() << 8 | glyph.name.size());
        entry.width = glyph.width;
        m_entries.push_back(entry);
        m_nameText.append(glyph.name);
        if (notdef < 0 && glyph.name == ".notdef") {
            notdef = index;
            notdefCode = glyph.code;
        }
        if (glyph.code >= 0 && glyph.code < 256 && m_glyphOfCode[glyph.code] < 0) m_glyphOfCode[glyph.code] = index;
    };
    bool ended = false;
    while (lines.Next(line)) {
        // One metric a line: items "key values" each ended by ";".
        line = Trim(line);
        if (line.empty()) continue;
        if (line == "EndCharMetrics") {
            ended = true;
            break;
        }
        Glyph glyph;
        if (ParseUsualMetric(line, glyph)) {
            add(glyph);
            continue;
        }
        glyph = Glyph();
        bool haveName = false, haveWidth = false;
        const char* q = line.data();
        const char* const e = q + line.size();
        while (q < e) {
            // An item: its key, its values up to the ";" that ends it.
            while (q < e && (*q == ' ' || *q == '\t')) ++q;
            const char* k = q;
            while (q < e && *q != ' ' && *q != '\t' && *q != ';') ++q;
            const std::string_view key(k, static_cast<std::size_t>(q - k));
            const char* v = q;
            while (q < e && *q != ';') ++q;
            std::string_view item(v, static_cast<std::size_t>(q - v));
            if (q < e) ++q;
            if (key.empty()) continue;
            bool ok = true;
            if (key == "C") {
                ok = ParseInt(Trim(item), glyph.code);
            } else if (key == "WX" || key == "W0X" || key == "W" || key == "W0") {
                ok = ParseWidth(NextWord(item), glyph.width);
                haveWidth = ok;
            } else if (key == "N") {
                glyph.name = Trim(item);
                ok = !glyph.name.empty() && glyph.name.size() < 128 &&
                     std::none_of(glyph.name.begin(), glyph.name.end(), IsSpace);
                haveName = ok;
            } else if (key == "CH") {
                std::string_view hex = Trim(item);
                ok = hex.size() > 2 && hex.front() == '<' && hex.back() == '>' &&
                     ParseInt(hex.substr(1, hex.size() - 2), glyph.code, 16);
            }
            if (!ok) Refuse("a bad character metric");
        }
        if (!haveName || !haveWidth) Refuse("a character metric without a name or an advance");
        add(glyph);
    }
    if (!ended) Refuse("the character metrics do not end");
    // .notdef first, as the program's face has it: the glyphs before it move
    // up by one.
    if (notdef < 0) Refuse("no .notdef");
    std::rotate(m_entries.begin(), m_entries.begin() + notdef, m_entries.begin() + notdef + 1);
    for (std::int32_t& g : m_glyphOfCode)
        if (g >= 0) g = g < notdef ? g + 1 : g == notdef ? 0 : g;
    if (notdefCode >= 0 && notdefCode < 256) m_glyphOfCode[notdefCode] = 0;
    std::size_t size = 16;
    while (size < 2 * m_entries.size()) size *= 2;
    m_slots.assign(size, 0);
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const std::string_view name = NameOf(m_entries[i]);
        for (std::uint32_t h = HashName(name);; ++h) {
            std::uint16_t& slot = m_slots[h & (size - 1)];
            if (slot == 0) {
                slot = static_cast<std::uint16_t>(i + 1);
                break;
            }
            if (NameOf(m_entries[slot - 1u]) == name) break;  // the first glyph of a name answers
        }
    }
}

std::int32_t FONT_MetricsFace::FindGlyph(std::string_view name) const {
    const std::size_t mask = m_slots.size() - 1;
    for (std::uint32_t h = HashName(name);; ++h) {
        const std::uint16_t slot = m_slots[h & mask];
        if (slot == 0) return -1;
        if (NameOf(m_entries[slot - 1u]) == name) return static_cast<std::int32_t>(slot - 1u);
    }
}

void FONT_MetricsFace::CheckProgramHeader(std::string_view header) const {
    // A Type 1 program, as text or in segments; its clear text ends at eexec.
    std::size_t start = header.size() >= 6 && static_cast<unsigned char>(header[0]) == 0x80 && header[1] == 1 ? 6 : 0;
    if (header.substr(start, 2) != "%!") Refuse("the program is not a Type 1 program");
    header = header.substr(start);
    const std::size_t eexec = header.find("eexec");
    if (eexec == std::string_view::npos) Refuse("the program's header does not end");
    header = header.substr(0, eexec);
    auto valueOf = [&header](std::string_view key) {
        std::size_t at = header.find(key);
        if (at == std::string_view::npos) return std::string_view();
        return header.substr(at + key.size());
    };
    std::string_view name = valueOf("/FontName");
    std::string_view word = NextWord(name);
    if (word.size() < 2 || word[0] != '/' || word.substr(1) != m_fontName)
        Refuse("the program is of another font than the metrics");
    std::string_view type = valueOf("/FontType");
    std::int32_t fontType = 0;
    if (!ParseInt(NextWord(type), fontType) || fontType != 1) Refuse("the program is not of font type 1");
    std::string_view matrix = valueOf("/FontMatrix");
    matrix = Trim(matrix);
    if (matrix.empty() || matrix.front() != '[') Refuse("the program has no font matrix");
    matrix.remove_prefix(1);
    const double expected[6] = {0.001, 0, 0, 0.001, 0, 0};
    for (double e : expected) {
        double v = 0;
        std::string_view w = NextWord(matrix);
        if (!w.empty() && w.back() == ']' && w.size() > 1) w.remove_suffix(1);
        if (!ParseNumber(w, v) || v != e) Refuse("the program's font matrix is not the standard one");
    }
}

void FONT_MetricsFace::FillEncoding(int encodingType, FONT_WordTable& table) {
    if (FONT_FillStandardEncoding(encodingType, table)) return;
    for (unsigned code = 0; code < table.GetCount(); ++code) table.Set(code, GetBuiltinNameID(code));
}

std::uint16_t FONT_MetricsFace::GetNameID(const std::string& glyphName) {
    // As the program's face numbers them: a standard or extra name by its
    // own id, a name of the font's by one added for it.
    std::uint16_t id = m_names.Find(glyphName);
    if (id == FONT_GlyphNameTable::kNoName && FindGlyph(glyphName) >= 0) id = m_names.Add(glyphName);
    return id == FONT_GlyphNameTable::kNoName ? 0 : id;
}

std::string FONT_MetricsFace::GetGlyphName(std::uint16_t nameID) {
    const char* name = m_names.GetName(nameID);
    return name ? name : ".notdef";
}

void FONT_MetricsFace::MapCodes(FONT_WordTable& table) {
    for (unsigned i = 0; i < table.GetCount(); ++i) table.Set(i, GetGlyphIndex(table[static_cast<int>(i)]));
}

std::uint16_t FONT_MetricsFace::GetGlyphIndex(std::uint16_t nameID) {
    // A name the font does not have shows its .notdef, glyph 0.
    const char* name = m_names.GetName(nameID);
    const std::int32_t g = name ? FindGlyph(name) : -1;
    return g < 0 ? 0 : static_cast<std::uint16_t>(g);
}

std::uint16_t FONT_MetricsFace::GetBuiltinNameID(std::uint32_t code) {
    if (code >= 256 || m_glyphOfCode[code] <= 0) return 0;
    return GetNameID(std::string(NameOf(m_entries[static_cast<std::size_t>(m_glyphOfCode[code])])));
}

std::uint16_t FONT_MetricsFace::GetGlyphIndexByCID(std::uint32_t cid) {
    if (cid >= 256 || m_glyphOfCode[cid] < 0) return 0;
    return static_cast<std::uint16_t>(m_glyphOfCode[cid]);
}

void FONT_MetricsFace::LoadGlyph(std::uint32_t, const GRPH_Matrix&) {
    Refuse("a metrics face has no glyph programs");
}

void FONT_MetricsFace::LoadGlyphByCID(std::uint32_t, const GRPH_Matrix&) {
    Refuse("a metrics face has no glyph programs");
}

void FONT_MetricsFace::GetGlyphOutline(GRPH_Path& path) {
    path.MakeUnique();
    path.SetFillRule(1);
}

std::pair<double, double> FONT_MetricsFace::GetGlyphMetrics() { Refuse("a metrics face has no glyph programs"); }

std::pair<double, double> FONT_MetricsFace::GetGlyphAdvance(std::uint32_t glyphIndex) {
    if (glyphIndex >= m_entries.size()) glyphIndex = 0;
    return {FONT_FontFusionFace::IdentityAdvance(m_entries[glyphIndex].width, 1000.0, m_resolution), 0.0};
}

FONT_MetricsFace* FONT_CreateMetricsFace(const GFIL_FileSpec& metricsFile, const GFIL_FileSpec& programFile,
                                         const std::string& fontName) {
    char header[FONT_MetricsFace::kProgramHeaderSize];
    const std::size_t headerSize = ReadPrefix(programFile, header, sizeof header);
    FileLines lines(metricsFile);
    return GLIB_NEW FONT_MetricsFace(lines, std::string_view(header, headerSize), fontName);
}
