#pragma once
// The kinds of font program file that the font utilities recognise.
enum class FONT_FontFileType {
    PFA = 0,     // Type 1, printer font ASCII
    Type42 = 1,  // a TrueType font wrapped in PostScript
    PFB = 2,     // Type 1 in segments, printer font binary
    CFF = 3,     // bare compact font format data
};
