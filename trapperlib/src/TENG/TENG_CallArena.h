#pragma once
// Storage for the work lists of one step of the analysis (the labels, the output):
// a monotonic memory resource whose first buffer is sized to what the step expects
// to need, so that a small step takes one block for all its lists instead of one per
// list. Storage a list gives back is reused only when the arena ends; a step that
// needs more than expected gets further buffers from the heap.
#include <algorithm>
#include <cstddef>
#include <memory_resource>
#include <new>
#include <type_traits>
#include <vector>

#include "TENG/TENG_Positions.h"

class TENG_CallArena : public std::pmr::monotonic_buffer_resource {
public:
    static constexpr std::size_t kAlign = 16;
    // The largest first buffer an arena takes at once.
    static constexpr std::size_t kMostBytes = std::size_t{64} << 10;

    // An arena whose first buffer holds `bytes` bytes of lists (at most kMostBytes).
    explicit TENG_CallArena(std::size_t bytes)
        : std::pmr::monotonic_buffer_resource(std::clamp(bytes, kAlign, kMostBytes)) {}
    // An arena whose first buffer is `buffer`, of `bytes` bytes, that the caller keeps.
    TENG_CallArena(void* buffer, std::size_t bytes) : std::pmr::monotonic_buffer_resource(buffer, bytes) {}
    TENG_CallArena(const TENG_CallArena&) = delete;
    TENG_CallArena& operator=(const TENG_CallArena&) = delete;
};

// A standard allocator over a memory resource (an arena; none: the heap). Lists of one
// arena may swap and move their storage between them.
template <class T>
struct TENG_ArenaAllocator {
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    std::pmr::memory_resource* resource = nullptr;
    TENG_ArenaAllocator() noexcept = default;
    explicit TENG_ArenaAllocator(std::pmr::memory_resource* r) noexcept : resource(r) {}
    template <class U>
    TENG_ArenaAllocator(const TENG_ArenaAllocator<U>& o) noexcept : resource(o.resource) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(Resource()->allocate(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { Resource()->deallocate(p, n * sizeof(T), alignof(T)); }
    std::pmr::memory_resource* Resource() const noexcept {
        return resource ? resource : std::pmr::new_delete_resource();
    }
    template <class U>
    bool operator==(const TENG_ArenaAllocator<U>& o) const noexcept {
        return Resource() == o.Resource();
    }
    template <class U>
    bool operator!=(const TENG_ArenaAllocator<U>& o) const noexcept {
        return !(*this == o);
    }
};

template <class T>
using TENG_ArenaVector = std::vector<T, TENG_ArenaAllocator<T>>;

// As TENG_ArenaAllocator, with the entries a list makes room for left unset.
template <class T>
using TENG_ArenaUnsetAllocator = TENG_UnsetAllocator<T, TENG_ArenaAllocator>;

template <class T>
using TENG_ArenaUnsetVector = std::vector<T, TENG_ArenaUnsetAllocator<T>>;
