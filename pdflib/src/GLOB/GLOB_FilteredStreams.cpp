/*
 * Passes stream data through one extra filter as it is read or written, and straight through when
 * no filter is set. The reader pulls blocks from the base stream and gathers filtered bytes in its
 * own output buffer. The writer pushes the caller's bytes through a temporary buffer into the base
 * stream. A filter may hold bytes back, so a writer must call Finish after its last Write to get
 * them out.
 */
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_FilteredStreamReader.h"
#include "GLOB/GLOB_FilteredStreamWriter.h"

namespace {
void RunFilter(FILT_Filter& filter, FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    try {
        filter.ProcessBytes(in, out);
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Caught GLIB_Exception from ProcessBytes(): " << e);
        throw;
    }
}
}  // namespace

// ---------------------------------------------------------------------------
// Reader.

GLOB_FilteredStreamReader::GLOB_FilteredStreamReader(const GLOB_StreamData& stream, FILT_Filter* filter)
    : GLOB_StreamData(stream), m_filter(filter) {}

// The open state is not copied: the copy opens the stream for itself at its first Read.
GLOB_FilteredStreamReader::GLOB_FilteredStreamReader(const GLOB_FilteredStreamReader& other)
    : GLOB_StreamData(other), m_filter(other.m_filter) {}

GLOB_FilteredStreamReader& GLOB_FilteredStreamReader::operator=(const GLOB_FilteredStreamReader& other) {
    // Close drops the filter, so without this test self-assignment would lose it.
    if (this == &other) return *this;
    // Must come before the base assignment, because m_state belongs to the stream being replaced.
    Close();
    GLOB_StreamData::operator=(other);
    m_filter = other.m_filter;
    return *this;
}

GLOB_FilteredStreamReader::~GLOB_FilteredStreamReader() {
    // An exception leaving a destructor would end the program.
    try {
        Close();
    } catch (...) {
    }
}

void GLOB_FilteredStreamReader::SetFilter(FILT_Filter* filter) { m_filter.reset(filter); }

FILT_FilterBuffer& GLOB_FilteredStreamReader::Read() {
    if (!m_open) {
        m_state = OpenRead(0);
        m_open = true;
    }
    if (!m_filter) return GLOB_StreamData::Read(m_state);
    // Unread output is handed out again before more is filtered, and a finished buffer keeps
    // reporting its end.
    if (m_output.DataAvailable() > 0 || (m_output.GetBlockStart() && m_output.IsEndOfData())) return m_output;
    if (m_output.GetBlockStart() == nullptr || m_output.GetBlockSize() != static_cast<unsigned>(kBufferSize))
        m_output.SetMemory(nullptr, kBufferSize, true);
    FILT_FilterBuffer* in = &GLOB_StreamData::Read(m_state);
    m_output.Reset();
    for (;;) {
        // Input that has ended is still passed on while empty, so the filter can release what it
        // holds back.
        if (in->DataAvailable() == 0 && !in->IsEndOfData()) in = &GLOB_StreamData::Read(m_state);
        unsigned before = in->DataAvailable();
        unsigned produced = m_output.DataAvailable();
        RunFilter(*m_filter, *in, m_output);
        // Drained input does not end the loop, so one output block can gather several input
        // blocks.
        if (in->DataAvailable() > 0 || m_output.IsEndOfData()) break;
        // A filter that neither took input nor wrote anything at the end of
        // its input would loop for ever: stop there.
        if (in->IsEndOfData() && before == 0 && produced == m_output.DataAvailable()) {
            m_output.SetEndOfData();
            break;
        }
    }
    return m_output;
}

// May be called repeatedly, as only an open read is closed. The filter goes too, so a later Read
// is unfiltered unless SetFilter comes first.
void GLOB_FilteredStreamReader::Close() {
    if (m_open) {
        CloseRead(m_state);
        m_open = false;
        m_state = GLOB_StreamReadState();
    }
    m_output.SetMemory(nullptr, 0, false);
    m_output.SetEndOfData(false);
    m_filter.reset();
}

// ---------------------------------------------------------------------------
// Writer.

GLOB_FilteredStreamWriter::GLOB_FilteredStreamWriter(const GLOB_StreamData& stream, FILT_Filter* filter)
    : GLOB_StreamData(stream), m_filter(filter) {}

void GLOB_FilteredStreamWriter::SetFilter(FILT_Filter* filter) { m_filter.reset(filter); }

void GLOB_FilteredStreamWriter::Write(FILT_FilterBuffer& buffer) {
    m_written = true;
    if (!m_filter) {
        GLOB_StreamData::Write(buffer);
        return;
    }
    int size = static_cast<int>(buffer.GetBlockSize());
    // A 10-byte block gets a 64-byte work buffer, a 4096-byte block one of 4096.
    if (size < 64) size = 64;
    FILT_FilterBuffer work(size);
    for (;;) {
        // Writing before the exit test below ensures that output of the last pass reaches the
        // stream.
        if (work.DataAvailable() > 0) GLOB_StreamData::Write(work);
        work.Reset();
        if (buffer.DataAvailable() == 0) break;
        unsigned before = buffer.DataAvailable();
        RunFilter(*m_filter, buffer, work);
        // Taking input without output, or the reverse, counts as progress; only a pass that does
        // neither throws.
        if (buffer.DataAvailable() == before && work.DataAvailable() == 0)
            GLIB_THROW(GLIB_Exception, 1125003, "GLOB_FilteredStreamWriter: the filter " << m_filter->GetName()
                                                                                         << " takes no more input");
    }
}

GLOB_StreamData GLOB_FilteredStreamWriter::Finish() {
    if (m_filter) {
        FILT_FilterBuffer in(16);
        in.SetEndOfData();
        FILT_FilterBuffer out(4096);
        // Bounded: a filter finishes within a few passes once its input ended.
        for (int pass = 0;; ++pass) {
            // The last block can carry both bytes and the end mark, so it is written before the
            // end is tested.
            if (out.DataAvailable() > 0) GLOB_StreamData::Write(out);
            if (out.IsEndOfData()) break;
            if (pass > 1000000)
                GLIB_THROW(GLIB_Exception, 1125003, "GLOB_FilteredStreamWriter: the filter " << m_filter->GetName()
                                                                                             << " does not finish");
            out.Reset();
            RunFilter(*m_filter, in, out);
        }
    }
    if (IsWriting()) FinishWriting();
    // A Write after this would bypass the filter.
    m_filter.reset();
    return GLOB_StreamData(*this);
}
