#pragma once
// The union of two 1-bit masks of one layout, as a new Flate-encoded memory
// stream: bytes combine by OR when the parameters' Decode starts with 1 (a
// set bit paints), else by AND (a clear bit paints). Where one mask is longer
// than the other, its remaining bytes are kept, so the union covers the
// larger mask.
#include "CPDF/CPDF_ImageParams.h"
#include "GLOB/GLOB_StreamData.h"

void TPDF_MergeMaskStreams(GLOB_StreamData& out, const CPDF_ImageParams& params, const GLOB_StreamData& a,
                           const GLOB_StreamData& b);
