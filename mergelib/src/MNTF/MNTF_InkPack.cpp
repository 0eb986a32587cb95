#include "MNTF/MNTF_InkPack.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "CPDF/CPDF_ContentOperator.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_StreamData.h"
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

    explicit ByteTokens(const std::string& text) : m_text(text.data()), m_size(text.size()) {}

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
                    const char d = m_text[m_pos++];
                    if (d == '\\')
                        ++m_pos;  // the escaped character, whatever it is
                    else if (d == '(')
                        ++depth;
                    else if (d == ')')
                        --depth;
                }
                if (depth > 0 || m_pos > m_size) kind = kBad;
                break;
            }
            case '<':
                if (m_pos < m_size && m_text[m_pos] == '<') {
                    ++m_pos;
                } else {
                    while (m_pos < m_size && m_text[m_pos] != '>') ++m_pos;
                    if (m_pos == m_size) kind = kBad;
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
    static bool White(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }
    static bool Regular(char c) {
        return !White(c) && c != '(' && c != ')' && c != '<' && c != '>' && c != '[' && c != ']' && c != '{' &&
               c != '}' && c != '/' && c != '%';
    }

    const char* m_text;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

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
        text += '\n';
    }
    return text;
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
bool SameButGreys(const std::string& a, const std::string& b) {
    ByteTokens ta(a), tb(b);
    int operands = 0;
    bool differing = false;
    for (;;) {
        std::size_t a0, a1, b0, b1;
        const ByteTokens::Kind ka = ta.Next(a0, a1), kb = tb.Next(b0, b1);
        if (ka == ByteTokens::kBad || ka != kb) return false;
        if (ka == ByteTokens::kEnd) return !differing;
        const bool same = a1 - a0 == b1 - b0 && a.compare(a0, a1 - a0, b, b0, b1 - b0) == 0;
        if (ka != ByteTokens::kOperator) {
            ++operands;
            if (!same) {
                if (ka != ByteTokens::kNumber) return false;
                differing = true;
            }
            continue;
        }
        const std::string_view op(a.data() + a0, a1 - a0);
        if (!same || !KnownOperator(op)) return false;
        if (differing && !(IsGreyOperator(op) && operands == 1)) return false;
        differing = false;
        operands = 0;
    }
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
    if (Absent(shading) || shading.GetType() != GLOB_TypeDict) return false;
    const GLOB_Object type = shading.Get("ShadingType");
    if (Absent(type) || type.GetType() != GLOB_TypeInteger || (type.GetInteger() != 2 && type.GetInteger() != 3))
        return false;
    return PackIsName(shading.Get("ColorSpace"), "DeviceGray") && !ShadingFunction(shading).IsNullHandle() &&
           !shading.Known("Background");
}

// Whether two dictionaries are the same but for the entries skipped.
bool SameBut(const GLOB_Object& a, const GLOB_Object& b, const std::vector<std::string>& skipped) {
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

bool PackableShadings(const GLOB_Object& a, const GLOB_Object& b) {
    return GreyShading(a) && GreyShading(b) && SameBut(a, b, {"Function"});
}

bool PackablePatterns(const GLOB_Object& a, const GLOB_Object& b) {
    for (const GLOB_Object* p : {&a, &b}) {
        if (Absent(*p) || p->GetType() != GLOB_TypeDict) return false;
        const GLOB_Object type = p->Get("PatternType");
        if (Absent(type) || type.GetType() != GLOB_TypeInteger || type.GetInteger() != 2) return false;
        if (p->Known("ExtGState")) return false;
    }
    return SameBut(a, b, {"Shading"}) && PackableShadings(a.Get("Shading"), b.Get("Shading"));
}

// Graphics states that paint every channel through the same steps.
bool PlainExtGState(const GLOB_Object& state) {
    if (Absent(state) || state.GetType() != GLOB_TypeDict) return false;
    for (const char* key : {"TR", "TR2", "BG", "BG2", "UCR", "UCR2", "HT"})
        if (state.Known(key)) return false;
    const GLOB_Object mask = state.Get("SMask");
    if (!Absent(mask) && !PackIsName(mask, "None")) return false;
    const GLOB_Object blend = state.Get("BM");
    if (!Absent(blend) && !PackIsName(blend, "Normal") && !PackIsName(blend, "Compatible")) return false;
    return true;
}

bool PackableResources(const GLOB_Object& a, const GLOB_Object& b) {
    if (Absent(a) || Absent(b)) return Absent(a) && Absent(b);
    if (a.GetType() != GLOB_TypeDict || b.GetType() != GLOB_TypeDict) return false;
    for (const GLOB_Object* r : {&a, &b})
        if (r->Known("XObject") || r->Known("Properties")) return false;
    if (!SameBut(a, b, {"Pattern", "Shading"})) return false;
    const GLOB_Object states = a.Get("ExtGState");
    if (!Absent(states)) {
        if (states.GetType() != GLOB_TypeDict) return false;
        GLOB_KeyValueList entries;
        states.GetKeyValues(entries, false);
        for (const auto& e : entries)
            if (!PlainExtGState(e.second)) return false;
    }
    for (const char* category : {"Pattern", "Shading"}) {
        const GLOB_Object da = a.Get(category), db = b.Get(category);
        if (Absent(da) && Absent(db)) continue;
        if (Absent(da) || Absent(db) || da.GetType() != GLOB_TypeDict || db.GetType() != GLOB_TypeDict)
            return false;
        GLOB_KeyValueList la, lb;
        da.GetKeyValues(la, false);
        db.GetKeyValues(lb, false);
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
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

// The shading drawing the functions of the shadings in red, green and blue.
GLOB_Object PackedShading(CPDF_Doc& doc, const std::vector<GLOB_Object>& shadings) {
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
            f = doc.ParseObject("<< /FunctionType 2 /C0 [1] /C1 [1] /N 1 >>");
            f.PutKey("Domain", Absent(domain) ? doc.ParseObject("[0 1]") : doc.Copy(domain, 1));
        }
        functions.Insert(static_cast<int>(k), f);
    }
    packed.PutKey("Function", functions);
    return packed;
}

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

}  // namespace iMNTF_InkPack

namespace MNTF_InkPack {

using namespace iMNTF_InkPack;  // NOLINT

bool Packable(const CPDF_Page& first, const CPDF_Page& page) {
    if (first.IsNull() || page.IsNull()) return false;
    try {
        for (const CPDF_Page* p : {&first, &page}) {
            if (p->GetObject().GetDoc().GetRoot().Known("OCProperties")) return false;
            const GLOB_Object group = p->GetGroup();
            if (!Absent(group)) return false;
        }
        if (!PackSameBox(first.GetMediaBox(), page.GetMediaBox()) || !PackSameBox(first.GetCropBox(), page.GetCropBox()))
            return false;
        return PackableResources(first.GetResources().GetObject(), page.GetResources().GetObject()) &&
               SameButGreys(PackContentsText(first), PackContentsText(page));
    } catch (const GLIB_Exception&) {
        // What cannot be read is drawn alone, which reports it.
        return false;
    }
}

CPDF_Page MakePage(CPDF_Doc& document, const std::vector<CPDF_Page>& pages) {
    const CPDF_Page& first = pages.front();
    CPDF_Page page = document.CreatePage(static_cast<int>(document.GetPageCount()), first.GetMediaBox());
    page.SetBox("CropBox", first.GetCropBox());

    // The contents: the first page's, each grey level the levels of the
    // pages in red, green and blue.
    std::vector<std::string> texts;
    for (const CPDF_Page& p : pages) texts.push_back(PackContentsText(p));
    std::vector<ByteTokens> sides;
    for (const std::string& t : texts) sides.emplace_back(t);
    const std::string& base = texts.front();
    std::string out;
    out.reserve(base.size() + base.size() / 4);
    std::size_t copied = 0;                 // the first page's bytes written so far
    std::size_t operandAt = 0;              // where the last operand begins in the first page
    int operands = 0;
    std::vector<std::string_view> levels(pages.size());  // each page's last operand
    for (bool more = true; more;) {
        std::size_t begin = 0, end = 0;
        ByteTokens::Kind kind = ByteTokens::kEnd;
        for (std::size_t k = 0; k < sides.size(); ++k) {
            std::size_t b0, b1;
            const ByteTokens::Kind kk = sides[k].Next(b0, b1);
            if (k == 0) {
                kind = kk;
                begin = b0;
                end = b1;
            }
            levels[k] = kind == ByteTokens::kNumber ? std::string_view(texts[k].data() + b0, b1 - b0) : levels[k];
        }
        if (kind == ByteTokens::kEnd || kind == ByteTokens::kBad) {
            more = false;
        } else if (kind != ByteTokens::kOperator) {
            ++operands;
            operandAt = begin;
        } else {
            const std::string_view op(base.data() + begin, end - begin);
            if (IsGreyOperator(op) && operands == 1) {
                out.append(base, copied, operandAt - copied);
                for (std::size_t k = 0; k < kChannels; ++k) {
                    if (k < levels.size())
                        out.append(levels[k]);
                    else
                        out += '1';
                    out += ' ';
                }
                out += op == "g" ? "rg" : "RG";
                copied = end;
            }
            operands = 0;
        }
    }
    out.append(base, copied, std::string::npos);
    page.SetContents(document.NewStream(GLOB_StreamData(out), document.NewDict(1, false)));

    // The resources: the first page's, each shading and shading pattern one
    // of the pages' functions in red, green and blue.
    const GLOB_Object resources = first.GetResources().GetObject();
    GLOB_Object packed = document.NewDict(8, false);
    GLOB_KeyValueList entries;
    if (!Absent(resources)) resources.GetKeyValues(entries, false);
    for (const auto& e : entries) {
        if (e.first != "Pattern" && e.first != "Shading") {
            packed.PutKey(e.first, document.Copy(e.second, 1));
            continue;
        }
        GLOB_Object dict = document.NewDict(16, false);
        GLOB_KeyValueList names;
        e.second.GetKeyValues(names, false);
        for (const auto& n : names) {
            std::vector<GLOB_Object> items;
            for (const CPDF_Page& p : pages) items.push_back(p.GetResources().GetObject().Get(e.first).Get(n.first));
            dict.PutKey(n.first, e.first == "Pattern" ? PackedPattern(document, items) : PackedShading(document, items));
        }
        packed.PutKey(e.first, dict);
    }
    page.SetResources(packed);
    return page;
}

unsigned Shift(std::size_t channel) { return channel == 0 ? 16 : channel == 1 ? 8 : 0; }

}  // namespace MNTF_InkPack
