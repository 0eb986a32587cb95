#pragma once
// The shared component record behind CPDF_Color values. Counts are 32-bit so
// that no colour built from file data can wrap them. Up to four components
// (grey, RGB, CMYK and most spot colours) lie inside the record itself, so
// that such a colour is one allocation: a content stream makes a record for
// every colour operator it holds.
#include <cstdint>

struct CPDF_ColorComponents {
    static constexpr uint32_t kInline = 4;

    CPDF_ColorComponents() = default;
    // The values pointer may point into the record: never copied whole.
    CPDF_ColorComponents(const CPDF_ColorComponents&) = delete;
    CPDF_ColorComponents& operator=(const CPDF_ColorComponents&) = delete;

    bool IsInline() const { return values == inlineValues; }

    double* values = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;
    int32_t references = 1;
    double inlineValues[kInline] = {0.0, 0.0, 0.0, 0.0};
};
