/*
 * Hands out bit tuples that may start inside a byte and may straddle two input windows. Whole
 * tuples are read in place from the attached buffer; one that is cut by the end of a window is
 * assembled in m_store. The calling order is Attach, then TuplesAvailable, GetTuple and Advance,
 * with Attach again for the next window. m_bitOffset gives the bit at which the next tuple starts
 * within its first byte.
 */
#include "FILT/FILT_BitTupleBufferR.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

FILT_BitTupleBufferR::FILT_BitTupleBufferR(unsigned tupleBits) { SetTupleBits(tupleBits); }

void FILT_BitTupleBufferR::SetTupleBits(unsigned bits) {
    if (bits < 1 || bits > MAX_TUPLE_BITS)
        GLIB_FATAL("FILT_BitTupleBufferR cannot read tuples of " << bits << " bits");
    m_tupleBits = bits;
    // Stored bytes and the bit offset belong to the old width, so they are dropped along with the
    // attached buffer.
    Clear();
}

void FILT_BitTupleBufferR::Clear() {
    m_storeCount = 0;
    m_in = nullptr;
    m_bitOffset = 0;
    m_endOfDataSeen = false;
}

void FILT_BitTupleBufferR::DetachIfExhausted() {
    if (m_in && m_in->DataAvailable() == 0) m_in = nullptr;
}

void FILT_BitTupleBufferR::Attach(FILT_FilterBuffer& in) {
    m_in = &in;
    if (in.IsEndOfData()) m_endOfDataSeen = true;
    const unsigned span = Span();
    const unsigned avail = in.DataAvailable();
    // The store is used only if the window holds less than one tuple or a tuple is already begun
    // there. avail is at least 1 and the offset below 8, so the subtraction cannot wrap.
    if (avail > 0 && m_storeCount < span &&
        (static_cast<unsigned long long>(avail) * 8 - m_bitOffset < m_tupleBits || m_storeCount > 0)) {
        const unsigned d = std::min(span - m_storeCount, avail);
        std::memcpy(m_store + m_storeCount, in.GetReadPosition(), d);
        m_storeCount += d;
        unsigned consume = d;
        // The last byte of the tuple also starts the next one: it stays in the input.
        if (m_storeCount == span && (m_bitOffset + m_tupleBits) % 8 != 0) --consume;
        // For 12-bit tuples at offset 0 with one byte stored, the next byte completes the tuple
        // but is not consumed, because its low 4 bits start the following one.
        in.Consume(consume);
    }
    DetachIfExhausted();
}

unsigned FILT_BitTupleBufferR::TuplesAvailable() const {
    const unsigned span = Span();
    // A complete stored tuple is reported alone, even if the input holds more; those show up after
    // Advance.
    if (m_storeCount >= span) return 1;
    if (m_storeCount > 0) return 0;
    if (m_in && m_in->DataAvailable() > 0)
        return static_cast<unsigned>((static_cast<unsigned long long>(m_in->DataAvailable()) * 8 - m_bitOffset) /
                                     m_tupleBits);
    return 0;
}

// Points to the byte in which the tuple starts; the caller must still skip m_bitOffset bits.
// Returns null while the stored tuple is incomplete or no input is attached.
const unsigned char* FILT_BitTupleBufferR::GetTuple() const {
    if (m_storeCount >= Span()) return m_store;
    if (m_storeCount > 0) return nullptr;
    return m_in ? m_in->GetReadPosition() : nullptr;
}

void FILT_BitTupleBufferR::StoreRest() {
    // Bytes that hold less than a whole tuple move into the store, so the
    // input is left exhausted for the next window.
    if (!m_in) return;
    const unsigned avail = m_in->DataAvailable();
    if (avail > 0 && static_cast<unsigned long long>(avail) * 8 - m_bitOffset < m_tupleBits && m_storeCount == 0) {
        std::memcpy(m_store, m_in->GetReadPosition(), avail);
        m_storeCount = avail;
        m_in->Consume(avail);
    }
}

void FILT_BitTupleBufferR::Advance(unsigned n) {
    if (n == 0) return;
    // The store holds a single tuple, so it is dropped whatever n is.
    if (m_storeCount >= Span()) {
        m_storeCount = 0;
        m_bitOffset = (m_bitOffset + m_tupleBits) % 8;
    } else if (m_in) {
        // Three 12-bit tuples from offset 0 make 36 bits: 4 bytes are consumed and the offset
        // becomes 4.
        const unsigned long long total = m_bitOffset + static_cast<unsigned long long>(n) * m_tupleBits;
        const unsigned long long bytes = std::min<unsigned long long>(total / 8, m_in->DataAvailable());
        m_in->Consume(static_cast<unsigned>(bytes));
        m_bitOffset = static_cast<unsigned>(total % 8);
    }
    StoreRest();
    // Must come last, as StoreRest may have just emptied the input.
    DetachIfExhausted();
}

// Skips the unread bits of a partly used byte so that the next tuple starts on a byte boundary; at
// offset 0 there is nothing to skip. Call it only when no complete tuple is waiting in the store.
void FILT_BitTupleBufferR::RemovePad() {
    const unsigned span = Span();
    if (m_storeCount >= span) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Trying to RemovePad() with complete tuple in spanning buffer.\n");
        m_storeCount = 0;
    } else if (m_storeCount > 0) {
        // The partly used byte is the first one in the store, so the others move down over it.
        if (m_bitOffset != 0) {
            std::memmove(m_store, m_store + 1, m_storeCount - 1);
            --m_storeCount;
        }
    } else if (m_bitOffset != 0) {
        if (m_in && m_in->DataAvailable() > 0)
            m_in->Consume(1);
        else
            GLIB_TRACE(GLIB_TRACE_ERROR, "Cannot RemovePad() because there is no data available in the filter buffer.\n");
    }
    m_bitOffset = 0;
    DetachIfExhausted();
}
