#pragma once
#include <cstddef>
#include <cstdint>

// A window on a block of bytes. A producer writes at the write position, a
// consumer reads at the read position; block start <= read <= write <=
// capacity end. End of data is a flag set by whoever writes the stream's last
// byte into the buffer. The stream offset is the position, in the whole
// stream passing through the buffer, of the byte at the block start
// (64-bit so that streams above 2 GiB keep exact offsets).
class FILT_FilterBuffer {
public:
    explicit FILT_FilterBuffer(int size = 0);
    FILT_FilterBuffer(void* memory, int size, bool owns);
    FILT_FilterBuffer(const FILT_FilterBuffer& other);
    FILT_FilterBuffer& operator=(const FILT_FilterBuffer& other);
    ~FILT_FilterBuffer();

    void Release();
    void SetMemory(void* memory, int size, bool owns);
    void Rewind();
    void Reset();

    unsigned CopyTo(FILT_FilterBuffer& other);
    unsigned CopyFrom(FILT_FilterBuffer& other);

    void SeekRead(std::int64_t streamOffset);
    void SetWritePosition(std::int64_t streamOffset);
    void ShiftData(std::ptrdiff_t distance);

    unsigned DataAvailable() const { return static_cast<unsigned>(m_write - m_read); }
    unsigned SpaceRemaining() const { return static_cast<unsigned>(m_capacityEnd - m_write); }
    void Consume(unsigned n) {
        m_read += n;
        m_consumed += n;
        m_produced = 0;
    }
    void Produce(unsigned n) {
        m_write += n;
        m_produced += n;
        m_consumed = 0;
    }
    bool IsEndOfData() const { return m_endOfData; }
    void SetEndOfData(bool eod = true) { m_endOfData = eod; }

    unsigned char* GetReadPosition() const { return m_read; }
    unsigned char* GetWritePosition() const { return m_write; }
    unsigned char* GetBlockStart() const { return m_blockStart; }
    unsigned char* GetCapacityEnd() const { return m_capacityEnd; }
    unsigned GetBlockSize() const { return static_cast<unsigned>(m_capacityEnd - m_blockStart); }
    bool OwnsMemory() const { return m_owns; }

    std::int64_t GetConsumedCount() const { return m_consumed; }
    std::int64_t GetProducedCount() const { return m_produced; }
    std::int64_t GetStreamOffset() const { return m_streamOffset; }
    void SetStreamOffset(std::int64_t offset) { m_streamOffset = offset; }
    // Stream offsets of the read and write positions.
    std::int64_t GetReadOffset() const { return m_streamOffset + (m_read - m_blockStart); }
    std::int64_t GetWriteOffset() const { return m_streamOffset + (m_write - m_blockStart); }

private:
    unsigned char* m_blockStart = nullptr;
    std::int64_t m_consumed = 0;
    std::int64_t m_produced = 0;
    std::int64_t m_streamOffset = 0;
    bool m_endOfData = false;
    unsigned char* m_capacityEnd = nullptr;
    unsigned char* m_read = nullptr;
    unsigned char* m_write = nullptr;
    bool m_owns = false;
};
