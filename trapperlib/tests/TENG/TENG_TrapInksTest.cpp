// Completing a trap's colour: ink suppliers, stacked objects on top of a
// trap, dropping inks that change nothing, and the decision an explicit trap
// record gives. A small context of four inks built by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_TrapDecision.h"
#include "TENG/TENG_TrapInks.h"
#include "TPDF/TPDF_TrapRecord.h"

namespace {
// Sets up a small trapping context and checks the steps that turn two neighbouring sides into a
// trap colour and a decision. Object and Composite fill the shared context c and return ids, which
// the tests pass on to the supplier, stacking, pruning and decision functions. A positive id is an
// object, 0 the paper and a negative id a composite. SetUp must have set the capacities before the
// first Object call, as the helpers append straight into the context's arrays.
class TrapInksTest : public ::testing::Test {
protected:
    void SetUp() override {
        init_context(c);
        set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
        set_page_box(c, 4, {0.03, -1, -1}, {0, 0, 300, 300, 10, 10});
    }
    void TearDown() override { free_context(c); }
    // A new object of a type, paint position and tints (-1: does not paint the ink).
    int Object(int type, int z, std::vector<float> tints) {
        TENG_Object o{};
        o.id = c.objects.count;
        o.type = type;
        o.z = z;
        // Read before AppendRaw adds the row, so it is the index of the new row.
        o.tint_index = c.tints.count;
        float* t = static_cast<float*>(c.tints.AppendRaw());
        // Four tints are read, so the list must hold at least four. The paper case further down
        // has an empty list and does not call Object.
        for (int i = 0; i < 4; ++i) t[i] = tints[static_cast<std::size_t>(i)];
        c.objects.Append(o);
        return c.objects.count - 1;
    }
    // Slot i names the object that supplies ink i, 0 for none. The id is the negated row number,
    // which keeps it apart from object ids.
    int Composite(std::vector<int> members) {
        std::int32_t* k = static_cast<std::int32_t*>(c.composites.AppendRaw());
        for (int i = 0; i < 4; ++i) k[i] = members[static_cast<std::size_t>(i)];
        return -(c.composites.count - 1);
    }
    TENG_Context c;
};
}  // namespace

TEST(TENG_TrapInks, SameIdSet) {
    const int two[] = {4, 7}, three[] = {4, 7, 9};
    // The order of the ids does not matter, only which ones are there.
    EXPECT_TRUE(same_id_set({7, 4}, two, 2));
    EXPECT_FALSE(same_id_set({7, 4}, three, 3));
    EXPECT_TRUE(same_id_set({}, nullptr, 0));
    // three + 2 points at the 9 alone.
    EXPECT_TRUE(same_id_set({9}, three + 2, 1));
    EXPECT_FALSE(same_id_set({8}, three + 2, 1));
}

TEST_F(TrapInksTest, SuppliersAndStackedInks) {
    const int cyan = Object(0, 1, {1, 0, 0, 0}), magenta = Object(0, 2, {-1, 1, -1, -1});
    const int mix = Composite({cyan, magenta, 0, 0});
    EXPECT_EQ(ink_supplier(c, 0, mix), cyan);
    EXPECT_EQ(ink_supplier(c, 1, mix), magenta);
    // Cyan does paint ink 2, with tint 0, but the composite's slot decides and it holds 0.
    EXPECT_EQ(ink_supplier(c, 2, mix), 0);
    // No supplier gives -1, which is below the paint positions used here; ink 1 gives magenta's
    // position, 2.
    EXPECT_EQ(ink_supplier_position(c, 2, mix), -1);
    EXPECT_EQ(ink_supplier_position(c, 1, mix), 2);
    // A plain object is its own supplier, even for an ink it paints with tint 0.
    EXPECT_EQ(ink_supplier(c, 3, cyan), cyan);
    EXPECT_EQ(ink_supplier(c, 3, 0), 0);

    // A yellow flat object and a black image stacked over the cyan side.
    const int yellowTop = Object(0, 5, {-1, -1, 0.6f, -1}), blackLow = Object(4, 3, {-1, -1, -1, 0.8f});
    // Listed against paint order (5 before 3), so the order of the extras below cannot come from
    // this list.
    const int members[] = {yellowTop, blackLow};
    const int stacked = make_stacked(c, cyan, members, 2);
    std::vector<int> kinds, flags;
    group_stack_ink_kinds(c, stacked, magenta, kinds, flags);
    // The stacked members paint inks 2 and 3 only, and just these get kind 2.
    EXPECT_EQ(kinds, (std::vector<int>{0, 0, 2, 2}));
    EXPECT_EQ(flags, (std::vector<int>{1, 1, 1, 1}));

    TENG_TrapColor col;
    trap_color_init(col, 4);
    col.border_class = TENG_BC_Colour;
    col.used = {1, 1, 0, 0};
    col.tints = {1, 1, 0, 0};
    stacked_trap_inks(c, stacked, magenta, kinds, col, 0);
    ASSERT_EQ(col.extra_count, 2);
    // Ascending paint position: the black image first.
    EXPECT_EQ(col.extra[0], blackLow);
    EXPECT_EQ(col.extra[1], yellowTop);
    // One tint per ink for a stacked object: -1 where it does not paint, and the plain 0.6 for the
    // flat yellow.
    const float* y = extra_image_tints(yellowTop, col);
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y[0], -1.0f);
    EXPECT_FLOAT_EQ(y[2], 0.6f);
    const float* k = extra_image_tints(blackLow, col);
    EXPECT_FLOAT_EQ(k[3], 0.8f + 2.0f);  // not flat: stored plus 2
    // Cyan lies under the stack and is not among the extras, so it has no tints here.
    EXPECT_EQ(extra_image_tints(cyan, col), nullptr);
}

TEST_F(TrapInksTest, PruneDropsInksThatChangeNothing) {
    const int cyan = Object(0, 1, {1, 0, 0, 0}), magenta = Object(0, 2, {0, 1, 0, 0});
    TENG_TrapColor col;
    trap_color_init(col, 4);
    col.border_class = TENG_BC_Colour;
    // On the magenta side, a trap ink of tint 0 where the side has 0 changes nothing.
    col.used = {0, 0, 1, 0};
    col.tints = {0, 0, 0, 0};
    // Direction -1.0 puts the trap on the second side, magenta with {0, 1, 0, 0}. Ink 2 is its
    // only ink and is dropped, so no trap is left.
    EXPECT_EQ(prune_trap_inks(c, -1.0, cyan, magenta, col), 0);
    EXPECT_EQ(col.border_class, TENG_BC_None);
    col.used = {1, 0, 1, 0};
    col.tints = {1, 0, 0, 0};
    // Ink 0 differs from magenta (1 against 0) and stays; ink 2 is 0 on both and goes. The result
    // says whether a trap is left, not how many inks: the last call also returns 1, with none.
    EXPECT_EQ(prune_trap_inks(c, -1.0, cyan, magenta, col), 1);
    EXPECT_EQ(col.used, (std::vector<unsigned char>{1, 0, 0, 0}));
    // The call before left the class at None, so it is set anew here.
    EXPECT_EQ(col.border_class, TENG_BC_Colour);
    // Every ink dropped, but images on top: a trap with no ink of its own.
    col.used = {0, 0, 1, 0};
    col.tints = {0, 0, 0, 0};
    col.extra_count = 1;
    col.extra[0] = cyan;
    EXPECT_EQ(prune_trap_inks(c, -1.0, cyan, magenta, col), 1);
    EXPECT_EQ(col.border_class, TENG_BC_NoInk);
}

TEST(TENG_TrapInks, DecisionFromATrapRecord) {
    struct Case {
        std::vector<TPDF_TrapInk> inks;
        // A keepAway of -1 means the parameter must keep its earlier value. Otherwise it is
        // expected on when no ink whose second field is 1 has a tint above 0: the sixth row, with
        // two such inks at 0.0, gives 1, while the 0.4 in the fourth row gives 0.
        int cls, keepAway, second;
    } cases[] = {
        {{{0.5, 1, 0}, {0, 0, 0}}, 2, 0, 0},
        {{{0.5, 1, 1}, {0.3, 1, 0}}, 3, 0, 0},
        {{{0.0, 1, 2}, {0, 0, 0}}, 4, 1, 1},
        {{{0.0, 1, 2}, {0.4, 1, 0}}, 2, 0, 1},
        {{{0.2, 1, 3}, {0.0, 1, 0}}, 3, -1, 0},  // ends the scan: keep-away left as it was
        {{{0.0, 1, 0}, {0.0, 1, 0}}, 2, 1, 0},
        {{{0.7, 0, 1}, {0.0, 0, 0}}, 1, 1, 0},
    };
    for (const Case& k : cases) {
        TPDF_TrapRecord r;
        r.widthX = 0.3;
        r.widthY = 0.2;
        r.direction = 1;
        r.trapShaping = 1;
        r.lineJoin = 0;
        r.miterLimit = 4;
        r.miteredCorner = 1;
        r.clippedChoke = 0;
        r.inks = k.inks;
        TENG_TrapParams p;
        // A fixed start value gives the row with keepAway -1 something known to compare with.
        p.keepAwayEnabled = false;
        const bool before = p.keepAwayEnabled;
        TENG_TrapDecision d;
        TENG_TrapColor col;
        std::vector<int> kinds;
        int notAll = 0, second = 0;
        trap_record_to_params(r, 2, p, d, col, kinds, notAll, second);
        EXPECT_EQ(col.border_class, k.cls);
        EXPECT_EQ(p.keepAwayEnabled, k.keepAway < 0 ? before : k.keepAway == 1);
        EXPECT_EQ(second, k.second);
        // Direction 1 in a record is -1.0 in the decision.
        EXPECT_EQ(d.direction, -1.0);
        EXPECT_EQ(d.width_h, 0.3);
        EXPECT_EQ(d.width_v, 0.2);
        // The record's widths arrive in the decision, widthX as width_h and widthY as width_v,
        // while this parameter reads -1.
        EXPECT_EQ(p.horizontalTrapWidth, -1.0);
        EXPECT_EQ(p.trapShaping, 1);
        EXPECT_EQ(p.lineJoin, 0);
        EXPECT_EQ(p.miterLimit, 4);
        EXPECT_TRUE(p.miteredCorner);
    }
}

// The whole decision between two objects of a hand-made context.
TEST_F(TrapInksTest, DecisionBetweenObjects) {
    const double nd[4] = {0.61, 0.76, 0.16, 1.7};
    c.ink_setup.inks.clear();
    // Maps each number to a value between 0 and 1 that grows with it: 0.61 gives 1 - 10^-0.366,
    // about 0.57, and 1.7 gives about 0.90. Cyan thus ranks below magenta, and in the first row
    // the trap falls on the magenta side (-1); the last row has the sides swapped and expects 1.
    for (int i = 0; i < 4; ++i) c.ink_setup.inks.push_back(TENG_InkEntry{1 - std::pow(10.0, -0.6 * nd[i]), 1, i});
    struct Case {
        const char* name;
        int typeA, flagsA;
        std::vector<float> a;
        int typeB;
        std::vector<float> b;
        bool paperB;
        int ito, itp;
        int trap;
        // Compared only where a trap is expected; the zeros in the other rows are fillers.
        double direction, width;
        int cls;
    } cases[] = {
        {"cyan against magenta", 0, 0, {1, 0, 0, 0}, 0, {0, 1, 0, 0}, false, 1, 2, 1, -1, 0.25, 2},
        {"rich black against paper: no key-ink trap", 0, 0, {1, 1, 1, 1}, 0, {}, true, 1, 2, 0, 0, 0, 2},
        {"black against cyan: key ink", 0, 0, {0, 0, 0, 1}, 0, {1, 0, 0, 0}, false, 1, 2, 1, 1, 0.25, 2},
        {"image against an object, image-to-object off", 4, 0, {1, 0, 0, 0}, 0, {0, 1, 0, 0}, false, 0, 2, 0, 0, 0, 3},
        {"image against an object, choke", 4, 0, {1, 0, 0, 0}, 0, {0, 1, 0, 0}, false, 1, 1, 1, 1, 0.25, 3},
        {"image against an object, spread", 4, 0, {1, 0, 0, 0}, 0, {0, 1, 0, 0}, false, 1, 3, 1, -1, 0.25, 3},
        {"never trap", 0, 0x08, {1, 0, 0, 0}, 0, {0, 1, 0, 0}, false, 1, 2, 0, 0, 0, 1},
        {"untrappable type", 5, 0, {1, 0, 0, 0}, 0, {0, 1, 0, 0}, false, 1, 2, 0, 0, 0, 0},
        {"small text: widths scaled", 0, 0x02, {1, 0, 0, 0}, 0, {0, 1, 0, 0}, false, 1, 2, 1, -1, 0.1875, 2},
        {"thin line under the trap: half its width", 0, 0x01, {0, 1, 0, 0}, 0, {1, 0, 0, 0}, false, 1, 2, 1, 1, 0.1, 2},
    };
    for (const Case& k : cases) {
        // Kept so that the objects of this case can be taken off again at the end of the loop.
        const int first = c.objects.count;
        const int a = Object(k.typeA, 10, k.a);
        TENG_Object& oa = c.Obj(a);
        oa.flags = k.flagsA;
        const float size = 5.0f;  // text size (descriptor word 4)
        const double width = 0.2;  // line width (descriptor words 2-3)
        // desc begins at descriptor word 2, so word 4 is desc[2] and words 2-3 start at desc[0].
        if (k.flagsA & 0x02) std::memcpy(&oa.desc[2], &size, sizeof size);
        if (k.flagsA & 0x01) std::memcpy(&oa.desc[0], &width, sizeof width);
        const int b = k.paperB ? 0 : Object(k.typeB, 11, k.b);
        // An image's colour along the border is sampled from its content; the
        // border colour cache holds what was sampled.
        if (k.typeA == 4) border_cache_store(c, a, b, k.a.data(), k.b.data());
        TENG_TrapParams p;
        p.colorantSettings.resize(4);
        // Ink 3 is the key ink that two of the row names speak of.
        p.colorantSettings[3].treatAsBlack = true;
        p.imageToObjectTrapping = k.ito;
        p.imageTrapPlacement = k.itp;
        TENG_TrapDecision d;
        EXPECT_EQ(decide_trap(c, 0, a, b, p, d, 0), k.trap) << k.name;
        // Checked without a trap too, since the class tells the refusals apart: 1 for never trap,
        // 0 for an untrappable type.
        EXPECT_EQ(d.border_class, k.cls) << k.name;
        if (k.trap) {
            EXPECT_EQ(d.direction, k.direction) << k.name;
            // The plain width is 0.25. Small text gets 0.25 * 0.75 = 0.1875, and the 0.2 line gets
            // half its own width, 0.1.
            EXPECT_NEAR(d.width_h, k.width, 1e-12) << k.name;
            EXPECT_NEAR(d.width_v, k.width, 1e-12) << k.name;
        }
        c.objects.count = first;
        // Object adds one tint row per object, and the count stays one behind because object 0,
        // the paper, has no row. Both counts must go back together, or the next case's tint
        // indexes would drift from its ids.
        c.tints.count = first - 1;
    }
}
