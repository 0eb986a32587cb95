#pragma once
// Shading types: 1 to 7 are the PDF ShadingType values; 0 is no shading.
typedef int CPDF_ShadingType;

enum {
    CPDF_SHT_None = 0,
    CPDF_SHT_FunctionBased = 1,
    CPDF_SHT_Axial = 2,
    CPDF_SHT_Radial = 3,
    CPDF_SHT_Gouraud = 4,
    CPDF_SHT_GouraudLattice = 5,
    CPDF_SHT_CoonsPatch = 6,
    CPDF_SHT_TensorPatch = 7,
};
