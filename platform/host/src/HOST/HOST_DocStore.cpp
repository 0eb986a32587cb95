#include "HOST/HOST_DocStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string_view>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_FileSource.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_HandleTable.h"
#include "HOST/HOST_NewFile.h"
#include "HOST/HOST_XrefCheck.h"
#include "HOST/HOST_XrefRebuild.h"

HOST_DocStore::LastDoc HOST_DocStore::s_last;

namespace {

HOST_HandleTable<HOST_CosDocRec>& CosDocs() {
    static HOST_HandleTable<HOST_CosDocRec> t;
    return t;
}

}  // namespace

// The object calls come in long runs on one document, each finding it again:
// the document found last is remembered.
HOST_CosDocRec* iHOST_FindDoc(CosDoc doc) {
    if (doc != 0 && doc == HOST_DocStore::s_last.handle) return HOST_DocStore::s_last.rec;
    HOST_CosDocRec* rec = CosDocs().Find(doc);
    if (rec) HOST_DocStore::s_last = HOST_DocStore::LastDoc{doc, rec};
    return rec;
}

namespace {

HOST_CosDocRec* FindDoc(CosDoc doc) { return iHOST_FindDoc(doc); }

// Nesting of direct objects that the writer follows; qpdf's own parser
// refuses deeper nesting long before.
constexpr int kMaxDirectDepth = 1000;

// Warning texts kept per document; further ones are only counted.
constexpr size_t kMaxWarnings = 1000;

// Records a warning about the document's file: the document was read with
// recovery.
void AddWarning(HOST_CosDocRec& doc, std::string text) {
    doc.readWithRecovery = true;
    if (doc.warnings.size() < kMaxWarnings)
        doc.warnings.push_back(std::move(text));
    else
        ++doc.moreWarnings;
}

std::string FolderOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

[[noreturn]] void RaiseWrite(const std::string& what) {
    HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosWriteFailed, what);
}

// The text of an error number, or "" when there is none.
std::string ErrorText(int error) { return error ? std::string(": ") + std::strerror(error) : std::string(); }

// Writes through a temporary file in the target's folder and renames it over
// the target. write receives the open FILE of the temporary file.
//
// A symbolic link is written through: the regular file it names is
// replaced, the link kept. Only a regular file is replaced: a device, a pipe
// or a folder at the path (or at the end of the link) is refused, since the
// rename would put a plain file in its place.
//
// The temporary file is created with the mode the target has, or, for a new
// target, with the mode every new file gets (the process's mask applies).
//
// A buffered write that fails (a full disk, a file size limit) marks the FILE
// but may leave nothing for the final flush to report, so the error mark is
// checked after writing and after the flush, and the results of fsync and
// fclose count too. Any failure removes the temporary file, leaves the target
// as it was and raises the host's write error.
template <class W>
void AtomicWrite(const std::string& given, W write) {
    if (given.empty()) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosNoFile);
    std::string target = given;
    struct stat lst;
    if (::lstat(given.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
        std::unique_ptr<char, decltype(&std::free)> real(::realpath(given.c_str(), nullptr), &std::free);
        if (real) target = real.get();
    }
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        RaiseWrite("\"" + given + "\" is not a regular file; it is not replaced");
    std::string temp = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
    int fd = HOST_NewFile::CreateUnique(temp, exists ? 0600 : 0666);
    if (fd < 0) RaiseWrite("cannot create a temporary file beside \"" + target + "\": " + std::strerror(errno));
    if (exists) ::fchmod(fd, st.st_mode & 07777);
    FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        ::unlink(temp.c_str());
        RaiseWrite("cannot open the temporary file \"" + temp + "\"");
    }
    try {
        errno = 0;
        try {
            write(file, temp);
        } catch (HOST_Exception&) {
            throw;
        } catch (std::bad_alloc&) {
            throw;
        } catch (std::exception& e) {
            // The writer's own report of a failed write (qpdf's file pipeline).
            if (std::ferror(file)) RaiseWrite("cannot write \"" + temp + "\": " + e.what());
            throw;
        }
        if (std::ferror(file)) RaiseWrite("cannot write \"" + temp + "\"" + ErrorText(errno));
        if (std::fflush(file) != 0 || std::ferror(file))
            RaiseWrite("cannot write \"" + temp + "\"" + ErrorText(errno));
        if (::fsync(fd) != 0) RaiseWrite("cannot write \"" + temp + "\" to the disk" + ErrorText(errno));
        FILE* f = file;
        file = nullptr;
        if (std::fclose(f) != 0) RaiseWrite("cannot close \"" + temp + "\"" + ErrorText(errno));
        if (::rename(temp.c_str(), target.c_str()) != 0)
            RaiseWrite("cannot rename the temporary file over \"" + target + "\": " + std::strerror(errno));
    } catch (...) {
        if (file) std::fclose(file);
        ::unlink(temp.c_str());
        throw;
    }
}

std::string FirstLine(const std::string& bytes) {
    size_t end = bytes.find_first_of("\r\n");
    return bytes.substr(0, end == std::string::npos ? bytes.size() : end);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        int e = errno;
        if (e == ENOENT) HOST_Errors::Raise(HOST_ErrSysFile, HOST_ErrFileNotFound, path);
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosReadFailed, path + ": " + std::strerror(e));
    }
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosReadFailed, path);
    return out.str();
}

void CheckIsFile(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) HOST_Errors::Raise(HOST_ErrSysFile, HOST_ErrFileNotFound, path);
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosReadFailed, path + ": " + std::strerror(errno));
    }
    if (S_ISDIR(st.st_mode)) HOST_Errors::Raise(HOST_ErrSysFile, HOST_ErrFileIsFolder, path);
}

// A minimal document with an empty root dictionary, for qpdf to read.
std::string MinimalDocument(bool withInfo) {
    std::string out = "%PDF-1.3\n";
    std::vector<size_t> offsets;
    offsets.push_back(out.size());
    out += "1 0 obj\n<< >>\nendobj\n";
    if (withInfo) {
        offsets.push_back(out.size());
        out += "2 0 obj\n<< >>\nendobj\n";
    }
    size_t xref = out.size();
    char line[32];
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t o : offsets) {
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R";
    if (withInfo) out += " /Info 2 0 R";
    out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

std::shared_ptr<QPDF> NewQPDF(bool repair) {
    auto q = std::make_shared<QPDF>();
    q->setSuppressWarnings(true);
    q->setAttemptRecovery(repair);
    return q;
}

// The repair flag decides whether a file whose cross-reference table is
// broken opens at all. Objects are read later, when first used; a damaged
// one (a wrong stream length, an offset that misses) is then recovered as
// far as qpdf can, with warnings, instead of silently becoming null.
void RecoverObjectsFromNowOn(HOST_CosDocRec& rec) {
    rec.qpdf->setAttemptRecovery(true);
    HOST_DocStore::CollectWarnings(rec);
}

// Every page is an object of its own: a count above the number of objects
// the file has (its trailer's /Size, else its cross-reference entries; qpdf's
// own object count would read every object) cannot be true.
bool ImpossiblePageCount(QPDF& q, QPDFObjectHandle node) {
    QPDFObjectHandle count = node.getKey("/Count");
    if (!count.isInteger()) return false;
    long long v = count.getIntValue();
    if (v > 0x7FFFFFFFLL) return true;
    QPDFObjectHandle size = q.getTrailer().getKey("/Size");
    if (size.isInteger() && v <= size.getIntValue()) return false;
    return v > static_cast<long long>(q.getXRefTable().size());
}

// Below this many objects (the trailer's /Size, else the cross-reference
// entries) a document's page tree is small enough to be searched whole
// when the file is opened.
constexpr long long kSearchTreeBelow = 1000;

// True when the page tree lists the document catalog as a kid. Each node is
// searched once, to a depth no tree needs.
bool TreeListsCatalog(QPDF& q) {
    QPDFObjectHandle catalog = q.getTrailer().getKey("/Root");
    QPDFObjectHandle root = catalog.getKey("/Pages");
    if (!catalog.isIndirect() || !root.isDictionary()) return false;
    std::set<QPDFObjGen> nodes;
    std::vector<std::pair<QPDFObjectHandle, int>> todo{{root, 0}};
    while (!todo.empty()) {
        auto [node, depth] = todo.back();
        todo.pop_back();
        if (node.isIndirect() && !nodes.insert(node.getObjGen()).second) continue;
        QPDFObjectHandle kids = node.getKey("/Kids");
        if (!kids.isArray() || depth >= kMaxDirectDepth) continue;
        for (int i = 0, n = kids.getArrayNItems(); i < n; ++i) {
            QPDFObjectHandle kid = kids.getArrayItem(i);
            if (kid.isIndirect() && kid.getObjGen() == catalog.getObjGen()) return true;
            if (kid.isDictionary() && kid.getKey("/Kids").isArray()) todo.emplace_back(kid, depth + 1);
        }
    }
    return false;
}

std::string Describe(QPDFObjectHandle h) {
    return h.isIndirect() ? "object " + std::to_string(h.getObjectID()) + " " + std::to_string(h.getGeneration())
                          : std::string("a direct page tree node");
}

}  // namespace

static size_t g_pageIdsMade = 0;

// The page numbers were made from the page list as it stands.
static bool PageIdsCurrent(const HOST_CosDocRec& rec) {
    return rec.pageIdsMade && rec.pageIdsOf == rec.qpdf.get() && rec.pageIdsAt == rec.treeChanges &&
           rec.pageIdsEdits == rec.qpdfPagesEdits;
}

const std::unordered_set<uint64_t>& HOST_DocStore::PageIds(HOST_CosDocRec& rec) {
    if (!PageIdsCurrent(rec)) {
        ++g_pageIdsMade;
        rec.pageIds.clear();
        for (const QPDFObjectHandle& page : rec.qpdf->getAllPages()) rec.pageIds.insert(PageIdKey(page.getObjGen()));
        rec.pageIdsMade = true;
        rec.pageIdsOf = rec.qpdf.get();
        rec.pageIdsAt = rec.treeChanges;
        rec.pageIdsEdits = rec.qpdfPagesEdits;
    }
    return rec.pageIds;
}

size_t HOST_DocStore::CountPageIdsMade() { return g_pageIdsMade; }

void HOST_DocStore::NotePagesEdited(HOST_CosDocRec& rec, const QPDFObjectHandle* appended) {
    const bool current = PageIdsCurrent(rec);
    ++rec.qpdfPagesEdits;
    if (current && appended && !rec.qpdf->getAllPages().empty() &&
        rec.qpdf->getAllPages().back().getObjGen() == appended->getObjGen()) {
        rec.pageIds.insert(PageIdKey(appended->getObjGen()));
        rec.pageIdsEdits = rec.qpdfPagesEdits;
    }
}

void HOST_DocStore::RepairPageTree(HOST_CosDocRec& rec) {
    QPDF& q = *rec.qpdf;
    QPDFObjectHandle root = q.getRoot().getKey("/Pages");
    if (!root.isDictionary()) return;
    // The tree is walked once, without recursion. A node listed again (a
    // loop, or a node under two parents) is dropped from the later Kids
    // array; a page met again is not counted again; the walk stops at a
    // depth no tree needs.
    struct Frame {
        QPDFObjectHandle node;
        QPDFObjectHandle kids;
        int next = 0;
        long long pages = 0;
    };
    auto isNode = [](QPDFObjectHandle h) {
        return h.isDictionary() && (h.getKey("/Kids").isArray() ||
                                    (h.getKey("/Type").isName() && h.getKey("/Type").getName() == "/Pages"));
    };
    std::set<QPDFObjGen> nodes, pages;
    if (root.isIndirect()) nodes.insert(root.getObjGen());
    const QPDFObjectHandle catalog = q.getTrailer().getKey("/Root");
    std::vector<Frame> stack;
    stack.push_back(Frame{root, root.getKey("/Kids")});
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.kids.isArray() && top.next < top.kids.getArrayNItems()) {
            QPDFObjectHandle kid = top.kids.getArrayItem(top.next);
            if (kid.isIndirect() && catalog.isIndirect() && kid.getObjGen() == catalog.getObjGen()) {
                // Neither a page nor a node: read as either, the catalog
                // would be retyped.
                AddWarning(rec, Describe(top.node) + ": the document catalog " + Describe(kid) +
                                    " is listed as a kid; the entry is dropped");
                top.kids.eraseItem(top.next);
                continue;
            }
            if (isNode(kid)) {
                if (kid.isIndirect() && !nodes.insert(kid.getObjGen()).second) {
                    AddWarning(rec, Describe(top.node) + ": the page tree node " + Describe(kid) +
                                        " is listed again; the repeated entry is dropped");
                    top.kids.eraseItem(top.next);
                    continue;
                }
                ++top.next;
                if (stack.size() < static_cast<size_t>(kMaxDirectDepth)) stack.push_back(Frame{kid, kid.getKey("/Kids")});
            } else {
                ++top.next;
                if (kid.isDictionary() && (!kid.isIndirect() || pages.insert(kid.getObjGen()).second)) ++top.pages;
            }
            continue;
        }
        Frame done = std::move(top);
        stack.pop_back();
        if (!stack.empty()) stack.back().pages += done.pages;
        if (!ImpossiblePageCount(q, done.node)) continue;
        AddWarning(rec, Describe(done.node) + ": the page count " + done.node.getKey("/Count").unparse() +
                            " is impossible; the " + std::to_string(done.pages) + " pages of the tree count");
        done.node.replaceKey("/Count", QPDFObjectHandle::newInteger(done.pages));
    }
}

namespace {

// The writer of bare Cos documents: the objects reachable from the trailer,
// with their own numbers, in PDF syntax, after the document's own header.
class BareWriter {
public:
    BareWriter(HOST_CosDocRec& doc) : m_doc(doc) {}

    // One object in PDF syntax with the document's own object numbers: a
    // stream's dictionary (with length when given) without its data.
    std::string Text(QPDFObjectHandle object, const std::string& length = std::string()) {
        m_keepNumbers = true;
        m_out.clear();
        if (object.isStream())
            WriteDict(object.getDict(), 0, length);
        else
            WriteValue(object, 0, true);
        return std::move(m_out);
    }

    // A value as it stands inside another object: indirect objects as references.
    std::string ValueText(QPDFObjectHandle value) {
        m_keepNumbers = true;
        m_out.clear();
        WriteValue(value, 1, false);
        return std::move(m_out);
    }

    std::string Write(const std::string& header) {
        QPDFObjectHandle trailer = m_doc.qpdf->getTrailer();
        // Collect the indirect objects reachable from the trailer, without
        // recursion: a work list and a set of the objects already seen.
        std::vector<QPDFObjectHandle> work;
        AddChildren(trailer, work);
        while (!work.empty()) {
            QPDFObjectHandle h = work.back();
            work.pop_back();
            QPDFObjGen og = h.getObjGen();
            if (m_objects.count(og)) continue;
            QPDFObjectHandle object = m_doc.qpdf->getObjectByObjGen(og);
            m_objects.emplace(og, object);
            AddChildren(object, work);
        }
        // Objects are numbered 1 to n in the file, so that a document with
        // sparse or huge object numbers gets a small cross-reference table.
        int next = 1;
        for (auto& entry : m_objects) m_numbers[entry.first] = next++;
        m_out = header + "\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offsets;
        for (auto& [og, object] : m_objects) {
            offsets.push_back(m_out.size());
            m_out += std::to_string(m_numbers[og]) + " 0 obj\n";
            if (object.isStream()) {
                std::shared_ptr<Buffer> data = object.getRawStreamData();
                QPDFObjectHandle dict = object.getDict();
                WriteDict(dict, 0, std::to_string(data->getSize()));
                m_out += "\nstream\n";
                m_out.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
                m_out += "\nendstream";
            } else {
                WriteValue(object, 0, true);
            }
            m_out += "\nendobj\n";
        }
        int size = next;
        size_t xref = m_out.size();
        m_out += "xref\n0 " + std::to_string(size) + "\n0000000000 65535 f \n";
        char line[32];
        for (size_t offset : offsets) {
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            m_out += line;
        }
        m_out += "trailer\n<< /Size " + std::to_string(size);
        for (auto& [key, value] : HOST_DocStore::Entries(m_doc, trailer)) {
            if (key == "/Size" || key == "/Prev" || key == "/XRefStm" || key == "/Encrypt" || key == "/Type" ||
                key == "/W" || key == "/Index" || key == "/Length" || key == "/Filter" || key == "/DecodeParms")
                continue;
            m_out.append(" ").append(QPDFObjectHandle::newName(key).unparse()).append(" ");
            WriteValue(value, 1, false);
        }
        m_out += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return std::move(m_out);
    }

private:
    void AddChildren(QPDFObjectHandle h, std::vector<QPDFObjectHandle>& work) {
        // Direct children are followed with their own work list and a set of
        // the direct containers seen, so shared or deep structures end.
        std::vector<QPDFObjectHandle> direct{h};
        std::set<QPDFObject*> seen;
        while (!direct.empty()) {
            QPDFObjectHandle d = direct.back();
            direct.pop_back();
            if (!seen.insert(d.getObjectPtr()).second) continue;
            std::vector<QPDFObjectHandle> children;
            if (d.isStream())
                children.push_back(d.getDict());
            else if (d.isDictionary())
                for (auto& kv : d.getDictAsMap()) children.push_back(kv.second);
            else if (d.isArray())
                children = d.getArrayAsVector();
            for (auto& c : children) {
                if (c.isIndirect()) {
                    if (!m_objects.count(c.getObjGen())) work.push_back(c);
                } else if (c.isDictionary() || c.isArray()) {
                    direct.push_back(c);
                }
            }
        }
    }

    void WriteDict(QPDFObjectHandle dict, int depth, const std::string& length) {
        m_out += "<<";
        for (auto& [key, value] : HOST_DocStore::Entries(m_doc, dict)) {
            if (!length.empty() && key == "/Length") continue;
            m_out.append(" ").append(QPDFObjectHandle::newName(key).unparse()).append(" ");
            WriteValue(value, depth + 1, false);
        }
        if (!length.empty()) m_out += " /Length " + length;
        m_out += " >>";
    }

    void WriteValue(QPDFObjectHandle h, int depth, bool top) {
        if (depth > kMaxDirectDepth)
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "objects nested too deeply to write");
        if (h.isIndirect() && !top) {
            if (m_keepNumbers) {
                m_out += std::to_string(h.getObjectID()) + " " + std::to_string(h.getGeneration()) + " R";
                return;
            }
            auto it = m_numbers.find(h.getObjGen());
            m_out += it == m_numbers.end() ? std::string("null") : std::to_string(it->second) + " 0 R";
            return;
        }
        if (h.isDictionary()) {
            if (!m_path.insert(h.getObjectPtr()).second)
                HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "a direct object contains itself");
            WriteDict(h, depth, std::string());
            m_path.erase(h.getObjectPtr());
        } else if (h.isArray()) {
            if (!m_path.insert(h.getObjectPtr()).second)
                HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "a direct object contains itself");
            m_out += "[";
            for (auto& e : h.getArrayAsVector()) {
                m_out += " ";
                WriteValue(e, depth + 1, false);
            }
            m_out += " ]";
            m_path.erase(h.getObjectPtr());
        } else if (h.isStream()) {
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "a stream inside another object");
        } else if (h.isNull()) {
            m_out += "null";
        } else {
            m_out += h.unparse();
        }
    }

    HOST_CosDocRec& m_doc;
    std::map<QPDFObjGen, QPDFObjectHandle> m_objects;
    std::map<QPDFObjGen, int> m_numbers;
    bool m_keepNumbers = false;
    std::set<QPDFObject*> m_path;
    std::string m_out;
};

// The offset that the file's last startxref names, when it names a
// cross-reference table or a cross-reference stream object; -1 otherwise.
// `stream` tells which of the two it is.
long long LastXrefOffset(const std::string& bytes, bool& stream) {
    stream = false;
    size_t at = bytes.rfind("startxref");
    if (at == std::string::npos) return -1;
    long long offset = std::strtoll(bytes.c_str() + at + 9, nullptr, 10);
    if (offset <= 0 || static_cast<size_t>(offset) + 4 > bytes.size()) return -1;
    size_t pos = static_cast<size_t>(offset);
    if (bytes.compare(pos, 4, "xref") == 0) return offset;
    // "<number> <generation> obj": the object that holds the stream.
    auto digits = [&] {
        size_t start = pos;
        while (pos < at && std::isdigit(static_cast<unsigned char>(bytes[pos]))) ++pos;
        return pos > start;
    };
    auto spaces = [&] {
        size_t start = pos;
        while (pos < at && std::isspace(static_cast<unsigned char>(bytes[pos]))) ++pos;
        return pos > start;
    };
    if (!digits() || !spaces() || !digits() || !spaces() || bytes.compare(pos, 3, "obj") != 0) return -1;
    stream = true;
    return offset;
}

// Keys of a cross-reference stream's dictionary that describe the stream
// itself or the section, not the document: they are not carried over into
// the next section's trailer.
bool IsSectionKey(const std::string& key) {
    static const std::set<std::string> keys{"/Size",   "/Prev",        "/XRefStm", "/Type", "/W",
                                            "/Index",  "/Length",      "/Filter",  "/DecodeParms",
                                            "/DL",     "/F",           "/FFilter", "/FDecodeParms"};
    return keys.count(key) != 0;
}

// The runs of consecutive object numbers among the entries, as (first, count).
std::vector<std::pair<int, int>> Runs(const std::map<int, std::pair<size_t, int>>& offsets) {
    std::vector<std::pair<int, int>> runs;
    for (auto& entry : offsets) {
        if (!runs.empty() && runs.back().first + runs.back().second == entry.first)
            ++runs.back().second;
        else
            runs.push_back({entry.first, 1});
    }
    return runs;
}

// A classic cross-reference section and trailer for the update's objects.
void AppendXrefTable(std::string& update, const std::map<int, std::pair<size_t, int>>& offsets, long long size,
                     long long prev, const std::map<std::string, QPDFObjectHandle>& entries, BareWriter& writer) {
    size_t xref = update.size();
    update += "xref\n";
    char line[32];
    auto it = offsets.begin();
    for (auto [first, count] : Runs(offsets)) {
        update += std::to_string(first) + " " + std::to_string(count) + "\n";
        for (int i = 0; i < count; ++i, ++it) {
            std::snprintf(line, sizeof line, "%010zu %05d n \n", it->second.first, it->second.second);
            update += line;
        }
    }
    update += "trailer\n<< /Size " + std::to_string(size) + " /Prev " + std::to_string(prev);
    for (auto& [key, value] : entries) {
        if (key == "/Size" || key == "/Prev" || key == "/XRefStm") continue;
        update.append(" ").append(QPDFObjectHandle::newName(key).unparse()).append(" ").append(writer.ValueText(value));
    }
    update += " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

// A cross-reference stream for the update's objects, for a file whose
// previous section is a stream too. The stream is an object of its own with
// the next free number; it lists itself, as writers commonly do. Its data is
// left uncompressed: an update is short.
void AppendXrefStream(std::string& update, std::map<int, std::pair<size_t, int>> offsets, long long size,
                      long long prev, const std::map<std::string, QPDFObjectHandle>& entries, BareWriter& writer) {
    if (size >= std::numeric_limits<int>::max())
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "too many objects for a cross-reference stream");
    int number = static_cast<int>(size);
    size_t xref = update.size();
    offsets[number] = {xref, 0};
    int offsetBytes = 1;
    while (offsetBytes < 8 && (xref >> (8 * offsetBytes)) != 0) ++offsetBytes;
    std::string data;
    for (auto& [obj, entry] : offsets) {
        data += '\x01';
        for (int i = offsetBytes - 1; i >= 0; --i) data += static_cast<char>((entry.first >> (8 * i)) & 0xFF);
        data += static_cast<char>((entry.second >> 8) & 0xFF);
        data += static_cast<char>(entry.second & 0xFF);
    }
    update += std::to_string(number) + " 0 obj\n<< /Type /XRef /Size " + std::to_string(size + 1) + " /W [ 1 " +
              std::to_string(offsetBytes) + " 2 ] /Index [";
    for (auto [first, count] : Runs(offsets))
        update.append(" ").append(std::to_string(first)).append(" ").append(std::to_string(count));
    update += " ] /Prev " + std::to_string(prev) + " /Length " + std::to_string(data.size());
    for (auto& [key, value] : entries) {
        if (IsSectionKey(key) || key == "/Encrypt") continue;
        update.append(" ").append(QPDFObjectHandle::newName(key).unparse()).append(" ").append(writer.ValueText(value));
    }
    update += " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
}

}  // namespace

bool HOST_DocStore::WriteIncremental(HOST_CosDocRec& doc, const std::string& target) {
    // An update is appended only to the very file whose object numbers the
    // document still has, a file with a sound cross-reference table or
    // stream. Encrypted files are rewritten in full: the update's strings and
    // streams would have to be encrypted with keys made from their object
    // numbers, which this writer does not do. Files that needed repair are
    // rewritten too: their offsets and cross-reference are not to be trusted,
    // and an update whose /Prev leads into a broken section would leave the
    // file as damaged as before.
    if (doc.bare || !doc.numbersMatchFile || doc.path.empty() || target != doc.path) return false;
    QPDF& q = *doc.qpdf;
    CollectWarnings(doc);
    if (q.isEncrypted() || doc.readWithRecovery) return false;
    std::string original = ReadFile(doc.path);
    bool xrefStream = false;
    long long prev = LastXrefOffset(original, xrefStream);
    if (prev < 0) return false;

    auto before = std::make_shared<QPDF>();
    before->setSuppressWarnings(true);
    before->setAttemptRecovery(false);
    before->processMemoryFile(doc.path.c_str(), original.data(), original.size());
    if (before->anyWarnings()) return false;

    BareWriter now(doc);
    HOST_CosDocRec beforeRec;
    beforeRec.qpdf = before;
    BareWriter then(beforeRec);
    std::string update = original;
    if (!update.empty() && update.back() != '\n') update += "\n";
    std::map<int, std::pair<size_t, int>> offsets;
    for (QPDFObjectHandle object : q.getAllObjects()) {
        QPDFObjGen og = object.getObjGen();
        QPDFObjectHandle old = before->getObjectByObjGen(og);
        bool changed = old.isNull() != object.isNull() || old.isStream() != object.isStream() ||
                       then.Text(old) != now.Text(object);
        std::shared_ptr<Buffer> data;
        if (object.isStream()) {
            data = object.getRawStreamData();
            if (!changed) {
                // An empty stream's buffer may have no bytes at all (a null
                // pointer), which memcmp must not be given.
                std::shared_ptr<Buffer> oldData = old.getRawStreamData();
                changed = oldData->getSize() != data->getSize() ||
                          (data->getSize() != 0 &&
                           std::memcmp(oldData->getBuffer(), data->getBuffer(), data->getSize()) != 0);
            }
        }
        if (!changed) continue;
        offsets[og.getObj()] = {update.size(), og.getGen()};
        update += std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) + " obj\n";
        if (data) {
            update += now.Text(object, std::to_string(data->getSize()));
            update += "\nstream\n";
            update.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
            update += "\nendstream";
        } else {
            update += now.Text(object);
        }
        update += "\nendobj\n";
    }
    QPDFObjectHandle trailer = q.getTrailer();
    long long size = trailer.getKey("/Size").isInteger() ? trailer.getKey("/Size").getIntValue() : 0;
    // The file may have grown since the document was read (an earlier update
    // added its cross-reference stream object): its latest /Size counts too.
    QPDFObjectHandle lastTrailer = before->getTrailer();
    if (lastTrailer.getKey("/Size").isInteger()) size = std::max<long long>(size, lastTrailer.getKey("/Size").getIntValue());
    if (!offsets.empty()) size = std::max<long long>(size, offsets.rbegin()->first + 1);
    if (xrefStream)
        AppendXrefStream(update, offsets, size, prev, Entries(doc, trailer), now);
    else
        AppendXrefTable(update, offsets, size, prev, Entries(doc, trailer), now);
    AtomicWrite(target, [&](FILE* file, const std::string& temp) {
        if (std::fwrite(update.data(), 1, update.size(), file) != update.size())
            RaiseWrite("cannot write \"" + temp + "\": " + std::strerror(errno));
    });
    return true;
}

CosDoc HOST_DocStore::AddCosDoc(std::unique_ptr<HOST_CosDocRec> rec) {
    CosDoc doc = CosDocs().Add(std::move(rec));
    if (!doc) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many documents");
    return doc;
}

HOST_CosDocRec& HOST_DocStore::GetCosDoc(CosDoc doc) {
    HOST_CosDocRec* rec = FindDoc(doc);
    if (!rec) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadHandle, "the Cos document is not open");
    return *rec;
}

HOST_CosDocRec* HOST_DocStore::FindCosDoc(CosDoc doc) { return FindDoc(doc); }

void HOST_DocStore::RemoveCosDoc(CosDoc doc) {
    s_last = LastDoc{};
    std::unique_ptr<HOST_CosDocRec> rec = CosDocs().Remove(doc);
    rec.reset();
}

size_t HOST_DocStore::CountCosDocs() { return CosDocs().Count(); }

HOST_CosDocRec::Slot& HOST_DocStore::GetSlot(CosObj obj) {
    HOST_CosDocRec* doc = FindDoc(obj.a);
    if (!doc) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "the object's document is not open");
    HOST_CosDocRec::Slot* slot = doc->slots.Find(obj.b);
    if (!slot) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "no such object");
    return *slot;
}

QPDFObjectHandle& HOST_DocStore::PeekFound(CosObj obj, CosDoc* docOut) {
    if (obj.a == 0 && obj.b == 0) {
        if (docOut) *docOut = 0;
        static QPDFObjectHandle null = QPDFObjectHandle::newNull();
        return null;
    }
    QPDFObjectHandle& h = GetSlot(obj).object;
    if (docOut) *docOut = obj.a;
    return h;
}

QPDFObjectHandle HOST_DocStore::Resolve(CosObj obj, CosDoc* docOut) {
    if (obj.a == 0 && obj.b == 0) {
        if (docOut) *docOut = 0;
        return QPDFObjectHandle::newNull();
    }
    QPDFObjectHandle h = GetSlot(obj).object;
    if (docOut) *docOut = obj.a;
    return h;
}

CosObj HOST_DocStore::Wrap(CosDoc doc, const QPDFObjectHandle& object) { return Wrap(GetCosDoc(doc), doc, object); }

CosObj HOST_DocStore::Wrap(HOST_CosDocRec& rec, CosDoc doc, const QPDFObjectHandle& object) {
    // An object of the file that could not be read is not handed out as
    // null: its content would vanish without a word. (Only indirect objects
    // can be lost; the test for them reads no direct object.)
    if (object.getObjGen().getObj() != 0 && IsLost(rec, object)) {
        QPDFObjGen og = object.getObjGen();
        const std::string found = WarningAbout(rec, og);
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosDamaged,
                           "object " + std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) +
                               " of the file cannot be read" + (found.empty() ? std::string() : " (" + found + ")"));
    }
    ASUns32 slot = rec.slots.SlotOf(object);
    return slot ? CosObj{doc, slot} : CosObj{0, 0};
}

CosObj HOST_DocStore::WrapKey(CosDoc doc, const std::string& key) { return WrapKey(GetCosDoc(doc), doc, key); }

CosObj HOST_DocStore::WrapKey(HOST_CosDocRec& rec, CosDoc doc, const std::string& key) {
    ASAtom atom = HOST_Core::AtomFromName(key);
    return CosObj{doc, rec.slots.KeySlot(atom, key)};
}

void HOST_DocStore::Touch(CosDoc doc) {
    if (HOST_CosDocRec* rec = FindDoc(doc)) {
        rec->modified = true;
        ++rec->changeCount;
    }
}

QPDFObjectHandle HOST_DocStore::DictOf(const QPDFObjectHandle& dictOrStream) {
    QPDFObjectHandle h = dictOrStream;
    if (h.isStream()) return h.getDict();
    if (!h.isDictionary())
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject,
                           std::string("a dictionary was expected, not ") + h.getTypeName());
    return h;
}

bool HOST_DocStore::Known(HOST_CosDocRec& doc, QPDFObjectHandle dict, const std::string& key) {
    if (dict.hasKey(key)) return true;
    auto it = doc.nullKeys.find(dict.getObjectPtr());
    if (it != doc.nullKeys.end() && it->second.count(key)) return true;
    // A key written with the value null in a bare Cos document's file.
    return doc.bare && dict.getDictAsMap().count(key);
}

std::map<std::string, QPDFObjectHandle> HOST_DocStore::Entries(HOST_CosDocRec& doc, QPDFObjectHandle dict) {
    std::map<std::string, QPDFObjectHandle> items = dict.getDictAsMap();
    if (!doc.nullKeys.empty()) {
        auto it = doc.nullKeys.find(dict.getObjectPtr());
        if (it != doc.nullKeys.end())
            for (const std::string& k : it->second) items.emplace(k, QPDFObjectHandle::newNull());
    }
    return items;
}

void HOST_DocStore::CollectWarnings(HOST_CosDocRec& doc) {
    if (!doc.qpdf) return;
    for (QPDFExc& warning : doc.qpdf->getWarnings()) {
        std::string text = warning.what();
        // Every "object N G" in the text names an object of the file.
        for (size_t at = text.find("object "); at != std::string::npos; at = text.find("object ", at + 1)) {
            const char* p = text.c_str() + at + 7;
            char* end = nullptr;
            errno = 0;
            long n = std::strtol(p, &end, 10);
            if (end == p || *end != ' ' || errno != 0 || n <= 0 || n > std::numeric_limits<int>::max()) continue;
            p = end + 1;
            long g = std::strtol(p, &end, 10);
            if (end == p || errno != 0 || g < 0 || g > 65535) continue;
            doc.warned.insert(QPDFObjGen(static_cast<int>(n), static_cast<int>(g)));
        }
        AddWarning(doc, std::move(text));
    }
}

std::string HOST_DocStore::WarningAbout(HOST_CosDocRec& doc, QPDFObjGen object) {
    CollectWarnings(doc);
    const std::string name = "object " + std::to_string(object.getObj()) + " " + std::to_string(object.getGen());
    for (const std::string& warning : doc.warnings) {
        for (size_t at = warning.find(name); at != std::string::npos; at = warning.find(name, at + 1)) {
            const size_t end = at + name.size();
            if (end < warning.size() && warning[end] >= '0' && warning[end] <= '9') continue;
            // qpdf's words after its "(file, object N G, offset M): " or "object N G: ".
            size_t said = warning.find(": ", end);
            return said == std::string::npos ? warning : warning.substr(said + 2);
        }
    }
    return std::string();
}

bool HOST_DocStore::IsLost(HOST_CosDocRec& doc, QPDFObjectHandle object) {
    if (!object.isIndirect() || !object.isNull()) return false;
    CollectWarnings(doc);
    return doc.warned.count(object.getObjGen()) != 0;
}

void HOST_DocStore::CheckNothingLost(HOST_CosDocRec& doc) {
    CollectWarnings(doc);
    if (doc.warned.empty()) return;
    QPDF& q = *doc.qpdf;
    std::set<QPDFObjGen> lost;
    for (const QPDFObjGen& og : doc.warned)
        if (q.getObjectByObjGen(og).isNull()) lost.insert(og);
    if (lost.empty()) return;
    // Only what a save writes counts: the objects reachable from the trailer.
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> work{q.getTrailer()};
    while (!work.empty()) {
        QPDFObjectHandle h = work.back();
        work.pop_back();
        if (h.isIndirect()) {
            QPDFObjGen og = h.getObjGen();
            if (lost.count(og))
                HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosDamaged,
                                   "object " + std::to_string(og.getObj()) + " " + std::to_string(og.getGen()) +
                                       " of the file cannot be read; a copy would hold null in its place");
            if (!seen.insert(og).second) continue;
        }
        if (h.isStream()) h = h.getDict();
        if (h.isDictionary()) {
            for (auto& kv : h.getDictAsMap()) work.push_back(kv.second);
        } else if (h.isArray()) {
            for (auto& item : h.getArrayAsVector()) work.push_back(item);
        }
    }
}

void HOST_DocStore::CheckNoDirectCycle(const QPDFObjectHandle& container, const QPDFObjectHandle& value) {
    QPDFObjectHandle target = container;
    QPDFObjectHandle v = value;
    if (v.isIndirect() || !(v.isDictionary() || v.isArray())) return;
    QPDFObject* goal = target.getObjectPtr();
    std::vector<QPDFObjectHandle> work{v};
    std::set<QPDFObject*> seen;
    while (!work.empty()) {
        QPDFObjectHandle h = work.back();
        work.pop_back();
        if (h.getObjectPtr() == goal)
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, "a direct object cannot contain itself");
        if (!seen.insert(h.getObjectPtr()).second) continue;
        std::vector<QPDFObjectHandle> children;
        if (h.isDictionary())
            for (auto& kv : h.getDictAsMap()) children.push_back(kv.second);
        else if (h.isArray())
            children = h.getArrayAsVector();
        for (auto& c : children)
            if (!c.isIndirect() && (c.isDictionary() || c.isArray())) work.push_back(c);
    }
}

std::string HOST_DocStore::ReadHeaderLine(const std::string& path) {
    CheckIsFile(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosReadFailed, path + ": " + std::strerror(errno));
    char buffer[1024];
    in.read(buffer, sizeof buffer);
    return FirstLine(std::string(buffer, static_cast<size_t>(in.gcount())));
}

std::unique_ptr<HOST_CosDocRec> HOST_DocStore::OpenPDF(const std::string& path, const std::string& password,
                                                       bool repair) {
    CheckIsFile(path);
    auto rec = std::make_unique<HOST_CosDocRec>();
    rec->qpdf = NewQPDF(repair);
    // The header line is read through the document's own input, whose
    // window then holds the start of the file that qpdf reads first (the
    // whole of a small file): the file is opened and read once.
    auto source = std::make_shared<HOST_FileSource>(path);
    char head[1024];
    const size_t headLength = source->read(head, sizeof head);
    source->rewind();
    // Decoding parameters of the cross-reference streams that would make
    // qpdf allocate without bound are read as the streams' entries need.
    std::vector<HOST_BytePatch> patches;
    std::vector<std::string> repaired = HOST_CheckXrefStreams(*source, patches);
    source->SetPatches(patches);
    source->rewind();
    try {
        rec->qpdf->processInputSource(source, password.c_str());
        // So are those of the object streams, before any object is read.
        const size_t before = patches.size();
        for (std::string& text : HOST_CheckObjectStreams(*rec->qpdf, *source, patches)) repaired.push_back(text);
        if (patches.size() != before) source->SetPatches(patches);
        source->rewind();
        for (const std::string& text : repaired) AddWarning(*rec, text);
    } catch (QPDFExc& e) {
        // qpdf's recovery finds no trailer in a file cut short whose
        // cross-reference was a stream: the cross-reference is rebuilt from
        // the objects found, those of its object streams included.
        if (e.getErrorCode() != qpdf_e_damaged_pdf) throw;
        // A file without the header in which no document can be found is no
        // damaged PDF file but another kind of file (text, an image, a font):
        // said so, rather than that repairing it failed.
        const bool header = std::string_view(head, headLength).find("%PDF-") != std::string_view::npos;
        if (!repair) {
            if (!header) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosNotPDF, path);
            throw;
        }
        HOST_RebuiltFile rebuilt;
        if (!HOST_RebuildXref(path, ReadFile(path), password, rebuilt)) {
            if (!header) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosNotPDF, path);
            throw;
        }
        rec->qpdf = rebuilt.qpdf;
        rec->memory = rebuilt.bytes;
        AddWarning(*rec, "the cross-reference was rebuilt from the " + std::to_string(rebuilt.objects) +
                             " objects found in the file, " + std::to_string(rebuilt.inObjectStreams) +
                             " of them in object streams");
    }
    RecoverObjectsFromNowOn(*rec);
    QPDFObjectHandle root = rec->qpdf->getTrailer().getKey("/Root");
    if (!root.isDictionary()) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosDamaged, "the file has no catalog");
    // A page tree's /Count that cannot be true (beyond the host's 32-bit
    // integers, or more pages than the file has objects) is replaced by the
    // number of pages the tree holds, as qpdf counts them; a warning says so.
    // Counts that are possible are left as the file has them.
    // A page tree that lists the catalog as a kid is repaired the same way
    // (the entry dropped, with a warning) before any reader takes the
    // catalog for a page or a node; a long document's tree is searched only
    // as its pages are read (see HOST_PDModel).
    QPDFObjectHandle size = rec->qpdf->getTrailer().getKey("/Size");
    long long objects = size.isInteger() ? size.getIntValue()
                                         : static_cast<long long>(rec->qpdf->getXRefTable().size());
    bool small = objects < kSearchTreeBelow;
    if (ImpossiblePageCount(*rec->qpdf, root.getKey("/Pages")) || (small && TreeListsCatalog(*rec->qpdf)))
        RepairPageTree(*rec);
    rec->header = FirstLine(std::string(head, headLength));
    rec->path = path;
    rec->numbersMatchFile = true;
    return rec;
}

std::unique_ptr<HOST_CosDocRec> HOST_DocStore::OpenBare(const std::string& path, const std::string& prefix,
                                                        bool repair) {
    CheckIsFile(path);
    auto rec = std::make_unique<HOST_CosDocRec>();
    rec->bare = true;
    rec->memory = std::make_shared<std::string>(ReadFile(path));
    std::string& bytes = *rec->memory;
    if (bytes.compare(0, prefix.size(), prefix) != 0 || bytes.empty() || bytes[0] != '%')
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadHeader,
                           "\"" + path + "\" does not begin with \"" + prefix + "\"");
    rec->header = FirstLine(bytes.substr(0, 1024));
    // qpdf reads PDF syntax after a "%PDF-" header; a header line of at
    // least 8 bytes is overwritten in the copy in memory, byte positions kept.
    size_t length = rec->header.size();
    if (length >= 8) {
        std::memcpy(bytes.data(), "%PDF-1.3", 8);
        std::memset(bytes.data() + 8, ' ', length - 8);
    }
    rec->qpdf = NewQPDF(repair);
    rec->qpdf->processMemoryFile(path.c_str(), bytes.data(), bytes.size());
    RecoverObjectsFromNowOn(*rec);
    rec->path = path;
    return rec;
}

std::unique_ptr<HOST_CosDocRec> HOST_DocStore::NewBare(bool withInfo) {
    auto rec = std::make_unique<HOST_CosDocRec>();
    rec->bare = true;
    rec->memory = std::make_shared<std::string>(MinimalDocument(withInfo));
    rec->qpdf = NewQPDF(false);
    rec->qpdf->processMemoryFile("new Cos document", rec->memory->data(), rec->memory->size());
    return rec;
}

std::unique_ptr<HOST_CosDocRec> HOST_DocStore::NewPDF() {
    auto rec = std::make_unique<HOST_CosDocRec>();
    rec->qpdf = NewQPDF(false);
    rec->qpdf->emptyPDF();
    rec->header = "%PDF-1.3";
    return rec;
}

void HOST_DocStore::WritePDF(HOST_CosDocRec& doc, const std::string& target, const PDFWriteOptions& options) {
    // Objects stay as they are in memory: the writer renumbers only what it writes.
    AtomicWrite(target, [&](FILE* file, const std::string& temp) {
        QPDFWriter w(*doc.qpdf);
        w.setOutputFile(temp.c_str(), file, false);
        if (options.cancelled) {
            // The writer reports its progress at every hundredth of the
            // objects: each report asks whether to go on.
            w.registerProgressReporter(std::make_shared<QPDFWriter::FunctionProgressReporter>([&](int) {
                if (options.cancelled())
                    HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosWriteFailed, "the save was cancelled");
            }));
        }
        bool encrypted = false;
        if (options.crypt == PDFWriteOptions::None) {
            w.setPreserveEncryption(false);
        } else if (options.crypt == PDFWriteOptions::Standard) {
            ASUns32 p = options.perms;
            bool print = (p & 0x04) != 0, modify = (p & 0x08) != 0, copy = (p & 0x10) != 0,
                 notes = (p & 0x20) != 0;
            // AES-256 uses the first 127 bytes of a password, readers included;
            // the writer is given exactly those (cut at a character boundary).
            auto first127 = [](std::string pw) {
                if (pw.size() > 127) {
                    size_t n = 127;
                    while (n > 0 && (static_cast<unsigned char>(pw[n]) & 0xC0) == 0x80) --n;
                    pw.resize(n);
                }
                return pw;
            };
            std::string user = first127(options.userPassword), owner = first127(options.ownerPassword);
            w.setR6EncryptionParameters(user.c_str(), owner.c_str(), true, copy,
                                        modify, notes, notes || modify, modify,
                                        print ? qpdf_r3p_full : qpdf_r3p_none, true);
            encrypted = true;
        } else {
            encrypted = doc.qpdf->isEncrypted();
        }
        if (!options.version.empty()) {
            if (encrypted) {
                w.setMinimumPDFVersion(options.version);
            } else {
                w.forcePDFVersion(options.version);
                if (options.version < "1.5") w.setObjectStreamMode(qpdf_o_disable);
            }
        }
        w.write();
        // The writer has read every object it wrote; one that could not be
        // read would stand in the copy as null.
        CheckNothingLost(doc);
    });
    doc.numbersMatchFile = false;  // the writer numbers the objects anew
}

void HOST_DocStore::WriteBare(HOST_CosDocRec& doc, const std::string& target, const std::string& header) {
    if (header.empty() || header[0] != '%' || header.find_first_of("\r\n") != std::string::npos)
        HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "the header must be one line beginning with '%'");
    std::string bytes = BareWriter(doc).Write(header);
    CheckNothingLost(doc);
    AtomicWrite(target, [&](FILE* file, const std::string& temp) {
        if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
            RaiseWrite("cannot write \"" + temp + "\": " + std::strerror(errno));
    });
}
