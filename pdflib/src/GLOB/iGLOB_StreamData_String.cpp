/*
 * Serves a stream body from a string that the object owns. OpenRead makes and prepares a read
 * state, and Read and Seek then pass it to helpers of iGLOB_StreamData_Buffer together with the
 * text or the storage.
 */
#include "GLOB/iGLOB_StreamData_String.h"

#include "GLIB/GLIB_Exception.h"
#include "GLOB/iGLOB_StreamData_Buffer.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

iGLOB_StreamData_String::iGLOB_StreamData_String(const std::string& text) : m_text(text) {}

iGLOB_StreamData_String::~iGLOB_StreamData_String() = default;

bool iGLOB_StreamData_String::IsSameData(const iGLOB_StreamData_Impl& other) const {
    auto* o = dynamic_cast<const iGLOB_StreamData_String*>(&other);
    // Compares the address of the characters, not their content, so equal text alone does not make
    // two bodies the same data.
    return o && o->m_text.data() == m_text.data();
}

iGLOB_StreamReadStateCore* iGLOB_StreamData_String::OpenRead(int mode, const GLOB_Object& filter,
                                                            const GLOB_Object& decodeParms) {
    auto* state = GLIB_NEW iGLOB_StreamReadStateCore;
    PrepareState(*state, mode, filter, decodeParms);
    return state;
}

void iGLOB_StreamData_String::Rewind(iGLOB_StreamReadStateCore& state) { state.ResetState(); }

void iGLOB_StreamData_String::Read(iGLOB_StreamReadStateCore& state) {
    // Hands over a pointer into m_text without a copy, so this object has to outlive the use of
    // those bytes.
    iGLOB_StreamData_Buffer::LendBody(state, reinterpret_cast<const unsigned char*>(m_text.data()),
                                      static_cast<std::int64_t>(m_text.size()),
                                      "Logic error in iGLOB_StreamData_String::Read()");
}

void iGLOB_StreamData_String::Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) {
    iGLOB_StreamData_Buffer::SeekBody(*this, state, position);
}

// Resets the state but does not delete it; the object made by OpenRead still exists after the
// close.
void iGLOB_StreamData_String::CloseRead(iGLOB_StreamReadStateCore& state) { state.ResetState(); }
