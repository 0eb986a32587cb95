/*
 * Fills the parameter record of a mesh stream with defaults or given values; nothing is checked
 * here, so unusable widths are stored as they come.
 */
#include "CPDF/CPDF_MeshDecodeRanges.h"

CPDF_MeshDecodeRanges::CPDF_MeshDecodeRanges()
    : bitsPerCoordinate(8), bitsPerComponent(8), bitsPerFlag(8), verticesPerRow(0), decode(3) {}

CPDF_MeshDecodeRanges::CPDF_MeshDecodeRanges(int bitsPerCoordinate_, int bitsPerComponent_, int bitsPerFlag_,
                                             const CPDF_DecodeArray& decode_, int verticesPerRow_)
    : bitsPerCoordinate(bitsPerCoordinate_),
      bitsPerComponent(bitsPerComponent_),
      bitsPerFlag(bitsPerFlag_),
      verticesPerRow(verticesPerRow_),
      decode(decode_) {}
