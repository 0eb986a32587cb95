/*
 * Sets of [min max] intervals are read from PDF arrays or plain doubles, checked, changed and
 * written back here. Validate returns the reason for a bad array, and the constructor throws with
 * that same text. The other tests pin down how values are clipped, how copies separate on a
 * change, how far equality tolerates differences and which set decides the size of a union.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CPDF/CPDF_IntervalSet.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::Obj;

namespace {
std::string DumpOf(const CPDF_IntervalSet& s) {
    std::ostringstream os;
    os << s;
    return os.str();
}
}  // namespace

TEST(CPDF_IntervalSet, ReadValidateAndDump) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_IntervalSet two(Obj(doc, "[0 1 0 1]"));
    EXPECT_EQ(two.GetCount(), 2);
    // A set made without arguments holds the one interval 0 to 1, unlike a set read from [], which
    // holds none.
    EXPECT_EQ(DumpOf(CPDF_IntervalSet()), "Interval Set: [ ( 0 1 ) ]");
    EXPECT_EQ(DumpOf(CPDF_IntervalSet(Obj(doc, "[0 1 0.5 2]"))), "Interval Set: [ ( 0 1 )( 0.5 2 ) ]");

    std::string msg;
    EXPECT_FALSE(CPDF_IntervalSet::Validate(Obj(doc, "[0 1 2]"), msg));
    EXPECT_EQ(msg, "Must be of even length, found 3");
    EXPECT_FALSE(CPDF_IntervalSet::Validate(Obj(doc, "[0 /a]"), msg));
    EXPECT_EQ(msg, "Expected array entry 1 to be a number, found Name");
    try {
        CPDF_IntervalSet bad(Obj(doc, "[0 1 2]"));
        FAIL();
    } catch (const CPDF_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1128006);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Must be of even length, found 3");
    }
    CPDF_IntervalSet empty(Obj(doc, "[]"));
    EXPECT_EQ(empty.GetCount(), 0);
    double v[2] = {-5, 7};
    // With no intervals there is nothing to clip against, so the values stay as they are.
    empty.Clip(v, 1);
    EXPECT_EQ(v[0], -5);
    EXPECT_EQ(v[1], 7);
}

TEST(CPDF_IntervalSet, ClipSizeCopyOnWriteAndEquality) {
    double bounds[4] = {0, 1, 10, 20};
    CPDF_IntervalSet set(bounds, 2);
    // Two groups of two values, where value i of each group is clipped to interval i: -1 becomes 0
    // and 30 becomes 20, while 0.5 and 15 already fit.
    double v[4] = {-1, 30, 0.5, 15};
    set.Clip(v, 2);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 20);
    EXPECT_EQ(v[2], 0.5);
    EXPECT_EQ(v[3], 15);
    double nan[2] = {NAN, NAN};
    // NaN ends up at the lower bound of its interval, so no NaN is passed on.
    set.Clip(nan, 1);
    EXPECT_EQ(nan[0], 0);
    EXPECT_EQ(nan[1], 10);

    double five[2] = {0, 5};
    CPDF_IntervalSet s(five, 1);
    // Resizing resets the intervals already there too: 0 to 5 is not kept.
    s.SetSize(2);
    EXPECT_EQ(DumpOf(s), "Interval Set: [ ( 0 1 )( 0 1 ) ]");

    CPDF_IntervalSet copy = set;
    copy.SetInterval(0, 2, 3);
    EXPECT_EQ(set.GetMin(0), 0);
    EXPECT_EQ(copy.GetMin(0), 2);

    // Equality allows a small tolerance: a bound off by 0.00001 still matches, one off by 0.0001
    // does not.
    double near[4] = {0.00001, 1, 10, 20};
    double far[4] = {0.0001, 1, 10, 20};
    EXPECT_TRUE(set == CPDF_IntervalSet(near, 2));
    EXPECT_FALSE(set == CPDF_IntervalSet(far, 2));
    EXPECT_FALSE(set == CPDF_IntervalSet());
}

TEST(CPDF_IntervalSet, UnionStopsAtTheShorterSet) {
    double a[4] = {0, 0.5, 3, 4};
    double b[2] = {0.2, 1};
    CPDF_IntervalSet wide(a, 2);
    // Intervals are joined by position: 0..0.5 with 0.2..1 gives 0..1, and 3..4 has no partner and
    // stays.
    wide.Union(CPDF_IntervalSet(b, 1));  // the other set has one interval only
    EXPECT_EQ(wide.GetMin(0), 0);
    EXPECT_EQ(wide.GetMax(0), 1);
    EXPECT_EQ(wide.GetMin(1), 3);
    EXPECT_EQ(wide.GetMax(1), 4);
    CPDF_IntervalSet narrow(b, 1);
    // The receiving set keeps its own count, so the second interval of the argument is dropped.
    narrow.Union(CPDF_IntervalSet(a, 2));
    EXPECT_EQ(narrow.GetCount(), 1);
    EXPECT_EQ(narrow.GetMin(0), 0);
    EXPECT_EQ(narrow.GetMax(0), 1);
}

TEST(CPDF_IntervalSet, ToObjectWritesReals) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    double b[4] = {0, 1, -2, 2.5};
    GLOB_Object a = CPDF_IntervalSet(b, 2).ToObject(&doc);
    ASSERT_EQ(a.Length(), 4);
    EXPECT_EQ(a.GetAt(3).GetType(), GLOB_TypeReal);
    EXPECT_EQ(a.GetAt(2).GetReal(), -2);
    // Reading the written array back has to give an equal set.
    EXPECT_TRUE(CPDF_IntervalSet(a) == CPDF_IntervalSet(b, 2));
}
