/*
 * Pins down the rules of TPDF_TrapRecord: its default values, equality, completeness and
 * validation, plus the free function that checks trap settings. Most tests start from the one
 * valid record built by Complete(), change a field or two and compare the outcome, so a failure
 * points to the changed field. The checks differ in strictness: a value that passes one, such as
 * an unset width in TPDF_CheckTrapSettings, can fail another, such as IsComplete.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TPDF/TPDF_TrapRecord.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace TPDF_TrapRecordTest_cases {

namespace {

TPDF_TrapInk Ink(double tint, unsigned flags, int role) {
    TPDF_TrapInk i;
    i.tint = tint;
    i.flags = flags;
    i.role = role;
    return i;
}

// A complete record: border 3 | 9, kind 0, Round joins.
TPDF_TrapRecord Complete() {
    const std::int32_t a[1] = {3}, b[1] = {9};
    // The first ink is in use (flags 1) and the second is not (flags 0). The tests below rely on
    // this: they change inks[0] to break completeness and inks[1] to show what is ignored for an
    // unused ink.
    return TPDF_TrapRecord(TPDF_BoundaryID(a, 1, b, 1), 0, 0.25, 0.3, 1, 1, 5.0, 1, 0, 1, 0,
                           {Ink(0.5, 1, 0), Ink(0.0, 0, 2)}, 17);
}

}  // namespace

TEST(TPDF_TrapRecord, DefaultRecord) {
    const TPDF_TrapRecord r;
    EXPECT_TRUE(r.boundary.IsEmpty());
    // Unset is not one shared value: each enumerated field has its own number, such as 4 for kind
    // and 3 for trapShaping, while widths and miter limit use -1.
    EXPECT_EQ(r.kind, 4);
    EXPECT_EQ(r.widthX, -1.0);
    EXPECT_EQ(r.widthY, -1.0);
    EXPECT_EQ(r.trapShaping, 3);
    EXPECT_EQ(r.lineJoin, 4);
    EXPECT_EQ(r.miterLimit, -1.0);
    EXPECT_EQ(r.miteredCorner, 3);
    EXPECT_EQ(r.clippedChoke, 3);
    EXPECT_EQ(r.direction, 5);
    EXPECT_EQ(r.auxiliary, 3);
    EXPECT_TRUE(r.inks.empty());
    EXPECT_EQ(r.paintAfter, 0);
    EXPECT_FALSE(r.IsComplete(true));
    // The settings check accepts the unset values, although the same record is not complete even
    // when an empty boundary is allowed.
    EXPECT_TRUE(TPDF_CheckTrapSettings(r.kind, r.widthX, r.widthY, r.trapShaping, r.lineJoin, r.miterLimit,
                                       r.direction));
}

TEST(TPDF_TrapRecord, Equality) {
    const TPDF_TrapRecord base = Complete();
    struct Case {
        const char* what;
        void (*change)(TPDF_TrapRecord&);
        bool equal;
    };
    // Trap shaping, paint order and the flags of an ink take no part in equality. Numbers compare
    // with a small tolerance: a tint of 0.500015 is 0.000015 away from 0.5 and still equal, while
    // 0.50003 is 0.00003 away and is not.
    const Case cases[] = {
        {"trap shaping", [](TPDF_TrapRecord& r) { r.trapShaping = 0; }, true},
        {"paint after", [](TPDF_TrapRecord& r) { r.paintAfter = 99; }, true},
        {"ink flags", [](TPDF_TrapRecord& r) { r.inks[1].flags = 3; }, true},
        {"tint within 0.00002", [](TPDF_TrapRecord& r) { r.inks[0].tint = 0.500015; }, true},
        {"tint beyond", [](TPDF_TrapRecord& r) { r.inks[0].tint = 0.50003; }, false},
        {"ink role", [](TPDF_TrapRecord& r) { r.inks[1].role = 3; }, false},
        {"ink count", [](TPDF_TrapRecord& r) { r.inks.pop_back(); }, false},
        {"width within", [](TPDF_TrapRecord& r) { r.widthX += 0.00001; }, true},
        {"width beyond", [](TPDF_TrapRecord& r) { r.widthY += 0.0001; }, false},
        {"miter beyond", [](TPDF_TrapRecord& r) { r.miterLimit = 5.001; }, false},
        {"kind", [](TPDF_TrapRecord& r) { r.kind = 1; }, false},
        {"line join", [](TPDF_TrapRecord& r) { r.lineJoin = 2; }, false},
        {"mitered corner", [](TPDF_TrapRecord& r) { r.miteredCorner = 0; }, false},
        {"clipped choke", [](TPDF_TrapRecord& r) { r.clippedChoke = 1; }, false},
        {"direction", [](TPDF_TrapRecord& r) { r.direction = 0; }, false},
        {"auxiliary", [](TPDF_TrapRecord& r) { r.auxiliary = 1; }, false},
        {"boundary reversed",
         [](TPDF_TrapRecord& r) {
             // The two sides of a border are interchangeable, so 9 | 3 equals 3 | 9.
             const std::int32_t a[1] = {9}, b[1] = {3};
             r.boundary.Set(a, 1, b, 1);
         },
         true},
        {"boundary", [](TPDF_TrapRecord& r) { r.boundary = TPDF_BoundaryID(); }, false},
    };
    for (const Case& c : cases) {
        // Each case changes a fresh copy, so changes do not add up from one case to the next.
        TPDF_TrapRecord r = base;
        c.change(r);
        EXPECT_EQ(r == base, c.equal) << c.what;
        EXPECT_EQ(r != base, !c.equal) << c.what;
    }
}

TEST(TPDF_TrapRecord, IsComplete) {
    EXPECT_TRUE(Complete().IsComplete(false));
    struct Case {
        const char* what;
        void (*change)(TPDF_TrapRecord&);
        bool allowEmpty;
        bool complete;
    };
    // Widths may exceed 15 only by a rounding margin: 15.00001 passes and 15.0001 fails. Roles are
    // checked only for inks in use, which is why role -3 on the second ink does no harm.
    const Case cases[] = {
        {"no ink in use", [](TPDF_TrapRecord& r) { r.inks[0].flags = 0; }, false, false},
        {"role of an ink in use", [](TPDF_TrapRecord& r) { r.inks[0].role = -2; }, false, false},
        {"role of an unused ink", [](TPDF_TrapRecord& r) { r.inks[1].role = -3; }, false, true},
        {"empty boundary", [](TPDF_TrapRecord& r) { r.boundary = TPDF_BoundaryID(); }, false, false},
        {"empty boundary allowed", [](TPDF_TrapRecord& r) { r.boundary = TPDF_BoundaryID(); }, true, true},
        {"kind 3", [](TPDF_TrapRecord& r) { r.kind = 3; }, false, false},
        {"width 15 widened", [](TPDF_TrapRecord& r) { r.widthX = 15.00001; }, false, true},
        {"width above", [](TPDF_TrapRecord& r) { r.widthX = 15.0001; }, false, false},
        {"width unset", [](TPDF_TrapRecord& r) { r.widthY = -1; }, false, false},
        {"shaping 3", [](TPDF_TrapRecord& r) { r.trapShaping = 3; }, false, false},
        {"join 4", [](TPDF_TrapRecord& r) { r.lineJoin = 4; }, false, false},
        {"mitered 2", [](TPDF_TrapRecord& r) { r.miteredCorner = 2; }, false, false},
        {"miter limit with round joins", [](TPDF_TrapRecord& r) { r.miterLimit = 0; }, false, true},
        {"miter limit with miter joins",
         [](TPDF_TrapRecord& r) {
             // Both fields have to change, because the base record has round joins and its miter
             // limit would be ignored, as the case before shows.
             r.lineJoin = 0;
             r.miterLimit = 0;
         },
         false, false},
        {"direction 4", [](TPDF_TrapRecord& r) { r.direction = 4; }, false, false},
        {"auxiliary 2", [](TPDF_TrapRecord& r) { r.auxiliary = 2; }, false, false},
    };
    for (const Case& c : cases) {
        TPDF_TrapRecord r = Complete();
        c.change(r);
        EXPECT_EQ(r.IsComplete(c.allowEmpty), c.complete) << c.what;
    }
}

TEST(TPDF_TrapRecord, ValidateReportsEveryFailedTestInOrder) {
    // The leftover 42 shows that Validate empties the list before it reports, so callers can reuse
    // one vector.
    std::vector<int> errors{42};
    EXPECT_TRUE(Complete().Validate(false, &errors));
    EXPECT_TRUE(errors.empty());

    // The default record: no counted ink, widths and miter unset, kind,
    // shaping, join, flags and direction unset.
    TPDF_TrapRecord unset;
    EXPECT_FALSE(unset.Validate(false, &errors));
    // Code 9, the miter limit, is absent because join 4 is not a miter join. The empty boundary
    // adds no code of its own: codes 2 to 8 and 10 come back below for a record whose boundary is
    // set.
    EXPECT_EQ(errors, (std::vector<int>{0, 2, 3, 4, 5, 6, 7, 8, 10}));

    // The "any" values pass leniently only.
    TPDF_TrapRecord any = Complete();
    any.kind = 5;
    any.widthX = any.widthY = -2.0;
    any.trapShaping = 4;
    any.lineJoin = 5;
    any.miteredCorner = any.clippedChoke = 2;
    any.direction = 6;
    any.inks = {Ink(0, 0, -2)};
    EXPECT_TRUE(any.Validate(true, &errors));
    EXPECT_FALSE(any.Validate(false, &errors));
    // Code 1 stands before 0 because the ink scan first meets the bad role -2 and then ends with
    // no ink counted.
    EXPECT_EQ(errors, (std::vector<int>{1, 0, 2, 3, 4, 5, 6, 7, 8, 10}));

    // Unset values of -1 pass for kind, shaping, join and direction.
    TPDF_TrapRecord minus = Complete();
    // Here -1 passes even strictly, unlike the default record's own unset numbers (4, 3, 4 and 5),
    // which are reported above.
    minus.kind = minus.trapShaping = minus.lineJoin = minus.direction = -1;
    EXPECT_TRUE(minus.Validate(false, &errors));

    // Miter limit only matters for miter joins; -2 passes leniently.
    TPDF_TrapRecord miter = Complete();
    miter.lineJoin = 0;
    miter.miterLimit = -2.0;
    EXPECT_TRUE(miter.Validate(true, &errors));
    EXPECT_FALSE(miter.Validate(false, &errors));
    EXPECT_EQ(errors, (std::vector<int>{9}));

    // Ink roles: the scan stops at the first bad role; role -4 is not counted.
    TPDF_TrapRecord roles = Complete();
    // The scan ends at role -1 and never reaches the valid role 0 behind it, so the count stays at
    // zero and code 0 follows code 1.
    roles.inks = {Ink(0, 1, -4), Ink(0, 1, -1), Ink(0, 1, 0)};
    EXPECT_FALSE(roles.Validate(false, &errors));
    EXPECT_EQ(errors, (std::vector<int>{1, 0}));
    roles.inks = {Ink(0, 1, -3)};
    // The error list is optional; with a null pointer only the verdict is returned.
    EXPECT_TRUE(roles.Validate(false, nullptr));
    roles.inks = {Ink(0, 1, 4)};
    EXPECT_FALSE(roles.Validate(true, nullptr));
}

TEST(TPDF_TrapRecord, CheckTrapSettings) {
    struct Case {
        int kind;
        double wx, wy;
        int shaping, join;
        double miter;
        int direction;
        bool ok;
    };
    // The first row is valid, and each rejected row differs from it in exactly one value. Miter
    // limit 0 is refused here even with join 2, whereas IsComplete ignores the limit for round
    // joins. The third and fourth rows use the unset and "any" numbers, which pass.
    const Case cases[] = {
        {0, 0.25, 0.25, 0, 2, 5, 0, true},
        {2, 0, 15, 1, 0, 1, 3, true},
        {4, -1, -2, 3, 4, -1, 5, true},
        {5, -2, -1, 4, 5, -2, 6, true},
        {3, 0.25, 0.25, 0, 2, 5, 0, false},
        {0, 15.001, 0.25, 0, 2, 5, 0, false},
        {0, 0.25, -0.5, 0, 2, 5, 0, false},
        {0, 0.25, 0.25, 2, 2, 5, 0, false},
        {0, 0.25, 0.25, 0, 3, 5, 0, false},
        {0, 0.25, 0.25, 0, 2, 0, 0, false},
        {0, 0.25, 0.25, 0, 2, 100.00001, 0, true},
        {0, 0.25, 0.25, 0, 2, 5, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TPDF_CheckTrapSettings(c.kind, c.wx, c.wy, c.shaping, c.join, c.miter, c.direction), c.ok)
            << c.kind << " " << c.wx << " " << c.wy << " " << c.shaping << " " << c.join << " " << c.miter << " "
            << c.direction;
}

}  // namespace TPDF_TrapRecordTest_cases
