#include "HOST/HOST_XrefRebuild.h"

#include <qpdf/Pipeline.hh>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <iterator>
#include <map>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Where an object was found: at an offset of the file's top level, or as the
// index-th object of an object stream. `position` orders the finds as the
// file does (an object of an object stream counts at the stream's offset);
// the last find of a number wins, as in a file updated incrementally.
struct Found {
    long long position = 0;
    long long offset = 0;  // top level
    int generation = 0;
    int stream = 0;        // object stream; 0 at the top level
    long long index = 0;
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0'; }

bool IsDelimiter(char c) {
    return c == '(' || c == ')' || c == '<' || c == '>' || c == '[' || c == ']' || c == '{' || c == '}' ||
           c == '/' || c == '%';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads an unsigned decimal number of at most maxDigits digits at i.
bool ReadNumber(const std::string& s, size_t& i, size_t end, int maxDigits, long long& value) {
    size_t start = i;
    value = 0;
    while (i < end && IsDigit(s[i]) && static_cast<int>(i - start) < maxDigits) value = value * 10 + (s[i++] - '0');
    return i > start && (i >= end || !IsDigit(s[i]));
}

// "N G obj" at the start of a line (after blanks), the way a reader's
// reconstruction finds objects; later headers of a number replace earlier ones.
std::map<int, Found> ScanHeaders(const std::string& s) {
    std::map<int, Found> found;
    const size_t n = s.size();
    size_t line = 0;
    while (line < n) {
        size_t i = line;
        while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
        const size_t start = i;
        long long number = 0, generation = 0;
        if (ReadNumber(s, i, n, 10, number) && i < n && (s[i] == ' ' || s[i] == '\t')) {
            while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
            if (ReadNumber(s, i, n, 5, generation) && i < n && (s[i] == ' ' || s[i] == '\t')) {
                while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
                if (s.compare(i, 3, "obj") == 0 && (i + 3 >= n || IsSpace(s[i + 3]) || IsDelimiter(s[i + 3])) &&
                    number > 0 && number <= kHOST_MaxRebuiltObject && generation <= 65535) {
                    Found& f = found[static_cast<int>(number)];
                    f = Found{static_cast<long long>(start), static_cast<long long>(start),
                              static_cast<int>(generation), 0, 0};
                    i += 3;
                }
            }
        }
        while (i < n && s[i] != '\n' && s[i] != '\r') ++i;
        line = i + 1;
    }
    return found;
}

// Collects a stream's decoded data, refusing more than a limit.
class LimitedSink : public Pipeline {
public:
    explicit LimitedSink(size_t limit) : Pipeline("object stream", nullptr), m_limit(limit) {}
    void write(unsigned char const* data, size_t length) override {
        if (length > m_limit - data_.size()) throw std::length_error("object stream too long");
        data_.append(reinterpret_cast<const char*>(data), length);
    }
    void finish() override {}
    std::string data_;

private:
    size_t m_limit;
};

// The objects an object stream holds, in order: the pairs of its table (the
// /First bytes of its decoded data). Empty when the stream cannot be read.
std::vector<long long> ObjectStreamTable(QPDFObjectHandle stream) {
    std::vector<long long> numbers;
    QPDFObjectHandle dict = stream.getDict();
    QPDFObjectHandle n = dict.getKey("/N"), first = dict.getKey("/First");
    if (!n.isInteger() || !first.isInteger() || n.getIntValue() <= 0 || first.getIntValue() <= 0) return numbers;
    LimitedSink sink(kHOST_MaxObjectStreamBytes);
    try {
        if (!stream.pipeStreamData(&sink, 0, qpdf_dl_generalized, true, false)) return numbers;
    } catch (const std::exception&) {
        return numbers;
    }
    const std::string& data = sink.data_;
    const size_t end = std::min(data.size(), static_cast<size_t>(first.getIntValue()));
    size_t i = 0;
    for (long long k = 0; k < n.getIntValue(); ++k) {
        long long number = 0, offset = 0;
        while (i < end && IsSpace(data[i])) ++i;
        if (!ReadNumber(data, i, end, 10, number)) break;
        while (i < end && IsSpace(data[i])) ++i;
        if (!ReadNumber(data, i, end, 20, offset)) break;
        numbers.push_back(number);
    }
    return numbers;
}

bool IsCatalog(QPDFObjectHandle h) {
    return h.isDictionary() && h.getKey("/Type").isNameAndEquals("/Catalog") && h.getKey("/Pages").isDictionary();
}

// A classic cross-reference section of the top-level objects and a trailer
// whose root is a stand-in, appended to the file.
std::string TopLevelSection(const std::map<int, Found>& found, size_t fileSize) {
    std::string out = "\nxref\n";
    char line[64];
    for (const auto& [number, f] : found) {
        std::snprintf(line, sizeof line, "%d 1\n%010lld %05d n \n", number, f.offset, f.generation);
        out += line;
    }
    const auto& [stand, f] = *found.begin();
    out += "trailer\n<< /Size " + std::to_string(found.rbegin()->first + 1) + " /Root " + std::to_string(stand) +
           " " + std::to_string(f.generation) + " R >>\nstartxref\n" + std::to_string(fileSize + 1) + "\n%%EOF\n";
    return out;
}

void PutBytes(std::string& out, unsigned long long value, int width) {
    for (int k = width - 1; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A cross-reference stream of all found objects, appended to the file; its
// dictionary is the trailer, with the given root.
std::string XrefStream(const std::map<int, Found>& found, size_t fileSize, int root, int rootGeneration) {
    const int self = found.rbegin()->first + 1;
    const long long selfOffset = static_cast<long long>(fileSize) + 1;
    std::string data, index;
    int runStart = -1, previous = -1;
    auto closeRun = [&] {
        if (runStart >= 0) index += std::to_string(runStart) + " " + std::to_string(previous - runStart + 1) + " ";
    };
    auto entry = [&](int number, int type, unsigned long long f2, unsigned long long f3) {
        if (number != previous + 1) {
            closeRun();
            runStart = number;
        }
        previous = number;
        PutBytes(data, static_cast<unsigned long long>(type), 1);
        PutBytes(data, f2, 5);
        PutBytes(data, f3, 4);
    };
    for (const auto& [number, f] : found) {
        if (f.stream == 0)
            entry(number, 1, static_cast<unsigned long long>(f.offset), static_cast<unsigned long long>(f.generation));
        else
            entry(number, 2, static_cast<unsigned long long>(f.stream), static_cast<unsigned long long>(f.index));
    }
    entry(self, 1, static_cast<unsigned long long>(selfOffset), 0);
    closeRun();
    index.pop_back();
    return "\n" + std::to_string(self) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(self + 1) +
           " /W [1 5 4] /Index [" + index + "] /Root " + std::to_string(root) + " " + std::to_string(rootGeneration) +
           " R /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
           std::to_string(selfOffset) + "\n%%EOF\n";
}

std::shared_ptr<QPDF> Open(const std::string& name, const std::string& bytes, const std::string& password) {
    auto q = std::make_shared<QPDF>();
    q->setSuppressWarnings(true);
    q->setAttemptRecovery(false);
    q->processMemoryFile(name.c_str(), bytes.data(), bytes.size(), password.c_str());
    return q;
}

}  // namespace

bool HOST_RebuildXref(const std::string& name, const std::string& file, const std::string& password,
                      HOST_RebuiltFile& out) {
    std::map<int, Found> found = ScanHeaders(file);
    if (found.empty()) return false;

    // The top-level objects read through a cross-reference of their own: the
    // object streams among them give the objects they hold, and a catalog
    // may be among them.
    std::map<int, Found> all = found;
    int root = 0, rootGeneration = 0;
    long long rootPosition = -1;
    {
        const std::string first = file + TopLevelSection(found, file.size());
        std::shared_ptr<QPDF> q = Open(name, first, password);
        for (const auto& [number, f] : found) {
            QPDFObjectHandle h;
            try {
                h = q->getObjectByID(number, f.generation);
                if (IsCatalog(h) && f.position > rootPosition) {
                    root = number;
                    rootGeneration = f.generation;
                    rootPosition = f.position;
                }
                if (!h.isStream() || !h.getDict().getKey("/Type").isNameAndEquals("/ObjStm")) continue;
            } catch (const std::exception&) {
                continue;  // what cannot be read is not indexed from here
            }
            const std::vector<long long> held = ObjectStreamTable(h);
            for (size_t k = 0; k < held.size(); ++k) {
                const long long m = held[k];
                if (m <= 0 || m > kHOST_MaxRebuiltObject || m == number) continue;
                auto at = all.find(static_cast<int>(m));
                if (at != all.end() && at->second.position > f.position) continue;
                all[static_cast<int>(m)] = Found{f.position, 0, 0, number, static_cast<long long>(k)};
            }
        }
    }
    // Objects of an object stream that is itself indexed inside another one
    // cannot be read: they are left out.
    for (auto it = all.begin(); it != all.end();) {
        const int stream = it->second.stream;
        const bool unreadable = stream != 0 && (!all.count(stream) || all.at(stream).stream != 0);
        it = unreadable ? all.erase(it) : std::next(it);
    }
    if (all.empty()) return false;

    auto bytes = std::make_shared<std::string>(file);
    const int stand = root ? root : all.begin()->first;
    bytes->append(XrefStream(all, file.size(), stand, root ? rootGeneration : all.begin()->second.generation));
    std::shared_ptr<QPDF> q = Open(name, *bytes, password);
    if (!root) {
        // A catalog kept in an object stream: the last one the file holds.
        QPDFObjectHandle catalog;
        long long best = -1;
        for (const auto& [number, f] : all) {
            if (f.stream == 0 || f.position < best) continue;
            try {
                QPDFObjectHandle h = q->getObjectByID(number, 0);
                if (IsCatalog(h)) {
                    catalog = h;
                    best = f.position;
                }
            } catch (const std::exception&) {
            }
        }
        if (best < 0) return false;
        q->getTrailer().replaceKey("/Root", catalog);
    }
    out.bytes = bytes;
    out.qpdf = q;
    out.objects = all.size();
    out.inObjectStreams = 0;
    for (const auto& [number, f] : all) out.inObjectStreams += f.stream != 0;
    return true;
}
