/*
 * Loads strings, images, cursors and colours by number, asking the localisation module first and
 * the fallback module second. A string found in neither becomes a visible placeholder, a missing
 * image or cursor gives 0, and a missing colour leaves only its space cleared.
 */
#include "XCHG/XCHG_Resources.h"

#include <cstdio>
#include <cstring>

#include "PDFL/PDFL_ASCalls7.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Resources.h"
#include "XCHG/XCHG_LocaleModule.h"

char* XCHG_LoadString(unsigned id, char* buffer, int size) {
    // An unusable buffer is returned untouched; with a usable one the result is always a
    // terminated string.
    if (!buffer || size <= 0) return buffer;
    XCHG_LocaleModule& locale = XCHG_GetLocaleModule();
    // A length of 0 counts as not found, so an empty localised string also falls through to the
    // next module.
    if (LoadStringA(locale.GetResourceModule(), id, buffer, size) > 0) return buffer;
    if (LoadStringA(locale.GetFallbackModule(), id, buffer, size) > 0) return buffer;
    std::snprintf(buffer, static_cast<size_t>(size), "*** Unknown string ID: %d ***", static_cast<int>(id));
    return buffer;
}

HANDLE XCHG_LoadImage(unsigned id, bool bitmap) {
    XCHG_LocaleModule& locale = XCHG_GetLocaleModule();
    for (HMODULE module : {locale.GetResourceModule(), locale.GetFallbackModule()}) {
        HANDLE image = bitmap ? LoadBitmapA(module, MAKEINTRESOURCEA(id)) : LoadIconA(module, MAKEINTRESOURCEA(id));
        if (image) return image;
    }
    return 0;
}

HCURSOR XCHG_LoadCursor(unsigned id) {
    XCHG_LocaleModule& locale = XCHG_GetLocaleModule();
    for (HMODULE module : {locale.GetResourceModule(), locale.GetFallbackModule()})
        if (HCURSOR cursor = LoadCursorA(module, MAKEINTRESOURCEA(id))) return cursor;
    return 0;
}

// The flag must be the one given to XCHG_LoadImage, since it picks the call that frees the handle.
void XCHG_DeleteImage(HANDLE image, bool bitmap) {
    if (bitmap)
        DeleteObject(image);
    else
        DestroyIcon(image);
}

void XCHG_LoadColorResource(unsigned id, PDColorValueRec* color) {
    if (!color) return;
    color->space = 0;
    XCHG_LocaleModule& locale = XCHG_GetLocaleModule();
    for (HMODULE module : {locale.GetResourceModule(), locale.GetFallbackModule()}) {
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), "PDCL");
        if (!found) continue;
        HGLOBAL loaded = LoadResource(module, found);
        const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
        DWORD size = SizeofResource(module, found);
        // The first module that has the resource decides: if its data is too short, the other
        // module is not tried.
        if (!bytes || size < 2) return;
        // An odd last byte is ignored: 9 bytes make 4 words, the space and three components, and
        // the remaining values stay as they were.
        size_t words = std::min<size_t>(size / 2, 5);
        auto word = [&](size_t i) {
            return static_cast<ASInt16>(static_cast<ASUns16>(bytes[2 * i] | (bytes[2 * i + 1] << 8)));
        };
        color->space = word(0);
        // Scales 0 to 255 onto 0 to 1 in fixed point, so 255 becomes 1.0, which is 0x00010000.
        for (size_t i = 1; i < words; ++i) color->value[i - 1] = PDFL_ASFloatToFixed(word(i) * (1.0 / 255.0));
        return;
    }
}
