/*
 * Covers how page elements are sorted into classes, how classes map to engine kinds and groups,
 * how a screen is attached to an element, and how object properties turn into numbered flags. Real
 * paths, forms and images are classified first, and the resulting numbers feed the lookup tables.
 * An element's screen lives in two places, its marks and the halftone of its graphics state, and
 * the screen tests check both. The property tests need no page, as they set classes and kinds
 * directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_Type1Halftone.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "TPDF/TPDF_ElementTypes.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_ObjectProperties.h"
#include "TPDF_PageFixture.h"

namespace {

// Makes a path without marks whose class depends on the paint operator alone.
CPDE_Element PathWith(int paintOperator) {
    CPDE_Element e = TPDF_PathWithMarks({});
    e.AsPath()->SetPaintOperator(paintOperator);
    return e;
}

}  // namespace

TEST(ElementTypes, ClassesKindsAndGroups) {
    EXPECT_EQ(TPDF_ElementClassOf(PathWith(1)), 0);   // B
    EXPECT_EQ(TPDF_ElementClassOf(PathWith(48)), 1);  // S
    // A path that paints nothing gets no class, and an empty element gives the same -1 instead of
    // failing.
    EXPECT_EQ(TPDF_ElementClassOf(PathWith(39)), -1); // n
    EXPECT_EQ(TPDF_ElementClassOf(CPDE_Element()), -1);

    // The index is the class and the value its kind. Classes 0 and 1 share kind 0, and classes 3,
    // 4 and 8 share kind 2, so a kind cannot be turned back into a class.
    const std::int32_t kinds[] = {0, 0, 1, 2, 2, 3, 4, 5, 2, 6, 7};
    for (std::int32_t c = 0; c <= 10; ++c) EXPECT_EQ(TPDF_ElementKindOf(c), kinds[c]) << c;
    EXPECT_EQ(TPDF_ElementKindOf(4), 2);
    EXPECT_EQ(TPDF_ElementKindOf(11), -1);
    EXPECT_EQ(TPDF_ElementKindOf(-1), -1);
    // Groups are not derived from kinds: classes 3 and 8 have the same kind, 2, but fall into
    // groups 2 and 3.
    EXPECT_EQ(TPDF_ElementGroupOf(5), 0);
    EXPECT_EQ(TPDF_ElementGroupOf(9), 1);
    EXPECT_EQ(TPDF_ElementGroupOf(3), 2);
    EXPECT_EQ(TPDF_ElementGroupOf(8), 3);

    // The capture must exist before the call, or the fatal message would be missed. Class 0 has a
    // kind but no group, and asking for one is a fatal error rather than a -1.
    TPDF_TraceCapture trace;
    bool fatal = false;
    try {
        TPDF_ElementGroupOf(0);
    } catch (const GLIB_FatalException&) {
        fatal = true;
    }
    EXPECT_TRUE(fatal);
    EXPECT_TRUE(TPDF_TraceCapture::Has(0, "Element type 0 unrecognized."));
}

TEST(ElementTypes, FormsAndImagesOfAPage) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    // Several forms overlap on purpose. Ceps also carries the proxy keys, which shows that its
    // piece data wins. Opi differs from Proxy by the OPI flag alone, and OpiForm differs from
    // Plain by its OPI dictionary.
    const std::string resources =
        "<< /XObject << "
        "/Ceps << /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] /PieceInfo << /VORN_CepsData true >> /MorvantaBypassProxyVersion 1 "
        "/MorvantaBypassProxyName (p) >> "
        "/Opi << /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] /MorvantaBypassProxyVersion 1 "
        "/MorvantaBypassProxyName (p) /MorvantaBypassProxyOPIFlag true >> "
        "/Proxy << /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] /MorvantaBypassProxyVersion 1 "
        "/MorvantaBypassProxyName (p) >> "
        "/Plain << /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] >> "
        "/OpiForm << /Type /XObject /Subtype /Form /FormType 1 /BBox [0 0 1 1] /Matrix [1 0 0 1 0 0] /OPI << /2.0 << >> >> >> "
        "/Mask << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true >> "
        "/Img << /Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >> "
        ">> >>";
    CPDF_Page page = TPDF_AddPage(doc, "/Ceps Do /Opi Do /Proxy Do /Plain Do /OpiForm Do /Mask Do /Img Do\n", resources);
    // Forms need streams: put some content into them.
    GLOB_Object xobjects = page.GetObject().Get("Resources").Get("XObject");
    // Swaps the parsed dictionaries for streams under the same names, which must happen before the
    // page items are collected. One byte is enough for a 1 x 1 image: the mask uses one bit of
    // 0x80, and the gray image uses all eight bits of its byte.
    for (const char* name : {"Ceps", "Opi", "Proxy", "Plain", "OpiForm", "Mask", "Img"}) {
        const std::string data = std::string(name) == "Mask" ? "\x80" : (std::string(name) == "Img" ? "x" : "");
        GLOB_Object stream = doc.NewStream(GLOB_StreamData(data), xobjects.Get(name));
        xobjects.PutKey(name, stream);
    }
    std::vector<std::int32_t> classes;
    std::vector<TPDF_PageItem> items = TPDF_PageItems(page);
    for (const TPDF_PageItem& item : items) classes.push_back(TPDF_ElementClassOf(item.element));
    // Classes follow the order of the Do operators: Ceps 7, Opi 10, Proxy 9, Plain and OpiForm -1,
    // Mask 4, Img 3.
    EXPECT_EQ(classes, (std::vector<std::int32_t>{7, 10, 9, -1, -1, 4, 3}));
    // Stops the test here on a wrong count, since the checks below index up to item 5.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_TRUE(TPDF_IsCepsDataFormElement(items[0].element));
    EXPECT_TRUE(TPDF_IsOPIBypassProxyElement(items[1].element));
    EXPECT_FALSE(TPDF_IsPlainBypassProxyElement(items[1].element));
    EXPECT_TRUE(TPDF_IsPlainBypassProxyElement(items[2].element));
    EXPECT_FALSE(TPDF_IsOPIFormElement(items[3].element));
    // OpiForm is recognised by this test although its class is -1, so the class alone cannot tell
    // it from a plain form.
    EXPECT_TRUE(TPDF_IsOPIFormElement(items[4].element));
    EXPECT_FALSE(TPDF_IsRasterImageFormElement(items[3].element));
    EXPECT_FALSE(TPDF_IsCepsDataFormElement(items[5].element));
}

TEST(ElementTypes, ElementScreens) {
    CPDE_Element e = TPDF_PathWithMarks({"VORN_o1"});
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    const CPDF_Halftone ht(CPDF_Type1Halftone(scratch, 120.0, 45.0, "Round", "plain"));
    EXPECT_FALSE(TPDF_HasElementScreenMark(e));
    // With the flag set, the call both records the screen name in a mark and puts the halftone
    // into the graphics state.
    TPDF_SetElementScreen(e, TPDF_Halftone(ht, "Fine"), true);
    EXPECT_TRUE(TPDF_HasElementScreenMark(e));
    std::string name;
    EXPECT_TRUE(TPDF_GetElementScreenName(e, &name));
    EXPECT_EQ(name, "Fine");
    EXPECT_FALSE(e.GraphicsState().GetHalftone().IsNullHandle());
    // A type 1 halftone is not a registered screen.
    EXPECT_EQ(TPDF_GetElementScreenIdentity(e, {"Cyan"}, false), TPDF_ScreenIdentity(-1, -1, {}));

    // Without the mark flag the element's screening marks go, a page
    // screen mark stays.
    CPDF_MarksList marks = e.Marks();
    GLOB_Object page = scratch.NewDict(1);
    page.PutString("VORN_GrainExScreenName", "Page screen");
    marks.Append(CPDF_Mark("VORN_PageScreened", page, true));
    // The extended list takes effect on the element through SetMarks, and the next call must find
    // the page mark there.
    e.SetMarks(marks);
    TPDF_SetElementScreen(e, TPDF_Halftone(ht, "Fine"), false);
    EXPECT_FALSE(TPDF_HasElementScreenMark(e));
    bool pageScreened = false;
    for (unsigned i = 0; i < e.Marks().Count(); ++i) pageScreened |= e.Marks().At(i).Tag() == "VORN_PageScreened";
    EXPECT_TRUE(pageScreened);
    // With the element's own mark gone, the name lookup falls back to the page mark, so "Page
    // screen" replaces "Fine".
    EXPECT_TRUE(TPDF_GetElementScreenName(e, &name));
    EXPECT_EQ(name, "Page screen");

    // Marked only: no screening mark and a plain halftone gives (-1, -1).
    CPDE_Element bare = TPDF_PathWithMarks({});
    TPDF_SetElementScreen(bare, TPDF_Halftone(ht, ""), false);
    EXPECT_EQ(TPDF_GetElementScreenIdentity(bare, {}, true), TPDF_ScreenIdentity(-1, -1, {}));
    // An element with neither mark nor halftone gives the default identity, in contrast to the
    // (-1, -1) given for a halftone that is present but unregistered.
    EXPECT_EQ(TPDF_GetElementScreenIdentity(TPDF_PathWithMarks({}), {}, true), TPDF_ScreenIdentity());
}

TEST(ObjectProperties, Flags) {
    const TPDF_ObjectProperties empty;
    // Untouched properties have flag 1 set and no other, so the number is 1 shifted left by 1, or
    // 2.
    EXPECT_EQ(empty.Flags().to_ulong(), 1ul << 1);

    TPDF_ObjectProperties p;
    // Setting the class also updates the engine kind through the table above, 4 giving 2, and
    // clears flag 1.
    p.SetElementClass(4);
    EXPECT_EQ(p.elementClass, 4);
    EXPECT_EQ(p.engineKind, 2);
    EXPECT_TRUE(p.Has(3));
    EXPECT_TRUE(p.Has(4));
    EXPECT_FALSE(p.Has(1));
    // Flag 9 can be queried but 10 is past the end, and the query throws rather than answering
    // false.
    EXPECT_THROW(static_cast<void>(p.Has(10)), std::out_of_range);

    const TPDF_ObjectProperties painted(5, 0, true, {}, 3, -3, 2, {-1, 0});
    EXPECT_FALSE(painted.Has(6));
    EXPECT_FALSE(painted.Has(7));
    EXPECT_TRUE(painted.Has(8));
    EXPECT_TRUE(painted.Has(9));
    EXPECT_TRUE(painted.Has(2));
    EXPECT_EQ(painted.engineKind, 0);

    const TPDF_ObjectProperties trap(0, 1, false, {}, -3, -3, {});
    EXPECT_FALSE(trap.Has(3));
    EXPECT_TRUE(trap.Has(4));
    EXPECT_FALSE(trap.Has(6));
    EXPECT_FALSE(trap.Has(2));
    // None of the arguments passed is 3, so this value is worked out or defaulted by the
    // constructor.
    EXPECT_EQ(trap.partialPaint, 3);

    TPDF_ObjectProperties kinds;
    // One object is reused, so each SetEngineKind must fully replace the previous kind. Kind 4,
    // which class 6 maps to, is left out here and tested below together with -1, the result for an
    // unknown class.
    for (const int k : {0, 1, 2, 3, 5, 6, 7}) {
        kinds.SetEngineKind(k);
        EXPECT_TRUE(kinds.IsTrappableKind()) << k;
    }
    for (const int k : {4, -1}) {
        kinds.SetEngineKind(k);
        EXPECT_FALSE(kinds.IsTrappableKind()) << k;
    }
}
