/*
 * Pins the numeric order of the resource categories to their PDF key names, and checks that a
 * pattern reports its type from the /PatternType value, whether it is a dictionary or a stream.
 */
#include <gtest/gtest.h>

#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_PatternType.h"
#include "CPDF/CPDF_ResourceCategory.h"
#include "CPDF_TestObjects.h"
#include "GLOB/GLOB_Memory_Impl.h"

TEST(CPDF_ResourceCategory, NamesInCounterOrder) {
    const char* names[] = {"ColorSpace", "Font", "ExtGState", "Shading", "Pattern", "ProcSet", "Properties", "XObject"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(CPDF_ResourceCategoryName(static_cast<CPDF_ResourceCategory>(i)), names[i]) << i;
    EXPECT_EQ(CPDF_ResourceCategoryName(CPDF_RC_XObject), "XObject");
}

TEST(CPDF_PatternType, ThePdfValues) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_Pattern shading(cpdf_test::Obj(
        doc, "<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 1] "
             "/Function << /FunctionType 2 /Domain [0 1] /N 1 >> >> >>"));
    EXPECT_EQ(shading.GetPatternType(), CPDF_PAT_Shading);
    // PDF makes a tiling pattern a content stream, so this one is built as a stream with empty
    // data, while the shading pattern above is a plain dictionary.
    CPDF_Pattern tiling(cpdf_test::Stream(doc,
                                          "<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 "
                                          "/YStep 1 /Resources << >> >>",
                                          ""));
    EXPECT_EQ(tiling.GetPatternType(), CPDF_PAT_Tiling);
}
