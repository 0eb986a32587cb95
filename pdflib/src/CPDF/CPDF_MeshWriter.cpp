/*
 * Packs mesh elements into a byte buffer and passes complete bytes on to the stream. WriteElement
 * quantises values through the encoding and sends each field to WriteBits, which splits wide
 * fields into pieces for WriteSmall. The write position and m_bit together mark the next free bit;
 * the byte being filled is not counted as available data until it is full or AlignToByte pads it.
 * The encoding must be set before elements are written.
 */
#include "CPDF/CPDF_MeshWriter.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Object.h"

CPDF_MeshWriter::CPDF_MeshWriter()
    : m_stream(GLOB_Object(), GLOB_Object(), 1), m_buffer(kDefaultBufferSize) {}

CPDF_MeshWriter::CPDF_MeshWriter(const GLOB_StreamData& stream, const CPDF_MeshEncoding& encoding, int bufferSize)
    : CPDF_MeshWriter() {
    SetStream(stream);
    SetBufferSize(bufferSize);
    SetEncoding(encoding);
}

void CPDF_MeshWriter::SetStream(const GLOB_StreamData& stream) {
    Flush();
    // Padding the unfinished byte and flushing again puts the last bits into the old stream;
    // otherwise they would lead the new one.
    AlignToByte();
    Flush();
    m_stream = stream;
}

void CPDF_MeshWriter::SetBufferSize(int size) {
    if (size < 8) size = 8;
    if (static_cast<unsigned>(size) == m_buffer.GetBlockSize()) return;
    // The memory is about to be replaced, so a partial byte has to be completed and sent out
    // first. A resize between bit fields therefore inserts padding.
    AlignToByte();
    Flush();
    m_buffer.SetMemory(nullptr, size, true);
}

void CPDF_MeshWriter::Flush() {
    // Only complete bytes go out; a byte being filled stays at the start.
    unsigned complete = m_buffer.DataAvailable();
    unsigned char partial = 0;
    bool hasPartial = m_bit != 0;
    // Reset moves the write position, so the started byte is saved here and put back at the new
    // position, where m_bit still applies.
    if (hasPartial) partial = *m_buffer.GetWritePosition();
    if (complete > 0) m_stream.Write(m_buffer);
    m_buffer.Reset();
    *m_buffer.GetWritePosition() = hasPartial ? partial : 0;
}

void CPDF_MeshWriter::EnsureRoom() {
    if (m_buffer.SpaceRemaining() < 5) Flush();
}

void CPDF_MeshWriter::AlignToByte() {
    if (m_bit == 0) return;
    m_buffer.Produce(1);
    m_bit = 0;
    if (m_buffer.SpaceRemaining() > 0) *m_buffer.GetWritePosition() = 0;
}

void CPDF_MeshWriter::WriteSmall(uint32_t value, int w) {
    // One field of 1, 2, 4 or 8 bits at the current bit position.
    unsigned char* p = m_buffer.GetWritePosition();
    if (m_bit == 0) *p = 0;
    unsigned m = 0xFFu >> m_bit;
    // A negative s means the field crosses into the next byte. With m_bit 4, w 8 and value 0xAB, s
    // is -4: the low half of the first byte gets A, the next byte becomes 0xB0, and m_bit ends at
    // 4 again.
    int s = 8 - m_bit - w;
    value &= (w == 32) ? 0xFFFFFFFFu : ((1u << w) - 1u);
    if (s >= 0) {
        *p = static_cast<unsigned char>((m & (value << s)) | (~m & *p));
    } else {
        *p = static_cast<unsigned char>((m & (value >> -s)) | (~m & *p));
        p[1] = static_cast<unsigned char>((value << (8 + s)) & 0xFFu);
    }
    int total = m_bit + w;
    m_buffer.Produce(static_cast<unsigned>(total / 8));
    m_bit = total % 8;
    if (m_bit == 0 && m_buffer.SpaceRemaining() > 0) *m_buffer.GetWritePosition() = 0;
}

void CPDF_MeshWriter::WriteBits(uint32_t value, int width) {
    switch (width) {
        case 0:
            return;
        case 1:
        case 2:
        case 4:
        case 8:
            EnsureRoom();
            WriteSmall(value, width);
            return;
        case 12:
            // The high four bits go first: from a byte boundary, 0xABC becomes 0xAB, 0xC0 with
            // m_bit left at 4.
            WriteBits((value >> 8) & 0xFu, 4);
            WriteBits(value & 0xFFu, 8);
            return;
        case 16:
        case 24:
        case 32:
            for (int shift = width - 8; shift >= 0; shift -= 8) WriteBits((value >> shift) & 0xFFu, 8);
            return;
        default:
            GLIB_FATAL("Illegal number of bits (should be 0, 1, 2, 4, 8, 12, 16, 24, or 32): " << width);
    }
}

void CPDF_MeshWriter::WriteElement(const CPDF_MeshElement& element) {
    WriteBits(static_cast<uint32_t>(element.GetRotation()), m_encoding.GetBitsPerFlag());
    int bits = m_encoding.GetBitsPerCoordinate();
    for (int i = 0; i < element.NumPoints(); ++i) {
        uint32_t x = 0, y = 0;
        m_encoding.EncodePoint(element.GetPoint(i), x, y);
        WriteBits(x, bits);
        WriteBits(y, bits);
    }
    unsigned n = m_encoding.NumColorValues();
    if (n > 0) {
        int cbits = m_encoding.GetBitsPerComponent();
        for (int c = 0; c < element.NumColors(); ++c) {
            CPDF_Color color = element.GetColor(c);
            for (unsigned i = 0; i < n; ++i) {
                // Missing components are written as 0.0 and surplus ones dropped, so each colour
                // takes exactly n fields and the following fields stay in step.
                double v = static_cast<int>(i) < color.NumComponents() ? color.GetComponent(static_cast<int>(i)) : 0.0;
                WriteBits(m_encoding.EncodeColor(static_cast<int>(i), v), cbits);
            }
        }
    }
    AlignToByte();
}

GLOB_StreamData CPDF_MeshWriter::GetStream() {
    // Bits of an unfinished byte stay behind; after raw WriteBits calls, AlignToByte must come
    // first to include them.
    Flush();
    return m_stream;
}
