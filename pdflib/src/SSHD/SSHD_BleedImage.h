#pragma once
// Bleeding of image samples: every unpainted pixel (a clear bit in the
// one-bit mask) that lies within window / 2 pixels (|dx| + |dy|) of a
// painted one receives a copy of the nearest painted pixel; farther pixels
// and painted pixels are left alone. The nearest pixel is looked for in the
// rows y - window/2 .. y + window/2 - 1 and, within each row, in the columns
// x - window/2 .. x + window/2 - 1; among equal distances the upper row and,
// within a row, the right-hand pixel win.
//
// samples: 8-bit pixels, n per pixel, rows of width * n bytes, changed in
// place; mask: rows of (width + 7) >> 3 bytes, most significant bit first,
// read only. The window is 16 or 32; other windows, and empty images, leave
// the samples alone.
void SSHD_BleedImage(unsigned char* samples, const unsigned char* mask, int n, int width, int height, int window);

// The signed offset of the nearest painted pixel of a row for a window of
// 16 (field bytes b0 = columns x-8..x-1, b1 = x..x+7) or 32 (b0 = x-16..x-9,
// b1 = x-8..x-1, b2 = x..x+7, b3 = x+8..x+15), most significant bit first:
// a tie goes to the right. Without any painted pixel: 9 (for 16) or 17 (32).
int SSHD_NearestPaintedOffset16(unsigned char b0, unsigned char b1);
int SSHD_NearestPaintedOffset32(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
// Their absolute values.
int SSHD_NearestPaintedDistance16(unsigned char b0, unsigned char b1);
int SSHD_NearestPaintedDistance32(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3);
