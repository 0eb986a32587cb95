#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "TENG/TENG_GVec.h"

TEST(TENG_GVec, GrowthDoublesUpToTheByteCap) {
    TENG_GVec t;
    t.Init(32, 1000, 1, 1000000);
    EXPECT_EQ(t.StepCap(), 31250);
    std::vector<int> sizes{t.Allocated()};
    for (int i = 0; i < 8; ++i) {
        t.Grow();
        sizes.push_back(t.Allocated());
    }
    const std::vector<int> expected{1000, 2000, 4000, 8000, 16000, 32000, 63250, 94500, 125750};
    EXPECT_EQ(sizes, expected);
}

TEST(TENG_GVec, ZeroOrNegativeCapMeansNoCap) {
    TENG_GVec a, b;
    a.Init(8, 10, 1, 0);
    b.Init(8, 10, 1, -5);
    EXPECT_EQ(a.StepCap(), 999999999);
    EXPECT_EQ(b.StepCap(), 999999999);
}

TEST(TENG_GVec, InitialCountZeroNeverGrows) {
    TENG_GVec t;
    t.Init(8, 0, 1, 0);
    EXPECT_FALSE(t.HasStorage());
    t.Grow();
    EXPECT_EQ(t.Allocated(), 0);
}

TEST(TENG_GVec, FreeThenGrowStartsFromTheInitialCount) {
    TENG_GVec t;
    t.Init(4, 100, 1, 0);
    t.Grow();
    t.Grow();
    t.Free();
    EXPECT_EQ(t.Allocated(), 0);
    t.Grow();
    EXPECT_EQ(t.Allocated(), 100);
    t.Grow();
    EXPECT_EQ(t.Allocated(), 200);
    t.Grow();
    EXPECT_EQ(t.Allocated(), 400);
}

TEST(TENG_GVec, RollbackRestoresTheOldestBytesAndCutsTheCount) {
    TENG_GVec t;
    t.Init(4, 4, 1, 0);
    for (int i = 0; i < 5; ++i) t.Append<std::int32_t>(i * 10);
    t.Checkpoint(2);
    t.SaveEntry(1);
    t.At<std::int32_t>(1) = 111;
    t.SaveEntry(1);
    t.At<std::int32_t>(1) = 222;
    t.SaveEntry(3);
    t.At<std::int32_t>(3) = 333;
    t.Append<std::int32_t>(99);
    t.SaveEntry(5);  // added after the checkpoint: not logged
    EXPECT_EQ(t.LogCount(), 3);
    int cp = 0, n = 0, idx[8];
    t.ChangedEntries(&cp, idx, &n);
    EXPECT_EQ(cp, 5);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(idx[1], 3);
    t.Rollback();
    EXPECT_EQ(t.count, 5);
    EXPECT_EQ(t.At<std::int32_t>(1), 10);
    EXPECT_EQ(t.At<std::int32_t>(3), 30);
    EXPECT_EQ(t.LogCount(), 0);
}

TEST(TENG_GVec, ShiftMovesEntriesBothWays) {
    TENG_GVec t;
    t.Init(4, 2, 1, 0);
    for (int i = 0; i < 5; ++i) t.Append<std::int32_t>(i);
    t.Shift(2, 0);
    EXPECT_EQ(t.count, 5);
    t.Shift(1, 2);
    ASSERT_EQ(t.count, 7);
    EXPECT_EQ(t.At<std::int32_t>(3), 1);
    EXPECT_EQ(t.At<std::int32_t>(6), 4);
    t.Shift(3, -2);
    ASSERT_EQ(t.count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(t.At<std::int32_t>(i), i);
}

TEST(TENG_GVec, CopyToKeepsACompatibleTargetsStorage) {
    TENG_GVec a, b;
    a.Init(4, 10, 1, 0);
    b.Init(4, 10, 1, 0);
    b.Grow();
    const int room = b.Allocated();
    for (int i = 0; i < 3; ++i) a.Append<std::int32_t>(i + 7);
    a.CopyTo(b);
    EXPECT_EQ(b.Allocated(), room);
    EXPECT_EQ(b.count, 3);
    EXPECT_EQ(b.At<std::int32_t>(2), 9);
}

TEST(TENG_GVec, RefusedStorageIsAnErrorAndKeepsTheTable) {
    TENG_GVec t;
    t.Init(1 << 20, 1, 1, 0);
    t.Append<char>('x');
    // A step that needs more than the address space can hold.
    TENG_GVec huge;
    EXPECT_THROW(huge.Init(1 << 30, 1 << 30, 1, 0), GLIB_BadAllocException);
    EXPECT_FALSE(huge.HasStorage());
    EXPECT_EQ(huge.Allocated(), 0);
    TENG_GVec g;
    g.Init(1 << 24, 1, 0, 0);
    const int before = g.Allocated();
    g.Reinit(1 << 24, 1, 0, 0);
    // Growth by a step beyond what the heap gives: the old storage stays.
    TENG_GVec s;
    s.Init(1 << 28, 1, 1, 0);
    ASSERT_TRUE(s.HasStorage());
    s.Reinit(1 << 28, 1, 1, 0);
    EXPECT_EQ(g.Allocated(), before);
}

// Growth moves the storage. Entries past the count that code wrote itself
// (it sets the count afterwards) move with it; after Empty the old entries
// are given up, and the growth steps stay those of the layout either way.
TEST(TENG_GVec, GrowthKeepsEntriesPastTheCountUnlessEmptied) {
    TENG_GVec t;
    t.Init(4, 4, 1, 0);
    for (int i = 0; i < 4; ++i) t.At<std::int32_t>(i) = 10 + i;
    t.count = 2;
    t.Reserve(3);
    ASSERT_EQ(t.Allocated(), 8);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.At<std::int32_t>(i), 10 + i) << i;

    t.count = 8;
    t.Empty(1 << 20);
    EXPECT_EQ(t.count, 0);
    t.Reserve(9);
    EXPECT_EQ(t.Allocated(), 16);
    for (int i = 0; i < 12; ++i) t.Append<std::int32_t>(100 + i);
    EXPECT_EQ(t.Allocated(), 16);
    t.Append<std::int32_t>(0);
    t.Append<std::int32_t>(0);
    t.Append<std::int32_t>(0);
    t.Append<std::int32_t>(0);
    t.Append<std::int32_t>(0);
    EXPECT_EQ(t.Allocated(), 32);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(t.At<std::int32_t>(i), 100 + i) << i;
}

// Room made at once ends where growing entry by entry ends: the same
// allocation and the same next step, with doubling and its byte cap, from an
// empty table, a filled one and one whose entries were given up (its storage
// freed or kept).
TEST(TENG_GVec, ReserveReachesWhatAppendingReaches) {
    struct Case {
        int initial, doubling, maxBytes, filled, emptied, room;
    };
    const Case cases[] = {
        {4, 1, 0, 0, 0, 1},  {4, 1, 0, 0, 0, 29}, {4, 1, 0, 3, 0, 30}, {4, 0, 0, 5, 0, 20},
        {4, 1, 64, 0, 0, 90}, {4, 1, 0, 9, 1, 40}, {1000, 1, 0, 1000, 0, 5000},
        // Given up with their grown storage kept (emptied 2).
        {4, 1, 0, 8, 2, 9},  {10, 0, 0, 30, 2, 95}, {1000, 1, 0, 5000, 2, 1}, {1000, 1, 0, 3000, 2, 9000},
    };
    for (const Case& c : cases) {
        TENG_GVec reserved, appended;
        for (TENG_GVec* t : {&reserved, &appended}) {
            t->Init(4, c.initial, c.doubling, c.maxBytes);
            for (int i = 0; i < c.filled; ++i) t->Append<std::int32_t>(i);
            if (c.emptied) t->Empty(c.emptied == 1 ? 0 : std::size_t{1} << 30);
        }
        const int base = reserved.count;
        reserved.Reserve(c.room);
        for (int i = 0; i < c.room; ++i) appended.Append<std::int32_t>(i);
        SCOPED_TRACE(c.room);
        EXPECT_EQ(reserved.Allocated(), appended.Allocated());
        EXPECT_EQ(reserved.GrowStep(), appended.GrowStep());
        EXPECT_EQ(reserved.count, base);
        for (int i = 0; i < base; ++i) EXPECT_EQ(reserved.At<std::int32_t>(i), i);
        // What is reserved is there to write.
        for (int i = 0; i < c.room; ++i) reserved.Append<std::int32_t>(i);
        EXPECT_EQ(reserved.Allocated(), appended.Allocated());
    }
}

// Exact room: a table that has to grow takes count + n entries, no more, keeps its
// entries, and grows on from there by the step Reserve would have left; one with
// room enough stays as it is.
TEST(TENG_GVec, ReserveExactTakesTheRoomAskedFor) {
    struct Case {
        int initial, doubling, filled, emptied, room;
    };
    const Case cases[] = {
        {4, 1, 0, 0, 1},    {4, 1, 0, 0, 29},   {4, 1, 3, 0, 30},    {4, 0, 5, 0, 20},
        {1000, 1, 1000, 0, 5000}, {4, 1, 9, 1, 40}, {4, 1, 8, 2, 9},  {1000, 1, 5000, 2, 1},
        // Room enough already: nothing changes.
        {16, 1, 3, 0, 13},  {16, 1, 0, 0, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.initial << " " << c.filled << " " << c.emptied << " " << c.room);
        TENG_GVec exact, stepped;
        for (TENG_GVec* t : {&exact, &stepped}) {
            t->Init(4, c.initial, c.doubling, 0);
            for (int i = 0; i < c.filled; ++i) t->Append<std::int32_t>(i);
            if (c.emptied) t->Empty(c.emptied == 1 ? 0 : std::size_t{1} << 30);
        }
        const int base = exact.count;
        const int had = exact.Allocated();
        exact.ReserveExact(c.room);
        stepped.Reserve(c.room);
        EXPECT_EQ(exact.count, base);
        EXPECT_EQ(exact.Allocated(), had - base >= c.room ? had : base + c.room);
        EXPECT_EQ(exact.GrowStep(), stepped.GrowStep());
        for (int i = 0; i < base; ++i) EXPECT_EQ(exact.At<std::int32_t>(i), i);
        // The room is there to write without growing; the next entry grows by the step.
        const int allocated = exact.Allocated();
        for (int i = 0; i < c.room; ++i) exact.Append<std::int32_t>(1000 + i);
        EXPECT_EQ(exact.Allocated(), allocated);
        while (exact.count < exact.Allocated()) exact.Append<std::int32_t>(0);
        const int step = exact.GrowStep();
        exact.Append<std::int32_t>(7);
        EXPECT_EQ(exact.Allocated(), allocated + step);
        for (int i = 0; i < base; ++i) EXPECT_EQ(exact.At<std::int32_t>(i), i);
        for (int i = 0; i < c.room; ++i) EXPECT_EQ(exact.At<std::int32_t>(base + i), 1000 + i);
    }
}

// Trimmed, a table keeps its entries and gives back the storage beyond them (never
// below its initial count, nor below a checkpoint it may roll back to), and grows
// on from there by an eighth of its entries at least.
TEST(TENG_GVec, TrimGivesBackTheStorageBeyondTheEntries) {
    struct Case {
        int initial, filled, counted, checkpoint, allocated, step;  // allocated -1: as before
    };
    const Case cases[] = {
        {4, 100, 10, -1, 10, 4},       // to the entries
        {4, 100, 2, -1, 4, 4},         // not below the initial count
        {1000, 60000, 40000, -1, 40000, 5000},
        {4, 100, 10, 50, 50, 6},       // not below the checkpoint
        {16, 16, 16, -1, -1, 16},      // nothing beyond: unchanged
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filled * 1000 + c.counted);
        TENG_GVec t;
        t.Init(4, c.initial, 1, 0);
        for (int i = 0; i < c.filled; ++i) t.Append<std::int32_t>(i);
        if (c.checkpoint >= 0) {
            t.count = c.checkpoint;
            t.Checkpoint(4);
        }
        t.count = c.counted;
        const int before = t.Allocated();
        t.Trim();
        EXPECT_EQ(t.Allocated(), c.allocated < 0 ? before : c.allocated);
        EXPECT_EQ(t.count, c.counted);
        for (int i = 0; i < std::max(c.counted, c.checkpoint); ++i) ASSERT_EQ(t.At<std::int32_t>(i), i) << i;
        if (c.allocated >= 0) {
            EXPECT_EQ(t.GrowStep(), c.step);
        }
        t.count = t.Allocated();
        t.Append<std::int32_t>(-1);
        EXPECT_EQ(t.At<std::int32_t>(t.count - 1), -1);
        for (int i = 0; i < c.counted; ++i) ASSERT_EQ(t.At<std::int32_t>(i), i) << i;
    }
}
