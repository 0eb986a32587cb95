// Walks every object of PDF files through the object layer over the Cos
// back end (GLOB_Doc / GLOB_Object over the substitute host), through the
// host's Cos calls alone, and the same walk in plain qpdf, each walk in a
// fresh process, the processes alternated; prints the best CPU time of each,
// the ratios of CPU times, the objects and checksums compared, and the
// machine's load. Each time covers reading, opening, walking and closing the
// document. qpdf's side reads the same bytes twice over: through the host's
// own file input, the way the object layer's documents read (the fair
// reference: both sides read the same bytes the same way, and the ratios
// summed up at the end are against it), and whole into memory first (shown
// beside it). CPU time is compared because on a loaded machine wall time
// mostly measures the wait for a processor. The sides bind their library
// calls at start (LD_BIND_NOW), outside the timed part.
//
//   cosf_walk [--rounds R] [--core N] file.pdf...   (--core pins every run to processor N)
//   cosf_walk --make PAGES out.pdf     (a generated PDF with object and
//                                       cross-reference streams)
//   cosf_walk --side ours|host|qpdf-memory|qpdf-source|qpdf-stdio file.pdf   (one walk, used by the runs above)
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLOB/GLOB_Doc.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_FileSource.h"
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

// The file's bytes, read whole with plain reads.
std::string ReadWhole(const std::string& path) {
    std::string bytes;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) bytes.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    ::close(fd);
    return bytes;
}

// How qpdf's side reads the file: "memory" reads it whole and parses the
// bytes in memory; "source" reads it through the host's own input (the
// window of the file that the host's documents read through); "stdio" is
// qpdf's own file input.
Counts WalkQpdf(const std::string& path, const std::string& how) {
    QPDF q;
    std::string bytes;
    if (how == "memory") {
        bytes = ReadWhole(path);
        q.processMemoryFile(path.c_str(), bytes.data(), bytes.size());
    } else if (how == "source") {
        q.processInputSource(std::make_shared<HOST_FileSource>(path));
    } else {
        q.processFile(path.c_str());
    }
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

struct Result {
    double seconds = 0;  // CPU
    double wall = 0;
    Counts counts;
    bool ok = false;
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs one walk in a fresh process; it prints "cpu objects indirect checksum wall
// faults" (the page faults of the timed part, for a look with --side alone).
Result Run(const std::string& self, const char* side, const std::string& file) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self.c_str(), self.c_str(), "--side", side, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(out.c_str(), "%lf %ld %ld %lld %lf", &r.seconds, &r.counts.objects, &r.counts.indirect,
                       &r.counts.checksum, &r.wall) == 5;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, core = -1;
    std::string side;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (a == "--core" && i + 1 < argc) {
            core = std::atoi(argv[++i]);
        } else if (a == "--side" && i + 1 < argc) {
            side = argv[++i];
        } else if (a == "--make" && i + 2 < argc) {
            MakeLargePDF(argv[i + 2], std::atoi(argv[i + 1]));
            return 0;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty()) {
        std::fprintf(stderr, "usage: cosf_walk [--rounds R] file.pdf... | --make PAGES out.pdf\n");
        return 2;
    }
    if (!side.empty()) {
        HOST_Kernel::Initialize();
        if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) {
            std::fprintf(stderr, "the host's tables are missing\n");
            return 1;
        }
        rusage u0{};
        getrusage(RUSAGE_SELF, &u0);
        auto t0 = std::chrono::steady_clock::now();
        double c0 = CpuSeconds();
        Counts c = side == "ours"   ? WalkOurs(files[0])
                   : side == "host" ? WalkHost(files[0])
                                    : WalkQpdf(files[0], side.substr(side.find('-') + 1));
        double cpu = CpuSeconds() - c0;
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rusage u1{};
        getrusage(RUSAGE_SELF, &u1);
        // The page faults of the timed part follow the five figures read back.
        std::printf("%.6f %ld %ld %lld %.6f %ld\n", cpu, c.objects, c.indirect, c.checksum, s,
                    u1.ru_minflt - u0.ru_minflt);
        return 0;
    }

    const std::string self = BENCH_SelfPath();
    BENCH_PinToProcessor(core);  // the sides started from here inherit it
    // The sides bind their library calls when they start, before the timed
    // part: bound lazily, each first call of a library function was looked
    // up inside the timed part, which counted against the side that calls
    // more distinct functions (a tenth of ours on the smallest files).
    setenv("LD_BIND_NOW", "1", 1);
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("CPU seconds, best of %d runs each side; qpdf reads the file through the host's own file input "
                "(src), as the object layer does, or whole into memory (mem)\n",
                rounds);
    std::printf("%-24s %8s %8s %8s %8s %7s %7s %7s  %s\n", "file", "qpdf src", "qpdf mem", "ours", "host", "ours/src",
                "host/src", "ours/mem", "objects (indirect)");
    int failures = 0;
    std::vector<double> ratios, ratiosOver10ms, hostRatios, memRatios, memRatiosOver10ms;
    for (const std::string& file : files) {
        const char* sides[4] = {"qpdf-memory", "qpdf-source", "ours", "host"};
        Result best[4];
        for (int r = 0; r < rounds; ++r)
            for (int k = 0; k < 4; ++k) {
                Result x = Run(self, sides[k], file);
                if (!x.ok) continue;
                double wall = best[k].ok ? std::min(best[k].wall, x.wall) : x.wall;
                if (!best[k].ok || x.seconds < best[k].seconds) best[k] = x;
                best[k].wall = wall;
            }
        std::string name = file.substr(file.find_last_of('/') + 1);
        if (!best[0].ok || !best[1].ok || !best[2].ok || !best[3].ok) {
            std::printf("%-24s a walk failed\n", name.c_str());
            ++failures;
            continue;
        }
        bool same = true;
        for (int k = 1; k < 4; ++k)
            same = same && best[k].counts.indirect == best[0].counts.indirect &&
                   best[k].counts.checksum == best[0].counts.checksum;
        // The fair reference: qpdf through the same file input (best[1]).
        double ratio = best[2].seconds / best[1].seconds;
        ratios.push_back(ratio);
        hostRatios.push_back(best[3].seconds / best[1].seconds);
        memRatios.push_back(best[2].seconds / best[0].seconds);
        if (best[1].seconds > 0.010) ratiosOver10ms.push_back(ratio);
        if (best[0].seconds > 0.010) memRatiosOver10ms.push_back(memRatios.back());
        std::printf("%-24s %8.4f %8.4f %8.4f %8.4f %7.2f %7.2f %7.2f  %ld (%ld) checksum %lld%s\n", name.c_str(),
                    best[1].seconds, best[0].seconds, best[2].seconds, best[3].seconds, ratio, hostRatios.back(),
                    memRatios.back(), best[0].counts.objects, best[0].counts.indirect, best[0].counts.checksum,
                    same ? "" : "  THE WALKS DIFFER");
        if (!same) ++failures;
        std::fflush(stdout);
    }
    if (!ratios.empty()) {
        for (auto* v : {&ratios, &ratiosOver10ms, &hostRatios, &memRatios, &memRatiosOver10ms})
            std::sort(v->begin(), v->end());
        std::printf("object layer / qpdf through the same file input (CPU): median %.2f, largest %.2f over %zu files; "
                    "largest %.2f over the %zu files where qpdf takes more than 10 ms\n",
                    ratios[ratios.size() / 2], ratios.back(), ratios.size(),
                    ratiosOver10ms.empty() ? 0.0 : ratiosOver10ms.back(), ratiosOver10ms.size());
        std::printf("host's Cos calls / qpdf through the same file input: median %.2f; object layer / qpdf from "
                    "memory: median %.2f, largest %.2f over the %zu files where qpdf from memory takes more than "
                    "10 ms\n",
                    hostRatios[hostRatios.size() / 2], memRatios[memRatios.size() / 2],
                    memRatiosOver10ms.empty() ? 0.0 : memRatiosOver10ms.back(), memRatiosOver10ms.size());
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return failures ? 1 : 0;
}
