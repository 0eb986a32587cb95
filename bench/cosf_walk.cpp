// Walks every object of PDF files through the object layer over the Cos
// back end (GLOB_Doc / GLOB_Object over the substitute host), through the
// host's Cos calls alone, and the same walk in plain qpdf, each walk in a
// fresh process, the processes alternated; prints the best CPU time of each,
// the ratios of CPU times, the objects and checksums compared, the page
// faults of the timed part and the machine's load. Each time covers reading,
// opening, walking and closing the document. qpdf's side reads the same
// bytes twice over: through the host's own file input, the way the object
// layer's documents read, and whole into memory first (the reference the
// goals are set against). CPU time is compared because on a loaded machine
// wall time mostly measures the wait for a processor. The sides bind their
// library calls at start (LD_BIND_NOW), outside the timed part.
//
// Cold and warm: a cold run times the first document its process opens, so
// it pays for running each piece of code the first time and for every heap
// page it touches. A warm run (--warm W) first does the same walk untimed on
// another document W in the same process, each side its own walk, and closes
// it; only then is the file timed, as a running host meets a document: its
// code has run and its heap holds memory freed by earlier work. Nothing of
// W's document serves the timed walk (the host's side checks that no
// document, page or drawing copy is left open; its atoms, which live as long
// as the process, stay). With --warm, every file is timed both ways, the
// four sides and the two ways alternated, and both are printed; --no-cold
// times the warm way alone.
//
//   cosf_walk [--rounds R] [--core N] [--warm W.pdf [--no-cold]] file.pdf...
//                                      (--core pins every run to processor N)
//   cosf_walk --make PAGES out.pdf     (a generated PDF with object and
//                                       cross-reference streams)
//   cosf_walk --side ours|host|qpdf-memory|qpdf-source|qpdf-stdio [--warm W.pdf] file.pdf
//                                      (one walk, used by the runs above; prints
//                                       "cpu objects indirect checksum wall faults")
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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
#include "HOST/HOST_DocStore.h"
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
    long faults = 0;  // page faults of the timed part
    Counts counts;
    bool ok = false;
};

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Runs one walk in a fresh process (after an untimed walk of warm, when
// given); it prints "cpu objects indirect checksum wall faults" (the page
// faults of the timed part).
Result Run(const std::string& self, const char* side, const std::string& file, const std::string& warm) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        if (warm.empty())
            execl(self.c_str(), self.c_str(), "--side", side, file.c_str(), static_cast<char*>(nullptr));
        else
            execl(self.c_str(), self.c_str(), "--side", side, "--warm", warm.c_str(), file.c_str(),
                  static_cast<char*>(nullptr));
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
           std::sscanf(out.c_str(), "%lf %ld %ld %lld %lf %ld", &r.seconds, &r.counts.objects, &r.counts.indirect,
                       &r.counts.checksum, &r.wall, &r.faults) == 6;
    return r;
}

Counts Walk(const std::string& side, const std::string& file) {
    return side == "ours"   ? WalkOurs(file)
           : side == "host" ? WalkHost(file)
                            : WalkQpdf(file, side.substr(side.find('-') + 1));
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 5, core = -1;
    bool cold = true;
    std::string side, warm;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (a == "--core" && i + 1 < argc) {
            core = std::atoi(argv[++i]);
        } else if (a == "--side" && i + 1 < argc) {
            side = argv[++i];
        } else if (a == "--warm" && i + 1 < argc) {
            warm = argv[++i];
        } else if (a == "--no-cold") {
            cold = false;
        } else if (a == "--make" && i + 2 < argc) {
            MakeLargePDF(argv[i + 2], std::atoi(argv[i + 1]));
            return 0;
        } else {
            files.push_back(a);
        }
    }
    if (files.empty() || (!cold && warm.empty())) {
        std::fprintf(stderr, "usage: cosf_walk [--rounds R] [--core N] [--warm W.pdf [--no-cold]] file.pdf... | "
                             "--make PAGES out.pdf\n");
        return 2;
    }
    if (!side.empty()) {
        HOST_Kernel::Initialize();
        if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) {
            std::fprintf(stderr, "the host's tables are missing\n");
            return 1;
        }
        if (!warm.empty()) {
            // The warm-up: the same walk over another document, untimed.
            Walk(side, warm);
            // Its document is gone: nothing of it may serve the timed walk.
            if (HOST_PDModel::CountOpenDocs() != 0 || HOST_DocStore::CountCosDocs() != 0 ||
                HOST_PDModel::CountAcquiredPages() != 0) {
                std::fprintf(stderr, "the warm-up's document is still open\n");
                return 1;
            }
        }
        rusage u0{};
        getrusage(RUSAGE_SELF, &u0);
        BENCH_TimedPartStarts();
        auto t0 = std::chrono::steady_clock::now();
        double c0 = CpuSeconds();
        Counts c = Walk(side, files[0]);
        double cpu = CpuSeconds() - c0;
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        rusage u1{};
        getrusage(RUSAGE_SELF, &u1);
        BENCH_TimedPartEnds();
        std::printf("%.6f %ld %ld %lld %.6f %ld\n", cpu, c.objects, c.indirect, c.checksum, s,
                    u1.ru_minflt - u0.ru_minflt);
        return 0;
    }

    // The warm-up must be another document than every file timed.
    if (!warm.empty())
        for (const std::string& file : files)
            if (BENCH_SameFile(file, warm)) {
                std::fprintf(stderr, "%s is the warm-up document itself\n", file.c_str());
                return 2;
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
    if (!warm.empty())
        std::printf("warm: each process first walks %s untimed (each side its own walk) and closes it\n",
                    warm.c_str());
    std::printf("%-24s %-4s %8s %8s %8s %8s %7s %7s %7s  %-27s %s\n", "file", "", "qpdf src", "qpdf mem", "ours", "host",
                "ours/src", "host/src", "ours/mem", "faults src/mem/ours/host", "objects (indirect)");
    // The ways a file is timed: cold (the first document of a fresh
    // process) and warm (after the warm-up document).
    std::vector<std::string> ways;
    if (cold) ways.push_back("");
    if (!warm.empty()) ways.push_back(warm);
    struct Summary {
        std::vector<double> ratios, ratiosOver10ms, hostRatios, memRatios, memRatiosOver10ms;
    };
    std::vector<Summary> sums(ways.size());
    int failures = 0;
    const char* sides[4] = {"qpdf-memory", "qpdf-source", "ours", "host"};
    for (const std::string& file : files) {
        std::vector<std::array<Result, 4>> best(ways.size());
        std::vector<std::array<long, 4>> faults(ways.size());
        for (int r = 0; r < rounds; ++r)
            for (std::size_t w = 0; w < ways.size(); ++w)
                for (int k = 0; k < 4; ++k) {
                    Result x = Run(self, sides[k], file, ways[w]);
                    if (!x.ok) continue;
                    Result& b = best[w][k];
                    faults[w][k] = b.ok ? std::min(faults[w][k], x.faults) : x.faults;
                    double wall = b.ok ? std::min(b.wall, x.wall) : x.wall;
                    if (!b.ok || x.seconds < b.seconds) b = x;
                    b.wall = wall;
                }
        std::string name = file.substr(file.find_last_of('/') + 1);
        bool ok = true;
        for (auto& b : best) ok = ok && b[0].ok && b[1].ok && b[2].ok && b[3].ok;
        if (!ok) {
            std::printf("%-24s a walk failed\n", name.c_str());
            ++failures;
            continue;
        }
        // Every side must find the same objects, and each side the same cold and warm.
        auto equal = [](const Result& x, const Result& y) {
            return x.counts.objects == y.counts.objects && x.counts.indirect == y.counts.indirect &&
                   x.counts.checksum == y.counts.checksum;
        };
        bool same = true, sameWarm = true;
        for (auto& b : best)
            for (int k = 0; k < 4; ++k) {
                same = same && equal(b[k], b[0]);
                sameWarm = sameWarm && equal(b[k], best[0][k]);
            }
        for (std::size_t w = 0; w < ways.size(); ++w) {
            const std::array<Result, 4>& b = best[w];
            Summary& sum = sums[w];
            double ratio = b[2].seconds / b[1].seconds;
            sum.ratios.push_back(ratio);
            sum.hostRatios.push_back(b[3].seconds / b[1].seconds);
            sum.memRatios.push_back(b[2].seconds / b[0].seconds);
            if (b[1].seconds > 0.010) sum.ratiosOver10ms.push_back(ratio);
            if (b[0].seconds > 0.010) sum.memRatiosOver10ms.push_back(sum.memRatios.back());
            char f[64];
            std::snprintf(f, sizeof f, "%ld/%ld/%ld/%ld", faults[w][1], faults[w][0], faults[w][2], faults[w][3]);
            std::printf("%-24s %-4s %8.4f %8.4f %8.4f %8.4f %7.2f %7.2f %7.2f  %-27s %ld (%ld) checksum %lld%s\n",
                        w == 0 ? name.c_str() : "", ways[w].empty() ? "cold" : "warm", b[1].seconds, b[0].seconds,
                        b[2].seconds, b[3].seconds, ratio, sum.hostRatios.back(), sum.memRatios.back(), f,
                        b[0].counts.objects, b[0].counts.indirect, b[0].counts.checksum,
                        same ? "" : "  THE WALKS DIFFER");
        }
        if (!sameWarm) std::printf("%-24s COLD AND WARM WALKS DIFFER\n", "");
        if (!same || !sameWarm) ++failures;
        std::fflush(stdout);
    }
    for (std::size_t w = 0; w < ways.size(); ++w) {
        Summary& sum = sums[w];
        if (sum.ratios.empty()) continue;
        for (auto* v : {&sum.ratios, &sum.ratiosOver10ms, &sum.hostRatios, &sum.memRatios, &sum.memRatiosOver10ms})
            std::sort(v->begin(), v->end());
        const char* way = ways[w].empty() ? "cold" : "warm";
        std::printf("%s: object layer / qpdf through the same file input (CPU): median %.2f, largest %.2f over %zu "
                    "files; largest %.2f over the %zu files where qpdf takes more than 10 ms\n",
                    way, sum.ratios[sum.ratios.size() / 2], sum.ratios.back(), sum.ratios.size(),
                    sum.ratiosOver10ms.empty() ? 0.0 : sum.ratiosOver10ms.back(), sum.ratiosOver10ms.size());
        std::printf("%s: host's Cos calls / qpdf through the same file input: median %.2f; object layer / qpdf from "
                    "memory: median %.2f, largest %.2f over the %zu files where qpdf from memory takes more than "
                    "10 ms\n",
                    way, sum.hostRatios[sum.hostRatios.size() / 2], sum.memRatios[sum.memRatios.size() / 2],
                    sum.memRatiosOver10ms.empty() ? 0.0 : sum.memRatiosOver10ms.back(), sum.memRatiosOver10ms.size());
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return failures ? 1 : 0;
}
