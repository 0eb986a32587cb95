#pragma once
// Resources by number: the localisation module first, then the plug-in's
// own module.
#include "UI/UI_Types.h"

// The string into the buffer (cut and terminated); an id that neither module
// holds gives "*** Unknown string ID: <id> ***".
char* XCHG_LoadString(unsigned id, char* buffer, int size);
// A bitmap (flag set) or an icon; none when neither module has it.
HANDLE XCHG_LoadImage(unsigned id, bool bitmap);
HCURSOR XCHG_LoadCursor(unsigned id);
void XCHG_DeleteImage(HANDLE image, bool bitmap);
// A "PDCL" resource: little-endian 16-bit words, the colour space then up to
// four components of 0 to 255. Clears the colour space first; nothing else
// changes when the resource is missing.
void XCHG_LoadColorResource(unsigned id, PDColorValueRec* color);
