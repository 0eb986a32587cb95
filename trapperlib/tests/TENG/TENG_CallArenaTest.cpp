#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <utility>
#include <vector>

#include "TENG/TENG_CallArena.h"

namespace TENG_CallArenaTest_cases {

std::vector<int> Expected(int n, int from) {
    std::vector<int> v(static_cast<std::size_t>(n));
    std::iota(v.begin(), v.end(), from);
    return v;
}

bool Holds(const TENG_ArenaVector<int>& v, int n, int from) {
    const std::vector<int> e = Expected(n, from);
    return v.size() == e.size() && std::equal(v.begin(), v.end(), e.begin());
}

// Lists that outgrow the arena's first buffer keep their contents, and
// lists given back in any order leave the others as they were.
TEST(TENG_CallArena, ListsKeepTheirContentsWhenTheArenaRunsOut) {
    struct Case {
        std::size_t arenaBytes;
        int grown;  // entries pushed one by one into the second list
    };
    const Case cases[] = {{0, 100}, {256, 10}, {256, 1000}, {4096, 1000}, {TENG_CallArena::kMostBytes + 1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arenaBytes);
        TENG_CallArena arena(c.arenaBytes);
        const TENG_ArenaAllocator<char> alloc(&arena);
        TENG_ArenaVector<int> a(alloc), b(alloc), d(alloc);
        a.assign(16, 0);
        std::iota(a.begin(), a.end(), 1000);
        for (int i = 0; i < c.grown; ++i) b.push_back(i);
        d.assign(8, 0);
        std::iota(d.begin(), d.end(), 2000);
        EXPECT_TRUE(Holds(a, 16, 1000));
        EXPECT_TRUE(Holds(b, c.grown, 0));
        EXPECT_TRUE(Holds(d, 8, 2000));
        // The first list given back first, not the last one made.
        a = TENG_ArenaVector<int>(alloc);
        TENG_ArenaVector<int> e(alloc);
        for (int i = 0; i < 40; ++i) e.push_back(3000 + i);
        EXPECT_TRUE(Holds(b, c.grown, 0));
        EXPECT_TRUE(Holds(d, 8, 2000));
        EXPECT_TRUE(Holds(e, 40, 3000));
        // Storage moved and swapped between lists of the arena stays with its contents.
        TENG_ArenaVector<int> f(alloc);
        f = std::move(b);
        d.swap(e);
        EXPECT_TRUE(Holds(f, c.grown, 0));
        EXPECT_TRUE(Holds(d, 40, 3000));
        EXPECT_TRUE(Holds(e, 8, 2000));
    }
}

// Lists of an arena and of the heap (no arena) hold their contents side by side; a
// list moved from the heap into an arena's list takes its contents along.
TEST(TENG_CallArena, ListsOfAnArenaAndOfTheHeapLiveSideBySide) {
    TENG_CallArena arena(256);
    TENG_ArenaVector<int> inArena{TENG_ArenaAllocator<char>(&arena)};
    TENG_ArenaVector<int> onHeap{TENG_ArenaAllocator<char>()};
    for (int i = 0; i < 500; ++i) {
        inArena.push_back(i);
        onHeap.push_back(10000 + i);
    }
    EXPECT_TRUE(Holds(inArena, 500, 0));
    EXPECT_TRUE(Holds(onHeap, 500, 10000));
    inArena = std::move(onHeap);
    EXPECT_TRUE(Holds(inArena, 500, 10000));
}

}  // namespace TENG_CallArenaTest_cases
