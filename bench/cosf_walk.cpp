// Walks every object of a large PDF through the object layer over the Cos
// back end (GLOB_Doc / GLOB_Object over the substitute host), and the same
// walk in plain qpdf, in one run; prints both times and their ratio.
//
// Usage: cosf_walk [pages] [file]. Without a file, a PDF of the given number
// of pages (default 4000) with object streams and cross-reference streams
// is made in $TMPDIR first.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "COSF/COSF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLOB/GLOB_Doc.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_PDModel.h"
#include "HOST/HOST_Kernel.h"
#include "HOST/HOST_QPDF.h"
#include "PDFL/PDFL_HostTables.h"

namespace {

void MakeLargePDF(const std::string& path, int pages) {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle font = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>"));
    for (int i = 0; i < pages; ++i) {
        QPDFObjectHandle page = QPDFObjectHandle::parse(
            "<< /Type /Page /MediaBox [0 0 612 792] /CropBox [10.5 10.5 601.5 781.5] /Rotate 0"
            " /VORN_Orientation 1 /SeparationInfo << /DeviceColorant /Cyan /ColorSpace [/Separation /Cyan"
            " /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>] >> >>");
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle fonts = QPDFObjectHandle::newDictionary();
        fonts.replaceKey("/F1", font);
        resources.replaceKey("/Font", fonts);
        resources.replaceKey("/ProcSet", QPDFObjectHandle::parse("[/PDF /Text]"));
        page.replaceKey("/Resources", resources);
        QPDFObjectHandle annots = QPDFObjectHandle::newArray();
        for (int a = 0; a < 3; ++a)
            annots.appendItem(q.makeIndirectObject(QPDFObjectHandle::parse(
                "<< /Type /Annot /Subtype /Link /Rect [" + std::to_string(50 + a * 100) +
                " 700 140 720] /Border [0 0 0] /A << /S /URI /URI (https://example.invalid/" + std::to_string(i) +
                ") >> >>")));
        page.replaceKey("/Annots", annots);
        page.replaceKey("/Contents", q.newStream("BT /F1 12 Tf 72 720 Td (Page " + std::to_string(i + 1) + ") Tj ET"));
        q.addPage(q.makeIndirectObject(page), false);
    }
    QPDFWriter w(q, path.c_str());
    w.setObjectStreamMode(qpdf_o_generate);
    w.setStaticID(true);
    w.write();
}

struct Counts {
    double closeSeconds = 0;
    long objects = 0;
    long indirect = 0;
    long long checksum = 0;
};

Counts WalkOurs(const std::string& path) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(GFIL_CreateFileSpec(path), 0, "");
    Counts c;
    std::set<GLOB_ObjectID> seen;
    std::vector<GLOB_Object> todo{doc.GetRoot(), doc.GetInfoDict()};
    GLOB_KeyValueList entries;
    while (!todo.empty()) {
        GLOB_Object o = todo.back();
        todo.pop_back();
        ++c.objects;
        if (o.IsIndirect()) {
            if (!seen.insert(o.GetObjectID()).second) continue;
            ++c.indirect;
        }
        switch (o.GetType()) {
            case GLOB_TypeBoolean:
                c.checksum += o.GetBoolean();
                break;
            case GLOB_TypeInteger:
                c.checksum += o.GetInteger();
                break;
            case GLOB_TypeReal:
                c.checksum += static_cast<long long>(o.GetReal());
                break;
            case GLOB_TypeName:
                c.checksum += static_cast<long long>(o.GetName().size());
                break;
            case GLOB_TypeString:
                c.checksum += static_cast<long long>(o.GetString().size());
                break;
            case GLOB_TypeArray: {
                int n = o.Length();
                for (int i = 0; i < n; ++i) todo.push_back(o.GetAt(i));
                break;
            }
            case GLOB_TypeDict:
            case GLOB_TypeStream:
                o.GetKeyValues(entries, true);
                for (auto& kv : entries) {
                    c.checksum += static_cast<long long>(kv.first.size());
                    todo.push_back(kv.second);
                }
                break;
            default:
                break;
        }
    }
    auto t0 = std::chrono::steady_clock::now();
    doc.Close();
    c.closeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return c;
}

// The same walk straight through the host's Cos calls, without the object
// layer and the wrappers: what the host itself costs.
Counts WalkHost(const std::string& path) {
    ASPathName p = HOST_AcroSupport::ASFileSysCreatePathName(0, HOST_Core::ASAtomFromString("Cstring"), path.c_str(),
                                                           nullptr);
    PDDoc pd = HOST_PDModel::PDDocOpenEx(p, 0, nullptr, nullptr, 0);
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
    CosDoc doc = HOST_PDModel::PDDocGetCosDoc(pd);
    Counts c;
    std::set<std::pair<ASInt32, ASUns16>> seen;
    std::vector<CosObj> todo{HOST_Cos::CosDocGetRoot(doc), HOST_Cos::CosDocGetInfoDict(doc)};
    struct Client {
        Counts* c;
        std::vector<CosObj>* todo;
    } client{&c, &todo};
    while (!todo.empty()) {
        CosObj o = todo.back();
        todo.pop_back();
        ++c.objects;
        if (HOST_Cos::CosObjIsIndirect(o)) {
            if (!seen.insert({HOST_Cos::CosObjGetID(o), HOST_Cos::CosObjGetGeneration(o)}).second) continue;
            ++c.indirect;
        }
        switch (HOST_Cos::CosObjGetType(o)) {
            case CosBoolean:
                c.checksum += HOST_Cos::CosBooleanValue(o);
                break;
            case CosInteger:
                c.checksum += HOST_Cos::CosIntegerValue(o);
                break;
            case CosFixed:
                c.checksum += static_cast<long long>(HOST_Cos::CosFixedValue(o) / 65536.0);
                break;
            case CosName:
                c.checksum += static_cast<long long>(std::strlen(HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(o))));
                break;
            case CosString: {
                ASInt32 n = 0;
                HOST_Cos::CosStringValue(o, &n);
                c.checksum += n;
                break;
            }
            case CosArray: {
                int n = HOST_Cos::CosArrayLength(o);
                for (int i = 0; i < n; ++i) todo.push_back(HOST_Cos::CosArrayGet(o, i));
                break;
            }
            case CosDict:
            case CosStream: {
                CosObj d = HOST_Cos::CosObjGetType(o) == CosStream ? HOST_Cos::CosStreamDict(o) : o;
                HOST_Cos::CosObjEnum(d, [](CosObj key, CosObj value, void* data) -> ASBool {
                    auto* cl = static_cast<Client*>(data);
                    cl->c->checksum += static_cast<long long>(std::strlen(HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(key))));
                    cl->todo->push_back(value);
                    return 1;
                }, &client);
                break;
            }
            default:
                break;
        }
    }
    auto t0 = std::chrono::steady_clock::now();
    HOST_PDModel::PDDocClose(pd);
    c.closeSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return c;
}

Counts WalkQpdf(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    Counts c;
    std::set<QPDFObjGen> seen;
    std::vector<QPDFObjectHandle> todo{q.getTrailer().getKey("/Root"), q.getTrailer().getKey("/Info")};
    while (!todo.empty()) {
        QPDFObjectHandle o = todo.back();
        todo.pop_back();
        ++c.objects;
        if (o.isIndirect()) {
            if (!seen.insert(o.getObjGen()).second) continue;
            ++c.indirect;
        }
        switch (o.getTypeCode()) {
            case ::ot_boolean:
                c.checksum += o.getBoolValue();
                break;
            case ::ot_integer:
                c.checksum += o.getIntValue();
                break;
            case ::ot_real:
                c.checksum += static_cast<long long>(o.getNumericValue());
                break;
            case ::ot_name:
                c.checksum += static_cast<long long>(o.getName().size()) - 1;
                break;
            case ::ot_string:
                c.checksum += static_cast<long long>(o.getStringValue().size());
                break;
            case ::ot_array:
                for (auto& e : o.getArrayAsVector()) todo.push_back(e);
                break;
            case ::ot_dictionary:
            case ::ot_stream: {
                QPDFObjectHandle d = o.isStream() ? o.getDict() : o;
                for (auto& kv : d.getDictAsMap()) {
                    if (kv.second.isNull()) continue;
                    c.checksum += static_cast<long long>(kv.first.size()) - 1;
                    todo.push_back(kv.second);
                }
                break;
            }
            default:
                break;
        }
    }
    return c;
}

template <class F>
double Seconds(F&& f) {
    auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
    int pages = argc > 1 ? std::atoi(argv[1]) : 4000;
    std::string path;
    if (argc > 2) {
        path = argv[2];
    } else {
        const char* tmp = std::getenv("TMPDIR");
        path = std::string(tmp && *tmp ? tmp : "/tmp") + "/cosf_walk_" + std::to_string(pages) + ".pdf";
        MakeLargePDF(path, pages);
    }
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) {
        std::fprintf(stderr, "the host's tables are missing\n");
        return 1;
    }
    Counts ours, theirs, host;
    // One warm-up round each, then the best of three.
    WalkQpdf(path);
    WalkOurs(path);
    double best[3] = {1e9, 1e9, 1e9};
    for (int round = 0; round < 3; ++round) {
        best[1] = std::min(best[1], Seconds([&] { theirs = WalkQpdf(path); }));
        best[0] = std::min(best[0], Seconds([&] { ours = WalkOurs(path); }));
        best[2] = std::min(best[2], Seconds([&] { host = WalkHost(path); }));
    }
    std::printf("file: %s (%d pages)\n", path.c_str(), pages);
    std::printf("qpdf walk:         %8.3f s  %ld objects, %ld indirect, checksum %lld\n", best[1], theirs.objects,
                theirs.indirect, theirs.checksum);
    std::printf("object layer walk: %8.3f s  %ld objects, %ld indirect, checksum %lld\n", best[0], ours.objects,
                ours.indirect, ours.checksum);
    std::printf("host calls only:   %8.3f s  %ld objects, %ld indirect (the host's own cost, no object layer)\n",
                best[2], host.objects, host.indirect);
    std::printf("closing the host's document took %.3f s of the host walk (%.3f s of the object layer walk)\n",
                host.closeSeconds, ours.closeSeconds);
    std::printf("ratio (object layer / qpdf): %.2f\n", best[0] / best[1]);
    std::printf("ratio (host calls / qpdf):   %.2f\n", best[2] / best[1]);
    if (ours.indirect != theirs.indirect || ours.checksum != theirs.checksum) {
        std::printf("the walks differ\n");
        return 2;
    }
    return 0;
}
