/*
 * Checks the pattern wrappers over PDF dictionaries: a general pattern that looks only at the type
 * number, and the tiling and shading views with their own entries. The wrappers work on the
 * underlying object, so a change made through one view shows up in another. Construction accepts a
 * good deal that is found wrong only when an entry is read or dumped, and many tests rely on that
 * split. Malformed and self-referring patterns must end in an exception or a finished walk, not in
 * endless recursion.
 */
#include <gtest/gtest.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_ResourceKeys.h"
#include "CPDF/CPDF_ShadingPattern.h"
#include "CPDF/CPDF_TilingPattern.h"
#include "CPDF_TestObjects.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"

using cpdf_test::Obj;

namespace {

// The test framework makes a new fixture for each test, so the in-memory document is not shared
// between them.
class CPDF_PatternTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The extra text comes after the standard entries, so a key repeated there replaces the
    // earlier value: "/PaintType 7" overrides the 1.
    GLOB_Object Tiling(const std::string& extra) {
        return cpdf_test::Stream(doc,
                                 "<< /Type /Pattern /PatternType 1 /PaintType 1 /TilingType 2 /BBox [0 0 10 10] "
                                 "/XStep 10 /YStep 12.5 /Resources << >> " + extra + " >>",
                                 "0 0 5 5 re f");
    }
    // Gives a bare axial shading without a pattern around it; the shading pattern constructor
    // supplies the wrapper.
    GLOB_Object Shading() {
        return Obj(doc,
                   "<< /ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Function << /FunctionType 2 "
                   "/Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >>");
    }
};

}  // namespace

TEST_F(CPDF_PatternTest, FactoryRefusals) {
    // The type must be an integer: the real 2.0 is refused just like a missing key. An integer
    // outside the known types, such as 3, gets a message of its own.
    GLOB_EXPECT_THROW_MSG(CPDF_Pattern(Obj(doc, "<< /PatternType 2.0 >>")), 1128013,
                          "Invalid or missing PatternType key");
    GLOB_EXPECT_THROW_MSG(CPDF_Pattern(Obj(doc, "<< >>")), 1128013, "Invalid or missing PatternType key");
    GLOB_EXPECT_THROW_MSG(CPDF_Pattern(Obj(doc, "<< /PatternType 3 >>")), 1128013, "Unknown pattern type: 3");
    // Nothing else is examined: a shading pattern without Shading passes.
    EXPECT_EQ(CPDF_Pattern(Obj(doc, "<< /PatternType 2 >>")).GetPatternType(), 2);
    GLIB_OStringStream os;
    os << CPDF_Pattern();
    EXPECT_EQ(os.str(), "<null pattern>");
}

TEST_F(CPDF_PatternTest, TilingEntriesAndMatrix) {
    CPDF_Pattern p(Tiling(""));
    EXPECT_TRUE(p.IsColored());
    CPDF_TilingPattern t = p.GetTilingPattern();
    EXPECT_EQ(t.GetSpacing().x, 10);
    EXPECT_EQ(t.GetSpacing().y, 12.5);
    EXPECT_EQ(t.GetBBox().x1, 10);
    // The dictionary has no Matrix entry, which reads as identity.
    EXPECT_TRUE(t.GetMatrix().IsIdentity());
    t.SetMatrix(GRPH_Matrix(2, 0, 0, 2, 0, 0));
    EXPECT_TRUE(p.GetObject().Known("Matrix"));
    EXPECT_EQ(p.GetCore()->GetMatrix().a, 2);
    // A matrix within tolerance of identity removes the key instead of storing it, so the earlier
    // scaling by 2 does not linger.
    t.SetMatrix(GRPH_Matrix(1 + 1e-6, 0, 0, 1, 1e-6, 0));
    EXPECT_FALSE(p.GetObject().Known("Matrix"));
    t.SetPaintType(2);
    EXPECT_FALSE(p.IsColored());
    // Asking a tiling pattern for its shading view is a failed cast, not an empty result.
    EXPECT_THROW(p.GetShadingPattern(), std::bad_cast);

    // Builds a pattern from separate values, with a spacing that differs from the box size.
    // Nothing is compared afterwards; the construction just has to finish without throwing.
    CPDF_TilingPattern(1, 2, GRPH_Rect(0, 0, 1, 1), GRPH_Point(3, 4), CPDF_ResourcesDict(Obj(doc, "<< >>")),
                       cpdf_test::Stream(doc, "<< >>", ""));
}

TEST_F(CPDF_PatternTest, Dumps) {
    GLIB_OStringStream os;
    CPDF_Pattern(Tiling("")).Dump(os);
    std::string text = os.str();
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(text.rfind("\n*******CPDF_TilingPattern*********\nPaint Type  : Colored Tiling PatternTiling Type : "
                         "No DistortionSpacing     : ",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("Matrix      : "), std::string::npos);
    GLIB_OStringStream bad;
    // Types a file may hold but the pattern does not know are errors, not fatal.
    GLOB_EXPECT_THROW_MSG(CPDF_Pattern(Tiling("/PaintType 7")).Dump(bad), 1128013, "Unsupported pattern paint type: 7");
    GLOB_EXPECT_THROW_MSG(CPDF_Pattern(Tiling("/TilingType 0")).Dump(bad), 1128013, "Unsupported pattern tiling type: 0");
    // The stream is still empty after both failures, so the paint and tiling types are checked
    // before any text goes out.
    EXPECT_EQ(bad.str(), "");

    CPDF_ShadingPattern sp(CPDF_Shading(Shading()), &doc);
    GLIB_OStringStream s;
    sp.Dump(s);
    EXPECT_NE(s.str().find("Has ExtGState: No\nShading:       \nShading: Axial"), std::string::npos) << s.str();
}

TEST_F(CPDF_PatternTest, ShadingPatterns) {
    // Without a document argument the pattern is created in the factory's scratch document, and
    // its shading is found there too, although the fixture made it in another document.
    CPDF_ShadingPattern scratch{CPDF_Shading(Shading())};
    GLOB_Object obj = scratch.GetObject();
    EXPECT_TRUE(obj.IsIndirect());
    EXPECT_EQ(obj.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(obj.Get("Shading").GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(scratch.GetShading().GetShadingType(), 2);
    EXPECT_TRUE(CPDF_Pattern(obj).IsColored());
    EXPECT_EQ(obj.GetName(std::string("Type")), "Pattern");

    scratch.SetExtGState(Obj(doc, "<< /CA 0.5 >>"));
    EXPECT_TRUE(scratch.HasExtGState());
    // A value that is not a dictionary clears the graphics state entry instead of being stored.
    scratch.SetExtGState(Obj(doc, "/Name"));
    EXPECT_FALSE(scratch.HasExtGState());

    // Construction succeeds even with the invalid shading type 0; the error appears only when the
    // shading is requested.
    CPDF_ShadingPattern broken(Obj(doc, "<< /PatternType 2 /Shading << /ShadingType 0 >> >>"));
    EXPECT_THROW(broken.GetShading(), CPDF_Exception);
}

TEST_F(CPDF_PatternTest, PatternsThatReferToThemselves) {
    // A shading pattern whose Shading is the pattern itself is refused as a
    // shading; a tiling pattern whose resources hold it is walked once.
    GLOB_Object sp = doc.NewDict(3, true);
    sp.PutKey("PatternType", doc.NewInteger(2));
    // The dictionary now holds itself. Read as a shading it has a PatternType but no ShadingType,
    // and that stops the recursion at the first step.
    sp.PutKey("Shading", sp);
    CPDF_ShadingPattern self(sp);
    GLOB_EXPECT_THROW_MSG(self.GetShading(), 1128012, "Shading missing ShadingType entry");
    GLIB_OStringStream os;
    EXPECT_THROW(CPDF_Pattern(sp).Dump(os), CPDF_Exception);

    GLOB_Object tiling = Tiling("");
    GLOB_Object res = tiling.Get("Resources");
    GLOB_Object pats = doc.NewDict(1, false);
    // Closes the loop: the tiling pattern leads to its resources, these to the Pattern dictionary,
    // and its P0 back to the tiling pattern.
    pats.PutKey("P0", tiling);
    res.PutKey("Pattern", pats);
    std::vector<CPDF_ResourcesDict> nested;
    CPDF_TilingPattern(tiling).GetResources().CollectNested(nested, 15);
    // The only resources to be reached are the ones the walk started from, so nothing nested is
    // reported.
    EXPECT_TRUE(nested.empty());
    uint32_t word = 0;
    // Computing the key has to end despite the loop and must change the starting value 0.
    CPDF_MakePatternKey(word, tiling, 0x7FF);
    EXPECT_NE(word, 0u);
    CPDF_ResourcesDict shared(res, 0x7FF);
    // The copy is recognised as the pattern already listed, so the existing name P0 comes back
    // rather than a new one based on "Pat".
    EXPECT_EQ(shared.AddResource(CPDF_ResourcesDict::kPattern, doc.Copy(tiling, 0), "Pat", word), "P0");
}

TEST_F(CPDF_PatternTest, TilingSpacingThatIsNoNumberIsAnError) {
    // A step of another type or none at all is refused with an error, also
    // from Dump, instead of a fatal trace.
    for (const char* extra : {"/XStep /DeviceN", "/YStep (10)", "/XStep null"}) {
        SCOPED_TRACE(extra);
        GLOB_Object tiling = Tiling(extra);
        EXPECT_THROW(CPDF_TilingPattern(tiling).GetSpacing(), GLIB_Exception);
        GLIB_OStringStream os;
        EXPECT_THROW(CPDF_Pattern(tiling).Dump(os), GLIB_Exception);
    }
    GLOB_Object missing = Tiling("");
    // Covers a key that is absent altogether, as opposed to one present with a null value.
    missing.Remove("XStep");
    EXPECT_THROW(CPDF_TilingPattern(missing).GetSpacing(), GLIB_Exception);
    // Control case: the same dictionary without overrides still gives 10 and 12.5, so the failures
    // above come from the changed entries.
    EXPECT_EQ(CPDF_TilingPattern(Tiling("")).GetSpacing().y, 12.5);
    EXPECT_EQ(CPDF_TilingPattern(Tiling("")).GetSpacing().x, 10);
}
