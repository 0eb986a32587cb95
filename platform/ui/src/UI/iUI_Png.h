#pragma once
// PNG images of what a page view shows: 8-bit RGB, no interlace, each row
// filtered with filter 0 and the rows deflated with zlib.
#include <string>
#include <vector>

// The bytes of a PNG file of the image; rgb holds height rows of width
// pixels, three bytes each (red, green, blue). Empty for an empty image.
std::vector<unsigned char> iUI_EncodePng(int width, int height, const std::vector<unsigned char>& rgb);

// Writes bytes to a file through a new file beside it renamed over it, so
// that a failed write leaves what was there; false with the reason.
bool iUI_WriteFileAtomically(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error);
