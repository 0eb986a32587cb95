// The layer structure of a merged document, the memberships of its
// elements, the merged-page utilities and page pairing.
#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_OptContentConfig.h"
#include "CPDF/CPDF_OptContentGroup.h"
#include "CPDF/CPDF_OptContentProperties.h"
#include "GLIB/GLIB_String.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_Utils.h"
#include "MNTF_TestUtil.h"

namespace {

// Fixture with a one-page document that has no optional content yet, so a test can tell what Begin
// adds and what Finish takes away.
class MNTF_LayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        MNTF_StartHost();
        m_doc = MNTF_NewPDF();
        m_doc.CreatePage(0, GRPH_Rect(0, 0, 612, 792));
        // Each name carries its index, so a group's Name shows the kind it was made for.
        for (int i = 0; i < 12; ++i) m_names.SetName(i, "Layer " + std::to_string(i));
    }
    // Looked up anew on each call, because Begin and Finish add, change or remove OCProperties and
    // a handle kept from before could be out of date.
    GLOB_Object Props() { return m_doc.GetRoot().Get("OCProperties"); }
    // The layer kind of a group by its position, checked against its key.
    int Kind(const GLOB_Object& group) {
        // Works backwards from GroupOfKind: the kinds 0 to 11 are tried until one gives the very
        // object passed in, and -1 means that none did. A kind without a group, such as 6 when
        // there are no traps, gives a null handle and is passed over.
        MNTF_MergeLayers layers(m_doc);
        for (int k = 0; k < 12; ++k) {
            GLOB_Object g = layers.GroupOfKind(k);
            if (!g.IsNullHandle() && g == group) {
                EXPECT_EQ(group.Get("Usage").Get("CreatorInfo").GetName("Subtype"), MNTF_LayerKey(k));
                return k;
            }
        }
        return -1;
    }
    CPDF_Doc m_doc;
    MNTF_LayerNameSet m_names;
};

TEST_F(MNTF_LayersTest, BeginWithTrapsThenFinishLeavesNoOptionalContent) {
    MNTF_MergeLayers layers(m_doc);
    EXPECT_FALSE(layers.IsMergeDocument());
    layers.Begin(m_names, true);
    EXPECT_TRUE(layers.IsMergeDocument());
    EXPECT_TRUE(layers.HasTrapGroups());
    GLOB_Object ocgs = Props().Get("OCGs");
    // A wrong count stops the test here, since the lines below index into the array.
    ASSERT_EQ(ocgs.Length(), 12);
    EXPECT_EQ(ocgs.GetAt(3).GetString("Name"), "Layer 3");
    GLOB_Object d = Props().Get("D");
    EXPECT_EQ(d.GetString("Name"), "Merging");
    GLOB_Object order = d.Get("Order");
    // In an Order array a nested array holds the groups shown beneath the entry before it. Four
    // single entries and two nested arrays of four account for the twelve groups: 4 + 2 * 4 = 12.
    ASSERT_EQ(order.Length(), 6);
    EXPECT_EQ(order.GetAt(3).Length(), 4);
    EXPECT_EQ(order.GetAt(5).Length(), 4);
    // Groups in OFF start hidden. Each array in RBGroups is a set in which turning one group on
    // turns the others off.
    EXPECT_EQ(d.Get("OFF").Length(), 3);
    EXPECT_EQ(d.Get("RBGroups").GetAt(0).Length(), 4);
    // Configs is where Begin puts a configuration the document already had, and this one had none.
    EXPECT_FALSE(Props().Known("Configs"));
    // The two folders share their usage.
    EXPECT_TRUE(ocgs.GetAt(2).Get("Usage") == ocgs.GetAt(7).Get("Usage"));
    std::string reasons;
    EXPECT_TRUE(layers.ValidateOCProperties(&reasons)) << reasons;
    // The second Begin must throw and leave the running merge as it was, since Finish below still
    // has to take everything away. ADD_FAILURE is reached only if nothing is thrown.
    try {
        layers.Begin(m_names, true);
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1566506);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Document is already being merged.");
    }
    // There was no optional content before Begin, so the whole OCProperties entry goes and not
    // just the groups in it.
    layers.Finish();
    EXPECT_FALSE(m_doc.GetRoot().Known("OCProperties"));
}

// Without traps kinds 6 and 11 have no group, so position and kind differ from position 6 on:
// position 6 holds kind 7, position 7 kind 8 and position 9 kind 10. Code that needs a certain
// layer has to go through GroupOfKind and not index OCGs by kind.
TEST_F(MNTF_LayersTest, WithoutTrapsTenGroupsAndValidationByPosition) {
    MNTF_MergeLayers layers(m_doc);
    layers.Begin(m_names, false);
    GLOB_Object ocgs = Props().Get("OCGs");
    ASSERT_EQ(ocgs.Length(), 10);
    EXPECT_EQ(Props().Get("D").Get("Order").GetAt(3).Length(), 3);
    EXPECT_EQ(Kind(ocgs.GetAt(6)), 7);
    EXPECT_EQ(Kind(ocgs.GetAt(9)), 10);
    EXPECT_TRUE(layers.GroupOfKind(6).IsNullHandle());
    EXPECT_TRUE(layers.GroupOfKind(8) == ocgs.GetAt(7));  // D1 at position 7
    // Another creator on the fourth group.
    ocgs.GetAt(3).Get("Usage").Get("CreatorInfo").PutString("Creator", "Someone");
    // Positions in the message count from 0, so the fourth group is OCGS(3). The whole text is
    // compared, so this must be the only reason reported.
    std::string reasons;
    EXPECT_FALSE(layers.ValidateOCProperties(&reasons));
    EXPECT_EQ(reasons, "OCProperties:OCGS(3) is invalid: OCG usage creator name should be Vorn Lumeran; has Someone");
    // A trap element gets no mark without the trap groups.
    EXPECT_EQ(layers.MembershipMarks(DrawDiscardA, true).Count(), 0u);
}

// Begin must be reversible on a document with layers of its own. The old default configuration
// goes to Configs, with its groups listed under VORN_SavedOCGs, and Finish makes it the default
// again.
TEST_F(MNTF_LayersTest, TheDocumentsOwnOptionalContentComesBack) {
    CPDF_OptContentGroup own("Own", m_doc);
    CPDF_OptContentConfig config(m_doc);
    config.SetName("Mine");
    CPDF_OptContentProperties::Store(CPDF_OptContentProperties({own}, config, m_doc), m_doc);
    MNTF_MergeLayers layers(m_doc);
    layers.Begin(m_names, true);
    GLOB_Object configs = Props().Get("Configs");
    ASSERT_EQ(configs.Length(), 1);
    EXPECT_EQ(configs.GetAt(0).GetString("Name"), "Mine");
    EXPECT_EQ(configs.GetAt(0).Get("VORN_SavedOCGs").Length(), 1);
    layers.Finish();
    EXPECT_EQ(Props().Get("OCGs").Length(), 1);
    EXPECT_EQ(Props().Get("D").GetString("Name"), "Mine");
    // Neither the private key nor the Configs entry may stay behind, or the document would not be
    // as it was before the merge.
    EXPECT_FALSE(Props().Get("D").Known("VORN_SavedOCGs"));
    EXPECT_FALSE(Props().Known("Configs"));
    // Without the company's creator the document is not a merged one.
    EXPECT_FALSE(layers.IsMergeDocument());
}

// Nested optional content shows only when each level around it is visible, so a draw type can need
// more than one mark. DrawOutputA gives two memberships, of the kinds {0, 3} and {0, 2}, while
// DrawOutputCommonB gets by with one mark.
TEST_F(MNTF_LayersTest, MembershipMarksOfDrawTypes) {
    MNTF_MergeLayers layers(m_doc);
    layers.Begin(m_names, true);
    CPDF_MarksList a = layers.MembershipMarks(DrawOutputA, false);
    ASSERT_EQ(a.Count(), 2u);
    // Turns the membership in a mark into the kinds of its groups, in the order of its OCGs array;
    // the expected lists depend on that order.
    auto kinds = [&](const CPDF_Mark& m) {
        std::vector<int> out;
        GLOB_Object p = m.GetProperties();
        GLOB_Object list = p.Get("OCGs");
        for (int i = 0; i < list.Length(); ++i) out.push_back(Kind(list.GetAt(i)));
        return out;
    };
    EXPECT_EQ(a.At(0).Tag(), "OC");
    EXPECT_EQ(kinds(a.At(0)), (std::vector<int>{0, 3}));
    EXPECT_EQ(kinds(a.At(1)), (std::vector<int>{0, 2}));
    // The one mark points at the group of kind 1 itself and not at a membership with an OCGs list,
    // so it is compared with the group instead of going through kinds().
    CPDF_MarksList b = layers.MembershipMarks(DrawOutputCommonB, false);
    ASSERT_EQ(b.Count(), 1u);
    EXPECT_TRUE(b.At(0).GetProperties() == layers.GroupOfKind(1));
    // The trap flag brings in kind 11, which has a group only when Begin was asked for traps.
    CPDF_MarksList t = layers.MembershipMarks(DrawDiscardA, true);
    ASSERT_EQ(t.Count(), 2u);
    EXPECT_EQ(kinds(t.At(0)), (std::vector<int>{0, 11}));
    EXPECT_EQ(kinds(t.At(1)), (std::vector<int>{0, 7}));
    // Each call makes new membership objects, so comparing handles from two calls cannot tell
    // whether they mean the same layers.
    EXPECT_FALSE(layers.MembershipMarks(DrawOutputA, false).At(0).GetProperties() == a.At(0).GetProperties());
    EXPECT_EQ(layers.MembershipMarks(DrawNone, false).Count(), 0u);
    // A membership and a bare merge group both count; the OC tag with null properties does not.
    EXPECT_TRUE(MNTF_IsMergeMembership(a.At(0)));
    EXPECT_TRUE(MNTF_IsMergeMembership(b.At(0)));
    EXPECT_FALSE(MNTF_IsMergeMembership(CPDF_Mark("OC", GLOB_Object(), false)));
    // The page's property resources: the membership of DrawOutputA's list 1
    // is found; nothing matches an unknown one.
    CPDF_Page page = m_doc.GetPage(0);
    // Page content refers to optional content by names in the Properties resource, so that is
    // where the search looks. Only the two memberships of DrawOutputA are put there.
    GLOB_Object props = m_doc.NewDict(2, false);
    props.PutKey("oc1", a.At(0).GetProperties());
    props.PutKey("oc2", a.At(1).GetProperties());
    page.GetObject().Get("Resources").PutKey("Properties", props);
    // The mark found must carry the very object stored as oc1. For DrawOutputB, which has no
    // entry, the properties are null and no new membership is made.
    EXPECT_TRUE(layers.FindMembershipMark(page, DrawOutputA, false).GetProperties() == a.At(0).GetProperties());
    EXPECT_TRUE(layers.FindMembershipMark(page, DrawOutputB, false).GetProperties().IsNullHandle());
    EXPECT_EQ(layers.MarksOfOutputFolder(page).Count(), 1u);
    EXPECT_EQ(layers.MarksOfMergeGroups(page).Count(), 4u);
}

TEST_F(MNTF_LayersTest, CompareLayersWithAndWithoutTheBaseStateOff) {
    MNTF_CompareSettings settings;
    settings.SetUniqueALayerName("Unique 1");
    settings.SetUniqueBLayerName("Unique 2");
    settings.SetCommonLayerName("Common");
    settings.SetOutlineLayerName("Outlines");
    CPDF_MarksList m1, m2, m3, m4;
    MNTF_AddCompareLayers(settings, m_doc, m1, m2, m3, m4);
    EXPECT_EQ(Props().Get("OCGs").Length(), 3);
    EXPECT_EQ(Props().Get("D").GetString("Name"), "Differences");
    EXPECT_EQ(Props().Get("D").Get("OFF").Length(), 1);
    EXPECT_EQ(Props().Get("D").Get("Order").Length(), 3);
    ASSERT_EQ(m4.Count(), 1u);  // the fourth mark is made in every case
    EXPECT_EQ(m4.At(0).GetProperties().Get("Usage").Get("CreatorInfo").GetString("Creator"), "Vorn Ostrevo");
    CPDF_Doc other = MNTF_NewPDF();
    // With BaseState OFF a group is hidden unless ON lists it, so layers that are to show must be
    // added there. The single Intent name has to become an array to take a second one.
    GLOB_Object d = other.ParseObject("<< /BaseState /OFF /Intent /Design >>");
    GLOB_Object props = other.NewDict(2, false);
    props.PutKey("OCGs", other.NewArray(0, false));
    props.PutKey("D", d);
    other.GetRoot().PutKey("OCProperties", props);
    // With objects only set there are four groups instead of three. The common one is left out of
    // ON and so starts hidden.
    settings.SetObjectsOnly(true);
    MNTF_AddCompareLayers(settings, other, m1, m2, m3, m4);
    GLOB_Object on = other.GetRoot().Get("OCProperties").Get("D").Get("ON");
    ASSERT_EQ(on.Length(), 3);  // unique 1, unique 2 and the outlines
    EXPECT_EQ(on.GetAt(2).GetString("Name"), "Outlines");
    EXPECT_EQ(other.GetRoot().Get("OCProperties").Get("D").Get("Intent").Length(), 2);
    EXPECT_EQ(other.GetRoot().Get("OCProperties").Get("OCGs").Length(), 4);
}

// These are plain functions of a number, so neither host nor document is needed. Each valid row is
// either output or discard, and exactly one of common, unique A and unique B; 9 is still valid and
// 10 is not.
TEST(MNTF_DrawTypeTest, Tests) {
    struct Case {
        int type;
        bool valid, output, discard, common, uniqueA, uniqueB;
    } cases[] = {
        {0, true, true, false, false, true, false},  {1, true, true, false, false, false, true},
        {2, true, true, false, true, false, false},  {4, true, true, false, true, false, false},
        {5, true, false, true, false, true, false},  {6, true, false, true, false, false, true},
        {9, true, false, true, true, false, false},  {10, false, false, false, false, false, false},
        {11, false, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MNTF_IsValidDrawType(c.type), c.valid) << c.type;
        EXPECT_EQ(MNTF_IsOutputDrawType(c.type), c.output) << c.type;
        EXPECT_EQ(MNTF_IsDiscardDrawType(c.type), c.discard) << c.type;
        EXPECT_EQ(MNTF_IsCommonDrawType(c.type), c.common) << c.type;
        EXPECT_EQ(MNTF_IsUniqueADrawType(c.type), c.uniqueA) << c.type;
        EXPECT_EQ(MNTF_IsUniqueBDrawType(c.type), c.uniqueB) << c.type;
    }
    // Keys go by the same kind numbers that GroupOfKind takes, and 12, one past the last kind,
    // gives an empty string.
    EXPECT_EQ(MNTF_LayerKey(0), "VORN_Input1");
    EXPECT_EQ(MNTF_LayerKey(7), "VORN_Folder");
    EXPECT_EQ(MNTF_LayerKey(12), "");
}

// The input paths stored in a merged document come from the document: they
// are shown, but a file outside the document's folder is not handed out to
// be opened.
TEST_F(MNTF_LayersTest, InputPathsFromTheDocumentAreOnlyShown) {
    MNTF_TempFolder folder;
    std::string path = folder.File("merged.pdf");
    // One path lies outside the folder of the saved document and the other in it. The test never
    // writes b.pdf, so its name can come only from what the document stores.
    m_names.SetInputFileSpec(1, GFIL_CreateFileSpec("/etc/passwd"));
    m_names.SetInputFileSpec(2, GFIL_CreateFileSpec(folder.File("b.pdf")));
    // The temporary is gone after this statement, so what is read later must have been stored in
    // the document by Begin.
    MNTF_MergeLayers(m_doc).Begin(m_names, false);
    m_doc.SaveAs(GFIL_CreateFileSpec(path), 5);
    // Closing and opening again makes sure that the names are read from the saved file and not
    // from m_names.
    m_doc.Close();
    CPDF_Doc merged = MNTF_OpenPDF(path);
    MNTF_MergeLayers layers(merged);
    EXPECT_NE(layers.GetInputName(1).find("passwd"), std::string::npos);
    // The name can be shown while the file spec is null, so a caller has to check the spec before
    // opening an input.
    EXPECT_TRUE(layers.GetInputFileSpec(1).IsNull());
    EXPECT_NE(layers.GetInputName(2).find("b.pdf"), std::string::npos);
    merged.Close();
    // m_doc was closed above; a new document leaves the fixture with an open one again.
    m_doc = MNTF_NewPDF();
}

TEST_F(MNTF_LayersTest, NewPageDictAndLayerPanelOnOpen) {
    CPDF_Page page = MNTF_NewPageDict(GRPH_Rect(0, 0, 612, 792), m_doc);
    EXPECT_EQ(page.GetObject().GetName("Type"), "Page");
    GRPH_Rect box = page.GetMediaBox();
    EXPECT_DOUBLE_EQ(box.x1, 612);
    // Resources exists from the start, though empty, so entries can be put into it without making
    // it first.
    EXPECT_EQ(page.GetObject().Get("Resources").CountKeys(), 0);
    // UseOC as PageMode tells a viewer to open with the layers panel showing. Switching it off
    // deletes the key instead of setting another mode.
    MNTF_ShowLayersOnOpen(m_doc, true);
    EXPECT_EQ(m_doc.GetRoot().GetName("PageMode"), "UseOC");
    MNTF_ShowLayersOnOpen(m_doc, false);
    EXPECT_FALSE(m_doc.GetRoot().Known("PageMode"));
    EXPECT_FALSE(m_doc.GetRoot().Known("OpenAction"));
    // An open action of the document's own survives.
    m_doc.GetRoot().PutName("PageMode", "UseOC");
    GLOB_Object action = m_doc.ParseObject("<< /S /GoTo /D [0 /XYZ 0 0 1] >>");
    m_doc.GetRoot().PutKey("OpenAction", action);
    MNTF_ShowLayersOnOpen(m_doc, false);
    EXPECT_FALSE(m_doc.GetRoot().Known("PageMode"));
    EXPECT_TRUE(m_doc.GetRoot().Known("OpenAction"));
    // traps starts as true so that false proves it was written for a page without settings. The 5
    // in grouping comes back unchanged, so a caller has to set its own default before the call.
    bool traps = true, flatten = true;
    std::int32_t grouping = 5;
    MNTF_GetPageTrapSettings(m_doc.GetPage(0), traps, flatten, grouping);
    EXPECT_FALSE(traps);
    EXPECT_TRUE(flatten);
    EXPECT_EQ(grouping, 5);
}

// Derives from the layer fixture for its start of the host; the documents compared come from
// Separated() and not from m_doc.
class MNTF_PagePairTest : public MNTF_LayersTest {
protected:
    // A document whose pages are separations of one printed page, with the
    // given inks, or composite pages when `inks` names "".
    CPDF_Doc Separated(const std::vector<std::string>& inks) {
        CPDF_Doc doc = MNTF_NewPDF();
        // The same Pages array goes into the SeparationInfo of each separated page, which marks
        // them as plates of one printed page.
        GLOB_Object pages = doc.NewArray(0, true);
        for (std::size_t i = 0; i < inks.size(); ++i) {
            CPDF_Page page = doc.CreatePage(static_cast<int>(i), GRPH_Rect(0, 0, 100, 100));
            // A page left without SeparationInfo counts as composite.
            if (inks[i].empty()) continue;
            pages.Insert(pages.Length(), page.GetObject());
            GLOB_Object info = doc.NewDict(2, false);
            info.PutKey("Pages", pages);
            info.PutName("DeviceColorant", inks[i]);
            page.GetObject().PutKey("SeparationInfo", info);
        }
        return doc;
    }
};

// Composite pages pair by position, separated ones by ink name. Cyan is page 0 of A and page 2 of
// B, giving (0,2); Magenta has no partner and gives (1,Invalid). Pairs follow the order of A, and
// pages of B left over come last, as (Invalid,1) for Yellow.
TEST_F(MNTF_PagePairTest, PairsOfCompositeAndSeparatedPages) {
    std::vector<MNTF_PagePair> pairs;
    MNTF_MatchPages(Separated({"", "", ""}), Separated({"", "", ""}), pairs);
    EXPECT_EQ(MNTF_PagePairsText(pairs), "(0,0),(1,1),(2,2)");
    // pairs still holds the three pairs of the call before; they are gone from the text below, so
    // the result replaces the list and is not added to it.
    MNTF_MatchPages(Separated({"Cyan", "Magenta", "Black"}), Separated({"Black", "Yellow", "Cyan"}), pairs);
    EXPECT_EQ(MNTF_PagePairsText(pairs), "(0,2),(1,Invalid),(2,0),(Invalid,1)");
    try {
        // Pairing by position needs equal page counts, so composite documents of 2 and 1 pages
        // throw, with the count of A as the first parameter. Separated documents may differ in
        // length, as in the test of a duplicate ink.
        MNTF_MatchPages(Separated({"", ""}), Separated({""}), pairs);
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1566501);
        EXPECT_EQ(GLIB_ToNarrow(e.GetParameter(0)), "2");
        EXPECT_EQ(GLIB_ToNarrow(e.GetParameter(1)), "1");
    }
    // The message counts pages from 1, so index 0 is reported as page 1.
    try {
        MNTF_MatchPages(Separated({""}), Separated({"Cyan"}), pairs);
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1566502);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Page 1 is contone in 1 document and separated in the other.");
    }
}

// Two separations of B with one ink: the second is not dropped, it gets a
// pair of its own.
TEST_F(MNTF_PagePairTest, ADuplicateInkOfBKeepsItsPage) {
    std::vector<MNTF_PagePair> pairs;
    // The only Cyan of A takes the first Cyan of B, page 0. Page 1 of B then has no partner left
    // and follows after the matched pairs as (Invalid,1).
    MNTF_MatchPages(Separated({"Cyan", "Black"}), Separated({"Cyan", "Cyan", "Black"}), pairs);
    EXPECT_EQ(MNTF_PagePairsText(pairs), "(0,0),(1,2),(Invalid,1)");
}

TEST_F(MNTF_PagePairTest, InksAndNameLists) {
    CPDF_Doc doc = Separated({"Cyan"});
    std::vector<std::string> inks;
    // The SeparationInfo of this page names Cyan, but that entry does not decide the result: the
    // inks come from the resources, with Black as the fallback.
    MNTF_PageInks(doc.GetPage(0), inks);
    EXPECT_EQ(inks, (std::vector<std::string>{"Black"}));  // no Separation space in its resources
    GLOB_Object dict = doc.NewDict(1, false);
    // The 3 is not a name, so the read returns false, yet the names it could read stay in the
    // list. A caller has to check the result and not whether the list is empty.
    dict.PutKey("L", doc.ParseObject("[/Cyan 3]"));
    std::vector<std::string> names;
    EXPECT_FALSE(MNTF_ReadNameList("L", dict, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Cyan"}));
    MNTF_WriteNameList({"Spot", "Black"}, "W", dict);
    // names still holds Cyan from the read before; the new read replaces it and keeps the order in
    // which the names were written.
    EXPECT_TRUE(MNTF_ReadNameList("W", dict, names));
    EXPECT_EQ(names, (std::vector<std::string>{"Spot", "Black"}));
}

}  // namespace
