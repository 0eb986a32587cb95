/*
 * Passes a lent block of memory from one buffer object to another and finally back to its owner.
 * TakeFrom carries the owner reference along without changing its count, and Release ends the
 * loan. Data occupies m_length bytes from m_start, within the capacity.
 */
#include "GFIL/GFIL_FileBuffer.h"

#include "GFIL/GFIL_FileSystem.h"
#include "GLIB/GLIB_Trace.h"

// Overwrites every field, so a target that holds a block must be released first, as the
// assignments do.
void GFIL_FileBuffer::TakeFrom(GFIL_FileBuffer& other) noexcept {
    m_owner = other.m_owner;
    m_memory = other.m_memory;
    m_capacity = other.m_capacity;
    m_start = other.m_start;
    m_length = other.m_length;
    m_endOfFile = other.m_endOfFile;
    other.m_owner = nullptr;
    other.m_memory = nullptr;
    other.m_capacity = other.m_start = other.m_length = 0;
    other.m_endOfFile = false;
}

GFIL_FileBuffer::GFIL_FileBuffer(GFIL_FileBuffer& other) { TakeFrom(other); }
GFIL_FileBuffer::GFIL_FileBuffer(GFIL_FileBuffer&& other) noexcept { TakeFrom(other); }

GFIL_FileBuffer& GFIL_FileBuffer::operator=(GFIL_FileBuffer& other) {
    // Releasing first on self-assignment would give away the very block to be kept.
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

GFIL_FileBuffer& GFIL_FileBuffer::operator=(GFIL_FileBuffer&& other) noexcept {
    if (this != &other) {
        Release();
        TakeFrom(other);
    }
    return *this;
}

GFIL_FileBuffer::~GFIL_FileBuffer() { Release(); }

void GFIL_FileBuffer::Release() {
    // FreeBuffer empties the buffer and drops the owner reference, which may
    // delete the owner: nothing touches it afterwards.
    if (m_memory && m_owner) {
        m_owner->FreeBuffer(*this);
    }
    // Read again after FreeBuffer: if that cleared the owner, the reference is not dropped a
    // second time.
    GFIL_FileSystem* owner = m_owner;
    m_owner = nullptr;
    m_memory = nullptr;
    m_capacity = m_start = m_length = 0;
    m_endOfFile = false;
    if (owner) owner->ReleaseReference();
}

void GFIL_FileBuffer::Advance(uint32_t n) {
    GLIB_ASSERT(n <= m_length);
    m_start += n;
    m_length -= n;
}

void GFIL_FileBuffer::SetLength(uint32_t n) {
    GLIB_ASSERT(m_start <= m_capacity && n <= m_capacity - m_start);
    // Comparing with the difference avoids the overflow that m_start + n could have.
    m_length = n;
}

void GFIL_FileBuffer::Clear() {
    // Memory, capacity and owner stay, so the block can be filled anew.
    m_start = 0;
    m_length = 0;
    m_endOfFile = false;
}
