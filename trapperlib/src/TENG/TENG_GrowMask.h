#pragma once
// Growing and shrinking the ink of a one-bit mask by whole pixels, with a
// margin wide enough that grown ink is never cut off, and optionally only the
// band that the growth added (or the shrinking removed). The image traps use
// it: a spread is the band outside an image's ink, a choke the band inside.
//
// The ink grows by an octagon approximating a disc of radius min(rx, ry):
// d = trunc((sqrt 2 - 1) c + 0.5) steps of a 3x3 square (at least one when
// c > 0) and c - d steps of a plus, then |rx - ry| steps of a horizontal or
// vertical 3-pixel line stretch it to rx by ry. All work is on whole bytes.
#include <cstddef>
#include <cstdint>

class REND_OneBitBitmap;

// Result: the mask grown by (rx, ry) (both >= 0) inside margins mx (left, a
// multiple of 8) and my (top); or, when either radius is negative, the mask
// shrunk by (|rx|, |ry|) at its own size with zero margins. The mask's
// polarity is its ink value: 1 when set bits are ink, 0 when clear bits are.
REND_OneBitBitmap& grow_mask_bitmap(REND_OneBitBitmap& result, const REND_OneBitBitmap& mask, int rx, int ry,
                                    int& mx, int& my, int bandOnly);

// The morphology on two buffers of `rows` rows of `n` bytes: set bits grow
// by (cx, cy), or shrink by their absolute values when either is negative.
// The result ends in b; a is scratch.
void grow_mask(unsigned char* a, unsigned char* b, std::size_t n, std::size_t rows, int cx, int cy);

// Row and step primitives (bit 7 of a byte is its leftmost pixel).
void dilate_row(const unsigned char* in, unsigned char* out, std::size_t n);
void erode_row(const unsigned char* in, unsigned char* out, std::size_t n);
void dilate_vertical(unsigned char* buf, std::size_t n, std::size_t rows);
void erode_vertical(unsigned char* buf, std::size_t n, std::size_t rows);
