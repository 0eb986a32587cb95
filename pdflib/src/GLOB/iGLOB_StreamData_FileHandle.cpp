/*
 * Serves a stream body that is a region of a file, lending the read state one file block at a
 * time. Each state has its own file handle, position and count of bytes left, while the storage
 * counts the open reads. The first read opens the file system if it is closed, and the last
 * CloseRead closes it again, but only if it was opened here. Each OpenRead therefore needs its
 * CloseRead.
 */
#include "GLOB/iGLOB_StreamData_FileHandle.h"

#include <algorithm>

#include "GFIL/GFIL_FileSystem.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/iGLOB_StmRdStCore_FileHandle.h"

// The raw buffer belongs to the base class and outlives m_block, so it must let go of the block's
// memory here.
iGLOB_StmRdStCore_FileHandle::~iGLOB_StmRdStCore_FileHandle() {
    // The block goes back to its file before the file handle goes.
    m_raw.SetMemory(nullptr, 0, false);
    m_block.Release();
}

// Negative values become 0, so a length of -1 gives an empty body.
iGLOB_StreamData_FileHandle::iGLOB_StreamData_FileHandle(const GFIL_File& file, std::int64_t offset,
                                                         std::int64_t length)
    : m_file(file), m_offset(offset < 0 ? 0 : offset), m_length(length < 0 ? 0 : length) {}

iGLOB_StreamData_FileHandle::~iGLOB_StreamData_FileHandle() = default;

// Two bodies match when they cover the same region of files with the same URL. Files without a
// path give false, even when a body is compared with itself, so false does not prove that the data
// differs.
bool iGLOB_StreamData_FileHandle::IsSameData(const iGLOB_StreamData_Impl& other) const {
    auto* o = dynamic_cast<const iGLOB_StreamData_FileHandle*>(&other);
    if (!o || o->m_offset != m_offset || o->m_length != m_length) return false;
    GFIL_FileSpec a = m_file.GetFileSpec(), b = o->m_file.GetFileSpec();
    if (!GFIL_HasPath(a) || !GFIL_HasPath(b)) return false;
    return GFIL_GetFileURL(a, 0) == GFIL_GetFileURL(b, 0);
}

iGLOB_StreamReadStateCore* iGLOB_StreamData_FileHandle::OpenRead(int mode, const GLOB_Object& filter,
                                                                const GLOB_Object& decodeParms) {
    GFIL_FileSystem* fs = m_file.GetFileSystem();
    if (!fs) GLIB_FATAL("iGLOB_StreamData_FileHandle: no file");
    // A file system that is already open is used as it is; m_openedHere then stays false and
    // CloseRead leaves it open.
    if (m_openReads == 0 && !fs->IsOpen()) {
        try {
            fs->Open(GFIL_AccessRead | GFIL_AccessShared);
            m_openedHere = true;
        } catch (const GLIB_Exception& e) {
            // Just these two codes are turned into the stream error with the file name; other
            // failures pass on unchanged.
            if (e.GetCode() != 1158002 && e.GetCode() != 1158003) throw;
            GLIB_OStringStream os;
            os << "failed to open stream file \"" << m_file.GetFileSpec() << "\"; exception: "
               << e.GetDeveloperMessageNarrow();
            throw GLIB_Exception(1151012, os.str().c_str(), __FILE__, __LINE__);
        }
    }
    // Counted only once the file is open, so a failed open leaves the count as it was.
    ++m_openReads;
    auto* state = GLIB_NEW iGLOB_StmRdStCore_FileHandle;
    PrepareState(*state, mode, filter, decodeParms);
    state->m_file = m_file;
    state->m_offset = m_offset;
    state->m_length = m_length;
    // Must follow the assignments above, since it takes the start position and the remaining
    // length from them.
    Rewind(*state);
    return state;
}

// The cast is unchecked, here and in the methods below: the state must be one made by this class's
// OpenRead.
void iGLOB_StreamData_FileHandle::Rewind(iGLOB_StreamReadStateCore& base) {
    auto& state = static_cast<iGLOB_StmRdStCore_FileHandle&>(base);
    state.ResetState();
    state.m_block.Release();
    state.m_hasBlock = false;
    state.m_file.SetPosition(static_cast<uint64_t>(state.m_offset));
    state.m_remaining = state.m_length;
}

void iGLOB_StreamData_FileHandle::Read(iGLOB_StreamReadStateCore& base) {
    auto& state = static_cast<iGLOB_StmRdStCore_FileHandle&>(base);
    if (state.m_remaining <= 0 || (state.m_hasBlock && state.m_block.IsEndOfFile())) {
        state.m_raw.SetMemory(nullptr, 0, false);
        state.m_raw.SetEndOfData(true);
        state.m_remaining = 0;
        return;
    }
    // One block of the file layer's size at a time: a region length taken
    // from a file never decides how much memory is allocated.
    state.m_raw.SetMemory(nullptr, 0, false);
    state.m_block.Release();
    // The block's place within the body, taken before ReadBuffer moves the file position: position
    // 5000 in a region starting at 4000 gives 1000.
    std::int64_t blockStart = static_cast<std::int64_t>(state.m_file.GetPosition()) - state.m_offset;
    state.m_block = state.m_file.ReadBuffer();
    state.m_hasBlock = true;
    std::int64_t size = state.m_block.GetLength();
    // A block may reach beyond the region, so it is cut to what is left. A body of 10000 bytes
    // read in blocks of 4096 gives 4096, 4096 and 1808 bytes.
    std::int64_t take = std::min<std::int64_t>(size, state.m_remaining);
    state.m_raw.SetMemory(state.m_block.GetData(), static_cast<int>(take), false);
    state.m_raw.SetStreamOffset(blockStart);
    state.m_raw.Produce(static_cast<unsigned>(take));
    // The body also ends when the file does, even if the region claims more bytes; nothing then
    // remains for a later Read.
    if (size >= state.m_remaining || state.m_block.IsEndOfFile()) {
        state.m_raw.SetEndOfData(true);
        state.m_remaining = 0;
    } else {
        state.m_raw.SetEndOfData(false);
        state.m_remaining -= size;
    }
    state.m_rawTotal += take;
}

void iGLOB_StreamData_FileHandle::Seek(iGLOB_StreamReadStateCore& base, std::int64_t position) {
    auto& state = static_cast<iGLOB_StmRdStCore_FileHandle&>(base);
    // While the window has unread bytes, a target inside it, its end included, needs no file
    // access. A window that is used up is not reused, even for a position it covered.
    if (state.m_raw.DataAvailable() > 0 && position >= state.m_raw.GetStreamOffset() &&
        position <= state.m_raw.GetWriteOffset()) {
        state.m_raw.SeekRead(position);
        return;
    }
    // Only positions the file; the next Read fetches the block. In a region of 10000 bytes at
    // offset 4000, a seek to 12000 is cut to 10000, sets the file to 14000 and leaves 0 bytes, so
    // that Read reports the end.
    position = std::clamp<std::int64_t>(position, 0, state.m_length);
    state.m_raw.SetMemory(nullptr, 0, false);
    // An earlier Read may have set the end mark, which no longer holds after moving back.
    state.m_raw.SetEndOfData(false);
    state.m_block.Release();
    state.m_hasBlock = false;
    state.m_file.SetPosition(static_cast<uint64_t>(state.m_offset + position));
    state.m_remaining = state.m_length - position;
    state.m_rawTotal = position;
}

void iGLOB_StreamData_FileHandle::CloseRead(iGLOB_StreamReadStateCore& base) {
    // Releases the state's block while the file is still open, as the file system may be closed
    // below.
    Rewind(base);
    if (m_openReads > 0) --m_openReads;
    GFIL_FileSystem* fs = m_file.GetFileSystem();
    // With two reads open, the first close only lowers the count to 1; the second brings it to 0
    // and closes the file system.
    if (m_openReads == 0 && m_openedHere && fs && fs->IsOpen()) {
        fs->Close();
        m_openedHere = false;
    }
}
