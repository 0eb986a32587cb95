#pragma once
// Pattern types: the PDF PatternType values.
typedef int CPDF_PatternType;

enum {
    CPDF_PAT_Tiling = 1,
    CPDF_PAT_Shading = 2,
};
