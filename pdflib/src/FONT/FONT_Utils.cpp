/*
 * Chooses standard and substitute font names, recognises font files by their first bytes, and
 * unpacks Type 1 and Type 42 files into the plain bytes of a PDF font stream. LoadFontProgram ties
 * the file half together: it sniffs the type, runs the matching unpacker and stores the section
 * lengths in the dictionary. Both unpackers read through a ReadByte window and write through a
 * ProgramWriter, which has to be finished after the last byte. Sniffing leaves the file position
 * where it was, so unpacking starts at the same byte.
 */
#include "FONT/FONT_Utils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iomanip>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

const char* const kStandardNames[14] = {"Courier",       "Courier-Bold",      "Courier-Oblique",
                                        "Courier-BoldOblique", "Helvetica",   "Helvetica-Bold",
                                        "Helvetica-Oblique",   "Helvetica-BoldOblique", "Symbol",
                                        "Times-Bold",    "Times-Roman",       "Times-Italic",
                                        "Times-BoldItalic",    "ZapfDingbats"};

// The length is tested first, so a buffer shorter than the prefix is not read past its end.
bool StartsWith(const unsigned char* bytes, std::size_t length, const char* prefix) {
    std::size_t n = std::strlen(prefix);
    return length >= n && std::memcmp(bytes, prefix, n) == 0;
}

// Path for the error messages; empty when the file has no file spec, so building a message does
// not touch a null handle.
std::string PathOf(GFIL_File& file) {
    GFIL_FileSpec spec = file.GetFileSpec();
    return spec.IsNull() ? std::string() : GLIB_ToNarrow(GFIL_GetPath(spec));
}

// Output of the unpackers: a 16 KiB buffer handed to the stream whenever it
// is full and once more at the end.
class ProgramWriter {
public:
    explicit ProgramWriter(GLOB_StreamData& stream) : m_stream(stream) { m_buffer.reserve(kSize); }
    void Put(int byte) {
        m_buffer.push_back(static_cast<unsigned char>(byte));
        if (m_buffer.size() == kSize) Flush();
    }
    // Has to follow the last Put: no destructor flushes, so up to 16383 buffered bytes would
    // otherwise never reach the stream.
    void Finish() {
        Flush();
        m_stream.FinishWriting();
    }

private:
    static constexpr std::size_t kSize = 0x4000;
    void Flush() {
        if (!m_buffer.empty()) m_stream.Write(m_buffer.data(), static_cast<std::int64_t>(m_buffer.size()));
        m_buffer.clear();
    }
    GLOB_StreamData& m_stream;
    std::vector<unsigned char> m_buffer;
};

// Matches a word in a byte sequence: a byte that continues the match
// advances it, any other byte restarts it (without testing that byte again).
class WordMatcher {
public:
    explicit WordMatcher(const char* word) : m_word(word), m_length(std::strlen(word)) {}
    // True on the byte that completes the word. The position returns to 0 there, which keeps it a
    // valid index and lets a later occurrence match.
    bool Feed(int byte) {
        if (static_cast<unsigned char>(m_word[m_pos]) == byte) {
            if (++m_pos == m_length) {
                m_pos = 0;
                return true;
            }
        } else {
            m_pos = 0;
        }
        return false;
    }
    void Reset() { m_pos = 0; }
    void SetPosition(std::size_t pos) { m_pos = pos; }

private:
    const char* m_word;
    std::size_t m_length;
    std::size_t m_pos = 0;
};

bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// -1 marks a byte that is no hex digit; UnpackType42 relies on it to pass over blanks and "<"
// between digits.
int HexValue(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

namespace FONT_Utils {

// The comparison is exact and case-sensitive, so a name still carrying a subset prefix is not
// recognised.
bool IsStandardFontName(const std::string& name) {
    for (const char* n : kStandardNames)
        if (name == n) return true;
    return false;
}

// Only these eight exact names are replaced. Any other name comes back unchanged, including the
// Courier family, Symbol and ZapfDingbats.
std::string GetSubstituteFontName(const std::string& name) {
    static const std::pair<std::string, std::string> table[8] = {
        {"Helvetica", "ArialMT"},
        {"Helvetica-Bold", "Arial-BoldMT"},
        {"Helvetica-Oblique", "Arial-ItalicMT"},
        {"Helvetica-BoldOblique", "Arial-BoldItalicMT"},
        {"Times-Bold", "TimesNewRomanPS-BoldMT"},
        {"Times-Roman", "TimesNewRomanPSMT"},
        {"Times-Italic", "TimesNewRomanPS-ItalicMT"},
        {"Times-BoldItalic", "TimesNewRomanPS-BoldItalicMT"},
    };
    for (const auto& row : table)
        if (name == row.first) return row.second;
    return name;
}

// Picks one of twelve Courier, Times or Helvetica names from hints in the name, flags, angle and
// weight; one hint is enough for a trait. "ABCDEF+Georgia-Bold" with flags 0, angle 0 and weight
// 400 becomes "georgia-bold", which is serif and bold, so the result is "Times-Bold".
std::string GetStandardSubstituteName(const std::string& name, std::int32_t flags, double italicAngle,
                                      double weight) {
    std::string lower;
    for (char c : StripSubsetPrefix(name)) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto has = [&lower](const char* part) { return lower.find(part) != std::string::npos; };
    const bool fixed = (flags & 1) != 0 || has("courier") || has("mono");
    // "sans" in the name overrules the serif flag as well as the name hints, because "sans serif"
    // also contains "serif".
    const bool serif = !has("sans") && ((flags & 2) != 0 || has("times") || has("roman") || has("serif") ||
                                        has("georgia") || has("garamond") || has("cambria") || has("book"));
    const bool bold = (flags & 0x40000) != 0 || weight >= 600 || has("bold") || has("black") || has("heavy");
    const bool italic = (flags & 64) != 0 || italicAngle != 0 || has("italic") || has("oblique");
    // Fixed pitch is tested before serif, so a font with both traits becomes Courier.
    if (fixed) return std::string("Courier") + (bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : ""));
    if (serif) return bold ? (italic ? "Times-BoldItalic" : "Times-Bold") : (italic ? "Times-Italic" : "Times-Roman");
    return std::string("Helvetica") + (bold ? (italic ? "-BoldOblique" : "-Bold") : (italic ? "-Oblique" : ""));
}

// Only the length and the "+" at index 6 are checked, not the six characters before it. "ABCDEF+X"
// gives "X", while the bare "ABCDEF+" stays whole, so stripping never leaves an empty name.
std::string StripSubsetPrefix(const std::string& name) {
    if (name.size() > 7 && name[6] == '+') return name.substr(7);
    return name;
}

// Sets type only when it returns true. The 25-byte minimum covers every comparison below,
// including those that start at offset 6.
bool SniffFontData(const unsigned char* bytes, std::size_t length, FONT_FontFileType& type) {
    if (length < 25) return false;
    if (StartsWith(bytes, length, "%!PS-AdobeFont") || StartsWith(bytes, length, "%!FontType1")) {
        type = FONT_FontFileType::PFA;
        return true;
    }
    if (StartsWith(bytes, length, "%!PS-TrueTypeFont")) {
        type = FONT_FontFileType::Type42;
        return true;
    }
    // A PFB file puts a 6-byte segment header before the same opening text as a PFA file, hence
    // the offset. Second byte 3 marks the end of the file, not a segment with data.
    if (bytes[0] == 0x80 && bytes[1] != 3 &&
        (StartsWith(bytes + 6, length - 6, "%!PS-AdobeFont") || StartsWith(bytes + 6, length - 6, "%!FontType1"))) {
        type = FONT_FontFileType::PFB;
        return true;
    }
    if (bytes[0] == 1 && bytes[1] != 0) {
        type = FONT_FontFileType::CFF;
        return true;
    }
    return false;
}

// A failed read counts as an unknown format. The position is put back on both paths, so the caller
// can unpack from where sniffing began.
bool SniffFontFile(GFIL_File& file, FONT_FontFileType& type) {
    unsigned char head[25];
    std::uint64_t position = file.GetPosition();
    std::uint32_t count = sizeof(head);
    try {
        file.Read(head, count);
    } catch (const GLIB_Exception&) {
        file.SetPosition(position);
        return false;
    }
    file.SetPosition(position);
    return SniffFontData(head, count, type);
}

// Returns the next byte, or -1 at the end. The window holds bytes already taken from the file but
// not yet handed out, so the same window must be passed for the whole run.
int ReadByte(GFIL_File& file, GFIL_FileBuffer& window) {
    if (window.GetLength() == 0) {
        // A window that has not been filled yet has no memory; its end-of-file state counts only
        // after a first read.
        if (window.GetMemory() && window.IsEndOfFile()) return -1;
        window = file.ReadBuffer();
        if (window.GetLength() == 0) return -1;
    }
    int byte = window.GetData()[0];
    window.Advance(1);
    return byte;
}

// Decodes the hex strings of the sfnts array into binary and returns the number of bytes written.
std::int32_t UnpackType42(GFIL_File& file, GLOB_StreamData& stream) {
    const std::string path = PathOf(file);
    ProgramWriter out(stream);
    GFIL_FileBuffer window;
    std::int32_t length1 = 0;
    WordMatcher sfnts("sfnts");
    int c = ReadByte(file, window);
    for (;;) {
        // Look for "sfnts".
        bool found = false;
        while (c >= 0) {
            found = sfnts.Feed(c);
            // The following byte is fetched before leaving the loop, so c already holds what comes
            // after the word when the "[" is looked for.
            c = ReadByte(file, window);
            if (found) break;
        }
        if (!found)
            GLIB_THROW(FONT_Exception, 1170004, "The font file '" << path << "' didn't contain a 'sfnts' array.");
        while (c >= 0 && IsBlank(c)) c = ReadByte(file, window);
        if (c < 0)
            GLIB_THROW(FONT_Exception, 1170004,
                       "The font file '" << path << "' didn't contain a '[' following 'sfnts'.");
        if (c == '[') break;
        // Resume the search with this character.
        sfnts.Reset();
    }
    // State 0 holds no digit, 1 a high digit, 2 a whole byte not yet written. A byte is written
    // only when another digit follows, which leaves the last byte of each string unwritten for the
    // check at ">".
    int state = 0, high = 0, low = 0;
    for (;;) {
        c = ReadByte(file, window);
        if (c < 0)
            GLIB_THROW(FONT_Exception, 1170004,
                       "The font file '" << path << "' didn't contain a ']' following the 'snfts ['.");
        if (c == ']') break;
        int v = HexValue(c);
        if (v >= 0) {
            if (state == 0) {
                high = v;
                state = 1;
            } else if (state == 1) {
                low = v;
                state = 2;
            } else {
                out.Put(high * 16 + low);
                ++length1;
                high = v;
                state = 1;
            }
        } else if (c == '>') {
            // Each string must end in a padding byte 00, which is dropped: "<0001A000>" writes 00
            // 01 A0 and adds 3 to length1. An empty string or an odd number of digits is refused.
            if (state != 2 || high != 0 || low != 0)
                GLIB_THROW(FONT_Exception, 1170004,
                           "The font file '" << path << "' contains an invalid 'sfnts' string'.");
            state = 0;
        }
    }
    // A "]" met while digits are pending means the last string was not closed.
    if (state != 0)
        GLIB_THROW(FONT_Exception, 1170004,
                   "The 'sfnts' array in font file  '" << path << "didn't end properly; missing >.");
    out.Finish();
    return length1;
}

// Copies the font data, without PFB segment headers, and counts each byte in exactly one length,
// so the three add up to the bytes written. States: 0 segment header, 1 clear text, 2 blanks after
// "eexec", 3 encrypted part, 4 and 5 trailer. The section borders come from the content, not from
// the PFB segment types.
void UnpackType1(GFIL_File& file, FONT_FontFileType kind, GLOB_StreamData& stream, std::int32_t& length1,
                 std::int32_t& length2, std::int32_t& length3) {
    const std::string path = PathOf(file);
    ProgramWriter out(stream);
    GFIL_FileBuffer window;
    length1 = length2 = length3 = 0;
    WordMatcher eexec("eexec");
    WordMatcher cleartomark("cleartomark");
    int state = 1, savedState = 1;
    if (kind == FONT_FontFileType::PFB) {
        state = 0;
        savedState = 1;
    }
    unsigned char header[6];
    int headerCount = 0;
    std::uint32_t segmentLeft = 0;
    std::int32_t zeros = 0, run = 0;
    for (;;) {
        // A used-up segment leads back to a header. The section state is saved because a section
        // may span several segments.
        if (kind == FONT_FontFileType::PFB && state != 0 && segmentLeft == 0) {
            savedState = state;
            state = 0;
            headerCount = 0;
        }
        int c = ReadByte(file, window);
        if (c < 0) break;
        if (state == 0) {
            header[headerCount++] = static_cast<unsigned char>(c);
            if (headerCount == 2) {
                if (header[0] != 0x80)
                    GLIB_THROW(FONT_Exception, 1170004, "Invalid PFB segment code: " << static_cast<int>(header[0]));
                // The end marker has only two bytes, so it is tested before the other four header
                // bytes are awaited.
                if (header[1] == 3) break;
            } else if (headerCount == 6) {
                // The segment length is little-endian: bytes 00 10 00 00 give 0x1000, or 4096
                // bytes.
                segmentLeft = static_cast<std::uint32_t>(header[2]) | (static_cast<std::uint32_t>(header[3]) << 8) |
                              (static_cast<std::uint32_t>(header[4]) << 16) |
                              (static_cast<std::uint32_t>(header[5]) << 24);
                state = savedState;
            }
            continue;
        }
        if (segmentLeft) --segmentLeft;
        out.Put(c);
        switch (state) {
            case 1:
                ++length1;
                if (eexec.Feed(c)) state = 2;
                break;
            case 2:
                // Blanks after "eexec" still belong to the clear text. The first other byte falls
                // through, so that it is counted in length2.
                if (IsBlank(c)) {
                    ++length1;
                    break;
                }
                state = 3;
                [[fallthrough]];
            case 3:
                ++length2;
                if (c == '0') ++zeros;
                // Blanks extend the run without adding to the zeros, because the trailer's zeros
                // are split into lines; any other byte restarts both counts.
                if (c == '0' || IsBlank(c)) {
                    ++run;
                } else {
                    zeros = 0;
                    run = 0;
                }
                // By the 512th zero the whole run has been counted in length2, so it is moved to
                // length3. With a line break before each of eight 64-zero lines, run is 520.
                if (zeros == 512) {
                    length2 -= run;
                    length3 = run;
                    state = 4;
                }
                break;
            case 4:
                ++length3;
                if (cleartomark.Feed(c)) state = 5;
                break;
            default:
                ++length3;
                break;
        }
    }
    // Only the first two sections are required; length3 stays 0 when no run of 512 zeros is found.
    if (length1 == 0 || length2 == 0)
        GLIB_THROW(FONT_Exception, 1170004,
                   "The Type 1 font file '" << path << "' has one or more zero-length sections; this is illegal.");
    out.Finish();
}

// Returns a new stream with the unpacked program and records its lengths in dict. The file
// position is put back after a successful load.
GLOB_StreamData LoadFontProgram(GFIL_File& file, GLOB_Object dict) {
    std::uint64_t position = file.GetPosition();
    FONT_FontFileType type{};
    if (!SniffFontFile(file, type))
        GLIB_THROW(FONT_Exception, 1170004,
                   "The font file '" << PathOf(file) << "' does not contain a known font format.");
    GLOB_StreamData stream(GLOB_ObjectFactory::GetScratchDoc().NewName("FlateDecode"), GLOB_Object(), 1);
    if (type == FONT_FontFileType::PFA || type == FONT_FontFileType::PFB) {
        std::int32_t l1 = 0, l2 = 0, l3 = 0;
        UnpackType1(file, type, stream, l1, l2, l3);
        dict.PutInteger("Length1", l1);
        dict.PutInteger("Length2", l2);
        dict.PutInteger("Length3", l3);
    } else if (type == FONT_FontFileType::Type42) {
        std::int32_t l1 = UnpackType42(file, stream);
        dict.PutInteger("Length1", l1);
        // Type 42 data has a single section, so lengths left in the dictionary by an earlier
        // program must go.
        dict.Remove("Length2");
        dict.Remove("Length3");
    } else {
        file.SetPosition(position);
        GLIB_FATAL("Unexpected font type: " << static_cast<int>(type));
    }
    file.SetPosition(position);
    return stream;
}

// Adds n to a big-endian number of the same length and drops the carry out of the top byte. {01,
// FF} plus 1 gives {02, 00}; {02, 00} plus -1 gives {01, FF}, since the low bytes of -1 are all
// FF.
std::string AddToBytes(const unsigned char* bytes, std::size_t length, std::int64_t n) {
    std::string out(length, '\0');
    // n laid out big-endian at the end (its low bytes only).
    std::uint64_t v = static_cast<std::uint64_t>(n);
    for (std::size_t i = 0; i < length && i < 8; ++i) out[length - 1 - i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    unsigned carry = 0;
    for (std::size_t i = length; i-- > 0;) {
        unsigned sum = static_cast<unsigned char>(out[i]) + bytes[i] + carry;
        out[i] = static_cast<char>(sum & 0xFF);
        carry = sum >> 8;
    }
    return out;
}

// Writes lowercase hex in angle brackets, 0A FF as "<0aff>", and restores the stream's flags and
// fill so that later output is unaffected.
std::ostream& WriteHexBytes(const unsigned char* bytes, std::size_t length, std::ostream& os) {
    std::ios_base::fmtflags flags = os.flags();
    char fill = os.fill();
    os << "<";
    for (std::size_t i = 0; i < length; ++i)
        os << std::hex << std::nouppercase << std::setw(2) << std::setfill('0') << static_cast<int>(bytes[i]);
    os << ">";
    os.flags(flags);
    os.fill(fill);
    return os;
}

bool IsSafeResourceName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is needed: without it the string would end at the NUL, and names holding a NUL
    // would pass.
    return name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

}  // namespace FONT_Utils
