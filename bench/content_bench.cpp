// Content streams of real documents parsed by the content parser with the
// glyphs of every shown string walked, against qpdf's content-stream parser
// (QPDFObjectHandle::parseContentStream, which tokenizes and builds the
// operands but keeps no graphics state and knows no fonts).
//
// Each side runs in a fresh process of its own, the two alternating, every
// process pinned to the same processor (--core). Every process first opens
// the document and reads the decoded content of all its pages into memory
// (not timed), then times its work over them with the process's CPU clock.
// Our side: the pages' parsers share one font cache and one resource context
// of the document, so fonts load once per document, when a glyph of theirs
// is first needed; the glyph walk takes every glyph's code and matrix (and
// with --glyph-ids its glyph index too, which needs every font's program).
// With --per-page-fonts each page's parser builds its own fonts (what a
// parser given no cache does); with --write the elements are built and
// written back instead of the glyphs walked (the older measure).
// Both sides must find the same number of operators; our glyph count and
// checksum are printed, and each side's page faults in its timed part. Best of several runs; ratios, their median and the
// machine's load are printed.
//
//   content_bench [--rounds R] [--core N] [--per-page-fonts] [--glyph-ids] [--write] [file.pdf ...]
//                 (default 5 rounds, bench/data/*.pdf)
//   content_bench --side ours|qpdf [options] file.pdf   (one run, used by the above)
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include "../pdflib/tests/CPDE/CPDE_TestElementReader.h"
#include "BENCH_Support.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_FontCache.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_TextString.h"
#include "FONT/FONT_ResourceContext.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Trace.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"

namespace {

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

long PageFaults() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt + u.ru_majflt;
}

void Quiet(int, const wchar_t*, const char*, int) {}

struct Options {
    bool perPageFonts = false;
    bool write = false;
    bool glyphIds = false;
};

// What one run prints: "seconds operators pages bytes glyphs checksum faults"
// (the page faults of the timed part).
struct Result {
    double seconds = 0;
    long operators = 0;
    long pages = 0;
    double bytes = 0;
    long glyphs = 0;
    long long checksum = 0;
    long faults = 0;
    bool ok = false;
};

bool IsTextShowing(int op) {
    return op == CPDF_Op_Tj || op == CPDF_Op_TJ || op == CPDF_Op_Quote || op == CPDF_Op_DoubleQuote;
}

// A document-wide font cache: no bound below the number of fonts a document
// holds, so that no font is loaded twice.
CPDF_FontCache DocumentFontCache() {
#ifdef VORN_BENCH_OLD_FONT_CACHE
    return CPDF_FontCache();
#else
    return CPDF_FontCache::ForDocument();
#endif
}

int RunOurs(const std::string& path, const Options& o) {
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
    Result r;
    for (const GLOB_Object& p : order) {
        CPDF_Page page(p);
        pages.push_back({page.GetContentStream().ReadDecoded(), page.GetResources().GetObject()});
        r.bytes += static_cast<double>(pages.back().bytes.size());
    }
    BENCH_TimedPartStarts();
    const long f0 = PageFaults();
    const double c0 = CpuSeconds();
    FONT_ResourceContext context;
    CPDF_FontCache fonts = DocumentFontCache();
    for (const PageContent& pc : pages) {
        if (o.write) {
            GLOB_StreamData out(GLOB_Object(), GLOB_Object(), 0);
            CPDE_TestElementWriter writer(out, CPDF_ResourcesDict(doc.NewDict(4, true), 2047));
            CPDE_TestElementCounts c = CPDE_ReadTestElements(GLOB_StreamData(pc.bytes), pc.resources,
                                                             [&](CPDE_Element& e) { writer.Write(e); });
            writer.Close();
            r.operators += c.operators;
            r.checksum += static_cast<long long>(out.GetRawLength());
            continue;
        }
        CPDF_ContentParser parser(CPDF_ContentParser::kAll);
        if (o.perPageFonts)
            parser.PreparePage(GLOB_StreamData(pc.bytes), pc.resources);
        else
            parser.PreparePage(GLOB_StreamData(pc.bytes), pc.resources, &context, &fonts);
        while (parser.NextOperator()) {
            ++r.operators;
            if (!IsTextShowing(parser.CurrentOperator())) continue;
            for (CPDF_TextString::GlyphIterator it(parser.TextString()); it.HasGlyph(); it.Next()) {
                ++r.glyphs;
                GRPH_Matrix m = it.GlyphMatrix(true);
                for (char c : it.CharCode()) r.checksum += static_cast<unsigned char>(c);
                r.checksum += static_cast<long long>(m.e * 16) + static_cast<long long>(m.f * 16);
                if (o.glyphIds) r.checksum += it.GlyphRecord().GetInteger();
            }
        }
    }
    r.seconds = CpuSeconds() - c0;
    r.faults = PageFaults() - f0;
    BENCH_TimedPartEnds();
    std::printf("%.6f %ld %zu %.0f %ld %lld %ld\n", r.seconds, r.operators, pages.size(), r.bytes, r.glyphs, r.checksum,
                r.faults);
    std::fflush(stdout);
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
    BENCH_TimedPartStarts();
    const long f0 = PageFaults();
    const double c0 = CpuSeconds();
    for (const std::string& c : contents) {
        QPDFObjectHandle stream = QPDFObjectHandle::newStream(&q, c);
        QPDFObjectHandle::parseContentStream(stream, &counter);
    }
    const double seconds = CpuSeconds() - c0;
    const long faults = PageFaults() - f0;
    BENCH_TimedPartEnds();
    std::printf("%.6f %ld %zu %.0f 0 0 %ld\n", seconds, counter.operators, contents.size(), bytes, faults);
    return 0;
}

Result RunChild(const std::string& self, const char* side, const Options& o, const std::string& file) {
    int fds[2];
    if (pipe(fds) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::vector<const char*> args{self.c_str(), "--side", side};
        if (o.perPageFonts) args.push_back("--per-page-fonts");
        if (o.write) args.push_back("--write");
        if (o.glyphIds) args.push_back("--glyph-ids");
        args.push_back(file.c_str());
        args.push_back(nullptr);
        execv(self.c_str(), const_cast<char* const*>(args.data()));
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
    r.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
           std::sscanf(text.c_str(), "%lf %ld %ld %lf %ld %lld %ld", &r.seconds, &r.operators, &r.pages, &r.bytes,
                       &r.glyphs, &r.checksum, &r.faults) == 7;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    int rounds = 5, core = -1;
    std::string side;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--core" && i + 1 < argc)
            core = std::atoi(argv[++i]);
        else if (a == "--side" && i + 1 < argc)
            side = argv[++i];
        else if (a == "--per-page-fonts")
            o.perPageFonts = true;
        else if (a == "--write")
            o.write = true;
        else if (a == "--glyph-ids")
            o.glyphIds = true;
        else
            files.push_back(a);
    }
    if (!side.empty()) {
        if (files.empty()) return 2;
        return side == "ours" ? RunOurs(files[0], o) : RunQpdf(files[0]);
    }
    if (files.empty()) {
        std::string dir = std::string(VORN_BENCH_DATA);
        files = {dir + "/text_pages.pdf", dir + "/path_pages.pdf"};
    }
    const std::string self = BENCH_SelfPath();
    BENCH_PinToProcessor(core);  // the sides started from here inherit it
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("ours: %s, %s; CPU seconds, best of %d runs each side\n",
                o.write ? "elements built and written back"
                        : o.glyphIds ? "glyphs walked (codes, positions and glyph indices)"
                                     : "glyphs walked (codes and positions)",
                o.perPageFonts ? "fonts built by each page's parser" : "one font cache per document", rounds);
    std::printf("%-34s %6s %8s %8s %9s %9s %7s\n", "file", "pages", "operators", "glyphs", "ours s", "qpdf s",
                "ratio");
    std::vector<double> ratios;
    int failures = 0;
    for (const std::string& file : files) {
        Result ours, theirs;
        for (int r = 0; r < rounds; ++r) {
            Result a = RunChild(self, "ours", o, file);
            Result b = RunChild(self, "qpdf", o, file);
            if (!a.ok || !b.ok) continue;
            if (a.operators != b.operators || (ours.ok && (a.glyphs != ours.glyphs || a.checksum != ours.checksum))) {
                std::printf("%s: %ld operators found by us, %ld by qpdf (or runs disagree)\n", file.c_str(),
                            a.operators, b.operators);
                ++failures;
                break;
            }
            if (!ours.ok || a.seconds < ours.seconds) ours = a;
            if (!theirs.ok || b.seconds < theirs.seconds) theirs = b;
        }
        std::string name = file.substr(file.find_last_of('/') + 1);
        if (!ours.ok || !theirs.ok) {
            std::printf("%-34s a run failed\n", name.c_str());
            ++failures;
            continue;
        }
        const double ratio = ours.seconds / std::max(theirs.seconds, 1e-9);
        ratios.push_back(ratio);
        std::printf("%-34s %6ld %8ld %8ld %9.4f %9.4f %7.2f  checksum %lld, page faults %ld/%ld\n", name.c_str(),
                    ours.pages, ours.operators, ours.glyphs, ours.seconds, theirs.seconds, ratio, ours.checksum,
                    ours.faults, theirs.faults);
        std::fflush(stdout);
    }
    if (!ratios.empty()) {
        std::vector<double> sorted = ratios;
        std::sort(sorted.begin(), sorted.end());
        long over = std::count_if(sorted.begin(), sorted.end(), [](double v) { return v > 1.5; });
        std::printf("ours / qpdf over %zu files: median %.2f, largest %.2f, %ld above 1.5\n", sorted.size(),
                    sorted[sorted.size() / 2], sorted.back(), over);
    }
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return failures ? 1 : 0;
}
