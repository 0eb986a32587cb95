#include "MERG/MERG_ElementIDGenerator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr std::uint32_t kTableSizes[] = {5003, 10007, 20011, 40009, 80021, 160001, 200003, 240007, 280001, 320009};

// Linear probing reads ever longer runs as the table fills: past nine
// tenths the table counts as overloaded whatever its limit.
constexpr std::uint32_t kMostLoad = 90;

}  // namespace

std::uint32_t MERG_NextTableSize(std::uint32_t n) {
    for (std::uint32_t size : kTableSizes)
        if (size >= n) return size;
    return kTableSizes[std::size(kTableSizes) - 1];
}

MERG_ElementIDGenerator::Slots::Slots(std::size_t n) : m_size(n) {
    const std::size_t block = kBlockMask + 1;
    for (std::size_t first = 0; first < n; first += block)
        m_blocks.push_back(std::make_unique<Slot[]>(n - first < block ? n - first : block));
}

MERG_ElementIDGenerator::MERG_ElementIDGenerator(std::uint32_t initialSize, const std::vector<std::string>& colorants,
                                                 const MERG_ComparatorSettings& settings, double loadFactor)
    : m_slots(MERG_NextTableSize(initialSize)),
      m_comparator(colorants, settings),
      m_hasher(colorants, settings) {
    double limit = std::floor(loadFactor * 100.0 + 0.5);
    m_loadLimit = limit <= 0.0 ? 0u : limit >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(limit);
    SetGrowthPoint();
}

std::int32_t MERG_ElementIDGenerator::IdFor(const CPDE_Element& element) {
    // The hash list and the lists of missing values and candidates are
    // members reused from call to call: a page of elements makes no
    // allocations here beyond the kept elements and the table's growth.
    m_hasher.Hash(element, m_hashes);
    return IdFor(element, m_hashes);
}

std::uint32_t MERG_ElementIDGenerator::HomeOf(std::uint32_t hash) const {
    // The hasher's values are largely sums of table constants and lie close
    // together: they are mixed before they pick a slot, so that the runs
    // stay short under linear probing.
    std::uint32_t h = hash;
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return static_cast<std::uint32_t>((static_cast<std::uint64_t>(h) * m_slots.size()) >> 32);
}

void MERG_ElementIDGenerator::PrefetchBuckets(const MERG_HashList& hashes) const {
    for (std::uint32_t h : hashes) __builtin_prefetch(&m_slots[HomeOf(h)]);
}

void MERG_ElementIDGenerator::PrefetchChains(const MERG_HashList& hashes) const {
    // A run that starts near the end of its cache line goes on in the next.
    constexpr std::uint32_t kAhead = 64 / sizeof(Slot) / 2;
    for (std::uint32_t h : hashes) {
        const std::uint32_t home = HomeOf(h) + kAhead;
        __builtin_prefetch(&m_slots[home < m_slots.size() ? home : home - m_slots.size()]);
    }
}

std::int32_t MERG_ElementIDGenerator::IdFor(const CPDE_Element& element, const MERG_HashList& hashes) {
    // The registered elements that share a hash value with this one are
    // compared in the order of their identifiers, and the first equal one
    // gives the identifier: the smallest of the equal ones, whatever the
    // order of the slots, with no element compared twice.
    const std::int32_t none = std::numeric_limits<std::int32_t>::max();
    std::int32_t n = none;
    std::vector<std::uint32_t>& missing = m_missing;
    std::vector<std::int32_t>& candidates = m_candidates;
    missing.clear();
    candidates.clear();
    const std::size_t size = m_slots.size();
    for (std::uint32_t h : hashes) {
        bool found = false;
        for (std::size_t i = HomeOf(h); m_slots[i].id != 0; i = i + 1 == size ? 0 : i + 1) {
            if (m_slots[i].hash != h) continue;
            found = true;
            candidates.push_back(m_slots[i].id);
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
    const MERG_HashList& entered = n == none ? hashes : missing;
    if (n == none) {
        Add(element);
        n = Count();
    }
    while (!Fits(entered.size())) Rebuild(NextSize(BucketCount()));
    for (std::uint32_t h : entered) Place(n, h);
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
    const std::size_t size = m_slots.size();
    for (std::size_t i = HomeOf(hash); m_slots[i].id != 0; i = i + 1 == size ? 0 : i + 1)
        if (m_slots[i].hash == hash) found.push_back(static_cast<std::int32_t>(i + 1));
    return found;
}

void MERG_ElementIDGenerator::Insert(std::int32_t id, std::uint32_t hash) {
    while (!Fits(1)) Rebuild(NextSize(BucketCount()));
    Place(id, hash);
}

void MERG_ElementIDGenerator::Place(std::int32_t id, std::uint32_t hash) {
    // The pair goes to the first free slot of its run: a look-up reads the
    // whole run whatever the order of its pairs.
    const std::size_t size = m_slots.size();
    std::size_t i = HomeOf(hash);
    while (m_slots[i].id != 0) i = i + 1 == size ? 0 : i + 1;
    m_slots[i].hash = hash;
    m_slots[i].id = id;
    ++m_used;
}

std::int32_t MERG_ElementIDGenerator::LongestChain() const {
    // Runs are walked from a free slot, so that a run across the end of the
    // table counts once.
    const std::size_t size = m_slots.size();
    std::size_t start = 0;
    while (start < size && m_slots[start].id != 0) ++start;
    if (start == size) return static_cast<std::int32_t>(size);
    std::int32_t longest = 0, length = 0;
    for (std::size_t k = 1; k <= size; ++k) {
        const std::size_t i = (start + k) % size;
        length = m_slots[i].id != 0 ? length + 1 : 0;
        if (length > longest) longest = length;
    }
    return longest;
}

bool MERG_ElementIDGenerator::OverLoaded() const { return m_used >= m_growAt; }

void MERG_ElementIDGenerator::SetGrowthPoint() {
    // OverLoadedAt(size) without a division per look-up: used / hundredth >
    // limit exactly when used >= (limit + 1) * hundredth.
    const std::uint64_t hundredth = BucketCount() / 100u;
    const std::uint64_t limit = m_loadLimit < kMostLoad ? m_loadLimit : kMostLoad;
    m_growAt = hundredth == 0 ? std::numeric_limits<std::size_t>::max()
                              : static_cast<std::size_t>((limit + 1u) * hundredth);
}

bool MERG_ElementIDGenerator::OverLoadedAt(std::uint32_t size) const {
    const std::uint32_t hundredth = size / 100u;
    if (hundredth == 0) return false;
    const std::uint32_t limit = m_loadLimit < kMostLoad ? m_loadLimit : kMostLoad;
    return m_used / hundredth > limit;
}

bool MERG_ElementIDGenerator::Fits(std::size_t n) const {
    return (static_cast<std::uint64_t>(m_used) + n) * 10u <= static_cast<std::uint64_t>(m_slots.size()) * 9u;
}

std::uint32_t MERG_ElementIDGenerator::NextSize(std::uint32_t size) {
    // At least twice the size: every growth builds the table anew in fresh
    // memory, so small steps would cost more than they save.
    const std::uint64_t twice = static_cast<std::uint64_t>(size) * 2u;
    const std::uint32_t listed = twice <= kTableSizes[std::size(kTableSizes) - 1]
                                     ? MERG_NextTableSize(static_cast<std::uint32_t>(twice))
                                     : 0u;
    if (listed > size) return listed;
    if (size > (std::numeric_limits<std::uint32_t>::max() - 1u) / 2u) throw std::bad_alloc();
    return size * 2u + 1u;
}

void MERG_ElementIDGenerator::Grow() {
    // Up the list of sizes; past its end the table doubles only while more
    // than half full, so that a limit of 0 cannot grow it without end.
    std::uint32_t size = BucketCount();
    do {
        const std::uint32_t next = NextSize(size);
        if (next > kTableSizes[std::size(kTableSizes) - 1] && static_cast<std::uint64_t>(m_used) * 2u < size) break;
        size = next;
    } while (OverLoadedAt(size));
    if (size != BucketCount()) Rebuild(size);
}

void MERG_ElementIDGenerator::Rebuild(std::uint32_t size) {
    Slots old(size);
    old.swap(m_slots);
    m_used = 0;
    SetGrowthPoint();
    for (std::size_t i = 0; i < old.size(); ++i)
        if (old[i].id != 0) Place(old[i].id, old[i].hash);
}
