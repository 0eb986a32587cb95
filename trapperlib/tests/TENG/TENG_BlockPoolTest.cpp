#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "TENG/TENG_BlockPool.h"

namespace TENG_BlockPoolTest_cases {

void Fill(void* p, std::size_t n, unsigned seed) {
    auto* b = static_cast<unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* p, std::size_t n, unsigned seed) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i)
        if (b[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    return true;
}

}  // namespace TENG_BlockPoolTest_cases

using namespace TENG_BlockPoolTest_cases;

// Blocks of every size, from the regions and from the heap, are aligned, do
// not overlap, and keep their bytes while others are handed out and freed.
TEST(TENG_BlockPool, BlocksKeepTheirBytesApart) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    const std::size_t sizes[] = {1, 15, 16, 48, 49, 1000, 4096, 70000, TENG_BlockPool::kLargest - 16,
                                 TENG_BlockPool::kLargest, 3 * TENG_BlockPool::kLargest};
    std::vector<std::pair<void*, std::size_t>> blocks;
    unsigned seed = 1;
    // Rounds enough to fill more than one region of a fresh pool.
    for (int round = 0; round < 6; ++round) {
        for (std::size_t n : sizes) {
            void* p = TENG_BlockAlloc(n);
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n;
            Fill(p, n, seed++);
            blocks.push_back({p, n});
        }
        // Every other block back, so that later rounds reuse freed blocks.
        for (std::size_t i = blocks.size() - std::size(sizes); i < blocks.size(); i += 2) {
            TENG_BlockFree(blocks[i].first);
            blocks[i].first = nullptr;
        }
    }
    seed = 1;
    for (const auto& b : blocks) {
        if (b.first) {
            EXPECT_TRUE(Holds(b.first, b.second, seed)) << b.second;
        }
        ++seed;
    }
    for (const auto& b : blocks) TENG_BlockFree(b.first);
    TENG_BlockFree(nullptr);
    const TENG_BlockPoolCounts after = TENG_BlockPoolState();
    EXPECT_EQ(after.pooledBlocks, before.pooledBlocks);
    EXPECT_EQ(after.heapBlocks, before.heapBlocks);
}

// Resizing keeps the leading bytes across size classes and between the
// regions and the heap, both ways.
TEST(TENG_BlockPool, ResizeKeepsTheLeadingBytes) {
    const TENG_BlockPoolCounts before = TENG_BlockPoolState();
    const std::size_t steps[] = {10, 64, 100, 4000, 2 * TENG_BlockPool::kLargest, 5000, 40, 1, 300000};
    void* p = TENG_BlockRealloc(nullptr, 8);
    ASSERT_NE(p, nullptr);
    std::size_t held = 8;
    Fill(p, held, 3);
    for (std::size_t n : steps) {
        p = TENG_BlockRealloc(p, n);
        ASSERT_NE(p, nullptr);
        const std::size_t kept = std::min(held, n);
        EXPECT_TRUE(Holds(p, kept, 3)) << n;
        // Write all of it: the block really has the new size.
        Fill(p, n, 3);
        held = n;
    }
    TENG_BlockFree(p);
    EXPECT_EQ(TENG_BlockPoolState().pooledBlocks, before.pooledBlocks);
    EXPECT_EQ(TENG_BlockPoolState().heapBlocks, before.heapBlocks);
}

// A freed block serves the next request of its size class, so that memory
// touched once is used again instead of fresh memory.
TEST(TENG_BlockPool, FreedBlocksAreUsedAgain) {
    void* a = TENG_BlockAlloc(5000);
    TENG_BlockFree(a);
    void* b = TENG_BlockAlloc(4990);
    EXPECT_EQ(a, b);
    // A standard vector over the pool works as any vector.
    TENG_PoolVector<int> v;
    for (int i = 0; i < 100000; ++i) v.push_back(i);
    EXPECT_EQ(v[99999], 99999);
    TENG_BlockFree(b);
}
