/*
 * Checks a value made of two identifier lists, each kept sorted, with the greater list held as the
 * major one and the other as the minor one. An orientation flag tells whether the list passed
 * first became the major one, so the caller's order can be given back. The tests build values
 * through Make and read the lists back as vectors through Major and Minor, then go on to malformed
 * input, ordering, copying and lookup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "TPDF/TPDF_BoundaryID.h"

namespace {

using Ids = std::vector<std::int32_t>;

TPDF_BoundaryID Make(const Ids& a, const Ids& b) { return TPDF_BoundaryID(a, b); }

// The list is copied out by pointer and count, so the result outlives changes to the value. An
// empty list may have a null pointer, since null plus zero is a valid empty range.
Ids Major(const TPDF_BoundaryID& id) { return Ids(id.MajorIds(), id.MajorIds() + id.MajorCount()); }
Ids Minor(const TPDF_BoundaryID& id) { return Ids(id.MinorIds(), id.MinorIds() + id.MinorCount()); }

}  // namespace

TEST(TPDF_BoundaryID, SetSortsAndOrdersTheSides) {
    struct Case {
        Ids first, second;
        Ids major, minor;
        bool orientation;
        int firstCount, secondCount;
    };
    // Lists are weighed from their largest identifier down: {1, 9} beats {8, 8} because 9 > 8. {3,
    // 5} and {1, 3, 5} agree on 5 and 3, so the longer one wins. Equal lists leave the first as
    // major, and duplicates such as {5, 5} are kept.
    const Case cases[] = {
        {{7, 3}, {5}, {3, 7}, {5}, true, 2, 1},
        {{5}, {3, 7}, {3, 7}, {5}, false, 1, 2},
        {{2}, {2}, {2}, {2}, true, 1, 1},
        {{}, {4}, {4}, {}, false, 0, 1},
        {{4}, {}, {4}, {}, true, 1, 0},
        {{5, 5}, {}, {5, 5}, {}, true, 2, 0},
        {{1, 9}, {8, 8}, {1, 9}, {8, 8}, true, 2, 2},
        {{3, 5}, {1, 3, 5}, {1, 3, 5}, {3, 5}, false, 2, 3},
    };
    for (const Case& c : cases) {
        const TPDF_BoundaryID id = Make(c.first, c.second);
        EXPECT_EQ(Major(id), c.major);
        EXPECT_EQ(Minor(id), c.minor);
        EXPECT_EQ(id.GetOrientation(), c.orientation);
        EXPECT_EQ(id.GetFirstCount(), c.firstCount);
        EXPECT_EQ(id.GetSecondCount(), c.secondCount);
        // GetIds is given no buffer sizes, so both buffers must have room for a whole list; the
        // longest here has three entries.
        std::vector<std::int32_t> f(8, -1), s(8, -1);
        EXPECT_EQ(id.GetIds(f.data(), s.data()), c.orientation);
        Ids sortedFirst = c.first, sortedSecond = c.second;
        std::sort(sortedFirst.begin(), sortedFirst.end());
        std::sort(sortedSecond.begin(), sortedSecond.end());
        EXPECT_EQ(Ids(f.begin(), f.begin() + c.firstCount), sortedFirst);
        EXPECT_EQ(Ids(s.begin(), s.begin() + c.secondCount), sortedSecond);
        // The 99 must be gone afterwards: ToObjects replaces what the vectors held and does not
        // append.
        Ids a{99}, b{99};
        id.ToObjects(&a, &b);
        EXPECT_EQ(a, sortedFirst);
        EXPECT_EQ(b, sortedSecond);
    }
    // The same sides in either order are equal.
    EXPECT_TRUE(Make({7, 3}, {5}) == Make({5}, {3, 7}));
}

TEST(TPDF_BoundaryID, MalformedListsAreEmpty) {
    const std::int32_t ids[2] = {1, 2};
    TPDF_BoundaryID id;
    id.Set(nullptr, 3, ids, 0);
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_EQ(id.MajorIds(), nullptr);
    EXPECT_EQ(id.MinorIds(), nullptr);
    // A negative count makes the first list empty, so {1, 2}, passed second, becomes major and the
    // orientation turns false.
    id.Set(ids, -1, ids, 2);
    EXPECT_EQ(Major(id), (Ids{1, 2}));
    EXPECT_FALSE(id.GetOrientation());
    // Both empty: the value is empty and the orientation stays.
    id.Set(nullptr, 0, nullptr, 0);
    EXPECT_TRUE(id.IsEmpty());
    EXPECT_FALSE(id.GetOrientation());
    // A default value starts out true, which shows that the false above was kept and not reset.
    EXPECT_TRUE(TPDF_BoundaryID().GetOrientation());
}

// The order of the engine's sorted table: largest identifiers first, then
// length; the minor lists break ties.
TEST(TPDF_BoundaryID, Order) {
    struct Case {
        Ids a, b;
        int expected;  // sign of a compared with b
    };
    const Case cases[] = {
        {{1, 9}, {8, 8}, 1},
        {{3, 5}, {1, 3, 5}, -1},
        {{3, 5}, {3, 5}, 0},
        {{2}, {}, 1},
        {{}, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TPDF_CompareIdLists(c.a.data(), static_cast<int>(c.a.size()), c.b.data(),
                                      static_cast<int>(c.b.size())),
                  c.expected);
        // With an empty minor list on both sides the major lists alone decide, so the operators
        // must agree with the raw list comparison.
        const TPDF_BoundaryID x = Make(c.a, {}), y = Make(c.b, {});
        EXPECT_EQ(x < y, c.expected < 0);
        EXPECT_EQ(x > y, c.expected > 0);
        EXPECT_EQ(x <= y, c.expected <= 0);
        EXPECT_EQ(x >= y, c.expected >= 0);
        EXPECT_EQ(x == y, c.expected == 0);
    }
    // Equal major lists: the minor lists decide.
    EXPECT_TRUE(Make({9}, {1}) < Make({9}, {2}));
    EXPECT_TRUE(Make({9}, {}) < Make({9}, {1}));
    // A sorted table of boundaries is searched by lower bound.
    std::vector<TPDF_BoundaryID> table = {Make({4}, {2}), Make({1}, {3}), Make({2, 7}, {1}), Make({5}, {5})};
    std::sort(table.begin(), table.end());
    // The major lists now run {3}, {4}, {5}, {2, 7}; no two entries are equal, so strict order
    // must hold.
    for (std::size_t i = 1; i < table.size(); ++i) EXPECT_TRUE(table[i - 1] < table[i]);
    // Built with its sides swapped, this has major {4} and minor {2}, the same as the first entry
    // put in the table.
    const TPDF_BoundaryID sought = Make({2}, {4});
    auto it = std::lower_bound(table.begin(), table.end(), sought);
    // An assertion, because the next check dereferences the iterator.
    ASSERT_NE(it, table.end());
    EXPECT_TRUE(*it == sought);
}

TEST(TPDF_BoundaryID, LargeBoundariesUseOneHeapBlockAndCopy) {
    TPDF_BoundaryID small = Make({1}, {2});
    // Two identifiers fit inside the value; the three of the next one need a heap block.
    EXPECT_FALSE(small.UsesHeap());
    TPDF_BoundaryID big = Make({9, 4}, {3});
    EXPECT_TRUE(big.UsesHeap());
    TPDF_BoundaryID copy(big);
    EXPECT_TRUE(copy == big);
    EXPECT_EQ(copy.GetOrientation(), big.GetOrientation());
    EXPECT_NE(copy.MajorIds(), big.MajorIds());
    TPDF_BoundaryID reversed = Make({3}, {9, 4});
    TPDF_BoundaryID assigned = small;
    assigned = reversed;
    // Equality ignores orientation, but assignment must carry it over: {3} was passed first and is
    // the minor list, hence false and a first count of 1.
    EXPECT_TRUE(assigned == big);
    EXPECT_FALSE(assigned.GetOrientation());
    EXPECT_EQ(assigned.GetFirstCount(), 1);
    const TPDF_BoundaryID& self = assigned;
    // Self-assignment must leave the lists intact, even though source and target share one heap
    // block.
    assigned = self;
    EXPECT_TRUE(assigned == big);
    // Shrinking back into the value, from its own lists.
    assigned.Set(assigned.MinorIds(), assigned.MinorCount(), nullptr, 0);
    EXPECT_FALSE(assigned.UsesHeap());
    EXPECT_EQ(Major(assigned), (Ids{3}));
    // Growing from its own lists.
    TPDF_BoundaryID grow = Make({1}, {2});
    grow.Set(grow.MajorIds(), 1, grow.MinorIds(), 1);
    EXPECT_EQ(Major(grow), (Ids{2}));
    // Going from two identifiers to three moves the lists to a larger store while the first
    // argument still points into the old one, so it must be read before it is overwritten.
    grow.Set(grow.MajorIds(), 1, big.MajorIds(), 2);
    EXPECT_EQ(Major(grow), (Ids{4, 9}));
    EXPECT_EQ(Minor(grow), (Ids{2}));
}

// Lookup covers both sides: 3 is in the major list and 5 in the minor. For ContainsAny one hit,
// here 7, is enough, and an empty list gives none.
TEST(TPDF_BoundaryID, Contains) {
    const TPDF_BoundaryID id = Make({7, 3}, {5});
    EXPECT_TRUE(id.Contains(3));
    EXPECT_TRUE(id.Contains(5));
    EXPECT_FALSE(id.Contains(4));
    EXPECT_TRUE(id.ContainsAny({1, 2, 7}));
    EXPECT_FALSE(id.ContainsAny({}));
    EXPECT_FALSE(TPDF_BoundaryID().Contains(0));
}
