#include "CPDF/iCPDF_ContentStreamData.h"

#include "CPDF/iCPDF_ContentStreamImpl.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

iCPDF_ContentStreamData::iCPDF_ContentStreamData(const GLOB_Object& contents)
    : GLOB_StreamData(nullptr, GLIB_NEW iCPDF_ContentStreamImpl(contents)) {}

iCPDF_ContentStreamData::~iCPDF_ContentStreamData() = default;

bool iCPDF_ContentStreamData::IsValidContents(const GLOB_Object& contents) {
    int t = contents.GetType();
    if (t == GLOB_TypeStream) return true;
    if (t != GLOB_TypeArray) return false;
    for (int i = 0, n = contents.Length(); i < n; ++i)
        if (contents.GetAt(i).GetType() != GLOB_TypeStream) return false;
    return true;
}

// --- the read state ----------------------------------------------------------

namespace {
unsigned char g_noBytes[1] = {0};
}

iCPDF_Contents_StmRdStCore::~iCPDF_Contents_StmRdStCore() {
    try {
        CloseAll();
    } catch (...) {
    }
}

void iCPDF_Contents_StmRdStCore::CloseAll() {
    while (!m_reads.empty()) {
        GLOB_StreamData data = m_streams.back();
        GLOB_StreamReadState read = m_reads.back();
        m_streams.pop_back();
        m_reads.pop_back();
        data.CloseRead(read);
    }
    m_streams.clear();
}

void iCPDF_Contents_StmRdStCore::Open() {
    CloseAll();
    auto push = [this](const GLOB_Object& s) {
        m_streams.push_back(s.GetStreamData());
        try {
            m_reads.push_back(m_streams.back().OpenRead(0));
        } catch (...) {
            m_streams.pop_back();
            throw;
        }
    };
    int t = m_contents.GetType();
    if (t == GLOB_TypeStream) {
        push(m_contents);
    } else if (t == GLOB_TypeArray) {
        // Elements that are no streams carry no content and are passed over.
        for (int i = m_contents.Length() - 1; i >= 0; --i) {
            GLOB_Object s = m_contents.GetAt(i);
            if (s.GetType() == GLOB_TypeStream) push(s);
        }
    }
    ResetState();
}

void iCPDF_Contents_StmRdStCore::Deliver(const unsigned char* bytes, unsigned count, bool endOfData) {
    m_piece.assign(reinterpret_cast<const char*>(bytes), count);
    unsigned char* block = count ? reinterpret_cast<unsigned char*>(&m_piece[0]) : g_noBytes;
    m_raw.SetMemory(block, static_cast<int>(count), false);
    m_raw.Produce(count);
    m_raw.SetEndOfData(endOfData);
    m_rawTotal += count;
}

void iCPDF_Contents_StmRdStCore::NextPiece() {
    if (m_streams.empty()) {
        Deliver(nullptr, 0, true);
        return;
    }
    FILT_FilterBuffer& window = m_streams.back().Read(m_reads.back());
    unsigned n = window.DataAvailable();
    bool more = m_streams.size() > 1;
    if (n == 0 && more) {
        GLOB_StreamData data = m_streams.back();
        GLOB_StreamReadState read = m_reads.back();
        m_streams.pop_back();
        m_reads.pop_back();
        data.CloseRead(read);
        static const unsigned char space = ' ';
        Deliver(&space, 1, false);
        return;
    }
    Deliver(window.GetReadPosition(), n, window.IsEndOfData() && !more);
    window.Consume(n);
}

// --- the stream body ---------------------------------------------------------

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
        delete state;
        throw;
    }
    state->m_decodeMode = mode == 0;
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
