#pragma once
#include <cstdint>

// The code words of the facsimile codings: run-length codes of both colours
// (terminating 0 ... 63, make-up 64 ... 1728, extended make-up 1792 ... 2560
// shared by both colours), the EOL code and the two-dimensional mode codes.
// Holds the encoding lists and the decoding lookup tables built from them.
class FILT_CCITTFaxCodes {
public:
    struct Code {
        std::uint16_t bits;  // code word, right-aligned
        std::uint8_t length; // number of bits
    };

    // Kinds of a decoded entry.
    enum Kind : std::uint8_t {
        KIND_INVALID = 0,
        KIND_TERMINATING,
        KIND_MAKEUP,
        KIND_PASS,
        KIND_HORIZONTAL,
        KIND_VERTICAL,
    };

    struct Entry {
        std::int16_t value;  // run length, or the vertical offset a1 - b1
        std::uint8_t length; // bits of the code; 0 for no code
        std::uint8_t kind;
    };

    static constexpr int RUN_TABLE_BITS = 13;  // longest run code
    static constexpr int MODE_TABLE_BITS = 7;  // longest mode code
    static constexpr int EOL_ZEROS = 11;       // zeros before the final 1 of an EOL
    static constexpr Code EOL = {0x001, 12};
    static constexpr Code PASS = {0x1, 4};
    static constexpr Code HORIZONTAL = {0x1, 3};

    static const FILT_CCITTFaxCodes& Get();

    // Encoding: terminating code of 0 ... 63, make-up code of a multiple of 64
    // (64 ... 2560), vertical-mode code of a1 - b1 in -3 ... 3.
    const Code& Terminating(int black, int run) const { return m_term[black][run]; }
    const Code& MakeUp(int black, int run) const { return m_makeUp[black][run / 64]; }
    const Code& Vertical(int delta) const { return m_vertical[delta + 3]; }

    // Decoding: indexed by the next RUN_TABLE_BITS (or MODE_TABLE_BITS) bits.
    const Entry* RunTable(int black) const { return m_runTable[black]; }
    const Entry* ModeTable() const { return m_modeTable; }

private:
    FILT_CCITTFaxCodes();
    void AddRun(int black, const char* bits, int run);

    Code m_term[2][64];
    Code m_makeUp[2][41];
    Code m_vertical[7];
    Entry m_runTable[2][1 << RUN_TABLE_BITS];
    Entry m_modeTable[1 << MODE_TABLE_BITS];
};
