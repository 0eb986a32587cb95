#pragma once
// Gives every element an identifier that equal elements share: the distinct
// elements seen so far are kept in order of registration, and a new element
// is compared only with those that share one of its hash values (a chained
// hash table over the values of MERG_ElementHasher). The result is the
// smallest identifier of an equal registered element, or a new one.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "MERG/MERG_ElementComparator.h"
#include "MERG/MERG_ElementHasher.h"

struct MERG_ElementIDEntry {
    std::int32_t id = 0;
    std::uint32_t hash = 0;
    // 1-based position in the entries of the next entry of the same bucket; 0 ends the chain.
    std::int32_t next = 0;
};

// The first bucket-table size of the list that is not below n.
std::uint32_t MERG_NextTableSize(std::uint32_t n);

class MERG_ElementIDGenerator {
public:
    MERG_ElementIDGenerator(std::uint32_t initialSize, const std::vector<std::string>& colorants,
                            const MERG_ComparatorSettings& settings, double loadFactor);

    // The 1-based identifier of the element.
    std::int32_t IdFor(const CPDE_Element& element);
    // The same in steps, for a caller that looks a few elements ahead: the
    // element's hash values, then hints that bring the table's buckets and
    // the first entries of their chains into the cache (they change
    // nothing), then the identifier from the hash values.
    void HashOf(const CPDE_Element& element, MERG_HashList& hashes) const { m_hasher.Hash(element, hashes); }
    void PrefetchBuckets(const MERG_HashList& hashes) const;
    void PrefetchChains(const MERG_HashList& hashes) const;
    std::int32_t IdFor(const CPDE_Element& element, const MERG_HashList& hashes);
    // The element first registered with the identifier.
    CPDE_Element ElementAt(std::int32_t id) const;
    std::int32_t Count() const { return static_cast<std::int32_t>(m_elements.size()); }

    std::uint32_t BucketCount() const { return static_cast<std::uint32_t>(m_buckets.size()); }
    std::int32_t UsedBuckets() const { return m_usedBuckets; }
    std::uint32_t LoadLimit() const { return m_loadLimit; }
    // The length of the longest chain (walks the table).
    std::int32_t LongestChain() const;
    std::size_t EntryCount() const { return m_entries.size(); }

    void Add(const CPDE_Element& element);
    std::vector<std::int32_t> FindEntries(std::uint32_t hash) const;
    void Insert(std::int32_t id, std::uint32_t hash);
    void Link(std::int32_t position);
    void Grow();
    std::int32_t IdOf(const MERG_ElementIDEntry& entry) const;
    MERG_ElementIDEntry& EntryOf(std::int32_t position) { return m_entries[static_cast<std::size_t>(position - 1)]; }
    const MERG_ElementIDEntry& EntryOf(std::int32_t position) const {
        return m_entries[static_cast<std::size_t>(position - 1)];
    }

private:
    bool OverLoaded() const;

    std::deque<CPDE_Element> m_elements;
    std::deque<MERG_ElementIDEntry> m_entries;
    std::vector<std::int32_t> m_buckets;
    std::int32_t m_usedBuckets = 0;
    std::uint32_t m_loadLimit = 75;
    MERG_ElementComparator m_comparator;
    MERG_ElementHasher m_hasher;
    MERG_HashList m_hashes;
    std::vector<std::uint32_t> m_missing;
    std::vector<std::int32_t> m_candidates;
};
