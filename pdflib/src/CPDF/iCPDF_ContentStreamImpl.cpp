/*
 * Joins the streams of a contents object into one body that is read forwards only. OpenRead makes
 * an iCPDF_Contents_StmRdStCore for each read, and that object does the work. Rewind, Read and
 * CloseRead cast the state they are given to that type without a check, so it must be one that
 * OpenRead made.
 */
#include "CPDF/iCPDF_ContentStreamImpl.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

iCPDF_ContentStreamImpl::~iCPDF_ContentStreamImpl() = default;

bool iCPDF_ContentStreamImpl::IsSameData(const iGLOB_StreamData_Impl& other) const {
    auto* o = dynamic_cast<const iCPDF_ContentStreamImpl*>(&other);
    if (!o) return false;
    if (m_contents.IsNullHandle() && o->m_contents.IsNullHandle()) return true;
    return m_contents.GetImpl() == o->m_contents.GetImpl() && m_contents == o->m_contents;
}

std::int64_t iCPDF_ContentStreamImpl::GetRawLength() const {
    int t = m_contents.GetType();
    if (t == GLOB_TypeStream) return m_contents.GetStreamData().GetRawLength();
    std::int64_t total = 0;
    if (t == GLOB_TypeArray) {
        for (int i = 0, n = m_contents.Length(); i < n; ++i) {
            GLOB_Object s = m_contents.GetAt(i);
            // Other elements add nothing, in step with Open, which passes over them too.
            if (s.GetType() == GLOB_TypeStream) total += s.GetStreamData().GetRawLength();
        }
    }
    return total;
}

iGLOB_StreamReadStateCore* iCPDF_ContentStreamImpl::OpenRead(int mode, const GLOB_Object&, const GLOB_Object&) {
    auto* state = GLIB_NEW iCPDF_Contents_StmRdStCore(m_contents);
    try {
        state->Open();
    } catch (...) {
        // Nobody else holds the state yet, so a failing Open must free it here.
        delete state;
        throw;
    }
    state->m_decodeMode = mode == 0;
    // Only a lone stream's decoded length is that of the whole body; an array also yields
    // separator spaces.
    if (m_contents.GetType() == GLOB_TypeStream) {
        GLOB_StreamData data = m_contents.GetStreamData();
        if (data.IsDecodedLengthKnown()) SetDecodedLength(data.GetDecodedLength());
    }
    return state;
}

void iCPDF_ContentStreamImpl::Rewind(iGLOB_StreamReadStateCore& state) {
    static_cast<iCPDF_Contents_StmRdStCore&>(state).Open();
}

void iCPDF_ContentStreamImpl::Read(iGLOB_StreamReadStateCore& state) {
    static_cast<iCPDF_Contents_StmRdStCore&>(state).NextPiece();
}

void iCPDF_ContentStreamImpl::Seek(iGLOB_StreamReadStateCore&, std::int64_t) {
    GLIB_FATAL("Logic error; iCPDF_ContentStreamImpl::SeekRaw() isn't supported.");
}

void iCPDF_ContentStreamImpl::CloseRead(iGLOB_StreamReadStateCore& state) {
    auto& s = static_cast<iCPDF_Contents_StmRdStCore&>(state);
    s.CloseAll();
    s.ResetState();
}
