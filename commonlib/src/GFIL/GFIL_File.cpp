/*
 * Moves data between a caller and a shared file-system object at a position private to the handle.
 * Attach and Detach keep the object's reference and open counts in pairs, and the constructors,
 * assignments and destructor all go through them. Block calls and the byte-wise Read and Write
 * advance the same position, so they can be mixed.
 */
#include "GFIL/GFIL_File.h"

#include <algorithm>
#include <cstring>

#include "GLIB/GLIB_Trace.h"

void GFIL_File::Attach(GFIL_FileSystem* fs) {
    m_file = fs;
    if (m_file) {
        m_file->AddReference();
        m_file->AddOpen();
    }
}

void GFIL_File::Detach() {
    // The open count is given back before the reference, since dropping the last reference may
    // delete the object.
    GFIL_FileSystem* fs = m_file;
    m_file = nullptr;
    if (fs) {
        fs->ReleaseOpen();
        fs->ReleaseReference();
    }
}

GFIL_File::GFIL_File(const GFIL_FileSpec& spec) { Attach(spec.Get()); }

// The position is not copied; the new handle starts at 0.
GFIL_File::GFIL_File(const GFIL_File& other) { Attach(other.m_file); }

GFIL_File& GFIL_File::operator=(const GFIL_File& other) {
    if (this == &other) return *this;
    GFIL_FileSystem* keep = other.m_file;
    // Hold the new object while the old one goes (it may be the same object).
    if (keep) keep->AddReference();
    Detach();
    Attach(keep);
    if (keep) keep->ReleaseReference();
    return *this;
}

GFIL_File::~GFIL_File() { Detach(); }

GFIL_FileSpec GFIL_File::GetFileSpec() const { return GFIL_FileSpec(m_file); }

void GFIL_File::SetFileSpec(const GFIL_FileSpec& spec) {
    // Held across the change as in the assignment operator, since the handle may own the last
    // reference to this same object.
    GFIL_FileSystem* keep = spec.Get();
    if (keep) keep->AddReference();
    Detach();
    Attach(keep);
    if (keep) keep->ReleaseReference();
}

GFIL_FileBuffer GFIL_File::ReadBuffer() {
    GLIB_ASSERT(m_file != nullptr);
    GFIL_FileBuffer block;
    m_file->ReadBlock(block, m_position);
    // Moves by the length actually read, which can be less than a full block.
    m_position += block.GetLength();
    return block;
}

GFIL_FileBuffer GFIL_File::NewBuffer() {
    GLIB_ASSERT(m_file != nullptr);
    return m_file->NewBuffer();
}

void GFIL_File::WriteBuffer(GFIL_FileBuffer& buffer) {
    GLIB_ASSERT(m_file != nullptr);
    // Taken before the call, so the position stays right even if WriteBlock empties the buffer.
    uint32_t length = buffer.GetLength();
    m_file->WriteBlock(buffer, m_position);
    m_position += length;
}

void GFIL_File::Read(void* data, uint32_t& count) {
    GLIB_ASSERT(m_file != nullptr);
    m_file->ResetReadHint();
    m_file->ReadHint(*this, count);
    try {
        m_file->ReadAt(data, count, m_position);
    } catch (...) {
        // Bytes counted before the failure still move the position, keeping it in step with count.
        m_position += count;
        throw;
    }
    m_position += count;
}

void GFIL_File::Write(const void* data, uint32_t& count) {
    GLIB_ASSERT(m_file != nullptr);
    const uint32_t wanted = count;
    // Grows after each written block, so if one throws, count tells how much went out before it.
    count = 0;
    const uint8_t* in = static_cast<const uint8_t*>(data);
    while (count < wanted) {
        GFIL_FileBuffer buffer = NewBuffer();
        buffer.Clear();
        const uint32_t room = buffer.GetCapacity() - buffer.GetStart();
        // Without room the loop would never advance.
        GLIB_ASSERT(room > 0);
        // With room for 4096, a write of 10000 bytes goes out as 4096, 4096 and 1808.
        const uint32_t n = std::min(room, wanted - count);
        std::memcpy(buffer.GetData(), in, n);
        buffer.SetLength(n);
        WriteBuffer(buffer);
        count += n;
        in += n;
    }
    m_file->WriteDone();
}
