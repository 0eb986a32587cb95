#pragma once
// Scratch vectors that keep their storage from one call of the analysis to the
// next. The simplifier runs many small analyses one after another (the batch
// driver alone runs one per batch and per merge); a work list made afresh each
// time takes fresh heap pages each time, while a kept one is already in memory.
#include <cstddef>
#include <utility>
#include <vector>

#include "TENG/TENG_BlockPool.h"

// Lends the kept vector of one kind (Tag) to a scope, empty, and takes it back at
// the end of the scope, unless it grew beyond keepBytes. A nested scope of the same
// kind finds nothing kept and works with a vector of its own.
inline constexpr std::size_t TENG_kKeptVectorBytes = std::size_t{1} << 22;

template <class T, class Tag, std::size_t keepBytes = TENG_kKeptVectorBytes, class Vector = std::vector<T>>
class TENG_KeptVector {
public:
    static constexpr std::size_t kKeepBytes = keepBytes;
    TENG_KeptVector() {
        m_v.swap(Kept());
        m_v.clear();
    }
    ~TENG_KeptVector() {
        m_v.clear();
        if (m_v.capacity() * sizeof(T) <= keepBytes) m_v.swap(Kept());
    }
    TENG_KeptVector(const TENG_KeptVector&) = delete;
    TENG_KeptVector& operator=(const TENG_KeptVector&) = delete;

    Vector& operator*() { return m_v; }
    Vector* operator->() { return &m_v; }

private:
    static Vector& Kept() {
        static Vector kept;
        return kept;
    }
    Vector m_v;
};

// A kept vector whose storage comes from the engine's block pool. It keeps no
// more than a block of a region: storage of whole spans, given back, serves the
// stages after its scope in the same analysis (kept, it would sit unused beside
// their tables), and the next analysis finds the spans in memory all the same.
inline constexpr std::size_t TENG_kKeptPoolVectorBytes = TENG_BlockPool::kLargest - 16;
template <class T, class Tag, std::size_t keepBytes = TENG_kKeptPoolVectorBytes>
using TENG_KeptPoolVector = TENG_KeptVector<T, Tag, keepBytes, TENG_PoolVector<T>>;
