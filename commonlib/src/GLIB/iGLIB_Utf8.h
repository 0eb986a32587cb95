#pragma once
// One UTF-8 sequence in and out, shared by the string conversions and the
// operating-system text.

// Decodes one UTF-8 sequence at p (not at the terminating zero) and moves p
// past it. Returns false, leaving p, for malformed input: a bad lead byte, a
// missing or wrong continuation byte, an overlong form, a surrogate or a value
// above U+10FFFF. The byte after the last one of the text must be zero.
bool iGLIB_DecodeUtf8(const unsigned char*& p, char32_t& cp);

// Encodes cp (a valid scalar value) into out (room for four bytes); returns
// the byte count.
int iGLIB_EncodeUtf8(char32_t cp, char* out);
