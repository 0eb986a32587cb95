/*
 * Hands out whole tuples straight from the input window when it can, and from a one-tuple store
 * when a tuple is split between windows. Attach completes or begins a stored tuple,
 * TuplesAvailable and GetTuple look at the store before the window, and Advance moves on and saves
 * a short tail. The end-of-data flag stays set until Clear.
 */
#include "FILT/FILT_TupleBufferR.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_TupleStore.h"

FILT_TupleBufferR::FILT_TupleBufferR() { SetTupleSize(1); }
FILT_TupleBufferR::FILT_TupleBufferR(unsigned tupleSize) { SetTupleSize(tupleSize); }
FILT_TupleBufferR::~FILT_TupleBufferR() { delete[] m_store; }

// Also drops collected bytes and the attached input, so the size must not change in mid-tuple if
// those bytes matter.
void FILT_TupleBufferR::SetTupleSize(unsigned size) {
    iFILT_ResizeTupleStore(m_store, m_tupleSize, size);
    Clear();
}

void FILT_TupleBufferR::Clear() {
    m_storeCount = 0;
    m_in = nullptr;
    m_endOfDataSeen = false;
    m_shortFinal = false;
}

void FILT_TupleBufferR::FillStore(unsigned n) {
    std::memcpy(m_store + m_storeCount, m_in->GetReadPosition(), n);
    m_in->Consume(n);
    m_storeCount += n;
}

// Bytes left over at the end of the data that cannot fill a tuple block further reading, unless
// partial tuples are allowed.
void FILT_TupleBufferR::ShortFinalTest() {
    bool exhausted = !m_in || m_in->DataAvailable() == 0;
    if (m_endOfDataSeen && exhausted && !m_allowPartial && m_storeCount > 0 && m_storeCount < m_tupleSize)
        m_shortFinal = true;
}

void FILT_TupleBufferR::DetachIfExhausted() {
    // An emptied window is let go, so no pointer to it is kept between calls.
    if (m_in && m_in->DataAvailable() == 0) m_in = nullptr;
}

void FILT_TupleBufferR::Attach(FILT_FilterBuffer& in) {
    m_in = &in;
    if (in.IsEndOfData()) m_endOfDataSeen = true;
    unsigned avail = in.DataAvailable();
    // The store is used only to finish a begun tuple or to save a short input. With size 4, 2
    // bytes stored and 10 available, 2 bytes complete the tuple and 8 stay in the window to be
    // read in place.
    if (avail > 0 && m_storeCount < m_tupleSize && (avail < m_tupleSize || m_storeCount > 0))
        FillStore(std::min(m_tupleSize - m_storeCount, avail));
    ShortFinalTest();
    DetachIfExhausted();
}

unsigned FILT_TupleBufferR::TuplesAvailable() const {
    if (m_shortFinal) return 0;
    if (m_storeCount == m_tupleSize) return 1;
    if (m_storeCount > 0) return 0;
    if (m_in) return m_in->DataAvailable() / m_tupleSize;
    return 0;
}

const unsigned char* FILT_TupleBufferR::GetTuple() const {
    if (m_shortFinal) return nullptr;
    if (m_storeCount == 0 && m_in) return m_in->GetReadPosition();
    if (m_storeCount == m_tupleSize || (m_storeCount > 0 && m_allowPartial)) return m_store;
    return nullptr;
}

void FILT_TupleBufferR::Advance(unsigned n) {
    if (m_shortFinal || n == 0) return;
    if (m_storeCount == m_tupleSize || (m_storeCount > 0 && m_allowPartial)) {
        // The store holds one tuple, so whatever n is, only that one is passed.
        m_storeCount = 0;
    } else if (m_in && m_storeCount == 0) {
        // Never read past the window, whatever the caller asks.
        unsigned whole = m_in->DataAvailable() / m_tupleSize;
        m_in->Consume(std::min(n, whole) * m_tupleSize);
    }
    if (m_in) {
        unsigned avail = m_in->DataAvailable();
        // Saving the tail here consumes the input fully, and the next Attach can complete the
        // tuple.
        if (avail > 0 && avail < m_tupleSize && m_storeCount == 0) FillStore(avail);
    }
    ShortFinalTest();
    DetachIfExhausted();
}
