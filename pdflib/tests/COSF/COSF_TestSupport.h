/*
 * Gives each test a working host, a scratch folder and PDF files whose content is known, then
 * checks the object layer against qpdf as the reference reader. A typical test has COSF_MakePDF
 * write a file into the fixture's folder, opens it both ways and hands the two documents to
 * COSF_GraphComparer. The comparer keeps pairs of matching objects on a work list, reports
 * differences as gtest failures and counts what it met. It holds references only, so both
 * documents must stay open while it runs. The host tables have to be imported before the object
 * layer is used, which the fixture does in SetUp.
 */
#pragma once
// Support for the tests of the host binding: the substitute host's tables,
// a fresh folder per test, PDF fixtures made with qpdf, and a walk that
// compares every object reachable from a document's trailer entries through
// the object layer with what qpdf reads from the same file.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "COSF/COSF_PDFL_Impl.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_QPDF.h"
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include "PDFL/PDFL_HostTables.h"

// The static initialiser runs once per process, however many tests call this. Its result is kept,
// so a failed import fails each later test as well. The function returns void because ASSERT_TRUE
// leaves by a plain return.
inline void COSF_UseSubstituteHost() {
    static bool done = [] {
        // The kernel is set up before the host's table is taken and imported.
        HOST_Kernel::Initialize();
        return PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
    }();
    ASSERT_TRUE(done);
}

class COSF_TempFolder {
public:
    COSF_TempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        // An unset and an empty TMPDIR both lead to /tmp. mkdtemp needs the six X at the end and
        // overwrites them in place, so afterwards m_path holds the real folder name.
        m_path = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/cosftest.XXXXXX";
        if (!::mkdtemp(m_path.data())) throw std::runtime_error("mkdtemp");
    }
    ~COSF_TempFolder() {
        // The error_code overload reports failure without throwing; an exception leaving a
        // destructor would end the whole test program.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

inline GFIL_FileSpec COSF_Spec(const std::string& path) { return GFIL_CreateFileSpec(path); }

// A file that can't be opened gives an empty string, not an error, so a test that expects content
// should check for it.
inline std::string COSF_ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// What `qpdf --check` says of the file, and its exit status.
inline int COSF_QpdfCheck(const std::string& path, std::string& said) {
    // Error output is merged into the pipe, so messages from both streams land in said. The text
    // is appended: said keeps what it held before.
    std::string command = "qpdf --check '" + path + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) said += buf;
    return ::pclose(pipe);
}

// Replaces an existing file. The stream is flushed and closed when out goes out of scope, so the
// bytes can be read back once this returns.
inline void COSF_WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// LZW code of the bytes with literal codes only (a clear code every 250
// codes keeps the width at 9 bits): valid input for any LZW decoder.
inline std::string COSF_LZWEncode(const std::string& bytes) {
    std::string out;
    unsigned long acc = 0;
    int bits = 0;
    // Packs 9-bit codes with the high bit first. Old bits stay in acc above the pending ones, and
    // the 0xFF mask drops them. The first code, 256, makes 9 bits pending: 256 >> 1 gives the byte
    // 0x80, and one bit waits for the next code.
    auto put = [&](unsigned code) {
        acc = (acc << 9) | code;
        bits += 9;
        while (bits >= 8) {
            out += static_cast<char>((acc >> (bits - 8)) & 0xFF);
            bits -= 8;
        }
    };
    put(256);
    int n = 0;
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        // A decoder adds one table entry for each code after the first since a clear. 250 literals
        // therefore add 249 entries, 258 to 506, which is still below the point where codes grow
        // to 10 bits.
        if (n == 250) {
            put(256);
            n = 0;
        }
        put(c);
        ++n;
    }
    // 257 is the end-of-data code. The bits left over after it are moved to the top of a last byte
    // and padded with zeros.
    put(257);
    if (bits > 0) out += static_cast<char>((acc << (8 - bits)) & 0xFF);
    return out;
}

inline std::string COSF_Deflate(const std::string& bytes) {
    Pl_Buffer buffer("deflated");
    Pl_Flate deflate("deflate", &buffer, Pl_Flate::a_deflate);
    deflate.write(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // finish flushes the compressor into the buffer; the buffer can't be fetched before that.
    deflate.finish();
    std::shared_ptr<Buffer> b = buffer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
}

// A PDF of n pages with content streams, an information dictionary, a page
// label tree, reals, strings with NUL bytes and an LZW stream; configure may
// set writer options (object streams, encryption, linearisation).
inline void COSF_MakePDF(const std::string& path, int pages,
                         const std::function<void(QPDFWriter&)>& configure = nullptr, const char* version = nullptr) {
    QPDF q;
    q.emptyPDF();
    for (int i = 0; i < pages; ++i) {
        // The private entry packs many object types into one array: \000 is an octal escape that
        // puts a NUL byte in the string, and #20 puts a space in the name. The nested arrays and
        // dictionary make the comparer go down through direct objects.
        QPDFObjectHandle page = QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 595.276 841.89] /Rotate 0 /UserUnit 1.5"
            " /VORN_Tools [ (a\\000b) 3.25 -7 true null /Name#20X << /Deep [ [ 1 2 ] ] >> ] >>");
        QPDFObjectHandle contents = q.newStream();
        // The data is deflated here and labelled with its filter, because the writer below
        // preserves stream data as given.
        contents.replaceStreamData(COSF_Deflate("BT /F1 12 Tf (page " + std::to_string(i + 1) + ") Tj ET"),
                                   QPDFObjectHandle::newName("/FlateDecode"), QPDFObjectHandle::newNull());
        page.replaceKey("/Contents", contents);
        q.addPage(q.makeIndirectObject(page), false);
    }
    QPDFObjectHandle info = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Title (Fixture) /Producer (qpdf) /Keywords <00ff10> >>"));
    q.getTrailer().replaceKey("/Info", info);
    QPDFObjectHandle lzw = q.newStream();
    std::string text;
    for (int i = 0; i < 200; ++i) text += "LZW line " + std::to_string(i) + "\n";
    lzw.replaceStreamData(COSF_LZWEncode(text), QPDFObjectHandle::newName("/LZWDecode"), QPDFObjectHandle::newNull());
    q.getRoot().replaceKey("/VORN_LZW", lzw);
    QPDFWriter w(q, path.c_str());
    // A fixed file ID takes one source of variation out of files made by separate runs.
    w.setStaticID(true);
    w.setStreamDataMode(qpdf_s_preserve);  // the LZW stream stays LZW
    if (version) w.setMinimumPDFVersion(version);
    // Runs after the defaults above, so a caller can override any of them, and before write, when
    // options still count.
    if (configure) configure(w);
    w.write();
}

// Walks the object graph from the trailer's /Root and /Info through the
// object layer and through qpdf side by side. Reals must be equal exactly;
// streams are compared raw and, where qpdf decodes them, decoded. A visited
// set ends cycles.
class COSF_GraphComparer {
public:
    COSF_GraphComparer(GLOB_Doc& doc, QPDF& q) : m_doc(doc), m_q(q) {}

    void CompareAll() {
        Push(m_doc.GetRoot(), m_q.getTrailer().getKey("/Root"), "/Root");
        Push(m_doc.GetInfoDict(), m_q.getTrailer().getKey("/Info"), "/Info");
        while (!m_todo.empty()) {
            // Copied out before the pop, because CompareOne pushes more items and may reallocate
            // m_todo; a reference into it would dangle. Using a list instead of recursion also
            // keeps deep nesting off the call stack.
            Item item = m_todo.back();
            m_todo.pop_back();
            CompareOne(item);
        }
    }
    int Objects() const { return m_objects; }
    int Streams() const { return m_streams; }
    int Mismatches() const { return m_mismatches; }

private:
    // One pair still to be compared. where is the path walked to reach it, such as
    // /Root/Pages/Kids[0], and is used in failure messages.
    struct Item {
        GLOB_Object ours;
        QPDFObjectHandle theirs;
        std::string where;
    };

    void Push(const GLOB_Object& ours, QPDFObjectHandle theirs, const std::string& where) {
        m_todo.push_back(Item{ours, theirs, where});
    }

    // Only the first 19 mismatches are printed, so that one broken object doesn't flood the log;
    // the count goes on, and Mismatches() gives the full number.
    void Fail(const Item& item, const std::string& what) {
        ++m_mismatches;
        if (m_mismatches < 20) ADD_FAILURE() << item.where << ": " << what;
    }

    void CompareOne(const Item& item) {
        const GLOB_Object& o = item.ours;
        QPDFObjectHandle t = item.theirs;
        // Counts visits, not distinct objects: an indirect object reached by three references adds
        // three.
        ++m_objects;
        if (t.isIndirect()) {
            if (!o.IsIndirect()) return Fail(item, "not indirect");
            GLOB_ObjectID id = o.GetObjectID();
            if (id.GetNumber() != t.getObjectID() || id.GetGeneration() != t.getGeneration())
                return Fail(item, "object number differs");
            // The identity check above runs for every reference, but the content is compared on
            // the first visit only. Direct objects need no entry here, as a cycle has to pass
            // through an indirect reference.
            if (!m_seen.insert(t.getObjGen()).second) return;
        }
        int type = o.GetType();
        switch (t.getTypeCode()) {
            case ::ot_null:
                if (type != GLOB_TypeNull) Fail(item, "null expected");
                return;
            case ::ot_boolean:
                if (type != GLOB_TypeBoolean || o.GetBoolean() != t.getBoolValue()) Fail(item, "boolean differs");
                return;
            case ::ot_integer:
                if (type != GLOB_TypeInteger || o.GetInteger() != t.getIntValue()) Fail(item, "integer differs");
                return;
            case ::ot_real: {
                if (type != GLOB_TypeReal) return Fail(item, "real expected");
                double v = t.getNumericValue();
                if (o.GetReal() != v)
                    Fail(item, "real differs: " + std::to_string(o.GetReal()) + " vs " + std::to_string(v));
                return;
            }
            case ::ot_name:
                if (type != GLOB_TypeName || "/" + o.GetName() != t.getName()) Fail(item, "name differs");
                return;
            case ::ot_string:
                if (type != GLOB_TypeString || o.GetString() != t.getStringValue()) Fail(item, "string differs");
                return;
            case ::ot_array: {
                if (type != GLOB_TypeArray) return Fail(item, "array expected");
                int n = o.Length();
                if (n != t.getArrayNItems()) return Fail(item, "array length differs");
                for (int i = 0; i < n; ++i)
                    Push(o.GetAt(i), t.getArrayItem(i), item.where + "[" + std::to_string(i) + "]");
                return;
            }
            case ::ot_dictionary:
                if (type != GLOB_TypeDict) return Fail(item, "dictionary expected");
                return CompareDict(item, o, t);
            case ::ot_stream:
                if (type != GLOB_TypeStream) return Fail(item, "stream expected");
                ++m_streams;
                // A stream's dictionary is compared like any other, which also queues its entries;
                // the data follows separately.
                CompareDict(item, o, t.getDict());
                return CompareStream(item, o, t);
            default:
                return Fail(item, "unexpected qpdf type");
        }
    }

    void CompareDict(const Item& item, const GLOB_Object& o, QPDFObjectHandle t) {
        GLOB_KeyValueList entries;
        o.GetKeyValues(entries, false);
        std::set<std::string> theirKeys;
        for (const auto& k : t.getKeys())
            if (!t.getKey(k).isNull()) theirKeys.insert(k);
        std::set<std::string> ourKeys;
        for (const auto& kv : entries)
            if (kv.second.GetType() != GLOB_TypeNull) ourKeys.insert("/" + kv.first);
        if (ourKeys != theirKeys) return Fail(item, "keys differ");
        for (const auto& kv : entries)
            if (kv.second.GetType() != GLOB_TypeNull) Push(kv.second, t.getKey("/" + kv.first), item.where + "/" + kv.first);
    }

    void CompareStream(const Item& item, const GLOB_Object& o, QPDFObjectHandle t) {
        GLOB_StreamData data = o.GetStreamData();
        std::shared_ptr<Buffer> raw = t.getRawStreamData();
        std::string theirRaw(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
        // Mode 1 is compared with the bytes as stored, mode 0 with the data after its filters.
        if (ReadAll(data, 1) != theirRaw) Fail(item, "raw stream data differs");
        std::shared_ptr<Buffer> decoded;
        try {
            // qpdf throws when it can't decode the filters at this level. Such a stream counts as
            // matching if its raw bytes do.
            decoded = t.getStreamData(qpdf_dl_generalized);
        } catch (std::exception&) {
            return;
        }
        std::string theirs(reinterpret_cast<const char*>(decoded->getBuffer()), decoded->getSize());
        if (ReadAll(data, 0) != theirs) Fail(item, "decoded stream data differs");
    }

public:
    static std::string ReadAll(const GLOB_StreamData& data, int mode) {
        GLOB_StreamReadState state = data.OpenRead(mode);
        std::string out;
        for (;;) {
            FILT_FilterBuffer& b = data.Read(state);
            // The data is taken before the end test, since the last buffer may carry bytes
            // together with the end mark. Consuming all of it lets the next Read make progress.
            out.append(reinterpret_cast<const char*>(b.GetReadPosition()), b.DataAvailable());
            b.Consume(b.DataAvailable());
            if (b.IsEndOfData()) break;
        }
        data.CloseRead(state);
        return out;
    }

private:
    GLOB_Doc& m_doc;
    QPDF& m_q;
    std::vector<Item> m_todo;
    std::set<QPDFObjGen> m_seen;
    int m_objects = 0;
    int m_streams = 0;
    int m_mismatches = 0;
};

// gtest builds a new fixture for every test, so each has its own folder, deleted with the fixture.
// A fatal failure in SetUp keeps the test body from running.
class COSF_Test : public ::testing::Test {
protected:
    void SetUp() override { COSF_UseSubstituteHost(); }
    COSF_TempFolder m_folder;
};
