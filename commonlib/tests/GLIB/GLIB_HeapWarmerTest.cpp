#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "GLIB/GLIB_HeapWarmer.h"

namespace {

constexpr std::size_t kPage = 4096;

// How many of the pages from `from` on are present.
std::size_t Present(const unsigned char* from, std::size_t pages, std::vector<unsigned char>& scratch) {
    if (mincore(const_cast<unsigned char*>(from), pages * kPage, scratch.data()) != 0) return 0;
    std::size_t n = 0;
    for (std::size_t i = 0; i < pages; ++i) n += scratch[i] & 1u;
    return n;
}

// The heap's end is moved by hand here (sbrk), so that the test does not
// depend on how the allocator in use grows; nothing is allocated between
// moving it on and moving it back, and every check is made after that.
struct Step {
    bool grown = false;
    std::size_t warmed = 0;
    std::size_t presentBefore = 0;
    std::size_t presentAfter = 0;
    bool bytesKept = true;
};

Step GrowWarmAndShrink(std::size_t pages, std::vector<unsigned char>& scratch) {
    Step s;
    GLIB_WarmHeapTop();  // notes the present end
    auto* const start = static_cast<unsigned char*>(sbrk(0));
    const auto misalign = reinterpret_cast<std::uintptr_t>(start) % kPage;
    const std::size_t lead = misalign ? kPage - misalign : 0;
    auto* const first = start + lead;
    const auto grow = static_cast<intptr_t>(pages * kPage + lead);
    if (sbrk(grow) == reinterpret_cast<void*>(-1)) return s;
    s.grown = true;
    s.presentBefore = Present(first, pages, scratch);
    s.warmed = GLIB_WarmHeapTop();
    s.presentAfter = Present(first, pages, scratch);
    // The pages hold what was there: zeros, and what is written stays.
    for (std::size_t i = 0; i < pages && s.bytesKept; ++i) {
        unsigned char* p = first + i * kPage;
        if (p[0] != 0 || p[kPage - 1] != 0) s.bytesKept = false;
        p[0] = 0x5A;
        if (p[0] != 0x5A) s.bytesKept = false;
    }
    sbrk(-grow);
    return s;
}

bool PopulateOffered() {
    void* probe = mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) return false;
#ifdef MADV_POPULATE_WRITE
    const bool offered = madvise(probe, kPage, MADV_POPULATE_WRITE) == 0;
#else
    const bool offered = madvise(probe, kPage, 23) == 0;
#endif
    munmap(probe, kPage);
    return offered;
}

}  // namespace

TEST(GLIB_HeapWarmerTest, NewHeapPagesArePresentAfterwardsWithTheirZerosAndAgainAfterTheHeapShrank) {
    if (!PopulateOffered()) GTEST_SKIP() << "the system cannot fill a range in one call";
    constexpr std::size_t kPages = 64;
    std::vector<unsigned char> scratch(4096);
    // Growth, again after giving the pages back (the end seen is then above
    // the heap's end: it must follow it down, or later growth stays cold),
    // and a jump larger than one call fills (only part of it is filled).
    const Step first = GrowWarmAndShrink(kPages, scratch);
    const Step again = GrowWarmAndShrink(kPages, scratch);
    const Step large = GrowWarmAndShrink(2048, scratch);
    if (!first.grown || !again.grown || !large.grown) GTEST_SKIP() << "the heap's end cannot be moved here";
    for (const Step* s : {&first, &again}) {
        EXPECT_EQ(s->presentBefore, 0u);
        EXPECT_GE(s->warmed, (kPages - 1) * kPage);
        EXPECT_GE(s->presentAfter, kPages - 1);
        EXPECT_TRUE(s->bytesKept);
    }
    EXPECT_GT(large.warmed, 0u);
    EXPECT_LT(large.warmed, 2048 * kPage);
    EXPECT_TRUE(large.bytesKept);
    // An end that has not moved costs nothing and fills nothing.
    GLIB_WarmHeapTop();
    EXPECT_EQ(GLIB_WarmHeapTop(), 0u);
}
