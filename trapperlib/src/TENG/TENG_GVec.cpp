/*
 * Keeps a growable block of raw fixed-size records and an optional log that can undo changes to
 * them. Appending and reserving take storage through ResizeTo, which keeps the old bytes, or
 * through RenewTo when Empty has given the entries up; the grow step then decides how far the next
 * growth goes. The allocation helpers change only the storage pointer, so their callers must bring
 * the allocated count into line. The log is itself a table of this kind, filled by SaveEntry after
 * a Checkpoint and replayed by Rollback. Growth may move the storage, so entry pointers do not
 * outlive it.
 */
#include "TENG/TENG_GVec.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

#include "GLIB/GLIB_Exception.h"
#include "TENG/TENG_TraceSources.h"

namespace {

// Used for the size given to the allocation exceptions: a size too large for unsigned is reported
// as the largest unsigned value instead of wrapping to a small one.
unsigned ClampBytes(std::size_t bytes) {
    return bytes > std::numeric_limits<unsigned>::max() ? std::numeric_limits<unsigned>::max()
                                                         : static_cast<unsigned>(bytes);
}
}  // namespace

TENG_GVec::~TENG_GVec() {
    std::free(m_data);
    delete m_undo;
}

void TENG_GVec::SetLayout(int elementSize, int initialCount, int doubling, int maxBytes) {
    count = 0;
    m_elementSize = elementSize;
    m_initialCount = initialCount;
    m_growStep = initialCount;
    m_doubling = doubling;
    // The cap bounds the grow step, not the table: 4096 bytes with 24-byte entries let a doubling
    // step reach 170 entries, and growth goes on by 170 from there.
    m_stepCap = (maxBytes <= 0 || elementSize <= 0) ? 999999999 : maxBytes / elementSize;
    if (m_stepCap < 1) m_stepCap = 1;
}

bool TENG_GVec::ResizeTo(int n) {
    if (n <= 0) {
        std::free(m_data);
        m_data = nullptr;
        return true;
    }
    const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(m_elementSize);
    // Dividing the product back finds a multiplication that wrapped; the element size is tested
    // first, so the division never meets zero.
    if (m_elementSize <= 0 || bytes / static_cast<std::size_t>(m_elementSize) != static_cast<std::size_t>(n))
        return false;
    // A refused realloc leaves the old block valid, and m_data is replaced only on success, so the
    // table keeps its entries on failure.
    void* p = std::realloc(m_data, bytes);
    if (!p) return false;
    m_data = static_cast<unsigned char*>(p);
    return true;
}

bool TENG_GVec::RenewTo(int n) {
    // Nothing to keep: fresh storage instead of a reallocation, which would copy
    // (and so bring into memory) every byte of the old storage.
    const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(m_elementSize);
    if (n <= 0 || m_elementSize <= 0 || bytes / static_cast<std::size_t>(m_elementSize) != static_cast<std::size_t>(n))
        return false;
    // The new block is taken before the old one is freed: a refusal leaves the table as it was, at
    // the price of holding both for a moment.
    void* p = std::malloc(bytes);
    if (!p) return false;
    std::free(m_data);
    m_data = static_cast<unsigned char*>(p);
    return true;
}

void TENG_GVec::Init(int elementSize, int initialCount, int doubling, int maxBytes) {
    SetLayout(elementSize, initialCount, doubling, maxBytes);
    m_allocated = 0;
    m_checkpointCount = 0;
    if (initialCount > 0) {
        if (!ResizeTo(initialCount))
            throw GLIB_BadAllocException(
                ClampBytes(static_cast<std::size_t>(initialCount) * static_cast<std::size_t>(std::max(elementSize, 0))),
                TENG_kTraceSourceGVec, __LINE__);
        m_allocated = initialCount;
    }
}

void TENG_GVec::Reinit(int elementSize, int initialCount, int doubling, int maxBytes) {
    // Freed first so that Init allocates from a null pointer; a realloc would carry over old
    // entries that mean nothing in the new layout.
    std::free(m_data);
    m_data = nullptr;
    m_allocated = 0;
    Init(elementSize, initialCount, doubling, maxBytes);
}

void TENG_GVec::Grow() {
    if (m_growStep <= 0) return;
    const long long want = static_cast<long long>(m_allocated) + m_growStep;
    // The old bytes may be dropped only if nobody can still want them: count is tested because
    // code may set it without clearing the flag, and the checkpoint because Rollback relies on
    // entries that were never logged.
    const bool givenUp = m_given_up && count == 0 && m_checkpointCount == 0 && m_data;
    if (want > std::numeric_limits<int>::max() ||
        !(givenUp ? RenewTo(static_cast<int>(want)) : ResizeTo(static_cast<int>(want)))) {
        throw GLIB_BadAllocException(
            ClampBytes(static_cast<std::size_t>(want) * static_cast<std::size_t>(std::max(m_elementSize, 0))), TENG_kTraceSourceGVec,
            __LINE__);
    }
    m_given_up = false;
    const bool wasEmpty = m_allocated == 0;
    m_allocated = static_cast<int>(want);
    // The first growth from nothing leaves the step alone, so a freed table passes through the
    // same sizes as a fresh one: with an initial count of 8 and doubling, 8, 16, 32, 64.
    if (!wasEmpty && m_doubling) {
        const long long next = 2LL * m_growStep;
        m_growStep = static_cast<int>(std::min<long long>(next, m_stepCap));
    }
}

void TENG_GVec::Free() {
    count = 0;
    if (m_data) {
        std::free(m_data);
        m_data = nullptr;
        m_allocated = 0;
        m_growStep = m_initialCount;
    }
}

void TENG_GVec::Reset() {
    count = 0;
    // The storage is resized only when it differs from the initial count, so resetting a table
    // that never grew costs no heap call.
    if (m_allocated != m_initialCount) {
        if (!ResizeTo(m_initialCount)) {
            // Shrinking cannot fail in practice; a refused growth keeps what is held.
            m_growStep = m_initialCount;
            return;
        }
        m_allocated = std::max(m_initialCount, 0);
    }
    m_growStep = m_initialCount;
}

void TENG_GVec::Empty(std::size_t keepBytes) {
    if (static_cast<std::size_t>(m_allocated) * static_cast<std::size_t>(std::max(m_elementSize, 0)) > keepBytes)
        Reset();
    count = 0;
    // Set last, since it must hold for whichever storage remains; AppendRaw or Grow clears it.
    m_given_up = true;
}

void TENG_GVec::Trim() {
    // The checkpoint counts too, because Rollback raises count back to it and expects the unlogged
    // entries below it still in place.
    const int keep = std::max({count, m_initialCount, m_checkpointCount, 0});
    if (m_allocated <= keep) return;
    // Shrinking keeps the leading entries and cannot fail in practice; where it
    // does, the table keeps what it holds.
    if (!ResizeTo(keep)) return;
    m_allocated = keep;
    // With 1000 entries kept and an initial count of 16 the step becomes 125, so one more append
    // grows the table to 1125 rather than by the large step reached before.
    m_growStep = std::max(m_initialCount, keep / 8);
}

void TENG_GVec::Swap(TENG_GVec& other) noexcept {
    std::swap(count, other.count);
    std::swap(m_data, other.m_data);
    std::swap(m_elementSize, other.m_elementSize);
    std::swap(m_allocated, other.m_allocated);
    std::swap(m_growStep, other.m_growStep);
    std::swap(m_initialCount, other.m_initialCount);
    std::swap(m_stepCap, other.m_stepCap);
    std::swap(m_doubling, other.m_doubling);
    std::swap(m_checkpointCount, other.m_checkpointCount);
    std::swap(m_undo, other.m_undo);
    std::swap(m_given_up, other.m_given_up);
}

void TENG_GVec::Renew() {
    count = 0;
    m_growStep = m_initialCount;
    // The pointer must be null before ResizeTo: realloc on the old one would take back the block
    // that now belongs to the other table.
    m_data = nullptr;
    m_allocated = 0;
    if (m_initialCount > 0) {
        if (!ResizeTo(m_initialCount))
            throw GLIB_BadAllocException(
                ClampBytes(static_cast<std::size_t>(m_initialCount) * static_cast<std::size_t>(m_elementSize)),
                TENG_kTraceSourceGVec, __LINE__);
        m_allocated = m_initialCount;
    }
}

// The target must be another table, as its storage is freed first. It takes the block, count and
// checkpoint count but keeps its own grow settings and undo log. Should Renew throw, the target
// already owns the entries and this table is empty.
void TENG_GVec::HandOver(TENG_GVec& target) {
    std::free(target.m_data);
    target.count = count;
    target.m_data = m_data;
    target.m_elementSize = m_elementSize;
    target.m_allocated = m_allocated;
    target.m_checkpointCount = m_checkpointCount;
    Renew();
}

void TENG_GVec::CopyTo(TENG_GVec& target) const {
    if (&target == this) return;
    // Storage that is large enough and has the same layout is reused, which spares the heap call
    // when the same table is copied repeatedly.
    const bool compatible = target.m_allocated >= count && target.m_elementSize == m_elementSize &&
                            target.m_initialCount == m_initialCount && target.m_doubling == m_doubling &&
                            target.m_stepCap == m_stepCap && (target.m_data || count == 0);
    if (!compatible) {
        unsigned char* fresh = nullptr;
        if (m_allocated > 0) {
            const std::size_t bytes = static_cast<std::size_t>(m_allocated) * static_cast<std::size_t>(m_elementSize);
            fresh = static_cast<unsigned char*>(std::malloc(bytes));
            if (!fresh) throw GLIB_BadAllocException(ClampBytes(bytes), TENG_kTraceSourceGVec, __LINE__);
        }
        // Reached only after the new block was obtained, so a refused allocation leaves the target
        // untouched.
        std::free(target.m_data);
        target.m_data = fresh;
        target.m_elementSize = m_elementSize;
        target.m_allocated = m_allocated;
        target.m_growStep = m_growStep;
        target.m_initialCount = m_initialCount;
        target.m_stepCap = m_stepCap;
        target.m_doubling = m_doubling;
        target.m_checkpointCount = m_checkpointCount;
    }
    target.count = count;
    if (count > 0)
        std::memcpy(target.m_data, m_data, static_cast<std::size_t>(count) * static_cast<std::size_t>(m_elementSize));
}

void* TENG_GVec::AppendGrowing() {
    // Grow does nothing with a step of 0, and the entry returned below would then lie past the
    // storage; a step of at least 1 rules that out.
    if (m_growStep <= 0) m_growStep = std::max(m_initialCount, 1);
    Grow();
    return EntryRaw(count++);
}

void TENG_GVec::Reserve(int n) { ReserveRoom(n, false); }

void TENG_GVec::ReserveExact(int n) { ReserveRoom(n, true); }

void TENG_GVec::ReserveRoom(int n, bool exact) {
    if (m_allocated - count >= n) return;
    if (m_growStep <= 0) m_growStep = std::max(m_initialCount, 1);
    // The allocation and grow step that growing step by step would reach, taken
    // in one allocation: the steps in between would each copy the whole table.
    long long want = m_allocated;
    // Follows Grow's rule without allocating: with 8 of 8 entries used, a step of 8, doubling and
    // n = 30, want runs 16, 32, 64, as 32 leaves room for only 24.
    long long step = m_growStep;
    bool empty = m_allocated == 0;
    while (want - count < n) {
        want += step;
        if (want > std::numeric_limits<int>::max())
            throw GLIB_BadAllocException(
                ClampBytes(static_cast<std::size_t>(want) * static_cast<std::size_t>(std::max(m_elementSize, 0))),
                TENG_kTraceSourceGVec, __LINE__);
        if (!empty && m_doubling) step = std::min<long long>(2 * step, m_stepCap);
        empty = false;
    }
    // Cannot overflow, since the loop ended with want at or above count + n; in the example above
    // it takes 38 entries instead of 64.
    if (exact) want = static_cast<long long>(count) + n;
    const bool givenUp = m_given_up && count == 0 && m_checkpointCount == 0 && m_data;
    if (!(givenUp ? RenewTo(static_cast<int>(want)) : ResizeTo(static_cast<int>(want))))
        throw GLIB_BadAllocException(
            ClampBytes(static_cast<std::size_t>(want) * static_cast<std::size_t>(std::max(m_elementSize, 0))),
            TENG_kTraceSourceGVec, __LINE__);
    m_allocated = static_cast<int>(want);
    m_growStep = static_cast<int>(step);
}

// A positive n opens a gap of n entries at i, a negative one removes the -n entries just before i,
// so i must be at least -n then. The gap keeps its old bytes until the caller fills it, and
// nothing is written to the undo log.
void TENG_GVec::Shift(int i, int n) {
    if (n == 0) return;
    const std::size_t es = static_cast<std::size_t>(m_elementSize);
    if (n > 0) {
        for (int j = 0; j < n; ++j) AppendRaw();
        // count already includes the new entries: from 5 entries, i = 2 and n = 3 give count 8,
        // and the 3 entries 2 to 4 move to 5 to 7. The ranges may overlap, hence memmove.
        const int moved = count - n - i;
        if (moved > 0)
            std::memmove(m_data + static_cast<std::size_t>(i + n) * es, m_data + static_cast<std::size_t>(i) * es,
                         static_cast<std::size_t>(moved) * es);
    } else {
        const int m = -n;
        const int moved = count - i;
        if (moved > 0)
            std::memmove(m_data + static_cast<std::size_t>(i - m) * es, m_data + static_cast<std::size_t>(i) * es,
                         static_cast<std::size_t>(moved) * es);
        count -= m;
    }
}

// Starts a new log and drops the previous one, so only the latest checkpoint can be rolled back
// to. Each log record is a 4-byte index followed by the entry's bytes.
void TENG_GVec::Checkpoint(int logCapacity) {
    m_checkpointCount = count;
    const int entry = m_elementSize + 4;
    if (!m_undo) {
        m_undo = new TENG_GVec;
        m_undo->Init(entry, logCapacity, 1, 0);
    } else if (m_undo->m_initialCount != logCapacity || m_undo->m_elementSize != entry) {
        m_undo->Reinit(entry, logCapacity, 1, 0);
    } else {
        m_undo->count = 0;
    }
}

// Must be called before the entry is changed. Entries at or above the checkpoint need no record,
// because Rollback cuts them off by restoring count; an entry saved twice gets two records.
void TENG_GVec::SaveEntry(int i) {
    if (!m_undo || i >= m_checkpointCount || i >= count || i < 0) return;
    unsigned char* rec = static_cast<unsigned char*>(m_undo->AppendRaw());
    const std::int32_t idx = i;
    std::memcpy(rec, &idx, 4);
    std::memcpy(rec + 4, EntryRaw(i), static_cast<std::size_t>(m_elementSize));
}

void TENG_GVec::Rollback() {
    const int c = m_checkpointCount;
    // The table may have been freed or reset below the checkpoint since; the storage has to reach
    // it again before records are written back.
    while (m_allocated < c) {
        if (m_growStep <= 0) m_growStep = std::max(m_initialCount, 1);
        Grow();
    }
    if (m_undo) {
        // Newest first, so that the oldest record of an entry wins: saved as A, changed to B,
        // saved again and changed to C, it goes back to B and then to A, its state at the
        // checkpoint.
        for (int r = m_undo->count - 1; r >= 0; --r) {
            const unsigned char* rec = static_cast<const unsigned char*>(m_undo->EntryRaw(r));
            std::int32_t idx = 0;
            std::memcpy(&idx, rec, 4);
            if (idx >= 0 && idx < m_allocated) std::memcpy(EntryRaw(idx), rec + 4, static_cast<std::size_t>(m_elementSize));
        }
        // Only the records go; the checkpoint count stays, so later changes can be saved and
        // rolled back to the same point.
        m_undo->Reset();
    }
    count = c;
}

int TENG_GVec::LogCount() const { return m_undo ? m_undo->count : 0; }

// The caller's indices array needs room for LogCount() values, as repeats are written before they
// are removed: logged 5, 2, 5 fill three places and end as 2, 5 with *n = 2.
void TENG_GVec::ChangedEntries(int* checkpointCount, int* indices, int* n) const {
    *checkpointCount = m_checkpointCount;
    *n = 0;
    if (!m_undo || m_undo->count == 0) return;
    for (int r = 0; r < m_undo->count; ++r) {
        std::int32_t idx = 0;
        std::memcpy(&idx, m_undo->m_data + static_cast<std::size_t>(r) * static_cast<std::size_t>(m_undo->m_elementSize), 4);
        indices[r] = idx;
    }
    std::sort(indices, indices + m_undo->count);
    *n = static_cast<int>(std::unique(indices, indices + m_undo->count) - indices);
}
