// The compare by inks against a Ghostscript pipeline on the same pages, each
// side in fresh processes, the sides alternated.
//
//   mntf_inkdiff_bench [--rounds R] [--pages N] [--core N] [a.pdf b.pdf]
//
// Without files the program writes a pair of its own: N letter pages
// (default 10) in CMYK and the spot inks Gold and Silver (text, boxes, a
// shaded band and an RGB image per page), the second version with edits on
// one ink, on several inks and an overprint change on every page.
//
// Our side opens both documents through the host and runs the ink-difference
// operation over every page pair into a new document at 150 dpi (separation,
// rendering in strips, comparison in tiles, masks), as the compare plug-in
// does. Ghostscript's side runs gs -sDEVICE=tiffsep at 150 dpi on each input
// (two processes) and then this program's pixel diff of the ink planes
// (--side diff: every plane of A against the same plane of B, tile by tile,
// with the same tolerance). For each side the best wall time of R rounds
// (default 3) and the peak memory (maximum resident set of its processes)
// are printed, with the best processor time (on a shared machine the wall
// time mostly measures the wait for a processor); then, in one more run in
// this process, our processor time per page and ink split into separation,
// rendering and comparison. The goal: our time per page at most 0.7 of the
// pipeline's.
//
// Sides alone (used by the runs above):
//   mntf_inkdiff_bench --side ours a.pdf b.pdf out.pdf
//   mntf_inkdiff_bench --side diff folderA folderB
// Checks and inputs:
//   mntf_inkdiff_bench --side hash a.pdf b.pdf   prints a hash of what the
//       ink compare of the pair gives (every mask with its ink layer,
//       placement and bits, the layer tree, the report messages), to show
//       that a change of the code leaves the results as they were
//   mntf_inkdiff_bench --make DIR [--pages N]    writes the generated pair
//       as DIR/inks_a.pdf and DIR/inks_b.pdf and ends
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BENCH_Support.h"
#include "CPDE/CPDE_Element.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_OptContentGroup.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_StreamData.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Kernel.h"
#include "MNTF/MNTF_CreateInkDiffLayersOp.h"
#include "MNTF/MNTF_UserMessages.h"
#include "PDFL/PDFL_HostTables.h"
#include "PRND/PRND_PDDrawParams.h"
#include "PRND/PRND_Utils.h"

namespace {

using Run = BENCH_Run;

// The PostScript of one version of the pair.
std::string PairProgram(int pages, bool edited) {
    std::ostringstream ps;
    ps << "%!PS-Adobe-3.0\n<< /PageSize [612 792] >> setpagedevice\n"
       << "/Gold [/Separation /Gold /DeviceCMYK {0 exch dup 0.3 mul exch 0.9 mul 0}] def\n"
       << "/Silver [/Separation /Silver /DeviceCMYK {dup 0.1 mul exch dup 0.1 mul exch dup 0.1 mul exch 0.3 mul}] def\n"
       << "/Mag [/Separation /Magenta /DeviceCMYK {0 exch 0 0}] def\n"
       << "/Helvetica findfont 10 scalefont setfont\n";
    for (int p = 0; p < pages; ++p) {
        ps << "0 0 0 1 setcmykcolor\n";
        for (int line = 0; line < 40; ++line)
            ps << "72 " << 720 - 14 * line << " moveto (Page " << p + 1 << ", line " << line + 1
               << ": the quick brown fox jumps over the lazy dog, proofed in four inks and two spots.) show\n";
        ps << "Silver setcolorspace 0.6 setcolor 400 60 150 100 rectfill\n"
           << "Gold setcolorspace " << (edited ? "0.5" : "1") << " setcolor 60 60 150 100 rectfill\n"
           << "0 1 200 { dup 200 div 0 0 0 setcmykcolor 220 exch 3 mul 180 add 160 3 rectfill } for\n"
           << "0 0 1 0 setcmykcolor 230 60 150 100 rectfill\n"
           << "gsave " << (edited ? "true" : "false")
           << " setoverprint Mag setcolorspace 1 setcolor 260 80 90 60 rectfill grestore\n"
           << "1 0 0 0 setcmykcolor " << (edited ? 430 : 420) << " 200 100 100 rectfill\n"
           << "gsave 420 600 translate 120 120 scale 64 64 8 [64 0 0 -64 0 64]\n"
           << "{ 64 3 mul string dup length 1 sub 0 1 3 -1 roll { 1 index exch dup 7 mul 256 mod put } for }\n"
           << "false 3 colorimage grestore\nshowpage\n";
    }
    return ps.str();
}

// Starts the host and opens both inputs and a new output document.
void OpenPair(const std::string& a, const std::string& b, CPDF_Doc& docA, CPDF_Doc& docB, CPDF_Doc& output) {
    HOST_Kernel::Initialize();
    PDFL_HostTables::ImportFrom(&HOST_Core::GetTable());
    CPDF_PDFL_NewDoc(docA);
    docA.Open(GFIL_CreateFileSpec(a), 0, "");
    CPDF_PDFL_NewDoc(docB);
    docB.Open(GFIL_CreateFileSpec(b), 0, "");
    CPDF_PDFL_NewDoc(output);
    output.NewDocument();
}

// The ink compare of every page pair into the output, as the compare
// plug-in runs it; false when it was cancelled.
bool CompareAllPages(CPDF_Doc& docA, CPDF_Doc& docB, CPDF_Doc& output) {
    std::vector<MNTF_PagePair> pairs;
    for (unsigned p = 0; p < std::min(docA.GetPageCount(), docB.GetPageCount()); ++p)
        pairs.emplace_back(static_cast<std::int32_t>(p), static_cast<std::int32_t>(p));
    MNTF_CreateInkDiffLayersOp op(L"Inks", L"Cancel", MNTF_MakeEncoding(GLOB_Object(), GLOB_Object(), GLOB_Object()),
                                  FONT_ResourceContext(), docA, docB, pairs, MNTF_InkDiffSettings(), output);
    return op.Run(nullptr);
}

int SideOurs(const std::string& a, const std::string& b, const std::string& out) {
    try {
        CPDF_Doc docA, docB, output;
        OpenPair(a, b, docA, docB, output);
        if (!CompareAllPages(docA, docB, output)) return 1;
        output.SaveAs(GFIL_CreateFileSpec(out), 5);
        output.Close();
        docA.Close();
        docB.Close();
    } catch (const GLIB_Exception& e) {
        std::fprintf(stderr, "ink compare failed: %s\n", e.GetDeveloperMessageNarrow().c_str());
        return 1;
    }
    return 0;
}

// FNV-1a over the texts fed to it.
struct Fnv {
    std::uint64_t h = 1469598103934665603ull;
    void Add(const std::string& text) {
        for (unsigned char c : text) h = (h ^ c) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull;  // ends each text
    }
};

// The ink compare of the pair, and a hash of its result: per output page
// every mask in content order with the names of its layers, its placement
// and its bits; the ink layer tree; every report message.
int SideHash(const std::string& a, const std::string& b) {
    try {
        MNTF_UserMessages messages;
        CPDF_Doc docA, docB, output;
        OpenPair(a, b, docA, docB, output);
        if (!CompareAllPages(docA, docB, output)) return 1;
        Fnv masks, layers, report;
        std::size_t count = 0;
        for (unsigned p = 0; p < output.GetPageCount(); ++p) {
            CPDE_ElementParser parser(output.GetPage(p), CPDF_ContentParser::kAll);
            while (parser.ParseNext()) {
                const CPDE_Element& e = parser.Current();
                if (e.Type() != CPDE_ImageXObjectType) continue;
                std::string text = std::to_string(p);
                for (unsigned i = 0; i < e.Marks().Count(); ++i)
                    if (e.Marks().At(i).Tag() == "OC") text += "|" + e.Marks().At(i).GetProperties().GetString("Name");
                const GRPH_Matrix& m = e.GraphicsState().GetCTM();
                char place[160];
                std::snprintf(place, sizeof place, "|%.4f %.4f %.4f %.4f %.4f %.4f", m.a, m.b, m.c, m.d, m.e, m.f);
                const CPDF_ImageParams params = e.GetImageXObject().GetParams();
                text += place + std::string("|") + std::to_string(params.GetWidth()) + "x" +
                        std::to_string(params.GetHeight()) + "|";
                masks.Add(text + e.GetImageXObject().GetStreamData().ReadDecoded());
                ++count;
            }
        }
        std::string tree;
        GLOB_Object props = output.GetRoot().Get("OCProperties");
        if (!props.IsNullHandle() && props.GetType() == GLOB_TypeDict) {
            GLOB_Object order = props.Get("D").Get("Order");
            for (int i = 0; i < order.Length(); ++i) {
                GLOB_Object item = order.GetAt(i);
                if (item.GetType() == GLOB_TypeArray) {
                    tree += " [";
                    for (int k = 0; k < item.Length(); ++k)
                        tree += (k ? "|" : "") + CPDF_OptContentGroup(item.GetAt(k)).GetName();
                    tree += "]";
                } else {
                    tree += " " + CPDF_OptContentGroup(item).GetName();
                }
            }
        }
        layers.Add(tree);
        for (const MNTF_UserMessage& message : messages.Messages()) {
            std::string text = std::to_string(message.code);
            for (const std::wstring& parameter : message.parameters) text += "," + GLIB_ToNarrow(parameter);
            report.Add(text);
        }
        std::printf("masks %zu %016llx  layers %016llx%s  report %zu %016llx\n", count,
                    static_cast<unsigned long long>(masks.h), static_cast<unsigned long long>(layers.h), tree.c_str(),
                    messages.Messages().size(), static_cast<unsigned long long>(report.h));
        output.Close();
        docA.Close();
        docB.Close();
    } catch (const GLIB_Exception& e) {
        std::fprintf(stderr, "ink compare failed: %s\n", e.GetDeveloperMessageNarrow().c_str());
        return 1;
    }
    return 0;
}

// An 8-bit uncompressed one-channel TIFF as tiffsep writes it.
bool ReadTiff(const std::string& path, int& width, int& height, std::vector<unsigned char>& pixels) {
    std::ifstream in(path, std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (data.size() < 8 || data[0] != 'I') return false;
    auto u16 = [&](std::size_t at) {
        return at + 2 <= data.size() ? static_cast<unsigned>(static_cast<unsigned char>(data[at]) |
                                                             static_cast<unsigned char>(data[at + 1]) << 8)
                                     : 0u;
    };
    auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
    const std::size_t ifd = u32(4);
    const unsigned count = u16(ifd);
    std::map<unsigned, std::vector<unsigned>> tags;
    for (unsigned i = 0; i < count; ++i) {
        const std::size_t e = ifd + 2 + 12 * i;
        const unsigned tag = u16(e), kind = u16(e + 2), n = u32(e + 4);
        std::vector<unsigned> values;
        if (n == 1) {
            values.push_back(kind == 3 ? u16(e + 8) : u32(e + 8));
        } else {
            const std::size_t at = u32(e + 8);
            for (unsigned k = 0; k < n; ++k) values.push_back(kind == 3 ? u16(at + 2 * k) : u32(at + 4 * k));
        }
        tags[tag] = values;
    }
    if (tags[256].empty() || tags[257].empty() || tags[273].size() != tags[279].size()) return false;
    width = static_cast<int>(tags[256][0]);
    height = static_cast<int>(tags[257][0]);
    pixels.clear();
    for (std::size_t s = 0; s < tags[273].size(); ++s) {
        if (tags[273][s] + tags[279][s] > data.size()) return false;
        pixels.insert(pixels.end(), data.begin() + tags[273][s], data.begin() + tags[273][s] + tags[279][s]);
    }
    return pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
}

// Every ink plane of folder A against the same plane of folder B, tile by
// tile with the ink compare's tolerance; prints the differing tiles.
int SideDiff(const std::string& a, const std::string& b) {
    int differing = 0;
    for (const auto& entry : std::filesystem::directory_iterator(a)) {
        const std::string name = entry.path().filename().string();
        if (name.find('(') == std::string::npos) continue;
        int wa = 0, ha = 0, wb = 0, hb = 0;
        std::vector<unsigned char> pa, pb;
        if (!ReadTiff(entry.path().string(), wa, ha, pa) || !ReadTiff(b + "/" + name, wb, hb, pb) || wa != wb ||
            ha != hb)
            return 1;
        const int tw = (wa + std::max(1, wa / 150) - 1) / std::max(1, wa / 150);
        const int th = (ha + std::max(1, ha / 150) - 1) / std::max(1, ha / 150);
        for (int ty = 0; ty < ha; ty += th)
            for (int tx = 0; tx < wa; tx += tw) {
                bool differs = false;
                for (int y = ty; y < std::min(ha, ty + th) && !differs; ++y)
                    for (int x = tx; x < std::min(wa, tx + tw); ++x) {
                        const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(wa) +
                                               static_cast<std::size_t>(x);
                        if (std::abs(int(pa[at]) - int(pb[at])) > 3) {
                            differs = true;
                            break;
                        }
                    }
                differing += differs;
            }
    }
    std::printf("%d differing tiles\n", differing);
    return 0;
}

// One more run of our side in this process, split into its steps.
void Breakdown(const std::string& a, const std::string& b) {
    CPDF_Doc docA, docB, output;
    OpenPair(a, b, docA, docB, output);
    const unsigned pages = std::min(docA.GetPageCount(), docB.GetPageCount());
    MNTF_CreateInkDiffLayersOp op(L"Inks", L"Cancel", MNTF_MakeEncoding(GLOB_Object(), GLOB_Object(), GLOB_Object()),
                                  FONT_ResourceContext(), docA, docB, {}, MNTF_InkDiffSettings(), output);
    double separation = 0, rendering = 0, comparison = 0;
    std::size_t inks = 0;
    for (unsigned p = 0; p < pages; ++p) {
        CPDF_Page out = output.CreatePage(-1, docA.GetPage(p).GetMediaBox());
        double t = BENCH_CpuSeconds() * 1000;
        std::vector<CPDF_Page> sepA, sepB;
        CPDF_Doc tempA = MNTF_CreateInkDiffLayersOp::SeparatePage(0, 1, nullptr, 0, false, docA.GetPage(p), sepA);
        CPDF_Doc tempB = MNTF_CreateInkDiffLayersOp::SeparatePage(0, 1, nullptr, 0, false, docB.GetPage(p), sepB);
        separation += BENCH_CpuSeconds() * 1000 - t;
        std::vector<std::pair<CPDF_Page, CPDF_Page>> pairs;
        MNTF_CreateInkDiffLayersOp::MatchSeparations(sepA, sepB, pairs);
        for (const auto& [ia, ib] : pairs) {
            // Rendering alone: both separations as the comparison draws them,
            // whole or strip by strip, in grey.
            const MNTF_InkRaster r = MNTF_InkRaster::Make(out.GetMediaBox(), out.GetCropBox(), 150, 0.01171875);
            PRND_Image image;
            image.Create(r.DrawingWidth(), r.height, 8);
            const std::uint32_t step = r.WholePage() ? r.width : r.strip;
            t = BENCH_CpuSeconds() * 1000;
            for (std::uint32_t left = 0; left < r.width; left += step) {
                const std::uint32_t m = std::min(step, r.width - left);
                const double origin = r.area.x0 + left / r.sx;
                PRND_PDDrawParams params;
                params.SetUpdateRect(GRPH_Rect(origin, r.area.y0, r.area.x0 + (left + m) / r.sx, r.area.y1));
                params.SetMatrix(GRPH_Matrix(r.sx, 0, 0, -r.sy, -r.sx * origin, r.sy * r.area.y1));
                for (const CPDF_Page* page : {&ia, &ib})
                    if (!page->GetObject().IsNullHandle()) PRND_Utils::RenderPage(*page, params, image, false);
            }
            const double rendered = BENCH_CpuSeconds() * 1000 - t;
            rendering += rendered;
            t = BENCH_CpuSeconds() * 1000;
            bool painted = false;
            op.CompareInk(0, 1, CPDF_MarksList(), ia, ib, out, painted, true);
            comparison += std::max(0.0, BENCH_CpuSeconds() * 1000 - t - rendered);
            ++inks;
        }
        tempA.Close();
        tempB.Close();
    }
    const double per = pages ? 1.0 / pages : 0, perInk = inks ? 1.0 / static_cast<double>(inks) : 0;
    std::printf("  breakdown, CPU (%u pages, %zu ink pairs): separation %.1f ms/page, rendering %.1f ms/ink, "
                "comparison and masks %.1f ms/ink\n",
                pages, inks, separation * per, rendering * perInk, comparison * perInk);
    output.Close();
    docA.Close();
    docB.Close();
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, pages = 10, core = -1;
    std::string side, make;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::atoi(argv[++i]);
        else if (a == "--pages" && i + 1 < argc) pages = std::atoi(argv[++i]);
        else if (a == "--core" && i + 1 < argc) core = std::atoi(argv[++i]);
        else if (a == "--side" && i + 1 < argc) side = argv[++i];
        else if (a == "--make" && i + 1 < argc) make = argv[++i];
        else files.push_back(a);
    }
    if (side == "ours") return files.size() == 3 ? SideOurs(files[0], files[1], files[2]) : 2;
    if (side == "diff") return files.size() == 2 ? SideDiff(files[0], files[1]) : 2;
    if (side == "hash") return files.size() == 2 ? SideHash(files[0], files[1]) : 2;
    if (!make.empty()) {
        std::filesystem::create_directories(make);
        BENCH_PsToPdf(make + "/inks_a", PairProgram(pages, false));
        BENCH_PsToPdf(make + "/inks_b", PairProgram(pages, true));
        return 0;
    }
    if (!files.empty() && files.size() != 2) {
        std::fprintf(stderr, "usage: mntf_inkdiff_bench [--rounds R] [--pages N] [--core N] [a.pdf b.pdf]\n");
        return 2;
    }
    BENCH_PinToProcessor(core);
    std::string folder = (std::getenv("TMPDIR") ? std::string(std::getenv("TMPDIR")) : std::string("/tmp")) +
                         "/inkdiff_bench.XXXXXX";
    if (!mkdtemp(folder.data())) return 2;
    if (files.empty()) {
        files.push_back(BENCH_PsToPdf(folder + "/inks_a", PairProgram(pages, false)));
        files.push_back(BENCH_PsToPdf(folder + "/inks_b", PairProgram(pages, true)));
    }
    std::string count;
    {
        FILE* pipe = popen(("qpdf --show-npages '" + files[0] + "'").c_str(), "r");
        char buffer[32] = {0};
        if (pipe && std::fgets(buffer, sizeof buffer, pipe)) count = buffer;
        if (pipe) pclose(pipe);
    }
    const int n = std::max(1, std::atoi(count.c_str()));
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    std::fflush(stdout);  // not again in the processes started below
    Run ours, pipeline;
    ours.ms = pipeline.ms = ours.cpuMs = pipeline.cpuMs = 1e300;
    for (int r = 0; r < rounds; ++r) {
        Run run = BENCH_Spawn({BENCH_SelfPath(), "--side", "ours", files[0], files[1], folder + "/result.pdf"});
        std::filesystem::create_directories(folder + "/a");
        std::filesystem::create_directories(folder + "/b");
        Run gsA = BENCH_Spawn({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep", "-r150",
                         "-sCompression=none", "-sOutputFile=" + folder + "/a/p-%d.tif", files[0]});
        Run gsB = BENCH_Spawn({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep", "-r150",
                         "-sCompression=none", "-sOutputFile=" + folder + "/b/p-%d.tif", files[1]});
        Run diff = BENCH_Spawn({BENCH_SelfPath(), "--side", "diff", folder + "/a", folder + "/b"});
        if (!run.ok || !gsA.ok || !gsB.ok || !diff.ok) {
            std::printf("a run failed (ours %d, gs %d %d, diff %d)\n", run.ok, gsA.ok, gsB.ok, diff.ok);
            return 1;
        }
        ours.ms = std::min(ours.ms, run.ms);
        ours.cpuMs = std::min(ours.cpuMs, run.cpuMs);
        ours.peakKb = std::max(ours.peakKb, run.peakKb);
        pipeline.ms = std::min(pipeline.ms, gsA.ms + gsB.ms + diff.ms);
        pipeline.cpuMs = std::min(pipeline.cpuMs, gsA.cpuMs + gsB.cpuMs + diff.cpuMs);
        pipeline.peakKb = std::max({pipeline.peakKb, gsA.peakKb, gsB.peakKb, diff.peakKb});
        std::error_code ec;
        std::filesystem::remove_all(folder + "/a", ec);
        std::filesystem::remove_all(folder + "/b", ec);
    }
    std::printf("%s against %s: %d pages, 150 dpi, best of %d\n", files[0].c_str(), files[1].c_str(), n, rounds);
    std::printf("  ours (ink compare):          wall %8.1f ms %7.1f ms/page  cpu %8.1f ms %7.1f ms/page  peak %7ld KB\n",
                ours.ms, ours.ms / n, ours.cpuMs, ours.cpuMs / n, ours.peakKb);
    std::printf("  gs tiffsep x2 + plane diff:  wall %8.1f ms %7.1f ms/page  cpu %8.1f ms %7.1f ms/page  peak %7ld KB\n",
                pipeline.ms, pipeline.ms / n, pipeline.cpuMs, pipeline.cpuMs / n, pipeline.peakKb);
    std::printf("  time per page ours / pipeline: wall %.3f, cpu %.3f (goal 0.7 or less)\n", ours.ms / pipeline.ms,
                ours.cpuMs / pipeline.cpuMs);
    Breakdown(files[0], files[1]);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::printf("load after: %s\n", BENCH_LoadAvg().c_str());
    return 0;
}
