/*
 * Turns hexadecimal text into bytes, holding a half-read pair in m_byte and m_digits so that a
 * pair may straddle two calls. Each input byte is looked up in a class table, which yields a digit
 * value or a negative code for white space, the end mark or an illegal character. The data
 * finishes either at ">" or at the end of the input, and both ways complete a lone digit in the
 * same manner.
 */
#include "FILT/FILT_ASCIIHexDecode.h"

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"

namespace {
// Negative, so that k >= 0 means a digit value.
enum : signed char { kHexWhite = -1, kHexEnd = -2, kHexIllegal = -3 };

// Class of every byte: digit value 0..15, or one of the codes above.
struct HexClasses {
    signed char cls[256];
    HexClasses() {
        // Everything not assigned below stays illegal, byte 0 included.
        for (int i = 0; i < 256; ++i) cls[i] = kHexIllegal;
        for (int c : {8, 9, 10, 11, 12, 13, 32}) cls[c] = kHexWhite;
        for (int i = 0; i < 10; ++i) cls['0' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 6; ++i) {
            cls['a' + i] = static_cast<signed char>(10 + i);
            cls['A' + i] = static_cast<signed char>(10 + i);
        }
        cls[static_cast<unsigned char>('>')] = kHexEnd;
    }
};
const HexClasses& HexClassTable() {
    static const HexClasses t;
    return t;
}
}  // namespace

FILT_ASCIIHexDecode::FILT_ASCIIHexDecode() = default;
FILT_ASCIIHexDecode::~FILT_ASCIIHexDecode() = default;

void FILT_ASCIIHexDecode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    // After the end each call only reports it again; bytes behind ">" are left in the input.
    if (m_state == 1) {
        out.SetEndOfData();
        return;
    }
    if (m_state == 2)
        GLIB_THROW(GLIB_Exception, 1130004, "ASCIIHExDecode: ProcessBytes called while in the Error state");

    const HexClasses& classes = HexClassTable();
    // Needs a free output byte before any digit is consumed, so that both a full pair and a lone
    // digit before ">" can be stored without another check.
    while (in.DataAvailable() > 0 && out.SpaceRemaining() > 0) {
        while (m_digits < 2 && in.DataAvailable() > 0) {
            unsigned char c = *in.GetReadPosition();
            in.Consume(1);
            signed char k = classes.cls[c];
            if (k >= 0) {
                // The first digit moves up as the second arrives: "4f" gives 4, then 4 * 16 + 15 =
                // 79 = 0x4F.
                m_byte = static_cast<unsigned char>(m_byte * 16 + k);
                ++m_digits;
            } else if (k == kHexWhite) {
                continue;
            } else if (k == kHexEnd) {
                // The missing second digit counts as 0, so "7>" gives 0x70.
                if (m_digits == 1) {
                    *out.GetWritePosition() = static_cast<unsigned char>(m_byte * 16);
                    out.Produce(1);
                }
                m_state = 1;
                out.SetEndOfData();
                return;
            } else {
                // Set before the throw, so that a later call reports the error state instead of
                // decoding on.
                m_state = 2;
                GLIB_THROW(GLIB_Exception, 1130002,
                           "ASCIIHexDecode: Encountered an illegal " << "character: 0x" << std::hex
                                                                     << static_cast<unsigned>(c) << std::dec
                                                                     << ", offset = " << in.GetReadOffset());
            }
        }
        // The input ran out before the pair was complete; a first digit stays stored for the next
        // call.
        if (m_digits < 2) return;
        *out.GetWritePosition() = m_byte;
        out.Produce(1);
        m_byte = 0;
        m_digits = 0;
    }
    // Handles data that ends without ">". If the output is full, the state stays 0 and a later
    // call finishes the work.
    if (in.DataAvailable() == 0 && in.IsEndOfData() && out.SpaceRemaining() > 0) {
        if (m_digits == 1) {
            *out.GetWritePosition() = static_cast<unsigned char>(m_byte * 16);
            out.Produce(1);
        }
        m_state = 1;
        out.SetEndOfData();
    }
}
