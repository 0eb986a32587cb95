// The small stack: values inside the object up to N, on the heap beyond,
// and back inside when shrunk to fit; copies reserve exactly the source's
// size wherever the values lie.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TMPL/TMPL_SmallStack.h"

namespace {

using Small = TMPL_SmallStack<std::int64_t, 3>;

std::vector<std::int64_t> Values(const Small& s) { return std::vector<std::int64_t>(s.begin(), s.end()); }

Small Filled(int n) {
    Small s;
    for (int i = 0; i < n; ++i) s.Push(i * 10);
    return s;
}

}  // namespace

// Each case grows a stack to `from` values, reserves `reserve` places and
// checks the values survive and the capacity asked for is the one held.
TEST(TMPL_SmallStack, ValuesSurviveEveryMoveBetweenInsideAndHeap) {
    struct Case {
        int from;
        std::size_t grow;
        std::size_t capacity;
    } cases[] = {
        {0, 2, 2},    // inside, no values
        {2, 3, 3},    // inside to inside
        {2, 4, 4},    // inside to heap
        {5, 40, 40},  // heap to a larger heap
        {2, 1, 2},    // never fewer places than values
    };
    for (const Case& c : cases) {
        Small s = Filled(c.from);
        s.Grow(c.grow);
        EXPECT_EQ(s.Capacity(), c.capacity) << c.from << " to " << c.grow;
        EXPECT_EQ(Values(s), Values(Filled(c.from))) << c.from << " to " << c.grow;
    }
    // From the heap back inside: the heap pointer shares its bytes with the
    // inside places, so the values must be copied before it is overwritten.
    Small back = Filled(2);
    back.Grow(40);
    back.Grow(2);
    EXPECT_EQ(back.Capacity(), 2u);
    EXPECT_EQ(Values(back), (std::vector<std::int64_t>{0, 10}));
    back.Push(20);
    back.Push(30);  // and out again
    EXPECT_EQ(Values(back), (std::vector<std::int64_t>{0, 10, 20, 30}));
}

TEST(TMPL_SmallStack, CopiesReserveExactlyTheSourceSize) {
    for (int n : {0, 1, 3, 4, 33}) {
        Small source = Filled(n);
        source.Reserve(64);
        Small copy(source);
        EXPECT_EQ(copy.Capacity(), static_cast<std::size_t>(n));
        EXPECT_EQ(Values(copy), Values(source));
        Small assigned = Filled(7);
        assigned = source;
        EXPECT_EQ(Values(assigned), Values(source));
    }
}

TEST(TMPL_SmallStack, PushOfItsOwnValueWhileGrowing) {
    Small s = Filled(3);  // full inside
    s.Push(s[1]);          // the value lies in the places that move
    s.Push(s.Top());
    EXPECT_EQ(Values(s), (std::vector<std::int64_t>{0, 10, 20, 10, 10}));
}

TEST(TMPL_SmallStack, SwapExchangesInsideAndHeapValues) {
    Small inside = Filled(2), heap = Filled(9);
    inside.Swap(heap);
    EXPECT_EQ(Values(inside), Values(Filled(9)));
    EXPECT_EQ(Values(heap), Values(Filled(2)));
    heap.Push(99);
    EXPECT_EQ(heap.Size(), 3u);
    EXPECT_EQ(heap.Top(), 99);
}

TEST(TMPL_SmallStack, PopAndClearKeepThePlaces) {
    Small s = Filled(6);
    const std::size_t capacity = s.Capacity();
    s.PopN(2);
    EXPECT_EQ(Values(s), (std::vector<std::int64_t>{0, 10, 20, 30}));
    s.PopN(100);  // more than it holds
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.Capacity(), capacity);
    s.Push(5);
    s.Pop();
    s.Clear();
    EXPECT_EQ(s.Size(), 0u);
}
