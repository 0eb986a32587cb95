/*
 * Walks the streams of a contents object in order, with the reads of all of them opened at the
 * start. m_streams and m_reads are stacks kept in step, with the stream being read on top.
 * NextPiece copies what that read offers into m_piece and delivers it through the raw window.
 */
#include "CPDF/iCPDF_Contents_StmRdStCore.h"

namespace {
unsigned char g_noBytes[1] = {0};
}

iCPDF_Contents_StmRdStCore::~iCPDF_Contents_StmRdStCore() {
    // An exception must not leave a destructor, so a failing close is dropped.
    try {
        CloseAll();
    } catch (...) {
    }
}

void iCPDF_Contents_StmRdStCore::CloseAll() {
    while (!m_reads.empty()) {
        GLOB_StreamData data = m_streams.back();
        GLOB_StreamReadState read = m_reads.back();
        // Popped before the close, so a close that throws is not tried again on the same read.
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
            // Keeps both stacks the same height when the read cannot be opened.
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
            // Going from last to first leaves the first stream on top.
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
    // Three streams thus give two spaces, even if one of them is empty.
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

