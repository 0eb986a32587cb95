/*
 * Lets a producer write whole tuples directly into the output window, or into a one-tuple store
 * when the remaining room is smaller than a tuple. Advance sends the part of a stored tuple that
 * fits, and later Attach calls send the rest before new tuples are accepted.
 */
#include "FILT/FILT_TupleBufferW.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "FILT/iFILT_TupleStore.h"

FILT_TupleBufferW::FILT_TupleBufferW() { SetTupleSize(1); }
FILT_TupleBufferW::FILT_TupleBufferW(unsigned tupleSize) { SetTupleSize(tupleSize); }
FILT_TupleBufferW::~FILT_TupleBufferW() { delete[] m_store; }

void FILT_TupleBufferW::SetTupleSize(unsigned size) {
    iFILT_ResizeTupleStore(m_store, m_tupleSize, size);
    Clear();
}

void FILT_TupleBufferW::Clear() {
    m_out = nullptr;
    m_pending = 0;
    m_endOfDataPending = false;
}

void FILT_TupleBufferW::Attach(FILT_FilterBuffer& out) {
    m_out = &out;
    if (m_pending > 0) {
        unsigned n = std::min(m_pending, out.SpaceRemaining());
        if (n > 0) {
            // The unsent bytes are the tail of the store: with size 4 and 3 pending, copying
            // starts at byte 1.
            std::memcpy(out.GetWritePosition(), m_store + (m_tupleSize - m_pending), n);
            out.Produce(n);
            m_pending -= n;
            if (m_pending == 0 && m_endOfDataPending) out.SetEndOfData();
        }
    }
}

bool FILT_TupleBufferW::UsesStore() const {
    // While bytes are pending the store is occupied and must not be handed out again.
    if (!m_out || m_pending > 0) return false;
    unsigned space = m_out->SpaceRemaining();
    return space > 0 && space < m_tupleSize;
}

unsigned FILT_TupleBufferW::TuplesAvailable() const {
    if (!m_out) return 0;
    if (m_pending > 0) return 0;  // the stored tuple must go out first
    if (UsesStore()) return 1;
    return m_out->SpaceRemaining() / m_tupleSize;
}

// Write through the pointer only when TuplesAvailable is above 0.
unsigned char* FILT_TupleBufferW::GetTuple() const {
    if (!m_out) return nullptr;
    if (UsesStore()) return m_store;
    return m_out->GetWritePosition();
}

void FILT_TupleBufferW::Advance(unsigned n) {
    if (n == 0 || !m_out) return;
    // The answer depends on the output room, so nothing else may write to the output between
    // GetTuple and Advance. With size 4 and room for 1, one byte goes out and 3 stay pending.
    if (UsesStore()) {
        m_pending = m_tupleSize;
        unsigned k = std::min(m_out->SpaceRemaining(), m_pending);
        std::memcpy(m_out->GetWritePosition(), m_store, k);
        m_out->Produce(k);
        m_pending -= k;
    } else {
        unsigned whole = m_out->SpaceRemaining() / m_tupleSize;
        m_out->Produce(std::min(n, whole) * m_tupleSize);
    }
}
