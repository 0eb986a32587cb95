#pragma once
// Storage for the work lists of one step of the analysis (the labels, the output),
// one block handed out in order. A small step otherwise takes and gives back a block
// of the pool or the heap for every list it keeps, which costs more than the step's
// own work; with the arena it takes none once the block is kept. A list given back
// while it is the last one handed out frees its room for the next; a list that finds
// no room left comes from the work allocator as usual. Steps that run one inside the
// other each have an arena of their own (the inner one's block is not kept).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "TENG/TENG_KeptVector.h"
#include "TENG/TENG_Positions.h"

struct TENG_CallArenaTag {};

class TENG_CallArena {
public:
    static constexpr std::size_t kAlign = 16;
    // The most bytes an arena is made for; its block is kept from one step to the next.
    static constexpr std::size_t kMostBytes = std::size_t{64} << 10;

    // Room for at least `bytes` bytes of lists (none for 0 or more than kMostBytes): the
    // block kept from an earlier step when it is large enough, else a new one.
    explicit TENG_CallArena(std::size_t bytes) {
        const std::size_t units = (bytes + kAlign - 1) / kAlign;
        if (units == 0 || bytes > kMostBytes) return;
        Block& b = *m_block;
        b.resize(std::max(units, b.capacity()));
        m_base = b.data();
        m_end = b.size();
    }
    TENG_CallArena(const TENG_CallArena&) = delete;
    TENG_CallArena& operator=(const TENG_CallArena&) = delete;

    // Room for `bytes` bytes, aligned to kAlign; nullptr when the arena has none left.
    void* Take(std::size_t bytes) {
        const std::size_t units = (bytes + kAlign - 1) / kAlign;
        if (units > m_end - m_used) return nullptr;
        Unit* p = m_base + m_used;
        m_used += units;
        return p;
    }
    bool Owns(const void* p) const {
        const auto a = reinterpret_cast<std::uintptr_t>(p);
        return a >= reinterpret_cast<std::uintptr_t>(m_base) && a < reinterpret_cast<std::uintptr_t>(m_base + m_end);
    }
    // Gives back what Take gave for `bytes` bytes: its room is free again when nothing
    // was taken after it (else it stays taken until the arena ends).
    void Give(void* p, std::size_t bytes) {
        const std::size_t units = (bytes + kAlign - 1) / kAlign;
        if (static_cast<Unit*>(p) + units == m_base + m_used) m_used -= units;
    }

    // A list's storage of `bytes` bytes: from the arena (when there is one) while it has
    // room, else from the work allocator. Out of line, as Free: every
    // list of a step calls them, and each call is then a call rather than the whole of
    // both ways.
    static void* Allocate(TENG_CallArena* arena, std::size_t bytes);
    // Gives back the storage of Allocate(arena, bytes).
    static void Free(TENG_CallArena* arena, void* p, std::size_t bytes) noexcept;

private:
    struct alignas(kAlign) Unit {
        // Left as it is: room, written by the lists made in it.
        Unit() {}  // NOLINT(modernize-use-equals-default)
        unsigned char bytes[kAlign];
    };
    // In the pool: a first call finds its regions in memory already (a block of the
    // heap of this size takes the long way through the heap's own lists).
    using Block = TENG_PoolVector<Unit>;
    TENG_KeptVector<Unit, TENG_CallArenaTag, kMostBytes, Block> m_block;
    Unit* m_base = nullptr;
    std::size_t m_end = 0;   // units
    std::size_t m_used = 0;  // units
};

// A standard allocator over an arena (none: the work allocator alone). Lists of one
// arena may swap and move their storage between them.
template <class T>
struct TENG_ArenaAllocator {
    static_assert(alignof(T) <= TENG_CallArena::kAlign);
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    TENG_CallArena* arena = nullptr;
    TENG_ArenaAllocator() noexcept = default;
    explicit TENG_ArenaAllocator(TENG_CallArena* a) noexcept : arena(a) {}
    template <class U>
    TENG_ArenaAllocator(const TENG_ArenaAllocator<U>& o) noexcept : arena(o.arena) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(TENG_CallArena::Allocate(arena, n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { TENG_CallArena::Free(arena, p, n * sizeof(T)); }
    template <class U>
    bool operator==(const TENG_ArenaAllocator<U>& o) const noexcept {
        return arena == o.arena;
    }
    template <class U>
    bool operator!=(const TENG_ArenaAllocator<U>& o) const noexcept {
        return arena != o.arena;
    }
};

template <class T>
using TENG_ArenaVector = std::vector<T, TENG_ArenaAllocator<T>>;

// As TENG_ArenaAllocator, with the entries a list makes room for left unset.
template <class T>
using TENG_ArenaUnsetAllocator = TENG_UnsetAllocator<T, TENG_ArenaAllocator>;

template <class T>
using TENG_ArenaUnsetVector = std::vector<T, TENG_ArenaUnsetAllocator<T>>;
