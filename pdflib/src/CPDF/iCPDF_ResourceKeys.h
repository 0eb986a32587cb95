#pragma once
// The identity words of resources, one function per resource category: a
// 32-bit word computed from a resource object and the cache flags of a
// resource dictionary view, 0 when the flags leave the resource out or it has
// no identity. Different resources may share a word; a word only selects the
// candidates that are then compared.
#include <cstdint>
#include <string>
#include <vector>

#include "GLOB/GLOB_Object.h"

void CPDF_MakeColorSpaceKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags);
void CPDF_MakeExtGStateKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags);
void CPDF_MakeFontKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags);
void CPDF_MakePatternKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags);
void CPDF_MakeShadingKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags);
void CPDF_MakePropertiesKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags);
void CPDF_MakeXObjectKey(uint32_t& word, const GLOB_Object& obj, uint32_t flags);

// The colour-space word of a Separation (type 3) or DeviceN (type 4) space
// given by its colorants, without an object; 0 unless the flags have 0x001.
void CPDF_MakeColorSpaceKeyFromParts(uint32_t& word, int type, int count, const std::vector<std::string>& names,
                                     uint32_t flags);
