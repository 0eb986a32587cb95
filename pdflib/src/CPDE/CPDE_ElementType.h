#pragma once
// The type codes of page-content elements and their display texts.
#include <cstdint>

enum CPDE_ElementType : int32_t {
    CPDE_NoElement = 0,
    CPDE_FormXObjectType = 1,
    CPDE_ImageXObjectType = 2,
    CPDE_InlineImageType = 3,
    CPDE_MarkPointType = 4,
    CPDE_PathType = 5,
    CPDE_PSXObjectType = 6,
    CPDE_RawType = 7,
    CPDE_ShadingType = 8,
    CPDE_TextObjectType = 9,
    CPDE_TextStringType = 10,
};

// "Form XObject" ... "Text String"; "" for 0 and codes outside 1-10.
const char* CPDE_ElementTypeName(int type);
