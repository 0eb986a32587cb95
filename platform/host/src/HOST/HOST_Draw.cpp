#include "HOST/HOST_Draw.h"

#include <fcntl.h>
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <set>
#include <string>
#include <thread>

#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Guard.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_PDModel.h"
#include "WIN32/WIN32_Model.h"

namespace {

const char* const kFormName = "/VornPg";
// Drawing pages are this many units square, from 0 to this width and from
// minus this height to 0, so that poppler's device space at a resolution is
// the page space scaled and flipped with no offset; only the part of the
// page that the bitmap needs is rendered.
constexpr double kPageSide = 1048576.0;
// The contents stream of the drawing pages has this fixed length: it holds
// the caller's matrix and is rewritten in place for each drawing.
constexpr std::size_t kSlotLength = 512;
// Pages are prepared in groups: at least this many, at most this many. Each
// group loads the renderer document again, which costs in proportion to the
// document's length (its cross-reference and page tree) while preparing a
// page costs little: the first group holds the pages a first look shows.
constexpr std::size_t kFirstGroup = 16, kLargestGroup = 1024;
// A document of at most this many pages is prepared whole at its first
// drawing: its pages cost little to prepare, and no later page then waits
// for the renderer document to be loaded again.
constexpr long long kWholeDocument = 64;
// Past this many bytes of prepared pages the copy starts over with only the
// pages drawn from then on, so the memory held stays bounded.
constexpr std::size_t kTailLimit = std::size_t(32) << 20;
// Bases of fewer bytes keep the pages the renderer read between drawings.
constexpr std::size_t kKeepBase = std::size_t(16) << 20;
// At most this many renderer documents per copy (more than one only while a
// cancelled drawing still runs on one).
constexpr std::size_t kMaxViews = 4;

[[noreturn]] void Fail(ASInt32 system, ASInt32 number, const std::string& detail) {
    HOST_Errors::Raise(system, number, detail);
}

std::size_t PageSize() {
    static const std::size_t size = [] {
        long v = sysconf(_SC_PAGESIZE);
        return v > 0 ? static_cast<std::size_t>(v) : std::size_t(4096);
    }();
    return size;
}

std::size_t RoundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

std::string WriteToMemory(QPDF& q) {
    QPDFWriter w(q);
    w.setOutputMemory();
    w.setPreserveEncryption(false);
    w.setObjectStreamMode(qpdf_o_disable);
    w.setCompressStreams(false);
    w.setDecodeLevel(qpdf_dl_none);
    w.setLinearization(false);
    w.write();
    std::shared_ptr<Buffer> b = w.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

std::string Num(double v) {
    if (std::fabs(v) < 1e-9) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.9f", v);
    std::string s(buf);
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string Ref(QPDFObjGen og) { return std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " R"; }

// The offset after the last "startxref" in the last kilobytes of a file.
long long StartXref(const char* tail, std::size_t length) {
    std::string t(tail, length);
    std::size_t at = t.rfind("startxref");
    if (at == std::string::npos) return -1;
    const char* p = t.c_str() + at + 9;
    while (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t' || *p == '\f') ++p;
    if (*p < '0' || *p > '9') return -1;
    char* end = nullptr;
    long long v = std::strtoll(p, &end, 10);
    return v >= 0 ? v : -1;
}

// Lower-left and upper-right of a box array.
bool ReadBox(QPDFObjectHandle box, double out[4]) {
    if (!box.isArray() || box.getArrayNItems() != 4) return false;
    double v[4];
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle n = box.getArrayItem(i);
        if (!n.isNumber()) return false;
        v[i] = n.getNumericValue();
    }
    out[0] = std::min(v[0], v[2]);
    out[1] = std::min(v[1], v[3]);
    out[2] = std::max(v[0], v[2]);
    out[3] = std::max(v[1], v[3]);
    return true;
}

// Finds what in the resources reachable from a page would keep the renderer
// busy almost forever or make it allocate without bound: images with an
// absurd number of samples and tiling patterns whose steps are tiny against
// their cells. Forms, patterns, Type 3 fonts and soft masks bring their own
// resources; each object is looked at once, so cycles end.
class ResourceCheck {
public:
    // The reason the page is refused, or empty.
    std::string Check(QPDFObjectHandle resources) {
        try {
            Resources(resources);
        } catch (std::exception&) {
            // What cannot be read here is left to the renderer, as before.
        }
        return m_reason;
    }

private:
    static constexpr double kMaxSamples = 268435456.0;  // 2^28
    static constexpr double kMinStepRatio = 0.001;

    bool First(QPDFObjectHandle h) {
        if (!h.isIndirect()) return true;
        return m_visited.insert(h.getObjGen()).second;
    }
    void Refuse(const std::string& why) {
        if (m_reason.empty()) m_reason = why;
    }
    static bool Number(QPDFObjectHandle h, double& v) {
        if (!h.isNumber()) return false;
        v = h.getNumericValue();
        return std::isfinite(v);
    }

    void Resources(QPDFObjectHandle res) {
        if (!m_reason.empty() || !res.isDictionary() || !First(res)) return;
        QPDFObjectHandle xobjects = res.getKey("/XObject");
        if (xobjects.isDictionary() && First(xobjects))
            for (auto& item : xobjects.ditems()) XObject(item.second);
        QPDFObjectHandle patterns = res.getKey("/Pattern");
        if (patterns.isDictionary() && First(patterns))
            for (auto& item : patterns.ditems()) Pattern(item.second);
        QPDFObjectHandle states = res.getKey("/ExtGState");
        if (states.isDictionary() && First(states))
            for (auto& item : states.ditems()) {
                QPDFObjectHandle gs = item.second;
                if (!gs.isDictionary() || !First(gs)) continue;
                QPDFObjectHandle mask = gs.getKey("/SMask");
                if (mask.isDictionary()) XObject(mask.getKey("/G"));
            }
        QPDFObjectHandle fonts = res.getKey("/Font");
        if (fonts.isDictionary() && First(fonts))
            for (auto& item : fonts.ditems()) {
                QPDFObjectHandle font = item.second;
                if (font.isDictionary() && First(font) && font.getKey("/Subtype").isNameAndEquals("/Type3"))
                    Resources(font.getKey("/Resources"));
            }
    }

    void XObject(QPDFObjectHandle x) {
        if (!m_reason.empty() || !x.isStream() || !First(x)) return;
        QPDFObjectHandle d = x.getDict();
        QPDFObjectHandle subtype = d.getKey("/Subtype");
        if (subtype.isNameAndEquals("/Image")) {
            Image(d);
            XObject(d.getKey("/SMask"));
            XObject(d.getKey("/Mask"));  // an explicit mask; a colour-key array is skipped
        } else if (subtype.isNameAndEquals("/Form")) {
            Resources(d.getKey("/Resources"));
        }
    }

    void Image(QPDFObjectHandle d) {
        QPDFObjectHandle wh = d.hasKey("/Width") ? d.getKey("/Width") : d.getKey("/W");
        QPDFObjectHandle hh = d.hasKey("/Height") ? d.getKey("/Height") : d.getKey("/H");
        if (!wh.isNumber() || !hh.isNumber()) return;  // the renderer skips such an image
        double w = wh.getNumericValue(), h = hh.getNumericValue();
        if (!std::isfinite(w) || !std::isfinite(h) || w <= 0 || h <= 0 || w * h > kMaxSamples)
            Refuse("an image of " + Num(w) + " x " + Num(h) + " samples");
    }

    void Pattern(QPDFObjectHandle p) {
        if (!m_reason.empty() || !First(p)) return;
        QPDFObjectHandle d = p.isStream() ? p.getDict() : p;
        if (!d.isDictionary()) return;
        QPDFObjectHandle type = d.getKey("/PatternType");
        if (!type.isInteger() || type.getIntValue() != 1) return;
        double box[4], xs = 0, ys = 0;
        if (!ReadBox(d.getKey("/BBox"), box) || !std::isfinite(box[0]) || !std::isfinite(box[1]) ||
            !std::isfinite(box[2]) || !std::isfinite(box[3]) || !(box[2] - box[0] > 0) || !(box[3] - box[1] > 0) ||
            !std::isfinite(box[2] - box[0]) || !std::isfinite(box[3] - box[1]))
            return Refuse("a tiling pattern with a degenerate bounding box");
        if (!Number(d.getKey("/XStep"), xs) || !Number(d.getKey("/YStep"), ys) || xs == 0 || ys == 0 ||
            std::fabs(xs) < (box[2] - box[0]) * kMinStepRatio || std::fabs(ys) < (box[3] - box[1]) * kMinStepRatio)
            return Refuse("a tiling pattern with steps too small for its cell");
        Resources(d.getKey("/Resources"));
    }

    static std::string Num(double v) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", v);
        return buf;
    }

    std::set<QPDFObjGen> m_visited;
    std::string m_reason;
};

// Index of each group in /OCProperties /OCGs (positions survive renumbering).
std::vector<QPDFObjGen> ListOCGs(QPDF& q) {
    std::vector<QPDFObjGen> list;
    // (Keys are looked up in dictionaries only: qpdf records a warning for a
    // key asked of anything else, and a document with warnings is drawn from
    // a written copy rather than from its file.)
    QPDFObjectHandle ocprops = q.getRoot().getKey("/OCProperties");
    if (!ocprops.isDictionary()) return list;
    QPDFObjectHandle ocgs = ocprops.getKey("/OCGs");
    if (ocgs.isArray())
        for (int i = 0; i < ocgs.getArrayNItems(); ++i) list.push_back(ocgs.getArrayItem(i).getObjGen());
    return list;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// The bytes a copy starts from: the document's own file while the host's
// objects are those of the file, else the document written out in full into
// memory. Either way they sit behind a descriptor, so that each renderer
// document maps them without copying, and pages it no longer reads can be
// given back.
struct Base {
    int fd = -1;
    std::size_t length = 0;
    long long startXref = -1;  // the last cross-reference section
    std::string path;          // the file, when the bytes are the file's
    struct stat identity {};
    // A document written out: its bytes, mapped, and the document parsed
    // from them (whose objects have the numbers of the written bytes).
    void* map = nullptr;
    std::shared_ptr<QPDF> own;

    Base() = default;
    Base(const Base&) = delete;
    Base& operator=(const Base&) = delete;
    ~Base() {
        own.reset();
        if (map) munmap(map, length);
        if (fd >= 0) close(fd);
    }

    // False when the file cannot serve (then the document is written out).
    bool OpenFile(const std::string& file) {
        fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        if (fstat(fd, &identity) != 0 || !S_ISREG(identity.st_mode) || identity.st_size <= 0 ||
            static_cast<unsigned long long>(identity.st_size) >= static_cast<unsigned long long>(INT_MAX) / 2)
            return false;
        length = static_cast<std::size_t>(identity.st_size);
        char end[1024];
        std::size_t n = std::min(length, sizeof end);
        ssize_t got = pread(fd, end, n, static_cast<off_t>(length - n));
        if (got != static_cast<ssize_t>(n)) return false;
        startXref = StartXref(end, n);
        if (startXref < 0 || static_cast<std::size_t>(startXref) >= length) return false;
        path = file;
        return true;
    }

    void WriteOut(QPDF& q) {
        std::string bytes = WriteToMemory(q);
        if (bytes.size() >= static_cast<std::size_t>(INT_MAX) / 2)
            Fail(HOST_ErrSysGeneral, HOST_ErrUnsupported, "the document is too large to draw");
        fd = memfd_create("vorn-draw-copy", MFD_CLOEXEC);
        if (fd < 0) Fail(HOST_ErrSysGeneral, HOST_ErrInternal, std::string("no memory file: ") + std::strerror(errno));
        for (std::size_t done = 0; done < bytes.size();) {
            ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) Fail(HOST_ErrSysGeneral, HOST_ErrInternal, std::string("cannot fill a memory file: ") + std::strerror(errno));
            done += static_cast<std::size_t>(w);
        }
        length = bytes.size();
        std::size_t tailStart = length > 1024 ? length - 1024 : 0;
        startXref = StartXref(bytes.data() + tailStart, length - tailStart);
        if (startXref < 0) Fail(HOST_ErrSysGeneral, HOST_ErrInternal, "the written document has no cross-reference");
        bytes = std::string();
        map = mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
        if (map == MAP_FAILED) {
            map = nullptr;
            Fail(HOST_ErrSysGeneral, HOST_ErrInternal, std::string("cannot map a memory file: ") + std::strerror(errno));
        }
        own = std::make_shared<QPDF>();
        own->setSuppressWarnings(true);
        own->processMemoryFile("draw copy", static_cast<const char*>(map), length);
    }
};

// One renderer document over a private mapping of the base with room for the
// copy's update after it. A drawing has the view to itself; the update grows
// as pages are prepared and the renderer document is loaded again then.
struct View {
    std::size_t baseLength = 0;  // the base's bytes, mapped first
    char* mem = nullptr;
    std::size_t reserved = 0;
    std::size_t capacity = 0;  // room for the update
    std::size_t applied = 0;   // update bytes written into mem
    bool stale = false;        // doc was loaded before the last bytes were written
    std::unique_ptr<poppler::document> doc;
    bool busy = false;

    View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    ~View() {
        doc.reset();
        if (mem) munmap(mem, reserved);
    }
    // Gives back the pages of a large base read so far (they are read again
    // from the file or memory file when needed); the update stays. A small
    // base keeps them: it holds little, and reading its pages again would
    // cost a page fault each at every drawing.
    void Release() const {
        if (baseLength < kKeepBase) return;
        std::size_t whole = baseLength / PageSize() * PageSize();
        if (whole) madvise(mem, whole, MADV_DONTNEED);
    }
};

std::shared_ptr<View> MakeView(const std::shared_ptr<const Base>& base, std::size_t updateBytes) {
    auto v = std::make_shared<View>();
    v->baseLength = base->length;
    std::size_t filePart = RoundUp(base->length, PageSize());
    std::size_t room = RoundUp(std::max<std::size_t>(updateBytes * 2, std::size_t(1) << 20), PageSize());
    void* p = mmap(nullptr, filePart + room, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) Fail(HOST_ErrSysGeneral, HOST_ErrNoMemory, "no room to map the document for drawing");
    v->mem = static_cast<char*>(p);
    v->reserved = filePart + room;
    if (mmap(p, filePart, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED, base->fd, 0) == MAP_FAILED)
        Fail(HOST_ErrSysGeneral, HOST_ErrInternal, std::string("cannot map the document for drawing: ") + std::strerror(errno));
    v->capacity = v->reserved - base->length;
    return v;
}

// The copy of one host document that poppler draws from: the base, and an
// update appended to it in sections. Each page drawn becomes, in the update,
// a page of kPageSide units square, with no annotations and no rotation,
// whose contents are the one fixed-length slot stream and whose only resource
// is a form holding the page's own contents and resources, clipped to its
// visible box; the page keeps its transparency group. The catalog shows the
// current layer states and a page tree of the pages prepared. Pages are
// prepared when first drawn, a group at a time, so the first drawing of a
// long document is as quick as of a short one.
struct DrawCopy {
    const QPDF* qpdf = nullptr;
    std::weak_ptr<QPDF> owner;
    bool owned = false;
    ASUns32 changeCount = 0;
    std::shared_ptr<const Base> base;
    QPDF* src = nullptr;                   // objects numbered as in the base
    // src's pages in page order, found as they are drawn; and the host's
    // own when src is a copy written out (null when src is the host itself).
    std::shared_ptr<HOST_PageList> pages;
    std::shared_ptr<HOST_PageList> hostPages;
    // Set when qpdf, reading an irregular page tree of the host whole, mended
    // it: the file then no longer holds what the document does.
    std::shared_ptr<bool> mended = std::make_shared<bool>(false);
    QPDFObjGen root;
    int nextNumber = 1;                    // first object number free in the base and update
    std::string update;
    long long lastXref = -1;               // offset of the latest cross-reference section
    // Bytes at the start of the update that list the base's cross-reference
    // as one binary stream (none when the base's own sections are read).
    std::size_t baseTableLength = 0;
    QPDFObjGen slot;
    // The update's own page tree: one node listing the pages prepared, in
    // the order prepared, which the update's catalog shows. The renderer
    // then reads a tree of the pages drawn, not the document's whole tree.
    QPDFObjGen pagesNode;
    std::vector<QPDFObjGen> listed;        // the node's kids
    std::vector<int> position;             // per page: its place among the kids (-1: none)
    std::size_t slotData = 0;              // offset of the slot's bytes
    std::vector<char> prepared;            // per page, as far as pages were prepared
    std::vector<std::string> refused;      // per page: why it is not drawn (empty: it is)
    std::vector<std::array<double, 4>> visible;  // per page: its visible box (page space)
    std::size_t preparedCount = 0;
    bool layersWritten = false;
    std::set<QPDFObjGen> ocgOff;           // host groups shown off by the update's catalog
    std::vector<std::shared_ptr<View>> views;
};

std::mutex g_mutex;
// The copies by document. Never destroyed: copies left at exit would end
// their qpdf documents after qpdf's own statics.
std::map<ASUns32, std::shared_ptr<DrawCopy>>& g_copies = *new std::map<ASUns32, std::shared_ptr<DrawCopy>>;
bool g_antialias = true;
std::size_t g_copiesMade = 0;
std::size_t g_pagesPrepared = 0;
std::size_t g_binaryTables = 0;

// Appends one section (objects, cross-reference table, trailer) to a copy's update.
class Section {
public:
    explicit Section(DrawCopy& copy) : m_copy(copy) {}
    std::string& Begin(QPDFObjGen og) {
        std::string& out = m_copy.update;
        out += "\n";
        m_entries.push_back({og, m_copy.base->length + out.size()});
        out += std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n";
        return out;
    }
    void End() { m_copy.update += "\nendobj\n"; }
    void Finish() {
        if (m_entries.empty()) return;
        std::sort(m_entries.begin(), m_entries.end(),
                  [](const Entry& a, const Entry& b) { return a.og.getObj() < b.og.getObj(); });
        std::string& out = m_copy.update;
        std::size_t xref = m_copy.base->length + out.size();
        out += "xref\n";
        for (const Entry& e : m_entries) {
            char line[64];
            std::snprintf(line, sizeof line, "%d 1\n%010zu %05d n\r\n", e.og.getObj(), e.offset, e.og.getGen());
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(m_copy.nextNumber) + " /Root " + Ref(m_copy.root) + " /Prev " +
               std::to_string(m_copy.lastXref) + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        m_copy.lastXref = static_cast<long long>(xref);
    }

private:
    struct Entry {
        QPDFObjGen og;
        std::size_t offset;
    };
    DrawCopy& m_copy;
    std::vector<Entry> m_entries;
};

// One entry of a cross-reference: in use at an offset (generation), or free.
// 16 bytes: a long document's table holds one per object.
struct XrefEntry {
    unsigned long long offset = 0;
    int number = 0;
    unsigned gen : 31;
    unsigned used : 1;
};

// Reads a chain of cross-reference tables in text form from the end of a
// file back along the trailers' /Prev, the entries of later sections
// hiding those of earlier ones, as a renderer reads them. False, and
// nothing read, when the chain holds anything else (a cross-reference
// stream, a hybrid trailer, a line that is not an entry of 20 bytes, a loop
// or numbers out of range): the caller then leaves the file's own sections
// to the renderer.
bool ReadTextTables(const char* bytes, std::size_t length, long long startXref, std::vector<XrefEntry>& out) {
    std::vector<XrefEntry> seen;  // in the order read: later sections first
    std::set<long long> visited;
    auto space = [](char c) { return c == ' ' || c == '\r' || c == '\n' || c == '\t' || c == '\f' || c == '\0'; };
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    long long at = startXref;
    while (at >= 0) {
        if (static_cast<unsigned long long>(at) >= length || !visited.insert(at).second || visited.size() > 1000)
            return false;
        std::size_t p = static_cast<std::size_t>(at);
        auto skip = [&] {
            while (p < length && space(bytes[p])) ++p;
        };
        auto number = [&](unsigned long long& v) {
            std::size_t start = p;
            v = 0;
            while (p < length && digit(bytes[p]) && p - start < 12) v = v * 10 + static_cast<unsigned>(bytes[p++] - '0');
            return p > start && p - start < 12;
        };
        auto word = [&](const char* w) {
            std::size_t n = std::strlen(w);
            if (length - p < n || std::memcmp(bytes + p, w, n) != 0) return false;
            p += n;
            return true;
        };
        if (!word("xref")) return false;
        for (;;) {
            skip();
            if (word("trailer")) break;
            unsigned long long first = 0, count = 0;
            if (!number(first)) return false;
            while (p < length && (bytes[p] == ' ' || bytes[p] == '\t')) ++p;
            if (!number(count)) return false;
            while (p < length && (bytes[p] == ' ' || bytes[p] == '\t')) ++p;
            if (p < length && bytes[p] == '\r') ++p;
            if (p < length && bytes[p] == '\n') ++p;
            if (first + count >= static_cast<unsigned long long>(INT_MAX / 2) || count > (length - p) / 20) return false;
            // Room for the section's entries at once (the count is bounded
            // by the bytes left), growing geometrically over many sections.
            const std::size_t need = seen.size() + static_cast<std::size_t>(count);
            if (need > seen.capacity()) seen.reserve(std::max(need, seen.capacity() * 2));
            for (unsigned long long i = 0; i < count; ++i, p += 20) {
                const char* e = bytes + p;
                bool shaped = e[10] == ' ' && e[16] == ' ' && (e[17] == 'n' || e[17] == 'f') && space(e[18]) &&
                              space(e[19]) && e[18] != '\0' && e[19] != '\0';
                unsigned long long offset = 0, gen = 0;
                for (int k = 0; k < 10 && shaped; ++k) {
                    shaped = digit(e[k]);
                    offset = offset * 10 + static_cast<unsigned>(e[k] - '0');
                }
                for (int k = 11; k < 16 && shaped; ++k) {
                    shaped = digit(e[k]);
                    gen = gen * 10 + static_cast<unsigned>(e[k] - '0');
                }
                if (!shaped) return false;
                bool used = e[17] == 'n';
                if (used && offset >= length) return false;
                // A section numbered from 1 whose first entry is the free
                // head of the list (a known writer's slip that readers mend
                // in their own way) is left to the renderer.
                if (i == 0 && first == 1 && !used && gen == 65535) return false;
                seen.push_back({used ? offset : 0, static_cast<int>(first + i), static_cast<unsigned>(gen & 0x7FFFFFFFu), used});
            }
        }
        // The trailer: its /Prev, at the dictionary's own level; a trailer
        // that points to a cross-reference stream as well is not read here.
        skip();
        if (!word("<<")) return false;
        int depth = 1;
        long long prev = -1;
        while (depth > 0) {
            if (p >= length) return false;
            char c = bytes[p];
            if (c == '(') {
                int nest = 0;
                for (; p < length; ++p) {
                    if (bytes[p] == '\\') {
                        ++p;
                    } else if (bytes[p] == '(') {
                        ++nest;
                    } else if (bytes[p] == ')' && --nest == 0) {
                        break;
                    }
                }
                ++p;
            } else if (c == '<' && p + 1 < length && bytes[p + 1] == '<') {
                ++depth;
                p += 2;
            } else if (c == '>' && p + 1 < length && bytes[p + 1] == '>') {
                --depth;
                p += 2;
            } else if (c == '<') {
                while (p < length && bytes[p] != '>') ++p;
                ++p;
            } else if (c == '%') {
                while (p < length && bytes[p] != '\n' && bytes[p] != '\r') ++p;
            } else if (c == '/') {
                std::size_t start = ++p;
                while (p < length && !space(bytes[p]) && !std::strchr("()<>[]{}/%", bytes[p])) ++p;
                std::string name(bytes + start, p - start);
                if (depth == 1 && name == "XRefStm") return false;
                if (depth == 1 && name == "Prev") {
                    skip();
                    unsigned long long v = 0;
                    if (!number(v)) return false;
                    prev = static_cast<long long>(v);
                }
            } else {
                ++p;
            }
        }
        at = prev;
    }
    // The first entry read of each number holds; the rest are older. A file
    // of one section lists its numbers once, in order: it is taken as read.
    auto before = [](const XrefEntry& x, const XrefEntry& y) { return x.number < y.number; };
    if (std::adjacent_find(seen.begin(), seen.end(), [](const XrefEntry& x, const XrefEntry& y) {
            return x.number >= y.number;
        }) == seen.end()) {
        out.swap(seen);
        return true;
    }
    std::stable_sort(seen.begin(), seen.end(), before);
    out.clear();
    out.reserve(seen.size());
    for (const XrefEntry& e : seen)
        if (out.empty() || out.back().number != e.number) out.push_back(e);
    return true;
}

// The base's cross-reference written once, as a binary cross-reference
// stream at the start of the update, without a link to the base's own
// sections; empty when the base's sections are not text tables (see
// ReadTextTables). The renderer reads a table in text form token by token,
// several times slower than a stream of fixed-width entries, and it reads
// the base's sections at every loading of the renderer document (again
// whenever more pages are prepared): loading the copy of a long document
// so costs a fraction of what loading the file itself does.
std::string BaseTable(DrawCopy& copy, std::size_t updateOffset) {
    const Base& base = *copy.base;
    std::vector<XrefEntry> entries;
    {
        const char* bytes = static_cast<const char*>(base.map);
        void* mapped = nullptr;
        if (!bytes) {
            mapped = mmap(nullptr, base.length, PROT_READ, MAP_SHARED, base.fd, 0);
            if (mapped == MAP_FAILED) return std::string();
            bytes = static_cast<const char*>(mapped);
        }
        bool read = ReadTextTables(bytes, base.length, base.startXref, entries);
        if (mapped) munmap(mapped, base.length);
        if (!read) return std::string();
    }
    if (!entries.empty() && entries.back().number >= copy.nextNumber) return std::string();
    const int self = copy.nextNumber++;
    const std::size_t selfOffset = base.length + updateOffset + 1;
    // The stream's own entry comes last (above every number read); it is
    // not added to the entries, which would move them all.
    const XrefEntry selfEntry{selfOffset, self, 0, 1};
    auto entryAt = [&](std::size_t i) -> const XrefEntry& { return i < entries.size() ? entries[i] : selfEntry; };
    const std::size_t total = entries.size() + 1;

    // Entries in runs of object numbers, listed by /Index: the numbers a
    // file uses may be scattered (short gaps are filled with free entries).
    std::vector<std::pair<int, int>> runs;
    unsigned long long most2 = 0, most3 = 0;
    for (std::size_t i = 0; i < total; ++i) {
        const XrefEntry& e = entryAt(i);
        most2 = std::max(most2, e.offset);
        most3 = std::max<unsigned long long>(most3, e.gen);
        if (!runs.empty() && e.number - (runs.back().first + runs.back().second) <= 16)
            runs.back().second = e.number - runs.back().first + 1;
        else
            runs.emplace_back(e.number, 1);
    }
    auto width = [](unsigned long long v) {
        int w = 1;
        while (w < 8 && (v >> (8 * w)) != 0) ++w;
        return w;
    };
    const int w2 = width(most2), w3 = width(most3);
    std::size_t listed = 0;
    for (const auto& run : runs) listed += static_cast<std::size_t>(run.second);
    const std::size_t dataLength = listed * static_cast<std::size_t>(1 + w2 + w3);
    std::string index;
    for (const auto& [first, count] : runs)
        index.append(index.empty() ? "" : " ").append(std::to_string(first)).append(" ").append(std::to_string(count));
    std::string out = "\n" + std::to_string(self) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(self + 1) +
                      " /Index [" + index + "] /W [1 " + std::to_string(w2) + " " + std::to_string(w3) + "] /Root " +
                      Ref(copy.root) + " /Length " + std::to_string(dataLength) + " >>\nstream\n";
    // The entries are written straight after the dictionary, with room for
    // the pages prepared first, so that the update does not move at once.
    out.reserve(out.size() + dataLength + 64 * 1024);
    auto put = [&out](unsigned long long v, int w) {
        for (int k = w - 1; k >= 0; --k) out.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    };
    std::size_t next = 0;
    for (const auto& [first, count] : runs) {
        for (int n = first; n < first + count; ++n) {
            if (next < total && entryAt(next).number == n) {
                const XrefEntry& e = entryAt(next++);
                put(e.used ? 1 : 0, 1);
                put(e.offset, w2);
                put(e.gen, w3);
            } else {
                put(0, 1);
                put(0, w2);
                put(0, w3);
            }
        }
    }
    out += "\nendstream\nendobj\nstartxref\n" + std::to_string(selfOffset) + "\n%%EOF\n";
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_binaryTables;
    return out;
}

// The cross-reference section that the update's first section links to:
// the base's table as a stream where the update begins with one, else the
// base's own last section.
long long FirstXref(const DrawCopy& copy) {
    return copy.baseTableLength ? static_cast<long long>(copy.base->length + 1) : copy.base->startXref;
}

// Starts the update of a new copy.
void StartUpdate(DrawCopy& copy) {
    copy.update = BaseTable(copy, 0);
    copy.baseTableLength = copy.update.size();
    copy.lastXref = FirstXref(copy);
}

std::shared_ptr<DrawCopy> MakeCopy(const HOST_DrawSource& source) {
    auto copy = std::make_shared<DrawCopy>();
    copy->qpdf = source.qpdf;
    copy->owner = source.owner;
    copy->owned = !source.owner.expired();
    copy->changeCount = source.changeCount;
    auto base = std::make_shared<Base>();
    QPDF& host = *source.qpdf;
    bool fromFile = !source.file.empty() && !host.isEncrypted() && !host.anyWarnings() && base->OpenFile(source.file);
    if (fromFile) {
        // The pages are found as they are drawn; a tree that qpdf has to
        // mend on the way no longer matches the file and makes the copy
        // again, written out (see Take).
        copy->src = &host;
        std::shared_ptr<bool> mended = copy->mended;
        copy->pages = std::make_shared<HOST_PageList>(host, [&host, mended] {
            host.updateAllPagesCache();
            host.getAllPages();
            *mended = host.anyWarnings();
        });
    } else {
        base = std::make_shared<Base>();
        base->WriteOut(host);
        copy->src = base->own.get();
        QPDF* src = copy->src;
        copy->pages = std::make_shared<HOST_PageList>(*src, [src] { src->updateAllPagesCache(); });
        // The page tree may have been changed through Cos calls: read it again.
        copy->hostPages = std::make_shared<HOST_PageList>(host, [&host] { host.updateAllPagesCache(); });
        copy->pages->ReadAll();
        copy->hostPages->ReadAll();
    }
    copy->base = base;
    copy->root = copy->src->getRoot().getObjGen();
    // The trailer's /Size of the base (a file read without warnings, or
    // written by qpdf) is above every object number in it.
    QPDFObjectHandle size = copy->src->getTrailer().getKey("/Size");
    long long next = 1;
    if (size.isInteger()) {
        next = std::max(next, size.getIntValue());
    } else {
        std::map<QPDFObjGen, QPDFXRefEntry> table = copy->src->getXRefTable();
        if (!table.empty()) next = table.rbegin()->first.getObj() + 1LL;
    }
    if (next >= INT_MAX / 2) Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, "the document has too many objects to draw");
    copy->nextNumber = static_cast<int>(std::max(next, 1LL));
    StartUpdate(*copy);
    copy->pagesNode = QPDFObjGen(copy->nextNumber++, 0);
    std::lock_guard<std::mutex> lock(g_mutex);
    ++g_copiesMade;
    return copy;
}

// The same base and pages, with an empty update: what a copy starts over
// with when its update has grown past the limit.
std::shared_ptr<DrawCopy> StartOver(const DrawCopy& old) {
    auto copy = std::make_shared<DrawCopy>();
    copy->qpdf = old.qpdf;
    copy->owner = old.owner;
    copy->owned = old.owned;
    copy->changeCount = old.changeCount;
    copy->base = old.base;
    copy->src = old.src;
    copy->pages = old.pages;
    copy->mended = old.mended;
    copy->hostPages = old.hostPages;
    copy->root = old.root;
    copy->pagesNode = old.pagesNode;
    copy->nextNumber = old.nextNumber;
    copy->update = old.update.substr(0, old.baseTableLength);
    copy->baseTableLength = old.baseTableLength;
    copy->lastXref = FirstXref(*copy);
    return copy;
}

// The page's contents as one stream: a single stream keeps its encoded bytes
// and filters; several are decoded and joined.
void PageContents(QPDFPageObjectHelper& page, std::string& data, std::string& filters) {
    QPDFObjectHandle contents = page.getObjectHandle().getKey("/Contents");
    if (contents.isStream()) {
        try {
            std::shared_ptr<Buffer> raw = contents.getRawStreamData();
            QPDFObjectHandle d = contents.getDict();
            QPDFObjectHandle filter = d.getKey("/Filter"), parms = d.getKey("/DecodeParms");
            std::string f;
            if (!filter.isNull()) f += " /Filter " + filter.unparse();
            if (!parms.isNull()) f += " /DecodeParms " + parms.unparse();
            data.clear();
            if (raw && raw->getSize()) data.assign(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
            filters = f;
            return;
        } catch (std::exception&) {
            // Read it decoded below.
        }
    }
    data.clear();
    filters.clear();
    if (contents.isNull()) return;
    Pl_Buffer buffer("page contents");
    try {
        page.pipeContents(&buffer);
    } catch (std::exception&) {
        // Unreadable contents draw nothing.
        return;
    }
    std::shared_ptr<Buffer> bytes = buffer.getBufferSharedPointer();
    if (bytes && bytes->getSize()) data.assign(reinterpret_cast<const char*>(bytes->getBuffer()), bytes->getSize());
}

// Prepares the pages from first on that are not yet, count of them at most.
void PreparePages(DrawCopy& copy, std::size_t first, std::size_t count) {
    Section section(copy);
    if (copy.slotData == 0) {
        copy.slot = QPDFObjGen(copy.nextNumber++, 0);
        std::string& out = section.Begin(copy.slot);
        out += "<< /Length " + std::to_string(kSlotLength) + " >>\nstream\n";
        copy.slotData = copy.base->length + out.size();
        out.append(kSlotLength, ' ');
        out += "\nendstream";
        section.End();
    }
    const std::string side = Num(kPageSide);
    std::string data, filters;
    for (std::size_t i = first; i < first + count; ++i) {
        QPDFObjectHandle dict = copy.pages->At(static_cast<long long>(i));
        if (!dict.isDictionary()) break;
        if (copy.prepared.size() <= i) {
            copy.prepared.resize(i + 1, 0);
            copy.refused.resize(i + 1);
            copy.visible.resize(i + 1);
            copy.position.resize(i + 1, -1);
        }
        if (copy.prepared[i]) continue;
        QPDFPageObjectHelper page(dict);
        double media[4] = {0, 0, 612, 792}, crop[4];
        ReadBox(page.getMediaBox(), media);
        if (!ReadBox(page.getAttribute("/CropBox", false), crop)) std::copy(media, media + 4, crop);
        // The visible part: the crop box within the media box.
        double bbox[4] = {std::max(crop[0], media[0]), std::max(crop[1], media[1]), std::min(crop[2], media[2]),
                          std::min(crop[3], media[3])};
        if (bbox[2] < bbox[0]) bbox[2] = bbox[0];
        if (bbox[3] < bbox[1]) bbox[3] = bbox[1];
        copy.visible[i] = {bbox[0], bbox[1], bbox[2], bbox[3]};
        QPDFObjectHandle resources = page.getAttribute("/Resources", false);
        copy.refused[i] = ResourceCheck().Check(resources);
        PageContents(page, data, filters);

        QPDFObjGen form(copy.nextNumber++, 0);
        std::string& out = section.Begin(form);
        out += "<< /Type /XObject /Subtype /Form /BBox [";
        for (int k = 0; k < 4; ++k) out.append(k ? " " : "").append(Num(bbox[k]));
        out += "]";
        if (resources.isDictionary()) out += " /Resources " + resources.unparse();
        out += filters + " /Length " + std::to_string(data.size()) + " >>\nstream\n";
        out += data;
        out += "\nendstream";
        section.End();

        section.Begin(dict.getObjGen());
        out += "<< /Type /Page /Parent " + Ref(copy.pagesNode);
        out += " /MediaBox [0 -" + side + " " + side + " 0] /CropBox [0 -" + side + " " + side +
               " 0] /Rotate 0 /Resources << /XObject << " + kFormName + " " + Ref(form) + " >> >> /Contents " +
               Ref(copy.slot);
        // The page is drawn as a page: its transparency group stays on it.
        QPDFObjectHandle group = dict.getKey("/Group");
        if (group.isDictionary()) out += " /Group " + group.unparse();
        out += " >>";
        section.End();
        copy.prepared[i] = 1;
        copy.position[i] = static_cast<int>(copy.listed.size());
        copy.listed.push_back(dict.getObjGen());
        ++copy.preparedCount;
        ++g_pagesPrepared;
    }
    std::string& node = section.Begin(copy.pagesNode);
    node += "<< /Type /Pages /Count " + std::to_string(copy.listed.size()) + " /Kids [";
    for (std::size_t k = 0; k < copy.listed.size(); ++k) node.append(k ? " " : "").append(Ref(copy.listed[k]));
    node += "] >>";
    section.End();
    section.Finish();
}

// Shows the given layer states in the update's catalog (the default
// configuration shows exactly the groups that are on); the catalog also
// shows the update's page tree and loses its form and opening action, which
// drawing page contents never needs.
void WriteLayers(DrawCopy& copy, QPDF& host, const std::set<QPDFObjGen>& off) {
    std::vector<QPDFObjGen> hostOCGs = ListOCGs(host);
    std::set<std::size_t> offPositions;
    for (std::size_t i = 0; i < hostOCGs.size(); ++i)
        if (off.count(hostOCGs[i])) offPositions.insert(i);
    QPDFObjectHandle root = copy.src->getRoot();
    QPDFObjectHandle rootCopy = root.shallowCopy();
    rootCopy.removeKey("/Pages");
    rootCopy.removeKey("/AcroForm");
    rootCopy.removeKey("/OpenAction");
    Section section(copy);
    QPDFObjectHandle ocprops = root.getKey("/OCProperties");
    if (ocprops.isDictionary()) {
        QPDFObjectHandle oc = ocprops.shallowCopy();
        QPDFObjectHandle ocgs = oc.getKey("/OCGs");
        QPDFObjectHandle on = QPDFObjectHandle::newArray(), offs = QPDFObjectHandle::newArray();
        if (ocgs.isArray())
            for (int i = 0; i < ocgs.getArrayNItems(); ++i)
                (offPositions.count(static_cast<std::size_t>(i)) ? offs : on).appendItem(ocgs.getArrayItem(i));
        QPDFObjectHandle d = QPDFObjectHandle::newDictionary();
        d.replaceKey("/BaseState", QPDFObjectHandle::newName("/ON"));
        d.replaceKey("/ON", on);
        d.replaceKey("/OFF", offs);
        oc.replaceKey("/D", d);
        oc.removeKey("/Configs");
        if (ocprops.isIndirect()) {
            section.Begin(ocprops.getObjGen()) += oc.unparse();
            section.End();
        } else {
            rootCopy.replaceKey("/OCProperties", oc);
        }
    }
    // The catalog shows the update's page tree (see DrawCopy::pagesNode).
    std::string text = rootCopy.unparse();
    std::size_t end = text.rfind(">>");
    if (end == std::string::npos) Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, "the catalog is not a dictionary");
    text.insert(end, "/Pages " + Ref(copy.pagesNode) + " ");
    section.Begin(copy.root) += text;
    section.End();
    section.Finish();
    copy.ocgOff = off;
    copy.layersWritten = true;
}

void QuietPoppler(const std::string&, void*) {}

// A fraction p / q (q > 0, lowest terms).
struct Ratio {
    long long p = 0, q = 1;

    // The simplest fraction within two units of a 16.16 fixed value (callers
    // that compute a matrix in steps lose a unit or so on the way).
    static Ratio FromFixed(ASFixed v) {
        long long n = v;
        bool negative = n < 0;
        if (negative) n = -n;
        Ratio r = n <= 2 ? Ratio{0, 1} : Simplest(n - 2, 65536, n + 2, 65536, 0);
        if (negative) r.p = -r.p;
        return r;
    }
    // The simplest fraction in [a/b, c/d], 0 <= a/b <= c/d.
    static Ratio Simplest(long long a, long long b, long long c, long long d, int depth) {
        long long whole = a / b;
        if (whole * b == a) return {whole, 1};
        if ((whole + 1) * d <= c || depth > 60) return {whole + 1, 1};
        Ratio t = Simplest(d, c - whole * d, b, a - whole * b, depth + 1);
        return {whole * t.p + t.q, t.p};
    }
    static Ratio Make(long long p, long long q) {
        if (q < 0) {
            p = -p;
            q = -q;
        }
        long long g = std::gcd(p < 0 ? -p : p, q);
        return g > 1 ? Ratio{p / g, q / g} : Ratio{p, q};
    }
    Ratio Abs() const { return {p < 0 ? -p : p, q}; }
    Ratio Negated() const { return {-p, q}; }
    Ratio Over(const Ratio& o) const { return Make(p * o.q, q * o.p); }
    Ratio Times(long long n) const { return Make(p * n, q); }
    double Value() const { return static_cast<double>(p) / static_cast<double>(q); }
    // Exact decimal text where there is one of few digits, else the nearest double.
    std::string Text() const {
        long long rest = q;
        int twos = 0, fives = 0;
        while (rest % 2 == 0) rest /= 2, ++twos;
        while (rest % 5 == 0) rest /= 5, ++fives;
        int digits = std::max(twos, fives);
        if (rest != 1 || digits > 15) {
            char buf[40];
            std::snprintf(buf, sizeof buf, "%.17g", Value());
            return buf;
        }
        __int128 scale = 1;
        for (int i = 0; i < digits; ++i) scale *= 10;
        __int128 n = static_cast<__int128>(p) * (scale / q);
        bool negative = n < 0;
        if (negative) n = -n;
        std::string whole = std::to_string(static_cast<long long>(n / scale));
        std::string frac;
        for (__int128 f = n % scale, s = scale / 10; s > 0; s /= 10) frac += static_cast<char>('0' + static_cast<int>(f / s % 10));
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
        return (negative ? "-" : "") + whole + (frac.empty() ? "" : "." + frac);
    }
};

// A rendering on one view, over white or over black paper. It runs beside
// the caller when the caller polls a cancel procedure; a cancelled caller
// abandons it, and the rendering then gives the view back when it ends.
// Finished workers are joined by the next drawing and at exit.
struct RenderJob {
    std::shared_ptr<View> view;
    std::string slot;     // the slot's bytes for this drawing
    std::size_t slotData = 0;
    int pageNumber = 0;
    double xres = 72, yres = 72;
    int x = 0, y = 0, w = 0, h = 0;
    bool antialias = true;
    bool overBlack = false;  // this run renders over black paper
    bool grey = false;       // grey levels, one byte a pixel (else 32-bit colour)
    poppler::image white, black;
    std::exception_ptr error;
    bool failed = false;
    bool done = false;
    bool abandoned = false;  // the caller stopped waiting: the run gives the view back
    std::mutex mutex;
    std::condition_variable cv;

    void Run() {
        try {
            View& v = *view;
            const std::size_t baseLength = v.baseLength;
            if (v.stale) {
                v.doc.reset();
                v.stale = false;
            }
            if (!v.doc)
                v.doc.reset(poppler::document::load_from_raw_data(v.mem, static_cast<int>(baseLength + v.applied)));
            std::memcpy(v.mem + slotData, slot.data(), slot.size());
            std::unique_ptr<poppler::page> page(v.doc ? v.doc->create_page(pageNumber) : nullptr);
            if (!page) {
                failed = true;
            } else {
                poppler::page_renderer r;
                r.set_render_hint(poppler::page_renderer::antialiasing, antialias);
                r.set_render_hint(poppler::page_renderer::text_antialiasing, antialias);
                r.set_image_format(grey ? poppler::image::format_gray8 : poppler::image::format_argb32);
                r.set_paper_color(overBlack ? 0xFF000000 : 0xFFFFFFFF);
                (overBlack ? black : white) = r.render_page(page.get(), xres, yres, x, y, w, h);
            }
        } catch (...) {
            error = std::current_exception();
        }
        bool giveBack;
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
            giveBack = abandoned;
            cv.notify_all();
        }
        if (giveBack) GiveBack(view);
    }

    // Gives the view back to the copy's pool (with the base's pages read so far).
    static void GiveBack(const std::shared_ptr<View>& v) {
        v->Release();
        std::lock_guard<std::mutex> lock(g_mutex);
        v->busy = false;
    }
};

class Workers {
public:
    ~Workers() {
        for (auto& entry : m_threads)
            if (entry.first.joinable()) entry.first.join();
    }
    void Add(std::thread t, std::shared_ptr<RenderJob> job) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_threads.emplace_back(std::move(t), std::move(job));
    }
    // Joins the threads whose jobs have finished.
    void Reap() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_threads.begin(); it != m_threads.end();) {
            bool done;
            {
                std::lock_guard<std::mutex> jl(it->second->mutex);
                done = it->second->done;
            }
            if (done) {
                it->first.join();
                it = m_threads.erase(it);
            } else {
                ++it;
            }
        }
    }

private:
    std::mutex m_mutex;
    std::list<std::pair<std::thread, std::shared_ptr<RenderJob>>> m_threads;
};

Workers& GetWorkers() {
    static Workers workers;
    return workers;
}

bool CopyServes(const DrawCopy& copy, const HOST_DrawSource& source) {
    if (copy.qpdf != source.qpdf || copy.owned == source.owner.expired()) return false;
    if (copy.base->path.empty()) return copy.changeCount == source.changeCount;
    // A copy over the file serves while the file is the one mapped and the
    // document still holds what the file holds (layer states aside).
    if (source.file != copy.base->path) return false;
    struct stat now {};
    return ::stat(source.file.c_str(), &now) == 0 && SameFile(now, copy.base->identity);
}

// What a drawing needs from the cache: the copy with the page prepared and
// the layer states shown, and a view taken for the drawing.
struct Taken {
    std::shared_ptr<View> view;
    std::size_t slotData = 0;
    std::size_t index = 0;
    int pageNumber = 0;               // the page's place in the update's page tree
    std::array<double, 4> visible{};  // the page's visible box
};

// Takes a view for drawing page pageIndex (or the page whose host object is
// pageObj, when pageIndex is negative); false when every view is busy.
bool Take(const HOST_DrawSource& source, int pageIndex, QPDFObjGen pageObj, Taken& taken) {
    std::unique_lock<std::mutex> lock(g_mutex);
    // Copies of documents that are gone are dropped.
    for (auto e = g_copies.begin(); e != g_copies.end();)
        e = e->second->owned && e->second->owner.expired() ? g_copies.erase(e) : std::next(e);
    std::shared_ptr<DrawCopy> copy;
    auto it = g_copies.find(source.docKey);
    if (it != g_copies.end() && CopyServes(*it->second, source)) copy = it->second;
    if (!copy) {
        g_copies.erase(source.docKey);
        lock.unlock();
        copy = MakeCopy(source);
        lock.lock();
        g_copies[source.docKey] = copy;
    }

    long long at = pageIndex;
    if (pageIndex < 0) at = (copy->hostPages ? *copy->hostPages : *copy->pages).IndexOf(pageObj);
    bool found = at >= 0 && copy->pages->At(at).isDictionary();
    if (*copy->mended) {
        // The page tree was not regular: qpdf read it whole and mended it,
        // so the file no longer holds what the document does.
        lock.unlock();
        copy = MakeCopy(source);
        lock.lock();
        g_copies[source.docKey] = copy;
        if (pageIndex < 0) at = (copy->hostPages ? *copy->hostPages : *copy->pages).IndexOf(pageObj);
        found = at >= 0 && copy->pages->At(at).isDictionary();
    }
    if (!found || (copy->hostPages && copy->hostPages->Count() != copy->pages->Count()))
        Fail(HOST_ErrSysPDDoc, HOST_ErrPDBadPage, "no such page");
    const std::size_t index = static_cast<std::size_t>(at);

    std::set<QPDFObjGen> off(source.ocgOff.begin(), source.ocgOff.end());
    bool prepared = index < copy->prepared.size() && copy->prepared[index];
    if (!prepared || !copy->layersWritten || copy->ocgOff != off) {
        if (copy->update.size() > kTailLimit) {
            copy = StartOver(*copy);
            g_copies[source.docKey] = copy;
        }
        if (!prepared) {
            const long long count = copy->pages->Count();
            if (copy->preparedCount == 0 && count > 0 && count <= kWholeDocument)
                PreparePages(*copy, 0, static_cast<std::size_t>(count));
            else
                PreparePages(*copy, index, std::min(kLargestGroup, std::max(kFirstGroup, copy->preparedCount)));
        }
        if (!copy->layersWritten || copy->ocgOff != off) WriteLayers(*copy, *source.qpdf, off);
    }
    // Pages whose resources would hang the renderer are refused before it runs.
    if (!copy->refused[index].empty())
        Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, "the page cannot be drawn: " + copy->refused[index]);
    if (copy->base->length + copy->update.size() >= static_cast<std::size_t>(INT_MAX))
        Fail(HOST_ErrSysGeneral, HOST_ErrUnsupported, "the document is too large to draw");

    std::shared_ptr<View> view;
    for (auto v = copy->views.begin(); v != copy->views.end() && !view;) {
        if ((*v)->busy) {
            ++v;
        } else if ((*v)->capacity < copy->update.size()) {
            v = copy->views.erase(v);  // too small for the update: made again below
        } else {
            view = *v;
        }
    }
    if (!view) {
        if (copy->views.size() >= kMaxViews) return false;
        view = MakeView(copy->base, copy->update.size());
        copy->views.push_back(view);
    }
    view->busy = true;
    taken.view = view;
    // The view is this drawing's alone now: the update's new bytes go
    // straight into it.
    if (view->applied < copy->update.size()) {
        std::memcpy(view->mem + view->baseLength + view->applied, copy->update.data() + view->applied,
                    copy->update.size() - view->applied);
        view->applied = copy->update.size();
        view->stale = true;
    }
    taken.slotData = copy->slotData;
    taken.index = index;
    taken.pageNumber = copy->position[index];
    taken.visible = copy->visible[index];
    return true;
}

// One channel of a drawing laid over what the bitmap holds, from the
// channel drawn over white and over black paper. Over black the channel is
// a*C, over white a*C + (1 - a)*255: the pixel shows (white - black) / 255
// of what lies beneath.
std::uint8_t LayOver(unsigned white, unsigned black, unsigned beneath) {
    const unsigned through = white > black ? white - black : 0;
    return static_cast<std::uint8_t>(std::min(black + (through * beneath + 127) / 255, 255u));
}

// Whether every pixel of a row is white (the byte that Windows ignores aside).
bool RowIsWhite(const std::uint32_t* __restrict row, std::size_t n) {
    std::uint32_t all = 0xFFFFFFFFu;
    for (std::size_t x = 0; x < n; ++x) all &= row[x];
    return (all & 0x00FFFFFFu) == 0x00FFFFFFu;
}

// Copies a row of the drawing into the bitmap, keeping the byte that Windows ignores.
void CopyRow(std::uint32_t* __restrict out, const std::uint32_t* __restrict from, std::size_t n) {
    for (std::size_t x = 0; x < n; ++x) out[x] = (out[x] & 0xFF000000u) | (from[x] & 0x00FFFFFFu);
}

// Writes a row of the drawing into pixels that hold nothing yet, with the
// byte that Windows ignores given.
void CopyRowOnto(std::uint32_t* __restrict out, std::uint32_t ignored, const std::uint32_t* __restrict from,
                 std::size_t n) {
    for (std::size_t x = 0; x < n; ++x) out[x] = ignored | (from[x] & 0x00FFFFFFu);
}

// A deferred fill taken from the bitmap drawn into: whatever way the drawing
// ends, every pixel it did not write gets the fill.
struct PendingFill {
    bool taken = false;
    bool written = false;
    std::uint32_t pixel = 0;
    const WIN32_PixelAccess* px = nullptr;

    PendingFill() = default;
    PendingFill(const PendingFill&) = delete;
    PendingFill& operator=(const PendingFill&) = delete;
    ~PendingFill() {
        if (taken && !written && px) WriteAll();
    }
    void Fill(int x0, int y0, int x1, int y1) const {
        for (int y = y0; y < y1; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(px->Row(y));
            std::fill(row + x0, row + x1, pixel);
        }
    }
    void WriteAll() {
        Fill(0, 0, px->width, px->height);
        written = true;
    }
    // Every pixel outside the rectangle.
    void WriteAround(int x, int y, int w, int h) const {
        Fill(0, 0, px->width, y);
        Fill(0, y + h, px->width, px->height);
        Fill(0, y, x, y + h);
        Fill(x + w, y, px->width, y + h);
    }
};

void Draw(const HOST_DrawSource& source, int pageIndex, QPDFObjGen pageObj, const PDDrawParamsRec& params) {
    static const bool once = [] {
        poppler::set_debug_error_function(&QuietPoppler, nullptr);
        return true;
    }();
    (void)once;
    if (!source.qpdf) Fail(HOST_ErrSysGeneral, HOST_ErrBadHandle, "no document to draw");
    if (params.size < sizeof(PDDrawParamsRec)) Fail(HOST_ErrSysGeneral, HOST_ErrBadParameter, "draw parameters too small");

    // A bitmap whose white fill was deferred (a page image just cleared for
    // drawing) is taken as it will be: the drawing writes each of its pixels
    // once, the fill where nothing is drawn, instead of the fill, a test that
    // it is white and the copy.
    // The fill is taken before the pixels are asked for: asking for them
    // writes a fill still deferred (only 32-bit bitmaps defer one).
    // An 8-bit bitmap gets the drawing's grey levels, drawn in grey.
    // The pixels first: the pending fill writes through them when it ends,
    // so they must outlive it (a drawing cancelled or failed on the way).
    const HBITMAP bitmap = WIN32_GetSelectedBitmap(params.displayContext);
    WIN32_PixelAccess px;
    PendingFill fill;
    fill.taken = WIN32_TakeDeferredFill(bitmap, fill.pixel);
    if (!WIN32_GetBitmapPixels(bitmap, px))
        Fail(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the device context has no bitmap to draw into");
    fill.px = &px;
    if (px.bitsPerPixel != 32 && px.bitsPerPixel != 8)
        Fail(HOST_ErrSysGeneral, HOST_ErrUnsupported, "only 8-bit and 32-bit bitmaps are drawn into");
    const bool grey = px.bitsPerPixel == 8;
    if (fill.taken && (fill.pixel & 0x00FFFFFFu) != 0x00FFFFFFu) fill.WriteAll();  // not white: filled as it was
    if (px.width > kPageSide || px.height > kPageSide)
        Fail(HOST_ErrSysGeneral, HOST_ErrUnsupported, "the bitmap is too large to draw into");

    // The caller's procedure: what it throws leaves the host unchanged.
    auto cancelled = [&] {
        return params.cancelProc && HOST_CallOut([&] { return params.cancelProc(params.cancelProcClientData); });
    };
    if (cancelled()) return;

    // The copy for poppler and a view of it; the copy is made again only when
    // the document changed, pages are prepared when first drawn.
    Taken taken;
    for (;;) {
        bool got = false;
        try {
            got = Take(source, pageIndex, pageObj, taken);
        } catch (HOST_Exception&) {
            throw;
        } catch (std::exception& e) {
            Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, std::string("cannot prepare the document for drawing: ") + e.what());
        }
        if (got) break;
        // Every view is still busy with cancelled drawings.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (cancelled()) return;
    }
    struct Giveback {
        std::shared_ptr<View> view;
        ~Giveback() {
            if (view) RenderJob::GiveBack(view);
        }
    } giveback{taken.view};

    // Page space to pixels: the caller's matrix. Poppler's device space for
    // the drawing page at 72 dpi flips y, so the contents get the matrix
    // followed by that flip.
    double m[6];
    for (int i = 0; i < 6; ++i) m[i] = params.matrix[i] / 65536.0;
    const int W = px.width, H = px.height;
    auto toPixel = [&](double x, double y, double& u, double& v) {
        u = m[0] * x + m[2] * y + m[4];
        v = m[1] * x + m[3] * y + m[5];
    };
    const ASFixedRect& ur = params.updateRect;
    double ux0 = ur.left / 65536.0, uy1 = ur.top / 65536.0, ux1 = ur.right / 65536.0, uy0 = ur.bottom / 65536.0;
    if (ux1 < ux0) std::swap(ux0, ux1);
    if (uy1 < uy0) std::swap(uy0, uy1);
    // Fixed point ends at 32767: a bound at the end of the range on its own
    // side stands for a page coordinate beyond it, so the rectangle is open
    // there (the bitmap still cuts the drawing).
    constexpr double kOpen = 1e9;
    if (ux0 <= ASFixedMin / 65536.0) ux0 = -kOpen;
    if (uy0 <= ASFixedMin / 65536.0) uy0 = -kOpen;
    if (ux1 >= ASFixedMax / 65536.0) ux1 = kOpen;
    if (uy1 >= ASFixedMax / 65536.0) uy1 = kOpen;
    // The pixel-space box of a rectangle's four corners.
    auto pixelBox = [&](double x0, double y0, double x1, double y1, double& u0, double& v0, double& u1, double& v1) {
        u0 = v0 = 1e300;
        u1 = v1 = -1e300;
        for (double cx : {x0, x1})
            for (double cy : {y0, y1}) {
                double u, v;
                toPixel(cx, cy, u, v);
                u0 = std::min(u0, u);
                u1 = std::max(u1, u);
                v0 = std::min(v0, v);
                v1 = std::max(v1, v);
            }
    };
    double minU, minV, maxU, maxV;
    pixelBox(ux0, uy0, ux1, uy1, minU, minV, maxU, maxV);
    // Pixels whose centres lie inside the update rectangle's image. Where an
    // edge of the page's visible box lies within the rectangle, the pixels
    // that the edge cuts through are drawn as well, as the renderer draws
    // them on its own pages: its clip to the visible box keeps the part of
    // the page they hold (a page whose size is not a whole number of pixels
    // would else lose its last row or column).
    auto firstPixel = [](double lo) { return std::ceil(lo - 0.5); };
    double sx0 = firstPixel(minU), sx1 = firstPixel(maxU), sy0 = firstPixel(minV), sy1 = firstPixel(maxV);
    const bool rectilinear = (m[1] == 0 && m[2] == 0) || (m[0] == 0 && m[3] == 0);
    if (rectilinear) {
        const std::array<double, 4>& vb = taken.visible;
        double pu0, pv0, pu1, pv1;
        pixelBox(vb[0], vb[1], vb[2], vb[3], pu0, pv0, pu1, pv1);
        constexpr double e = 1e-6;
        if (pu0 >= minU - e && pu0 < maxU) sx0 = std::min(sx0, std::floor(pu0));
        if (pu1 <= maxU + e && pu1 > minU) sx1 = std::max(sx1, std::ceil(pu1));
        if (pv0 >= minV - e && pv0 < maxV) sy0 = std::min(sy0, std::floor(pv0));
        if (pv1 <= maxV + e && pv1 > minV) sy1 = std::max(sy1, std::ceil(pv1));
    }
    sx0 = std::max(0.0, sx0);
    sy0 = std::max(0.0, sy0);
    sx1 = std::min<double>(W, sx1);
    sy1 = std::min<double>(H, sy1);
    if (!(sx1 > sx0) || !(sy1 > sy0)) return;
    const int x0 = static_cast<int>(sx0), y0 = static_cast<int>(sy0);
    const int w = static_cast<int>(sx1) - x0, h = static_cast<int>(sy1) - y0;

    // Poppler's device space at a resolution of 72 kx by 72 ky dpi is the
    // drawing page's space scaled by (kx, -ky); the contents get the matrix
    // divided by that. The scales come from the matrix itself, so that a
    // matrix that poppler would make for a page at some resolution gives
    // poppler's own numbers (each matrix entry is read as the simplest
    // fraction that its fixed-point value stands for, and the quotients are
    // written exactly where they have a finite decimal form): text and edges
    // then fall on the same pixels as when poppler draws the page itself.
    Ratio f[6];
    for (int i = 0; i < 6; ++i) f[i] = Ratio::FromFixed(params.matrix[i]);
    Ratio kx{1, 1}, ky{1, 1};
    if (f[1].p == 0 && f[2].p == 0 && f[0].p != 0 && f[3].p != 0) {
        kx = f[0].Abs();
        ky = f[3].Abs();
    } else if (f[0].p == 0 && f[3].p == 0 && f[1].p != 0 && f[2].p != 0) {
        kx = f[2].Abs();
        ky = f[1].Abs();
    }
    if (kPageSide * kx.Value() < W || kPageSide * ky.Value() < H) kx = ky = Ratio{1, 1};
    std::string contents = "q";
    for (const Ratio& v : {f[0].Over(kx), f[1].Negated().Over(ky), f[2].Over(kx), f[3].Negated().Over(ky),
                           f[4].Over(kx), f[5].Negated().Over(ky)})
        contents.append(" ").append(v.Text());
    contents.append(" cm");
    if (!rectilinear) {
        for (double v : {ux0, uy0, ux1 - ux0, uy1 - uy0}) contents.append(" ").append(Num(v));
        contents.append(" re W n");
    }
    contents.append(" ").append(kFormName).append(" Do Q");
    if (contents.size() > kSlotLength) Fail(HOST_ErrSysGeneral, HOST_ErrBadParameter, "the drawing matrix cannot be written");
    contents.resize(kSlotLength, ' ');

    auto job = std::make_shared<RenderJob>();
    job->view = taken.view;
    job->slot = std::move(contents);
    job->slotData = taken.slotData;
    job->pageNumber = taken.pageNumber;
    job->xres = kx.Times(72).Value();  // exact when 72 kx is a whole number
    job->yres = ky.Times(72).Value();
    job->x = x0;
    job->y = y0;
    job->w = w;
    job->h = h;
    job->antialias = HOST_Draw::GetAntialiasing();
    job->grey = grey;

    // Runs the job on this thread, or beside it while the cancel procedure
    // is polled; false when the drawing was cancelled (the job then gives
    // the view back when it ends).
    Workers& workers = GetWorkers();
    auto render = [&](bool overBlack) {
        job->overBlack = overBlack;
        job->done = false;
        workers.Reap();
        if (!params.cancelProc) {
            job->Run();
        } else {
            workers.Add(std::thread([job] { job->Run(); }), job);
            std::unique_lock<std::mutex> lock(job->mutex);
            while (!job->cv.wait_for(lock, std::chrono::milliseconds(5), [&] { return job->done; })) {
                lock.unlock();
                bool stop = cancelled();
                lock.lock();
                if (stop && !job->done) {
                    job->abandoned = true;
                    giveback.view.reset();
                    return false;
                }
            }
        }
        if (job->error) {
            try {
                std::rethrow_exception(job->error);
            } catch (std::exception& e) {
                Fail(HOST_ErrSysGeneral, HOST_ErrInternal, std::string("drawing failed: ") + e.what());
            }
        }
        if (job->failed) Fail(HOST_ErrSysCos, HOST_ErrCosDamaged, "the page cannot be drawn");
        const poppler::image& image = overBlack ? job->black : job->white;
        if (!image.is_valid() || image.width() != w || image.height() != h)
            Fail(HOST_ErrSysGeneral, HOST_ErrInternal, "the renderer gave no image");
        return true;
    };

    // Poppler paints over white paper: rows of the bitmap that are white
    // take the drawing as it is (the byte that Windows ignores is kept).
    if (!render(false)) return;
    const poppler::image& white = job->white;
    if (grey) {
        int y = 0;
        for (; y < h; ++y) {
            std::uint8_t* out = px.Row(y0 + y) + x0;
            if (std::find_if(out, out + w, [](std::uint8_t v) { return v != 0xFF; }) != out + w) break;
            std::memcpy(out, white.const_data() + y * white.bytes_per_row(), static_cast<std::size_t>(w));
        }
        if (y == h) return;
        if (!render(true)) return;
        const poppler::image& black = job->black;
        for (; y < h; ++y) {
            std::uint8_t* out = px.Row(y0 + y) + x0;
            const auto* wr = reinterpret_cast<const std::uint8_t*>(white.const_data() + y * white.bytes_per_row());
            const auto* kr = reinterpret_cast<const std::uint8_t*>(black.const_data() + y * black.bytes_per_row());
            for (int x = 0; x < w; ++x) out[x] = LayOver(wr[x], kr[x], out[x]);
        }
        return;
    }
    if (fill.taken && !fill.written) {
        fill.WriteAround(x0, y0, w, h);
        for (int row = 0; row < h; ++row)
            CopyRowOnto(reinterpret_cast<std::uint32_t*>(px.Row(y0 + row)) + x0, fill.pixel & 0xFF000000u,
                        reinterpret_cast<const std::uint32_t*>(white.const_data() + row * white.bytes_per_row()),
                        static_cast<std::size_t>(w));
        fill.written = true;
        return;
    }
    int y = 0;
    for (; y < h; ++y) {
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(px.Row(y0 + y)) + x0;
        if (!RowIsWhite(out, static_cast<std::size_t>(w))) break;
        CopyRow(out, reinterpret_cast<const std::uint32_t*>(white.const_data() + y * white.bytes_per_row()),
                static_cast<std::size_t>(w));
    }
    if (y == h) return;

    // From the first row that holds anything else on, a second rendering
    // over black tells for each channel how much of the paper shows
    // through, so the drawing is laid over the pixels there.
    if (!render(true)) return;
    const poppler::image& black = job->black;
    for (; y < h; ++y) {
        std::uint32_t* out = reinterpret_cast<std::uint32_t*>(px.Row(y0 + y)) + x0;
        const std::uint32_t* wr = reinterpret_cast<const std::uint32_t*>(white.const_data() + y * white.bytes_per_row());
        const std::uint32_t* kr = reinterpret_cast<const std::uint32_t*>(black.const_data() + y * black.bytes_per_row());
        for (int x = 0; x < w; ++x) {
            std::uint32_t d = out[x], r = d & 0xFF000000u;
            if (wr[x] == kr[x]) {
                out[x] = r | (wr[x] & 0x00FFFFFFu);  // painted over completely
                continue;
            }
            for (int shift = 0; shift < 24; shift += 8) {
                const std::uint32_t v = LayOver((wr[x] >> shift) & 0xFF, (kr[x] >> shift) & 0xFF, (d >> shift) & 0xFF);
                r |= v << shift;
            }
            out[x] = r;
        }
    }
}

ASBool CollectOCG(PDOCG ocg, void* clientData) {
    static_cast<std::vector<PDOCG>*>(clientData)->push_back(ocg);
    return 1;
}

}  // namespace

void HOST_Draw::SetAntialiasing(bool on) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_antialias = on;
}

bool HOST_Draw::GetAntialiasing() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_antialias;
}

void HOST_Draw::Forget(ASUns32 docKey) {
    std::shared_ptr<DrawCopy> gone;  // freed after the lock is let go
    std::lock_guard<std::mutex> lock(g_mutex);
    auto it = g_copies.find(docKey);
    if (it == g_copies.end()) return;
    gone = std::move(it->second);
    g_copies.erase(it);
}

std::size_t HOST_Draw::CountCopiesMade() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_copiesMade;
}

std::size_t HOST_Draw::CountPagesPrepared() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_pagesPrepared;
}

std::size_t HOST_Draw::CountBinaryTables() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_binaryTables;
}

std::size_t HOST_Draw::CountCopiesHeld() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_copies.size();
}

void HOST_Draw::DrawPage(const HOST_DrawSource& source, int pageIndex, const PDDrawParamsRec& params) {
    if (pageIndex < 0) Fail(HOST_ErrSysPDDoc, HOST_ErrPDBadPage, "no such page");
    Draw(source, pageIndex, QPDFObjGen(), params);
}

namespace {

// What drawing a page of the host document needs of it.
HOST_DrawSource SourceOf(PDDoc doc) {
    HOST_CosDocRec& cos = HOST_DocStore::GetCosDoc(HOST_PDModel::PDDocGetCosDoc(doc));
    HOST_DrawSource source;
    source.docKey = doc;
    source.changeCount = HOST_PDModel::GetChangeCount(doc);
    source.qpdf = cos.qpdf.get();
    source.owner = cos.qpdf;
    // Objects that are still the file's are drawn from the file itself,
    // unless reading it needed recovery (qpdf's warnings may have been
    // collected from it already, so the document's own flag tells).
    HOST_DocStore::CollectWarnings(cos);
    if (!cos.bare && !cos.modified && cos.numbersMatchFile && !cos.readWithRecovery) source.file = cos.path;
    // The groups are enumerated in the order of /OCProperties /OCGs.
    std::vector<QPDFObjGen> listed = ListOCGs(*source.qpdf);
    if (!listed.empty()) {
        std::vector<PDOCG> handles;
        HOST_PDModel::PDDocEnumOCGs(doc, &CollectOCG, &handles);
        PDOCContext context = HOST_PDModel::PDDocGetOCContext(doc);
        for (std::size_t i = 0; i < handles.size() && i < listed.size(); ++i)
            if (!HOST_PDModel::PDOCGGetCurrentState(handles[i], context)) source.ocgOff.push_back(listed[i]);
    }
    return source;
}

// The cache key of the documents made to draw one form: no document of the
// host has it (handles are indices of its tables).
constexpr ASUns32 kFormDocKey = 0xFFFFFFFFu;

// Draws a form of a host document: a document of one page is made in memory
// whose contents paint the form, with the form's resources and the layers
// of the host document in their current states, and that page is drawn as
// any other. The page's space is the space the form is painted in (its own
// /Matrix applies); the page is the form's box in that space.
void DrawForm(const HOST_DrawSource& host, QPDFObjectHandle form, const PDDrawParamsRec& params) {
    QPDFObjectHandle dict = form.getDict();
    double box[4];
    if (!ReadBox(dict.getKey("/BBox"), box) || !std::isfinite(box[0]) || !std::isfinite(box[1]) ||
        !std::isfinite(box[2]) || !std::isfinite(box[3]))
        Fail(HOST_ErrSysCos, HOST_ErrCosBadObject, "the form has no bounding box");
    double m[6] = {1, 0, 0, 1, 0, 0};
    QPDFObjectHandle matrix = dict.getKey("/Matrix");
    if (matrix.isArray() && matrix.getArrayNItems() == 6) {
        for (int i = 0; i < 6; ++i) {
            QPDFObjectHandle v = matrix.getArrayItem(i);
            if (v.isNumber() && std::isfinite(v.getNumericValue())) m[i] = v.getNumericValue();
        }
    }
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (double x : {box[0], box[2]})
        for (double y : {box[1], box[3]}) {
            const double u = m[0] * x + m[2] * y + m[4], v = m[1] * x + m[3] * y + m[5];
            lo[0] = std::min(lo[0], u);
            hi[0] = std::max(hi[0], u);
            lo[1] = std::min(lo[1], v);
            hi[1] = std::max(hi[1], v);
        }
    if (!std::isfinite(lo[0]) || !std::isfinite(lo[1]) || !std::isfinite(hi[0]) || !std::isfinite(hi[1]))
        Fail(HOST_ErrSysCos, HOST_ErrCosBadObject, "the form's box cannot be placed");

    auto q = std::make_shared<QPDF>();
    q->setSuppressWarnings(true);
    q->emptyPDF();
    // The layers first: the form's references to them then lead to the same copies.
    std::vector<QPDFObjGen> off;
    QPDFObjectHandle ocprops = host.qpdf->getRoot().getKey("/OCProperties");
    if (ocprops.isDictionary()) {
        std::set<QPDFObjGen> hostOff(host.ocgOff.begin(), host.ocgOff.end());
        QPDFObjectHandle groups = QPDFObjectHandle::newArray();
        for (QPDFObjGen og : ListOCGs(*host.qpdf)) {
            QPDFObjectHandle group = host.qpdf->getObjectByObjGen(og);
            if (!group.isIndirect() || !group.isDictionary()) continue;
            QPDFObjectHandle copied = q->copyForeignObject(group);
            groups.appendItem(copied);
            if (hostOff.count(og)) off.push_back(copied.getObjGen());
        }
        QPDFObjectHandle oc = QPDFObjectHandle::newDictionary();
        oc.replaceKey("/OCGs", groups);
        oc.replaceKey("/D", QPDFObjectHandle::newDictionary());
        q->getRoot().replaceKey("/OCProperties", oc);
    }
    QPDFObjectHandle copy = q->copyForeignObject(form);
    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
    xobjects.replaceKey("/Fm", copy);
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", xobjects);
    QPDFObjectHandle mediaBox = QPDFObjectHandle::newArray();
    for (double v : {lo[0], lo[1], hi[0], hi[1]}) mediaBox.appendItem(QPDFObjectHandle::newReal(Num(v)));
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", mediaBox);
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(q.get(), "/Fm Do"));
    q->addPage(q->makeIndirectObject(page), true);

    static ASUns32 made = 0;
    HOST_DrawSource source;
    source.docKey = kFormDocKey;
    source.changeCount = ++made;
    source.qpdf = q.get();
    source.owner = q;
    source.ocgOff = off;
    struct Forget {
        ~Forget() { HOST_Draw::Forget(kFormDocKey); }
    } forget;
    Draw(source, 0, QPDFObjGen(), params);
}

}  // namespace

void HOST_Draw::DrawPageContents(PDPage page, const PDDrawParamsRec* params) {
    HOST_Guarded([&] {
        if (!params) Fail(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no draw parameters");
        PDDoc doc = HOST_PDModel::PDPageGetDoc(page);
        QPDFObjGen pageObj = HOST_DocStore::Resolve(HOST_PDModel::PDPageGetCosObj(page)).getObjGen();
        Draw(SourceOf(doc), -1, pageObj, *params);
    });
}

void HOST_Draw::DrawCosObj(CosObj object, const PDDrawParamsRec* params) {
    HOST_Guarded([&] {
        if (!params) Fail(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no draw parameters");
        CosDoc cosDoc = 0;
        QPDFObjectHandle h = HOST_DocStore::Resolve(object, &cosDoc);
        const PDDoc doc = cosDoc ? HOST_DocStore::GetCosDoc(cosDoc).pdDoc : 0;
        if (!doc) Fail(HOST_ErrSysPDDoc, HOST_ErrPDNotPDF, "the object belongs to no PDF document");
        if (h.isStream() && h.getDict().getKey("/Subtype").isNameAndEquals("/Form")) {
            DrawForm(SourceOf(doc), h, *params);
        } else if (h.isDictionary() && h.isIndirect()) {
            // A page of the document: its contents, as the page is drawn.
            Draw(SourceOf(doc), -1, h.getObjGen(), *params);
        } else {
            Fail(HOST_ErrSysCos, HOST_ErrCosBadObject, "only a form or a page is drawn");
        }
    });
}

void HOST_Draw::InstallDrawEntry() {
    static HOST_Entry entries[HOST_PDMODEL_COUNT];
    static HOST_Table table = [] {
        const HOST_Table& host = HOST_PDModel::GetTable();
        for (ASUns32 i = 0; i < HOST_PDMODEL_COUNT; ++i) entries[i] = host.Get(i);
        entries[HOST_SEL_PDPageDrawContentsWithParams] = HOST_ToEntry(&DrawPageContents);
        return HOST_Table{host.name, host.version, HOST_PDMODEL_COUNT, entries};
    }();
    HOST_Kernel::Initialize();
    HOST_Kernel::RegisterTable(&table);
}
