// Content streams of real multi-page documents (Ghostscript-made: text-heavy
// and path-heavy pages, bench/data/*.pdf with their PostScript sources) are
// parsed into page-content elements and written back, and, for comparison,
// tokenized by qpdf's content-stream parser (QPDFObjectHandle::
// parseContentStream), which builds the operands but no graphics state.
// Each side runs in a fresh process of its own, the two alternating; every
// process first reads the decoded content of all pages into memory (not
// timed), then times its work over them. Both must find the same number of
// operators. Best of several runs; pages/s and MB/s, the ratio and the load
// of the machine are printed.
//   content_bench [runs] [file.pdf ...]      (default 5 runs, bench/data/*.pdf)
//   content_bench --child ours|qpdf file.pdf (one timed run; used by the driver)
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "../pdflib/tests/CPDE/CPDE_TestElementReader.h"
#include "CPDF/CPDF_Page.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Trace.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void Quiet(int, const wchar_t*, const char*, int) {}

// Our side: every page's content parsed into elements (fonts, images,
// shadings, marked content and all) and the elements written into a new
// content stream with their state differences.
int RunOurs(const std::string& path) {
    GLIB_SetTraceHandler(Quiet);
    HOST_Kernel::Initialize();
    if (!PDFL_HostTables::ImportFrom(&HOST_Core::GetTable())) return 2;
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(GFIL_CreateFileSpec(path), 0, "");
    struct PageContent {
        std::string bytes;
        GLOB_Object resources;
    };
    std::vector<PageContent> pages;
    std::vector<GLOB_Object> work{doc.GetRoot().Get("Pages")};
    std::vector<GLOB_Object> order;
    while (!work.empty()) {
        GLOB_Object node = work.back();
        work.pop_back();
        if (node.Known("Kids")) {
            GLOB_Object k = node.Get("Kids");
            for (int i = k.Length() - 1; i >= 0; --i) work.push_back(k.GetAt(i));
        } else {
            order.push_back(node);
        }
    }
    double bytes = 0;
    for (const GLOB_Object& p : order) {
        CPDF_Page page(p);
        pages.push_back({page.GetContentStream().ReadDecoded(), page.GetResources().GetObject()});
        bytes += static_cast<double>(pages.back().bytes.size());
    }
    long operators = 0;
    double written = 0;
    auto t0 = Clock::now();
    for (const PageContent& pc : pages) {
        GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
        CPDE_TestElementWriter writer(out, CPDF_ResourcesDict(doc.NewDict(4, true), 2047));
        CPDE_TestElementCounts c = CPDE_ReadTestElements(GLOB_StreamData(pc.bytes), pc.resources,
                                                         [&](CPDE_Element& e) { writer.Write(e); });
        writer.Close();
        operators += c.operators;
        written += static_cast<double>(out.GetRawLength());
    }
    auto t1 = Clock::now();
    std::printf("%.6f %ld %zu %.0f %.0f\n", Seconds(t0, t1), operators, pages.size(), bytes, written);
    doc.Close();
    return 0;
}

class CountOperators : public QPDFObjectHandle::ParserCallbacks {
public:
    void handleObject(QPDFObjectHandle obj) override {
        if (obj.isOperator()) ++operators;
    }
    void handleEOF() override {}
    long operators = 0;
};

// qpdf's side: every page's content through its content-stream parser.
int RunQpdf(const std::string& path) {
    QPDF q;
    q.processFile(path.c_str());
    std::vector<std::string> contents;
    double bytes = 0;
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
        Pl_Buffer buffer("content");
        page.pipeContents(&buffer);
        std::unique_ptr<Buffer> b(buffer.getBuffer());
        contents.emplace_back(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        bytes += static_cast<double>(b->getSize());
    }
    CountOperators counter;
    auto t0 = Clock::now();
    for (const std::string& c : contents) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, c);
        QPDFObjectHandle::parseContentStream(stream, &counter);
    }
    auto t1 = Clock::now();
    std::printf("%.6f %ld %zu %.0f 0\n", Seconds(t0, t1), counter.operators, contents.size(), bytes);
    return 0;
}

struct Result {
    double seconds = 0;
    long operators = 0;
    long pages = 0;
    double bytes = 0;
    double written = 0;
};

Result RunChild(const char* self, const char* side, const std::string& file) {
    int fds[2];
    if (pipe(fds) != 0) std::exit(2);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        execl(self, self, "--child", side, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    std::string text;
    char buf[256];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    Result r;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        std::sscanf(text.c_str(), "%lf %ld %ld %lf %lf", &r.seconds, &r.operators, &r.pages, &r.bytes, &r.written) !=
            5) {
        std::fprintf(stderr, "%s run on %s failed: %s\n", side, file.c_str(), text.c_str());
        std::exit(1);
    }
    return r;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0)
        return std::strcmp(argv[2], "ours") == 0 ? RunOurs(argv[3]) : RunQpdf(argv[3]);
    int runs = 5;
    int first = 1;
    if (argc > 1 && std::atoi(argv[1]) > 0) {
        runs = std::atoi(argv[1]);
        first = 2;
    }
    std::vector<std::string> files;
    for (int i = first; i < argc; ++i) files.push_back(argv[i]);
    if (files.empty()) {
        std::string dir = std::string(VORN_BENCH_DATA);
        files = {dir + "/text_pages.pdf", dir + "/path_pages.pdf"};
    }
    std::printf("load before: %s\n", LoadAverage().c_str());
    for (const std::string& file : files) {
        Result ours, theirs;
        ours.seconds = theirs.seconds = 1e30;
        for (int r = 0; r < runs; ++r) {
            Result a = RunChild(argv[0], "ours", file);
            Result b = RunChild(argv[0], "qpdf", file);
            if (a.operators != b.operators) {
                std::fprintf(stderr, "%s: %ld operators found by us, %ld by qpdf\n", file.c_str(), a.operators,
                             b.operators);
                return 1;
            }
            if (a.seconds < ours.seconds) ours = a;
            if (b.seconds < theirs.seconds) theirs = b;
        }
        const double mb = ours.bytes / 1048576.0;
        std::printf("%s: %ld pages, %.2f MB of content, %ld operators\n", file.c_str(), ours.pages, mb,
                    ours.operators);
        std::printf("  elements parsed and written: %.3f s  %.1f pages/s  %.2f MB/s  (%.2f MB written)\n",
                    ours.seconds, static_cast<double>(ours.pages) / ours.seconds, mb / ours.seconds,
                    ours.written / 1048576.0);
        std::printf("  qpdf content parser:         %.3f s  %.1f pages/s  %.2f MB/s\n", theirs.seconds,
                    static_cast<double>(theirs.pages) / theirs.seconds, mb / theirs.seconds);
        std::printf("  ratio (ours / qpdf): %.2fx  (goal <= 3x)\n", ours.seconds / theirs.seconds);
    }
    std::printf("load after: %s\n", LoadAverage().c_str());
    return 0;
}
