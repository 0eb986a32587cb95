#pragma once
// Free functions that the font classes share: the standard 14 font names and
// their TrueType substitutes, subset tags, recognising font program files,
// turning Type 1 and Type 42 files into embeddable font streams, and the byte
// helpers of the CMap codes.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "FONT/FONT_FontFileType.h"
#include "GFIL/GFIL_File.h"
#include "GFIL/GFIL_FileBuffer.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"

namespace FONT_Utils {

bool IsStandardFontName(const std::string& name);
// The TrueType substitute of eight of the standard names; any other name
// comes back unchanged.
std::string GetSubstituteFontName(const std::string& name);
// The standard font that shows a font found neither in the document nor in
// the font folders, as readers draw such text: Courier for fixed-pitch
// faces, Times for serif faces, Helvetica for the rest, in the weight and
// slant the name (Arial,Bold; TimesNewRomanPS-ItalicMT) or the descriptor's
// values tell. flags: the descriptor's /Flags; italicAngle and weight (its
// /FontWeight, 0 when absent) likewise.
std::string GetStandardSubstituteName(const std::string& name, std::int32_t flags, double italicAngle,
                                      double weight);
// A name longer than 7 characters whose seventh is "+" loses its first 7.
std::string StripSubsetPrefix(const std::string& name);

// Recognises a font program file by its first 25 bytes.
bool SniffFontData(const unsigned char* bytes, std::size_t length, FONT_FontFileType& type);
// Reads up to 25 bytes at the file's position, puts the position back and
// classifies them.
bool SniffFontFile(GFIL_File& file, FONT_FontFileType& type);

// The Type 1 (PFA, PFB) or Type 42 program of an open file, Flate-encoded,
// for a /FontFile or /FontFile2 stream; the section lengths go into dict.
GLOB_StreamData LoadFontProgram(GFIL_File& file, GLOB_Object dict);

// The copy loops behind LoadFontProgram; both finish the stream.
void UnpackType1(GFIL_File& file, FONT_FontFileType kind, GLOB_StreamData& stream, std::int32_t& length1,
                 std::int32_t& length2, std::int32_t& length3);
std::int32_t UnpackType42(GFIL_File& file, GLOB_StreamData& stream);

// The next byte of the file read through the window of its blocks, -1 at
// the end.
int ReadByte(GFIL_File& file, GFIL_FileBuffer& window);

// length bytes: the big-endian number the bytes make plus n, modulo
// 256^length (the carry passes from byte to byte).
std::string AddToBytes(const unsigned char* bytes, std::size_t length, std::int64_t n);
// "<" + two lowercase hexadecimal digits per byte + ">"; the stream's
// format state is restored.
std::ostream& WriteHexBytes(const unsigned char* bytes, std::size_t length, std::ostream& os);

// Whether a name taken from a PDF may become a file name: not empty, not "."
// or "..", and without "/", "\" or NUL.
bool IsSafeResourceName(const std::string& name);

}  // namespace FONT_Utils
