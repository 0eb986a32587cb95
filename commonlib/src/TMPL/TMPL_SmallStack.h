#pragma once
// A stack of trivially copyable values that keeps up to N of them inside
// itself and moves to the heap only beyond that: a record holding a few
// values (a path of one rectangle) is one allocation, not three. The
// capacity is the number of places reserved, whether they lie inside or on
// the heap, so a copy still reserves exactly the source's size.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

template <class T, std::uint32_t N>
class TMPL_SmallStack {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>,
                  "TMPL_SmallStack holds plain values only");
    static_assert(N > 0, "TMPL_SmallStack needs room for one value inside");

public:
    explicit TMPL_SmallStack(std::size_t initialCapacity = 0) {
        if (initialCapacity > 0) Grow(initialCapacity);
    }
    TMPL_SmallStack(const TMPL_SmallStack& other) {
        const std::size_t n = other.Size();
        if (n == 0) return;
        Grow(n);
        std::memcpy(static_cast<void*>(Data()), other.Data(), n * sizeof(T));
        m_size = other.m_size;
    }
    TMPL_SmallStack& operator=(const TMPL_SmallStack& other) {
        if (this != &other) {
            TMPL_SmallStack copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~TMPL_SmallStack() { Free(); }

    void Swap(TMPL_SmallStack& other) noexcept {
        // Inline values move with the bytes of the object itself.
        unsigned char aside[sizeof(TMPL_SmallStack)];
        std::memcpy(aside, static_cast<void*>(this), sizeof aside);
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof aside);
        std::memcpy(static_cast<void*>(&other), aside, sizeof aside);
    }

    std::size_t Size() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    std::size_t Capacity() const { return m_capacity; }

    void Reserve(std::size_t n) {
        if (Capacity() < n) Grow(n);
    }

    // Exactly n places (never fewer than the values held).
    void Grow(std::size_t n) {
        if (n < m_size) n = m_size;
        if (n > UINT32_MAX || n > SIZE_MAX / sizeof(T))
            throw GLIB_BadAllocException(UINT32_MAX, "TMPL_SmallStack", __LINE__);
        if (n <= N && m_capacity <= N) {
            m_capacity = static_cast<std::uint32_t>(n);
            return;
        }
        // The heap pointer shares its bytes with the inline places: keep it
        // aside before values move in over it.
        T* const old = m_capacity > N ? m_heap : nullptr;
        if (n > N) {
            T* fresh = static_cast<T*>(::operator new(n * sizeof(T), __LINE__, "TMPL_SmallStack"));
            if (m_size) std::memcpy(static_cast<void*>(fresh), old ? old : m_inline, m_size * sizeof(T));
            m_heap = fresh;
        } else if (m_size) {
            std::memcpy(static_cast<void*>(m_inline), old, m_size * sizeof(T));
        }
        ::operator delete(old);
        m_capacity = static_cast<std::uint32_t>(n);
    }

    void Push(const T& value) {
        if (m_size == m_capacity) {
            const T aside(value);  // value may lie in this stack
            Grow(m_capacity < 16 ? 32 : static_cast<std::size_t>(m_capacity) * 2);
            Data()[m_size++] = aside;
            return;
        }
        Data()[m_size++] = value;
    }

    void Pop() {
        if (IsEmpty()) GLIB_FATAL("TMPL_SmallStack::Pop on an empty stack");
        --m_size;
    }
    void PopN(std::size_t n) { m_size -= static_cast<std::uint32_t>(n < m_size ? n : m_size); }
    void Clear() { m_size = 0; }

    T& Top() { return At(Size() - 1); }
    const T& Top() const { return At(Size() - 1); }

    T& operator[](std::size_t i) { return At(i); }
    const T& operator[](std::size_t i) const { return At(i); }
    T& At(std::size_t i) {
        Check(i);
        return Data()[i];
    }
    const T& At(std::size_t i) const {
        Check(i);
        return Data()[i];
    }

    T* begin() { return Data(); }
    T* end() { return Data() + m_size; }
    const T* begin() const { return Data(); }
    const T* end() const { return Data() + m_size; }

private:
    T* Data() { return m_capacity > N ? m_heap : m_inline; }
    const T* Data() const { return m_capacity > N ? m_heap : m_inline; }
    void Check(std::size_t i) const {
        if (i >= Size()) GLIB_FATAL("TMPL_SmallStack index " << i << " out of range (size " << Size() << ")");
    }
    void Free() {
        if (m_capacity > N) ::operator delete(m_heap);
        m_capacity = 0;
        m_size = 0;
    }

    std::uint32_t m_size = 0;
    std::uint32_t m_capacity = 0;
    union {
        T* m_heap;
        T m_inline[N];
    };
};
