/*
 * Checks how a view over a PDF resources dictionary names, finds, shares and walks its entries.
 * The tests parse small dictionaries, wrap them in a view and look at both the names returned and
 * the dictionary underneath, which the view shares with its caller. Reuse of names depends on the
 * flags given at construction, which set up the cache, and on the word passed with an entry, where
 * 0 keeps it out of the cache. The last tests take two views through the same steps by different
 * calls and demand equal names and equal dictionaries.
 */
#include "CPDF/CPDF_ResourcesDict.h"

#include "CPDF_TestUtil.h"
#include "CPDF/iCPDF_ResourceKeys.h"
#include "CPDF/iCPDF_Util.h"
#include <sstream>
#include "GLOB/GLOB_ObjectFactory.h"

namespace NC = CPDF_NameConstants;

namespace {

// Googletest builds a new fixture for each test, so object numbers and entries of one test never
// reach another. Parse gives a direct object; Indirect gives one with an object number, used where
// identity matters or where objects refer to each other in a circle.
struct CPDF_ResourcesDictTest : CPDF_BackEndTest {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object Parse(const std::string& text) { return doc.ParseObject(text); }
    GLOB_Object Indirect(const std::string& text) { return doc.ParseObject(text, 1); }
};

}  // namespace

// The TEST_P bodies below run only through this instantiation, once for each back end it supplies.
CPDF_INSTANTIATE_BACK_ENDS(CPDF_ResourcesDictTest);

TEST_P(CPDF_ResourcesDictTest, ConstructionRefusesNonDictionaries) {
    // An array and a null handle fail with the same error number; only the type name in the
    // message differs. An empty view comes from the default constructor instead, as the next test
    // shows.
    CPDF_EXPECT_THROW_MSG(CPDF_ResourcesDict view(Parse("[1 2]")), 1128005,
                          "Resources dictionary must be a dictionary, found Array");
    CPDF_EXPECT_THROW_MSG(CPDF_ResourcesDict view(GLOB_Object{}), 1128005,
                          "Resources dictionary must be a dictionary, found Null");
}

TEST_P(CPDF_ResourcesDictTest, EmptyViewGetsScratchDictionaryAtFirstWrite) {
    // Each pass starts from a new empty view, so each of the three writing calls has to create the
    // dictionary by itself.
    for (int op = 0; op < 3; ++op) {
        CPDF_ResourcesDict view;
        EXPECT_TRUE(view.GetObject().IsNullHandle());
        if (op == 0) view.AddResource(CPDF_ResourcesDict::kFont, Parse("<< /Type /Font >>"), "F", 0);
        if (op == 1) view.PutResource(NC::ResourceCategory::Font, "F9", Parse("1"), 0);
        if (op == 2) view.AddProcSet(NC::ProcSet::PDF);
        EXPECT_EQ(view.GetObject().GetType(), GLOB_TypeDict);
        // The new dictionary belongs to the shared scratch document, not to the document of the
        // resource just put in. It is also direct, so an owner can still take it in as a plain
        // value.
        EXPECT_EQ(view.GetObject().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
        EXPECT_FALSE(view.GetObject().IsIndirect());
    }
}

TEST_P(CPDF_ResourcesDictTest, NamesWithoutCacheAreNeverReused) {
    CPDF_ResourcesDict view(Parse("<< >>"));
    GLOB_Object gs = Indirect("<< /Type /ExtGState /LW 2 >>");
    // The word 77 is not zero, but this view was built without flags, so the word has no effect:
    // the same indirect object is stored twice, as GS1 and GS2.
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kExtGState, gs, "GS", 77), "GS1");
    // Starts as true so that the check below proves the call wrote false and did not just leave
    // the variable alone.
    bool existed = true;
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kExtGState, gs, "GS", 77, &existed), "GS2");
    EXPECT_FALSE(existed);
    EXPECT_EQ(view.GetExtGStateDict().CountKeys(), 2);
    // The first free number is taken, also below names already there.
    view.GetExtGStateDict().Remove("GS1");
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kExtGState, gs, "GS", 0), "GS1");
}

TEST_P(CPDF_ResourcesDictTest, CacheReusesTheSameOrAnEqualResource) {
    // 0x7FF switches on every cache flag. The word 5 used below is an arbitrary number, not a key
    // worked out from the font: AddResource takes the word its caller gives.
    CPDF_ResourcesDict view(Parse("<< >>"), 0x7FF);
    GLOB_Object font = Indirect("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    bool existed = true;
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kFont, font, "F", 5, &existed), "F1");
    EXPECT_FALSE(existed);
    // Same word and same object: the stored name comes back and no entry is added, so the count
    // below stays at 1.
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kFont, font, "F", 5, &existed), "F1");
    EXPECT_TRUE(existed);
    EXPECT_EQ(view.GetFontDict().CountKeys(), 1);
    // An equal object of another document is found too.
    GLOB_Object copy = GLOB_ObjectFactory::GetScratchDoc().ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kFont, copy, "F", 5), "F1");
    // Word 0 takes no part in the cache.
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kFont, font, "F", 0), "F2");
    // A copy of the view shares the cache and its counters.
    CPDF_ResourcesDict other = view;
    // F2 was stored with word 0 but still used up a number, so the next new font, added through
    // the copy, becomes F3.
    EXPECT_EQ(other.AddResource(CPDF_ResourcesDict::kFont, Parse("<< /X 1 >>"), "F", 9), "F3");
    EXPECT_EQ(view.GetCache(), other.GetCache());
}

TEST_P(CPDF_ResourcesDictTest, CacheCounterProbesPastNamesInUseAndKeepsCounting) {
    CPDF_ResourcesDict view(Parse("<< /ExtGState << /GS1 << /LW 1 >> /GS2 << /LW 2 >> >> >>"), 0x7FF);
    // GS1 and GS2 were there before the cache, so the numbers 1 and 2 are stepped over and the
    // first new name is GS3.
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kExtGState, Parse("<< /LW 3 >>"), "GS", 3), "GS3");
    view.GetExtGStateDict().Remove("GS3");
    // GS3 is free again after the removal, yet the counter has moved past it and gives GS4. A view
    // without a cache would fill the gap, as GS1 was filled in the test of names without a cache.
    EXPECT_EQ(view.AddResource(CPDF_ResourcesDict::kExtGState, Parse("<< /LW 4 >>"), "GS", 4), "GS4");
}

TEST_P(CPDF_ResourcesDictTest, SameObjectWinsOverAnEarlierEqualCandidate) {
    GLOB_Object a = Indirect("<< /Type /ExtGState /LW 1 >>");
    GLOB_Object b = Indirect("<< /Type /ExtGState /LW 1 >>");
    CPDF_ResourcesDict view(Parse("<< >>"), 0x7FF);
    // Two separate objects with equal content go under one word, so the word alone leaves two
    // candidates.
    view.PutResource(NC::ResourceCategory::ExtGState, "A", a, 42);
    view.PutResource(NC::ResourceCategory::ExtGState, "B", b, 42);
    // A was stored first and equals b in content, so a search that stopped at the first equal
    // candidate would answer A. The identical object has to win; equality decides only when no
    // candidate is identical, as for the freshly parsed dictionary below, which gets A.
    EXPECT_EQ(view.FindEquivalent(view.GetExtGStateDict(), b, 42), "B");
    EXPECT_EQ(view.FindEquivalent(view.GetExtGStateDict(), a, 42), "A");
    EXPECT_EQ(view.FindEquivalent(view.GetExtGStateDict(), Parse("<< /Type /ExtGState /LW 1 >>"), 42), "A");
    // Word 0 finds nothing even for an object that is stored, and the empty string stands for no
    // match.
    EXPECT_EQ(view.FindEquivalent(view.GetExtGStateDict(), b, 0), "");
}

TEST_P(CPDF_ResourcesDictTest, CacheIsIndexedFromExistingEntries) {
    GLOB_Object font = Indirect("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    GLOB_Object res = Parse("<< >>");
    res.PutKey("Font", doc.NewDict(1, false));
    res.Get("Font").PutKey("F7", font);
    // The font was put straight into the dictionary, past any view, so F7 can be found only if the
    // constructor works out words for the fonts already there. 0x010 is the font bit.
    CPDF_ResourcesDict cached(res, 0x010);
    // The word has to come from CPDF_MakeFontKey, because the existing entry was indexed under its
    // computed key. An arbitrary word such as 5 would miss it and lead to a new name.
    EXPECT_EQ(cached.AddResource(CPDF_ResourcesDict::kFont, font, "F", [&] {
        uint32_t w = 0;
        CPDF_MakeFontKey(w, font, 0x010);
        return w;
    }()), "F7");
    // Without the font bit nothing of the category is indexed.
    CPDF_ResourcesDict other(res, 0x008);
    // The cache exists here too, so the pointer can be followed; it is merely empty.
    EXPECT_EQ(other.GetCache()->Size(), 0u);
}

TEST_P(CPDF_ResourcesDictTest, ProcedureSets) {
    CPDF_ResourcesDict view(Parse("<< /ProcSet [/PDF /Text /Foo 3] >>"));
    // PDF and Text together make 0x03. The unknown name Foo and the number 3 add no bit, but they
    // stay in the array and count in its length.
    EXPECT_EQ(view.GetProcSetFlags(), 0x03);
    view.AddProcSet(NC::ProcSet::Text);
    EXPECT_EQ(view.GetProcSet().Length(), 4);
    // PDF is listed already, so only two names are appended: 4 + 2 = 6 entries, and the flags grow
    // from 0x03 by 0x18 to 0x1B.
    view.AddProcSets(CPDF_ResourcesDict::kProcImageC | CPDF_ResourcesDict::kProcImageI | CPDF_ResourcesDict::kProcPDF);
    EXPECT_EQ(view.GetProcSet().Length(), 6);
    EXPECT_EQ(view.GetProcSetFlags(), 0x1B);

    // A /ProcSet that is a single name counts as no set at all. The first AddProcSet replaces it
    // with an array that holds just the new name, so the old PDF is not carried over.
    CPDF_ResourcesDict fresh(Parse("<< /ProcSet /PDF >>"));
    EXPECT_EQ(fresh.GetProcSetFlags(), 0);
    fresh.AddProcSet(NC::ProcSet::ImageC);
    ASSERT_EQ(fresh.GetProcSet().GetType(), GLOB_TypeArray);
    EXPECT_EQ(fresh.GetProcSet().Length(), 1);
    EXPECT_EQ(fresh.GetProcSet().GetAt(0).GetName(), "ImageC");
}

TEST_P(CPDF_ResourcesDictTest, LookupsAndOwners) {
    GLOB_Object res = Parse("<< /Font << /F1 << /Type /Font >> >> /XObject 5 >>");
    CPDF_ResourcesDict view(res);
    EXPECT_EQ(view.GetFont("F1").GetType(), GLOB_TypeDict);
    // A missing name, a category that is the number 5 and a category that is absent all answer
    // null instead of throwing.
    EXPECT_EQ(view.GetFont("F2").GetType(), GLOB_TypeNull);
    EXPECT_EQ(view.GetXObject("X").GetType(), GLOB_TypeNull);
    EXPECT_EQ(view.GetShadingDict().GetType(), GLOB_TypeNull);

    GLOB_Object parent = Indirect("<< /Type /Pages /Resources << /Font << >> >> >>");
    GLOB_Object page = Indirect("<< /Type /Page >>");
    page.PutKey("Parent", parent);
    CPDF_ResourcesDict fromPage;
    // The page has no /Resources, so the search climbs to its parent. The owner is then the
    // parent, which holds the dictionary, while the kind remains that of a page.
    fromPage.SetFromObject(page);
    EXPECT_TRUE(iCPDF_IsSameObject(fromPage.GetOwner(), parent));
    EXPECT_EQ(fromPage.GetOwnerKind(), CPDF_ResourcesDict::kOwnerPage);
    // A "Parent" chain that comes back to the page ends the search.
    parent.Remove("Resources");
    parent.PutKey("Parent", page);
    // The view still holds the dictionary found by the first call. A search that finds nothing
    // must clear it, or the caller would go on writing into the resources of the earlier page.
    fromPage.SetFromObject(page);
    EXPECT_TRUE(fromPage.GetObject().IsNullHandle());

    GLOB_Object font = Parse("<< /Type /Font /Subtype /Type3 /Resources << >> >>");
    CPDF_ResourcesDict t3;
    t3.SetFromOwner(font);
    EXPECT_EQ(t3.GetOwnerKind(), CPDF_ResourcesDict::kOwnerType3Font);
    // Unlike the constructor, SetFromOwner does not throw on a /Resources of the wrong type. It
    // empties the view and also drops the Type 3 font kept as owner before.
    t3.SetFromOwner(Parse("<< /Resources 4 >>"));
    EXPECT_TRUE(t3.GetObject().IsNullHandle());
    EXPECT_TRUE(t3.GetOwner().IsNullHandle());
}

namespace {

// Forms and tiling patterns are streams in PDF, so their dictionaries need some content. The
// operators q Q only save and restore the graphics state and draw nothing.
GLOB_Object MakeStream(GLOB_Doc& doc, const std::string& dict) {
    return doc.NewStream(GLOB_StreamData(std::string("q Q")), doc.ParseObject(dict));
}

}  // namespace

TEST_P(CPDF_ResourcesDictTest, NestedDictionariesInWalkOrder) {
    // The chain is built from the inside out: top holds the form Fm1, whose resources hold the
    // pattern P1, whose resources hold the Type 3 font T3, whose resources hold the /ProcSet. With
    // one way to each dictionary, the expected order is fixed.
    GLOB_Object fontRes = Parse("<< /ProcSet [/PDF] >>");
    GLOB_Object t3 = Parse("<< /Type /Font /Subtype /Type3 >>");
    t3.PutKey("Resources", fontRes);
    GLOB_Object patRes = Parse("<< /Font << >> >>");
    patRes.Get("Font").PutKey("T3", t3);
    GLOB_Object pattern = MakeStream(doc, "<< /PatternType 1 /PaintType 1 >>");
    pattern.PutKey("Resources", patRes);
    GLOB_Object formRes = Parse("<< /Pattern << >> >>");
    formRes.Get("Pattern").PutKey("P1", pattern);
    GLOB_Object form = MakeStream(doc, "<< /Subtype /Form >>");
    form.PutKey("Resources", formRes);
    GLOB_Object top = Parse("<< /XObject << >> >>");
    top.Get("XObject").PutKey("Fm1", form);

    CPDF_ResourcesDict view(top);
    std::vector<CPDF_ResourcesDict> list;
    // The second argument is a mask of owner kinds, and 15 takes in the form, the pattern and the
    // font of this chain. A dictionary is listed before those nested in it.
    view.GetNestedResources(list, 15);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_TRUE(iCPDF_IsSameObject(list[0].GetObject(), top));
    EXPECT_TRUE(iCPDF_IsSameObject(list[1].GetObject(), formRes));
    EXPECT_TRUE(iCPDF_IsSameObject(list[2].GetObject(), patRes));
    EXPECT_TRUE(iCPDF_IsSameObject(list[3].GetObject(), fontRes));
    // The walk goes through the form even when forms are not asked for.
    view.GetNestedResources(list, CPDF_ResourcesDict::kOwnerType3Font);
    // The list held four entries from the call before, so a size of two also shows that each call
    // starts the list anew.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(iCPDF_IsSameObject(list[1].GetObject(), fontRes));

    // A form whose resources list the form itself: the walk ends.
    formRes.Get("Pattern").Remove("P1");
    formRes.PutKey("XObject", doc.NewDict(1, false));
    formRes.Get("XObject").PutKey("Self", form);
    GLOB_TraceCapture capture;
    view.GetNestedResources(list, 15);
    // The two are the top dictionary and that of the form. Meeting the form again inside its own
    // resources adds no third.
    EXPECT_EQ(list.size(), 2u);
}

TEST_P(CPDF_ResourcesDictTest, DeepNestingIsRefused) {
    GLOB_Object top = Parse("<< >>");
    GLOB_Object res = top;
    // Each round hangs a new form under res and then moves res on to the form's own empty
    // dictionary. Object variables are handles, so the assignment leaves top as it was, and the
    // result is a chain of 300 levels without cycle or sharing: only its depth can cause the
    // exception.
    for (int i = 0; i < 300; ++i) {
        GLOB_Object form = MakeStream(doc, "<< /Subtype /Form >>");
        GLOB_Object inner = Parse("<< >>");
        form.PutKey("Resources", inner);
        res.PutKey("XObject", doc.NewDict(1, false));
        res.Get("XObject").PutKey("Fm", form);
        res = inner;
    }
    std::vector<CPDF_ResourcesDict> list;
    EXPECT_THROW(CPDF_ResourcesDict(top).GetNestedResources(list, 15), CPDF_Exception);
}

TEST_P(CPDF_ResourcesDictTest, SharedFormsThatMultiplyEndInAnError) {
    // Each level lists the next form twice: 2^40 ways down without a cycle.
    GLOB_Object top = Parse("<< >>");
    GLOB_Object res = top;
    // The document stays small, with 40 forms and 40 inner dictionaries; only the number of paths
    // doubles at each level, 2, 4, 8 and so on. Remembering just the forms on the current path,
    // which is enough against cycles, would not bound this walk.
    for (int i = 0; i < 40; ++i) {
        GLOB_Object form = MakeStream(doc, "<< /Subtype /Form >>");
        GLOB_Object inner = Parse("<< >>");
        form.PutKey("Resources", inner);
        GLOB_Object xobjects = doc.NewDict(2, false);
        xobjects.PutKey("A", form);
        xobjects.PutKey("B", form);
        res.PutKey("XObject", xobjects);
        res = inner;
    }
    std::vector<CPDF_ResourcesDict> list;
    // The mask 0 asks for no owner kind, yet the nested forms are still walked, so the limit
    // cannot rest on how many dictionaries get listed.
    CPDF_EXPECT_THROW_MSG(CPDF_ResourcesDict(top).GetNestedResources(list, 0), 1128005,
                          "Too many nested resource dictionaries at A");
}

TEST_P(CPDF_ResourcesDictTest, ColorantsAndColourSpaces) {
    GLOB_Object res = Parse(
        "<< /ColorSpace << /CS0 [/DeviceN [/Cyan /Spot1] /DeviceCMYK 0] /CS1 [/Separation /All /DeviceCMYK 0] "
        "/CS2 [/Separation /Spot2 /DeviceCMYK 0] >> /XObject << /Bad 3 >> /Pattern << /P 4 >> >>");
    CPDF_ResourcesDict view(res);
    // Has to stand before the calls, since the warnings checked below arise while the colorants
    // are gathered.
    GLOB_TraceCapture capture;
    std::vector<std::string> out{"Keep"};
    // With all three switches off, the entry Keep survives and the process colorant Cyan is left
    // out. With all three on, below, Keep is gone and Cyan is in. The name All from CS1 appears in
    // neither result.
    view.GetColorants(out, false, false, false);
    EXPECT_EQ(out, (std::vector<std::string>{"Keep", "Spot1", "Spot2"}));
    // The numbers 3 and 4 stand where an XObject and a pattern belong. Each causes a warning and
    // is passed over, so one bad entry does not cost the caller the other colorants.
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Found invalid xObject: 3"));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Found invalid pattern: 4"));
    view.GetColorants(out, true, true, true);
    EXPECT_EQ(out, (std::vector<std::string>{"Cyan", "Spot1", "Spot2"}));

    EXPECT_EQ(view.GetColorSpace("CS0").GetType(), CPDF_CST_DeviceN);
    EXPECT_TRUE(view.GetColorSpace("None").IsNull());
    // Starts with one element to tell appending from replacing: the first call gives 1 + 3 = 4
    // spaces, the second just the 3 of the dictionary.
    std::vector<CPDF_ColorSpace> spaces(1);
    view.GetUsedColorSpaces(spaces, false, false);
    EXPECT_EQ(spaces.size(), 4u);
    view.GetUsedColorSpaces(spaces, true, true);
    EXPECT_EQ(spaces.size(), 3u);
    EXPECT_TRUE(iCPDF_IsSameObject(view.FindColorSpaceByColorants({"Spot2"}), view.GetColorSpaceObject("CS2")));
    // The list of colorants has to match as a whole and in order. CS0 is found by Cyan, Spot1, but
    // neither by the reverse order nor by Spot1 alone.
    EXPECT_TRUE(iCPDF_IsSameObject(view.FindColorSpaceByColorants({"Cyan", "Spot1"}), view.GetColorSpaceObject("CS0")));
    EXPECT_TRUE(view.FindColorSpaceByColorants({"Spot1", "Cyan"}).IsNullHandle());
    EXPECT_TRUE(view.FindColorSpaceByColorants({"Spot1"}).IsNullHandle());
}

TEST_P(CPDF_ResourcesDictTest, ColourSpacesInOrderOfKind) {
    GLOB_Object res = Parse(
        "<< /ColorSpace << /C [/Separation /Gold /DeviceCMYK 0] >> /Shading << /S << /ShadingType 2 /ColorSpace "
        "/DeviceRGB >> >> /Pattern << /P << /PatternType 2 /Shading << /ShadingType 2 /ColorSpace [/Indexed "
        "[/Separation /Silver /DeviceGray 0] 1 <00ff>] >> >> >> /XObject << >> >>");
    GLOB_Object image = doc.NewStream(GLOB_StreamData(std::string("x")), Parse("<< /Subtype /Image /ColorSpace /DeviceGray >>"));
    // An image mask has no colour space of its own, so this entry must add nothing to the list.
    GLOB_Object mask = doc.NewStream(GLOB_StreamData(std::string("x")), Parse("<< /Subtype /Image /ImageMask true >>"));
    res.Get("XObject").PutKey("Im", image);
    res.Get("XObject").PutKey("Mask", mask);
    std::vector<CPDF_ColorSpace> spaces;
    CPDF_ResourcesDict(res).CollectColorSpaces(spaces);
    std::vector<int> types;
    for (const auto& cs : spaces) types.push_back(cs.GetType());
    // The order goes by kind, not by the order of keys in the text: DeviceRGB from the shading,
    // Separation from /ColorSpace, DeviceGray from the image, and last Indexed from the shading
    // inside the pattern.
    EXPECT_EQ(types, (std::vector<int>{CPDF_CST_DeviceRGB, CPDF_CST_Separation, CPDF_CST_DeviceGray, CPDF_CST_Indexed}));
    std::vector<std::string> names;
    CPDF_ResourcesDict(res).CollectColorantNames(names);
    // Silver is the colorant of the Separation space under the Indexed one. That base space is not
    // listed by itself above, but its colorant is still found.
    EXPECT_EQ(names, (std::vector<std::string>{"Gold", "Silver"}));
}

TEST_P(CPDF_ResourcesDictTest, FindShadingByContent) {
    GLOB_Object res = Parse(
        "<< /Shading << /Sh1 << /ShadingType 2 /ColorSpace /DeviceGray >> /Sh2 << /ShadingType 3 /ColorSpace "
        "/DeviceGray >> >> >>");
    CPDF_ResourcesDict view(res);
    // A known value makes it visible whether the call writes the name. It does so only on a match,
    // so callers have to test the returned handle and not the string.
    std::string name = "unset";
    EXPECT_FALSE(view.FindShading(Parse("<< /ShadingType 3 /ColorSpace /DeviceGray >>"), &name).IsNullHandle());
    EXPECT_EQ(name, "Sh2");
    name = "unset";
    EXPECT_TRUE(view.FindShading(Parse("<< /ShadingType 3 /ColorSpace /DeviceRGB >>"), &name).IsNullHandle());
    EXPECT_EQ(name, "unset");
    // The view sees this entry at once because it shares the dictionary with res. The shading
    // searched for next is well formed; the exception comes from the stored entry, whose type the
    // search has to read.
    res.Get("Shading").PutKey("Bad", Parse("<< /ColorSpace /DeviceGray >>"));
    CPDF_EXPECT_THROW_MSG(view.FindShading(Parse("<< /ShadingType 4 >>")), 1128012, "Shading missing ShadingType entry");
}

TEST_P(CPDF_ResourcesDictTest, DuplicateKeepsArraysAndDictionariesOnly) {
    GLOB_Object res = Parse("<< /Font << /F1 1 >> /ProcSet [/PDF] /Odd 5 >>");
    CPDF_ResourcesDict copy = CPDF_ResourcesDict::Duplicate(CPDF_ResourcesDict(res), true);
    EXPECT_TRUE(copy.GetObject().IsIndirect());
    // /Font and /ProcSet are kept; the number under /Odd is dropped.
    EXPECT_EQ(copy.GetObject().CountKeys(), 2);
    // The inner dictionary must be a separate object, or adding a font to the duplicate would
    // change the original as well.
    EXPECT_FALSE(iCPDF_IsSameObject(copy.GetFontDict(), res.Get("Font")));
    EXPECT_EQ(copy.GetFlags(), 0u);
    std::ostringstream os;
    copy.Dump(os);
    // With position 0, rfind can match only at the very start, so the dump has to begin with this
    // heading and not merely contain it.
    EXPECT_EQ(os.str().rfind("\n***** Resource Dictionary *****\n", 0), 0u);
}

// Properties named again and again, as marked content of a long content
// stream names its groups, get the names the look-up by word gives: a view
// that names them with AddPropertiesObject and one that works out every word
// and calls AddResource end with the same names and the same dictionary,
// whatever the order, with equal copies, direct objects, entries present
// before, other entries put in between and views without a cache.
TEST_P(CPDF_ResourcesDictTest, PropertiesNamedAgainGetTheNamesOfTheLookUpByWord) {
    GLOB_Object g1 = Indirect("<< /Type /OCG /Name (Unique to A) >>");
    GLOB_Object g2 = Indirect("<< /Type /OCG /Name (Unique to B) >>");
    GLOB_Object g1Copy = Indirect("<< /Type /OCG /Name (Unique to A) >>");
    GLOB_Object m1 = Indirect("<< /Type /OCMD >>");
    // m1 and m2 have the same keys and the same type and differ only in what /OCGs holds: one
    // entry, g1, against none.
    GLOB_Object list = Parse("[]");
    list.Insert(0, g1);
    m1.PutKey("OCGs", list);
    GLOB_Object m2 = Indirect("<< /Type /OCMD /OCGs [] >>");
    GLOB_Object direct = Parse("<< /Type /OCG /Name (Common) >>");
    const GLOB_Object objects[] = {g1, g2, g1Copy, m1, m2, direct};
    // A step names objects[i]; -1 puts another entry (an equal copy of g2)
    // under a new name, -2 puts g1 itself over the first name given.
    struct Case {
        const char* start;
        uint32_t flags;
        std::vector<int> steps;
    } cases[] = {
        {"<< >>", 0x7FF, {0, 1, 0, 1, 0, 0, 1, 1, 0}},
        {"<< >>", 0x7FF, {0, 2, 0, 2, 3, 4, 3, 4, 5, 5, 0}},
        {"<< >>", 0x7FF, {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0}},
        {"<< >>", 0x7FF, {1, 0, -1, 1, 0, 1, -2, 0, 1, 2, 0}},
        {"<< >>", 0x040, {3, 4, 3, 4, 0, 0}},
        {"<< >>", 0x001, {0, 1, 0, 1}},
        {"<< /Properties << /Prop1 << /Type /OCG /Name (Unique to A) >> >> >>", 0x7FF, {0, 2, 0, 1, 0}},
        {"<< /Properties << /Prop1 << /Type /OCMD /OCGs [] >> >> >>", 0x7FF, {3, 4, 3, 0, 4, 3}},
    };
    for (const Case& c : cases) {
        // Each view parses the start text for itself, so the two share no dictionary and neither
        // can profit from what the other wrote.
        CPDF_ResourcesDict fast(Parse(c.start), c.flags);
        CPDF_ResourcesDict byWord(Parse(c.start), c.flags);
        std::string first;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << c.start << " flags " << c.flags << " step " << i);
            int s = c.steps[i];
            if (s < 0) {
                GLOB_Object obj = s == -1 ? Parse("<< /Type /OCG /Name (Unique to B) >>") : g1;
                // A step of -2 needs a naming step before it, or first is still empty. In the
                // fourth case step 0 names g2, so step 6 puts g1 over the name that g2 was given;
                // a name simply remembered for g2 would then lead to the wrong group.
                std::string name = s == -1 ? "Extra" + std::to_string(i) : first;
                uint32_t word = 0;
                CPDF_MakePropertiesKey(word, obj, c.flags);
                fast.PutResource("Properties", name, obj, word);
                byWord.PutResource("Properties", name, obj, word);
                continue;
            }
            uint32_t word = 0;
            CPDF_MakePropertiesKey(word, objects[s], c.flags);
            std::string expected = byWord.AddResource(CPDF_ResourcesDict::kProperties, objects[s], "Prop", word);
            EXPECT_EQ(fast.AddPropertiesObject(objects[s], "Prop"), expected);
            if (first.empty()) first = expected;
        }
        // Equal names alone would not show an entry stored twice or left out, so the whole
        // dictionaries are compared too.
        EXPECT_TRUE(GLOB_Object::IsEqual(fast.GetObject(), byWord.GetObject()));
    }
}

// Colour spaces of another document named again and again, as the writer of
// a page of many elements in one spot colour names the space of each: a view
// that names them with AddColorSpace and one that adds a copy of each with
// AddColorSpaceObject end with the same names and the same dictionary, with
// equal spaces from other objects, other entries put in between and views
// without a cache; a space named again makes no copy.
TEST_P(CPDF_ResourcesDictTest, ColorSpacesNamedAgainGetTheNamesOfTheirCopies) {
    CPDF_Doc other = CPDF_NewTestDoc();
    // Each call makes a new array and a new tint function, so the two Gold spaces have equal
    // content but share no object.
    auto space = [&](const std::string& ink) {
        GLOB_Object tint = other.ParseObject("<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 0.8 0] /N 1 >>", 1);
        GLOB_Object array = other.ParseObject("[/Separation /" + ink + " /DeviceCMYK]");
        // Index 3 is the end of the array, where a Separation space has its tint transform.
        // Inserting the object keeps it indirect, which the count of object numbers at the end of
        // the test relies on.
        array.Insert(3, tint);
        return CPDF_ColorSpace(array);
    };
    const CPDF_ColorSpace spaces[] = {space("Gold"), space("Silver"), space("Gold")};
    // A step names spaces[i]; -1 puts another entry under a new name.
    struct Case {
        uint32_t flags;
        std::vector<int> steps;
    } cases[] = {
        {0x7FF, {0, 0, 0, 1, 1, 0, 0}},
        {0x7FF, {0, 2, 0, 2, 1, 2}},
        {0x7FF, {0, 1, -1, 0, 1, -1, 1, 0}},
        {0x000, {0, 0, 1, 1}},
    };
    for (const Case& c : cases) {
        CPDF_ResourcesDict fast(Parse("<< >>"), c.flags);
        CPDF_ResourcesDict byCopy(Parse("<< >>"), c.flags);
        GLOB_Doc target = doc;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "flags " << c.flags << " step " << i);
            int s = c.steps[i];
            if (s < 0) {
                // Word 0 keeps the extra entry out of the cache, but the dictionary still changes
                // between two namings.
                for (CPDF_ResourcesDict* view : {&fast, &byCopy})
                    view->PutResource(NC::ResourceCategory::ColorSpace, "Extra" + std::to_string(i), Parse("/DeviceRGB"), 0);
                continue;
            }
            EXPECT_EQ(fast.AddColorSpace(spaces[s], "CS"), byCopy.AddColorSpaceObject(spaces[s].GetObject(&target), "CS"));
        }
        EXPECT_TRUE(GLOB_Object::IsEqual(fast.GetObject(), byCopy.GetObject()));
    }
    // Named again with nothing put since: the space is not copied again.
    CPDF_ResourcesDict view(Parse("<< >>"), 0x7FF);
    // This first call may copy the space into the document, so it comes before the measuring
    // starts.
    const std::string name = view.AddColorSpace(spaces[0], "CS");
    const GLOB_Object stored = view.GetColorSpaceObject(name);
    // Object numbers serve as a counter. Nothing but the three calls lies between the two new
    // objects, so their numbers differ by exactly 1 unless a call created an indirect object, such
    // as a copy of the tint function.
    const GLOB_Object before = Indirect("<< /Before true >>");
    for (int k = 0; k < 3; ++k) EXPECT_EQ(view.AddColorSpace(spaces[0], "CS"), name);
    const GLOB_Object after = Indirect("<< /After true >>");
    EXPECT_EQ(after.GetObjectID().GetNumber(), before.GetObjectID().GetNumber() + 1) << "no copy of the tint transform";
    EXPECT_TRUE(iCPDF_IsSameObject(view.GetColorSpaceObject(name), stored));
}

// Fonts of another document named again and again, as the writer of a text
// page names the font of every string: a view that names them with
// AddFontObject and one that looks each up by its word with AddResource
// give the same names and end with the same dictionary, with equal fonts
// from other objects, an equal font put under a name of its own, another
// entry put over a name given, and a name recorded for the same word.
TEST_P(CPDF_ResourcesDictTest, FontsNamedAgainGetTheNamesOfTheLookUpByWord) {
    CPDF_Doc other = CPDF_NewTestDoc();
    // The widths are an indirect object made anew for each font, so the two Times-Roman fonts are
    // equal only by content, at both levels.
    auto font = [&](const std::string& base) {
        GLOB_Object widths = other.ParseObject("[500 600 700]", 1);
        GLOB_Object f = other.ParseObject("<< /Type /Font /Subtype /Type1 /FirstChar 32 /LastChar 34 /BaseFont /" + base +
                                              " >>",
                                          1);
        f.PutKey("Widths", widths);
        return f;
    };
    const GLOB_Object fonts[] = {font("Times-Roman"), font("Times-Bold"), font("Times-Roman")};
    // A step names fonts[i]; -1 puts an equal copy of fonts[0] under a name
    // of its own, -2 puts fonts[1] over the first name given, -3 records the
    // name "Extra" for the word of fonts[0].
    struct Case {
        uint32_t flags;
        std::vector<int> steps;
    } cases[] = {
        {0x7FF, {0, 0, 0, 1, 1, 0, 1}},
        {0x7FF, {0, 2, 0, 2, 1, 2, 0}},
        {0x7FF, {1, -1, 0, 1, 0, -1, 2, 0}},
        {0x7FF, {0, 1, 0, -2, 0, 1, 0, 2}},
        {0x7FF, {0, 0, -3, 0, 2, 0}},
        {0x000, {0, 0, 1, 1, 0}},
    };
    for (const Case& c : cases) {
        CPDF_ResourcesDict fast(Parse("<< >>"), c.flags);
        CPDF_ResourcesDict byWord(Parse("<< >>"), c.flags);
        std::string first;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "flags " << c.flags << " step " << i);
            const int s = c.steps[i];
            uint32_t word = 0;
            // Negative steps use the word of fonts[0]. For -2 this stores Times-Bold under the
            // word of Times-Roman, so the word finds a candidate that the comparison of content
            // has to reject.
            CPDF_MakeFontKey(word, fonts[s < 0 ? 0 : s], c.flags);
            if (s == -1 || s == -2) {
                const GLOB_Object put = s == -1 ? font("Times-Roman") : fonts[1];
                // In the fourth case first is the name of Times-Roman from step 0, and step 3 puts
                // Times-Bold over it. Step 4 asks for Times-Roman again and must not get that name
                // merely because it was given before.
                const std::string name = s == -1 ? "Extra" + std::to_string(i) : first;
                for (CPDF_ResourcesDict* view : {&fast, &byWord})
                    view->PutResource(NC::ResourceCategory::Font, name, put, word);
                continue;
            }
            if (s == -3) {
                // ReserveName is given no object, so the word gains a name with no entry behind
                // it, and both views have to deal with that in the same way.
                for (CPDF_ResourcesDict* view : {&fast, &byWord}) view->ReserveName(word, "Extra");
                continue;
            }
            const std::string expected = byWord.AddResource(CPDF_ResourcesDict::kFont, fonts[s], "F", word);
            EXPECT_EQ(fast.AddFontObject(fonts[s], "F"), expected);
            if (first.empty()) first = expected;
        }
        EXPECT_TRUE(GLOB_Object::IsEqual(fast.GetObject(), byWord.GetObject()));
    }
}
