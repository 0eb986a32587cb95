/*
 * Checks the yes-or-no questions asked about pages, forms and marked content tags, along with two
 * helpers that change or resolve objects. The fixture gives each test a new document with one
 * page, and the tests add resources to that page step by step, asking again after a change. Two
 * tests guard properties that a single answer would not show: the font search ends on cyclic
 * resources, and resolving transfer function names does not make the scratch document grow.
 */
#include "CPDF/CPDF_PagePredicates.h"

#include "CPDF/iCPDF_Util.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "CPDF_ViewTestUtil.h"

namespace {

struct CPDF_PagePredicatesTest : ::testing::Test {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object page;
    void SetUp() override {
        CPDF_AddPages(doc, 1);
        page = doc.GetPage(0).GetObject();
    }
    // A well-formed form XObject with extra dictionary entries.
    CPDF_Form Form(const std::string& extra = "") {
        // The extra entries come last, inside the dictionary, so a test passes bare keys and
        // values and has to close whatever dictionaries it opens itself.
        GLOB_Object dict = doc.ParseObject(
            "<< /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] " + extra + " >>", 0);
        return CPDF_Form(doc.NewStream(GLOB_StreamData(std::string("")), dict));
    }
    void SetResources(const std::string& text) { page.PutKey("Resources", doc.ParseObject(text, 1)); }
    // Gives a handle onto the page's own dictionary, so keys put through it are seen by the
    // predicates when they are given the page.
    GLOB_Object Resources() { return page.Get("Resources"); }
};

TEST_F(CPDF_PagePredicatesTest, PrivateForms) {
    // Stops inside the innermost of four open dictionaries. A case may add further attributes and
    // must then close all four.
    const std::string raster = "/PieceInfo << /VORN_RasterImage << /Private << /Attributes << /BitsPerSample 1 ";
    EXPECT_TRUE(CPDF_IsRasterImageForm(Form(raster + ">> >> >> >>")));
    // The screening flag may be absent or true; an explicit false turns the answer to no, even at
    // one bit per sample.
    EXPECT_TRUE(CPDF_IsRasterImageForm(Form(raster + "/IsAMScreened true >> >> >> >>")));
    EXPECT_FALSE(CPDF_IsRasterImageForm(Form(raster + "/IsAMScreened false >> >> >> >>")));
    EXPECT_FALSE(CPDF_IsRasterImageForm(
        Form("/PieceInfo << /VORN_RasterImage << /Private << /Attributes << /BitsPerSample 8 >> >> >> >>")));
    // A missing /BitsPerSample answers no.
    EXPECT_FALSE(CPDF_IsRasterImageForm(Form("/PieceInfo << /VORN_RasterImage << /Private << /Attributes << >> >> >> >>")));
    EXPECT_FALSE(CPDF_IsRasterImageForm(Form()));
    EXPECT_TRUE(CPDF_IsCepsDataForm(Form("/PieceInfo << /VORN_CepsData true >>")));
    // The marker has to be the boolean true, so the integer 1 does not count.
    EXPECT_FALSE(CPDF_IsCepsDataForm(Form("/PieceInfo << /VORN_CepsData 1 >>")));
    // Version and name together make a bypass proxy. The OPI variant needs the flag as well.
    CPDF_Form proxy = Form("/MorvantaBypassProxyVersion 1 /MorvantaBypassProxyName (p)");
    EXPECT_TRUE(CPDF_IsBypassProxy(proxy));
    EXPECT_FALSE(CPDF_IsOPIBypassProxy(proxy));
    EXPECT_TRUE(CPDF_IsOPIBypassProxy(
        Form("/MorvantaBypassProxyVersion 1 /MorvantaBypassProxyName (p) /MorvantaBypassProxyOPIFlag true")));
    // Without the name, the flag cannot make the form a proxy of either kind.
    CPDF_Form flagOnly = Form("/MorvantaBypassProxyVersion 1 /MorvantaBypassProxyOPIFlag true");
    EXPECT_FALSE(CPDF_IsBypassProxy(flagOnly) || CPDF_IsOPIBypassProxy(flagOnly));
    // Not well formed: no /Matrix.
    CPDF_Form bare(doc.NewStream(GLOB_StreamData(std::string("")),
                                     doc.ParseObject("<< /Subtype /Form /FormType 1 /BBox [0 0 1 1] /PieceInfo << /VORN_CepsData true >> >>", 0)));
    EXPECT_FALSE(CPDF_IsCepsDataForm(bare));
}

TEST_F(CPDF_PagePredicatesTest, MarkedContentTags) {
    // The tag must match in full. Properties may be null, but a dictionary that is given must hold
    // CepsDataValidation with the value true, so an empty one is refused.
    EXPECT_TRUE(CPDF_IsCepsDataTag("VORN_StartCepsData", GLOB_Object()));
    EXPECT_FALSE(CPDF_IsCepsDataTag("VORN_StartCepsDataX", GLOB_Object()));
    EXPECT_TRUE(CPDF_IsCepsDataTag("VORN_StartCepsData", doc.ParseObject("<< /CepsDataValidation true >>", 0)));
    EXPECT_FALSE(CPDF_IsCepsDataTag("VORN_StartCepsData", doc.ParseObject("<< /CepsDataValidation false >>", 0)));
    EXPECT_FALSE(CPDF_IsCepsDataTag("VORN_StartCepsData", doc.ParseObject("<< >>", 0)));
    // The tag is found at any depth of the list, here in second place, and an empty list gives no.
    EXPECT_TRUE(CPDF_IsPageletContainer({"Span", "PageletContainer"}));
    EXPECT_FALSE(CPDF_IsPageletContainer({}));
}

TEST_F(CPDF_PagePredicatesTest, FormsPatternsAndFonts) {
    // The empty XObject dictionary is there so that a form can be put into it below.
    SetResources("<< /XObject << >> /Font << /T3 << /Type /Font /Subtype /Type3 >> >> >>");
    CPDF_Form proxy = Form("/MorvantaBypassProxyVersion 1 /MorvantaBypassProxyName (p)");
    Resources().Get("XObject").PutKey("Fm1", proxy.GetObject());
    EXPECT_TRUE(CPDF_PageHasForms(page, false));
    // With true as the second argument bypass proxies are left out, and the proxy is the page's
    // only form.
    EXPECT_FALSE(CPDF_PageHasForms(page, true));
    EXPECT_TRUE(CPDF_PageHasType3Fonts(page));
    // A Type 3 font by itself does not count as a font here, even with all four low bits of the
    // mask set.
    EXPECT_FALSE(CPDF_PageHasFonts(page, 15));
    EXPECT_FALSE(CPDF_PageHasTilingPatterns(page));

    // A Type 3 glyph procedure that uses an ordinary font.
    GLOB_Object t3 = Resources().Get("Font").Get("T3");
    t3.PutKey("Resources", doc.ParseObject("<< /Font << /F1 << /Type /Font /Subtype /Type1 >> >> >>", 0));
    // The ordinary font is reachable only through the Type 3 font's resources. Bit 8 makes the
    // search look there, bit 2 alone does not.
    EXPECT_FALSE(CPDF_PageHasFonts(page, 2));
    EXPECT_TRUE(CPDF_PageHasFonts(page, 8));

    GLOB_Object tiling = doc.ParseObject("<< /PatternType 1 /Resources << >> >>", 0);
    GLOB_Object shading = doc.ParseObject("<< /PatternType 2 /ExtGState << /CA 1 >> >>", 0);
    GLOB_Object patterns = doc.ParseObject("<< >>", 0);
    // The tiling pattern is wrapped in a stream, while the shading pattern stays a plain
    // dictionary.
    patterns.PutKey("P1", doc.NewStream(GLOB_StreamData(std::string("")), tiling));
    patterns.PutKey("P2", shading);
    Resources().PutKey("Pattern", patterns);
    EXPECT_TRUE(CPDF_PageHasTilingPatterns(page));
    // The result is the number of entries removed. P2 loses its one entry, so the second call
    // returns 0.
    EXPECT_EQ(CPDF_RemoveShadingPatternExtGStates(page), 1);
    EXPECT_FALSE(Resources().Get("Pattern").Get("P2").Known("ExtGState"));
    EXPECT_EQ(CPDF_RemoveShadingPatternExtGStates(page), 0);
}

TEST_F(CPDF_PagePredicatesTest, ResourcesHaveFontsEndsOnCycles) {
    // A form whose resources hold the form again, and a Type 3 font whose
    // resources are the page's own.
    SetResources("<< /XObject << >> /Font << /T3 << /Type /Font /Subtype /Type3 >> >> >>");
    GLOB_Object res = Resources();
    GLOB_Object form = Form().GetObject();
    // Closes the first loop: the page's resources hold the form and the form's resources are the
    // page's. The Type 3 font closes a second one below.
    form.GetStreamDict().PutKey("Resources", res);
    res.Get("XObject").PutKey("Fm", form);
    res.Get("Font").Get("T3").PutKey("Resources", res);
    CPDF_ResourcesDict dict(res);
    // Neither loop holds an ordinary font, so the search has to come to an end by itself and
    // answer no.
    EXPECT_FALSE(CPDF_ResourcesHaveFonts(dict, 1 | 4 | 8, false));
    // A form without resources takes the default answer.
    res.Get("XObject").PutKey("Lone", Form().GetObject());
    EXPECT_TRUE(CPDF_ResourcesHaveFonts(dict, 1, true));
    // Mask 2 does not consult the form without resources, so the default of true has no effect.
    EXPECT_FALSE(CPDF_ResourcesHaveFonts(dict, 2, true));
}

TEST_F(CPDF_PagePredicatesTest, TransferFunctionNames) {
    // A name becomes a real function dictionary: type 2, with exponent 1 and C1 of 1.
    GLOB_Object identity = CPDF_ResolveTransferFunction(doc.NewName("Identity"));
    EXPECT_EQ(identity.Get("FunctionType").GetInteger(), 2);
    EXPECT_EQ(CPDF_Text(identity.Get("C1")), "[ 1 ]");
    EXPECT_EQ(CPDF_ResolveTransferFunction(doc.NewName("Default")).Get("N").GetInteger(), 1);
    CPDF_EXPECT_THROW_MSG(CPDF_ResolveTransferFunction(doc.NewName("Gamma")), 1128008,
                          "Invalid Gray Transfer Function 'Name' (not /Identity or /Default): Gamma");
    // Mixes names with a ready-made function. The names are replaced, the function at index 1
    // keeps its exponent 2, and the array passed in still holds its names afterwards.
    GLOB_Object array = doc.ParseObject("[/Identity << /FunctionType 2 /N 2 >> /Default /Identity]", 1);
    GLOB_Object resolved = CPDF_ResolveTransferFunction(array);
    ASSERT_EQ(resolved.Length(), 4);
    EXPECT_TRUE(resolved.IsIndirect());
    EXPECT_EQ(resolved.GetAt(1).Get("N").GetInteger(), 2);
    EXPECT_EQ(resolved.GetAt(3).Get("FunctionType").GetInteger(), 2);
    EXPECT_EQ(array.GetAt(0).GetType(), GLOB_TypeName);
}

// /Identity and /Default give the one shared identity function, made once in
// the scratch document: every call hands out the same object, and the
// scratch document does not grow with the calls.
TEST_F(CPDF_PagePredicatesTest, TransferFunctionNamesShareOneIdentityFunction) {
    GLOB_Object first = CPDF_ResolveTransferFunction(doc.NewName("Identity"));
    // The record count belongs to the in-memory implementation, hence the cast. The assertion ends
    // the test before a null result could be used.
    auto* scratch = dynamic_cast<GLOB_Memory_Impl*>(GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    ASSERT_NE(scratch, nullptr);
    // Counted after the first call, so the shared function is already included and later calls
    // must add nothing.
    const int records = scratch->CountRecords();
    for (int i = 0; i < 100; ++i) {
        // Alternates the two names, Default for even i and Identity for odd, because both must
        // lead to the same object.
        EXPECT_TRUE(CPDF_ResolveTransferFunction(doc.NewName(i % 2 ? "Identity" : "Default")) == first);
    }
    // An array of names lives in its own document: the function is copied
    // in there, and the scratch document still holds the one function.
    GLOB_Object resolved = CPDF_ResolveTransferFunction(doc.ParseObject("[/Identity /Default]", 1));
    EXPECT_EQ(resolved.GetAt(0).Get("FunctionType").GetInteger(), 2);
    EXPECT_EQ(scratch->CountRecords(), records);
    EXPECT_TRUE(first.IsIndirect());
    EXPECT_EQ(first.GetImpl(), scratch);
}

}  // namespace
