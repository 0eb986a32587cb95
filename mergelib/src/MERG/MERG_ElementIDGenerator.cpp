#include "MERG/MERG_ElementIDGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "GLIB/GLIB_Trace.h"

namespace {

constexpr std::uint32_t kTableSizes[] = {5003, 10007, 20011, 40009, 80021, 160001, 200003, 240007, 280001, 320009};

}  // namespace

std::uint32_t MERG_NextTableSize(std::uint32_t n) {
    for (std::uint32_t size : kTableSizes)
        if (size >= n) return size;
    return kTableSizes[std::size(kTableSizes) - 1];
}

MERG_ElementIDGenerator::MERG_ElementIDGenerator(std::uint32_t initialSize, const std::vector<std::string>& colorants,
                                                 const MERG_ComparatorSettings& settings, double loadFactor)
    : m_buckets(MERG_NextTableSize(initialSize), 0),
      m_comparator(colorants, settings),
      m_hasher(colorants, settings) {
    double limit = std::floor(loadFactor * 100.0 + 0.5);
    m_loadLimit = limit <= 0.0 ? 0u : limit >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(limit);
}

std::int32_t MERG_ElementIDGenerator::IdFor(const CPDE_Element& element) {
    // The hash list and the list of missing values are members reused from
    // call to call, and the chains are walked in place: a page of elements
    // makes no allocations here beyond the entries themselves.
    m_hasher.Hash(element, m_hashes);
    return IdFor(element, m_hashes);
}

void MERG_ElementIDGenerator::PrefetchBuckets(const MERG_HashList& hashes) const {
    for (std::uint32_t h : hashes) __builtin_prefetch(&m_buckets[MERG_HashBucket(h, BucketCount())]);
}

void MERG_ElementIDGenerator::PrefetchChains(const MERG_HashList& hashes) const {
    for (std::uint32_t h : hashes) {
        const std::int32_t position = m_buckets[MERG_HashBucket(h, BucketCount())];
        if (position != 0) __builtin_prefetch(&EntryOf(position));
    }
}

std::int32_t MERG_ElementIDGenerator::IdFor(const CPDE_Element& element, const MERG_HashList& hashes) {
    // The registered elements that share a hash value with this one are
    // compared in the order of their identifiers, and the first equal one
    // gives the identifier: the smallest of the equal ones, whatever the
    // order of the chains, with no element compared twice.
    const std::int32_t none = std::numeric_limits<std::int32_t>::max();
    std::int32_t n = none;
    std::vector<std::uint32_t>& missing = m_missing;
    std::vector<std::int32_t>& candidates = m_candidates;
    missing.clear();
    candidates.clear();
    for (std::uint32_t h : hashes) {
        bool found = false;
        const std::uint32_t bucket = MERG_HashBucket(h, BucketCount());
        for (std::int32_t position = m_buckets[bucket]; position != 0; position = EntryOf(position).next) {
            const MERG_ElementIDEntry& entry = EntryOf(position);
            if (entry.hash != h) continue;
            found = true;
            candidates.push_back(entry.id);
        }
        if (!found) missing.push_back(h);
    }
    if (candidates.size() > 1) {
        std::sort(candidates.begin(), candidates.end());
        candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    }
    for (std::int32_t id : candidates) {
        if (m_comparator.Compare(m_elements[static_cast<std::size_t>(id - 1)], element) == 0) {
            n = id;
            break;
        }
    }
    if (n == none) {
        Add(element);
        n = Count();
        for (std::uint32_t h : hashes) Insert(n, h);
    } else {
        for (std::uint32_t h : missing) Insert(n, h);
    }
    if (OverLoaded()) Grow();
    return n;
}

CPDE_Element MERG_ElementIDGenerator::ElementAt(std::int32_t id) const {
    if (id < 1 || id > Count()) return CPDE_Element();
    return m_elements[static_cast<std::size_t>(id - 1)];
}

void MERG_ElementIDGenerator::Add(const CPDE_Element& element) { m_elements.push_back(element); }

std::vector<std::int32_t> MERG_ElementIDGenerator::FindEntries(std::uint32_t hash) const {
    std::vector<std::int32_t> found;
    std::uint32_t bucket = MERG_HashBucket(hash, BucketCount());
    for (std::int32_t position = m_buckets[bucket]; position != 0; position = EntryOf(position).next)
        if (EntryOf(position).hash == hash) found.push_back(position);
    return found;
}

void MERG_ElementIDGenerator::Insert(std::int32_t id, std::uint32_t hash) {
    MERG_ElementIDEntry entry;
    entry.id = id;
    entry.hash = hash;
    m_entries.push_back(entry);
    Link(static_cast<std::int32_t>(m_entries.size()));
}

void MERG_ElementIDGenerator::Link(std::int32_t position) {
    // The entry goes to the front of its bucket's chain: a look-up visits
    // every entry of the chain whatever their order, so linking costs no
    // walk (which on a large table is a wait on memory per entry passed).
    MERG_ElementIDEntry& entry = EntryOf(position);
    std::int32_t& head = m_buckets[MERG_HashBucket(entry.hash, BucketCount())];
    if (head == 0) ++m_usedBuckets;
    entry.next = head;
    head = position;
}

std::int32_t MERG_ElementIDGenerator::LongestChain() const {
    std::int32_t longest = 0;
    for (std::int32_t first : m_buckets) {
        std::int32_t length = 0;
        for (std::int32_t position = first; position != 0; position = EntryOf(position).next) ++length;
        if (length > longest) longest = length;
    }
    return longest;
}

bool MERG_ElementIDGenerator::OverLoaded() const {
    std::uint32_t hundredth = BucketCount() / 100u;
    if (hundredth == 0) return false;
    return static_cast<std::uint32_t>(m_usedBuckets) / hundredth > m_loadLimit;
}

void MERG_ElementIDGenerator::Grow() {
    for (;;) {
        std::uint32_t size = MERG_NextTableSize(BucketCount() + 1);
        if (size == BucketCount()) {
            GLIB_TRACE(GLIB_TRACE_WARNING,
                       "A request to grow a MERG_ElementIDGenerator's table failed because the table is already "
                           << size << "entries long.");
            return;
        }
        m_buckets.assign(size, 0);
        m_usedBuckets = 0;
        for (std::size_t i = 0; i < m_entries.size(); ++i) Link(static_cast<std::int32_t>(i + 1));
        if (!OverLoaded()) return;
    }
}

std::int32_t MERG_ElementIDGenerator::IdOf(const MERG_ElementIDEntry& entry) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (&m_entries[i] == &entry) return static_cast<std::int32_t>(i + 1);
    return 0;
}

