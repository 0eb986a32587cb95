#pragma once
// How the data of a mesh shading stream is packed: the bit widths of the edge
// flags, coordinates and colour values, the vertices per row of a lattice and
// the Decode ranges (pair 0 for x, pair 1 for y, then one pair per colour
// value). Copies share one body; a change gives the changed copy its own.
#include <cstdint>
#include <string>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_MeshDecodeRanges.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Point.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"

class CPDF_MeshEncoding : private TMPL_RefCountPrivateBase<CPDF_MeshDecodeRanges> {
public:
    CPDF_MeshEncoding();
    CPDF_MeshEncoding(int bitsPerFlag, int bitsPerCoordinate, int bitsPerComponent, const CPDF_DecodeArray& decode,
                      int verticesPerRow);
    // From the dictionary of a mesh shading stream; an invalid Decode array
    // throws 1128006, a missing or non-integer width the object layer's error.
    explicit CPDF_MeshEncoding(const GLOB_Object& dict);

    int GetBitsPerFlag() const { return Read().bitsPerFlag; }
    int GetBitsPerCoordinate() const { return Read().bitsPerCoordinate; }
    int GetBitsPerComponent() const { return Read().bitsPerComponent; }
    int GetVerticesPerRow() const { return Read().verticesPerRow; }
    // Decode pairs minus the two coordinate pairs.
    unsigned NumColorValues() const;
    CPDF_DecodeArray GetDecodeRanges() const { return Read().decode; }
    void SetDecodeRanges(const CPDF_DecodeArray& decode);

    GRPH_Point DecodePoint(uint32_t rawX, uint32_t rawY) const;
    double DecodeColor(int index, uint32_t raw) const;
    void EncodePoint(const GRPH_Point& point, uint32_t& rawX, uint32_t& rawY) const;
    uint32_t EncodeColor(int index, double value) const;

    // Whether a reader can unpack data of this encoding: at least the two
    // coordinate pairs, and widths that a reader extracts (coordinates and
    // colour values 1 to 32 bits, flags 0 to 32 bits, of the widths that
    // occur). The complaint goes to `why` when it cannot.
    bool IsReadable(std::string* why = nullptr) const;

    // The encoding entries of a shading's stream or dictionary.
    static bool Validate(const GLOB_Object& dict, std::string& message);

    static uint32_t MaxRaw(int bits);
};
