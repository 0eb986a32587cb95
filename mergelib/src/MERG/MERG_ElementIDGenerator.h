#pragma once
// Gives every element an identifier that equal elements share: the distinct
// elements seen so far are kept in order of registration, and a new element
// is compared only with those that share one of its hash values. The result
// is the smallest identifier of an equal registered element, or a new one.
//
// The hash values (of MERG_ElementHasher) and their identifiers are kept as
// pairs in one open-addressing table with linear probing: the pairs of one
// value lie in one run of neighbouring slots, so a look-up reads one or two
// cache lines and no per-entry memory is allocated. Entries are never
// removed.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "MERG/MERG_ElementComparator.h"
#include "MERG/MERG_ElementHasher.h"

// The first table size of the list that is not below n.
std::uint32_t MERG_NextTableSize(std::uint32_t n);

class MERG_ElementIDGenerator {
public:
    // initialSize: slots to start with (rounded up by MERG_NextTableSize);
    // loadFactor: the share of used slots past which the table grows.
    MERG_ElementIDGenerator(std::uint32_t initialSize, const std::vector<std::string>& colorants,
                            const MERG_ComparatorSettings& settings, double loadFactor);

    // The 1-based identifier of the element.
    std::int32_t IdFor(const CPDE_Element& element);
    // The same in steps, for a caller that looks a few elements ahead: the
    // element's hash values, then hints that bring the slots of those values
    // into the cache (they change nothing), then the identifier from the
    // hash values.
    void HashOf(const CPDE_Element& element, MERG_HashList& hashes) const { m_hasher.Hash(element, hashes); }
    void PrefetchBuckets(const MERG_HashList& hashes) const;
    void PrefetchChains(const MERG_HashList& hashes) const;
    std::int32_t IdFor(const CPDE_Element& element, const MERG_HashList& hashes);
    // The element first registered with the identifier.
    CPDE_Element ElementAt(std::int32_t id) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(m_elements.size()); }

    // Slots of the table, the used ones among them, and the load limit in
    // hundredths.
    std::uint32_t BucketCount() const { return static_cast<std::uint32_t>(m_slots.size()); }
    std::int32_t UsedBuckets() const { return static_cast<std::int32_t>(m_used); }
    std::uint32_t LoadLimit() const { return m_loadLimit; }
    // The length of the longest run of used slots (walks the table): the
    // most slots a look-up can read.
    std::int32_t LongestChain() const;
    std::size_t EntryCount() const { return m_used; }

    void Add(const CPDE_Element& element);
    // The slots (1-based) that hold the hash value.
    std::vector<std::int32_t> FindEntries(std::uint32_t hash) const;
    // Enters the pair; a table too full to take it grows first.
    void Insert(std::int32_t id, std::uint32_t hash);
    // To the next size (NextSize), again until the load is under the limit;
    // past the list's end only while more than half of the slots are used.
    void Grow();

private:
    struct Slot {
        std::uint32_t hash = 0;
        std::int32_t id = 0;  // 0: free
    };
    // The slots in blocks of 64 KB, below the size from which the C library
    // maps memory of its own for a block: the blocks of a table left by its
    // growth go back to the heap and serve the allocations that follow (the
    // elements still to be parsed), where memory of its own would be handed
    // back to the system and fresh memory touched again.
    class Slots {
    public:
        explicit Slots(std::size_t n);
        std::size_t size() const { return m_size; }
        Slot& operator[](std::size_t i) { return m_blocks[i >> kBlockBits][i & kBlockMask]; }
        const Slot& operator[](std::size_t i) const { return m_blocks[i >> kBlockBits][i & kBlockMask]; }
        void swap(Slots& other) noexcept {
            m_blocks.swap(other.m_blocks);
            std::swap(m_size, other.m_size);
        }

    private:
        static constexpr unsigned kBlockBits = 13;
        static constexpr std::size_t kBlockMask = (std::size_t{1} << kBlockBits) - 1;
        std::vector<std::unique_ptr<Slot[]>> m_blocks;
        std::size_t m_size = 0;
    };
    bool OverLoaded() const;
    bool OverLoadedAt(std::uint32_t size) const;
    void SetGrowthPoint();
    // Whether the table can take n more pairs without running too full to probe.
    bool Fits(std::size_t n) const;
    // The size after this one: the list's next size that is at least twice
    // as large, past the list's end twice the size and one.
    static std::uint32_t NextSize(std::uint32_t size);
    std::uint32_t HomeOf(std::uint32_t hash) const;
    void Place(std::int32_t id, std::uint32_t hash);
    void Rebuild(std::uint32_t size);

    std::deque<CPDE_Element> m_elements;
    Slots m_slots;
    std::size_t m_used = 0;
    // The used slots at which the table is overloaded (SetGrowthPoint).
    std::size_t m_growAt = 0;
    std::uint32_t m_loadLimit = 75;
    MERG_ElementComparator m_comparator;
    MERG_ElementHasher m_hasher;
    MERG_HashList m_hashes;
    std::vector<std::uint32_t> m_missing;
    std::vector<std::int32_t> m_candidates;
};
