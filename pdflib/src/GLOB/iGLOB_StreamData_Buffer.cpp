/*
 * Serves a stream body from one memory block by lending the whole block to the read state's raw
 * buffer, without copying. OpenRead only prepares the state; the first Read or Seek lends the body
 * and marks the end of data. Because the window then covers everything, a seek just moves the read
 * position within it. The block must outlive the reads that use it. LendBody and SeekBody are
 * static, so they work on any state and storage passed to them.
 */
#include "GLOB/iGLOB_StreamData_Buffer.h"

#include <algorithm>
#include <limits>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

namespace {
// A body of length 0 is still handed over as memory, so that a decoding read
// sees "raw buffer has memory" and can finish.
unsigned char g_emptyBody[1] = {0};
}  // namespace

iGLOB_StreamData_Buffer::iGLOB_StreamData_Buffer(const unsigned char* data, std::int64_t length, bool borrowed)
    : m_data(data), m_length(length), m_borrowed(borrowed) {}

// A borrowed block stays with its owner; an owned one is freed with the array form, matching its
// allocation.
iGLOB_StreamData_Buffer::~iGLOB_StreamData_Buffer() {
    if (!m_borrowed) delete[] m_data;
}

// Tests identity, not content: equal bytes in two separate blocks give false. Whether a block is
// borrowed plays no part.
bool iGLOB_StreamData_Buffer::IsSameData(const iGLOB_StreamData_Impl& other) const {
    auto* o = dynamic_cast<const iGLOB_StreamData_Buffer*>(&other);
    return o && o->m_data == m_data && o->m_length == m_length;
}

iGLOB_StreamReadStateCore* iGLOB_StreamData_Buffer::OpenRead(int mode, const GLOB_Object& filter,
                                                            const GLOB_Object& decodeParms) {
    auto* state = GLIB_NEW iGLOB_StreamReadStateCore;
    PrepareState(*state, mode, filter, decodeParms);
    return state;
}

void iGLOB_StreamData_Buffer::Rewind(iGLOB_StreamReadStateCore& state) { state.ResetState(); }

void iGLOB_StreamData_Buffer::LendBody(iGLOB_StreamReadStateCore& state, const unsigned char* data,
                                       std::int64_t length, const char* logicErrorText) {
    // The body is lent in one piece, so a state that still has a block must be reset before it is
    // read again.
    if (state.m_raw.GetBlockStart() != nullptr) GLIB_FATAL(logicErrorText);
    // A window holds at most 2^31 - 1 bytes; the memory bodies of this layer
    // are far below that.
    if (length > std::numeric_limits<int>::max())
        GLIB_THROW(GLIB_Exception, 1151005, "Stream body of " << length << " bytes is too large for one memory window");
    unsigned char* block = length > 0 ? const_cast<unsigned char*>(data) : g_emptyBody;
    state.m_raw.SetMemory(block, static_cast<int>(length), false);
    state.m_raw.Produce(static_cast<unsigned>(length));
    state.m_raw.SetEndOfData(true);
    state.m_rawTotal += length;
}

void iGLOB_StreamData_Buffer::SeekBody(iGLOB_StreamData_Impl& storage, iGLOB_StreamReadStateCore& state,
                                       std::int64_t position) {
    // Before the first read there is no window to move in, so the body is lent first, through the
    // storage's own Read.
    if (state.m_raw.GetBlockStart() == nullptr) storage.Read(state);
    std::int64_t end = state.m_raw.GetWriteOffset();
    std::int64_t start = state.m_raw.GetStreamOffset();
    // Positions outside the window are moved to its nearest edge: in a window from 0 to 100, a
    // seek to 250 lands on 100 and one to -5 on 0.
    state.m_raw.SeekRead(std::clamp(position, start, end));
}

void iGLOB_StreamData_Buffer::Read(iGLOB_StreamReadStateCore& state) {
    LendBody(state, m_data, m_length, "Logic error in iGLOB_StreamData_Buffer::Read()");
}

void iGLOB_StreamData_Buffer::Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) {
    SeekBody(*this, state, position);
}

void iGLOB_StreamData_Buffer::CloseRead(iGLOB_StreamReadStateCore& state) { state.ResetState(); }
