// The table of borders that carry a trap: ordering, batched registration,
// look-ups in either orientation, removal with backup and restore, the lent
// trap records and the scope.
#include <gtest/gtest.h>

#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "TENG/TENG_TrapIds.h"
#include "TPDF/TPDF_TrapRecord.h"

namespace {
// Drives a TENG_TrapIds table through its public calls and checks the content after each step.
// Borders go in through TidRegister and are read back with TidEntries, Count, Lookup and Contains.
// Tests do not share a table, but the steps within one test build on each other: the removal test
// carries one table through all its blocks, so a change to an early step shifts the counts
// expected further down.
TPDF_BoundaryID TidBorder(std::vector<std::int32_t> a, std::vector<std::int32_t> b) { return TPDF_BoundaryID(a, b); }

std::vector<TPDF_BoundaryID> TidEntries(const TENG_TrapIds& t) {
    std::vector<TPDF_BoundaryID> out;
    for (const auto& e : t.Entries()) out.push_back(e.id);
    return out;
}

// Runs one complete increment, because add1 and end_incr throw outside one. On return the table is
// out of increment mode again and the caller may start the next. An empty list is allowed and
// gives 0.
void TidRegister(TENG_TrapIds& t, const std::vector<std::pair<TPDF_BoundaryID, double>>& entries, int expected) {
    t.start_incr();
    for (const auto& e : entries) t.add1(e.first, e.second);
    EXPECT_EQ(t.end_incr(), expected);
}
}  // namespace

TEST(TENG_TrapIds, RegistrationKeepsTheTableSortedAndUnique) {
    TENG_TrapIds t;
    t.Reserve(500, 20000);
    // The borders are handed over unsorted, so the order checked below has to come from the table.
    TidRegister(t, {{TidBorder({5}, {6}), 1.0}, {TidBorder({1}, {2}), -1.0}, {TidBorder({3}, {4}), 0.0}, {TidBorder({2}, {1}), 1.0}},
             3);  // (1,2) and (2,1) are one border
    const std::vector<TPDF_BoundaryID> ids = TidEntries(t);
    ASSERT_EQ(ids.size(), 3u);
    // Strict comparisons cover uniqueness as well: two equal neighbours would fail.
    EXPECT_TRUE(ids[0] < ids[1] && ids[1] < ids[2]);
    // A border already in the table keeps its value; the count covers every
    // distinct border of the increment.
    TidRegister(t, {{TidBorder({1}, {2}), 1.0}, {TidBorder({7}, {8}), 1.0}}, 2);
    double v = 0;
    ASSERT_TRUE(t.Lookup(TidBorder({1}, {2}), v));
    EXPECT_EQ(v, -1.0);
    // 3 + 1: of the two borders just handed over, only (7,8) is new.
    EXPECT_EQ(t.Count(), 4);
    TidRegister(t, {}, 0);
}

TEST(TENG_TrapIds, LookupInEitherOrientation) {
    // `value` is registered for `stored`, `expected` is what a look-up of `asked` gives. Swapping
    // the sides turns the sign: 1.0 stored for (1,2) reads as -1.0 for (2,1).
    struct Case {
        TPDF_BoundaryID stored, asked;
        double value, expected;
    };
    const Case cases[] = {
        {TidBorder({1}, {2}), TidBorder({1}, {2}), 1.0, 1.0},
        {TidBorder({1}, {2}), TidBorder({2}, {1}), 1.0, -1.0},
        {TidBorder({1, 3}, {2}), TidBorder({2}, {1, 3}), -1.0, 1.0},
        {TidBorder({1, 3}, {2}), TidBorder({1, 3}, {2}), -1.0, -1.0},
        {TidBorder({4}, {}), TidBorder({4}, {}), 1.0, 1.0},
        {TidBorder({1}, {2}), TidBorder({2}, {1}), 0.0, 0.0},
    };
    for (const Case& c : cases) {
        // A fresh table per case, since several cases register (1,2) and a border already present
        // would keep its earlier value.
        TENG_TrapIds t;
        TidRegister(t, {{c.stored, c.value}}, 1);
        // 99 is a value no case expects, so a look-up that succeeds without writing would show.
        double v = 99;
        EXPECT_TRUE(t.Contains(c.asked));
        ASSERT_TRUE(t.Lookup(c.asked, v));
        EXPECT_EQ(v, c.expected);
        v = 99;
        EXPECT_FALSE(t.Lookup(TidBorder({9}, {10}), v));
        EXPECT_EQ(v, 99);  // not written when not found
    }
}

TEST(TENG_TrapIds, RemovalWaitsInTheBackupUntilCommittedOrRestored) {
    TENG_TrapIds t;
    TidRegister(t, {{TidBorder({1}, {2}), 1}, {TidBorder({3}, {4}), 1}, {TidBorder({5}, {6}), -1}}, 3);
    const std::vector<TPDF_BoundaryID> before = TidEntries(t);
    // (7,8) was not registered and is passed over: three borders asked for, two in the backup.
    std::vector<TPDF_BoundaryID> gone{TidBorder({3}, {4}), TidBorder({5}, {6}), TidBorder({7}, {8})};
    std::sort(gone.begin(), gone.end());
    t.RemoveList(gone, 0);
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t.BackupCount(), 2);
    t.RestoreBackup();
    // Comparing whole lists shows that restored borders return to their sorted places, not to the
    // end.
    EXPECT_EQ(TidEntries(t), before);
    double v = 0;
    ASSERT_TRUE(t.Lookup(TidBorder({5}, {6}), v));
    EXPECT_EQ(v, -1.0);
    // Removed, then a registration commits the removal.
    t.RemoveList(gone, 0);
    TidRegister(t, {{TidBorder({9}, {10}), 1}}, 1);
    EXPECT_EQ(t.BackupCount(), 0);
    t.RestoreBackup();
    // (1,2) and (9,10): the registration emptied the backup, so there was nothing to put back.
    EXPECT_EQ(t.Count(), 2);
    EXPECT_FALSE(t.Contains(TidBorder({3}, {4})));
    // A failed pass: abort the increment, restore what was taken out.
    t.RemoveList({TidBorder({1}, {2})}, 0);
    t.start_incr();
    t.add1(TidBorder({11}, {12}), 1);
    // Unlike end_incr, this leaves the backup alone, so (1,2) can still return while (11,12) does
    // not enter the table.
    t.AbortIncrement();
    EXPECT_FALSE(t.InIncrement());
    t.RestoreBackup();
    EXPECT_TRUE(t.Contains(TidBorder({1}, {2})));
    EXPECT_FALSE(t.Contains(TidBorder({11}, {12})));
    // Without backup: gone for good; Clear(0) keeps the content as backup.
    t.RemoveList({TidBorder({1}, {2})}, 1);
    t.RestoreBackup();
    EXPECT_FALSE(t.Contains(TidBorder({1}, {2})));
    t.Clear(0);
    EXPECT_EQ(t.Count(), 0);
    t.RestoreBackup();
    EXPECT_TRUE(t.Contains(TidBorder({9}, {10})));
    // Clear(1) keeps no backup, so the count stays 0 after the restore.
    t.Clear(1);
    t.RestoreBackup();
    EXPECT_EQ(t.Count(), 0);
}

TEST(TENG_TrapIds, ProtocolMisuseThrowsAndLeavesTheTable) {
    TENG_TrapIds t;
    TidRegister(t, {{TidBorder({1}, {2}), 1}}, 1);
    TPDF_TraceCapture traces;
    EXPECT_THROW(t.end_incr(), GLIB_FatalException);
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_FATAL, "end_incr NOT IN INCREMENT MODE"));
    EXPECT_THROW(t.add1(TidBorder({3}, {4}), 1), GLIB_FatalException);
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_FATAL, "add1 NOT IN INCREMENT MODE"));
    t.start_incr();
    t.add1(TidBorder({3}, {4}), 1);
    // The refused call leaves the open increment as it was: (3,4) is still pending and end_incr
    // counts it.
    EXPECT_THROW(t.start_incr(), GLIB_FatalException);
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_FATAL, "start_incr CALLED WHEN ALREADY IN INCREMENT MODE"));
    EXPECT_TRUE(t.InIncrement());
    EXPECT_EQ(t.end_incr(), 1);
    EXPECT_EQ(t.Count(), 2);
}

TEST(TENG_TrapIds, LentRecordsAndScope) {
    TENG_TrapIds t;
    TidRegister(t, {{TidBorder({1}, {2}), 1}}, 1);
    std::vector<TPDF_TrapRecord> records(2);
    records[0].boundary = TidBorder({1}, {2});
    records[0].direction = 1;  // the engine's -1
    records[1].boundary = TidBorder({5}, {6});
    records[1].direction = 3;
    std::sort(records.begin(), records.end(),
              [](const TPDF_TrapRecord& a, const TPDF_TrapRecord& b) { return a.boundary < b.boundary; });
    t.SetTrapRecords(records.data(), 2);
    double v = 0;
    // A lent record goes before the table. The table's 1 for (1,2) would read as -1.0 here; the
    // record's -1 reads as 1.0.
    ASSERT_TRUE(t.Lookup(TidBorder({2}, {1}), v));
    EXPECT_EQ(v, 1.0);
    ASSERT_TRUE(t.Lookup(TidBorder({5}, {6}), v));
    // Direction 3 in a record reads back as 0.0.
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(t.Contains(TidBorder({5}, {6})));  // records are not the table
    t.ClearTrapRecords();
    EXPECT_FALSE(t.Lookup(TidBorder({5}, {6}), v));
    t.RemoveRecordList(records, 1);
    EXPECT_EQ(t.Count(), 0);

    // Without a scope, even a border unknown to the table is in scope; ClearScope returns to this
    // state.
    EXPECT_TRUE(t.InScope(TidBorder({8}, {9})));
    std::vector<TPDF_BoundaryID> scope{TidBorder({3}, {4}), TidBorder({1}, {2})};
    std::sort(scope.begin(), scope.end());
    t.SetScope(scope.data(), 2);
    EXPECT_TRUE(t.InScope(TidBorder({2}, {1})));
    EXPECT_FALSE(t.InScope(TidBorder({8}, {9})));
    t.ClearScope();
    EXPECT_TRUE(t.InScope(TidBorder({8}, {9})));
}
