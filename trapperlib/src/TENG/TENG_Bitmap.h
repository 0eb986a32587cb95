#pragma once
// Bitmap outlines: the boundaries between covered and uncovered pixels of a
// 1-bit bitmap traced into closed chains of unit steps, and each chain turned
// into one closed spath of line parts in page space.
//
// Chains are made of direction codes, steps in (column, row): 0 right,
// 2 up (towards row 0), 4 left, 6 down. Corner (x, y) is the top-left corner
// of pixel (x, y). Every step has an inside pixel on its right in image
// space; diagonally touching inside pixels share one chain. Coordinates and
// chain lengths are 32-bit, so bitmaps wider or taller than 65,535 pixels
// trace like small ones.
#include <cstdint>
#include <functional>
#include <vector>

#include "TENG/TENG_SpathSet.h"

class GLOB_StreamData;
class CPDF_ImageParams;
class GRPH_Matrix;

struct TENG_BitmapChain {
    std::int32_t x = 0, y = 0;  // start corner
    bool closed = false;
    std::vector<std::uint8_t> codes;
};

// The largest width and height the tracer takes.
constexpr int TENG_MaxBitmapSide = 1 << 26;

// Reads row y (ceil(W / 8) bytes, most significant bit first) into the
// buffer; false when the data ended before the row.
using TENG_BitmapRowReader = std::function<bool(int y, unsigned char* row)>;

enum class TENG_TraceResult { Done, EndedEarly, OverBudget };

// Traces the bitmap. With invert, clear bits are the covered pixels; with
// mirror, the uncovered pixels are inside (the image matrix reverses
// orientation). budget > 0 limits the number of unit edges. Chains come in
// the order of their first edge (row by row, left to right), each starting
// at that edge's start corner.
TENG_TraceResult trace_bitmap_chains(int W, int H, bool invert, bool mirror, std::int64_t budget,
                                     const TENG_BitmapRowReader& read, std::vector<TENG_BitmapChain>& chains);

// Appends one closed spath per chain, the image unit square mapped by the
// image matrix m = [a b c d e f]; returns the segments appended. Open chains
// are skipped with an error trace.
int bitmap_chains_to_spaths(const std::vector<TENG_BitmapChain>& chains, int W, int H, const GRPH_Matrix& m,
                            TENG_SpathSet& set, int& spathsAdded);

// Traces a decoded 1-bit sample stream into closed spaths of the set. False
// when the Decode array is illegal, the data ended early, the budget
// (> 0) was exceeded or reading or inserting failed; the set may then hold
// part of the spaths. A cancel request is not caught here: it passes on.
bool bitmap_to_spaths(const GLOB_StreamData& stream, int W, int H, const CPDF_ImageParams& params,
                      const GRPH_Matrix& m, int budget, TENG_SpathSet& set);

// Replaces the set's own staircase outlines by smoothed ones when the pixels
// are small against the tolerance and the outline is simple enough.
void smooth_bitmap_spaths(TENG_SpathSet& set, double tol, TENG_SpathSet& A, TENG_SpathSet& B);
