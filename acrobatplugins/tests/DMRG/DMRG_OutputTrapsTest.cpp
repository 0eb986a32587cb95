// The traps of Create Merge Output as a press sees them: real merged pairs
// (Ghostscript pages that went to press trapped) output as shown and with
// the existing traps adjusted and the new borders trapped, both outputs
// separated into inks by Ghostscript's tiffsep device, and the re-trapped
// inks compared with the shown ones: ink is only added, only along borders
// between touching inks of the shown page (within the trap width), and it
// comes from the lighter side of the border. A page the trap engine refuses
// keeps its content and old traps and is named in the messages.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "DMRG_MergeFixture.h"
#include "TENG/TENG_TestSeparations.h"

namespace {

// 300 dpi: the trap width of the jobs (0.25 pt) is about one pixel, so
// that a trap's direction shows beyond the rounding of its edges.
constexpr double kDpi = 300;
// The trap width of the jobs' trapping parameters (TW), in points.
constexpr double kTrapWidth = 0.25;
// Differences of coverage up to this (of 255) are no ink.
constexpr int kTolerance = 8;
// How far from a border the rasteriser may paint a trap's edge into the
// lighter side: the pixel that the border line crosses, diagonals included.
constexpr double kEdgeRounding = 1.5;

const std::vector<std::string> kProcessInks = {"Cyan", "Magenta", "Yellow", "Black"};

// The neutral densities of the inks, as the outputs' colorant details give
// them (the spot ink's from its CMYK recipe).
double NeutralDensity(const std::string& ink) {
    static const std::map<std::string, double> kDensities = {
        {"Cyan", 0.61}, {"Magenta", 0.76}, {"Yellow", 0.16}, {"Black", 1.7}, {"Leaf Green", 0.5906}};
    return kDensities.at(ink);
}

using Separations = std::map<std::string, TENG_SepImage>;

// What trapping changed on one ink of a page, in pixels.
struct InkChange {
    int added = 0;             // more ink than as shown
    int removed = 0;           // less ink than as shown
    int offBorder = 0;         // added further than the trap width from a border between touching inks
    int darkerIntoLighter = 0; // added beyond the trap's edge rounding, but from the darker side
};

// Compares the separations of a re-trapped page with those of the page as
// shown, ink by ink. Only the neighbourhoods of the pixels that differ are
// looked at closely.
std::map<std::string, InkChange> CompareTraps(const Separations& shown, const Separations& retrapped,
                                              const std::vector<std::string>& inks) {
    const int width = shown.at(inks.front()).width, height = shown.at(inks.front()).height;
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    // The planes by ink (tiffsep: 0 is full ink) and the inks' densities.
    std::vector<const unsigned char*> before, after;
    std::vector<double> densities;
    for (const std::string& ink : inks) {
        const TENG_SepImage& s = shown.at(ink);
        const TENG_SepImage& r = retrapped.at(ink);
        if (s.pixels.size() != pixels || r.pixels.size() != pixels) {
            ADD_FAILURE() << ink << ": the separations differ in size";
            return {};
        }
        before.push_back(s.pixels.data());
        after.push_back(r.pixels.data());
        densities.push_back(NeutralDensity(ink));
    }
    const size_t n = inks.size();
    auto at = [&](int x, int y) { return static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x); };
    auto cover = [&](const unsigned char* plane, size_t i) { return 255 - static_cast<int>(plane[i]); };
    auto inked = [&](size_t i) {
        int sum = 0;
        for (size_t k = 0; k < n; ++k) sum += cover(before[k], i);
        return sum > kTolerance;
    };
    auto density = [&](size_t i) {
        double d = 0;
        for (size_t k = 0; k < n; ++k) d += densities[k] * cover(before[k], i) / 255.0;
        return d;
    };
    // A pixel lies on a border between touching inks when it and a
    // neighbour both carry ink and their colours differ.
    std::vector<signed char> border(pixels, -1);
    auto onBorder = [&](int x, int y) {
        const size_t i = at(x, y);
        if (border[i] >= 0) return border[i] == 1;
        border[i] = 0;
        if (!inked(i)) return false;
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
            const int x1 = x + dx, y1 = y + dy;
            if (x1 < 0 || y1 < 0 || x1 >= width || y1 >= height) continue;
            const size_t j = at(x1, y1);
            if (!inked(j)) continue;
            for (size_t k = 0; k < n; ++k)
                if (std::abs(cover(before[k], i) - cover(before[k], j)) > kTolerance) return (border[i] = 1) == 1;
        }
        return false;
    };
    const double reach = std::ceil(kTrapWidth * kDpi / 72.0) + 1;  // the trap width in whole pixels, +1
    const int r = static_cast<int>(reach);
    std::map<std::string, InkChange> changes;
    for (size_t k = 0; k < n; ++k) {
        InkChange& c = changes[inks[k]];
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const size_t i = at(x, y);
                const int now = cover(after[k], i), was = cover(before[k], i);
                if (now < was - kTolerance) ++c.removed;
                if (now <= was + kTolerance) continue;
                ++c.added;
                // The nearest border, and where the ink came from: the
                // lightest colour near the pixel that carries as much of it.
                double distance = std::numeric_limits<double>::infinity();
                double source = std::numeric_limits<double>::infinity();
                for (int yy = std::max(0, y - r); yy <= std::min(height - 1, y + r); ++yy)
                    for (int xx = std::max(0, x - r); xx <= std::min(width - 1, x + r); ++xx) {
                        if (onBorder(xx, yy)) distance = std::min(distance, std::hypot(xx - x, yy - y));
                        const size_t j = at(xx, yy);
                        if (cover(before[k], j) >= now - kTolerance) source = std::min(source, density(j));
                    }
                if (distance > reach) ++c.offBorder;
                if (distance > kEdgeRounding && source > density(i) + 1e-6) ++c.darkerIntoLighter;
            }
    }
    return changes;
}

class DMRG_OutputTraps : public DMRG_Merge {
protected:
    void SetUp() override {
        DMRG_Merge::SetUp();
        if (!TENG_HaveGhostscript()) GTEST_SKIP() << "Ghostscript is not installed";
    }
    // Opens copies of the two versions (the newer in front) and merges the
    // older one into it.
    void MergeVersions(const std::string& older, const std::string& newer) {
        Open(CopyFile(older, std::filesystem::path(older).filename().string()));
        Open(CopyFile(newer, std::filesystem::path(newer).filename().string()));
        UI_Script::Push("dialog", "1100 press 1106");
        Merge();
    }
    // The merged document in front output as shown and re-trapped.
    void OutputBoth() {
        const AVDoc merged = UI_Docs::GetActive();
        ASSERT_EQ(UI_Menus::Result::Done, Output(Shown(), false));
        UI_Docs::Activate(merged);
        ASSERT_EQ(UI_Menus::Result::Done, Output(Retrapped(), true));
    }
    std::string Shown() const { return Folder() + "/shown.pdf"; }
    std::string Retrapped() const { return Folder() + "/retrapped.pdf"; }
    // The changes of one page (1-based) of the re-trapped output.
    std::map<std::string, InkChange> PageChanges(int page, double pageHeight, const std::vector<std::string>& inks) {
        Separations shown, retrapped;
        EXPECT_TRUE(TENG_RenderSeparations(Shown(), page, kDpi, pageHeight, Folder() + "/shown", inks, shown));
        EXPECT_TRUE(
            TENG_RenderSeparations(Retrapped(), page, kDpi, pageHeight, Folder() + "/retrapped", inks, retrapped));
        if (shown.size() != inks.size() || retrapped.size() != inks.size()) return {};
        return CompareTraps(shown, retrapped, inks);
    }
    static void ExpectTrapsOnBordersOnly(const std::map<std::string, InkChange>& changes) {
        for (const auto& [ink, c] : changes) {
            SCOPED_TRACE(ink);
            EXPECT_EQ(0, c.removed) << "trapping only adds ink";
            EXPECT_EQ(0, c.offBorder) << "of " << c.added << " added pixels";
            EXPECT_EQ(0, c.darkerIntoLighter) << "of " << c.added << " added pixels";
        }
    }
    // The lines of the messages dialog, as the host showed them.
    static std::vector<std::string> MessageLines() {
        std::vector<std::string> lines;
        for (const std::string& text : Texts("dialog"))
            if (text.rfind("1300 item 1303: ", 0) == 0) lines.push_back(text.substr(16));
        return lines;
    }
};

// The sample job: version 1 went to press trapped; version 2 turns the
// magenta block red, adds a black star in the cyan band and moves a word.
TEST_F(DMRG_OutputTraps, TheSampleJobIsRetrappedAlongTheBordersOfTouchingInksOnly) {
    MergeVersions(std::string(VORN_SAMPLES) + "/pdf/job-v1.pdf", std::string(VORN_SAMPLES) + "/pdf/job-v2.pdf");
    OutputBoth();
    std::vector<std::string> inks = kProcessInks;
    inks.push_back("Leaf Green");
    const auto page1 = PageChanges(1, 240, inks);
    ASSERT_EQ(inks.size(), page1.size());
    ExpectTrapsOnBordersOnly(page1);
    // New traps on page 1: the lighter cyan and yellow spread into their
    // darker neighbours.
    EXPECT_GT(page1.at("Cyan").added, 100);
    EXPECT_GT(page1.at("Yellow").added, 100);
    ExpectTrapsOnBordersOnly(PageChanges(2, 240, inks));
    const std::vector<std::string> lines = MessageLines();
    EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
                  return l.rfind("I  page 1 : ", 0) == 0 && l.find("new traps were created.") != std::string::npos;
              })) << ::testing::PrintToString(lines);
}

// A pair whose page 2 paints an RGB box: the engine refuses that page, which
// keeps its content and its old trap in the re-trapped output and is named
// in the messages; page 1 is trapped.
TEST_F(DMRG_OutputTraps, APageTheEngineRefusesKeepsItsContentAndTrapsAndIsListed) {
    MergeVersions(DMRG_TestData("rgbpage_a.pdf"), DMRG_TestData("rgbpage_b.pdf"));
    OutputBoth();
    EXPECT_EQ(0u, DMRG_ReadFile(Retrapped()).rfind("%PDF-1.3", 0)) << "the run succeeded";
    const auto page1 = PageChanges(1, 200, kProcessInks);
    ASSERT_EQ(kProcessInks.size(), page1.size());
    ExpectTrapsOnBordersOnly(page1);
    int added = 0;
    for (const auto& [ink, c] : page1) added += c.added;
    EXPECT_GT(added, 0) << "page 1 is trapped";
    const auto page2 = PageChanges(2, 200, kProcessInks);
    ASSERT_EQ(kProcessInks.size(), page2.size());
    for (const auto& [ink, c] : page2) {
        EXPECT_EQ(0, c.added) << ink << ": page 2 is output as shown";
        EXPECT_EQ(0, c.removed) << ink << ": page 2 is output as shown";
    }
    // The old trap between the cyan box and the RGB box (cyan and magenta,
    // 1 pt wide at x = 120) is still there.
    Separations retrapped;
    ASSERT_TRUE(TENG_RenderSeparations(Retrapped(), 2, kDpi, 200, Folder() + "/old", kProcessInks, retrapped));
    EXPECT_GT(retrapped.at("Cyan").InkAtPoint(120, 50), 200);
    EXPECT_GT(retrapped.at("Magenta").InkAtPoint(120, 50), 200);
    const std::vector<std::string> lines = MessageLines();
    auto listed = [&](const std::string& start, const std::string& part) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(start, 0) == 0 && l.find(part) != std::string::npos;
        });
    };
    EXPECT_TRUE(listed("W  page 2 : ", "The page was not trapped (")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(listed("W  page 2 : ", "its content and traps were output as shown.")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(listed("I  page 1 : ", "created.")) << ::testing::PrintToString(lines);
    EXPECT_FALSE(listed("I  page 2 : ", "created.")) << ::testing::PrintToString(lines);
}

}  // namespace
