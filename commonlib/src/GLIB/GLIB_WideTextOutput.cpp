/*
 * Writes lists of wide texts to narrow or wide streams, separated by a comma and a space; an empty
 * list writes nothing. Narrow output goes through the ANSI conversion, which ends each text at its
 * first zero character.
 */
#include "GLIB/GLIB_WideTextOutput.h"

#include "GLIB/GLIB_String.h"

std::string& GLIB_ToNarrowInto(const std::wstring& text, std::string& out) {
    out = GLIB_ToNarrow(text);
    return out;
}

std::ostream& operator<<(std::ostream& os, const std::vector<std::wstring>& texts) {
    bool first = true;
    for (const std::wstring& t : texts) {
        if (!first) os << ", ";
        first = false;
        GLIB_WriteString(os, GLIB_ToNarrow(t));
    }
    return os;
}

std::wostream& operator<<(std::wostream& os, const std::vector<std::wstring>& texts) {
    bool first = true;
    for (const std::wstring& t : texts) {
        if (!first) os << L", ";
        first = false;
        // Writing by length keeps embedded zero characters.
        if (!t.empty()) os.write(t.data(), static_cast<std::streamsize>(t.size()));
    }
    return os;
}
