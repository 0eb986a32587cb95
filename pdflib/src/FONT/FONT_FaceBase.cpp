/*
 * Creates the concrete faces on the heap, for the caller to own, and fills code tables from the
 * standard encodings.
 */
#include "FONT/FONT_FaceBase.h"

#include "FONT/FONT_FontFusionFace.h"
#include "FONT/FONT_GlyphNameTable.h"
#include "FONT/FONT_StubFace.h"
#include "GLIB/GLIB_Exception.h"

FONT_StubFace* FONT_CreateStubFace(const std::string& fontName) { return GLIB_NEW FONT_StubFace(fontName); }

FONT_FontFusionFace* FONT_CreateFaceFromStream(const GLOB_Object& fontFileStream, const std::string& fontName) {
    return GLIB_NEW FONT_FontFusionFace(fontFileStream, fontName);
}

FONT_FontFusionFace* FONT_CreateFaceFromProgram(const std::string& program, const std::string& fontName) {
    return GLIB_NEW FONT_FontFusionFace(program, fontName);
}

FONT_FontFusionFace* FONT_CreateFaceFromFile(const GFIL_FileSpec& file, const std::string& fontName) {
    return GLIB_NEW FONT_FontFusionFace(file, fontName);
}

// The encoding types and the numbers of FONT_GetStandardEncoding differ in order: 3 and 4 change
// places, so type 4 reads table 3. Type 0, the program's own encoding, returns false here.
bool FONT_FillStandardEncoding(int encodingType, FONT_WordTable& table) {
    int number = 0;
    switch (encodingType) {
        case 1: number = 1; break;
        case 2: number = 2; break;
        case 3: number = 4; break;  // MacExpert
        case 4: number = 3; break;  // WinAnsi
        default: return false;
    }
    const std::uint16_t* ids = FONT_GetStandardEncoding(number);
    // A table shorter than 256 is filled to its end; in a longer one the entries from 256 on keep
    // their values.
    for (unsigned code = 0; code < 256 && code < table.GetCount(); ++code) table.Set(code, ids[code]);
    return true;
}
