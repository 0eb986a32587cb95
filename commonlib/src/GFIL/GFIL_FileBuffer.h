#pragma once
// A block of file data lent by a file-system object. A buffer is moved, never
// copied: copying or assigning transfers the memory and the owner reference,
// and leaves the source empty.
#include <cstdint>

class GFIL_FileSystem;

class GFIL_FileBuffer {
public:
    GFIL_FileBuffer() = default;
    GFIL_FileBuffer(GFIL_FileBuffer& other);
    GFIL_FileBuffer(GFIL_FileBuffer&& other) noexcept;
    GFIL_FileBuffer& operator=(GFIL_FileBuffer& other);
    GFIL_FileBuffer& operator=(GFIL_FileBuffer&& other) noexcept;
    ~GFIL_FileBuffer();

    // Returns the memory to its owner, drops the owner reference and clears
    // every field.
    void Release();

    void Advance(uint32_t n);   // consumes n bytes
    void SetLength(uint32_t n);
    void Clear();               // start 0, length 0, end of file false

    GFIL_FileSystem* GetOwner() const { return m_owner; }
    uint8_t* GetMemory() const { return m_memory; }
    uint8_t* GetData() const { return m_memory ? m_memory + m_start : nullptr; }
    uint32_t GetCapacity() const { return m_capacity; }
    uint32_t GetStart() const { return m_start; }
    uint32_t GetLength() const { return m_length; }
    bool IsEndOfFile() const { return m_endOfFile; }
    void SetEndOfFile(bool eof) { m_endOfFile = eof; }

private:
    friend class GFIL_FileSystem;
    void TakeFrom(GFIL_FileBuffer& other) noexcept;

    GFIL_FileSystem* m_owner = nullptr;
    uint8_t* m_memory = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_start = 0;
    uint32_t m_length = 0;
    bool m_endOfFile = false;
};
