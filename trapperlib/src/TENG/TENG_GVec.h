#pragma once
// The trap engine's one container: a table of fixed-size plain records,
// addressed by index, that grows by a step which may double up to a cap.
// Entries are raw bytes: the table copies them byte for byte and never
// constructs or destroys them. An optional undo log keeps the bytes of
// entries changed after a checkpoint so that a run of changes can be
// rolled back.
#include <cstdint>
#include <cstring>
#include <type_traits>

class TENG_GVec {
public:
    TENG_GVec() = default;
    TENG_GVec(const TENG_GVec&) = delete;
    TENG_GVec& operator=(const TENG_GVec&) = delete;
    ~TENG_GVec();

    // Sets the layout; storage for initialCount entries. Throws
    // GLIB_BadAllocException when that storage cannot be had (the table is
    // then without storage and with allocated 0).
    void Init(int elementSize, int initialCount, int doubling, int maxBytes);
    // As Init, first freeing the storage held; the undo log stays.
    void Reinit(int elementSize, int initialCount, int doubling, int maxBytes);
    // Adds the grow step to the allocation; throws GLIB_BadAllocException and
    // keeps the table as it was when storage cannot be had.
    void Grow();
    void Free();
    void Reset();
    // Count 0; the storage stays for the next use while it holds at most
    // keepBytes (a table reused call after call then need not grow again),
    // otherwise as Reset. The old entries are given up: a growth before the
    // next append takes fresh storage without copying them.
    void Empty(std::size_t keepBytes);
    // Gives back the storage beyond count (never below the initial count, nor below
    // a checkpoint); the grow step starts again from the initial count or an eighth
    // of the entries.
    void Trim();
    // Fresh storage of the initial count without freeing the old one, which
    // another table owns now.
    void Renew();
    void HandOver(TENG_GVec& target);
    // Exchanges everything, storage, layout, count and undo log, with another table.
    void Swap(TENG_GVec& other) noexcept;
    void CopyTo(TENG_GVec& target) const;
    void Shift(int i, int n);

    void Checkpoint(int logCapacity);
    void SaveEntry(int i);
    void Rollback();
    int LogCount() const;
    // The checkpoint count, and the logged entry indices sorted and unique.
    void ChangedEntries(int* checkpointCount, int* indices, int* count) const;

    // Growth for one more entry, then a pointer to the new (uninitialised)
    // entry at index count, whose count is taken.
    void* AppendRaw() {
        if (count >= m_allocated) return AppendGrowing();
        m_given_up = false;
        return EntryRaw(count++);
    }
    template <class T>
    T& Append(const T& value) {
        static_assert(std::is_trivially_copyable_v<T>);
        void* p = AppendRaw();
        std::memcpy(p, &value, sizeof(T));
        return *static_cast<T*>(p);
    }
    // Makes room for at least n entries beyond count.
    void Reserve(int n);
    // As Reserve, but where the table has to grow it takes room for exactly n
    // entries beyond count (the grow step goes on as after Reserve): for a table
    // filled once up to a bound known beforehand, which the step would overshoot
    // by up to the step itself.
    void ReserveExact(int n);

    template <class T>
    T& At(int i) {
        return reinterpret_cast<T*>(m_data)[i];
    }
    template <class T>
    const T& At(int i) const {
        return reinterpret_cast<const T*>(m_data)[i];
    }
    template <class T>
    T* Data() {
        return reinterpret_cast<T*>(m_data);
    }
    template <class T>
    const T* Data() const {
        return reinterpret_cast<const T*>(m_data);
    }
    void* EntryRaw(int i) { return m_data + static_cast<std::size_t>(i) * static_cast<std::size_t>(m_elementSize); }

    bool HasStorage() const { return m_data != nullptr; }
    int ElementSize() const { return m_elementSize; }
    int Allocated() const { return m_allocated; }
    int GrowStep() const { return m_growStep; }
    int InitialCount() const { return m_initialCount; }
    int StepCap() const { return m_stepCap; }
    int Doubling() const { return m_doubling; }
    int CheckpointCount() const { return m_checkpointCount; }
    const TENG_GVec* UndoLog() const { return m_undo; }

    // Entries in use; code appends through AppendRaw or sets count itself.
    int count = 0;

private:
    void SetLayout(int elementSize, int initialCount, int doubling, int maxBytes);
    // AppendRaw when the table is full.
    void* AppendGrowing();
    // Resizes the storage to n entries; false when the heap refuses.
    bool ResizeTo(int n);
    // As ResizeTo to a larger n, for a table whose entries are given up.
    bool RenewTo(int n);
    // Reserve, with the allocation cut down to count + n when exact.
    void ReserveRoom(int n, bool exact);

    unsigned char* m_data = nullptr;
    int m_elementSize = 0;
    int m_allocated = 0;
    int m_growStep = 0;
    int m_initialCount = 0;
    int m_stepCap = 999999999;
    int m_doubling = 0;
    int m_checkpointCount = 0;
    TENG_GVec* m_undo = nullptr;
    // Set by Empty until the next append: the storage holds no entry anyone keeps.
    bool m_given_up = false;
};
