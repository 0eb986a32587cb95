// Form-flattening predicates: forms that embed other data stay whole.
#include <gtest/gtest.h>

#include "CPDE/CPDE_DontFlattenEmbeddingForms.h"
#include "CPDE/CPDE_FlattenFormsWithFonts.h"
#include "CPDE/CPDE_FormTests.h"
#include "CPDE_ParseTestSupport.h"
#include "CPDF/CPDF_ColorSpace.h"

namespace {

// Checks the predicates that select forms for flattening and those that recognise the /Separation
// /All space. FormElement draws a form through a one-operator content and hands back the element
// the parser delivers, which each test passes to a predicate.
class FormTestsTest : public CPDE_ParseTest {
protected:
    CPDE_Element FormElement(const GLOB_Object& form, const std::string& cm = "") {
        Put("XObject", "X", form);
        auto e = Parse(cm + " /X Do");
        EXPECT_EQ(e.size(), 1u);
        return e.empty() ? CPDE_Element() : e[0];
    }
};

}  // namespace

TEST_F(FormTestsTest, EmbeddingForms) {
    CPDE_DontFlattenEmbeddingForms zero(false, 0);
    EXPECT_TRUE(zero.Test(FormElement(Form("0 0 1 1 re f"))));
    EXPECT_FALSE(zero.Test(FormElement(Form("", "/OPI << >>"))));
    EXPECT_TRUE(zero.Test(FormElement(Form("0 0 1 1 re f", "/OPI << >>"))));
    // The true flag alone keeps this form whole: it paints no image, and a limit does not refuse
    // such a form, as the last expectation of this test shows.
    EXPECT_FALSE(CPDE_DontFlattenEmbeddingForms(true, 5).Test(FormElement(Form("0 0 1 1 re f", "/OPI << >>"))));
    EXPECT_FALSE(zero.Test(FormElement(Form("0 0 1 1 re f", "/Group << /S /Transparency >>"))));

    GLOB_Object imageRes = m_doc.NewDict(1);
    GLOB_Object xo = m_doc.NewDict(1);
    xo.PutKey("I", Image("/Width 72 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", std::string(144, '\0')));
    xo.PutKey("J", Image("/Width 72 /Height 72 /BitsPerComponent 8 /ColorSpace /DeviceGray",
                         std::string(72 * 72, '\0')));
    imageRes.PutKey("XObject", xo);
    CPDE_DontFlattenEmbeddingForms limit(false, 300.0 / 72.0);
    EXPECT_FALSE(limit.Test(FormElement(Form("0 0 1 1 re W n /I Do", "/OPI << >>", imageRes))));
    EXPECT_TRUE(limit.Test(FormElement(Form("0 0 1 1 re W n /J Do", "/OPI << >>", imageRes))));
    EXPECT_TRUE(limit.Test(FormElement(Form("0 0 1 1 re f", "/OPI << >>", imageRes))));
}

TEST_F(FormTestsTest, FormsWithFontsAndSeparationAll) {
    CPDE_FlattenFormsWithFonts fonts;
    EXPECT_FALSE(fonts.Test(FormElement(Form("0 0 1 1 re f"))));
    // A null /Font counts as absent, while an empty font dictionary is enough to match.
    EXPECT_FALSE(fonts.Test(FormElement(Form("0 0 1 1 re f", "", m_doc.ParseObject("<< /Font null >>")))));
    EXPECT_TRUE(fonts.Test(FormElement(Form("0 0 1 1 re f", "", m_doc.ParseObject("<< /Font << >> >>")))));

    CPDF_ColorSpace all(m_doc.ParseObject("[/Separation /All /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]"));
    // #20 is an escaped space, so this name is "All " and must not match.
    CPDF_ColorSpace blank(
        m_doc.ParseObject("[/Separation /All#20 /DeviceGray << /FunctionType 2 /Domain [0 1] /N 1 >>]"));
    EXPECT_TRUE(CPDE_IsSeparationAll(all));
    EXPECT_FALSE(CPDE_IsSeparationAll(blank));
    Put("ColorSpace", "All", all.GetObject());
    // Only the stroking space is /All here, yet both the filled path and the text must report it.
    auto e = Parse("/All CS 0 0 1 1 re f BT (x) Tj ET");
    ASSERT_EQ(e.size(), 2u);
    EXPECT_TRUE(CPDE_PaintsSeparationAll(e[0]));
    EXPECT_TRUE(CPDE_PaintsSeparationAll(e[1]));
}
