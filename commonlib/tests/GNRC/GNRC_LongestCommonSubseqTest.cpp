#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GNRC/GNRC_LongestCommonSubseq.h"

namespace {
using Script = std::deque<GNRC_LCSEditRun>;

// Element i of a sequence, indexed as the edit script counts.
char At(const std::string& s, int i) { return s[static_cast<std::size_t>(i)]; }

Script Diff(const std::string& a, const std::string& b) {
    Script out;
    GNRC_LongestCommonSubseq::ComputeEditScript(
        static_cast<int>(a.size()), static_cast<int>(b.size()), [&](int i, int j) { return At(a, i) == At(b, j); }, out);
    return out;
}

int LcsLength(const std::string& a, const std::string& b) {
    std::vector<std::vector<int>> t(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j)
            t[i][j] = a[i - 1] == b[j - 1] ? t[i - 1][j - 1] + 1 : std::max(t[i - 1][j], t[i][j - 1]);
    return t[a.size()][b.size()];
}

// Walks A and B along the script: everything outside the runs must match
// pairwise, and every run's coordinates must agree with the walk.
void ExpectValidScript(const std::string& a, const std::string& b, const Script& s) {
    int i = 0, j = 0, edits = 0;
    for (const GNRC_LCSEditRun& r : s) {
        ASSERT_GE(r.length, 1);
        const int common = r.kind == 0 ? r.x - i : r.x + 1 - i;
        ASSERT_EQ(common, r.kind == 0 ? r.y + 1 - j : r.y - j) << a << " / " << b;
        ASSERT_GE(common, 0);
        for (int c = 0; c < common; ++c, ++i, ++j) ASSERT_EQ(At(a, i), At(b, j)) << a << " / " << b;
        if (r.kind == 0)
            i += r.length;
        else
            j += r.length;
        edits += r.length;
    }
    ASSERT_EQ(static_cast<int>(a.size()) - i, static_cast<int>(b.size()) - j);
    for (; i < static_cast<int>(a.size()); ++i, ++j) ASSERT_EQ(At(a, i), At(b, j));
    // Shortest: every element outside the longest common subsequence is edited once.
    EXPECT_EQ(edits, static_cast<int>(a.size() + b.size()) - 2 * LcsLength(a, b)) << a << " / " << b;
}
}  // namespace

TEST(GNRC_LongestCommonSubseq, StepsAndRuns) {
    // A empty, B of 3: three steps from below.
    GNRC_LongestCommonSubseq ins;
    for (int k = 1; k <= 3; ++k) ins.ExtendDiagonals(k, true);
    Script s;
    ins.GetEditScript(3, s);
    EXPECT_EQ(s, (Script{{1, -1, 0, 3}}));
    EXPECT_EQ(ins.GetFurthestPlusK(3), 3);

    // A of 3, B empty: three steps from above.
    GNRC_LongestCommonSubseq del;
    for (int k = -1; k >= -3; --k) del.ExtendDiagonals(k, false);
    del.GetEditScript(-3, s);
    EXPECT_EQ(s, (Script{{0, 0, -1, 3}}));
    EXPECT_EQ(del.GetOffset(), 3);
    EXPECT_EQ(del.GetFurthest(-3), 3);

    // Outside the stored range: no runs; the unchanged diagonal 0 has none either.
    s.push_back({0, 0, 0, 1});
    del.GetEditScript(1, s);
    EXPECT_TRUE(s.empty());
    del.GetEditScript(0, s);
    EXPECT_TRUE(s.empty());
}

TEST(GNRC_LongestCommonSubseq, MisuseEndsInAFatalTrace) {
    GNRC_LongestCommonSubseq lcs;
    EXPECT_THROW(lcs.GetFurthest(5), GLIB_FatalException);
    EXPECT_THROW(lcs.SetFurthest(-1, 0), GLIB_FatalException);
    EXPECT_THROW(lcs.ExtendDiagonals(-1, true), GLIB_FatalException);  // diagonal -2 has no path
    EXPECT_THROW(lcs.ExtendDiagonals(1, false), GLIB_FatalException);  // diagonal 2 has no path
}

TEST(GNRC_LongestCommonSubseq, EditScripts) {
    struct Case {
        const char* a;
        const char* b;
        Script expected;
    };
    const Case cases[] = {
        {"abc", "abc", {}},
        {"", "", {}},
        {"", "xyz", {{1, -1, 0, 3}}},
        {"xyz", "", {{0, 0, -1, 3}}},
        // Two deletions separated by an equal element are two runs.
        {"xay", "a", {{0, 0, -1, 1}, {0, 2, 0, 1}}},
        {"abcd", "abxcd", {{1, 1, 2, 1}}},
        {"abxxcd", "abcd", {{0, 2, 1, 2}}},
        // A tie in the reached x takes the step that consumes B: the last step
        // into (1, 1) is the insertion.
        {"a", "b", {{0, 0, -1, 1}, {1, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        const Script s = Diff(c.a, c.b);
        EXPECT_EQ(s, c.expected) << c.a << " / " << c.b;
        ExpectValidScript(c.a, c.b, s);
    }
}

TEST(GNRC_LongestCommonSubseq, ShortestScriptsOnRandomPairs) {
    unsigned state = 12345;
    auto next = [&]() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    for (int round = 0; round < 400; ++round) {
        std::string a, b;
        const unsigned la = next() % 14, lb = next() % 14;
        for (unsigned i = 0; i < la; ++i) a.push_back(static_cast<char>('a' + next() % 3));
        for (unsigned i = 0; i < lb; ++i) b.push_back(static_cast<char>('a' + next() % 3));
        ExpectValidScript(a, b, Diff(a, b));
    }
}

// Pairs whose shortest scripts take hundreds of passes, so that the
// search's record of reached diagonals grows many times on the way: B is A
// with runs deleted, inserted and replaced, or unrelated to A.
TEST(GNRC_LongestCommonSubseq, ShortestScriptsOfManyPasses) {
    unsigned state = 1566;
    auto next = [&]() {
        state = state * 214013u + 2531011u;
        return (state >> 16) & 0x7FFF;
    };
    struct Case {
        unsigned length;
        unsigned editEvery;  // 0: B unrelated to A
    } cases[] = {{400, 3}, {600, 7}, {300, 0}, {50, 0}};
    for (const Case& c : cases) {
        std::string a, b;
        for (unsigned i = 0; i < c.length; ++i) a.push_back(static_cast<char>('a' + next() % 4));
        if (c.editEvery == 0) {
            for (unsigned i = 0; i < c.length * 3; ++i) b.push_back(static_cast<char>('a' + next() % 4));
        } else {
            for (unsigned i = 0; i < a.size(); ++i) {
                if (next() % c.editEvery != 0) {
                    b.push_back(a[i]);
                    continue;
                }
                const unsigned kind = next() % 3;
                if (kind != 0) b.append(1 + next() % 4, static_cast<char>('e' + next() % 2));  // inserted or replacing
                if (kind == 1) b.push_back(a[i]);                                             // inserted only
            }
        }
        const Script script = Diff(a, b);
        int edits = 0;
        for (const GNRC_LCSEditRun& r : script) edits += r.length;
        EXPECT_GT(edits, 64) << c.length;
        ExpectValidScript(a, b, script);
    }
}

TEST(GNRC_LongestCommonSubseq, LongPathsAreReleasedWithoutRecursion) {
    // One chain of 300000 steps, freed when the object goes (a recursive
    // release would exhaust the stack).
    GNRC_LongestCommonSubseq lcs;
    const int steps = 300000;
    for (int k = 1; k <= steps; ++k) lcs.ExtendDiagonals(k, true);
    Script s;
    lcs.GetEditScript(steps, s);
    EXPECT_EQ(s, (Script{{1, -1, 0, steps}}));
    // Branching paths share their prefix: replacing a chain frees only its own nodes.
    lcs.ExtendDiagonals(steps - 1, false);
    lcs.GetEditScript(steps - 1, s);
    EXPECT_EQ(s, (Script{{1, -1, 0, steps}, {0, 0, steps - 1, 1}}));
}

TEST(GNRC_LongestCommonSubseq, TheRestOfALongerSequenceIsOneRunAtOnce) {
    // After the common start one sequence has ended: the other's rest is
    // one run, found without a pass per element (200000 passes of growing
    // width would not end in a test's time).
    const int rest = 200000;
    const std::string shortOne = "ab", longOne = "ab" + std::string(static_cast<std::size_t>(rest), 'x');
    EXPECT_EQ(Diff(shortOne, longOne), (Script{{1, 1, 2, rest}}));
    EXPECT_EQ(Diff(longOne, shortOne), (Script{{0, 2, 1, rest}}));
    ExpectValidScript("ab", "abxx", Diff("ab", "abxx"));
    ExpectValidScript("abxx", "ab", Diff("abxx", "ab"));
}

TEST(GNRC_LongestCommonSubseq, PollsTheCancelCallbackAfterEveryPass) {
    struct Cancelling : GNRC_CancelCallback {
        int calls = 0;
        bool OnProgress(double) override { return ++calls == 3; }
    } cancel;
    Script out;
    const std::string a = "abcdefgh", b = "hgfedcba";
    try {
        GNRC_LongestCommonSubseq::ComputeEditScript(8, 8, [&](int i, int j) { return At(a, i) == At(b, j); }, out, &cancel);
        FAIL() << "not cancelled";
    } catch (const GNRC_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1206003);
    }
    EXPECT_EQ(cancel.calls, 3);
}
