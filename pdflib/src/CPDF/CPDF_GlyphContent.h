#pragma once
// What a glyph turns into as page content, for the content parser: a
// content stream, the resources it runs with and, for the glyph procedure of
// a Type 3 font, the font matrix that the parser concatenates to the CTM.
//
// For a font with outlines the stream holds the glyph's path in the text
// rendering matrix's space followed by the painting operators of the text
// render mode; the parser runs it under the graphics state as it is (with the
// text state given). For a Type 3 glyph the stream is the glyph procedure;
// the parser runs it with a copy of the graphics state whose CTM is the
// font matrix x the text rendering matrix x the CTM, whose text state is the
// one given and whose stroking colour is its non-stroking colour.
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Matrix.h"

struct CPDF_GlyphContent {
    GLOB_StreamData stream;
    GLOB_Object resources;     // the resources the content uses
    bool isProcedure = false;  // a Type 3 glyph procedure
    GRPH_Matrix fontMatrix;    // for a procedure: the font's /FontMatrix
};
