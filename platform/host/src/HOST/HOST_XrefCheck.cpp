#include "HOST/HOST_XrefCheck.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <qpdf/BufferInputSource.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFTokenizer.hh>

namespace {

// The end of the file searched for "startxref".
constexpr size_t kTailBytes = 1024;
// A section's dictionary is read from a piece of the file this long at
// first, then up to the larger length when it does not end within it.
constexpr size_t kFirstPiece = 16 * 1024;
constexpr size_t kLongestPiece = 1024 * 1024;
// Nesting and tokens of one dictionary read, at most.
constexpr int kMaxNesting = 16;
constexpr int kMaxTokens = 100000;
// Subsections of a cross-reference table skipped on the way to its trailer.
constexpr int kMaxSubsections = 100000;
// An object stream's dictionary is read from a shorter piece first.
constexpr size_t kObjectStreamPiece = 2048;
// Flate data decodes to at most about this many times its length; a
// predictor row of an object stream wider than its data could decode to
// (and than this many bytes anyway) is damage.
constexpr long double kMostInflation = 1032;
constexpr long double kWidestRowAnyway = 1 << 16;

// A PDF value as far as the check needs it: numbers with where their bytes
// are, names, arrays and dictionaries.
struct Value {
    enum Kind { kOther, kNumber, kName, kArray, kDict } kind = kOther;
    long double number = 0;
    bool integer = false;
    qpdf_offset_t at = 0;  // a number's first byte in the file
    size_t length = 0;     // and its length there
    std::string name;      // a name, or a number as written
    std::vector<Value> items;
    std::vector<std::pair<std::string, Value>> entries;

    const Value* Get(const std::string& key) const {
        for (const auto& e : entries)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool IsInteger() const { return kind == kNumber && integer; }
};

// Reads PDF values from a piece of the file that starts at `base`.
class PieceReader {
public:
    PieceReader(const std::string& piece, qpdf_offset_t base)
        : m_input(std::make_shared<BufferInputSource>("cross-reference check", piece)), m_base(base) {
        m_tokenizer.allowEOF();
    }

    QPDFTokenizer::Token Next() {
        if (++m_tokens > kMaxTokens) return QPDFTokenizer::Token(QPDFTokenizer::tt_bad, "");
        return m_tokenizer.readToken(m_input, "cross-reference check", true);
    }
    qpdf_offset_t TokenStart() const { return m_base + m_input->getLastOffset(); }
    qpdf_offset_t Tell() const { return m_base + m_input->tell(); }

    // The value that begins with `token`; false when it breaks off.
    bool Read(const QPDFTokenizer::Token& token, Value& out, int depth) {
        using T = QPDFTokenizer;
        switch (token.getType()) {
            case T::tt_integer:
            case T::tt_real: {
                out.kind = Value::kNumber;
                out.integer = token.getType() == T::tt_integer;
                out.number = std::strtold(token.getRawValue().c_str(), nullptr);
                out.at = TokenStart();
                out.length = token.getRawValue().size();
                out.name = token.getRawValue();
                return true;
            }
            case T::tt_name:
                out.kind = Value::kName;
                out.name = token.getValue();
                return true;
            case T::tt_array_open:
            case T::tt_dict_open: {
                if (depth >= kMaxNesting) return false;
                const bool dict = token.getType() == T::tt_dict_open;
                out.kind = dict ? Value::kDict : Value::kArray;
                std::vector<Value> items;
                for (;;) {
                    QPDFTokenizer::Token next = Next();
                    if (next.getType() == (dict ? T::tt_dict_close : T::tt_array_close)) break;
                    if (next.getType() == T::tt_eof || next.getType() == T::tt_bad) return false;
                    Value item;
                    if (!Read(next, item, depth + 1)) return false;
                    // "N G R" is a reference: three values read as one.
                    if (next.getType() == T::tt_word && next.getValue() == "R" && items.size() >= 2 &&
                        items.back().IsInteger() && items[items.size() - 2].IsInteger()) {
                        items.pop_back();
                        items.back() = Value();
                        continue;
                    }
                    items.push_back(std::move(item));
                }
                if (!dict) {
                    out.items = std::move(items);
                    return true;
                }
                for (size_t i = 0; i + 1 < items.size(); i += 2)
                    if (items[i].kind == Value::kName) out.entries.emplace_back(items[i].name, std::move(items[i + 1]));
                return true;
            }
            case T::tt_eof:
            case T::tt_bad:
                return false;
            default:
                return true;
        }
    }

private:
    std::shared_ptr<BufferInputSource> m_input;
    qpdf_offset_t m_base;
    QPDFTokenizer m_tokenizer;
    int m_tokens = 0;
};

std::string ReadAt(InputSource& file, qpdf_offset_t at, size_t length) {
    std::string bytes(length, '\0');
    file.seek(at, SEEK_SET);
    bytes.resize(file.read(bytes.data(), length));
    return bytes;
}

std::string Number(long double value) {
    if (value >= 1e18L || value <= -1e18L) return std::to_string(static_cast<double>(value));
    return std::to_string(static_cast<long long>(value));
}

class StreamParameters {
public:
    StreamParameters(InputSource& file, std::vector<HOST_BytePatch>& patches) : m_file(file), m_patches(patches) {}

    // The chain of cross-reference sections from the last "startxref".
    std::vector<std::string> CheckXrefChain() {
        m_file.seek(0, SEEK_END);
        const qpdf_offset_t size = m_file.tell();
        const qpdf_offset_t tailLength = static_cast<qpdf_offset_t>(kTailBytes);
        const qpdf_offset_t tailStart = size > tailLength ? size - tailLength : 0;
        const std::string tail = ReadAt(m_file, tailStart, static_cast<size_t>(size - tailStart));
        const size_t at = tail.rfind("startxref");
        if (at == std::string::npos) return m_warnings;
        const char* digits = tail.c_str() + at + 9;
        char* end = nullptr;
        errno = 0;
        const long long first = std::strtoll(digits, &end, 10);
        if (end == digits || errno != 0) return m_warnings;
        std::vector<long long> pending{first};
        std::set<long long> seen;
        while (!pending.empty() && static_cast<int>(seen.size()) < kHOST_MaxXrefSections) {
            const long long offset = pending.back();
            pending.pop_back();
            if (offset < 0 || offset >= size || !seen.insert(offset).second) continue;
            Value dict;
            if (!ReadSection(offset, dict)) continue;
            for (const char* key : {"/XRefStm", "/Prev"}) {
                const Value* next = dict.Get(key);
                if (next && next->IsInteger()) pending.push_back(static_cast<long long>(next->number));
            }
        }
        return m_warnings;
    }

    // The object stream whose object starts at offset.
    std::vector<std::string> CheckObjectStream(qpdf_offset_t offset) {
        m_objectStream = true;
        Value dict;
        ReadSection(offset, dict, kObjectStreamPiece);
        m_objectStream = false;
        return m_warnings;
    }

private:
    // The dictionary of the section at offset (a stream's, or a table's
    // trailer), checked when it is a stream's.
    bool ReadSection(qpdf_offset_t offset, Value& dict, size_t first = kFirstPiece) {
        for (size_t length = first;; length *= 4) {
            const std::string piece = ReadAt(m_file, offset, length);
            PieceReader reader(piece, offset);
            const int outcome = ReadSectionFrom(reader, dict);
            if (outcome >= 0) return outcome == 1;
            if (piece.size() < length || length >= kLongestPiece) return false;
        }
    }

    // 1 read, 0 not a section, -1 cut off by the end of the piece.
    int ReadSectionFrom(PieceReader& reader, Value& dict) {
        using T = QPDFTokenizer;
        QPDFTokenizer::Token token = reader.Next();
        if (token.isWord("xref")) return !m_objectStream && ReadTrailer(reader.Tell(), dict) ? 1 : 0;
        if (token.getType() != T::tt_integer) return token.getType() == T::tt_eof ? -1 : 0;
        const long long number = std::strtoll(token.getRawValue().c_str(), nullptr, 10);
        token = reader.Next();
        if (token.getType() != T::tt_integer) return token.getType() == T::tt_eof ? -1 : 0;
        const long long generation = std::strtoll(token.getRawValue().c_str(), nullptr, 10);
        token = reader.Next();
        if (!token.isWord("obj")) return token.getType() == T::tt_eof ? -1 : 0;
        token = reader.Next();
        if (token.getType() != T::tt_dict_open) return token.getType() == T::tt_eof ? -1 : 0;
        if (!reader.Read(token, dict, 0)) return -1;
        CheckStream(dict, "object " + std::to_string(number) + " " + std::to_string(generation));
        return 1;
    }

    // Past the subsections of a cross-reference table (20 bytes an entry)
    // to its trailer dictionary.
    bool ReadTrailer(qpdf_offset_t at, Value& dict) {
        using T = QPDFTokenizer;
        for (int k = 0; k < kMaxSubsections; ++k) {
            const std::string piece = ReadAt(m_file, at, kFirstPiece);
            PieceReader reader(piece, at);
            QPDFTokenizer::Token token = reader.Next();
            if (token.isWord("trailer")) {
                const qpdf_offset_t from = reader.Tell();
                for (size_t length = kFirstPiece;; length *= 4) {
                    const std::string rest = ReadAt(m_file, from, length);
                    PieceReader trailer(rest, from);
                    token = trailer.Next();
                    if (token.getType() != T::tt_dict_open) return false;
                    if (trailer.Read(token, dict, 0)) return true;
                    if (rest.size() < length || length >= kLongestPiece) return false;
                }
            }
            if (token.getType() != T::tt_integer) return false;
            token = reader.Next();
            if (token.getType() != T::tt_integer) return false;
            const long long count = std::strtoll(token.getRawValue().c_str(), nullptr, 10);
            if (count < 0 || count > (1LL << 40)) return false;
            // The entries start on the line after the subsection's header.
            qpdf_offset_t next = reader.Tell();
            const size_t lineEnd = piece.find_first_of("\r\n", static_cast<size_t>(next - at));
            if (lineEnd == std::string::npos) return false;
            next = at + static_cast<qpdf_offset_t>(lineEnd);
            while (static_cast<size_t>(next - at) < piece.size() &&
                   (piece[static_cast<size_t>(next - at)] == '\r' || piece[static_cast<size_t>(next - at)] == '\n'))
                ++next;
            at = next + static_cast<qpdf_offset_t>(count) * 20;
        }
        return false;
    }

    // A cross-reference stream whose predictor rows are not as wide as its
    // entries is read with rows of that width. An object stream has rows of
    // no set width, but none wider than its data could decode to: wider
    // rows are read as rows of one byte (its data is damaged either way).
    void CheckStream(const Value& dict, const std::string& object) {
        long double entry = 0;
        long double widest = 0;
        if (m_objectStream) {
            const Value* type = dict.Get("/Type");
            if (!type || type->kind != Value::kName || type->name != "/ObjStm") return;
            const Value* length = dict.Get("/Length");
            m_file.seek(0, SEEK_END);
            const long double bytes = length && length->IsInteger() ? length->number
                                                                    : static_cast<long double>(m_file.tell());
            widest = std::max(bytes * kMostInflation, static_cast<long double>(kWidestRowAnyway));
            entry = 1;
        } else {
            const Value* widths = dict.Get("/W");
            if (!widths || widths->kind != Value::kArray) return;
            for (const Value& w : widths->items) {
                if (!w.IsInteger() || w.number < 0 || w.number > 8) return;
                entry += w.number;
            }
            if (entry < 1) return;
            widest = entry;
        }
        const Value* parms = dict.Get("/DecodeParms");
        if (!parms) return;
        std::vector<const Value*> lists;
        if (parms->kind == Value::kDict) lists.push_back(parms);
        for (const Value& item : parms->items)
            if (item.kind == Value::kDict) lists.push_back(&item);
        for (const Value* p : lists) {
            const Value* predictor = p->Get("/Predictor");
            if (!predictor || predictor->kind != Value::kNumber || predictor->number < 2) continue;
            const Value* columns = p->Get("/Columns");
            const Value* colors = p->Get("/Colors");
            const Value* bits = p->Get("/BitsPerComponent");
            auto given = [](const Value* v, long double otherwise) {
                return v && v->kind == Value::kNumber ? v->number : otherwise;
            };
            const long double row = given(columns, 1) * given(colors, 1) * given(bits, 8) / 8;
            if (m_objectStream ? row <= widest : row == entry) continue;
            std::string said, read;
            auto repair = [&](const char* key, const Value* v, long double wanted) {
                if (!v || v->kind != Value::kNumber || v->number == wanted) return;
                const std::string text = Number(wanted);
                said += std::string(said.empty() ? "" : " ") + key + " " + v->name;
                if (text.size() > v->length) return;
                m_patches.push_back({v->at, text + std::string(v->length - text.size(), ' ')});
                read += std::string(read.empty() ? "" : " ") + key + " " + text;
            };
            repair("/Columns", columns, entry);
            repair("/Colors", colors, 1);
            repair("/BitsPerComponent", bits, 8);
            if (said.empty()) continue;
            m_warnings.push_back(m_objectStream
                                     ? "the object stream (" + object + ") gives " + said +
                                           ", rows far wider than its data" +
                                           (read.empty() ? std::string() : ": read with " + read)
                                     : "the cross-reference stream (" + object + ") gives " + said +
                                           " for entries of " + Number(entry) + " bytes" +
                                           (read.empty() ? std::string() : ": read with " + read));
        }
    }

    InputSource& m_file;
    std::vector<HOST_BytePatch>& m_patches;
    std::vector<std::string> m_warnings;
    bool m_objectStream = false;
};

}  // namespace

std::vector<std::string> HOST_CheckXrefStreams(InputSource& file, std::vector<HOST_BytePatch>& patches) {
    std::vector<std::string> warnings;
    try {
        warnings = StreamParameters(file, patches).CheckXrefChain();
    } catch (const std::exception&) {
        // A file that cannot be read here is judged by qpdf's reading.
    }
    file.seek(0, SEEK_SET);
    return warnings;
}

std::vector<std::string> HOST_CheckObjectStreams(QPDF& q, InputSource& file, std::vector<HOST_BytePatch>& patches) {
    std::vector<std::string> warnings;
    try {
        const std::map<QPDFObjGen, QPDFXRefEntry> table = q.getXRefTable();
        std::set<int> streams;
        for (const auto& [id, entry] : table)
            if (entry.getType() == 2) streams.insert(entry.getObjStreamNumber());
        StreamParameters check(file, patches);
        for (int number : streams) {
            const auto found = table.find(QPDFObjGen(number, 0));
            if (found == table.end() || found->second.getType() != 1) continue;
            warnings = check.CheckObjectStream(found->second.getOffset());
        }
    } catch (const std::exception&) {
        // Judged by qpdf's reading, as above.
    }
    file.seek(0, SEEK_SET);
    return warnings;
}
