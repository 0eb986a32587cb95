/*
 * Converts between code points and UTF-8 bytes; the decoder is strict, while the encoder relies on
 * its caller for a valid value and writes no terminator.
 */
#include "GLIB/iGLIB_Utf8.h"

bool iGLIB_DecodeUtf8(const unsigned char*& p, char32_t& cp) {
    unsigned char b = *p;
    int more;
    // Smallest value that needs this length; it exposes overlong forms such as E0 80 80, which
    // decodes to 0, below 0x800.
    char32_t min;
    if (b < 0x80) {
        cp = b;
        ++p;
        return true;
    } else if (b >= 0xC2 && b <= 0xDF) {
        cp = b & 0x1F; more = 1; min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
        cp = b & 0x0F; more = 2; min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
        cp = b & 0x07; more = 3; min = 0x10000;
    } else {
        return false;
    }
    const unsigned char* q = p + 1;
    for (int i = 0; i < more; ++i, ++q) {
        if ((*q & 0xC0) != 0x80) return false;  // also stops at the terminating zero
        // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
        cp = (cp << 6) | (*q & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // p moves only now, so a failure leaves it at the lead byte; cp may already have changed.
    p = q;
    return true;
}

int iGLIB_EncodeUtf8(char32_t cp, char* out) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800) {
        out[0] = static_cast<char>(0xC0 | (cp >> 6));
        out[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (cp >> 12));
        out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (cp >> 18));
    out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}
