// Colour separation of real documents against Ghostscript's tiffsep device
// on the same pages, each side in a fresh process, the processes alternated.
//
//   csep_separate_bench [--rounds R] [--pages N] [--dpi D] [--core N] file.pdf...
//
// Our side opens the document through the host, separates every page (the
// first N with --pages) into one DeviceGray page per ink (the process inks
// and the page's spot inks) in a new document and saves it as a PDF file.
// Ghostscript's side rasterises the same pages with -sDEVICE=tiffsep at D dpi
// (default 150) into one TIFF file per ink and page. The two do not make the
// same thing: Ghostscript rasterises, we write PDF (the ink pages stay
// vector content; rendering them is left to the caller). For each file the
// best wall time of R rounds (default 3) per side, pages per second, the
// best processor time (user and system, less sensitive to a loaded machine),
// the ratios and the peak memory (maximum resident set) are printed, and the
// machine's load (/proc/loadavg) before and after. With --core N every run
// is pinned to processor N.
//
// A side alone (used by the runs above):
//   csep_separate_bench --side ours --pages N file.pdf out.pdf
//
// Inputs: bench/make_inputs.sh makes text50.pdf (50 pages of pdfTeX text)
// and images.pdf (12 pages of colour images).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "CSEP/CSEP_PDFSeparator.h"
#include "CSEP/CSEP_SepJob.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "PDFL/PDFL_HostTables.h"

namespace {

using Run = BENCH_Run;

int PageCount(const std::string& path) {
    std::string command = "qpdf --show-npages '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    int n = 0;
    if (std::fscanf(pipe, "%d", &n) != 1) n = 0;
    pclose(pipe);
    return n;
}

int SideOurs(const std::string& path, int pages, const std::string& out) {
    HOST_Kernel::Initialize();
    PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
    try {
        CPDF_Doc source;
        CPDF_PDFL_NewDoc(source);
        source.Open(GFIL_CreateFileSpec(path), 0, "");
        CPDF_Doc output;
        CPDF_PDFL_NewDoc(output);
        output.NewDocument();
        unsigned count = source.GetPageCount();
        if (pages > 0) count = std::min(count, static_cast<unsigned>(pages));
        int next = 0;
        for (unsigned p = 0; p < count; ++p) {
            CPDF_Page page = source.GetPage(p);
            CSEP_SepJob job;
            job.SetDocumentAndInks(output, CSEP_PDFSeparator::PageSpotColorants(page));
            CSEP_PDFSeparator separator;
            separator.SetJob(job);
            std::vector<CPDF_Page> inks;
            separator.Separate(page, next, inks);
            next += static_cast<int>(inks.size());
        }
        output.SaveAs(GFIL_CreateFileSpec(out), 7);
        output.Close();
        source.Close();
    } catch (const GLIB_Exception& e) {
        std::fprintf(stderr, "separation failed: %s\n", e.GetDeveloperMessageNarrow().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, pages = 0, core = -1;
    double dpi = 150;
    std::string side;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--pages" && i + 1 < argc) pages = std::atoi(argv[++i]);
        else if (a == "--dpi" && i + 1 < argc) dpi = std::atof(argv[++i]);
        else if (a == "--core" && i + 1 < argc) core = std::atoi(argv[++i]);
        else if (a == "--side" && i + 1 < argc) side = argv[++i];
        else files.push_back(a);
    }
    if (side == "ours") return files.size() == 2 ? SideOurs(files[0], pages, files[1]) : 2;
    if (files.empty()) {
        std::fprintf(stderr, "usage: csep_separate_bench [--rounds R] [--pages N] [--dpi D] [--core N] file.pdf...\n");
        return 2;
    }
    BENCH_PinToProcessor(core);
    std::string folder = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                         "/csep_bench.XXXXXX";
    if (!mkdtemp(folder.data())) return 2;
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::printf("Ghostscript rasterises every ink at %.0f dpi into TIFF files; we write the ink pages as a PDF "
                "document (vector content, not rendered)\n",
                dpi);
    int status = 0;
    for (const auto& file : files) {
        int total = PageCount(file);
        int n = pages > 0 ? std::min(pages, total) : total;
        if (n <= 0) {
            std::printf("%s: no pages\n", file.c_str());
            status = 1;
            continue;
        }
        Run bestOurs, bestGs;
        bestOurs.ms = bestGs.ms = bestOurs.cpuMs = bestGs.cpuMs = 1e300;
        for (int r = 0; r < rounds; ++r) {
            Run ours = BENCH_Spawn({BENCH_SelfPath(), "--side", "ours", "--pages", std::to_string(n), file,
                              folder + "/separated.pdf"});
            Run gs = BENCH_Spawn({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep",
                            "-r" + std::to_string(static_cast<int>(dpi)), "-dFirstPage=1",
                            "-dLastPage=" + std::to_string(n), "-sOutputFile=" + folder + "/gs-%d.tif", file});
            if (!ours.ok || !gs.ok) {
                std::printf("%s: a run failed (ours %d, gs %d)\n", file.c_str(), ours.ok, gs.ok);
                status = 1;
                break;
            }
            if (ours.ms < bestOurs.ms) bestOurs.ms = ours.ms;
            if (gs.ms < bestGs.ms) bestGs.ms = gs.ms;
            bestOurs.cpuMs = std::min(bestOurs.cpuMs, ours.cpuMs);
            bestGs.cpuMs = std::min(bestGs.cpuMs, gs.cpuMs);
            bestOurs.peakKb = std::max(bestOurs.peakKb, ours.peakKb);
            bestGs.peakKb = std::max(bestGs.peakKb, gs.peakKb);
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                std::filesystem::remove(entry.path(), ec);
        }
        if (status) continue;
        std::printf("%s: %d pages\n", file.c_str(), n);
        std::printf("  ours (separate, write PDF):    %8.1f ms  %7.2f pages/s  cpu %8.1f ms  peak %6ld KB\n",
                    bestOurs.ms, n * 1000.0 / bestOurs.ms, bestOurs.cpuMs, bestOurs.peakKb);
        std::printf("  gs tiffsep (rasterise, TIFF):  %8.1f ms  %7.2f pages/s  cpu %8.1f ms  peak %6ld KB\n",
                    bestGs.ms, n * 1000.0 / bestGs.ms, bestGs.cpuMs, bestGs.peakKb);
        std::printf("  time per page ours / gs: wall %.3f, cpu %.3f (we write PDF, gs rasterises)\n",
                    bestOurs.ms / bestGs.ms, bestOurs.cpuMs / bestGs.cpuMs);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return status;
}
