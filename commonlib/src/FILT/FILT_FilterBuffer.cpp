/*
 * Manages a window on a block of bytes that is either owned or borrowed. SetMemory and Release
 * attach and drop the block, Rewind and Reset start it over for the next bytes, and the remaining
 * operations move data or positions while keeping stream offsets in step. Seeks and shifts do no
 * range check, so callers must stay within the block.
 */
#include "FILT/FILT_FilterBuffer.h"

#include <algorithm>
#include <cstring>

#include "GLIB/GLIB_Exception.h"

FILT_FilterBuffer::FILT_FilterBuffer(int size) {
    if (size > 0) SetMemory(nullptr, size, true);
}

FILT_FilterBuffer::FILT_FilterBuffer(void* memory, int size, bool owns) {
    SetMemory(memory, size, owns);
    m_streamOffset = 0;
    m_consumed = m_produced = 0;
}

// A copy borrows the block, so the owner must outlive it. It counts stream offsets from 0, whereas
// assignment takes over the other buffer's offset.
FILT_FilterBuffer::FILT_FilterBuffer(const FILT_FilterBuffer& other)
    : m_blockStart(other.m_blockStart),
      m_consumed(other.m_consumed),
      m_produced(other.m_produced),
      m_streamOffset(0),
      m_endOfData(other.m_endOfData),
      m_capacityEnd(other.m_capacityEnd),
      m_read(other.m_read),
      m_write(other.m_write),
      m_owns(false) {}

FILT_FilterBuffer& FILT_FilterBuffer::operator=(const FILT_FilterBuffer& other) {
    if (this == &other) return *this;
    Release();
    m_blockStart = other.m_blockStart;
    m_consumed = other.m_consumed;
    m_produced = other.m_produced;
    m_streamOffset = other.m_streamOffset;
    m_endOfData = other.m_endOfData;
    m_capacityEnd = other.m_capacityEnd;
    m_read = other.m_read;
    m_write = other.m_write;
    m_owns = false;
    return *this;
}

FILT_FilterBuffer::~FILT_FilterBuffer() { Release(); }

void FILT_FilterBuffer::Release() {
    // A borrowed block is neither freed nor detached; only the counters below are cleared.
    if (m_owns && m_blockStart) {
        delete[] m_blockStart;
        m_blockStart = m_capacityEnd = m_read = m_write = nullptr;
        m_owns = false;
    }
    m_streamOffset = 0;
    m_consumed = m_produced = 0;
}

void FILT_FilterBuffer::SetMemory(void* memory, int size, bool owns) {
    Release();
    m_owns = owns;
    unsigned char* block = static_cast<unsigned char*>(memory);
    // Null memory with a positive size allocates a block, which is then owned whatever the owns
    // argument says.
    if (!block && size > 0) {
        block = GLIB_NEW unsigned char[static_cast<std::size_t>(size)];
        m_owns = true;
    }
    if (!block) size = 0;
    m_blockStart = m_read = m_write = block;
    m_capacityEnd = block ? block + size : nullptr;
    if (!block) m_owns = false;
    Reset();
}

void FILT_FilterBuffer::Rewind() {
    if (m_blockStart) {
        // The next byte to read becomes the one at the block start: with offset 400 and 100 bytes
        // read, the offset becomes 500. Bytes still unread are dropped.
        m_streamOffset += m_read - m_blockStart;
        m_read = m_write = m_blockStart;
    } else {
        m_streamOffset = 0;
        m_read = m_write = nullptr;
    }
    m_endOfData = false;
}

void FILT_FilterBuffer::Reset() {
    Rewind();
    m_consumed = m_produced = 0;
}

unsigned FILT_FilterBuffer::CopyTo(FILT_FilterBuffer& other) {
    unsigned n = std::min(DataAvailable(), other.SpaceRemaining());
    if (n == 0) return 0;
    // memmove allows for two windows that share one block.
    std::memmove(other.m_write, m_read, n);
    Consume(n);
    other.Produce(n);
    return n;
}

unsigned FILT_FilterBuffer::CopyFrom(FILT_FilterBuffer& other) { return other.CopyTo(*this); }

void FILT_FilterBuffer::SeekRead(std::int64_t streamOffset) {
    m_read = m_blockStart + (streamOffset - m_streamOffset);
    if (m_write < m_read) m_write = m_read;
}

void FILT_FilterBuffer::SetWritePosition(std::int64_t streamOffset) {
    m_write = m_blockStart + (streamOffset - m_streamOffset);
    if (m_read > m_write) m_read = m_write;
}

void FILT_FilterBuffer::ShiftData(std::ptrdiff_t distance) {
    if (distance == 0) return;
    std::size_t n = static_cast<std::size_t>(m_write - m_read);
    if (n) std::memmove(m_read + distance, m_read, n);
    m_read += distance;
    m_write += distance;
    // Moving the data up by 4 lowers the offset by 4, so GetReadOffset still gives the same value
    // for the same byte.
    m_streamOffset -= distance;
}
