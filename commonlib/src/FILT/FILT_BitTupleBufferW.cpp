/*
 * Packs bit tuples of a fixed width into a chain of output buffers whose ends need not fall on a
 * tuple or byte border. Normally the caller writes straight into the attached buffer; when less
 * than one tuple fits there, it writes into m_span, and bytes that find no room wait in it until
 * Attach brings the next buffer. An unfinished last byte is remembered in m_partial and merged
 * back in by the next Advance. Waiting bytes must leave before new tuples are accepted, which
 * keeps the output in order.
 */
#include "FILT/FILT_BitTupleBufferW.h"

#include <algorithm>
#include <cstring>

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"

namespace {
// Both tables are indexed by bit offset: for offset 3, kHighMask gives 224, the bits already
// written, and kLowMask gives 31, the bits still free.
const unsigned char kHighMask[9] = {0, 128, 192, 224, 240, 248, 252, 254, 255};
const unsigned char kLowMask[8] = {255, 127, 63, 31, 15, 7, 3, 1};
}  // namespace

void FILT_BitTupleBufferW::SetTupleBits(unsigned bits) {
    m_tupleBits = bits == 0 ? 1 : bits;
    Clear();
}

void FILT_BitTupleBufferW::Clear() {
    m_out = nullptr;
    m_spanCount = 0;
    m_spanFirst = 0;
    m_bitOffset = 0;
    m_partial = 0;
    m_endPending = false;
}

void FILT_BitTupleBufferW::MoveWaiting() {
    if (!m_out || m_spanCount == 0) return;
    unsigned n = std::min<unsigned>(static_cast<unsigned>(m_spanCount), m_out->SpaceRemaining());
    if (n == 0) return;
    std::memcpy(m_out->GetWritePosition(), m_span + m_spanFirst, n);
    m_out->Produce(n);
    m_spanFirst += static_cast<int>(n);
    m_spanCount -= static_cast<int>(n);
    if (m_spanCount == 0) m_spanFirst = 0;
}

void FILT_BitTupleBufferW::Attach(FILT_FilterBuffer& out) {
    m_out = &out;
    bool hadWaiting = m_spanCount > 0;
    MoveWaiting();
    // An end requested while bytes were waiting is passed on here, to the window that takes the
    // last of them.
    if (m_endPending && hadWaiting && m_spanCount == 0) m_out->SetEndOfData();
}

void FILT_BitTupleBufferW::SetEndPending() {
    m_endPending = true;
    if (m_out && m_spanCount == 0) m_out->SetEndOfData();
}

bool FILT_BitTupleBufferW::IsSpanning() const {
    if (m_spanCount != 0 || !m_out) return false;
    unsigned freeBytes = m_out->SpaceRemaining();
    if (freeBytes < 1) return false;
    // The offset is at most 7 and a byte is free, so the subtraction cannot wrap. With 1 free
    // byte, offset 4 and 12-bit tuples, 4 < 12 sends the tuple to m_span.
    return freeBytes * 8 - static_cast<unsigned>(m_bitOffset) < m_tupleBits;
}

unsigned FILT_BitTupleBufferW::AvailableTuples() const {
    if (!m_out) return 0;
    if (IsSpanning()) return 1;
    if (m_spanCount > 0) return 0;
    unsigned freeBytes = m_out->SpaceRemaining();
    if (freeBytes == 0) return 0;
    return (freeBytes * 8 - static_cast<unsigned>(m_bitOffset)) / m_tupleBits;
}

unsigned char* FILT_BitTupleBufferW::WritePointer() {
    if (IsSpanning()) {
        m_span[0] = m_partial;
        return m_span;
    }
    return m_out ? m_out->GetWritePosition() : m_span;
}

void FILT_BitTupleBufferW::Advance(unsigned tuples) {
    if (tuples == 0) return;
    bool spanning = IsSpanning();
    unsigned char* p = spanning ? m_span : m_out->GetWritePosition();
    // The caller may have overwritten the bits ahead of the offset, or the window may be a new
    // one, so they are restored from m_partial.
    if (m_bitOffset != 0) p[0] = static_cast<unsigned char>((p[0] & kLowMask[m_bitOffset]) | (m_partial & kHighMask[m_bitOffset]));
    unsigned bits = static_cast<unsigned>(m_bitOffset) + tuples * m_tupleBits;
    unsigned whole = bits / 8;
    // One 12-bit tuple at offset 0 commits 1 byte and keeps p[1] for later, with offset 4.
    if (bits % 8) m_partial = p[whole];
    if (spanning) {
        m_spanFirst = 0;
        m_spanCount = static_cast<int>(whole);
        MoveWaiting();
        // The partial byte sits after the committed ones; keep it at the front.
        if (bits % 8) m_span[m_spanFirst + m_spanCount] = m_partial;
    } else {
        m_out->Produce(whole);
    }
    m_bitOffset = static_cast<int>(bits % 8);
}

void FILT_BitTupleBufferW::Flush() {
    if (m_bitOffset == 0) return;
    unsigned char byte = static_cast<unsigned char>(m_partial & kHighMask[m_bitOffset]);
    if (m_spanCount > 0 || !m_out || m_out->SpaceRemaining() == 0) {
        // Waiting bytes that reach the end of m_span move to its front to make room for one more.
        if (m_spanFirst + m_spanCount >= kSpanningBytes && m_spanFirst > 0) {
            std::memmove(m_span, m_span + m_spanFirst, static_cast<size_t>(m_spanCount));
            m_spanFirst = 0;
        }
        if (m_spanCount + 1 > kSpanningBytes) {
            GLIB_THROW(GLIB_Exception, 1125003,
                       "m_spanningBitTupleNumBytes" << "<=" << "sizeof(m_spanningBitTupleBuffer)" << " :: "
                                                    << (m_spanCount + 1) << "<=" << kSpanningBytes);
        }
        m_span[m_spanFirst + m_spanCount] = byte;
        ++m_spanCount;
    } else {
        *m_out->GetWritePosition() = byte;
        m_out->Produce(1);
    }
    m_bitOffset = 0;
    m_partial = 0;
}
