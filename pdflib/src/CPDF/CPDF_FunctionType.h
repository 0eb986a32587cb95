#pragma once
// The kind of a PDF function: the PDF FunctionType values, -1 for a handle
// without a core and 5 for a PDF array of functions.
enum CPDF_FunctionType {
    CPDF_FT_Null = -1,
    CPDF_FT_Sampled = 0,
    CPDF_FT_ExpInterp = 2,
    CPDF_FT_Stitching = 3,
    CPDF_FT_PostScript = 4,
    CPDF_FT_Array = 5,
};
