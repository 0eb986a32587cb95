/*
 * Turns base-85 text into bytes over as many calls as the buffers require, keeping the digits of
 * an unfinished group in m_digits and m_value between calls. ProcessBytes classifies each byte
 * through one lookup table, sums the weighted digits and passes full groups to WriteValue, while
 * FinishPartialGroup handles a short group at the end. m_state decides where a call resumes, and
 * it is set to 3 before each throw for bad data so that a later call fails at once.
 */
#include "FILT/FILT_ASCII85Decode.h"

#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

namespace {
// Place values 85^4 down to 85^0: digit i of a group counts kWeights[i] times.
const std::uint64_t kWeights[5] = {52200625, 614125, 7225, 85, 1};

// The codes are negative so that the test k >= 0 alone identifies a digit.
enum : signed char { kWhite = -1, kZero = -2, kTilde = -3, kIllegal = -4 };

struct A85Classes {
    signed char cls[256];
    A85Classes() {
        for (int i = 0; i < 256; ++i) cls[i] = kIllegal;
        // "!" (33) to "u" (117) are the digits 0 to 84. White space, "z" and "~" lie outside that
        // range, so the assignments below overwrite no digit.
        for (int c = 33; c <= 117; ++c) cls[c] = static_cast<signed char>(c - 33);
        for (int c : {8, 9, 10, 11, 12, 13, 32}) cls[c] = kWhite;
        cls[static_cast<unsigned char>('z')] = kZero;
        cls[static_cast<unsigned char>('~')] = kTilde;
    }
};
const A85Classes& Classes() {
    static const A85Classes t;
    return t;
}
}  // namespace

FILT_ASCII85Decode::FILT_ASCII85Decode() = default;
FILT_ASCII85Decode::~FILT_ASCII85Decode() = default;

// Writes the top count bytes of the 32-bit value, high byte first: 0x41424344 with count 3 gives
// 41 42 43. The caller must have checked the room and the range.
void FILT_ASCII85Decode::WriteValue(FILT_FilterBuffer& out, unsigned count) {
    unsigned char* dst = out.GetWritePosition();
    for (unsigned i = 0; i < count; ++i) dst[i] = static_cast<unsigned char>(m_value >> (24 - 8 * i));
    out.Produce(count);
}

void FILT_ASCII85Decode::ThrowTooLarge(FILT_FilterBuffer& in) {
    m_state = 3;
    GLIB_THROW(GLIB_Exception, 1130004,
               "ASCII85Decode: Encountered a tuple " << "greater than 2^32 - 1, offset = " << in.GetReadOffset());
}

// Output room of 4 bytes is guaranteed by the callers.
void FILT_ASCII85Decode::FinishPartialGroup(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    // A lone digit would yield zero bytes, so it is dropped with a warning instead of an error.
    if (m_digits == 1) {
        GLIB_Trace(GLIB_TRACE_WARNING, "ASCII85Decode: Last tuple can't have a single byte, ignoring", __FILE__,
                   __LINE__);
    } else if (m_digits > 1) {
        // The low digits are missing, so the value is raised by one unit of the last digit present
        // before it is truncated. "9`" has the digits 24 and 63, worth 1291504875 with top byte
        // 0x4C; adding 614125 gives 1292119000 with top byte 0x4D, the byte that encodes to "9`".
        m_value += kWeights[m_digits - 1];
        if (m_value > 0xFFFFFFFFu) ThrowTooLarge(in);
        WriteValue(out, static_cast<unsigned>(m_digits - 1));
    }
    m_digits = 0;
    m_value = 0;
}

void FILT_ASCII85Decode::ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) {
    const A85Classes& classes = Classes();
    for (;;) {
        if (m_state == 1) {
            if (in.DataAvailable() == 0) {
                // A "~" as the very last byte of the data cannot become "~>".
                if (in.IsEndOfData()) {
                    m_state = 3;
                    GLIB_THROW(GLIB_Exception, 1130004,
                               "ASCII85Decode: Encountered a '~' " << "not followed by '>', offset = "
                                                                   << in.GetReadOffset());
                }
                return;
            }
            // The byte is compared directly, without the class table, so even white space between
            // "~" and ">" is an error.
            unsigned char c = *in.GetReadPosition();
            in.Consume(1);
            if (c != '>') {
                m_state = 3;
                GLIB_THROW(GLIB_Exception, 1130004,
                           "ASCII85Decode: Encountered a '~' " << "not followed by '>', offset = " << in.GetReadOffset());
            }
            m_state = 2;
        }
        // Reached again on every call after the end; input behind the marker stays unread.
        if (m_state == 2) {
            out.SetEndOfData();
            return;
        }
        if (m_state == 3)
            GLIB_THROW(GLIB_Exception, 1130004, "ASCII85Decode: ProcessBytes called while in the Error state");

        // Room for four bytes is checked before a digit is consumed, so a completed group, or the
        // partial one at "~", can be written at once.
        while (in.DataAvailable() > 0 && out.SpaceRemaining() >= 4) {
            while (m_digits < 5 && in.DataAvailable() > 0) {
                unsigned char c = *in.GetReadPosition();
                in.Consume(1);
                signed char k = classes.cls[c];
                if (k >= 0) {
                    m_value += static_cast<std::uint64_t>(k) * kWeights[m_digits];
                    ++m_digits;
                } else if (k == kWhite) {
                    continue;
                } else if (k == kZero) {
                    if (m_digits != 0) {
                        m_state = 3;
                        GLIB_THROW(GLIB_Exception, 1130004,
                                   "ASCII85Decode: Encountered a 'z' " << "in the middle of a tuple, offset = "
                                                                       << in.GetReadOffset());
                    }
                    // Poses as a complete group of value 0, so the normal path below writes the
                    // four zero bytes.
                    m_value = 0;
                    m_digits = 5;
                } else if (k == kTilde) {
                    FinishPartialGroup(in, out);
                    m_state = 1;
                    break;
                } else {
                    m_state = 3;
                    GLIB_THROW(GLIB_Exception, 1130004,
                               "ASCII85Decode: Encountered an illegal " << "character: 0x" << std::hex
                                                                        << static_cast<unsigned>(c) << std::dec
                                                                        << ", offset = " << in.GetReadOffset());
                }
            }
            if (m_state == 1) break;
            // The input ran out inside a group; its digits wait for the next call.
            if (m_digits < 5) return;
            // Five digits can reach 85^5 - 1 = 4437053124, which is above 4294967295.
            if (m_value > 0xFFFFFFFFu) ThrowTooLarge(in);
            WriteValue(out, 4);
            m_value = 0;
            m_digits = 0;
        }
        // Loops back to look for ">" in the same call.
        if (m_state == 1) continue;
        // Data that ends without the marker is accepted too: the last group is flushed and the end
        // reported. With fewer than four bytes free, this waits for a later call.
        if (in.DataAvailable() == 0 && in.IsEndOfData() && out.SpaceRemaining() >= 4) {
            FinishPartialGroup(in, out);
            m_state = 2;
            out.SetEndOfData();
        }
        return;
    }
}
