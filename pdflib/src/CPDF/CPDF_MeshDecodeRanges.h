#pragma once
// The encoding parameters of a mesh shading's stream (shading types 4 to 7):
// the bit widths of coordinates, colour values and edge flags, the vertices
// per row of a lattice mesh, and the Decode ranges that map stored integers
// to values (pair 0 for x, pair 1 for y, then one pair per colour value).
// It is the shared record behind a CPDF_MeshEncoding handle; the handle's
// record wrapper keeps the reference count.
#include <cstdint>

#include "CPDF/CPDF_DecodeArray.h"

struct CPDF_MeshDecodeRanges {
    // Widths of 8 bits, no lattice row, and the three ranges x, y and one
    // colour value, each [0 1].
    CPDF_MeshDecodeRanges();
    // Copies both vectors of the decode array, whatever its pair count.
    CPDF_MeshDecodeRanges(int bitsPerCoordinate, int bitsPerComponent, int bitsPerFlag,
                          const CPDF_DecodeArray& decode, int verticesPerRow);

    int32_t bitsPerCoordinate;
    int32_t bitsPerComponent;
    int32_t bitsPerFlag;
    int32_t verticesPerRow;
    CPDF_DecodeArray decode;
};
