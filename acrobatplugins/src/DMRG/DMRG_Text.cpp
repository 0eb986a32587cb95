/*
 * Returns ASCII text unchanged; a single byte of 0x80 or more has the whole text encoded.
 */
#include "DMRG/DMRG_Text.h"

#include "GLOB/GLOB_TextString.h"

std::string DMRG_PDFText(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return GLOB_EncodeTextString(GLIB_OsTextToWide(text));
    return text;
}
