/*
 * Merges grey pages that differ only in grey levels and in the functions of their grey shadings
 * into one RGB page, a page to each colour channel, and lists the paintings in which two such
 * pages differ. Contents are split into tokens once and kept in a ContentsCache, which the checks
 * and the page building share. Packable decides whether a page may join the first one, and
 * MakePage relies on that answer without repeating the checks. ReadPaintings is a separate path:
 * it follows two contents operator by operator and records each painting's bytes and box, which
 * WithoutPaintings then uses to blank some of them.
 */
#include "MNTF/MNTF_InkPack.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "CPDF/CPDF_ContentOperator.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"
#include "MNTF/MNTF_InkSameDrawing.h"

// Names of their own: a unity build compiles this file with others.
namespace iMNTF_InkPack {

// The tokens of content bytes as ranges, read without decoding them: numbers,
// operators (runs of regular characters that are no number), and the rest
// (names, strings, hexadecimal strings, comments, brackets) passed whole.
// Enough to compare two contents token by token and to tell the operand of
// a grey level, the only thing in which packed contents may differ.
class ByteTokens {
public:
    enum Kind { kEnd, kNumber, kOperator, kOther, kBad };

    // Keeps a pointer into the text, not a copy: the string must outlive the reader and must not
    // change while it is read.
    explicit ByteTokens(const std::string& text) : m_text(text.data()), m_size(text.size()) {}

    // Gives the next token as the half-open range [begin, end). Every call that does not return
    // kEnd moves on by at least one byte, so a loop over the tokens ends.
    Kind Next(std::size_t& begin, std::size_t& end) {
        while (m_pos < m_size && White(m_text[m_pos])) ++m_pos;
        begin = m_pos;
        if (m_pos == m_size) return end = m_pos, kEnd;
        const char c = m_text[m_pos++];
        Kind kind = kOther;
        switch (c) {
            case '%':
                while (m_pos < m_size && m_text[m_pos] != '\n' && m_text[m_pos] != '\r') ++m_pos;
                break;
            case '(': {
                int depth = 1;
                while (depth > 0 && m_pos < m_size) {
                    // Parentheses inside a string may nest, and an escaped one does not count:
                    // "(a(b)\))" is a single token of eight bytes.
                    const char d = m_text[m_pos++];
                    if (d == '\\')
                        ++m_pos;  // the escaped character, whatever it is
                    else if (d == '(')
                        ++depth;
                    else if (d == ')')
                        --depth;
                }
                // The text ended inside the string. A backslash as the last byte can even have
                // moved the position past the end, which the clamp at the bottom takes back.
                if (depth > 0 || m_pos > m_size) kind = kBad;
                break;
            }
            case '<':
                // Two brackets open a dictionary and form a token of their own, so the entries are
                // read as separate tokens; a single one starts a hexadecimal string that runs to
                // its closing bracket.
                if (m_pos < m_size && m_text[m_pos] == '<') {
                    ++m_pos;
                } else {
                    while (m_pos < m_size && m_text[m_pos] != '>') ++m_pos;
                    if (m_pos == m_size) kind = kBad;
                    // Steps over the closing bracket, or one past the end when there was none;
                    // that case is already marked bad and is clamped below.
                    ++m_pos;
                }
                break;
            case '>':
                if (m_pos < m_size && m_text[m_pos] == '>')
                    ++m_pos;
                else
                    kind = kBad;
                break;
            case '[':
            case ']':
            case '{':
            case '}':
                break;
            case ')':
                kind = kBad;
                break;
            case '/':
                while (m_pos < m_size && Regular(m_text[m_pos])) ++m_pos;
                break;
            default: {
                while (m_pos < m_size && Regular(m_text[m_pos])) ++m_pos;
                // A run counts as a number when it has only digits, points and signs and at least
                // one digit. So "-" and "1e5" are operators, while "1-2" passes as a number here
                // and is turned down only where PaintingReader parses it.
                bool digit = false, number = true;
                for (std::size_t k = begin; k < m_pos; ++k) {
                    const char d = m_text[k];
                    digit = digit || (d >= '0' && d <= '9');
                    number = number && ((d >= '0' && d <= '9') || d == '.' || d == '+' || d == '-');
                }
                kind = number && digit ? kNumber : kOperator;
                break;
            }
        }
        m_pos = std::min(m_pos, m_size);
        end = m_pos;
        return kind;
    }

private:
    // Character classes: 1 white space, 2 delimiter, 0 regular.
    static unsigned char Class(char c) {
        // Built on the first call and shared by all readers. The cast to unsigned char, here and
        // at the lookup, keeps bytes above 127 from becoming negative indices.
        static const auto table = [] {
            std::array<unsigned char, 256> t{};
            for (const char w : {' ', '\n', '\r', '\t', '\f', '\0'}) t[static_cast<unsigned char>(w)] = 1;
            for (const char d : {'(', ')', '<', '>', '[', ']', '{', '}', '/', '%'}) t[static_cast<unsigned char>(d)] = 2;
            return t;
        }();
        return table[static_cast<unsigned char>(c)];
    }
    static bool White(char c) { return Class(c) == 1; }
    static bool Regular(char c) { return Class(c) == 0; }

    const char* m_text;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// Returns the decoded contents as one text. Missing contents or an unexpected type give an empty
// text, which then simply has no tokens.
std::string PackContentsText(const CPDF_Page& page) {
    std::string text;
    const GLOB_Object contents = page.GetContents();
    if (contents.IsNullHandle()) return text;
    if (contents.GetType() == GLOB_TypeStream) return contents.GetStreamData().ReadDecoded();
    if (contents.GetType() != GLOB_TypeArray) return text;
    for (int i = 0; i < contents.Length(); ++i) {
        const GLOB_Object part = contents.GetAt(i);
        if (part.GetType() != GLOB_TypeStream) continue;
        text += part.GetStreamData().ReadDecoded();
        // The streams of an array are separate at their seams: without a break, "1 0" followed by
        // "0 rg" would run together as "1 00 rg".
        text += '\n';
    }
    return text;
}

}  // namespace iMNTF_InkPack

// A page's contents and their tokens up to the end or the first bad one.
struct MNTF_InkPack::Contents {
    // Eight bytes a token: contents have many.
    struct Token {
        std::uint32_t begin;
        // A number five bytes long is stored as 5 * 256 + 1 = 1281, with 1 the value of kNumber.
        // This leaves 24 bits for the length, a limit ReadTokens checks before it stores a token.
        std::uint32_t lengthAndKind;  // the length above the kind's 8 bits
        std::size_t Length() const { return lengthAndKind >> 8; }
        iMNTF_InkPack::ByteTokens::Kind Kind() const {
            return static_cast<iMNTF_InkPack::ByteTokens::Kind>(lengthAndKind & 0xFF);
        }
        std::size_t End() const { return std::size_t(begin) + Length(); }
        std::string_view In(const std::string& text) const { return std::string_view(text.data() + begin, Length()); }
    };
    // The tokens hold offsets into this text, so it must stay unchanged once they are read.
    std::string text;
    std::vector<Token> tokens;
    bool bad = false;  // a token could not be read
};

namespace iMNTF_InkPack {

using Token = MNTF_InkPack::Contents::Token;

void ReadTokens(MNTF_InkPack::Contents& c) {
    // Contents too long for the tokens' offsets are not packed.
    if (c.text.size() >= UINT32_MAX) {
        c.bad = true;
        return;
    }
    ByteTokens tokens(c.text);
    // Tokens with the space after them take some three bytes at least in
    // most contents: the vector is rarely moved (and grows as needed past
    // a million tokens).
    c.tokens.reserve(std::min<std::size_t>(c.text.size() / 3 + 16, std::size_t(1) << 20));
    for (;;) {
        std::size_t b0, b1;
        const ByteTokens::Kind kind = tokens.Next(b0, b1);
        if (kind == ByteTokens::kEnd) return;
        // A token of 16 MB or more does not fit the 24 bits of the length and is treated like one
        // that cannot be read. The tokens before it stay in the list, but the bad flag makes both
        // comparisons refuse the contents.
        if (kind == ByteTokens::kBad || b1 - b0 >= (1u << 24)) {
            c.bad = true;
            return;
        }
        Token token;
        token.begin = static_cast<std::uint32_t>(b0);
        token.lengthAndKind = static_cast<std::uint32_t>((b1 - b0) << 8 | static_cast<std::size_t>(kind));
        c.tokens.push_back(token);
    }
}

// Operators whose drawing is the same in every channel when their operands
// are; anything else (inline images, XObjects, glyph metrics, unknown
// operators) is not packed.
bool KnownOperator(std::string_view op) {
    switch (CPDF_ContentParser_OperatorCode(op)) {
        case CPDF_Op_q: case CPDF_Op_Q: case CPDF_Op_cm: case CPDF_Op_m: case CPDF_Op_l: case CPDF_Op_c:
        case CPDF_Op_v: case CPDF_Op_y: case CPDF_Op_re: case CPDF_Op_h: case CPDF_Op_W: case CPDF_Op_WStar:
        case CPDF_Op_n: case CPDF_Op_f: case CPDF_Op_F: case CPDF_Op_fStar: case CPDF_Op_S: case CPDF_Op_s:
        case CPDF_Op_B: case CPDF_Op_BStar: case CPDF_Op_b: case CPDF_Op_bStar: case CPDF_Op_w: case CPDF_Op_M:
        case CPDF_Op_d: case CPDF_Op_j: case CPDF_Op_J: case CPDF_Op_i: case CPDF_Op_ri: case CPDF_Op_gs:
        case CPDF_Op_g: case CPDF_Op_G: case CPDF_Op_rg: case CPDF_Op_RG: case CPDF_Op_k: case CPDF_Op_K:
        case CPDF_Op_cs: case CPDF_Op_CS: case CPDF_Op_sc: case CPDF_Op_SC: case CPDF_Op_scn: case CPDF_Op_SCN:
        case CPDF_Op_sh: case CPDF_Op_BT: case CPDF_Op_ET: case CPDF_Op_Tc: case CPDF_Op_Tw: case CPDF_Op_Tz:
        case CPDF_Op_TL: case CPDF_Op_Tf: case CPDF_Op_Tr: case CPDF_Op_Ts: case CPDF_Op_Td: case CPDF_Op_TD:
        case CPDF_Op_Tm: case CPDF_Op_TStar: case CPDF_Op_Tj: case CPDF_Op_TJ: case CPDF_Op_Quote:
        case CPDF_Op_DoubleQuote: case CPDF_Op_BMC: case CPDF_Op_BDC: case CPDF_Op_EMC: case CPDF_Op_MP:
        case CPDF_Op_DP: case CPDF_Op_BX: case CPDF_Op_EX:
            return true;
        default:
            return false;
    }
}

bool IsGreyOperator(std::string_view op) { return op == "g" || op == "G"; }

// Whether both contents are the same tokens but for the one number operand
// of g and G.
bool SameButGreys(const MNTF_InkPack::Contents& ca, const MNTF_InkPack::Contents& cb) {
    // Contents that were not read to the end cannot be shown to be alike, and with equal counts
    // the loop can index both token lists together.
    if (ca.bad || cb.bad || ca.tokens.size() != cb.tokens.size()) return false;
    const std::string& a = ca.text;
    const std::string& b = cb.text;
    int operands = 0;
    bool differing = false;
    for (std::size_t i = 0; i < ca.tokens.size(); ++i) {
        const Token& x = ca.tokens[i];
        const Token& y = cb.tokens[i];
        const std::size_t a0 = x.begin, a1 = x.End(), b0 = y.begin, b1 = y.End();
        const ByteTokens::Kind ka = x.Kind(), kb = y.Kind();
        if (ka != kb) return false;
        // Compared as bytes, not as values: "0.5" and ".5" differ. That does no harm for a grey
        // level, while for another operator it only means that the pages are not packed.
        const bool same = a1 - a0 == b1 - b0 && a.compare(a0, a1 - a0, b, b0, b1 - b0) == 0;
        if (ka != ByteTokens::kOperator) {
            ++operands;
            if (!same) {
                if (ka != ByteTokens::kNumber) return false;
                // A differing number is only noted here; whether it is allowed depends on the
                // operator that follows. "0.2 g" against "0.7 g" passes, "1 0 m" against "2 0 m"
                // does not.
                differing = true;
            }
            continue;
        }
        const std::string_view op(a.data() + a0, a1 - a0);
        if (!same || !KnownOperator(op)) return false;
        // Exactly one operand is required because MakePage rewrites a grey operator only in that
        // form; any other would keep the first page's level for all pages.
        if (differing && !(IsGreyOperator(op) && operands == 1)) return false;
        differing = false;
        operands = 0;
    }
    // A differing number with no operator after it was not accounted for, so the contents count as
    // different.
    return !differing;
}

// A missing entry reads as null.
bool Absent(const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; }

GLOB_Object PackEntry(const GLOB_Object& dict, const char* key) {
    if (Absent(dict) || dict.GetType() != GLOB_TypeDict) return GLOB_Object();
    return dict.Get(key);
}

bool PackIsName(const GLOB_Object& o, const char* name) {
    return !Absent(o) && o.GetType() == GLOB_TypeName && o.GetName() == name;
}

// The one function of one output of a shading: a function, or an array of one.
GLOB_Object ShadingFunction(const GLOB_Object& shading) {
    // Returns a null handle for whatever does not qualify, which the callers take as the sign that
    // the shading cannot be packed. An array of one function is unwrapped, since the packed
    // shading builds its own array with one function a channel.
    GLOB_Object f = PackEntry(shading, "Function");
    if (!Absent(f) && f.GetType() == GLOB_TypeArray) f = f.Length() == 1 ? f.GetAt(0) : GLOB_Object();
    if (Absent(f) || (f.GetType() != GLOB_TypeDict && f.GetType() != GLOB_TypeStream)) return GLOB_Object();
    // One output: a range of two numbers, else (an exponential function) one value at each end.
    const GLOB_Object range = f.Get("Range");
    if (!Absent(range) && (range.GetType() != GLOB_TypeArray || range.Length() != 2)) return GLOB_Object();
    for (const char* key : {"C0", "C1"}) {
        const GLOB_Object c = f.Get(key);
        if (!Absent(c) && (c.GetType() != GLOB_TypeArray || c.Length() != 1)) return GLOB_Object();
    }
    return f;
}

// An axial or radial shading in DeviceGray with one function of one output.
bool GreyShading(const GLOB_Object& shading) {
    // Only types 2 (axial) and 3 (radial) are taken. A Background is refused because PackedShading
    // copies the other entries as they are, and a background of one grey component does not fit
    // the RGB space it sets.
    if (Absent(shading) || shading.GetType() != GLOB_TypeDict) return false;
    const GLOB_Object type = shading.Get("ShadingType");
    if (Absent(type) || type.GetType() != GLOB_TypeInteger || (type.GetInteger() != 2 && type.GetInteger() != 3))
        return false;
    return PackIsName(shading.Get("ColorSpace"), "DeviceGray") && !ShadingFunction(shading).IsNullHandle() &&
           !shading.Known("Background");
}

// Whether two dictionaries are the same but for the entries skipped.
bool SameBut(const GLOB_Object& a, const GLOB_Object& b, const std::vector<std::string>& skipped) {
    // Entries are compared position by position after the skipped keys are removed, so both lists
    // have to come in the same key order; a different order counts as a difference.
    GLOB_KeyValueList la, lb;
    a.GetKeyValues(la, false);
    b.GetKeyValues(lb, false);
    auto skip = [&](GLOB_KeyValueList& l) {
        l.erase(std::remove_if(l.begin(), l.end(),
                               [&](const auto& e) {
                                   return std::find(skipped.begin(), skipped.end(), e.first) != skipped.end();
                               }),
                l.end());
    };
    skip(la);
    skip(lb);
    if (la.size() != lb.size()) return false;
    MNTF_InkSameDrawing same;
    for (std::size_t i = 0; i < la.size(); ++i)
        if (la[i].first != lb[i].first || !same.Same(la[i].second, lb[i].second)) return false;
    return true;
}

// Both must qualify on their own, and only their functions may differ: the coordinates, domain and
// extension of the first page's shading will serve all channels.
bool PackableShadings(const GLOB_Object& a, const GLOB_Object& b) {
    return GreyShading(a) && GreyShading(b) && SameBut(a, b, {"Function"});
}

bool PackablePatterns(const GLOB_Object& a, const GLOB_Object& b) {
    for (const GLOB_Object* p : {&a, &b}) {
        if (Absent(*p) || p->GetType() != GLOB_TypeDict) return false;
        const GLOB_Object type = p->Get("PatternType");
        // Only shading patterns (type 2) can be packed; a tiling pattern has contents of its own,
        // which would have to be rewritten as well.
        if (Absent(type) || type.GetType() != GLOB_TypeInteger || type.GetInteger() != 2) return false;
        if (p->Known("ExtGState")) return false;
    }
    return SameBut(a, b, {"Shading"}) && PackableShadings(a.Get("Shading"), b.Get("Shading"));
}

// Graphics states that paint every channel through the same steps.
bool PlainExtGState(const GLOB_Object& state) {
    if (Absent(state) || state.GetType() != GLOB_TypeDict) return false;
    // Transfer functions, black generation, undercolour removal and halftones act on colour
    // components, so an RGB painting could come out unlike three grey ones. Their mere presence is
    // enough to refuse, whatever their value.
    for (const char* key : {"TR", "TR2", "BG", "BG2", "UCR", "UCR2", "HT"})
        if (state.Known(key)) return false;
    const GLOB_Object mask = state.Get("SMask");
    if (!Absent(mask) && !PackIsName(mask, "None")) return false;
    const GLOB_Object blend = state.Get("BM");
    // Any other blend mode, also one given as an array of names, is refused because the result
    // would depend on how colours mix.
    if (!Absent(blend) && !PackIsName(blend, "Normal") && !PackIsName(blend, "Compatible")) return false;
    return true;
}

// Two resource dictionaries (both present) that hold no forms, images or
// marked-content properties, are the same but for their patterns and
// shadings, and whose graphics states change nothing of how paintings mix.
bool PlainResourcePair(const GLOB_Object& a, const GLOB_Object& b) {
    for (const GLOB_Object* r : {&a, &b})
        if (r->Known("XObject") || r->Known("Properties")) return false;
    if (!SameBut(a, b, {"Pattern", "Shading"})) return false;
    // SameBut above has compared the ExtGState entries too, so looking at the states of the first
    // dictionary covers both.
    const GLOB_Object states = a.Get("ExtGState");
    if (Absent(states)) return true;
    if (states.GetType() != GLOB_TypeDict) return false;
    GLOB_KeyValueList entries;
    states.GetKeyValues(entries, false);
    for (const auto& e : entries)
        if (!PlainExtGState(e.second)) return false;
    return true;
}

bool PackableResources(const GLOB_Object& a, const GLOB_Object& b) {
    // Two pages without resources match; one with and one without do not.
    if (Absent(a) || Absent(b)) return Absent(a) && Absent(b);
    if (a.GetType() != GLOB_TypeDict || b.GetType() != GLOB_TypeDict) return false;
    if (!PlainResourcePair(a, b)) return false;
    for (const char* category : {"Pattern", "Shading"}) {
        const GLOB_Object da = a.Get(category), db = b.Get(category);
        if (Absent(da) && Absent(db)) continue;
        if (Absent(da) || Absent(db) || da.GetType() != GLOB_TypeDict || db.GetType() != GLOB_TypeDict)
            return false;
        GLOB_KeyValueList la, lb;
        da.GetKeyValues(la, false);
        db.GetKeyValues(lb, false);
        // The same names must occur on both pages, because MakePage looks up every name of the
        // first page on all the others without testing for it.
        if (la.size() != lb.size()) return false;
        for (std::size_t i = 0; i < la.size(); ++i) {
            if (la[i].first != lb[i].first) return false;
            const bool ok = category[0] == 'P' ? PackablePatterns(la[i].second, lb[i].second)
                                               : PackableShadings(la[i].second, lb[i].second);
            if (!ok) return false;
        }
    }
    return true;
}

bool PackSameBox(const GRPH_Rect& a, const GRPH_Rect& b) {
    // Exact equality without a tolerance: the packed page has only the first page's boxes to
    // offer.
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The shading drawing the functions of the shadings in red, green and blue.
GLOB_Object PackedShading(CPDF_Doc& doc, const std::vector<GLOB_Object>& shadings) {
    // Everything but the colour space and the functions comes from the first shading, which the
    // checks have found equal in the others. The order of the shadings decides the channels: the
    // first drives red, the second green, the third blue.
    GLOB_Object packed = doc.NewDict(8, true);
    GLOB_KeyValueList entries;
    shadings.front().GetKeyValues(entries, false);
    for (const auto& e : entries)
        if (e.first != "Function" && e.first != "ColorSpace") packed.PutKey(e.first, doc.Copy(e.second, 1));
    packed.PutName("ColorSpace", "DeviceRGB");
    GLOB_Object functions = doc.NewArray(static_cast<int>(MNTF_InkPack::kChannels), false);
    for (std::size_t k = 0; k < MNTF_InkPack::kChannels; ++k) {
        GLOB_Object f;
        if (k < shadings.size()) {
            f = doc.Copy(ShadingFunction(shadings[k]), 1);
        } else {
            // White over the first function's domain.
            const GLOB_Object domain = ShadingFunction(shadings.front()).Get("Domain");
            // With 1 at both ends the function gives 1 for every input, so a channel without a
            // page stays white. It takes over the first function's domain so that it accepts the
            // same inputs as its neighbours.
            f = doc.ParseObject("<< /FunctionType 2 /C0 [1] /C1 [1] /N 1 >>");
            f.PutKey("Domain", Absent(domain) ? doc.ParseObject("[0 1]") : doc.Copy(domain, 1));
        }
        functions.Insert(static_cast<int>(k), f);
    }
    packed.PutKey("Function", functions);
    return packed;
}

// The other entries, such as the matrix, are copied from the first pattern; PackablePatterns has
// found them equal in the rest.
GLOB_Object PackedPattern(CPDF_Doc& doc, const std::vector<GLOB_Object>& patterns) {
    GLOB_Object packed = doc.NewDict(4, true);
    GLOB_KeyValueList entries;
    patterns.front().GetKeyValues(entries, false);
    for (const auto& e : entries)
        if (e.first != "Shading") packed.PutKey(e.first, doc.Copy(e.second, 1));
    std::vector<GLOB_Object> shadings;
    for (const GLOB_Object& p : patterns) shadings.push_back(p.Get("Shading"));
    packed.PutKey("Shading", PackedShading(doc, shadings));
    return packed;
}


// The names of a resource category whose objects draw differently on the
// two pages; false when the categories do not hold the same names.
bool DifferingNames(const GLOB_Object& a, const GLOB_Object& b, const char* category, std::set<std::string>& out) {
    const GLOB_Object da = PackEntry(a, category), db = PackEntry(b, category);
    if (Absent(da) && Absent(db)) return true;
    if (Absent(da) || Absent(db) || da.GetType() != GLOB_TypeDict || db.GetType() != GLOB_TypeDict) return false;
    GLOB_KeyValueList la, lb;
    da.GetKeyValues(la, false);
    db.GetKeyValues(lb, false);
    if (la.size() != lb.size()) return false;
    MNTF_InkSameDrawing same;
    for (std::size_t i = 0; i < la.size(); ++i) {
        if (la[i].first != lb[i].first) return false;
        // A difference is no failure here: the name is collected, and PaintingReader marks the
        // paintings that use it.
        if (!same.Same(la[i].second, lb[i].second)) out.insert(la[i].first);
    }
    return true;
}

// Follows two contents of the same tokens but for grey levels, painting by
// painting (see Paintings).
class PaintingReader {
public:
    PaintingReader(const MNTF_InkPack::Contents& a, const MNTF_InkPack::Contents& b,
                   const std::set<std::string>& differing, const std::set<std::string>& type3,
                   MNTF_InkPack::Paintings& out)
        : m_a(a), m_b(b), m_differing(differing), m_type3(type3), m_out(out) {}

    // Applies the same token rules as SameButGreys and also runs each operator, with numbers and
    // byte offsets taken from the second contents. On false the output may hold some paintings
    // already, so the caller has to discard it.
    bool Read() {
        if (m_a.bad || m_b.bad || m_a.tokens.size() != m_b.tokens.size()) return false;
        bool greyDiffers = false;  // the operand read differs (a grey level's only)
        for (std::size_t i = 0; i < m_a.tokens.size(); ++i) {
            const ByteTokens::Kind ka = m_a.tokens[i].Kind(), kb = m_b.tokens[i].Kind();
            if (ka != kb) return false;
            const std::size_t b0 = m_b.tokens[i].begin, b1 = m_b.tokens[i].End();
            const std::string_view va = m_a.tokens[i].In(m_a.text), vb = m_b.tokens[i].In(m_b.text);
            const bool same = va == vb;
            if (ka == ByteTokens::kNumber) {
                double v = 0;
                const char* from = vb.data();
                // from_chars takes a minus sign but no leading plus sign, which PDF numbers may
                // have.
                if (from != vb.data() + vb.size() && *from == '+') ++from;
                const auto parsed = std::from_chars(from, vb.data() + vb.size(), v);
                // The whole token has to parse: "1-2" stops after the 1 and is refused, as a
                // misread coordinate would give a wrong box.
                if (parsed.ec != std::errc() || parsed.ptr != vb.data() + vb.size() || !std::isfinite(v)) return false;
                m_numbers.push_back(v);
                greyDiffers = greyDiffers || !same;
                ++m_operands;
                continue;
            }
            if (ka == ByteTokens::kOther) {
                if (!same) return false;
                if (!vb.empty() && vb[0] == '/') {
                    m_name.assign(vb.data() + 1, vb.size() - 1);
                    // The name is kept without its slash, to match the resource keys; its offset
                    // is kept as well because a shading is blanked together with its name.
                    m_nameAt = b0;
                }
                ++m_operands;
                continue;
            }
            if (!same || !KnownOperator(vb)) return false;
            // The same condition as in SameButGreys: a number may differ only as the sole operand
            // of g or G.
            if (greyDiffers && !(IsGreyOperator(vb) && m_operands == 1)) return false;
            if (!Operator(vb, b0, b1, greyDiffers)) return false;
            m_numbers.clear();
            m_operands = 0;
            greyDiffers = false;
        }
        return true;
    }

private:
    // The part of the graphics state that q saves and Q restores. The current path and the flag
    // for a set graphics state are members of the reader instead, so a Q leaves them alone.
    struct State {
        GRPH_Matrix ctm;
        bool fillDiffers = false, strokeDiffers = false;
        bool clipped = false;
        GRPH_Rect clip{0, 0, 0, 0};
        double lineWidth = 1, miterLimit = 10;
    };

    // Operands are counted from the last one back: in "10 20 m", Number(1) is 10 and Number(0) is
    // 20. A missing operand reads as 0.
    double Number(std::size_t fromEnd) const {
        return m_numbers.size() > fromEnd ? m_numbers[m_numbers.size() - 1 - fromEnd] : 0;
    }

    void Point(double x, double y) {
        // Turns x and y into page coordinates at once, with the matrix in force now: a later cm
        // must not move points already added.
        m_state.ctm.TransformPoint(x, y);
        if (!std::isfinite(x) || !std::isfinite(y)) m_pathKnown = false;
        // The first point starts the box; growing it from the initial zeros would always draw in
        // the origin.
        if (!m_hasPath) {
            m_path = GRPH_Rect(x, y, x, y);
            m_hasPath = true;
            return;
        }
        m_path.x0 = std::min(m_path.x0, x);
        m_path.y0 = std::min(m_path.y0, y);
        m_path.x1 = std::max(m_path.x1, x);
        m_path.y1 = std::max(m_path.y1, y);
    }

    // The box of a painting within the clip; its extent when not known.
    void Add(std::size_t begin, std::size_t end, bool known, GRPH_Rect box, bool differs, bool shading = false) {
        MNTF_InkPack::Paintings::Paint p;
        p.shading = shading;
        p.begin = begin;
        p.end = end;
        p.known = known && std::isfinite(box.x0) && std::isfinite(box.y0) && std::isfinite(box.x1) &&
                  std::isfinite(box.y1);
        if (p.known && m_state.clipped) {
            GRPH_Rect within = box;
            // A box that misses the clip altogether is kept whole: the recorded box may be larger
            // than what is painted, not smaller.
            if (within.Intersect(m_state.clip)) box = within;
        }
        p.box = box;
        p.differs = differs;
        // A differing painting without a usable box cannot be placed on the page, so the whole
        // result carries a flag for it.
        if (differs && !p.known) m_out.unknownDiffers = true;
        m_out.paints.push_back(p);
    }

    // Applies a pending W and clears the path. Paint calls it after it has recorded the painting,
    // since a clip set by W holds only for what comes after the current path.
    void EndPath() {
        if (m_clipNext) {
            // The clip holds the path's box; an unknown path leaves the clip unknown.
            if (!m_hasPath || !m_pathKnown) {
                // With no path at all, the clip stays as it was; with one whose points are not
                // finite, the reader goes back to having no clip box, so later boxes are not cut
                // by a wrong one.
                m_state.clipped = m_hasPath ? false : m_state.clipped;
            } else if (!m_state.clipped) {
                m_state.clipped = true;
                m_state.clip = m_path;
            } else if (!m_state.clip.Intersect(m_path)) {
                // Path and clip do not meet, so nothing more can be seen: the clip becomes a
                // single point at the path's corner.
                m_state.clip = GRPH_Rect(m_path.x0, m_path.y0, m_path.x0, m_path.y0);
            }
        }
        m_clipNext = false;
        m_hasPath = false;
        m_pathKnown = true;
    }

    void Paint(std::size_t begin, std::size_t end, bool fill, bool stroke) {
        if (m_hasPath) {
            GRPH_Rect box = m_path;
            bool known = m_pathKnown;
            if (stroke) {
                // As far as half the line width and the miter limit let a join
                // reach, mapped to the page; a graphics state may have set the
                // width.
                const GRPH_Matrix& m = m_state.ctm;
                // The sum of the four absolute coefficients is an upper bound for how far the
                // matrix stretches a length. The identity gives 2, so a width of 2 with miter
                // limit 10 reaches 0.5 * 2 * 10 * 2 = 20 units, more than any join needs.
                const double scale = std::fabs(m.a) + std::fabs(m.b) + std::fabs(m.c) + std::fabs(m.d);
                // (A square cap's corner lies up to 0.71 widths away.)
                const double reach = 0.5 * m_state.lineWidth * std::max(m_state.miterLimit, 1.5) * scale;
                // Once a gs operator has run, the width may come from a dictionary not followed
                // here, so the box of a stroke no longer counts as known.
                known = known && !m_stateSet && std::isfinite(reach);
                box = GRPH_Rect(box.x0 - reach, box.y0 - reach, box.x1 + reach, box.y1 + reach);
            }
            Add(begin, end, known, box,
                (fill && m_state.fillDiffers) || (stroke && m_state.strokeDiffers));
        }
        // Runs without a path too, so that a pending clip flag does not carry over to the next
        // path.
        EndPath();
    }

    // Carries out one operator on the state and the list of paintings. False means that the
    // contents cannot be followed, which ends the reading.
    bool Operator(std::string_view op, std::size_t begin, std::size_t end, bool greyDiffers) {
        switch (CPDF_ContentParser_OperatorCode(op)) {
            case CPDF_Op_q:
                m_saved.push_back(m_state);
                break;
            case CPDF_Op_Q:
                // A Q without a matching q is ignored and the state stays as it is.
                if (!m_saved.empty()) {
                    m_state = m_saved.back();
                    m_saved.pop_back();
                }
                break;
            case CPDF_Op_cm: {
                if (m_numbers.size() != 6) return false;
                const GRPH_Matrix m(Number(5), Number(4), Number(3), Number(2), Number(1), Number(0));
                // The new matrix goes first, so points pass through it and then through the one
                // already in force, as cm asks.
                m_state.ctm = m.Multiply(m_state.ctm);
                break;
            }
            case CPDF_Op_m:
            case CPDF_Op_l:
                Point(Number(1), Number(0));
                break;
            case CPDF_Op_c:
                // Takes all three points, (5, 4), (3, 2) and (1, 0) counted from the end. A Bézier
                // curve stays inside the hull of its control points, so a box around them holds
                // the curve, though it may be larger.
                for (std::size_t k = 0; k < 3; ++k) Point(Number(5 - 2 * k), Number(4 - 2 * k));
                break;
            case CPDF_Op_v:
            case CPDF_Op_y:
                for (std::size_t k = 0; k < 2; ++k) Point(Number(3 - 2 * k), Number(2 - 2 * k));
                break;
            case CPDF_Op_re: {
                // All four corners are added one by one: under a rotation, two opposite corners
                // would not span the box.
                const double x = Number(3), y = Number(2), w = Number(1), h = Number(0);
                Point(x, y);
                Point(x + w, y);
                Point(x, y + h);
                Point(x + w, y + h);
                break;
            }
            // Closing a subpath adds a line between two points that are already in the box.
            case CPDF_Op_h:
                break;
            case CPDF_Op_W:
            case CPDF_Op_WStar:
                // Only noted here: the clip takes effect when the path ends, in EndPath.
                m_clipNext = true;
                break;
            case CPDF_Op_n:
                EndPath();
                break;
            case CPDF_Op_f:
            case CPDF_Op_F:
            case CPDF_Op_fStar:
                Paint(begin, end, true, false);
                break;
            case CPDF_Op_S:
            case CPDF_Op_s:
                Paint(begin, end, false, true);
                break;
            case CPDF_Op_B:
            case CPDF_Op_BStar:
            case CPDF_Op_b:
            case CPDF_Op_bStar:
                Paint(begin, end, true, true);
                break;
            case CPDF_Op_g:
                // A level that is the same on both pages clears the mark left by an earlier one
                // that differed.
                m_state.fillDiffers = greyDiffers;
                break;
            case CPDF_Op_G:
                m_state.strokeDiffers = greyDiffers;
                break;
            case CPDF_Op_rg:
            case CPDF_Op_k:
            case CPDF_Op_cs:
                // Read lets these operators through only with equal operands, so from here on both
                // pages paint with the same colour.
                m_state.fillDiffers = false;
                break;
            case CPDF_Op_RG:
            case CPDF_Op_K:
            case CPDF_Op_CS:
                m_state.strokeDiffers = false;
                break;
            case CPDF_Op_sc:
            case CPDF_Op_scn:
                // A pattern's name comes last; plain components are the same.
                m_state.fillDiffers = m_nameAt != kNoName && m_differing.count(m_name) > 0;
                break;
            case CPDF_Op_SC:
            case CPDF_Op_SCN:
                // As for the fill: without a name among the operands these are plain components,
                // which are equal on both pages.
                m_state.strokeDiffers = m_nameAt != kNoName && m_differing.count(m_name) > 0;
                break;
            case CPDF_Op_sh:
                if (m_nameAt == kNoName) return false;
                // A shading fills the whole clip, so its box is the clip's and is known only when
                // there is one. The range starts at the name, so that blanking it takes away "/Sh1
                // sh" and leaves no stray operand.
                Add(m_nameAt, end, m_state.clipped, m_state.clip, m_differing.count(m_name) > 0, true);
                break;
            case CPDF_Op_w:
                m_state.lineWidth = std::fabs(Number(0));
                break;
            case CPDF_Op_M:
                m_state.miterLimit = Number(0);
                break;
            case CPDF_Op_gs:
                // Stays set to the end of the contents, even after a Q that would restore the
                // earlier width: later strokes then count as unknown rather than get a box that
                // may be too small.
                m_stateSet = true;
                break;
            case CPDF_Op_Tj:
            case CPDF_Op_TJ:
            case CPDF_Op_Quote:
            case CPDF_Op_DoubleQuote:
                // Glyphs are kept whatever their extent.
                Add(begin, end, false, GRPH_Rect(0, 0, 0, 0), m_state.fillDiffers || m_state.strokeDiffers);
                break;
            case CPDF_Op_Tf:
                // Type 3 glyphs may paint with the page's patterns and shadings.
                if (m_nameAt == kNoName || m_type3.count(m_name)) return false;
                break;
            case CPDF_Op_Tr:
                // Text that clips is not followed.
                if (m_numbers.size() != 1 || !(Number(0) >= 0 && Number(0) < 4)) return false;
                break;
            default:
                // Line styles, text positions and marks paint nothing.
                break;
        }
        // A name belongs to one operator only; if it stayed, a later scn with plain components
        // would be taken for a pattern.
        m_nameAt = kNoName;
        return true;
    }

    static constexpr std::size_t kNoName = static_cast<std::size_t>(-1);

    const MNTF_InkPack::Contents& m_a;
    const MNTF_InkPack::Contents& m_b;
    const std::set<std::string>& m_differing;
    const std::set<std::string>& m_type3;  // names of fonts of glyph procedures (or not read)
    MNTF_InkPack::Paintings& m_out;
    State m_state;
    std::vector<State> m_saved;
    std::vector<double> m_numbers;
    int m_operands = 0;
    std::string m_name;
    std::size_t m_nameAt = kNoName;  // where the last name operand begins (none since the last operator)
    GRPH_Rect m_path{0, 0, 0, 0};
    bool m_hasPath = false;
    bool m_pathKnown = true;
    bool m_clipNext = false;
    bool m_stateSet = false;  // a graphics state was set: line widths are not followed
};

}  // namespace iMNTF_InkPack

namespace MNTF_InkPack {

using namespace iMNTF_InkPack;  // NOLINT

ContentsCache::ContentsCache() = default;
ContentsCache::~ContentsCache() = default;

// Reads a page at its first request and returns the same object afterwards; pages are told apart
// by their page object. The contents sit behind a pointer, so references stay valid while the list
// grows, which callers holding two at once depend on.
const Contents& ContentsCache::Of(const CPDF_Page& page) {
    for (const auto& read : m_read)
        if (read.first.GetObject() == page.GetObject()) return *read.second;
    auto read = std::make_unique<Contents>();
    read->text = PackContentsText(page);
    ReadTokens(*read);
    m_read.emplace_back(page, std::move(read));
    return *m_read.back().second;
}

// Ends the life of the page's contents: references obtained from Of for this page must no longer
// be used. A page whose contents have changed has to be forgotten, or Of goes on returning the old
// text.
void ContentsCache::Forget(const CPDF_Page& page) {
    m_read.erase(std::remove_if(m_read.begin(), m_read.end(),
                                [&](const auto& read) { return read.first.GetObject() == page.GetObject(); }),
                 m_read.end());
}

bool Packable(const CPDF_Page& first, const CPDF_Page& page) {
    ContentsCache contents;
    return Packable(first, page, contents);
}

bool Packable(const CPDF_Page& first, const CPDF_Page& page, ContentsCache& contents) {
    if (first.IsNull() || page.IsNull()) return false;
    try {
        for (const CPDF_Page* p : {&first, &page}) {
            // Optional content anywhere in the document rules the page out, since whether a part
            // is shown would then depend on more than its contents.
            if (p->GetObject().GetDoc().GetRoot().Known("OCProperties")) return false;
            const GLOB_Object group = p->GetGroup();
            // A page with a transparency group of any kind is refused.
            if (!Absent(group)) return false;
        }
        if (!PackSameBox(first.GetMediaBox(), page.GetMediaBox()) || !PackSameBox(first.GetCropBox(), page.GetCropBox()))
            return false;
        // The contents first: pages of other contents are told apart soonest there.
        return SameButGreys(contents.Of(first), contents.Of(page)) &&
               PackableResources(first.GetResourcesOrEmpty().GetObject(), page.GetResourcesOrEmpty().GetObject());
    } catch (const GLIB_Exception&) {
        // What cannot be read is drawn alone, which reports it.
        return false;
    }
}

CPDF_Page MakePage(CPDF_Doc& document, const std::vector<CPDF_Page>& pages) {
    ContentsCache contents;
    return MakePage(document, pages, contents);
}

CPDF_Page MakePage(CPDF_Doc& document, const std::vector<CPDF_Page>& pages, ContentsCache& contents) {
    // The list must not be empty, and each further page must have passed Packable against the
    // first: below, tokens are matched by index and resources by name. Pages beyond kChannels have
    // no channel and would be left out of the result.
    const CPDF_Page& first = pages.front();
    // The new page goes behind the last one of the document, so the numbers of the existing pages
    // do not change.
    CPDF_Page page = document.CreatePage(static_cast<int>(document.GetPageCount()), first.GetMediaBox());
    page.SetBox("CropBox", first.GetCropBox());

    // The contents: the first page's, each grey level the levels of the
    // pages in red, green and blue.
    std::vector<const Contents*> sides;
    // Pointers into the cache, which stay valid while further pages are read.
    for (const CPDF_Page& p : pages) sides.push_back(&contents.Of(p));
    const std::string& base = sides.front()->text;
    std::string out;
    out.reserve(base.size() + base.size() / 4);
    std::size_t copied = 0;                 // the first page's bytes written so far
    std::size_t operandAt = 0;              // where the last operand begins in the first page
    int operands = 0;
    std::vector<std::string_view> levels(pages.size());  // each page's last operand
    // The first page's tokens end at its end or at a token it cannot read.
    for (std::size_t i = 0; i < sides.front()->tokens.size(); ++i) {
        const Token& token = sides.front()->tokens[i];
        const ByteTokens::Kind kind = token.Kind();
        if (kind == ByteTokens::kNumber) {
            for (std::size_t k = 0; k < sides.size(); ++k) {
                const Contents& side = *sides[k];
                // The tokens match one to one, so the number with the same index on each page is
                // that page's level; where a page has fewer tokens an empty text stands in.
                levels[k] = i < side.tokens.size() ? side.tokens[i].In(side.text)
                                                   : std::string_view(side.text.data() + side.text.size(), 0);
            }
        }
        if (kind != ByteTokens::kOperator) {
            ++operands;
            operandAt = token.begin;
        } else {
            const std::string_view op = token.In(base);
            if (IsGreyOperator(op) && operands == 1) {
                // Writes everything since the last rewritten operator up to the operand,
                // unchanged. With levels 0.2 and 0.7 on two pages, "0.2 g" then becomes "0.2 0.7 1
                // rg": the third channel has no page and gets 1, white.
                out.append(base, copied, operandAt - copied);
                for (std::size_t k = 0; k < kChannels; ++k) {
                    if (k < levels.size())
                        out.append(levels[k]);
                    else
                        out += '1';
                    out += ' ';
                }
                out += op == "g" ? "rg" : "RG";
                // Skips the old operand and operator, which the new ones replace.
                copied = token.End();
            }
            operands = 0;
        }
    }
    // The rest after the last grey operator, or the whole text when there was none.
    out.append(base, copied, std::string::npos);
    page.SetContents(document.NewStream(GLOB_StreamData(out), document.NewDict(1, false)));

    // The resources: the first page's, each shading and shading pattern one
    // of the pages' functions in red, green and blue.
    const GLOB_Object resources = first.GetResourcesOrEmpty().GetObject();
    GLOB_Object packed = document.NewDict(8, false);
    GLOB_KeyValueList entries;
    if (!Absent(resources)) resources.GetKeyValues(entries, false);
    for (const auto& e : entries) {
        if (e.first != "Pattern" && e.first != "Shading") {
            // Fonts, graphics states and the like draw the same on all pages, so the first page's
            // copy serves every channel.
            packed.PutKey(e.first, document.Copy(e.second, 1));
            continue;
        }
        GLOB_Object dict = document.NewDict(16, false);
        GLOB_KeyValueList names;
        e.second.GetKeyValues(names, false);
        for (const auto& n : names) {
            std::vector<GLOB_Object> items;
            // One item a page in page order, which is also the order of the channels.
            for (const CPDF_Page& p : pages) items.push_back(p.GetResourcesOrEmpty().GetObject().Get(e.first).Get(n.first));
            dict.PutKey(n.first, e.first == "Pattern" ? PackedPattern(document, items) : PackedShading(document, items));
        }
        packed.PutKey(e.first, dict);
    }
    page.SetResources(packed);
    return page;
}

// How far a channel's byte lies from the low end of a pixel word: red 16 bits, green 8, blue 0.
unsigned Shift(std::size_t channel) { return channel == 0 ? 16 : channel == 1 ? 8 : 0; }

bool ReadPaintings(const CPDF_Page& first, const CPDF_Page& second, Paintings& out) {
    ContentsCache contents;
    return ReadPaintings(first, second, out, contents);
}

bool ReadPaintings(const CPDF_Page& first, const CPDF_Page& second, Paintings& out, ContentsCache& contents) {
    // Cleared before any test, so that a false return leaves no paintings of an earlier call
    // behind.
    out = Paintings();
    if (first.IsNull() || second.IsNull()) return false;
    try {
        for (const CPDF_Page* p : {&first, &second}) {
            if (p->GetObject().GetDoc().GetRoot().Known("OCProperties")) return false;
            if (!Absent(p->GetGroup())) return false;
        }
        if (!PackSameBox(first.GetMediaBox(), second.GetMediaBox()) ||
            !PackSameBox(first.GetCropBox(), second.GetCropBox()))
            return false;
        const GLOB_Object a = first.GetResourcesOrEmpty().GetObject(), b = second.GetResourcesOrEmpty().GetObject();
        if (Absent(a) != Absent(b)) return false;
        std::set<std::string> differing, type3;
        if (!Absent(a)) {
            if (a.GetType() != GLOB_TypeDict || b.GetType() != GLOB_TypeDict) return false;
            // Less strict than Packable: patterns and shadings may differ in any way here, as they
            // are not merged but only listed by name.
            if (!PlainResourcePair(a, b)) return false;
            // Pattern and shading names share one set: the operators tell them apart.
            std::set<std::string> patterns, shadings;
            if (!DifferingNames(a, b, "Pattern", patterns) || !DifferingNames(a, b, "Shading", shadings))
                return false;
            differing = patterns;
            differing.insert(shadings.begin(), shadings.end());
            // The fonts of the first page are enough, since the comparison above has found those
            // of the second to be the same.
            const GLOB_Object fonts = a.Get("Font");
            if (!Absent(fonts)) {
                if (fonts.GetType() != GLOB_TypeDict) return false;
                GLOB_KeyValueList entries;
                fonts.GetKeyValues(entries, false);
                for (const auto& e : entries)
                    if (Absent(e.second) || e.second.GetType() != GLOB_TypeDict || e.second.IsSubtype("Type3"))
                        type3.insert(e.first);
            }
        }
        const Contents& readA = contents.Of(first);
        const Contents& readB = contents.Of(second);
        // The offsets of the paintings refer to the second page's text, so it is this text that
        // goes with them.
        out.text = readB.text;
        if (!PaintingReader(readA, readB, differing, type3, out).Read()) {
            out = Paintings();
            return false;
        }
        return true;
    } catch (const GLIB_Exception&) {
        out = Paintings();
        return false;
    }
}

std::string WithoutPaintings(const Paintings& paintings, const std::vector<bool>& leftOut) {
    // Works on a copy and overwrites in place: the length stays the same, so the offsets of the
    // remaining paintings stay right. Paintings beyond the end of leftOut are kept.
    std::string text = paintings.text;
    for (std::size_t i = 0; i < paintings.paints.size() && i < leftOut.size(); ++i) {
        if (!leftOut[i]) continue;
        const Paintings::Paint& p = paintings.paints[i];
        // A path ends unpainted (n, its clip kept); a shading is blanked.
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(p.begin), text.begin() + static_cast<std::ptrdiff_t>(p.end),
                  ' ');
        // An "f*" turns into "n" and a blank. The path still has to be ended, or its points would
        // run into the next path and a pending W would take effect too late.
        if (!p.shading) text[p.begin] = 'n';
    }
    return text;
}

}  // namespace MNTF_InkPack
