/*
 * Numbers the colour-space families, with -1 kept for the null space that a default-constructed
 * CPDF_ColorSpace handle holds.
 */
#pragma once
// The colour-space families.
enum CPDF_ColorSpaceType {
    CPDF_CST_Null = -1,
    CPDF_CST_DeviceCMYK = 0,
    CPDF_CST_DeviceGray = 1,
    CPDF_CST_DeviceRGB = 2,
    CPDF_CST_Separation = 3,
    CPDF_CST_DeviceN = 4,
    CPDF_CST_ICCBased = 5,
    CPDF_CST_Indexed = 6,
    CPDF_CST_CalGray = 7,
    CPDF_CST_CalRGB = 8,
    CPDF_CST_Lab = 9,
    CPDF_CST_Pattern = 10,
};
