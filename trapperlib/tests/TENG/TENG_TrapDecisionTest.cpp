// The trap colour decision: by densities, by a key ink and for keep-away
// traps, as a table of ink pairs and settings; the image placement rules;
// and the whole decision for borders of a real page.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "TENG_TestPages.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"

namespace {

// C, M, Y, K with their usual neutral densities, all Normal, K black.
TENG_InkSetup DecCmyk() {
    TENG_InkSetup s;
    const double nd[4] = {0.61, 0.76, 0.16, 1.7};
    // The first field is the share of light a full tint takes away: cyan gives 1 - 10^(-0.366),
    // about 0.57. The loop index goes in last as the trapping order, so a later ink has the higher
    // order until a test changes it.
    for (int i = 0; i < 4; ++i) s.inks.push_back(TENG_InkEntry{1 - std::pow(10.0, -0.6 * nd[i]), 1, i});
    return s;
}

// Settings are matched to the inks by index, so there must be four of them, with black at 3,
// before a case's setup loops over them.
TENG_TrapParams DecParams() {
    TENG_TrapParams p;
    p.colorantSettings.resize(4);
    p.colorantSettings[3].treatAsBlack = true;
    return p;
}

// One row of the decision table: the tints of sides A and B in C, M, Y, K order, the change made
// to the default settings, and the outcome expected.
struct DecCase {
    const char* name;
    std::vector<float> a, b;
    void (*setup)(TENG_TrapParams&);
    int path;  // 0 density, 1 key ink (black), 2 keep-away
    int trap;
    // The sign names the side the trap lies on: +1 for A, -1 for B, 0 for centred on the border.
    double direction;
    std::vector<float> tints;  // when trapped
    double width;              // horizontal width when trapped
};

// Gives rows that keep the defaults something to call, as the loop calls setup without testing for
// null.
void DecNoChange(TENG_TrapParams&) {}

}  // namespace

TEST(TENG_TrapDecision, DecisionsByDensityKeyInkAndKeepAway) {
    const DecCase cases[] = {
        {"cyan against magenta: trap on the darker magenta", {1, 0, 0, 0}, {0, 1, 0, 0}, DecNoChange, 0, 1, -1,
         {1, 1, 0, 0}, 0.25},
        {"sides swapped", {0, 1, 0, 0}, {1, 0, 0, 0}, DecNoChange, 0, 1, +1, {1, 1, 0, 0}, 0.25},
        {"one ink differs only: no side stronger in both", {1, 0, 0, 0}, {0.5f, 0, 0, 0}, DecNoChange, 0, 0, 0, {}, 0},
        {"step below the absolute threshold", {1, 0.03f, 0, 0}, {0.97f, 0, 0, 0}, DecNoChange, 0, 0, 0, {}, 0},
        {"trap colour scaling 0.5", {1, 0, 0, 0}, {0, 1, 0, 0},
         [](TENG_TrapParams& p) {
             // The trap lies on the magenta, which stays at 1; cyan is missing there and comes in
             // at half its tint, 0.5.
             for (auto& s : p.colorantSettings) s.trapColorScaling = 0.5;
         },
         0, 1, -1, {0.5f, 1, 0, 0}, 0.25},
        {"close densities with sliding limit 0.5: centred", {1, 0, 0, 0}, {0, 0.8f, 0, 0},
         [](TENG_TrapParams& p) { p.slidingTrapLimit = 0.5; }, 0, 1, 0, {1, 0.8f, 0, 0}, 0.25},
        {"centred with scaling 0.5: minimum plus half the difference", {1, 0, 0, 0}, {0, 0.8f, 0, 0},
         [](TENG_TrapParams& p) {
             // The limit brings about the centred trap, and the scaling then sets its tints: cyan
             // 0 + 0.5 * 1 = 0.5, magenta 0 + 0.5 * 0.8 = 0.4.
             p.slidingTrapLimit = 0.5;
             for (auto& s : p.colorantSettings) s.trapColorScaling = 0.5;
         },
         0, 1, 0, {0.5f, 0.4f, 0, 0}, 0.25},
        {"common density below the limit; A is the darker", {1, 0.5f, 0, 0}, {0, 1, 0, 0}, DecNoChange, 0, 1, +1,
         {1, 1, 0, 0}, 0.25},
        {"common density above the limit", {1, 0.5f, 0, 0}, {0, 1, 0, 0},
         [](TENG_TrapParams& p) { p.commonDensityLimit = 0.2; }, 0, 0, 0, {}, 0},
        {"zero trap widths", {1, 0, 0, 0}, {0, 1, 0, 0},
         [](TENG_TrapParams& p) { p.horizontalTrapWidth = p.verticalTrapWidth = 0; }, 0, 0, 0, {}, 0},
        {"black key ink: trap on the black side, black width", {0, 0, 0, 1}, {1, 0, 0, 0},
         [](TENG_TrapParams& p) { p.blackWidth = 2; }, 1, 1, +1, {1, 0, 0, 1}, 0.5},
        {"black key ink, black on side B", {0, 1, 0, 0}, {0.3f, 0, 0, 1}, DecNoChange, 1, 1, -1, {0, 1, 0, 1}, 0.25},
        {"key ink without another differing ink", {0, 0, 0, 1}, {0, 0, 0, 0.5f}, DecNoChange, 1, 0, 0, {}, 0},
        {"keep-away: each side holds an ink of its own", {1, 0, 0, 0}, {0, 1, 0, 0}, DecNoChange, 2, 1, +1, {0, 0, 0, 0},
         0.25},
        {"keep-away, placement Center", {1, 0, 0, 0}, {0, 1, 0, 0},
         [](TENG_TrapParams& p) { p.imageTrapPlacement = 0; }, 2, 1, 0, {0, 0, 0, 0}, 0.25},
        {"keep-away, placement Spread", {1, 0, 0, 0}, {0, 1, 0, 0},
         [](TENG_TrapParams& p) { p.imageTrapPlacement = 3; }, 2, 1, -1, {0, 0, 0, 0}, 0.25},
        {"keep-away between colours sharing every ink", {1, 0.5f, 0, 0}, {0.2f, 1, 0, 0}, DecNoChange, 2, 0, 0, {}, 0},
    };
    const TENG_InkSetup inks = DecCmyk();
    for (const DecCase& c : cases) {
        // Built anew for each row, or a limit or scaling set by one row would carry over into the
        // next.
        TENG_TrapParams p = DecParams();
        c.setup(p);
        TENG_TrapDecision d;
        // The three functions called below get a record already sized for the four inks.
        d.Size(4);
        int got = 0;
        if (c.path == 0) {
            got = decide_by_density(inks, p, c.a.data(), c.b.data(), 0, 0, 1.0, d);
        } else if (c.path == 1) {
            // The key ink path takes two steps: find the key ink, then decide with it. Any key
            // other than black, -1 included, counts as no trap.
            const int key = black_key_ink(inks, p, c.a.data(), c.b.data());
            got = key == 3 ? decide_by_key_ink(inks, p, c.a.data(), c.b.data(), key, 1.0, d) : 0;
        } else {
            got = decide_keep_away(inks, p, c.a.data(), c.b.data(), d);
        }
        // A wrong result ends the whole test here, so the rows after it are not run.
        ASSERT_EQ(got, c.trap) << c.name;
        // Rows without a trap have an empty tints list, which the checks below would read past its
        // end.
        if (!got) continue;
        EXPECT_EQ(d.direction, c.direction) << c.name;
        EXPECT_NEAR(d.width_h, c.width, 1e-12) << c.name;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(d.tints[i], c.tints[i], 1e-6) << c.name << " ink " << i;
            // All tints of a keep-away trap are 0, so they cannot show which inks it covers. The
            // flag has to be set for all four, even yellow and black, which neither side holds.
            if (c.path == 2) {
                EXPECT_TRUE(d.used[i]) << c.name;
            }
        }
    }
}

TEST(TENG_TrapDecision, KeyInksAndDensities) {
    const TENG_InkSetup cmyk = DecCmyk();
    TENG_TrapParams p = DecParams();
    // Black tints that fall on the same 0.005 step are no key ink.
    const float a[4] = {1, 0, 0, 0.951f}, b[4] = {0, 0, 0, 0.952f}, c[4] = {0, 0, 0, 0.958f};
    // In steps of 0.005, 0.951 and 0.952 both come to 190, while 0.958 lies more than a whole step
    // above 0.951.
    EXPECT_EQ(black_key_ink(cmyk, p, a, b), -1);
    EXPECT_EQ(black_key_ink(cmyk, p, a, c), 3);
    const float low[4] = {0, 0, 0, 0.9f};
    EXPECT_EQ(black_key_ink(cmyk, p, low, b), 3);  // either side at the limit suffices
    // The pair that gave ink 3 above now gives none: the flag makes black a key ink, not its place
    // in the list.
    p.colorantSettings[3].treatAsBlack = false;
    EXPECT_EQ(black_key_ink(cmyk, p, a, c), -1);

    TENG_InkSetup opaque = DecCmyk();
    opaque.inks[1].colorantType = 2;  // magenta Opaque
    opaque.inks[2].colorantType = 3;  // yellow OpaqueIgnore
    opaque.inks[1].trapOrder = 5;
    // Against the limit of 0.95, my has both opaque inks above it, m only magenta at 0.96, and
    // weak neither.
    const float my[4] = {0, 1, 1, 0}, m[4] = {0, 0.96f, 0.5f, 0}, weak[4] = {0, 0.9f, 0, 0};
    EXPECT_EQ(find_opaque_ink(opaque, 0.95, my), 1);  // the later trapping order wins
    EXPECT_EQ(find_opaque_ink(opaque, 0.95, m), 1);
    EXPECT_EQ(find_opaque_ink(opaque, 0.95, weak), -1);
    opaque.inks[1].trapOrder = 2;
    EXPECT_EQ(find_opaque_ink(opaque, 0.95, my), 2);  // equal order: the later ink

    const float cyan[4] = {1, 0, 0, 0}, magenta[4] = {0, 1, 0, 0};
    // The result is 1 when the first colour is the lighter: cyan at 0.61 against magenta at 0.76.
    // A density trap for the same pair has direction -1, so the two signs must not be mixed up.
    EXPECT_EQ(compare_densities(cmyk, cyan, magenta), 1);
    EXPECT_EQ(compare_densities(cmyk, magenta, cyan), -1);
    EXPECT_EQ(compare_densities(cmyk, cyan, cyan), 0);
    // A full cyan lets 10^(-0.366) through, so the density is 1.7 * 0.366, about 0.622, and not
    // the 0.61 it was set up from.
    EXPECT_NEAR(ink_density(cmyk, cyan, true), -1.7 * std::log10(std::pow(10.0, -0.6 * 0.61)), 1e-9);
}

TEST(TENG_TrapDecision, ImagePlacement) {
    // Here a and b are 0 for a side without an image, and two different non-zero numbers are two
    // different images. Result -1 refuses the trap, as for an image against an object with ito 0.
    // Result 1 goes with a direction: placement 1 puts the trap on the image's side, 3 on the
    // other, 0 in the centre. Placement 7 gives 1 but writes no direction.
    struct Case {
        int ito, iti, itp, a, b;
        int result;
        double direction;
    } cases[] = {
        {1, 0, 2, 0, 0, 0, 9},   {1, 0, 2, 1, 1, 0, 9},  {1, 0, 2, 1, 2, -1, 9}, {1, 1, 2, 1, 2, 0, 9},
        {0, 1, 1, 1, 0, -1, 9},  {1, 0, 1, 1, 0, 1, 1},  {1, 0, 1, 0, 1, 1, -1}, {1, 0, 0, 1, 0, 1, 0},
        {1, 0, 2, 1, 0, 0, 9},   {1, 0, 3, 1, 0, 1, -1}, {1, 0, 3, 0, 1, 1, 1},  {1, 0, 7, 0, 1, 1, 9},
    };
    for (const Case& c : cases) {
        TENG_TrapParams p;
        p.imageToObjectTrapping = c.ito;
        p.imageToImageTrapping = c.iti;
        p.imageTrapPlacement = c.itp;
        // No placement yields 9, so a 9 afterwards shows that the direction was left unwritten.
        double dir = 9;
        EXPECT_EQ(image_trap_placement(p, c.a, c.b, dir), c.result) << c.ito << c.iti << c.itp << c.a << c.b;
        EXPECT_EQ(dir, c.direction) << c.ito << c.iti << c.itp << c.a << c.b;
    }
}

TEST(TENG_TrapDecision, TrapColourRecord) {
    TENG_TrapColor c;
    trap_color_init(c, 3);
    EXPECT_EQ(c.n, 3);
    EXPECT_EQ(c.extra_tints.size(), 60u);
    c.used[1] = 1;
    c.tints[1] = 0.5f;
    c.image[1] = 7;
    c.image_inks = 1;
    // Reset clears only the image data. Whoever uses the record again must overwrite the old flags
    // and tints.
    trap_color_reset(c);
    EXPECT_EQ(c.image[1], 0);
    EXPECT_EQ(c.image_inks, 0);
    EXPECT_EQ(c.used[1], 1);  // used flags and tints stay
    EXPECT_EQ(c.tints[1], 0.5f);
    trap_color_free(c);
    EXPECT_TRUE(c.tints.empty());
}

// The page of teng_page.pdf: 1 cyan square, 2 magenta disc over it.
TEST(TENG_TrapDecision, BordersOfARealPage) {
    TENG_Engine().Reset();
    {
        CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_page.pdf"));
        CPDF_Page page = doc.GetPage(0);
        TENG_DisplayList dl = TENG_BuildPageList(page);
        TENG_Context& c = *dl.GetCore()->Context();
        TENG_TrapParams p;
        // Sized by the inks the page really has, not by a fixed four.
        p.colorantSettings.resize(static_cast<std::size_t>(c.ink_count));
        // The decision takes indices into the context, not page object ids; index 0 stands for the
        // paper.
        const int square = object_index_of(c, 1), disc = object_index_of(c, 2);
        TENG_TrapDecision d;
        EXPECT_EQ(decide_trap(c, 0, square, square, p, d, 0), 0);
        EXPECT_EQ(d.border_class, 1);
        ASSERT_EQ(decide_trap(c, 0, square, disc, p, d, 0), 1);
        EXPECT_EQ(d.direction, -1.0);  // the lighter cyan spreads into the magenta
        EXPECT_EQ(d.kind, TENG_DK_Density);
        EXPECT_EQ(d.border_class, 2);
        EXPECT_EQ(decide_trap(c, 0, disc, square, p, d, 0), 1);
        EXPECT_EQ(d.direction, 1.0);
        EXPECT_EQ(decide_trap(c, 0, square, 0, p, d, 0), 0);  // cyan against paper: one side only
        // Keep-away needs an ink of its own on each side. Paper has none, so that border stays
        // untrapped, while square against disc changes from a density trap to a keep-away one.
        p.keepAwayEnabled = true;
        EXPECT_EQ(decide_trap(c, 0, square, 0, p, d, 0), 0);
        EXPECT_EQ(decide_trap(c, 0, square, disc, p, d, 0), 1);
        EXPECT_EQ(d.kind, TENG_DK_KeepAway);
    }
    // By now the block has ended the list, page and document; a context still registered is
    // destroyed before the engine state is reset, so that later tests start without it.
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
}
