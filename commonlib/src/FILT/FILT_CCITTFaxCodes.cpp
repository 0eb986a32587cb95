/*
 * Turns code words written as strings of 0 and 1 into two forms: right-aligned codes for encoding
 * and direct lookup tables for decoding. All of it is built once, in the constructor behind Get,
 * and is constant afterwards. Each string is parsed by MakeCode, then spread by Fill over the
 * table slots whose index begins with its bits, so that a decoder finds value, kind and length
 * with one access. Slots that no code claims keep length 0, which tells the decoder that the bits
 * match no code.
 */
#include "FILT/FILT_CCITTFaxCodes.h"

#include <cstring>

#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

namespace {

// The index is the run length in pixels: a white run of 2 is 0111.
const char* const kWhiteTerm[64] = {
    "00110101", "000111",   "0111",     "1000",     "1011",     "1100",     "1110",     "1111",
    "10011",    "10100",    "00111",    "01000",    "001000",   "000011",   "110100",   "110101",
    "101010",   "101011",   "0100111",  "0001100",  "0001000",  "0010111",  "0000011",  "0000100",
    "0101000",  "0101011",  "0010011",  "0100100",  "0011000",  "00000010", "00000011", "00011010",
    "00011011", "00010010", "00010011", "00010100", "00010101", "00010110", "00010111", "00101000",
    "00101001", "00101010", "00101011", "00101100", "00101101", "00000100", "00000101", "00001010",
    "00001011", "01010010", "01010011", "01010100", "01010101", "00100100", "00100101", "01011000",
    "01011001", "01011010", "01011011", "01001010", "01001011", "00110010", "00110011", "00110100",
};

// 64, 128, ... 1728
const char* const kWhiteMakeUp[27] = {
    "11011",     "10010",     "010111",    "0110111",   "00110110",  "00110111",  "01100100",
    "01100101",  "01101000",  "01100111",  "011001100", "011001101", "011010010", "011010011",
    "011010100", "011010101", "011010110", "011010111", "011011000", "011011001", "011011010",
    "011011011", "010011000", "010011001", "010011010", "011000",    "010011011",
};

// Black has its own list, with the shortest codes at runs of 2 and 3 (11 and 10).
const char* const kBlackTerm[64] = {
    "0000110111",   "010",          "11",           "10",           "011",
    "0011",         "0010",         "00011",        "000101",       "000100",
    "0000100",      "0000101",      "0000111",      "00000100",     "00000111",
    "000011000",    "0000010111",   "0000011000",   "0000001000",   "00001100111",
    "00001101000",  "00001101100",  "00000110111",  "00000101000",  "00000010111",
    "00000011000",  "000011001010", "000011001011", "000011001100", "000011001101",
    "000001101000", "000001101001", "000001101010", "000001101011", "000011010010",
    "000011010011", "000011010100", "000011010101", "000011010110", "000011010111",
    "000001101100", "000001101101", "000011011010", "000011011011", "000001010100",
    "000001010101", "000001010110", "000001010111", "000001100100", "000001100101",
    "000001010010", "000001010011", "000000100100", "000000110111", "000000111000",
    "000000100111", "000000101000", "000001011000", "000001011001", "000000101011",
    "000000101100", "000001011010", "000001100110", "000001100111",
};

// 64, 128, ... 1728
const char* const kBlackMakeUp[27] = {
    "0000001111",    "000011001000",  "000011001001",  "000001011011",  "000000110011",
    "000000110100",  "000000110101",  "0000001101100", "0000001101101", "0000001001010",
    "0000001001011", "0000001001100", "0000001001101", "0000001110010", "0000001110011",
    "0000001110100", "0000001110101", "0000001110110", "0000001110111", "0000001010010",
    "0000001010011", "0000001010100", "0000001010101", "0000001011010", "0000001011011",
    "0000001100100", "0000001100101",
};

// 1792, 1856, ... 2560, shared by both colours
const char* const kExtMakeUp[13] = {
    "00000001000",  "00000001100",  "00000001101",  "000000010010", "000000010011",
    "000000010100", "000000010101", "000000010110", "000000010111", "000000011100",
    "000000011101", "000000011110", "000000011111",
};

// a1 - b1 = -3 ... 3
const char* const kVertical[7] = {"0000010", "000010", "010", "1", "011", "000011", "0000011"};

// Reads the string from its most significant bit. The length is counted because leading zeros
// matter: 0111 gives bits 7 and length 4, 00111 gives bits 7 and length 5.
FILT_CCITTFaxCodes::Code MakeCode(const char* bits) {
    FILT_CCITTFaxCodes::Code c{0, 0};
    for (const char* p = bits; *p; ++p) {
        c.bits = static_cast<std::uint16_t>((c.bits << 1) | (*p == '1' ? 1 : 0));
        ++c.length;
    }
    return c;
}

void Fill(FILT_CCITTFaxCodes::Entry* table, int tableBits, const FILT_CCITTFaxCodes::Code& c,
          FILT_CCITTFaxCodes::Entry e) {
    // The index bits behind the code can be anything, so each combination of them gets the entry.
    // In the 7-bit mode table, 010 has 4 free bits and first = 2 << 4 = 32, so it fills slots 32
    // to 47. A code must not be longer than tableBits, or the shift count turns negative.
    const int free = tableBits - c.length;
    const int first = c.bits << free;
    for (int i = 0; i < (1 << free); ++i) {
        // The code lists are prefix-free: no slot may be claimed twice.
        GLIB_ASSERT(table[first + i].length == 0);
        table[first + i] = e;
    }
}

}  // namespace

FILT_CCITTFaxCodes::FILT_CCITTFaxCodes() {
    // The tables must be zeroed before the first Fill: its assertion and the decoder both take
    // length 0 for an empty slot.
    std::memset(m_runTable, 0, sizeof m_runTable);
    std::memset(m_modeTable, 0, sizeof m_modeTable);
    std::memset(m_makeUp, 0, sizeof m_makeUp);
    for (int r = 0; r < 64; ++r) {
        AddRun(0, kWhiteTerm[r], r);
        AddRun(1, kBlackTerm[r], r);
    }
    for (int i = 0; i < 27; ++i) {
        AddRun(0, kWhiteMakeUp[i], 64 * (i + 1));
        AddRun(1, kBlackMakeUp[i], 64 * (i + 1));
    }
    for (int i = 0; i < 13; ++i) {
        // Entering the shared codes for both colours lets a decoder stay in one table per colour.
        AddRun(0, kExtMakeUp[i], 1792 + 64 * i);
        AddRun(1, kExtMakeUp[i], 1792 + 64 * i);
    }
    for (int d = -3; d <= 3; ++d) {
        m_vertical[d + 3] = MakeCode(kVertical[d + 3]);
        Fill(m_modeTable, MODE_TABLE_BITS, m_vertical[d + 3],
             Entry{static_cast<std::int16_t>(d), m_vertical[d + 3].length, KIND_VERTICAL});
    }
    // 0001 takes slots 8 to 15 and 001 takes 16 to 31. Slots 0 and 1 stay empty, as no mode code
    // starts with six zeros.
    Fill(m_modeTable, MODE_TABLE_BITS, PASS, Entry{0, PASS.length, KIND_PASS});
    Fill(m_modeTable, MODE_TABLE_BITS, HORIZONTAL, Entry{0, HORIZONTAL.length, KIND_HORIZONTAL});
}

void FILT_CCITTFaxCodes::AddRun(int black, const char* bits, int run) {
    const Code c = MakeCode(bits);
    // Make-up codes are stored at run / 64, from index 1 for 64 to index 40 for 2560; index 0
    // stays zero.
    if (run < 64)
        m_term[black][run] = c;
    else
        m_makeUp[black][run / 64] = c;
    Fill(m_runTable[black], RUN_TABLE_BITS, c,
         Entry{static_cast<std::int16_t>(run), c.length,
               static_cast<std::uint8_t>(run < 64 ? KIND_TERMINATING : KIND_MAKEUP)});
}

const FILT_CCITTFaxCodes& FILT_CCITTFaxCodes::Get() {
    // Built at the first call; the language makes concurrent first callers wait for the one
    // construction.
    static const FILT_CCITTFaxCodes codes;
    return codes;
}
