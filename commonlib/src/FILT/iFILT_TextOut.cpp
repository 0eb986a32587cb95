/*
 * Stores short texts in fixed arrays and writes them to the output whole or not at all.
 */
#include "FILT/iFILT_TextOut.h"

#include <cstring>

#include "FILT/FILT_FilterBuffer.h"

void iFILT_CopyText(char (&dst)[11], const char* src) {
    std::memset(dst, 0, sizeof dst);
    // Longer text is cut; the eleventh byte stays zero as terminator.
    if (src) std::strncpy(dst, src, 10);
}

bool iFILT_WriteText(FILT_FilterBuffer& out, const char* text) {
    unsigned len = static_cast<unsigned>(std::strlen(text));
    if (out.SpaceRemaining() < len) return false;
    std::memcpy(out.GetWritePosition(), text, len);
    out.Produce(len);
    return true;
}
