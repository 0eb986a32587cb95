// The user flows as a user runs them: each one a `pdfhost --strict` session
// (like samples/sessions/*.txt) on two versions of a real document, in a
// fresh process every time:
//   merge      the old version merged into the new one, saved;
//   shown      the output of that merged document, traps as shown;
//   adjusted   the output with the existing traps adjusted and the new
//              borders trapped;
//   objects    the compare by objects of the two versions, saved;
//   inks       the compare by inks of the two versions, saved;
//   keep-a, keep-b  the output of the merged document keeping all of one
//              version (pdfhost output --keep a|b, the plain sub-command).
// Beside the compares, their peers in the same run, each side in fresh
// processes, ours and the peer taking turns: for the compare by objects a
// raster diff (pdftoppm of both at 150 dpi, 25 pages at a time, and the
// pixel compare of mntf_compare_bench) and comparepdf --compare=a (it stops
// at the first page that differs, so it is timed on the old version against
// its qpdf rewrite, which it reads to the end); for the compare by inks
// Ghostscript's tiffsep of both inputs at 150 dpi (25 pages at a time) and
// the plane diff of mntf_inkdiff_bench.
//
// Every saved PDF is checked after its run: qpdf --check, the page count,
// the layers a user sees, no report notes in the outputs; the benchmark
// stops with status 1 and the session's transcript when one fails.
// Figures: the best wall and the best CPU time of the rounds per page, the
// largest peak memory of the side's processes, the load beside each line.
//
//   flow_bench [--rounds R] [--core N] [--no-peers] [--inks-only] [--flows LIST] [PAIR_FOLDER...]
//
// --inks-only times the compare by inks and its peer alone. --flows times
// only the flows listed (comma-separated: merge, shown, adjusted, keep-a,
// keep-b, objects, inks; the merge always runs once first, untimed when it
// is not listed); the keep flows are timed only when listed.
//
// Long documents (make_flow_inputs.sh FOLDER 10 100 1000 2000): with
// several pairs, a table at the end gives each flow's CPU time per page and
// peak memory at each page count, and the growth exponent of its time
// between the page counts (1 when the time per page stays flat):
//   flow_bench --rounds 1 --no-peers FOLDER/leaflet-10 FOLDER/leaflet-100 ...
//
// A pair folder holds NAME-v1.pdf and NAME-v2.pdf (bench/make_flow_inputs.sh
// makes them; without folders the subfolders of $TMPDIR/vorn-flow-bench are
// taken). The sessions, results and transcripts are written into the pair's
// folder; the scratch images of the peers into its subfolder scratch/.
// pdfhost, the plug-ins and the two sibling benchmarks are taken from the
// build folder of this program.
#include <unistd.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BENCH_Support.h"

namespace fs = std::filesystem;

namespace {

// Where the programs of the build are.
struct Tools {
    std::string host, merge, compare, inkDiff, compareBench;
};

struct Pair {
    fs::path folder;
    std::string name;  // NAME of NAME-v1.pdf
    std::string oldPdf, newPdf;  // file names in the folder
    int pages = 0;
    bool traps = false;  // a page of either version holds traps
};

std::string Load() {
    // The three averages of /proc/loadavg.
    std::istringstream in(BENCH_LoadAvg());
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The best of the rounds of one side: wall and CPU time each at their best,
// the largest peak memory seen, the load when the best CPU time was taken.
struct Best {
    double wallMs = 1e300, cpuMs = 1e300;
    long peakKb = 0;
    std::string load;
    void Keep(const BENCH_Run& r) {
        wallMs = std::min(wallMs, r.ms);
        if (r.cpuMs < cpuMs) load = Load();
        cpuMs = std::min(cpuMs, r.cpuMs);
        peakKb = std::max(peakKb, r.peakKb);
    }
};

// The processes of one pipeline side as one run: times add up, the peak is the largest.
void Add(BENCH_Run& total, const BENCH_Run& r) {
    total.ms += r.ms;
    total.cpuMs += r.cpuMs;
    total.peakKb = std::max(total.peakKb, r.peakKb);
    total.ok = total.ok && r.ok;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

[[noreturn]] void Fail(const std::string& what, const fs::path& transcript = {}) {
    std::printf("FAILED: %s\n", what.c_str());
    if (!transcript.empty()) std::printf("--- %s\n%s---\n", transcript.c_str(), ReadFile(transcript).c_str());
    std::fflush(stdout);
    std::exit(1);
}

// ---- the flows ---------------------------------------------------------------------

enum class Flow { Merge, Shown, Adjusted, Objects, Inks, KeepA, KeepB };

const char* FlowName(Flow f) {
    switch (f) {
        case Flow::Merge: return "merge";
        case Flow::Shown: return "output as shown";
        case Flow::Adjusted: return "output adjusted";
        case Flow::Objects: return "compare by objects";
        case Flow::Inks: return "compare by inks";
        case Flow::KeepA: return "output --keep a";
        case Flow::KeepB: return "output --keep b";
    }
    return "";
}

const char* FlowFile(Flow f) {
    switch (f) {
        case Flow::Merge: return "merge";
        case Flow::Shown: return "output-as-shown";
        case Flow::Adjusted: return "output-adjusted";
        case Flow::Objects: return "compare-objects";
        case Flow::Inks: return "compare-inks";
        case Flow::KeepA: return "keep-a";
        case Flow::KeepB: return "keep-b";
    }
    return "";
}

bool IsKeep(Flow f) { return f == Flow::KeepA || f == Flow::KeepB; }

std::string Result(Flow f) { return std::string("flow-") + FlowFile(f) + ".pdf"; }

bool UsesMerge(Flow f) { return f == Flow::Merge || f == Flow::Shown || f == Flow::Adjusted || IsKeep(f); }

// The session a user writes for the flow (run from the pair's folder).
// errorDialog: the output reports problems in its error dialog, which the
// user closes. The output dialog offers its trap choices only when the
// merged document holds trap information; without it the output is written
// as shown.
std::string Session(Flow f, const Pair& p, bool errorDialog) {
    std::ostringstream s;
    s << "# " << FlowName(f) << " of " << p.oldPdf << " and " << p.newPdf << " (flow_bench)\nstrict\n";
    switch (f) {
        case Flow::Merge:
            s << "open " << p.newPdf << "\nanswer file=" << p.oldPdf
              << "\nanswer dialog=VORN:MergeDialog press Browse...\n"
                 "answer dialog=VORN:MergeDialog press Merge\n"
                 "menu VORN_Merge:VORN:DMRG_MergeToolMenu\nlist-layers\nsave-as "
              << Result(f) << "\n";
            break;
        case Flow::Shown:
        case Flow::Adjusted:
            s << "open " << Result(Flow::Merge) << "\nanswer file=" << Result(f)
              << "\nanswer dialog=VORN:OutputDialog press Browse...\n";
            if (p.traps) s << "answer dialog=VORN:OutputDialog press " << (f == Flow::Shown ? "1204" : "1205") << "\n";
            s << "answer dialog=VORN:OutputDialog press OK\n"
              << (errorDialog ? "answer dialog=VORN:OutputErrorDialog press Close\n" : "")
              << "menu VORN_Merge:VORN:DMRG_MergeOutputMenu\n";
            break;
        case Flow::Objects:
        case Flow::Inks:
            s << "open " << p.oldPdf << "\nopen " << p.newPdf << "\nanswer dialog=VORN:CompareDialog press "
              << (f == Flow::Objects ? "1109" : "1108")
              << "\nanswer dialog=VORN:CompareDialog press Compare\n"
                 "menu VORN_Compare:VORN:DCMP_CompareToolMenu\nlist-layers\nsave-as "
              << Result(f) << "\n";
            break;
    }
    return s.str();
}

// The layers a user sees in the flow's result.
std::vector<std::string> ExpectedLayers(Flow f, const Pair& p) {
    switch (f) {
        case Flow::Merge: {
            std::vector<std::string> layers = {"Input " + p.oldPdf,         "Input " + p.newPdf,
                                               "Output",                    "Output from " + p.oldPdf,
                                               "Output from " + p.newPdf,   "Output from Common",
                                               "Discarded",                 "Discarded from Common"};
            if (p.traps) layers.push_back("Output Vorn Traps");
            return layers;
        }
        case Flow::Shown:
        case Flow::Adjusted:
        case Flow::KeepA:
        case Flow::KeepB:
            return {};
        case Flow::Objects:
            return {"Unique to " + p.oldPdf, "Unique to " + p.newPdf, "Common", "Object Differences"};
        case Flow::Inks:
            return {"Unique to " + p.oldPdf, "Unique to " + p.newPdf, "Common", "Ink Differences"};
    }
    return {};
}

// What a saved result holds: its pages, its layers' names and its report
// notes (text annotations).
struct Saved {
    int pages = 0;
    std::set<std::string> layers;
    int notes = 0;
};

Saved ReadSaved(const fs::path& pdf) {
    Saved s;
    QPDF q;
    q.processFile(pdf.c_str());
    for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(q).getAllPages()) {
        ++s.pages;
        s.notes += static_cast<int>(page.getAnnotations("/Text").size());
    }
    QPDFObjectHandle properties = q.getRoot().getKey("/OCProperties");
    QPDFObjectHandle groups = properties.isDictionary() ? properties.getKey("/OCGs") : QPDFObjectHandle::newNull();
    if (groups.isArray())
        for (QPDFObjectHandle group : groups.aitems())
            if (group.getKey("/Name").isString()) s.layers.insert(group.getKey("/Name").getUTF8Value());
    return s;
}

// Fails loudly unless the saved result passes qpdf --check and has the
// pages and layers expected (an output: no layers and no report notes).
void CheckResult(Flow f, const Pair& p, const fs::path& transcript) {
    const fs::path pdf = p.folder / Result(f);
    const std::string what = std::string(FlowName(f)) + " of " + p.name + ": ";
    if (!fs::exists(pdf)) Fail(what + Result(f) + " was not saved", transcript);
    if (!BENCH_Spawn({"qpdf", "--check", pdf.string()}).ok) Fail(what + "qpdf --check fails on " + pdf.string());
    Saved s;
    try {
        s = ReadSaved(pdf);
    } catch (const std::exception& e) {
        Fail(what + pdf.string() + " cannot be read: " + e.what());
    }
    if (s.pages != p.pages)
        Fail(what + pdf.string() + " has " + std::to_string(s.pages) + " pages, not " + std::to_string(p.pages));
    for (const std::string& layer : ExpectedLayers(f, p))
        if (!s.layers.count(layer)) Fail(what + pdf.string() + " has no layer \"" + layer + "\"", transcript);
    if ((f == Flow::Shown || f == Flow::Adjusted || IsKeep(f)) && (s.notes != 0 || !s.layers.empty()))
        Fail(what + pdf.string() + " still holds " + std::to_string(s.notes) + " report notes and " +
             std::to_string(s.layers.size()) + " layers");
}

struct Runner {
    Tools tools;
    Pair pair;
    std::set<Flow> errorDialog;  // the outputs that show their messages dialog

    fs::path SessionFile(Flow f) const { return pair.folder / (std::string("flow-") + FlowFile(f) + ".txt"); }
    fs::path Transcript(Flow f) const { return pair.folder / (std::string("flow-") + FlowFile(f) + ".log"); }

    void WriteSession(Flow f) const {
        std::ofstream(SessionFile(f)) << Session(f, pair, errorDialog.count(f) != 0);
    }

    // An output shows its messages dialog when its run reported problems
    // (page by page, as the trap engine finds them); --strict fails on the
    // dialog left unanswered and on an answer left over, so the session
    // answers it where a first run shows it.
    void SettleMessages(Flow f) {
        errorDialog.insert(f);
        WriteSession(f);
        fs::remove(pair.folder / Result(f));
        if (!BENCH_Spawn({tools.host, "--plugin", tools.merge, "--script", SessionFile(f).string()},
                         Transcript(f).string(), true)
                 .ok) {
            errorDialog.erase(f);
            WriteSession(f);
        }
    }

    // One run of the flow: pdfhost with the flow's plug-in and session, from
    // the pair's folder; then its result checked.
    BENCH_Run Run(Flow f) const {
        fs::remove(pair.folder / Result(f));
        const std::vector<std::string> args =
            IsKeep(f) ? std::vector<std::string>{tools.host, "output", Result(Flow::Merge), "-o", Result(f), "--keep",
                                                 f == Flow::KeepA ? "a" : "b", "--plugin", tools.merge}
                      : std::vector<std::string>{tools.host, "--plugin", UsesMerge(f) ? tools.merge : tools.compare,
                                                 "--script", SessionFile(f).string()};
        const BENCH_Run r = BENCH_Spawn(args, Transcript(f).string(), true);
        if (!r.ok) Fail(std::string(FlowName(f)) + " of " + pair.name + ": pdfhost failed", Transcript(f));
        CheckResult(f, pair, Transcript(f));
        return r;
    }

    // A peer pipeline over the pages of both inputs in batches of 25, so
    // that the page images of a long document never fill the disk: each
    // batch drawn by the command draw(first, last, pdf, folder) for each
    // input, then compared by the command compare(first, last, scratch),
    // which prints its count of differences; the counts are added up.
    template <typename Draw, typename Compare>
    BENCH_Run Pipeline(const std::string& name, Draw draw, Compare compare, long& differing) const {
        BENCH_Run total;
        total.ok = true;
        differing = 0;
        const fs::path scratch = pair.folder / "scratch", report = pair.folder / "flow-peer.txt";
        for (int first = 1; first <= pair.pages; first += 25) {
            const int last = std::min(pair.pages, first + 24);
            fs::remove_all(scratch);
            fs::create_directories(scratch / "a");
            fs::create_directories(scratch / "b");
            Add(total, BENCH_Spawn(draw(first, last, pair.folder / pair.oldPdf, scratch / "a")));
            Add(total, BENCH_Spawn(draw(first, last, pair.folder / pair.newPdf, scratch / "b")));
            Add(total, BENCH_Spawn(compare(first, last, scratch), report.string()));
            differing += std::atol(ReadFile(report).c_str());
        }
        fs::remove_all(scratch);
        if (!total.ok) Fail("the " + name + " of " + pair.name + " failed");
        return total;
    }

    // pdftoppm of both at 150 dpi and the pixel compare.
    BENCH_Run RasterDiff(long& differing) const {
        return Pipeline(
            "raster diff",
            [&](int first, int last, const fs::path& pdf, const fs::path& to) {
                return std::vector<std::string>{"pdftoppm", "-r", "150", "-f", std::to_string(first), "-l",
                                                std::to_string(last), pdf.string(), (to / "p").string()};
            },
            [&](int first, int last, const fs::path& scratch) {
                return std::vector<std::string>{tools.compareBench,           "--pixels",
                                                (scratch / "a" / "p").string(), (scratch / "b" / "p").string(),
                                                std::to_string(first),        std::to_string(last),
                                                std::to_string(pair.pages)};
            },
            differing);
    }

    // comparepdf in appearance mode on the old version against its rewrite.
    BENCH_Run Appearance(const fs::path& rewritten) const {
        BENCH_Run r = BENCH_Spawn(
            {"comparepdf", "--compare=a", "-v", "0", (pair.folder / pair.oldPdf).string(), rewritten.string()});
        if (!r.ok) Fail("comparepdf of " + pair.name + " against its rewrite failed or found differences");
        return r;
    }

    // Ghostscript's tiffsep of both at 150 dpi and the plane diff.
    BENCH_Run Separations(long& differing) const {
        return Pipeline(
            "tiffsep pipeline",
            [&](int first, int last, const fs::path& pdf, const fs::path& to) {
                return std::vector<std::string>{"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=tiffsep",
                                                "-r150", "-sCompression=none", "-dFirstPage=" + std::to_string(first),
                                                "-dLastPage=" + std::to_string(last),
                                                "-sOutputFile=" + (to / "p-%d.tif").string(), pdf.string()};
            },
            [&](int, int, const fs::path& scratch) {
                return std::vector<std::string>{tools.inkDiff, "--side", "diff", (scratch / "a").string(),
                                                (scratch / "b").string()};
            },
            differing);
    }
};

void Row(const char* label, const Best& b, int pages) {
    std::printf("  %-34s %9.3f %9.3f %9.1f   load %s\n", label, b.wallMs / 1000.0 / pages, b.cpuMs / 1000.0 / pages,
                static_cast<double>(b.peakKb) / 1024.0, b.load.c_str());
    std::fflush(stdout);
}

// The page count of an input, and whether a page of it holds traps.
int ReadInput(const fs::path& pdf, bool& traps) {
    try {
        QPDF q;
        q.processFile(pdf.c_str());
        const std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
        for (QPDFPageObjectHelper page : pages) {
            QPDFObjectHandle tools = page.getObjectHandle().getKey("/VORN_Tools");
            if (!tools.isDictionary()) continue;
            QPDFObjectHandle has = tools.getKey("/HasTraps");
            if (has.isBool() && has.getBoolValue()) traps = true;
        }
        return static_cast<int>(pages.size());
    } catch (const std::exception& e) {
        Fail(pdf.string() + " cannot be read: " + e.what());
    }
}

Pair FindPair(const fs::path& folder) {
    Pair p;
    p.folder = fs::absolute(folder);
    for (const auto& e : fs::directory_iterator(p.folder)) {
        const std::string file = e.path().filename().string();
        if (file.size() > 7 && file.compare(file.size() - 7, 7, "-v1.pdf") == 0) {
            p.name = file.substr(0, file.size() - 7);
            p.oldPdf = file;
            p.newPdf = p.name + "-v2.pdf";
        }
    }
    if (p.name.empty() || !fs::exists(p.folder / p.newPdf)) Fail(folder.string() + " holds no NAME-v1.pdf and NAME-v2.pdf");
    p.pages = ReadInput(p.folder / p.oldPdf, p.traps);
    if (ReadInput(p.folder / p.newPdf, p.traps) != p.pages) Fail(p.name + ": the two versions differ in their page counts");
    return p;
}

// The figures of every pair, for the table of growth at the end.
struct Figure {
    int pages;
    Flow flow;
    double cpuMs;
    long peakKb;
};
std::vector<Figure> g_figures;

void BenchPair(const Tools& tools, const fs::path& folder, int rounds, bool peers, bool inksOnly,
               const std::set<Flow>& only) {
    Runner run{tools, FindPair(folder)};
    const Pair& p = run.pair;
    // The flows timed: those listed, else all but the keep flows.
    auto timed = [&](Flow f) {
        if (f == Flow::Adjusted && !p.traps) return false;
        if (inksOnly) return f == Flow::Inks;
        return only.empty() ? !IsKeep(f) : only.count(f) != 0;
    };
    // The sessions name their files as a user does, from the pair's folder.
    fs::current_path(p.folder);
    std::printf("\n%s: %s against %s, %d page%s, best of %d\n", p.name.c_str(), p.oldPdf.c_str(), p.newPdf.c_str(),
                p.pages, p.pages == 1 ? "" : "s", rounds);
    std::fflush(stdout);

    // A first round, not timed: the outputs' messages dialog is answered
    // where it comes, and the files are read once into the page cache.
    for (Flow f : {Flow::Merge, Flow::Shown, Flow::Adjusted, Flow::Objects, Flow::Inks}) run.WriteSession(f);
    const bool needsMerge = timed(Flow::Merge) || timed(Flow::Shown) || timed(Flow::Adjusted) ||
                            timed(Flow::KeepA) || timed(Flow::KeepB);
    if (needsMerge) run.Run(Flow::Merge);
    for (Flow f : {Flow::Shown, Flow::Adjusted}) {
        if (!timed(f)) continue;
        run.SettleMessages(f);
        run.Run(f);
    }
    const bool objectPeers = peers && timed(Flow::Objects);
    const fs::path rewritten = p.folder / "flow-rewritten.pdf";
    if (objectPeers && !fs::exists(rewritten) &&
        !BENCH_Spawn({"qpdf", "--object-streams=generate", (p.folder / p.oldPdf).string(), rewritten.string()}).ok)
        Fail("qpdf could not rewrite " + p.oldPdf);

    std::map<Flow, Best> best;
    Best raster, appearance, separations;
    long pixels = 0, tiles = 0;
    for (int r = 0; r < rounds; ++r) {
        // Ours and the peers take turns, first one then the other.
        const bool oursFirst = r % 2 == 0;
        for (Flow f : {Flow::Merge, Flow::Shown, Flow::Adjusted, Flow::KeepA, Flow::KeepB})
            if (timed(f)) best[f].Keep(run.Run(f));
        if (timed(Flow::Objects) && oursFirst) best[Flow::Objects].Keep(run.Run(Flow::Objects));
        if (objectPeers) {
            raster.Keep(run.RasterDiff(pixels));
            appearance.Keep(run.Appearance(rewritten));
        }
        if (timed(Flow::Objects) && !oursFirst) best[Flow::Objects].Keep(run.Run(Flow::Objects));
        if (timed(Flow::Inks) && oursFirst) best[Flow::Inks].Keep(run.Run(Flow::Inks));
        if (peers && timed(Flow::Inks)) separations.Keep(run.Separations(tiles));
        if (timed(Flow::Inks) && !oursFirst) best[Flow::Inks].Keep(run.Run(Flow::Inks));
    }

    std::printf("  %-34s %9s %9s %9s\n", "flow (pdfhost --strict session)", "wall s/pg", "cpu s/pg", "peak MB");
    for (const auto& [f, b] : best) {
        Row(f == Flow::Shown && !p.traps ? "output (no trap information)"
                                         : f == Flow::Adjusted ? "output adjusted + new borders" : FlowName(f),
            b, p.pages);
        g_figures.push_back(Figure{p.pages, f, b.cpuMs, b.peakKb});
        if (f == Flow::Objects && objectPeers) {
            Row("  peer: raster diff 150 dpi", raster, p.pages);
            Row("  peer: comparepdf --compare=a *", appearance, p.pages);
        }
        if (f == Flow::Inks && peers) Row("  peer: gs tiffsep x2 + plane diff", separations, p.pages);
    }
    const double pages = p.pages;
    if (best.count(Flow::Merge) && best.count(Flow::Adjusted))
        std::printf("  merge + adjusted output: %.3f s/page wall, %.3f s/page cpu (goal under 2 s a typical page)\n",
                    (best[Flow::Merge].wallMs + best[Flow::Adjusted].wallMs) / 1000.0 / pages,
                    (best[Flow::Merge].cpuMs + best[Flow::Adjusted].cpuMs) / 1000.0 / pages);
    if (peers && best.count(Flow::Inks))
        std::printf("  compare by inks / its peer: %.2f wall, %.2f cpu (goal 0.7 or less); peer: %ld differing tiles\n",
                    best[Flow::Inks].wallMs / separations.wallMs, best[Flow::Inks].cpuMs / separations.cpuMs, tiles);
    if (objectPeers)
        std::printf("  compare by objects / raster diff: %.2f wall, %.2f cpu; / comparepdf: %.2f cpu; raster: %ld "
                    "pixels differ\n",
                    best[Flow::Objects].wallMs / raster.wallMs, best[Flow::Objects].cpuMs / raster.cpuMs,
                    best[Flow::Objects].cpuMs / appearance.cpuMs, pixels);
    std::fflush(stdout);
}

// Each flow's CPU time per page and peak memory at each page count, and the
// growth exponent of its time from one page count to the next:
// log(t2 / t1) / log(n2 / n1), 1 when the time per page stays flat.
void PrintGrowth() {
    std::set<int> counts;
    for (const Figure& f : g_figures) counts.insert(f.pages);
    if (counts.size() < 2) return;
    std::printf("\ngrowth: cpu ms per page (peak MB) at each page count, exponent between them\n");
    for (Flow flow : {Flow::Merge, Flow::Shown, Flow::Adjusted, Flow::KeepA, Flow::KeepB, Flow::Objects, Flow::Inks}) {
        std::vector<Figure> row;
        for (const Figure& f : g_figures)
            if (f.flow == flow) row.push_back(f);
        if (row.empty()) continue;
        std::sort(row.begin(), row.end(), [](const Figure& a, const Figure& b) { return a.pages < b.pages; });
        std::printf("  %-20s", FlowName(flow));
        for (size_t i = 0; i < row.size(); ++i) {
            if (i > 0 && row[i].pages > row[i - 1].pages && row[i - 1].cpuMs > 0)
                std::printf("  [%.2f]", std::log(row[i].cpuMs / row[i - 1].cpuMs) /
                                            std::log(static_cast<double>(row[i].pages) / row[i - 1].pages));
            std::printf("  %d: %.1f (%.0f)", row[i].pages, row[i].cpuMs / row[i].pages,
                        static_cast<double>(row[i].peakKb) / 1024.0);
        }
        std::printf("\n");
    }
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 3, core = -1;
    bool peers = true, inksOnly = false;
    std::set<Flow> only;
    std::vector<fs::path> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
        else if (a == "--core" && i + 1 < argc) core = std::atoi(argv[++i]);
        else if (a == "--no-peers") peers = false;
        else if (a == "--inks-only") inksOnly = true;
        else if (a == "--flows" && i + 1 < argc) {
            std::stringstream list(argv[++i]);
            std::string name;
            while (std::getline(list, name, ',')) {
                bool known = false;
                for (Flow f : {Flow::Merge, Flow::Shown, Flow::Adjusted, Flow::KeepA, Flow::KeepB, Flow::Objects,
                               Flow::Inks}) {
                    const std::string file = FlowFile(f);
                    if (name == file || (f == Flow::Shown && name == "shown") || (f == Flow::Adjusted && name == "adjusted") ||
                        (f == Flow::Objects && name == "objects") || (f == Flow::Inks && name == "inks")) {
                        only.insert(f);
                        known = true;
                    }
                }
                if (!known) {
                    std::fprintf(stderr, "flow_bench: unknown flow %s\n", name.c_str());
                    return 2;
                }
            }
        } else if (!a.empty() && a[0] == '-') {
            std::fprintf(stderr, "usage: flow_bench [--rounds R] [--core N] [--no-peers] [--inks-only] [--flows LIST] "
                                 "[PAIR_FOLDER...]\n");
            return 2;
        } else folders.emplace_back(a);
    }
    const fs::path build = fs::path(BENCH_SelfPath()).parent_path().parent_path();
    Tools tools{(build / "pdfhost").string(), (build / "plug_ins" / "Tarvik.api").string(),
                (build / "plug_ins" / "Selmor.api").string(), (build / "bench" / "mntf_inkdiff_bench").string(),
                (build / "bench" / "mntf_compare_bench").string()};
    for (const std::string& t : {tools.host, tools.merge, tools.compare, tools.inkDiff, tools.compareBench})
        if (!fs::exists(t)) Fail(t + " is missing: build pdfhost, Tarvik, Selmor and the benchmarks first");
    if (folders.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        const fs::path inputs = fs::path(tmp && *tmp ? tmp : "/tmp") / "vorn-flow-bench";
        if (fs::is_directory(inputs))
            for (const auto& e : fs::directory_iterator(inputs))
                if (e.is_directory()) folders.push_back(e.path());
        std::sort(folders.begin(), folders.end());
        if (folders.empty()) Fail("no pairs: run bench/make_flow_inputs.sh first, or name pair folders");
    }
    BENCH_PinToProcessor(core);
    std::printf("load before: %s\n", BENCH_LoadAvg().c_str());
    for (const fs::path& folder : folders) BenchPair(tools, folder, rounds, peers, inksOnly, only);
    PrintGrowth();
    std::printf("\n* comparepdf stops at the first page that differs: it is timed on the old version and its qpdf "
                "rewrite.\nload after: %s\n",
                BENCH_LoadAvg().c_str());
    return 0;
}
