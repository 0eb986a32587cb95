#pragma once
// Classes of the bytes of PDF syntax, shared by the lexer and the object
// writer: one entry per byte value and one (index 256) for end of data.
#include <cstdint>

enum GLOB_CharClassBits : uint32_t {
    GLOB_CharWhite = 1,    // white space
    GLOB_CharDelim = 2,    // ends a token
    GLOB_CharRegular = 4,  // regular printable character
    GLOB_CharDigit = 8,    // decimal digit
};

constexpr int GLOB_CharEndOfData = 256;

inline constexpr uint32_t GLOB_CharClass[257] = {
    2, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 0, 0, 3, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    3, 4, 4, 0, 4, 2, 4, 4, 2, 2, 4, 4, 4, 4, 4, 2,
    12, 12, 12, 12, 12, 12, 12, 12, 12, 12, 4, 4, 2, 4, 2, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4, 2, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4,
    4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 2, 4, 2, 4, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2,
};
