/*
 * Gives wide text as UTF-8, or through GLIB_ToNarrow when that conversion fails.
 */
#include "DCMP/DCMP_Text.h"

#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"

std::string DCMP_OsText(const std::wstring& text) {
    std::string out;
    return GLIB_WideToOsText(text, out) ? out : GLIB_ToNarrow(text);
}
