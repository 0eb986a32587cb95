/*
 * Tests the page wrapper over small page dictionaries, most of them written as text and some hung
 * under a parent node to exercise inheritance. Readers are checked for defaults, normalisation and
 * exact error messages; writers are checked by looking at the raw dictionary they leave behind.
 * The later tests copy page attributes into a second document and follow the references, because
 * links back to the page and shared fonts have to point at the copies. The tests are parametrised
 * and run once for each back end.
 */
#include "CPDF/CPDF_Page.h"

#include "CPDF/iCPDF_Util.h"
#include "CPDF_RectTestUtil.h"
#include "CPDF_TestUtil.h"

namespace NC = CPDF_NameConstants;

using cpdf_test::ExpectRect;

namespace {

// Each test gets its own document. Parse makes direct objects and Indirect makes ones with an
// identity, which is needed wherever other objects have to refer to them.
struct CPDF_PageTest : CPDF_BackEndTest {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object Parse(const std::string& text) { return doc.ParseObject(text); }
    GLOB_Object Indirect(const std::string& text) { return doc.ParseObject(text, 1); }
    // A page under an intermediate node holding `parentKeys`.
    CPDF_Page PageUnder(const std::string& pageText, const std::string& parentKeys) {
        // Only the Parent link is set and the parent lists no kids. That is enough here, since
        // inherited attributes are looked up from the page upwards.
        GLOB_Object parent = Indirect("<< /Type /Pages " + parentKeys + " >>");
        GLOB_Object page = Indirect(pageText);
        page.PutKey("Parent", parent);
        return CPDF_Page(page);
    }
};

}  // namespace

// Supplies the back ends for the parametrised tests; without an instantiation GoogleTest has no
// parameters to run them with.
CPDF_INSTANTIATE_BACK_ENDS(CPDF_PageTest);

TEST_P(CPDF_PageTest, ConstructionRefusesNonDictionaries) {
    CPDF_EXPECT_THROW_MSG(CPDF_Page page(Parse("[0 0 1 1]")), 1128005, "Page object must be a dictionary, found Array");
    CPDF_EXPECT_THROW_MSG(CPDF_Page page(GLOB_Object{}), 1128005, "Page object must be a dictionary, found Null");
    // A default-constructed page is allowed to be empty, although passing a null object explicitly
    // is refused above.
    CPDF_Page empty;
    EXPECT_TRUE(empty.IsNull());
}

TEST_P(CPDF_PageTest, BoxesWithDefaultsAndInheritance) {
    // The parent text is pasted into the parent node. There is no column for the bleed box because
    // no case sets one, so it is expected to equal the crop box.
    struct Case {
        const char* page;
        const char* parent;
        double media[4], crop[4], art[4], trim[4];
    };
    const Case cases[] = {
        // Normalised corners; the other boxes fall back to the crop box.
        {"<< /Type /Page /MediaBox [612 792 0 0] >>", "", {0, 0, 612, 792}, {0, 0, 612, 792}, {0, 0, 612, 792},
         {0, 0, 612, 792}},
        // Inherited media and crop boxes; an own art box of three numbers is unusable.
        {"<< /Type /Page /ArtBox [0 0 0] /TrimBox [10 10 20 20] >>", "/MediaBox [0 0 100 200] /CropBox [5 5 50 50]",
         {0, 0, 100, 200}, {5, 5, 50, 50}, {5, 5, 50, 50}, {10, 10, 20, 20}},
        // An unusable crop box counts as absent; integers and reals mix.
        {"<< /Type /Page /MediaBox [0 0 300.5 400] /CropBox /None >>", "", {0, 0, 300.5, 400}, {0, 0, 300.5, 400},
         {0, 0, 300.5, 400}, {0, 0, 300.5, 400}},
        // Art, bleed and trim boxes are not inherited by their readers.
        {"<< /Type /Page >>", "/MediaBox [0 0 10 10] /TrimBox [1 1 2 2]", {0, 0, 10, 10}, {0, 0, 10, 10},
         {0, 0, 10, 10}, {0, 0, 10, 10}},
    };
    for (const Case& c : cases) {
        // Names the page text in a failure message, as the cases share the same assertions.
        SCOPED_TRACE(c.page);
        CPDF_Page page = PageUnder(c.page, c.parent);
        ExpectRect(page.GetMediaBox(), c.media[0], c.media[1], c.media[2], c.media[3]);
        ExpectRect(page.GetCropBox(), c.crop[0], c.crop[1], c.crop[2], c.crop[3]);
        ExpectRect(page.GetArtBox(), c.art[0], c.art[1], c.art[2], c.art[3]);
        ExpectRect(page.GetBleedBox(), c.crop[0], c.crop[1], c.crop[2], c.crop[3]);
        ExpectRect(page.GetTrimBox(), c.trim[0], c.trim[1], c.trim[2], c.trim[3]);
    }
    // The attribute copy's reader inherits every box.
    GRPH_Rect r;
    // GetBox finds the parent's trim box, whereas GetTrimBox in the last case above skipped it and
    // fell back to the crop box.
    EXPECT_TRUE(PageUnder("<< /Type /Page >>", "/TrimBox [1 1 2 2]").GetBox(NC::Page::TrimBox, &r));
    ExpectRect(r, 1, 1, 2, 2);
}

TEST_P(CPDF_PageTest, MediaBoxErrors) {
    // The own unusable media box hides the parent's valid one.
    CPDF_EXPECT_THROW_MSG(PageUnder("<< /Type /Page /MediaBox [0 0 0] >>", "/MediaBox [0 0 1 1]").GetMediaBox(),
                          1128005, "Page missing media box");
    // The crop box falls back to the media box, so asking for it reports the missing media box.
    CPDF_EXPECT_THROW_MSG(PageUnder("<< /Type /Page >>", "").GetCropBox(), 1128005, "Page missing media box");
}

TEST_P(CPDF_PageTest, SetBoxWritesFourReals) {
    CPDF_Page page(Indirect("<< /Type /Page >>"));
    page.SetBox(NC::Page::CropBox, GRPH_Rect(1, 2, 3, 4));
    GLOB_Object box = page.GetObject().Get("CropBox");
    ASSERT_EQ(box.Length(), 4);
    // Whole numbers such as 1 are still stored as reals, in a direct array on the page.
    EXPECT_EQ(box.GetAt(0).GetType(), GLOB_TypeReal);
    EXPECT_FALSE(box.IsIndirect());
    ExpectRect(page.GetCropBox(), 1, 2, 3, 4);
}

TEST_P(CPDF_PageTest, RotationIsNormalised) {
    struct Case {
        const char* value;
        int expected;
    };
    // Whole turns are added or removed until the value lies in 0 to 270: -90 becomes 270, 450
    // becomes 90 and -720 becomes 0.
    const Case cases[] = {{"0", 0}, {"90", 90}, {"-90", 270}, {"450", 90}, {"360", 0}, {"-720", 0}, {"270", 270}};
    for (const Case& c : cases) {
        CPDF_Page page(Parse(std::string("<< /Type /Page /Rotate ") + c.value + " >>"));
        EXPECT_EQ(page.GetRotate(), c.expected) << c.value;
    }
    // The multiple-of-90 check reports the normalised value, so -45 is named as 315. A real is
    // refused even when whole, and 90.0 is printed as 90.
    const std::pair<const char*, const char*> errors[] = {
        {"45", "Invalid page rotation found: 45"},
        {"-45", "Invalid page rotation found: 315"},
        {"90.0", "Page rotation must be an integer, found 90"},
        {"[90]", "Page rotation must be an integer, found [ 90 ]"},
    };
    for (const auto& err : errors) {
        CPDF_Page page(Parse(std::string("<< /Type /Page /Rotate ") + err.first + " >>"));
        CPDF_EXPECT_THROW_MSG(page.GetRotate(), 1128005, err.second);
    }
}

TEST_P(CPDF_PageTest, InheritedRotationIsReadButNotOwned) {
    CPDF_Page page = PageUnder("<< /Type /Page /MediaBox [0 0 1 1] >>", "/Rotate 90");
    EXPECT_EQ(page.GetRotate(), 90);
    EXPECT_FALSE(page.HasRotate());
    CPDF_Page copy(Indirect("<< /Type /Page >>"));
    // Rotation is copied only when the source page has its own entry. The inherited 90 is readable
    // through the source but is not written to the copy.
    copy.CopyAttributes(page, false);
    EXPECT_FALSE(copy.GetObject().Known("Rotate"));
    int r = -1;
    // The value handed out is normalised as well, so -90 arrives as 270. An entry that is null
    // counts as absent.
    EXPECT_TRUE(CPDF_Page(Parse("<< /Rotate -90 >>")).HasRotate(&r));
    EXPECT_EQ(r, 270);
    EXPECT_FALSE(CPDF_Page(Parse("<< /Rotate null >>")).HasRotate());
}

TEST_P(CPDF_PageTest, SetRotateRefusesValuesOutsideTheFour) {
    CPDF_Page page(Indirect("<< /Type /Page >>"));
    page.SetRotate(180);
    EXPECT_EQ(page.GetObject().Get("Rotate").GetInteger(), 180);
    // The setter does not normalise as the reader does: -90 and 360 are refused, and the stored
    // 180 stays untouched.
    GLOB_EXPECT_FATAL(page.SetRotate(-90), "Invalid page rotation -90");
    GLOB_EXPECT_FATAL(page.SetRotate(360), "Invalid page rotation 360");
    EXPECT_EQ(page.GetRotate(), 180);
}

TEST_P(CPDF_PageTest, OrientationAndScaleFactor) {
    CPDF_Page page(Indirect("<< /Type /Page >>"));
    EXPECT_EQ(page.GetOrientation(), 0);
    EXPECT_FALSE(page.HasOrientation());
    // Orientation is not limited to quarter turns; a value such as -3 is stored and read back as
    // it is.
    page.SetOrientation(-3);
    int16_t o = 0;
    EXPECT_TRUE(page.HasOrientation(&o));
    EXPECT_EQ(o, -3);
    // The result is 16 bits wide, so only the low half of a larger integer survives: 0x12345 reads
    // as 0x2345.
    page.GetObject().PutInteger("VORN_Orientation", 0x12345);
    EXPECT_EQ(page.GetOrientation(), 0x2345);
    page.GetObject().PutKey("VORN_Orientation", Parse("[1]"));
    CPDF_EXPECT_THROW_MSG(page.GetOrientation(), 1128005, "Page orientation must be an integer, found [ 1 ]");

    // An entry that is not two numbers yields (1, 1) as a whole. In the last case the valid 2 is
    // dropped together with the bad second element.
    const std::pair<const char*, GRPH_Point> scales[] = {
        {"[2.0 3.0]", GRPH_Point(2, 3)}, {"[0.5]", GRPH_Point(1, 1)}, {"/Big", GRPH_Point(1, 1)},
        {"[2 3]", GRPH_Point(2, 3)},     {"[2 /x]", GRPH_Point(1, 1)},
    };
    for (const auto& s : scales) {
        CPDF_Page p(Parse(std::string("<< /VORN_ScaleFactor ") + s.first + " >>"));
        GRPH_Point out;
        // The answer is yes whenever the key is present, even if its value is unusable and the
        // default is handed out.
        EXPECT_TRUE(p.HasScaleFactor(&out)) << s.first;
        EXPECT_DOUBLE_EQ(out.x, s.second.x) << s.first;
        EXPECT_DOUBLE_EQ(out.y, s.second.y) << s.first;
    }
    EXPECT_FALSE(page.HasScaleFactor());
    page.SetScaleFactor(GRPH_Point(0.5, 2));
    EXPECT_DOUBLE_EQ(page.GetScaleFactor().x, 0.5);
    EXPECT_EQ(page.GetObject().Get("VORN_ScaleFactor").GetAt(1).GetType(), GLOB_TypeReal);
    // One zero component is enough for the whole factor to be refused.
    GLOB_EXPECT_FATAL(page.SetScaleFactor(GRPH_Point(0, 1)), "Invalid page scale factor ( 0, 1 )");
}

TEST_P(CPDF_PageTest, ContentStreams) {
    CPDF_Page page(Indirect("<< /Type /Page >>"));
    // A page without contents reads as a single space, not as an error or an empty string.
    EXPECT_EQ(page.GetContentStream().ReadDecoded(), " ");
    GLOB_Object s1 = doc.NewStream(GLOB_StreamData(std::string("q")), doc.NewDict(0, false));
    GLOB_Object s2 = doc.NewStream(GLOB_StreamData(std::string("Q")), doc.NewDict(0, false));
    GLOB_Object s0 = doc.NewStream(GLOB_StreamData(std::string("0 g")), doc.NewDict(0, false));
    // The first append already creates an array, so Contents has length 1 and is not the bare
    // stream.
    page.AppendContentStream(s1);
    EXPECT_EQ(page.GetContents().Length(), 1);
    page.AppendContentStream(s2);
    page.PrependContentStream(s0);
    // Streams are read in array order with a space between them, so that the last token of one
    // cannot run into the first of the next.
    EXPECT_EQ(page.GetContentStream().ReadDecoded(), "0 g q Q");
    // Replaces the three streams with one. Prepending afterwards must keep that stream and place
    // the new one before it.
    page.SetContents(s1);
    EXPECT_EQ(page.GetContentStream().ReadDecoded(), "q");
    page.PrependContentStream(s0);
    EXPECT_EQ(page.GetContentStream().ReadDecoded(), "0 g q");
}

TEST_P(CPDF_PageTest, AnnotationsByName) {
    CPDF_Page page(Indirect("<< /Type /Page >>"));
    GLOB_Object out;
    // With no Annots entry both lookups simply answer no; neither throws.
    EXPECT_FALSE(page.GetAnnots(out));
    EXPECT_FALSE(page.FindAnnotByName("A", out));
    page.AddAnnot(CPDF_AnnotBase(Indirect("<< /Type /Annot /Subtype /Text /Rect [0 0 1 1] /Name /A >>")));
    page.AddAnnot(CPDF_AnnotBase(Indirect("<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] /Name /B >>")));
    // The array did not exist before the first AddAnnot, which creates it as an indirect object.
    EXPECT_TRUE(page.GetObject().Get("Annots").IsIndirect());
    ASSERT_TRUE(page.FindAnnotByName("B", out));
    EXPECT_EQ(out.Get("Subtype").GetName(), "Square");
    // Names are compared in full, so B does not answer to Bx.
    EXPECT_FALSE(page.FindAnnotByName("Bx", out));
    page.RemoveAnnotByName("A");
    EXPECT_EQ(page.GetObject().Get("Annots").Length(), 1);
    // Removing a name that is not there changes nothing and raises no error.
    page.RemoveAnnotByName("none");
    EXPECT_EQ(page.GetObject().Get("Annots").Length(), 1);
    // The named lookup refuses what is no annotation before it reaches the name.
    page.GetObject().Get("Annots").Insert(0, Parse("<< /Subtype /Text /Rect [0 0 10 10] >>"));
    CPDF_EXPECT_THROW_MSG(page.FindAnnotByName("B", out), 1128005, "Invalid annotation");
    // An Annots entry of the wrong type is an error, unlike a missing one.
    page.GetObject().PutInteger("Annots", 3);
    CPDF_EXPECT_THROW_MSG(page.GetAnnots(out), 1128005, "Annotations must be in an array, found 3");
}

TEST_P(CPDF_PageTest, ResourcesAreInherited) {
    CPDF_Page page = PageUnder("<< /Type /Page >>", "/Resources << /Font << >> >>");
    EXPECT_EQ(page.GetResources().GetFontDict().GetType(), GLOB_TypeDict);
    EXPECT_FALSE(page.GetResources().HasCache());
    CPDF_EXPECT_THROW_MSG(PageUnder("<< /Type /Page >>", "").GetResources(), 1128005, "Page missing resource dictionary.");
    // The page's own entry hides the parent's valid dictionary, even though it cannot be used.
    CPDF_EXPECT_THROW_MSG(PageUnder("<< /Type /Page /Resources [1] >>", "/Resources << >>").GetResources(), 1128005,
                          "Resource dictionary must be a dictionary, found [ 1 ]");
    // A "Parent" chain that returns to the page ends the lookup.
    CPDF_Page cyclic = PageUnder("<< /Type /Page >>", "");
    // Makes the page its own grandparent. A lookup that only stopped at a missing Parent would
    // never return.
    cyclic.GetObject().Get("Parent").PutKey("Parent", cyclic.GetObject());
    CPDF_EXPECT_THROW_MSG(cyclic.GetResources(), 1128005, "Page missing resource dictionary.");
    CPDF_EXPECT_THROW_MSG(cyclic.GetMediaBox(), 1128005, "Page missing media box");
    // Rotation has a default, so the same cycle ends in 0 here and not in an error.
    EXPECT_EQ(cyclic.GetRotate(), 0);
}

// A page without resources, neither its own nor inherited: the strict
// reader refuses it, the page's readers see an empty dictionary that is not
// put on the page, and a copy with contents gets an empty one of its own.
TEST_P(CPDF_PageTest, PageWithoutResourcesReadsAsEmpty) {
    CPDF_Page bare = PageUnder("<< /Type /Page /MediaBox [0 0 10 10] >>", "");
    // The page needs contents because the copy at the end is made with them.
    bare.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(std::string("0 0 5 5 re f")), doc.NewDict(0, false)));
    EXPECT_FALSE(bare.HasResources());
    EXPECT_TRUE(PageUnder("<< /Type /Page >>", "/Resources << >>").HasResources());
    CPDF_EXPECT_THROW_MSG(bare.GetResources(), 1128005, "Page missing resource dictionary.");
    CPDF_ResourcesDict read = bare.GetResourcesOrEmpty();
    ASSERT_EQ(read.GetObject().GetType(), GLOB_TypeDict);
    EXPECT_EQ(read.GetObject().CountKeys(), 0);
    // Reading must not change the page: the empty dictionary is handed out but not stored.
    EXPECT_FALSE(bare.GetObject().Known("Resources"));
    // The present ones are the very dictionary GetResources gives.
    CPDF_Page inherited = PageUnder("<< /Type /Page >>", "/Resources << /Font << >> >>");
    EXPECT_EQ(inherited.GetResourcesOrEmpty().GetObject(), inherited.GetResources().GetObject());
    // Resources that are there but no dictionary are refused as before.
    CPDF_EXPECT_THROW_MSG(PageUnder("<< /Type /Page /Resources [1] >>", "").GetResourcesOrEmpty(), 1128005,
                          "Resource dictionary must be a dictionary, found [ 1 ]");

    CPDF_Doc other = CPDF_NewTestDoc();
    CPDF_AddPages(other, 1);
    CPDF_Page dst = other.GetPage(0);
    // Copying with contents has to cope with a source that has no resources, where the strict
    // reader would throw.
    dst.CopyAttributes(bare, true);
    GLOB_Object copied = dst.GetObject().Get("Resources");
    ASSERT_EQ(copied.GetType(), GLOB_TypeDict);
    // The copy gets a dictionary of its own, indirect and empty, so the copied contents still have
    // resources to refer to.
    EXPECT_TRUE(copied.IsIndirect());
    EXPECT_EQ(copied.CountKeys(), 0);
    EXPECT_EQ(dst.GetContentStream().ReadDecoded(), "0 0 5 5 re f");
    ExpectRect(dst.GetMediaBox(), 0, 0, 10, 10);
}

TEST_P(CPDF_PageTest, ClearKeepsPlaceAndMediaBox) {
    CPDF_Page page = PageUnder("<< /Type /Page /MediaBox [0 0 1 1] /Rotate 90 /Contents 4 /Resources << >> /X 1 >>", "");
    page.Clear();
    GLOB_KeyList keys;
    page.GetObject().GetKeys(keys);
    // Rotate, Contents and X are gone, while Parent and MediaBox keep the page in its tree with
    // its size. Resources is still listed as a key although its value is now null.
    EXPECT_EQ(keys, (GLOB_KeyList{"MediaBox", "Parent", "Resources", "Type"}));
    EXPECT_EQ(page.GetObject().Get("Resources").GetType(), GLOB_TypeNull);
}

TEST_P(CPDF_PageTest, CopyAttributesToAnotherDocument) {
    CPDF_Doc other = CPDF_NewTestDoc();
    // This font is used both by the page and by the saved tool resources, so the copy can be
    // checked for sharing. The second font appears in the saved resources alone.
    GLOB_Object font = Indirect("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    GLOB_Object changed = Indirect("<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>");
    CPDF_Page src = PageUnder(
        "<< /Type /Page /MediaBox [0 0 200 100] /Rotate 270 /Thumb 7 /VORN_MissingImages [(a)] >>",
        "/CropBox [1 1 50 50]");
    GLOB_Object page = src.GetObject();
    GLOB_Object res = Parse("<< /Font << >> >>");
    res.Get("Font").PutKey("F1", font);
    page.PutKey("Resources", res);
    page.PutKey("Contents", doc.NewStream(GLOB_StreamData(std::string("BT ET")), doc.NewDict(0, false)));
    // A link to the page itself and a popup whose parent page is the page.
    GLOB_Object link = Indirect("<< /Type /Annot /Subtype /Link /Rect [0 0 1 1] >>");
    GLOB_Object dest = doc.NewArray(2, false);
    // The destination refers to the page itself. The copy must turn this into the new page and not
    // drag a second copy of the old one along.
    dest.PutAt(0, page);
    dest.PutAt(1, doc.NewName("Fit"));
    link.PutKey("Dest", dest);
    GLOB_Object popup = Indirect("<< /Type /Annot /Subtype /Popup /Rect [0 0 1 1] >>");
    popup.PutKey("P", page);
    GLOB_Object annots = doc.NewArray(2, false);
    annots.PutAt(0, link);
    annots.PutAt(1, popup);
    page.PutKey("Annots", annots);
    // Pages is included to show that it is left behind, while the other two entries are carried
    // over.
    page.PutKey("SeparationInfo", Parse("<< /Pages [] /DeviceColorant /Cyan /VORN_Recipe 3 >>"));
    // A tool that saved one font unchanged and one that the page no longer uses.
    GLOB_Object saved = Parse("<< /Font << >> /ProcSet [/PDF] >>");
    saved.Get("Font").PutKey("F1", font);
    saved.Get("Font").PutKey("F2", changed);
    GLOB_Object tools = Indirect("<< /SaveContents 1 >>");
    tools.PutKey("SaveResource", saved);
    page.PutKey("VORN_Tools", tools);

    CPDF_AddPages(other, 1);
    CPDF_Page dst = other.GetPage(0);
    dst.CopyAttributes(src, true);
    GLOB_Object d = dst.GetObject();
    EXPECT_EQ(d.GetImpl(), other.GetImpl());
    ExpectRect(dst.GetMediaBox(), 0, 0, 200, 100);
    ExpectRect(dst.GetCropBox(), 1, 1, 50, 50);
    // The crop box was inherited in the source. It is written onto the new page, which does not
    // have that parent to take it from.
    EXPECT_TRUE(d.Known("CropBox"));
    // The source has no trim box, neither its own nor inherited, and the fallback value is not
    // written out as if it had one.
    EXPECT_FALSE(d.Known("TrimBox"));
    EXPECT_EQ(dst.GetRotate(), 270);
    EXPECT_EQ(d.Get("Thumb").GetInteger(), 7);
    GLOB_Object newAnnots = d.Get("Annots");
    ASSERT_EQ(newAnnots.Length(), 2);
    // Both references back to the page, the link's destination and the popup's P, must now lead to
    // the page in the other document.
    EXPECT_TRUE(iCPDF_IsSameObject(newAnnots.GetAt(0).Get("Dest").GetAt(0), d));
    EXPECT_TRUE(iCPDF_IsSameObject(newAnnots.GetAt(1).Get("P"), d));
    EXPECT_EQ(dst.GetContentStream().ReadDecoded(), "BT ET");
    GLOB_Object sep = d.Get("SeparationInfo");
    EXPECT_FALSE(sep.Known("Pages"));
    EXPECT_EQ(sep.Get("DeviceColorant").GetName(), "Cyan");
    EXPECT_EQ(sep.Get("VORN_Recipe").GetInteger(), 3);
    EXPECT_EQ(d.Get("VORN_MissingImages").Length(), 1);
    GLOB_Object newTools = d.Get("VORN_Tools");
    EXPECT_TRUE(newTools.IsIndirect());
    EXPECT_EQ(newTools.Get("SaveContents").GetInteger(), 1);
    GLOB_Object newSaved = newTools.Get("SaveResource");
    GLOB_Object pageFont = d.Get("Resources").Get("Font").Get("F1");
    // A font shared in the source is copied once: the saved resources and the page's resources
    // refer to the same new object.
    EXPECT_TRUE(iCPDF_IsSameObject(newSaved.Get("Font").Get("F1"), pageFont));
    // The page does not use F2, so it has no counterpart in the page's resources and must be
    // brought over separately.
    EXPECT_EQ(newSaved.Get("Font").Get("F2").Get("BaseFont").GetName(), "Courier");
    EXPECT_EQ(newSaved.Get("ProcSet").Length(), 1);
}

TEST_P(CPDF_PageTest, CopyAttributesWithoutContents) {
    CPDF_Doc other = CPDF_NewTestDoc();
    CPDF_Page src = PageUnder("<< /Type /Page /MediaBox [0 0 10 10] /Rotate 90 /Resources << /Font << >> >> >>", "");
    src.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(std::string("q")), doc.NewDict(0, false)));
    CPDF_AddPages(other, 1);
    CPDF_Page dst = other.GetPage(0);
    dst.CopyAttributes(src, false);
    // Without contents the source's resources are not taken over. Its Font entry is missing and
    // the page gets an empty indirect dictionary.
    EXPECT_EQ(dst.GetObject().Get("Resources").CountKeys(), 0);
    EXPECT_TRUE(dst.GetObject().Get("Resources").IsIndirect());
    EXPECT_FALSE(dst.GetObject().Known("Contents"));
    // Leaving out the contents does not affect the other attributes; the page's own rotation is
    // still copied.
    EXPECT_EQ(dst.GetRotate(), 90);
}
