/*
 * Holds what file systems share: the two counts, the setup and emptying of buffers, and a read
 * built on ReadBlock. References decide how long the object lives, opens how long the file stays
 * open. A lent buffer holds a reference to its owner, which therefore outlives it.
 */
#include "GFIL/GFIL_FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLIB/GLIB_WOStringStream.h"

namespace {
// Relaxed access is enough because no other data depends on this value's order.
std::atomic<int32_t> g_defaultBlockSize{32768};
}

int32_t GFIL_GetDefaultBlockSize() { return g_defaultBlockSize.load(std::memory_order_relaxed); }

void GFIL_SetDefaultBlockSize(int32_t size) {
    if (size > 0) g_defaultBlockSize.store(size, std::memory_order_relaxed);
}

GFIL_FileSystem::~GFIL_FileSystem() = default;

GFIL_FileSpec GFIL_FileSystem::GetFileSpec() { return GFIL_FileSpec(this); }

void GFIL_FileSystem::ReleaseReference() {
    // Objects must come from new, as the last release deletes them. Nothing may touch the object
    // after this call unless the caller holds another reference.
    if (--m_refCount == 0) delete this;
}

void GFIL_FileSystem::ReleaseOpen() {
    if (m_openCount <= 0) return;
    // Only the step from 1 to 0 goes on. Close comes before Delete, and m_mode must survive Close
    // for the test below.
    if (m_openCount-- != 1) return;
    Close();
    if (m_mode & GFIL_DeleteOnClose) {
        // Runs from destructors: a failed delete is reported, not thrown.
        try {
            Delete();
        } catch (const GLIB_Exception& e) {
            GLIB_WOStringStream os;
            os << L"Failed to delete the file \"" << GetPath() << L"\" on its last close; "
               << e.GetDeveloperMessageW();
            GLIB_TraceW(GLIB_TRACE_ERROR, os.str().c_str(), __FILE__, __LINE__);
        }
    }
}

void GFIL_FileSystem::InitBuffer(GFIL_FileBuffer& buffer, uint8_t* memory, uint32_t capacity) {
    buffer.Release();
    // Paired with the owner release that follows DetachBuffer.
    AddReference();
    buffer.m_owner = this;
    buffer.m_memory = memory;
    buffer.m_capacity = capacity;
    buffer.m_start = 0;
    buffer.m_length = 0;
    buffer.m_endOfFile = false;
}

uint8_t* GFIL_FileSystem::DetachBuffer(GFIL_FileBuffer& buffer, GFIL_FileSystem*& owner) {
    uint8_t* memory = buffer.m_memory;
    owner = buffer.m_owner;
    buffer.m_owner = nullptr;
    buffer.m_memory = nullptr;
    buffer.m_capacity = buffer.m_start = buffer.m_length = 0;
    buffer.m_endOfFile = false;
    return memory;
}

void GFIL_FileSystem::ReadAt(void* data, uint32_t& count, uint64_t position) {
    const uint32_t wanted = count;
    count = 0;
    uint8_t* out = static_cast<uint8_t*>(data);
    GFIL_FileBuffer block;
    while (count < wanted) {
        ReadBlock(block, position);
        const uint32_t got = block.GetLength();
        // A block without bytes that is not the end would read the same
        // place again for ever: stop instead.
        if (got == 0) break;
        // With 32,768-byte blocks, a request for 40,000 copies 32,768 bytes, then only 7,232 of
        // the second block.
        const uint32_t n = std::min(got, wanted - count);
        std::memcpy(out, block.GetData(), n);
        out += n;
        count += n;
        position += n;
        if (block.GetMemory() && block.IsEndOfFile()) break;
    }
}
