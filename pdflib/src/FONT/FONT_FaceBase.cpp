#include "FONT/FONT_FaceBase.h"

#include "FONT/FONT_FontFusionFace.h"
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
