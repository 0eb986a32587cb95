/*
 * Implements what the storage kinds share: the decoded length, an owned dispatcher copy, and the
 * setup and reset of read states. A storage's OpenRead passes its new state through PrepareState.
 * ResetState drops what reading built up but keeps filter, parameters and mode, so the state can
 * be read again from the start.
 */
#include "GLOB/iGLOB_StreamData_Impl.h"

#include "FILT/FILT_Filter.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_MessageDispatcher.h"
#include "GLOB/iGLOB_StreamReadStateCore.h"

iGLOB_StreamData_Impl::~iGLOB_StreamData_Impl() { delete m_dispatcher; }

void iGLOB_StreamData_Impl::SetDecodedLength(std::int64_t length) {
    if (m_decodedLengthKnown) return;
    m_decodedLengthKnown = true;
    m_decodedLength = length;
}

void iGLOB_StreamData_Impl::SetDispatcher(const GLIB_MessageDispatcher* dispatcher) {
    // Copying before the delete lets a caller pass this object's own dispatcher, and a throwing
    // copy leaves the old one in place. Null just clears it.
    GLIB_MessageDispatcher* copy = dispatcher ? GLIB_NEW GLIB_MessageDispatcher(*dispatcher) : nullptr;
    delete m_dispatcher;
    m_dispatcher = copy;
}

void iGLOB_StreamData_Impl::Dispatch(GLIB_Message& message) {
    if (m_dispatcher) m_dispatcher->Dispatch(message);
}

void iGLOB_StreamData_Impl::PrepareState(iGLOB_StreamReadStateCore& state, int mode, const GLOB_Object& filter,
                                         const GLOB_Object& decodeParms) {
    state.m_decodeMode = mode == 0;
    if (mode == 0) {
        state.m_filter = filter;
        state.m_decodeParms = decodeParms;
    }
    // Tests the argument, not the state, so a filtered body opened raw does not record its raw
    // length as decoded. An unfiltered body of 500 raw bytes gets 500 in every mode.
    if (filter.IsNullHandle()) SetDecodedLength(GetRawLength());
}

iGLOB_StreamReadStateCore::~iGLOB_StreamReadStateCore() { delete m_decoder; }

void iGLOB_StreamReadStateCore::ResetState() {
    m_raw.SetMemory(nullptr, 0, false);
    m_raw.SetEndOfData(false);
    m_decoded.SetMemory(nullptr, 0, false);
    m_decoded.SetEndOfData(false);
    delete m_decoder;
    // Nulled so that a second reset or the destructor does not delete the decoder twice.
    m_decoder = nullptr;
    m_decodedTotal = 0;
    m_rawTotal = 0;
}
