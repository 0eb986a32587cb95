#pragma once
// The shared component record behind CPDF_Color values. Counts are 32-bit so
// that no colour built from file data can wrap them.
#include <cstdint>

struct CPDF_ColorComponents {
    double* values = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    int32_t references = 1;
};
