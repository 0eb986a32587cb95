#pragma once
// A contiguous array of elements that grows by a fixed step. Elements are
// reached by index from the bottom (checked) and removed from the top.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

template <class T>
class TMPL_Stack {
public:
    explicit TMPL_Stack(std::int32_t initialCapacity = 32, std::int32_t growthStep = 32)
        : m_growthStep(growthStep < 1 ? 1 : growthStep) {
        if (initialCapacity > 0) Grow(static_cast<std::size_t>(initialCapacity));
    }
    // Copies the growth step and exactly the source's elements (no storage
    // when the source is empty).
    TMPL_Stack(const TMPL_Stack& other) : m_growthStep(other.m_growthStep) {
        std::size_t n = other.Size();
        if (n == 0) return;
        m_begin = Allocate(n);
        try {
            std::uninitialized_copy(other.m_begin, other.m_end, m_begin);
        } catch (...) {
            ::operator delete(m_begin);
            m_begin = nullptr;
            throw;
        }
        m_end = m_begin + n;
        m_capEnd = m_begin + n;
    }
    TMPL_Stack& operator=(const TMPL_Stack& other) {
        if (this != &other) {
            TMPL_Stack copy(other);
            Swap(copy);
        }
        return *this;
    }
    ~TMPL_Stack() {
        Clear();
        ::operator delete(m_begin);
    }

    void Swap(TMPL_Stack& other) noexcept {
        std::swap(m_growthStep, other.m_growthStep);
        std::swap(m_begin, other.m_begin);
        std::swap(m_end, other.m_end);
        std::swap(m_capEnd, other.m_capEnd);
    }

    std::size_t Size() const { return static_cast<std::size_t>(m_end - m_begin); }
    bool IsEmpty() const { return m_end == m_begin; }
    std::size_t Capacity() const { return static_cast<std::size_t>(m_capEnd - m_begin); }
    std::int32_t GetGrowthStep() const { return m_growthStep; }

    void Reserve(std::size_t n) {
        if (Capacity() < n) Grow(n);
    }

    // Reallocates to room for exactly n elements (never fewer than the
    // element count). When copying an element throws, the stack is left as it
    // was and the exception passes on.
    void Grow(std::size_t n) {
        std::size_t count = Size();
        if (n < count) n = count;
        T* fresh = n ? Allocate(n) : nullptr;
        if (count) {
            try {
                std::uninitialized_copy(m_begin, m_end, fresh);
            } catch (...) {
                ::operator delete(fresh);
                throw;
            }
            std::destroy(m_begin, m_end);
        }
        ::operator delete(m_begin);
        m_begin = fresh;
        m_end = fresh + count;
        m_capEnd = fresh + n;
    }

    void Push(const T& value) {
        if (m_end != m_capEnd) {
            ::new (static_cast<void*>(m_end)) T(value);
            ++m_end;
            return;
        }
        // The value may be an element of this very stack: copy it aside
        // before the storage moves.
        T aside(value);
        Grow(Size() + static_cast<std::size_t>(m_growthStep));
        ::new (static_cast<void*>(m_end)) T(std::move(aside));
        ++m_end;
    }

    // Removes the top element.
    void Pop() {
        if (IsEmpty()) GLIB_FATAL("TMPL_Stack::Pop on an empty stack");
        --m_end;
        m_end->~T();
    }
    // Removes the top n elements (all when n exceeds the count).
    void PopN(std::size_t n) {
        while (n-- > 0 && !IsEmpty()) Pop();
    }
    void Clear() {
        while (m_end != m_begin) {
            --m_end;
            m_end->~T();
        }
    }

    T& Top() { return At(Size() - 1); }
    const T& Top() const { return At(Size() - 1); }

    T& operator[](std::size_t i) { return At(i); }
    const T& operator[](std::size_t i) const { return At(i); }
    T& At(std::size_t i) {
        Check(i);
        return m_begin[i];
    }
    const T& At(std::size_t i) const {
        Check(i);
        return m_begin[i];
    }

    T* begin() { return m_begin; }
    T* end() { return m_end; }
    const T* begin() const { return m_begin; }
    const T* end() const { return m_end; }

private:
    void Check(std::size_t i) const {
        if (i >= Size()) GLIB_FATAL("TMPL_Stack index " << i << " out of range (size " << Size() << ")");
    }
    static T* Allocate(std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) throw GLIB_BadAllocException(UINT32_MAX, "TMPL_Stack", __LINE__);
        return static_cast<T*>(::operator new(n * sizeof(T), __LINE__, "TMPL_Stack"));
    }

    std::int32_t m_growthStep;
    T* m_begin = nullptr;
    T* m_end = nullptr;
    T* m_capEnd = nullptr;
};
