/*
 * Pins down how the stack manages its storage: it grows by a fixed step instead of doubling,
 * copies reserve just what they hold, and growing or reserving never loses elements. Further tests
 * push an element of the stack into itself, make a copy fail in the middle of growth, and read or
 * pop outside the valid range. Capacity is checked beside the contents, so a change of growth
 * policy shows up here.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_QuietTraceTest.h"
#include "GLIB/GLIB_Trace.h"
#include "TMPL/TMPL_Stack.h"

namespace {

TEST(TMPL_Stack, LinearGrowth) {
    TMPL_Stack<int> s;
    EXPECT_EQ(s.Capacity(), 32u);
    int reallocations = 0;
    std::size_t cap = s.Capacity();
    for (int i = 0; i < 1000; ++i) {
        s.Push(i);
        if (s.Capacity() != cap) {
            ++reallocations;
            cap = s.Capacity();
        }
        if (i == 32) {
            EXPECT_EQ(s.Capacity(), 64u);  // the 33rd push
        }
    }
    // The first 32 places exist from the start; reaching 1024 in steps of 32 takes (1024 - 32) /
    // 32 = 31 moves.
    EXPECT_EQ(reallocations, 31);
    EXPECT_EQ(s.Capacity(), 1024u);
    EXPECT_EQ(s[999], 999);
    EXPECT_EQ(s.Top(), 999);
}

TEST(TMPL_Stack, CopyReservesExactly) {
    TMPL_Stack<std::string> s;
    for (int i = 0; i < 5; ++i) s.Push(std::to_string(i));
    TMPL_Stack<std::string> c(s);
    EXPECT_EQ(c.Capacity(), 5u);
    EXPECT_EQ(c.Size(), 5u);
    c.Push("5");
    // The copy starts full with 5 places but keeps the step of 32, so one push gives 5 + 32 = 37.
    EXPECT_EQ(c.Capacity(), 37u);
    EXPECT_EQ(c[4], "4");
    TMPL_Stack<std::string> empty(0, 32);
    TMPL_Stack<std::string> ec(empty);
    EXPECT_EQ(ec.Capacity(), 0u);
    ec.Push("a");
    EXPECT_EQ(ec.Capacity(), 32u);
}

TEST(TMPL_Stack, PushOwnElementWhenFull) {
    TMPL_Stack<std::string> s(2, 1);
    // A string this long keeps its text in its own allocation, so reading it after the old storage
    // is gone would be noticed.
    s.Push("first, long enough to live on the heap");
    s.Push("second");
    s.Push(s[0]);  // full: the storage moves while the value is read
    EXPECT_EQ(s.Size(), 3u);
    EXPECT_EQ(s[2], "first, long enough to live on the heap");
}

TEST(TMPL_Stack, GrowNeverDropsElementsAndStepIsAtLeastOne) {
    TMPL_Stack<std::string> s(4, 0);
    EXPECT_EQ(s.GetGrowthStep(), 1);
    for (int i = 0; i < 6; ++i) s.Push(std::to_string(i));
    // The step of 0 was raised to 1, so the fifth and sixth push each add one place: 4, 5, 6.
    EXPECT_EQ(s.Capacity(), 6u);
    s.Grow(2);  // fewer places than elements: keeps them all
    EXPECT_EQ(s.Capacity(), 6u);
    EXPECT_EQ(s[5], "5");
    s.Reserve(3);
    EXPECT_EQ(s.Capacity(), 6u);
    s.Reserve(10);
    EXPECT_EQ(s.Capacity(), 10u);
    s.Pop();
    // PopN stops at the bottom when asked for more than there is, unlike Pop, which throws on an
    // empty stack.
    s.PopN(100);
    EXPECT_TRUE(s.IsEmpty());
}

struct Fragile {
    static int copiesLeft;
    static int alive;
    std::string text;
    explicit Fragile(std::string t) : text(std::move(t)) { ++alive; }
    Fragile(const Fragile& o) : text(o.text) {
        // Throws once the allowed copies are used up. alive is raised after this check because a
        // constructor that throws gets no matching destructor call.
        if (copiesLeft-- == 0) throw std::runtime_error("copy failed");
        ++alive;
    }
    ~Fragile() { --alive; }
};
int Fragile::copiesLeft = 1000;
int Fragile::alive = 0;

TEST(TMPL_Stack, FailedCopyDuringGrowthLeavesStackIntact) {
    Fragile::alive = 0;
    {
        Fragile::copiesLeft = 1000;
        TMPL_Stack<Fragile> s(3, 3);
        for (int i = 0; i < 3; ++i) s.Push(Fragile(std::string(1, 'v') += std::to_string(i)));
        Fragile::copiesLeft = 2;  // the copy aside and one element succeed
        // The stack is full, so this push must move to new storage: the argument and v0 are
        // copied, then the copy of v1 throws. The old storage must stay in use until all copies
        // have succeeded.
        EXPECT_THROW(s.Push(Fragile("v3")), std::runtime_error);
        EXPECT_EQ(s.Size(), 3u);
        EXPECT_EQ(s.Capacity(), 3u);
        EXPECT_EQ(s[2].text, "v2");
        Fragile::copiesLeft = 1000;
        s.Push(Fragile("v3"));
        EXPECT_EQ(s[3].text, "v3");
        // Four elements and no extras: the copies made by the failed push were destroyed.
        EXPECT_EQ(Fragile::alive, 4);
    }
    EXPECT_EQ(Fragile::alive, 0);
}

using TMPL_StackChecks = GLIB_QuietTraceTest;

TEST_F(TMPL_StackChecks, OutOfRangeAccessIsFatal) {
    TMPL_Stack<int> s;
    s.Push(1);
    // The limit is the size, not the capacity: place 1 is reserved but holds no element.
    EXPECT_THROW(s[1], GLIB_FatalException);
    s.Pop();
    EXPECT_THROW(s.Pop(), GLIB_FatalException);
    EXPECT_THROW(s.Top(), GLIB_FatalException);
}

TEST(TMPL_Stack, AssignmentCopies) {
    TMPL_Stack<std::string> a, b(1, 7);
    a.Push("x");
    b = a;
    a.Push("y");
    EXPECT_EQ(b.Size(), 1u);
    // Assignment takes over the growth step of the source as well, replacing the 7.
    EXPECT_EQ(b.GetGrowthStep(), 32);
    EXPECT_EQ(b[0], "x");
}

}  // namespace
