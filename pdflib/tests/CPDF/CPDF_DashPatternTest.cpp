/*
 * Checks dash patterns as values and as PDF objects, and the iterator that splits them into runs
 * from a phase. The two helpers turn a pattern or its first runs into a short string, so that one
 * comparison covers the whole result. Patterns that come from PDF objects are parsed in an
 * in-memory document.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <sstream>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_DashPattern.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {
std::string Text(const CPDF_DashPattern& d) {
    std::ostringstream os;
    os << d;
    return os.str();
}

// The first n runs as "3+ 2- ..." (+ dash, - gap).
std::string Runs(const CPDF_DashPattern& d, int n) {
    CPDF_DashRunIterator it(d);
    std::ostringstream os;
    for (int i = 0; i < n; ++i) {
        bool on = false;
        double len = it.Next(on);
        // Next gives the state of the run it returns, and IsOn must still give that state after
        // the call, not the state of the run to come.
        EXPECT_EQ(on, it.IsOn());
        if (i) os << " ";
        if (len == DBL_MAX)
            os << "inf";
        else
            os << len;
        os << (on ? "+" : "-");
    }
    return os.str();
}
}  // namespace

TEST(CPDF_DashPattern, NewClearedAndCopied) {
    CPDF_DashPattern d;
    EXPECT_EQ(d.Count(), 0u);
    EXPECT_EQ(Text(d), "[] 0");
    CPDF_DashPattern e(0.5, {3, 2});
    EXPECT_EQ(Text(e), "[3 2] 0.5");
    e.Clear();
    EXPECT_EQ(Text(e), "[] 0");

    CPDF_DashPattern a(0, {3, 2});
    CPDF_DashPattern b = a;
    b.SetPhase(1);
    EXPECT_EQ(a.Phase(), 0);
    EXPECT_EQ(b.Phase(), 1);

    // Setting an entry past the end grows the array and fills it with zeros: entry 3 of an empty
    // pattern makes four entries.
    CPDF_DashPattern s;
    s.SetAt(3, 7);
    EXPECT_EQ(Text(s), "[0 0 0 7] 0");
}

TEST(CPDF_DashPattern, EqualityIsExact) {
    EXPECT_EQ(CPDF_DashPattern(0, {3, 2}), CPDF_DashPattern(0, {3, 2}));
    EXPECT_NE(CPDF_DashPattern(0, {3, 2}), CPDF_DashPattern(0.5, {3, 2}));
    EXPECT_NE(CPDF_DashPattern(0, {3, 2}), CPDF_DashPattern(0, {3, 2.000001}));
    EXPECT_NE(CPDF_DashPattern(0, {3, 2}), CPDF_DashPattern(0, {3}));
}

TEST(CPDF_DashPattern, FromObjectsAndBack) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // One object holds both parts, array first and phase second; the two-object form below takes
    // the phase first.
    CPDF_DashPattern d(doc.ParseObject("[[3 2.5] 1]"));
    EXPECT_EQ(Text(d), "[3 2.5] 1");
    CPDF_DashPattern e(doc.ParseObject("0.5"), doc.ParseObject("[4]"));
    EXPECT_EQ(Text(e), "[4] 0.5");
    GLOB_Object o = d.ToObject(&doc);
    ASSERT_EQ(o.Length(), 2);
    EXPECT_EQ(o.GetAt(0).Length(), 2);
    EXPECT_EQ(o.GetAt(0).GetAt(1).GetReal(), 2.5);
    EXPECT_EQ(o.GetAt(1).GetReal(), 1.0);
    EXPECT_EQ(CPDF_DashPattern(o), d);
    // A value that is no number is the object layer's type error.
    EXPECT_EQ(ThrownCode([&] { CPDF_DashPattern bad(doc.ParseObject("[[3 /X] 0]")); }), 1151007);
    EXPECT_EQ(ThrownCode([&] { CPDF_DashPattern bad(doc.ParseObject("(p)"), doc.ParseObject("[3]")); }), 1151007);
}

TEST(CPDF_DashPattern, ValidArrays) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The answer is 1.0 or 0.0: zeros and an empty array pass, while a negative length or a name
    // fails without an exception.
    EXPECT_EQ(CPDF_DashPattern::IsValidArray(doc.ParseObject("[0 2]")), 1.0);
    EXPECT_EQ(CPDF_DashPattern::IsValidArray(doc.ParseObject("[]")), 1.0);
    EXPECT_EQ(CPDF_DashPattern::IsValidArray(doc.ParseObject("[3 -1]")), 0.0);
    EXPECT_EQ(CPDF_DashPattern::IsValidArray(doc.ParseObject("[3 /N]")), 0.0);
}

TEST(CPDF_DashRunIterator, RunsFromThePhase) {
    // Phase 4 in [3 2] uses up the dash of 3 and 1 of the gap, so 1 of the gap is left. Phases -1
    // and -11 land at the same place, since the pattern repeats every 5. A single entry serves as
    // dash and gap in turn, so [3] repeats every 6 and phase 4 leaves 2 of the gap.
    struct Case {
        std::vector<double> array;
        double phase;
        const char* runs;
    } cases[] = {
        {{3, 2}, 0, "3+ 2- 3+ 2-"},
        {{3, 2}, 4, "1- 3+ 2- 3+"},
        {{3, 2}, -1, "1- 3+ 2- 3+"},
        {{3, 2}, -11, "1- 3+ 2- 3+"},
        {{3, 2}, 1e12 + 4, "1- 3+ 2- 3+"},
        {{3}, 0, "3+ 3- 3+ 3-"},
        {{3}, 4, "2- 3+ 3- 3+"},
        {{}, 0, "inf+ inf+"},
        // Nothing would end a run: drawn solid.
        {{0, 0}, 0, "inf+ inf+"},
        {{3, -1}, 0, "inf+ inf+"},
    };
    for (const Case& c : cases) {
        std::ostringstream name;
        name << CPDF_DashPattern(c.phase, c.array);
        EXPECT_EQ(Runs(CPDF_DashPattern(c.phase, c.array), c.array.empty() || c.runs[0] == 'i' ? 2 : 4), c.runs)
            << name.str();
    }
}
