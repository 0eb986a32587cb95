#pragma once
// Identity words of resources (see iCPDF_ResourceKeys.h for the word
// functions of the seven categories) and the two hashes they are built from,
// which other modules use on their own.
#include <cstdint>

#include "CPDF/iCPDF_ResourceKeys.h"

class CPDF_ColorSpace;
class CPDF_Shading;

// Type + component count + the sum of the colorant names' bytes (signed).
int32_t CPDF_ColorSpaceHash(const CPDF_ColorSpace& cs);
// The shading type in bits 20-22 and a digest of its geometry or identity.
uint32_t CPDF_ShadingHash(const CPDF_Shading& shading);

// Returning forms of the word functions.
inline uint32_t CPDF_ColorSpaceKey(const GLOB_Object& obj, uint32_t flags) {
    uint32_t w = 0;
    CPDF_MakeColorSpaceKey(w, obj, flags);
    return w;
}
