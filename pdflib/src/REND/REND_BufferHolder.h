#pragma once
// The pixel store of a bitmap, shared between copies of a one-bit bitmap
// through a counted pointer: the data, its capacity in bytes and whether the
// holder frees it when the last reference goes.
#include <cstddef>

class REND_BufferHolder {
public:
    REND_BufferHolder() = default;
    ~REND_BufferHolder();
    REND_BufferHolder(const REND_BufferHolder&) = delete;
    REND_BufferHolder& operator=(const REND_BufferHolder&) = delete;

    // Takes a fresh, uninitialised block of `size` bytes through the tracking
    // allocation; the old block is freed only once the new one is had. A
    // size of 0 leaves the holder empty.
    void Allocate(std::size_t size);
    // Frees an owned block and empties the holder.
    void Free();

    unsigned char* Data() const { return m_data; }
    std::size_t Capacity() const { return m_capacity; }
    bool IsOwned() const { return m_owned; }

private:
    bool m_owned = false;
    unsigned char* m_data = nullptr;
    std::size_t m_capacity = 0;
};
