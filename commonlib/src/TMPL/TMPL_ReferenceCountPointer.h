#pragma once
// A counted pointer to a heap object. The count lives in a small shared block
// of its own beside the object, or, for an object made by MakeTogether, at
// the head of the object's own allocation; the last handle destroys the
// object (through its own, possibly virtual, destructor) and frees the
// block. Counts are plain integers: handles sharing an object are used from
// one thread at a time.
#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

template <class T>
class TMPL_ReferenceCountPointer {
public:
    TMPL_ReferenceCountPointer() = default;
    // Takes ownership of object (allocated with GLIB_NEW or new); null gives
    // a handle without a block. When the block cannot be allocated the object
    // is destroyed and the failure passes on.
    explicit TMPL_ReferenceCountPointer(T* object) {
        if (!object) return;
        try {
            m_block = new (__LINE__, "TMPL_ReferenceCountPointer") Block{1, 0, object};
        } catch (...) {
            delete object;
            throw;
        }
    }
    TMPL_ReferenceCountPointer(const TMPL_ReferenceCountPointer& other) : m_block(other.m_block) { AddRef(); }

    // A new U (T or a class derived from T) made from args, with the count
    // in the same allocation: one allocation instead of two for objects
    // that are made by the hundred thousand.
    template <class U, class... Args>
    static TMPL_ReferenceCountPointer MakeTogether(Args&&... args) {
        static_assert(std::is_same_v<T, U> || (std::is_base_of_v<T, U> && std::has_virtual_destructor_v<T>),
                      "the object is destroyed as a T");
        static_assert(alignof(U) <= kObjectOffset, "the object lies right after the block");
        void* raw = ::operator new(kObjectOffset + sizeof(U), __LINE__, "TMPL_ReferenceCountPointer");
        Block* b = ::new (raw) Block{1, 1, nullptr};
        try {
            b->object = ::new (static_cast<unsigned char*>(raw) + kObjectOffset) U(std::forward<Args>(args)...);
        } catch (...) {
            ::operator delete(raw);
            throw;
        }
        TMPL_ReferenceCountPointer made;
        made.m_block = b;
        return made;
    }
    TMPL_ReferenceCountPointer& operator=(const TMPL_ReferenceCountPointer& other) {
        if (m_block == other.m_block) return *this;
        Block* keep = other.m_block;
        if (keep) Increment(keep);
        Release();
        m_block = keep;
        return *this;
    }
    ~TMPL_ReferenceCountPointer() { Release(); }

    // Drops this handle's share; harmless on a handle without a block.
    void Release() {
        Block* b = m_block;
        if (!b) return;
        m_block = nullptr;
        if (--b->count == 0) Destroy(b);
    }

    // Makes the handle own object instead (same as assigning a new handle).
    void Reset(T* object = nullptr) { *this = TMPL_ReferenceCountPointer(object); }

    T* Get() const { return m_block ? m_block->object : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool IsNull() const { return Get() == nullptr; }
    // Number of handles sharing the block; 0 without a block.
    std::uint32_t GetRefCount() const { return m_block ? m_block->count : 0; }

    // Equal when both are empty or both point to the same object.
    friend bool operator==(const TMPL_ReferenceCountPointer& a, const TMPL_ReferenceCountPointer& b) {
        return a.Get() == b.Get();
    }
    friend bool operator!=(const TMPL_ReferenceCountPointer& a, const TMPL_ReferenceCountPointer& b) {
        return !(a == b);
    }

private:
    struct Block {
        std::uint32_t count;     // 32 bits: a 16-bit count would wrap in real use
        std::uint32_t together;  // the object lies in this block's allocation
        T* object;
    };
    static constexpr std::size_t kObjectOffset =
        (sizeof(Block) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    // Kept out of line: when the freeing is inlined into a caller that holds
    // two handles on one block, g++ 12 cannot see that only the last release
    // frees and warns of a use after free that cannot happen.
    [[gnu::noinline]] static void Destroy(Block* b) {
        T* object = b->object;
        if (b->together) {
            object->~T();
            ::operator delete(static_cast<void*>(b));
            return;
        }
        delete b;
        delete object;
    }
    static void Increment(Block* b) {
        if (b->count == UINT32_MAX) GLIB_FATAL("TMPL_ReferenceCountPointer: reference count overflow");
        ++b->count;
    }
    void AddRef() {
        if (m_block) Increment(m_block);
    }

    Block* m_block = nullptr;
};
