// The merge of two versions of a document, run headless through the
// substitute host: the merged file is checked with qpdf and rendered with
// poppler with each view's layers switched on.
#include <functional>
#include <map>

#include "COSF/COSF_PDFL_Impl.h"
#include "GLIB/GLIB_String.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_ObjectIDElementParser.h"
#include "MNTF/MNTF_Utils.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_TrapRecord.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF_TestUtil.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

struct MergeResult {
    std::string path;
    std::vector<MNTF_UserMessage> messages;
    bool completed = false;
};

class MNTF_MergeLayersOpTest : public ::testing::Test {
protected:
    void SetUp() override { MNTF_StartHost(); }

    MergeResult Merge(const std::string& a, const std::string& b, int keepUniqueA, const std::string& name) {
        MergeResult result;
        const std::string pathA = Input(a), pathB = Input(b);
        CPDF_Doc docA = MNTF_OpenPDF(pathA);
        CPDF_Doc docB = MNTF_OpenPDF(pathB);
        CPDF_Doc out = MNTF_NewPDF();
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(docA, docB, pairs);
        MNTF_LayerNameSet names;
        const char* texts[12] = {"Input A",      "Input B",     "Output",   "Output from A",
                                 "Output from B", "Output from Common", "Output Traps", "Discarded",
                                 "Discarded from A", "Discarded from B", "Discarded from Common",
                                 "Discarded Traps"};
        for (int i = 0; i < 12; ++i) names.SetName(i, texts[i]);
        names.SetInputFileSpec(1, GFIL_CreateFileSpec(pathA));
        names.SetInputFileSpec(2, GFIL_CreateFileSpec(pathB));
        names.SetKeepUniqueA(keepUniqueA);
        MNTF_Encoding encoding;
        encoding.filter = out.NewName("FlateDecode");
        MNTF_UserMessages messages;
        MNTF_CreateMergeLayersOp op(L"Merge", L"Cancel", encoding, FONT_ResourceContext(), docA, docB, pairs, names,
                                    out);
        try {
            result.completed = op.Run(nullptr);
        } catch (...) {
            out.Close();
            docA.Close();
            docB.Close();
            throw;
        }
        result.messages = messages.Messages();
        result.path = m_folder.File(name);
        out.SaveAs(GFIL_CreateFileSpec(result.path), 5);
        out.Close();
        docA.Close();
        docB.Close();
        return result;
    }

    // A fixture by its name, or a file made by the test by its path.
    static std::string Input(const std::string& name) {
        return name.find('/') == std::string::npos ? MNTF_TestData(name) : name;
    }

    // A copy of the fixture with its first page changed.
    std::string Prepare(const std::string& fixture, const std::function<void(CPDF_Doc&, CPDF_Page&)>& edit,
                        const std::string& name) {
        std::string path = m_folder.File(name);
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData(fixture), COSF_PDFL_Impl::kOpenWritable);
        CPDF_Page page = doc.GetPage(0);
        edit(doc, page);
        doc.SaveAs(GFIL_CreateFileSpec(path), 5);
        doc.Close();
        return path;
    }

    // A copy of the merged file whose default view shows only the layers of
    // the given kinds.
    std::string View(const std::string& merged, const std::vector<int>& onKinds, const std::string& name) {
        std::string path = m_folder.File(name);
        CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
        MNTF_MergeLayers layers(doc);
        GLOB_Object d = doc.GetRoot().Get("OCProperties").Get("D");
        GLOB_Object off = doc.NewArray(0, false);
        for (int kind = 0; kind < 12; ++kind) {
            GLOB_Object g = layers.GroupOfKind(kind);
            if (g.IsNullHandle() || std::find(onKinds.begin(), onKinds.end(), kind) != onKinds.end()) continue;
            off.Insert(off.Length(), g);
        }
        d.PutKey("OFF", off);
        d.Remove("RBGroups");
        doc.SaveAs(GFIL_CreateFileSpec(path), 5);
        doc.Close();
        return path;
    }

    // "page input what" of each damaged-objects message, in order.
    static std::vector<std::string> DamageTold(const std::vector<MNTF_UserMessage>& messages) {
        std::vector<std::string> told;
        for (const MNTF_UserMessage& m : messages)
            if (m.code == 1566040 && m.parameters.size() > 2)
                told.push_back(std::to_string(m.page) + " " + GLIB_ToNarrow(m.parameters[1]) + " " +
                               GLIB_ToNarrow(m.parameters[2]));
        return told;
    }

    static std::map<int, std::vector<std::string>> ByCode(const std::vector<MNTF_UserMessage>& messages, int page) {
        std::map<int, std::vector<std::string>> out;
        for (const MNTF_UserMessage& m : messages) {
            if (m.page != page || m.code < 1566014 || m.code > 1566029) continue;
            std::string text;
            for (std::size_t i = 1; i < m.parameters.size(); ++i) text += (i > 1 ? "," : "") + GLIB_ToNarrow(m.parameters[i]);
            out[m.code].push_back(text);
        }
        return out;
    }

    MNTF_TempFolder m_folder;
};

// Version B as Ghostscript wrote it, and rewritten by qpdf (object streams,
// normalised content): the merge depends on what the pages paint only.
TEST_F(MNTF_MergeLayersOpTest, TwoVersionsMergeIntoLayersThatRenderAsEitherInput) {
    for (const char* inputB : {"composite_b.pdf", "composite_b_qpdf.pdf"}) {
        SCOPED_TRACE(inputB);
        MergeResult r = Merge("composite_a.pdf", inputB, 1, "merged.pdf");
        ASSERT_TRUE(r.completed);
        EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);

        // Page 0: the stroke and the black box are A's own, the grey and green
        // boxes B's; the rest is common. Page 1 is all common.
        auto page0 = ByCode(r.messages, 0);
        EXPECT_EQ(page0[1566015], (std::vector<std::string>{"2,0", "2,1"}));
        ASSERT_EQ(page0[1566017].size(), 1u);
        EXPECT_EQ(page0[1566017][0], "5");
        EXPECT_TRUE(page0[1566014].empty());
        // Page 1: the box and the two words of its text, each word an object
        // of its own (untrapped pages are compared word by word).
        auto page1 = ByCode(r.messages, 1);
        EXPECT_EQ(page1[1566017], (std::vector<std::string>{"3"}));
        EXPECT_TRUE(page1[1566015].empty());

        CPDF_Doc merged = MNTF_OpenPDF(r.path);
        MNTF_MergeLayers layers(merged);
        EXPECT_TRUE(layers.IsMergeDocument());
        std::string reasons;
        EXPECT_TRUE(layers.ValidateOCProperties(&reasons)) << reasons;
        EXPECT_FALSE(layers.HasTrapGroups());
        merged.Close();

        std::string scratch = m_folder.File("r");
        for (int page = 1; page <= 2; ++page) {
            MNTF_Bitmap a = MNTF_Render(MNTF_TestData("composite_a.pdf"), page, scratch + "a");
            MNTF_Bitmap b = MNTF_Render(MNTF_TestData(inputB), page, scratch + "b");
            MNTF_Bitmap viewA = MNTF_Render(View(r.path, {0}, "viewA.pdf"), page, scratch + "va");
            MNTF_Bitmap viewB = MNTF_Render(View(r.path, {1}, "viewB.pdf"), page, scratch + "vb");
            MNTF_Bitmap common = MNTF_Render(View(r.path, {2, 5}, "common.pdf"), page, scratch + "vc");
            ASSERT_FALSE(a.pixels.empty());
            EXPECT_LT(MNTF_Difference(a, viewA), 0.002) << "page " << page;
            EXPECT_LT(MNTF_Difference(b, viewB), 0.002) << "page " << page;
            // The common view is what both inputs paint alike, and white where
            // they differ (the changed objects of the fixture lie on white).
            MNTF_Bitmap expected = a;
            for (std::size_t i = 0; i < expected.pixels.size(); ++i)
                if (std::abs(int(a.pixels[i]) - int(b.pixels[i])) > 8) expected.pixels[i] = 255;
            EXPECT_LT(MNTF_Difference(expected, common), 0.002) << "page " << page;
        }
    }
}

// A spot box whose tint changes from 1 to 0.2 on pages whose trapping
// information lists only the process inks: the box is each version's own
// (the output keeps the new one), as on pages without trapping information;
// the pages' other objects are common.
TEST_F(MNTF_MergeLayersOpTest, ASpotInkTheTrappingInformationLeavesOutIsMatched) {
    for (bool trapped : {true, false}) {
        SCOPED_TRACE(trapped);
        std::string a = MNTF_TestData("spot_tint_trapped_a.pdf"), b = MNTF_TestData("spot_tint_trapped_b.pdf");
        if (!trapped) {
            auto untrapped = [](CPDF_Doc&, CPDF_Page& page) { page.GetObject().Remove("VORN_Tools"); };
            a = Prepare("spot_tint_trapped_a.pdf", untrapped, "a.pdf");
            b = Prepare("spot_tint_trapped_b.pdf", untrapped, "b.pdf");
        }
        MergeResult r = Merge(a, b, 0, "merged.pdf");
        ASSERT_TRUE(r.completed);
        auto page0 = ByCode(r.messages, 0);
        EXPECT_EQ(page0[1566016], (std::vector<std::string>{"1,0"}));
        EXPECT_EQ(page0[1566015], (std::vector<std::string>{"1,1"}));
        EXPECT_EQ(page0[1566017], (std::vector<std::string>{"10"}));
    }
}

// Versions whose pages paint only paths and were written without resources
// merge; the merged page gets a resource dictionary of its own.
TEST_F(MNTF_MergeLayersOpTest, PagesWithoutResourcesMerge) {
    std::string paths[2];
    const char* contents[2] = {"1 0 0 0 k 10 10 50 50 re f 0 0 0 1 K 2 w 20 150 m 180 150 l S",
                               "1 0 0 0 k 20 10 50 50 re f 0 0 0 1 K 2 w 20 150 m 180 150 l S"};
    for (int i = 0; i < 2; ++i) {
        CPDF_Doc doc = MNTF_NewPDF();
        MNTF_AddPage(doc, contents[i]).GetObject().Remove("Resources");
        paths[i] = m_folder.File(i == 0 ? "bare_a.pdf" : "bare_b.pdf");
        doc.SaveAs(GFIL_CreateFileSpec(paths[i]), 5);
        doc.Close();
    }
    MergeResult r = Merge(paths[0], paths[1], 1, "merged_bare.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    auto page0 = ByCode(r.messages, 0);
    EXPECT_EQ(page0[1566015].size(), 2u);  // the box of each version is its own
    CPDF_Doc merged = MNTF_OpenPDF(r.path);
    EXPECT_EQ(merged.GetPage(0).GetObject().Get("Resources").GetType(), GLOB_TypeDict);
    merged.Close();
}

// A page whose content cannot be read to its end (a form whose data does
// not decode) is merged as far as it can be read, the next page whole, and
// the page's message names the input and the form (the merge failed whole).
// What stops a merge names the page and the damage found there.
TEST_F(MNTF_MergeLayersOpTest, APageThatCannotBeReadToItsEndIsMergedAsFarAsItCanAndTold) {
    std::string paths[2];
    for (int i = 0; i < 2; ++i) {
        CPDF_Doc doc = MNTF_NewPDF();
        CPDF_Page page = MNTF_AddPage(doc, "1 0 0 0 k 10 10 50 50 re f /Fm Do 0 0 0 1 k 100 100 20 20 re f");
        GLOB_Object form = doc.NewStream(
            i == 0 ? GLOB_StreamData(std::string("0 1 0 0 k 60 60 10 10 re f"))
                   : GLOB_StreamData(std::string("not deflated"), doc.NewName("FlateDecode")),
            doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] >>"));
        GLOB_Object resources = doc.ParseObject("<< /XObject << >> >>");
        resources.Get("XObject").PutKey("Fm", form);
        page.GetObject().PutKey("Resources", resources);
        MNTF_AddPage(doc, "0 0 1 0 k 30 30 40 40 re f");
        paths[i] = m_folder.File(i == 0 ? "form_a.pdf" : "form_b.pdf");
        doc.SaveAs(GFIL_CreateFileSpec(paths[i]), 5);
        doc.Close();
    }
    MergeResult r = Merge(paths[0], paths[1], 1, "merged_form.pdf");
    ASSERT_TRUE(r.completed);
    const std::vector<std::string> told = DamageTold(r.messages);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("0 1 form Fm (object ", 0), 0u) << told[0];
    EXPECT_NE(told[0].find("compressed (FlateDecode) data is damaged"), std::string::npos) << told[0];
    EXPECT_EQ(ByCode(r.messages, 0)[1566017], std::vector<std::string>{"2"}) << "both boxes are common";
    EXPECT_EQ(ByCode(r.messages, 1)[1566017], std::vector<std::string>{"1"});

    // A tint transform that is no function stops the merge: said with the
    // page, the file and the damage found there.
    CPDF_Doc doc = MNTF_NewPDF();
    MNTF_AddPage(doc, "/C cs 1 sc 10 10 50 50 re f")
        .GetObject()
        .PutKey("Resources", doc.ParseObject("<< /ColorSpace << /C [/Separation /Spot /DeviceCMYK 5] >> >>"));
    MNTF_AddPage(doc, "0 0 1 0 k 30 30 40 40 re f");
    const std::string broken = m_folder.File("tint.pdf");
    doc.SaveAs(GFIL_CreateFileSpec(broken), 5);
    doc.Close();
    try {
        Merge(paths[0], broken, 1, "merged_tint.pdf");
        ADD_FAILURE() << "the merge went on";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetDeveloperMessageNarrow().rfind("page 1: damaged objects of 'tint.pdf' (colour space C: its "
                                                      "tint transform cannot be read: ",
                                                      0),
                  0u)
            << e.GetDeveloperMessageNarrow();
    }
}

// An ink whose tint transform gives fewer values than its alternate space
// has components cannot be described for trapping: the merge goes on
// without it in the page's colorants, and the page's message names the
// input, the ink and why; the next page is merged whole.
TEST_F(MNTF_MergeLayersOpTest, AnInkWhoseTintTransformGivesTooFewValuesIsLeftOutOfTheColorantsAndTold) {
    std::string paths[2];
    for (int i = 0; i < 2; ++i) {
        CPDF_Doc doc = MNTF_NewPDF();
        CPDF_Page page = MNTF_AddPage(doc, i == 0 ? "/Sky cs 1 sc 10 10 50 50 re f" : "/Sky cs 1 sc 10 10 40 50 re f");
        GLOB_Object space = doc.ParseObject("[/Separation /Sky#20Blue /DeviceCMYK null]");
        space.PutAt(3, doc.NewStream(GLOB_StreamData(std::string("{ dup 0.5 mul exch 0 }")),
                                     doc.ParseObject("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>")));
        GLOB_Object resources = doc.ParseObject("<< /ColorSpace << >> >>");
        resources.Get("ColorSpace").PutKey("Sky", space);
        page.GetObject().PutKey("Resources", resources);
        MNTF_AddPage(doc, "0 0 1 0 k 30 30 40 40 re f");
        paths[i] = m_folder.File(i == 0 ? "sky_a.pdf" : "sky_b.pdf");
        doc.SaveAs(GFIL_CreateFileSpec(paths[i]), 5);
        doc.Close();
    }
    MergeResult r = Merge(paths[0], paths[1], 1, "merged_sky.pdf");
    ASSERT_TRUE(r.completed);
    const std::vector<std::string> told = DamageTold(r.messages);
    const std::string why = "ink Sky Blue left out of the trap colorants: its tint transform gives 3 values for DeviceCMYK";
    EXPECT_EQ(told, (std::vector<std::string>{"0 0 " + why, "0 1 " + why}));
    EXPECT_EQ(ByCode(r.messages, 1)[1566017], std::vector<std::string>{"1"}) << "the next page is merged";
}

TEST_F(MNTF_MergeLayersOpTest, ReorderedObjectsMatchAlongTheLongestCommonOrder) {
    MergeResult r = Merge("reorder_a.pdf", "reorder_b.pdf", 0, "reorder.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    auto page0 = ByCode(r.messages, 0);
    // Boxes 1, 2 and 4 keep their order; box 3 moved, so it is A's discarded
    // object and B's unique one.
    EXPECT_EQ(page0[1566017], (std::vector<std::string>{"3"}));
    EXPECT_EQ(page0[1566016], (std::vector<std::string>{"1,0"}));
    EXPECT_EQ(page0[1566015], (std::vector<std::string>{"1,1"}));
    std::string scratch = m_folder.File("r");
    MNTF_Bitmap a = MNTF_Render(MNTF_TestData("reorder_a.pdf"), 1, scratch + "a");
    MNTF_Bitmap b = MNTF_Render(MNTF_TestData("reorder_b.pdf"), 1, scratch + "b");
    EXPECT_LT(MNTF_Difference(a, MNTF_Render(View(r.path, {0}, "va.pdf"), 1, scratch + "va")), 0.002);
    EXPECT_LT(MNTF_Difference(b, MNTF_Render(View(r.path, {1}, "vb.pdf"), 1, scratch + "vb")), 0.002);
    // The output view: the common boxes and B's box 3; A's copy is discarded.
    EXPECT_LT(MNTF_Difference(b, MNTF_Render(View(r.path, {2, 3, 4, 5, 6}, "vo.pdf"), 1, scratch + "vo")), 0.002);
}

// B's content ends inside a text object (BT without ET) that A lacks: that
// text is B's own object, not lost, and the rest is common to both.
TEST_F(MNTF_MergeLayersOpTest, TextLeftOpenAtTheEndOfBIsBsOwnObject) {
    const std::string content = std::string(VORN_TEST_DATA) + "/../../../pdflib/tests/data/content/";
    MergeResult r = Merge(content + "job_b.pdf", content + "bt_no_et_b.pdf", 0, "dangling.pdf");
    ASSERT_TRUE(r.completed);
    auto page0 = ByCode(r.messages, 0);
    EXPECT_EQ(page0[1566015], (std::vector<std::string>{"1,1"}));
    EXPECT_TRUE(page0[1566016].empty());
    EXPECT_EQ(page0[1566017].size(), 1u);
}

// The same trapped page as A, once with the identifiers B uses and once as
// an earlier trapping run left it (objects 5 and 9): its trap is relabelled
// to the new identifiers and still found as the twin of B's.
TEST_F(MNTF_MergeLayersOpTest, TrapsOfBothInputsGoToTheTrapLayers) {
    for (const char* inputA : {"traps_a.pdf", "traps_renumbered.pdf"}) {
        SCOPED_TRACE(inputA);
        MergeResult r = Merge(inputA, "traps_b.pdf", 1, "traps.pdf");
        ASSERT_TRUE(r.completed);
        EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
        auto page0 = ByCode(r.messages, 0);
        EXPECT_EQ(page0[1566017], (std::vector<std::string>{"2"}));
        EXPECT_EQ(page0[1566015], (std::vector<std::string>{"1,1"}));
        // The trap of the common border once, and B's trap of its new object.
        EXPECT_EQ(page0[1566019], (std::vector<std::string>{"2"}));
        EXPECT_TRUE(page0[1566020].empty());
        CPDF_Doc merged = MNTF_OpenPDF(r.path);
        EXPECT_TRUE(MNTF_MergeLayers(merged).HasTrapGroups());
        merged.Close();
        std::string scratch = m_folder.File("r");
        MNTF_Bitmap a = MNTF_Render(MNTF_TestData(inputA), 1, scratch + "a");
        MNTF_Bitmap b = MNTF_Render(MNTF_TestData("traps_b.pdf"), 1, scratch + "b");
        EXPECT_LT(MNTF_Difference(a, MNTF_Render(View(r.path, {0}, "va.pdf"), 1, scratch + "va")), 0.002);
        EXPECT_LT(MNTF_Difference(b, MNTF_Render(View(r.path, {1}, "vb.pdf"), 1, scratch + "vb")), 0.002);
        EXPECT_LT(MNTF_Difference(b, MNTF_Render(View(r.path, {2, 3, 4, 5, 6}, "vo.pdf"), 1, scratch + "vo")),
                  0.002);
    }
}

TEST_F(MNTF_MergeLayersOpTest, TrapsOfAnEarlierRunAreRelabelledToTheNewIdentifiers) {
    CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData("traps_renumbered.pdf"));
    CPDF_Doc out = MNTF_NewPDF();
    CPDF_Page page = doc.GetPage(0);
    CPDF_Page target = MNTF_NewPageDict(page.GetMediaBox(), out);
    std::vector<std::int32_t> delivered;
    {
        MNTF_ObjectIDElementParser parser(page, "0", FONT_ResourceContext(), CPDF_Page(), GLOB_Object(),
                                          GLOB_Object(), GLOB_Object(), target);
        while (parser.Next()) delivered.push_back(TPDF_GetObjectID(parser.Current()));
    }
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{1, 2}));
    std::vector<std::string> traps;
    CPDE_ElementParser reread(target, CPDF_ContentParser::kAll);
    while (reread.ParseNext()) {
        CPDE_Element e = reread.Current();
        if (!TPDF_IsTrapElement(e)) continue;
        std::vector<std::int32_t> first, second;
        TPDF_GetTrapRecord(e).boundary.ToObjects(&first, &second);
        std::string text;
        for (std::int32_t id : first) text += std::to_string(id) + " ";
        text += "|";
        for (std::int32_t id : second) text += " " + std::to_string(id);
        traps.push_back(text);
    }
    EXPECT_EQ(traps, (std::vector<std::string>{"1 | 2"}));
    doc.Close();
}

// Objects with screens of their own: box 1 (screened) and box 3 are common,
// box 2 (screened) is A's alone, B's new box is screened. A's page screen
// goes to the output page and to every object without a screen of its own.
TEST_F(MNTF_MergeLayersOpTest, ScreenedObjectsAreCountedAndTheRestTakeThePageScreen) {
    MergeResult r = Merge("screens_a.pdf", "screens_b.pdf", 1, "screens.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    auto page0 = ByCode(r.messages, 0);
    EXPECT_EQ(page0[1566025], (std::vector<std::string>{"0"}));
    EXPECT_EQ(page0[1566017], (std::vector<std::string>{"2"}));
    EXPECT_EQ(page0[1566015], (std::vector<std::string>{"1,0", "1,1"}));
    EXPECT_EQ(page0[1566026], (std::vector<std::string>{"1,0", "1,1"}));
    EXPECT_EQ(page0[1566028], (std::vector<std::string>{"1"}));
    // B's copy of box 1 carries a screen that does not reach the output.
    EXPECT_EQ(page0[1566029], (std::vector<std::string>{"1"}));

    CPDF_Doc merged = MNTF_OpenPDF(r.path);
    CPDF_Page page = merged.GetPage(0);
    EXPECT_EQ(TPDF_PageTrapInfo(page).GetPageScreens().GetScreenName(), "S60");
    // Box 3 (the only object without a screen of its own) prints with the
    // page screen: one graphics state with a halftone dictionary, used once
    // (the objects after it go back to the default halftone).
    GLOB_Object states = page.GetResources().GetObject().Get("ExtGState");
    ASSERT_EQ(states.GetType(), GLOB_TypeDict);
    GLOB_KeyValueList entries;
    states.GetKeyValues(entries, true);
    std::vector<std::string> withScreen;
    for (const auto& entry : entries)
        if (entry.second.GetType() == GLOB_TypeDict && entry.second.Known("HT") &&
            entry.second.Get("HT").GetType() == GLOB_TypeDict)
            withScreen.push_back(entry.first);
    ASSERT_EQ(withScreen.size(), 1u);
    const std::string content = page.GetContentStream().ReadDecoded();
    std::size_t uses = 0;
    for (std::size_t at = content.find("/" + withScreen[0] + " gs"); at != std::string::npos;
         at = content.find("/" + withScreen[0] + " gs", at + 1))
        ++uses;
    EXPECT_EQ(uses, 1u);
    EXPECT_LT(content.find("/" + withScreen[0] + " gs"), content.find("/VORN_o3 BMC"));
    EXPECT_GT(content.find("/" + withScreen[0] + " gs"), content.find("/VORN_o2 BMC"));
    merged.Close();

    std::string scratch = m_folder.File("r");
    MNTF_Bitmap a = MNTF_Render(MNTF_TestData("screens_a.pdf"), 1, scratch + "a");
    MNTF_Bitmap b = MNTF_Render(MNTF_TestData("screens_b.pdf"), 1, scratch + "b");
    EXPECT_LT(MNTF_Difference(a, MNTF_Render(View(r.path, {0}, "va.pdf"), 1, scratch + "va")), 0.002);
    EXPECT_LT(MNTF_Difference(b, MNTF_Render(View(r.path, {1}, "vb.pdf"), 1, scratch + "vb")), 0.002);
}

// Two Ghostscript pages that print different spot inks, both trapped (at
// different text groupings), A with a page screen and B still carrying the
// Heidelberg trapper's saved content.
TEST_F(MNTF_MergeLayersOpTest, TrappingAndScreensOfRealPagesMergeIntoTheOutputPage) {
    auto trap = [](int textGrouping) {
        return [textGrouping](CPDF_Doc& doc, CPDF_Page& page) {
            TPDF_TrappingParameters parameters(&doc);
            parameters.SetTextGrouping(textGrouping);
            TPDF_TrappingInfo info("TRAPPARAMS", parameters, TPDF_ColorantDetails(page, &doc), &doc);
            TPDF_PageTrapInfo view(page);
            view.SetTrapInfo(info);
            view.GetOrCreateToolsDict().PutBoolean("HasTraps", true);
        };
    };
    std::string a = Prepare("spots_a.pdf", [&](CPDF_Doc& doc, CPDF_Page& page) {
        trap(3)(doc, page);
        GLOB_Object ht =
            doc.ParseObject("<< /Type /Halftone /HalftoneType 1 /Frequency 60 /Angle 45 /SpotFunction /Round >>");
        TPDF_PageTrapInfo(page).SetScreeningInfo(TPDF_Halftone(CPDF_Halftone(ht), "S60"), false);
        // Heidelberg colorant details without saved content are no traps.
        page.GetObject().PutKey("HDAG_Tools", doc.ParseObject("<< /CD << >> /TO [] >>"));
    }, "a.pdf");
    std::string b = Prepare("spots_b.pdf", [&](CPDF_Doc& doc, CPDF_Page& page) {
        trap(1)(doc, page);
        GLOB_Object hdag = doc.NewDict(3, true);
        hdag.PutKey("SaveContents", doc.Copy(page.GetObject().Get("Contents"), 1));
        hdag.PutKey("SaveResource", doc.Copy(page.GetObject().Get("Resources"), 1));
        hdag.PutInteger("TrapMagicNumber", 7);
        page.GetObject().PutKey("HDAG_Tools", hdag);
    }, "b.pdf");
    MergeResult r = Merge(a, b, 1, "spots.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    std::map<int, std::vector<std::string>> warnings;
    for (const MNTF_UserMessage& m : r.messages) {
        std::string text;
        for (std::size_t i = 1; i < m.parameters.size(); ++i) text += GLIB_ToNarrow(m.parameters[i]);
        warnings[m.code].push_back(text);
    }
    EXPECT_EQ(warnings[1566022], (std::vector<std::string>{""}));   // A groups its text finer than B
    EXPECT_EQ(warnings[1566023], (std::vector<std::string>{""}));   // Gold against Silver
    EXPECT_EQ(warnings[1566024], (std::vector<std::string>{"1"}));  // B's Heidelberg traps
    EXPECT_EQ(warnings[1566025], (std::vector<std::string>{"0"}));  // the page screen is A's

    CPDF_Doc merged = MNTF_OpenPDF(r.path);
    CPDF_Page page = merged.GetPage(0);
    TPDF_PageTrapInfo view(page);
    ASSERT_TRUE(view.HasTrapInfo());
    std::vector<std::string> inks = view.GetTrapInfo().GetColorantDetails().ReadColorants();
    EXPECT_NE(std::find(inks.begin(), inks.end(), "Gold"), inks.end());
    EXPECT_NE(std::find(inks.begin(), inks.end(), "Silver"), inks.end());
    // A is primary: its text grouping is the merged page's.
    EXPECT_EQ(view.GetTrapInfo().GetTrapParams().GetTextGrouping(), 3);
    GLOB_Object hdag = page.GetObject().Get("HDAG_Tools");
    EXPECT_FALSE(hdag.Known("SaveContents"));
    EXPECT_TRUE(hdag.Get("CD").Known("Gold"));
    EXPECT_TRUE(hdag.Get("CD").Known("Silver"));
    EXPECT_EQ(view.GetPageScreens().GetScreenName(), "S60");
    // Every object without a screen of its own prints with the page screen.
    GLOB_Object states = page.GetResources().GetObject().Get("ExtGState");
    ASSERT_EQ(states.GetType(), GLOB_TypeDict);
    GLOB_KeyValueList entries;
    states.GetKeyValues(entries, true);
    int withScreen = 0;
    for (const auto& entry : entries)
        if (entry.second.GetType() == GLOB_TypeDict && entry.second.Known("HT")) ++withScreen;
    EXPECT_GT(withScreen, 0);
    merged.Close();

    std::string scratch = m_folder.File("r");
    MNTF_Bitmap ra = MNTF_Render(a, 1, scratch + "a");
    MNTF_Bitmap rb = MNTF_Render(b, 1, scratch + "b");
    EXPECT_LT(MNTF_Difference(ra, MNTF_Render(View(r.path, {0}, "va.pdf"), 1, scratch + "va")), 0.002);
    EXPECT_LT(MNTF_Difference(rb, MNTF_Render(View(r.path, {1}, "vb.pdf"), 1, scratch + "vb")), 0.002);
}

}  // namespace

namespace {

// One printed page separated into inks: page i paints a box in ink i.
CPDF_Doc SeparatedDoc(const std::vector<std::string>& inks, double shift) {
    CPDF_Doc doc = MNTF_NewPDF();
    GLOB_Object pages = doc.NewArray(0, true);
    for (std::size_t i = 0; i < inks.size(); ++i) {
        CPDF_Page page = doc.CreatePage(static_cast<int>(i), GRPH_Rect(0, 0, 100, 100));
        pages.Insert(pages.Length(), page.GetObject());
        GLOB_Object info = doc.NewDict(2, false);
        info.PutKey("Pages", pages);
        info.PutName("DeviceColorant", inks[i]);
        page.GetObject().PutKey("SeparationInfo", info);
        GLOB_Object spaces = doc.NewDict(1, false);
        spaces.PutKey("CS0", doc.ParseObject("[/Separation /" + inks[i] +
                                             " /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>]"));
        page.GetObject().Get("Resources").PutKey("ColorSpace", spaces);
        std::string content = "/CS0 cs 1 scn " + std::to_string(10 + shift) + " 10 50 50 re f";
        page.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(content), doc.NewDict(0, false)));
    }
    return doc;
}

TEST(MNTF_SeparatedMergeTest, SeparationsArePairedByInkAndLinkedAgain) {
    MNTF_StartHost();
    MNTF_TempFolder folder;
    CPDF_Doc a = SeparatedDoc({"Cyan", "Magenta", "Black"}, 0);
    CPDF_Doc b = SeparatedDoc({"Black", "Yellow", "Cyan"}, 5);
    CPDF_Doc out = MNTF_NewPDF();
    std::vector<MNTF_PagePair> pairs;
    MNTF_MatchPages(a, b, pairs);
    ASSERT_EQ(MNTF_PagePairsText(pairs), "(0,2),(1,Invalid),(2,0),(Invalid,1)");
    MNTF_LayerNameSet names;
    names.SetKeepUniqueA(1);
    MNTF_UserMessages messages;
    MNTF_CreateMergeLayersOp op(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), a, b, pairs, names, out);
    ASSERT_TRUE(op.Run(nullptr));
    ASSERT_EQ(out.GetPageCount(), 4u);
    // Every separation of the result names the four pages of its printed page.
    for (unsigned i = 0; i < 4; ++i) {
        GLOB_Object info = out.GetPage(i).GetObject().Get("SeparationInfo");
        ASSERT_EQ(info.Get("Pages").Length(), 4) << i;
    }
    EXPECT_EQ(out.GetPage(1).GetObject().Get("SeparationInfo").GetName("DeviceColorant"), "Magenta");
    EXPECT_EQ(out.GetPage(3).GetObject().Get("SeparationInfo").GetName("DeviceColorant"), "Yellow");
    // Page 0 pairs two boxes 5 points apart: each is unique to its input.
    std::map<int, int> codes;
    for (const MNTF_UserMessage& m : messages.Messages())
        if (m.page == 0) ++codes[m.code];
    EXPECT_EQ(codes[1566015], 2);
    std::string path = folder.File("separated.pdf");
    out.SaveAs(GFIL_CreateFileSpec(path), 5);
    out.Close();
    EXPECT_EQ(MNTF_Run("qpdf --check '" + path + "'"), 0);
}


// A document of printed pages: a count n > 0 is a printed page separated
// into n pages (inks named after the page), 0 a page of its own.
CPDF_Doc PrintedPages(const std::vector<int>& layout) {
    CPDF_Doc doc = MNTF_NewPDF();
    int index = 0;
    for (int n : layout) {
        GLOB_Object pages = doc.NewArray(0, true);
        for (int i = 0; i < std::max(n, 1); ++i, ++index) {
            CPDF_Page page = doc.CreatePage(index, GRPH_Rect(0, 0, 100, 100));
            if (n == 0) continue;
            pages.Insert(pages.Length(), page.GetObject());
            GLOB_Object info = doc.NewDict(2, false);
            info.PutKey("Pages", pages);
            info.PutName("DeviceColorant", "Ink" + std::to_string(index));
            page.GetObject().PutKey("SeparationInfo", info);
        }
    }
    return doc;
}

// What each page of the result says of its printed page: "-" nothing, else
// its ink and the result's pages its set lists.
std::vector<std::string> SetsOf(const CPDF_Doc& result) {
    std::vector<std::string> sets;
    for (unsigned k = 0; k < result.GetPageCount(); ++k) {
        GLOB_Object info = result.GetPage(k).GetObject().Get("SeparationInfo");
        if (info.IsNullHandle() || info.GetType() != GLOB_TypeDict) {
            sets.push_back("-");
            continue;
        }
        std::string text = info.Known("DeviceColorant") ? info.GetName("DeviceColorant") : "?";
        GLOB_Object pages = info.Get("Pages");
        for (int i = 0; pages.GetType() == GLOB_TypeArray && i < pages.Length(); ++i)
            for (unsigned j = 0; j < result.GetPageCount(); ++j)
                if (pages.GetAt(i) == result.GetPage(j).GetObject()) text += " " + std::to_string(j);
        sets.push_back(text);
    }
    return sets;
}

// Each page of the merged result is told which printed page it belongs to:
// a pair joins the separation set of A that holds its page of A, and the
// set at the same position in B's printed pages that holds its page of B;
// a page of its own in A has separation information of an earlier state
// taken off. Long documents must not take the square of their pages.
TEST(MNTF_SeparatedMergeTest, ResultPagesAreToldTheirSetsInOnePass) {
    MNTF_StartHost();
    struct Case {
        const char* name;
        std::vector<int> a, b;
        std::vector<MNTF_PagePair> pairs;
        std::vector<std::string> expected;
    };
    const MNTF_PagePair none(MNTF_InvalidPage, MNTF_InvalidPage);
    const std::vector<Case> cases = {
        {"single pages", {0, 0, 0}, {0, 0, 0}, {{0, 0}, {1, 1}, {2, 2}}, {"-", "-", "-"}},
        {"one set, inks paired across", {3}, {3}, {{0, 2}, {1, MNTF_InvalidPage}, {2, 0}, {MNTF_InvalidPage, 1}},
         {"Ink0 0 1 2 3", "Ink1 0 1 2 3", "Ink2 0 1 2 3", "Ink1 0 1 2 3"}},
        {"sets between single pages", {0, 2, 0, 2}, {0, 2, 0, 2},
         {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}},
         {"-", "Ink1 1 2", "Ink2 1 2", "-", "Ink4 4 5", "Ink5 4 5"}},
        // A page of B alone is no page of A's: what it had stays.
        {"a page of B alone", {0}, {0, 0}, {{0, 0}, {MNTF_InvalidPage, 1}}, {"-", "Stale"}},
        // More pairs than pages of the result: the pairs beyond are left out.
        {"pairs beyond the result", {2}, {2}, {{0, 0}, {1, 1}, none}, {"Ink0 0 1", "Ink1 0 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPDF_Doc a = PrintedPages(c.a), b = PrintedPages(c.b);
        CPDF_Doc result = PrintedPages(std::vector<int>(c.expected.size(), 0));
        // Every page of the result starts with a stale set of its own.
        for (unsigned k = 0; k < result.GetPageCount(); ++k) {
            GLOB_Object info = result.NewDict(1, false);
            info.PutName("DeviceColorant", "Stale");
            result.GetPage(k).GetObject().PutKey("SeparationInfo", info);
        }
        MNTF_RebuildSeparationInfo(a, b, c.pairs, result);
        EXPECT_EQ(SetsOf(result), c.expected);
    }

    // 3,000 single pages and 3,000 pages in sets of four, paired one to one:
    // each page told once, in a few steps a pair (a pass over the pairs for
    // each printed page took millions of steps).
    for (int n : {0, 4}) {
        std::vector<int> layout(n == 0 ? 3000 : 750, n);
        CPDF_Doc a = PrintedPages(layout), b = PrintedPages(layout), result = PrintedPages(std::vector<int>(3000, 0));
        std::vector<MNTF_PagePair> pairs;
        for (int k = 0; k < 3000; ++k) pairs.emplace_back(k, k);
        const std::size_t before = MNTF_CountSeparationInfoSteps();
        MNTF_RebuildSeparationInfo(a, b, pairs, result);
        EXPECT_LE(MNTF_CountSeparationInfoSteps() - before, 10u * pairs.size()) << n;
        GLOB_Object last = result.GetPage(2999).GetObject().Get("SeparationInfo");
        if (n == 0) {
            EXPECT_NE(last.GetType(), GLOB_TypeDict);
        } else {
            ASSERT_EQ(last.GetType(), GLOB_TypeDict);
            EXPECT_EQ(last.Get("Pages").Length(), 4);
            EXPECT_EQ(last.GetName("DeviceColorant"), "Ink2999");
        }
    }
}

}  // namespace
