// The merge output of merged documents, run headless through the substitute
// host: two Ghostscript pages are merged into layers with the merge-layers
// operation, then the output operation keeps the Output layers only. Files
// are checked with qpdf and rendered with poppler.
#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "COSF/COSF_PDFL_Impl.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_ObjectType.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_MergeOpFactory.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF_TestUtil.h"
#include "../../../trapperlib/tests/TENG/TENG_TestSeparations.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_PageTrapInfo.h"

namespace {

class MNTF_MergeOutputOpTest : public ::testing::Test {
protected:
    void SetUp() override { MNTF_StartHost(); }

    static MNTF_MergeOpFactory Factory() {
        return MNTF_MergeOpFactory(GLOB_Object(), GLOB_Object(), GLOB_Object(), FONT_ResourceContext());
    }

    static std::string Input(const std::string& name) {
        return name.find('/') == std::string::npos ? MNTF_TestData(name) : name;
    }

    // Merges the two files into layers through the factory; the merged file.
    std::string Merge(const std::string& a, const std::string& b, int keepUniqueA, const std::string& name) {
        const std::string pathA = Input(a), pathB = Input(b);
        CPDF_Doc docA = MNTF_OpenPDF(pathA), docB = MNTF_OpenPDF(pathB), out = MNTF_NewPDF();
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(docA, docB, pairs);
        MNTF_LayerNameSet names;
        const char* texts[12] = {"Input A",          "Input B",          "Output",
                                 "Output from A",    "Output from B",    "Output from Common",
                                 "Output Traps",     "Discarded",        "Discarded from A",
                                 "Discarded from B", "Discarded from Common", "Discarded Traps"};
        for (int i = 0; i < 12; ++i) names.SetName(i, texts[i]);
        names.SetInputFileSpec(1, GFIL_CreateFileSpec(pathA));
        names.SetInputFileSpec(2, GFIL_CreateFileSpec(pathB));
        names.SetKeepUniqueA(keepUniqueA);
        std::vector<GNRC_Operation> ops = Factory().CreateMergeLayersOp(docA, docB, names, pairs, out);
        EXPECT_EQ(ops.size(), 1u);
        EXPECT_TRUE(ops[0].Run());
        const std::string path = m_folder.File(name);
        out.SaveAs(GFIL_CreateFileSpec(path), 5);
        out.Close();
        docA.Close();
        docB.Close();
        return path;
    }

    struct OutputResult {
        std::string path;
        bool completed = false;
        // Per page: code -> the value parameters.
        std::map<int, std::map<int, std::vector<std::string>>> byPage;
    };

    OutputResult Output(const std::string& merged, bool traps, const std::string& name) {
        OutputResult r;
        CPDF_Doc doc = MNTF_OpenPDF(merged), out = MNTF_NewPDF();
        MNTF_UserMessages messages;
        std::vector<GNRC_Operation> ops = Factory().CreateMergeOutputOp(doc, traps, traps, out);
        EXPECT_EQ(ops.size(), 1u);
        r.completed = ops[0].Run();
        for (const MNTF_UserMessage& m : messages.Messages()) {
            std::string value;
            for (std::size_t i = 1; i < m.parameters.size(); ++i) value += GLIB_ToNarrow(m.parameters[i]);
            r.byPage[m.page][m.code].push_back(value);
        }
        r.path = m_folder.File(name);
        out.SaveAs(GFIL_CreateFileSpec(r.path), 5);
        out.Close();
        doc.Close();
        return r;
    }

    static int CountTraps(const std::string& path, unsigned page) {
        CPDF_Doc doc = MNTF_OpenPDF(path);
        int traps = 0;
        {
            CPDE_ElementParser parser(doc.GetPage(page), CPDF_ContentParser::kAll);
            while (parser.ParseNext())
                if (TPDF_IsTrapElement(parser.Current())) ++traps;
        }
        doc.Close();
        return traps;
    }

    // The decoded content of the first page.
    static std::string PageContent(const std::string& path) {
        CPDF_Doc doc = MNTF_OpenPDF(path);
        std::string bytes;
        const GLOB_Object contents = doc.GetPage(0).GetContents();
        if (contents.GetType() == GLOB_TypeStream) bytes = contents.GetStreamData().ReadDecoded();
        for (int i = 0; contents.GetType() == GLOB_TypeArray && i < contents.Length(); ++i)
            bytes += contents.GetAt(i).GetStreamData().ReadDecoded();
        doc.Close();
        return bytes;
    }

    static MNTF_FontPrograms ReachedFontPrograms(const std::string& path) {
        CPDF_Doc doc = MNTF_OpenPDF(path);
        MNTF_FontPrograms r = MNTF_ReachedFontPrograms(doc);
        doc.Close();
        return r;
    }

    MNTF_TempFolder m_folder;
};

// Reordered boxes: A's copy of the moved box is discarded, B's kept. The
// output shows B's page, and no layer of the merge remains.
TEST_F(MNTF_MergeOutputOpTest, OutputKeepsOnlyTheOutputLayers) {
    const std::string merged = Merge("reorder_a.pdf", "reorder_b.pdf", 0, "merged.pdf");
    OutputResult r = Output(merged, false, "output.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    CPDF_Doc out = MNTF_OpenPDF(r.path);
    EXPECT_EQ(out.GetPageCount(), 1u);
    EXPECT_FALSE(MNTF_MergeLayers(out).IsMergeDocument());
    const std::string content = out.GetPage(0).GetContentStream().ReadDecoded();
    EXPECT_EQ(content.find("/OC"), std::string::npos) << content;
    out.Close();
    const std::string scratch = m_folder.File("r");
    MNTF_Bitmap b = MNTF_Render(MNTF_TestData("reorder_b.pdf"), 1, scratch + "b");
    ASSERT_FALSE(b.pixels.empty());
    EXPECT_LT(MNTF_Difference(b, MNTF_Render(r.path, 1, scratch + "o")), 0.002);
    // An untrapped page reports no trap counts.
    for (int code = 1566030; code <= 1566034; ++code) EXPECT_TRUE(r.byPage[0][code].empty()) << code;
}

// An object that differs only in its overprint setting is common, and the
// output keeps the old version's element: the new version's overprint goes
// to press neither as merged nor when the new version's own objects are
// kept (the new element stands only on the layer "Input B").
TEST_F(MNTF_MergeOutputOpTest, AChangeOfOverprintAloneKeepsTheOldSettingInTheOutput) {
    for (int keepUniqueA : {0, 1}) {
        const std::string merged = Merge("overprint_only_a.pdf", "overprint_only_b.pdf", keepUniqueA, "merged.pdf");
        OutputResult r = Output(merged, false, "output.pdf");
        ASSERT_TRUE(r.completed);
        CPDF_Doc out = MNTF_OpenPDF(r.path);
        int boxes = 0, overprinted = 0;
        {
            CPDE_ElementParser parser(out.GetPage(0), CPDF_ContentParser::kAll);
            while (parser.ParseNext()) {
                const CPDE_Element& e = parser.Current();
                if (e.Type() != CPDE_PathType) continue;
                ++boxes;
                if (e.GraphicsState().GetFillOverprint()) ++overprinted;
            }
        }
        out.Close();
        EXPECT_EQ(boxes, 2) << keepUniqueA;
        EXPECT_EQ(overprinted, 0) << keepUniqueA;
    }
}

// A copy of a fixture whose catalog gets an output intent (its condition
// and a profile stream) and, with a field name, an interactive form whose
// field is the parent of a printing widget on page 1.
std::string WithCatalogEntries(MNTF_TempFolder& folder, const std::string& fixture, const std::string& condition,
                               const std::string& field, const std::string& name, bool stampFirst = false) {
    CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData(fixture), COSF_PDFL_Impl::kOpenWritable);
    GLOB_Object root = doc.GetRoot();
    if (!condition.empty()) {
        GLOB_Object profile = doc.NewStream(GLOB_StreamData("profile of " + condition), doc.ParseObject("<< /N 4 >>"));
        GLOB_Object intent = doc.ParseObject("<< /Type /OutputIntent /S /GTS_PDFX /OutputConditionIdentifier (" +
                                             condition + ") >>");
        intent.PutKey("DestOutputProfile", profile);
        GLOB_Object intents = doc.NewArray(1, false);
        intents.Insert(0, intent);
        root.PutKey("OutputIntents", intents);
    }
    if (!field.empty()) {
        CPDF_Page page = doc.GetPage(0);
        GLOB_Object parent = doc.ParseObject("<< /FT /Tx /T (" + field + ") /V (signed) >>", 1);
        GLOB_Object widget =
            doc.ParseObject("<< /Type /Annot /Subtype /Widget /Rect [10 10 60 30] /F 4 >>", 1);
        widget.PutKey("Parent", parent);
        widget.PutKey("P", page.GetObject());
        GLOB_Object kids = doc.NewArray(1, false);
        kids.Insert(0, widget);
        parent.PutKey("Kids", kids);
        GLOB_Object annots = doc.NewArray(2, false);
        if (stampFirst) {
            // A printing stamp before the widget, which the merge takes off
            // the page when the other version prints no such stamp.
            GLOB_Object stamp = doc.ParseObject("<< /Type /Annot /Subtype /Stamp /F 4 /Rect [10 40 60 60] >>", 1);
            GLOB_Object ap = doc.NewDict(1, false);
            ap.PutKey("N", doc.NewStream(GLOB_StreamData(std::string("0 0 50 20 re f")),
                                         doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 50 20] >>")));
            stamp.PutKey("AP", ap);
            stamp.PutKey("P", page.GetObject());
            annots.Insert(0, stamp);
        }
        annots.Insert(annots.Length(), widget);
        page.GetObject().PutKey("Annots", annots);
        GLOB_Object fields = doc.NewArray(1, false);
        fields.Insert(0, parent);
        GLOB_Object form = doc.ParseObject("<< /DA (/Helv 0 Tf 0 g) >>", 1);
        form.PutKey("Fields", fields);
        root.PutKey("AcroForm", form);
    }
    const std::string path = folder.File(name);
    doc.SaveAs(GFIL_CreateFileSpec(path), 5);
    doc.Close();
    return path;
}

// The output condition named by a document's output intent ("" without one).
std::string OutputCondition(const CPDF_Doc& doc) {
    const GLOB_Object intents = doc.GetRoot().Get("OutputIntents");
    if (intents.IsNullHandle() || intents.GetType() != GLOB_TypeArray || intents.Length() != 1) return "";
    const GLOB_Object intent = intents.GetAt(0);
    const GLOB_Object profile = intent.Get("DestOutputProfile");
    const std::string data = profile.GetType() == GLOB_TypeStream ? profile.GetStreamData().ReadDecoded() : "";
    const std::string condition = intent.Get("OutputConditionIdentifier").GetString();
    return data == "profile of " + condition ? condition : "(profile lost) " + condition;
}

// The name of the field that is the parent of page 1's widget, when the
// catalog's form lists that very field ("" otherwise).
std::string FormFieldOfWidget(const CPDF_Doc& doc) {
    const GLOB_Object form = doc.GetRoot().Get("AcroForm");
    const GLOB_Object annots = doc.GetPage(0).GetObject().Get("Annots");
    if (form.IsNullHandle() || form.GetType() != GLOB_TypeDict || annots.IsNullHandle() ||
        annots.GetType() != GLOB_TypeArray)
        return "";
    const GLOB_Object fields = form.Get("Fields");
    for (int i = 0; i < annots.Length(); ++i) {
        const GLOB_Object parent = annots.GetAt(i).Get("Parent");
        if (parent.IsNullHandle() || parent.GetType() != GLOB_TypeDict) continue;
        for (int k = 0; k < fields.Length(); ++k)
            if (fields.GetAt(k).GetObjectID() == parent.GetObjectID()) return parent.Get("T").GetString();
    }
    return "";
}

// The job's output intents (a PDF/X output condition and its profile) and
// its form are catalog entries: the merged document and the output keep
// them as the version whose pages they carry has them (the new one's, else
// the old one's output intents), the form's field still the parent of the
// widget on the page.
TEST_F(MNTF_MergeOutputOpTest, OutputIntentsAndTheFormGoToTheMergedDocumentAndTheOutput) {
    struct Case {
        const char* conditionA;
        const char* conditionB;
        const char* field;
        bool stampFirst;
        const char* expected;
    };
    const Case cases[] = {
        {"FOGRA39", "FOGRA51", "approval", false, "FOGRA51"},
        {"FOGRA39", "", "", false, "FOGRA39"},
        {"", "", "approval", false, ""},
        // A stamp before the widget leaves the merged page for its layers.
        {"", "", "approval", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.conditionA) + "/" + c.conditionB + (c.stampFirst ? " stamp first" : ""));
        const std::string a = WithCatalogEntries(m_folder, "text_a.pdf", c.conditionA, "", "a.pdf");
        const std::string b = WithCatalogEntries(m_folder, "text_b.pdf", c.conditionB, c.field, "b.pdf", c.stampFirst);
        const std::string merged = Merge(a, b, 0, "merged.pdf");
        OutputResult r = Output(merged, false, "output.pdf");
        ASSERT_TRUE(r.completed);
        for (const std::string& path : {merged, r.path}) {
            CPDF_Doc doc = MNTF_OpenPDF(path);
            EXPECT_EQ(OutputCondition(doc), c.expected) << path;
            EXPECT_EQ(FormFieldOfWidget(doc), c.field) << path;
            doc.Close();
        }
    }
}

// Two Ghostscript versions of a line of text ("Hello", then "Hallo"). The
// untrapped page's output writes the kept text as a whole text object, so
// the output reads back with our own parser and shows B's page.
TEST_F(MNTF_MergeOutputOpTest, TextOfAnUntrappedPageIsWrittenAsTextObjects) {
    const std::string merged = Merge("text_a.pdf", "text_b.pdf", 0, "merged.pdf");
    OutputResult r = Output(merged, false, "output.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    const MNTF_ReadBack back = MNTF_ReadEveryPage(r.path);
    EXPECT_EQ(back.code, 0) << back.error;
    EXPECT_EQ(back.texts, 1);
    const std::string scratch = m_folder.File("r");
    MNTF_Bitmap b = MNTF_Render(MNTF_TestData("text_b.pdf"), 1, scratch + "b");
    ASSERT_FALSE(b.pixels.empty());
    EXPECT_LT(MNTF_Difference(b, MNTF_Render(r.path, 1, scratch + "o")), 0.002);
}

// A trapped page with a spot colour, merged with itself. Whether the traps
// are applied as shown or rebuilt, the output carries nothing of the merge:
// no layer group or membership in the page's resources, no optional content
// in the catalog, and none of the merge's page keys.
TEST_F(MNTF_MergeOutputOpTest, OutputOfATrappedPageCarriesNoMergeStructure) {
    const std::string merged = Merge("trapped_spot.pdf", "trapped_spot.pdf", 1, "merged.pdf");
    for (bool retrap : {false, true}) {
        SCOPED_TRACE(retrap ? "re-trapped" : "as shown");
        OutputResult r = Output(merged, retrap, retrap ? "retrap.pdf" : "shown.pdf");
        ASSERT_TRUE(r.completed);
        EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
        const MNTF_ReadBack back = MNTF_ReadEveryPage(r.path);
        EXPECT_EQ(back.code, 0) << back.error;
        CPDF_Doc out = MNTF_OpenPDF(r.path);
        EXPECT_FALSE(MNTF_MergeLayers(out).IsMergeDocument());
        EXPECT_FALSE(out.GetRoot().Known("OCProperties"));
        ASSERT_EQ(out.GetPageCount(), 1u);
        CPDF_Page page = out.GetPage(0);
        for (const char* key : {"VORN_PageAColorants", "VORN_PageBColorants"})
            EXPECT_FALSE(page.GetObject().Known(key)) << key;
        const GLOB_Object properties = page.GetResources().GetObject().Get("Properties");
        if (!properties.IsNullHandle() && properties.GetType() == GLOB_TypeDict) {
            GLOB_KeyList keys;
            properties.GetKeys(keys);
            for (const std::string& key : keys) {
                const std::string type = properties.Get(key).GetName("Type", "");
                EXPECT_TRUE(type != "OCG" && type != "OCMD") << key << " " << type;
            }
        }
        const std::string content = page.GetContentStream().ReadDecoded();
        EXPECT_EQ(content.find("/OC"), std::string::npos) << content;
        out.Close();
        if (retrap) continue;
        // What the page paints, its spot colour included, is unchanged.
        const std::string scratch = m_folder.File("r");
        MNTF_Bitmap in = MNTF_Render(MNTF_TestData("trapped_spot.pdf"), 1, scratch + "i");
        ASSERT_FALSE(in.pixels.empty());
        EXPECT_LT(MNTF_Difference(in, MNTF_Render(r.path, 1, scratch + "o")), 0.002);
    }
}

// The output as shown of a trapped page draws a tiling pattern cell by cell:
// each cell on the pattern's lattice in the page's space (the pattern has no
// matrix, so cells start at multiples of its step, 20), clipped to the
// filled rectangle, and every cell the rectangle reaches drawn once.
TEST_F(MNTF_MergeOutputOpTest, ATrappedPagesPatternIsWrittenOnItsLattice) {
    const std::string merged = Merge("trapped_pattern.pdf", "trapped_pattern.pdf", 1, "merged.pdf");
    OutputResult r = Output(merged, false, "shown.pdf");
    ASSERT_TRUE(r.completed);
    const std::string content = PageContent(r.path);
    // One cell: its clip, then the cell's space put at its corner.
    const std::regex cell(R"((-?[0-9.]+) (-?[0-9.]+) 20 20 re\s+W\s+n\s+1 0 0 1 (-?[0-9.]+) (-?[0-9.]+) cm)");
    std::set<std::pair<int, int>> cells;
    for (std::sregex_iterator it(content.begin(), content.end(), cell), end; it != end; ++it) {
        const double x = std::stod((*it)[1]), y = std::stod((*it)[2]);
        EXPECT_EQ(std::stod((*it)[3]), x);
        EXPECT_EQ(std::stod((*it)[4]), y);
        EXPECT_EQ(std::fmod(x, 20.0), 0.0) << x;
        EXPECT_EQ(std::fmod(y, 20.0), 0.0) << y;
        EXPECT_TRUE(cells.emplace(static_cast<int>(x), static_cast<int>(y)).second) << "drawn twice: " << x << " " << y;
    }
    // The fill 72 600 300 150 reaches the cells from x 60 to 360 and from
    // y 600 to 740.
    std::set<std::pair<int, int>> expected;
    for (int x = 60; x <= 360; x += 20)
        for (int y = 600; y <= 740; y += 20) expected.emplace(x, y);
    EXPECT_EQ(cells, expected);
}

// A page whose every object went to the Discarded layers comes out empty:
// the content the page copy brought along (all layers) never stays.
TEST_F(MNTF_MergeOutputOpTest, DiscardedContentNeverReachesAnUntrappedOutputPage) {
    const std::string empty = m_folder.File("empty_b.pdf");
    {
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData("reorder_b.pdf"), COSF_PDFL_Impl::kOpenWritable);
        doc.GetPage(0).GetObject().Remove("Contents");
        doc.SaveAs(GFIL_CreateFileSpec(empty), 5);
        doc.Close();
    }
    const std::string merged = Merge("reorder_a.pdf", empty, 0, "merged.pdf");
    OutputResult r = Output(merged, false, "output.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    CPDF_Doc out = MNTF_OpenPDF(r.path);
    ASSERT_EQ(out.GetPageCount(), 1u);
    EXPECT_FALSE(MNTF_PageHasTrapInfo(out.GetPage(0)));
    const std::string content = out.GetPage(0).GetContentStream().ReadDecoded();
    EXPECT_EQ(content.find(" re"), std::string::npos) << content;
    out.Close();
    MNTF_Bitmap page = MNTF_Render(r.path, 1, m_folder.File("o"));
    ASSERT_FALSE(page.pixels.empty());
    for (unsigned char p : page.pixels) ASSERT_EQ(p, 255);
}

// The trapped pages: with the traps applied as shown, the two traps of the
// Output Traps layer are kept and reported as preserved. With re-trapping
// asked for, the trap of border 1 | 2 is rebuilt; objects 1 and 3 do not
// touch, so their trap cannot be rebuilt: it stays in place and is reported
// as not rebuilt, never as preserved. Without the trap engine's shapes
// neither trap is rebuilt and both stay.
TEST_F(MNTF_MergeOutputOpTest, TrapsAreReportedAsTheyCameOut) {
    const std::string merged = Merge("traps_a.pdf", "traps_b.pdf", 1, "merged.pdf");
    const std::string scratch = m_folder.File("r");
    MNTF_Bitmap b = MNTF_Render(MNTF_TestData("traps_b.pdf"), 1, scratch + "b");

    OutputResult shown = Output(merged, false, "shown.pdf");
    ASSERT_TRUE(shown.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + shown.path + "'"), 0);
    EXPECT_EQ(shown.byPage[0][1566030], (std::vector<std::string>{"2"}));
    EXPECT_TRUE(shown.byPage[0][MNTF_kTrapsNotRebuilt].empty());
    EXPECT_EQ(CountTraps(shown.path, 0), 2);
    // The page's trap marker (an annotation in the top left corner) aside,
    // the output paints B's page with its traps.
    MNTF_Bitmap s = MNTF_Render(shown.path, 1, scratch + "s");
    ASSERT_EQ(s.pixels.size(), b.pixels.size());
    for (int y = 0; y <= 20; ++y)
        for (int x = 0; x <= 20; ++x) s.pixels[static_cast<std::size_t>(y * s.width + x)] = b.At(x, y);
    EXPECT_LT(MNTF_Difference(b, s), 0.002);

    OutputResult retrap = Output(merged, true, "retrap.pdf");
    ASSERT_TRUE(retrap.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + retrap.path + "'"), 0);
    EXPECT_TRUE(retrap.byPage[0][1566031].empty());
    EXPECT_TRUE(retrap.byPage[0][1566032].empty());
    EXPECT_TRUE(retrap.byPage[0][1566034].empty());
    if (retrap.byPage[0][1566030].empty()) {
        // The engine could rebuild neither.
        EXPECT_EQ(retrap.byPage[0][MNTF_kTrapsNotRebuilt], (std::vector<std::string>{"2"}));
    } else {
        EXPECT_EQ(retrap.byPage[0][1566030], (std::vector<std::string>{"1"}));
        EXPECT_EQ(retrap.byPage[0][MNTF_kTrapsNotRebuilt], (std::vector<std::string>{"1"}));
    }
    EXPECT_EQ(CountTraps(retrap.path, 0), 2);
    CPDF_Doc out = MNTF_OpenPDF(retrap.path);
    EXPECT_TRUE(TPDF_PageTrapInfo(out.GetPage(0)).HasTraps());
    out.Close();
}

// B adds a yellow object abutting the cyan one. The output adjusts the kept
// trap of border 1 | 2 and traps the new border 1 | 3; only the Output
// layers remain, the file passes qpdf, and Ghostscript's separations show
// both traps: both inks along each border, about the set width (0.25 pt)
// across.
TEST_F(MNTF_MergeOutputOpTest, NewBordersAreTrappedAndKeptTrapsRebuilt) {
    const std::string merged = Merge("newborder_a.pdf", "newborder_b.pdf", 1, "merged.pdf");
    OutputResult r = Output(merged, true, "output.pdf");
    ASSERT_TRUE(r.completed);
    ASSERT_TRUE(r.byPage[0][MNTF_kNewBordersNotTrapped].empty());
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    EXPECT_EQ(r.byPage[0][1566030], (std::vector<std::string>{"1"}));
    EXPECT_EQ(r.byPage[0][1566034], (std::vector<std::string>{"1"}));
    for (int code : {1566031, 1566032, MNTF_kTrapsNotRebuilt}) EXPECT_TRUE(r.byPage[0][code].empty()) << code;
    EXPECT_EQ(CountTraps(r.path, 0), 2);
    {
        CPDF_Doc out = MNTF_OpenPDF(r.path);
        EXPECT_FALSE(MNTF_MergeLayers(out).IsMergeDocument());
        EXPECT_TRUE(TPDF_PageTrapInfo(out.GetPage(0)).HasTraps());
        const std::string content = out.GetPage(0).GetContentStream().ReadDecoded();
        EXPECT_EQ(content.find("/OC"), std::string::npos);
        out.Close();
    }
    if (!TENG_HaveGhostscript()) GTEST_SKIP() << "no Ghostscript for the separations";
    const double dpi = 600;
    std::map<std::string, TENG_SepImage> seps;
    ASSERT_TRUE(TENG_RenderSeparations(r.path, 1, dpi, 200, m_folder.File("sep"), {"Cyan", "Magenta", "Yellow"},
                                       seps));
    const TENG_SepImage& cyan = seps["Cyan"];
    // Pixels across a border (a row or a column through a point) where both
    // inks are painted.
    auto both = [&](const TENG_SepImage& other, double x, double y, bool across) {
        int n = 0;
        const int cx = static_cast<int>(x * dpi / 72), cy = static_cast<int>((200 - y) * dpi / 72);
        for (int d = -30; d <= 30; ++d) {
            const int px = across ? cx + d : cx, py = across ? cy : cy + d;
            if (cyan.InkAt(px, py) > 0 && other.InkAt(px, py) > 0) ++n;
        }
        return n;
    };
    const double widthPixels = 0.25 * dpi / 72;
    for (double y : {30.0, 60.0, 90.0}) {
        const int n = both(seps["Magenta"], 100, y, true);
        EXPECT_GE(n, 1) << y;
        EXPECT_LE(n, static_cast<int>(widthPixels) + 2) << y;
    }
    for (double x : {30.0, 60.0, 90.0}) {
        const int n = both(seps["Yellow"], x, 100, false);
        EXPECT_GE(n, 1) << x;
        EXPECT_LE(n, static_cast<int>(widthPixels) + 2) << x;
    }
}

// Small black text on a trapped page is set to overprint when new borders
// are trapped, and the count is reported; applied as shown, nothing is.
TEST_F(MNTF_MergeOutputOpTest, BlackTextIsSetToOverprintAndCounted) {
    const std::string merged = Merge("overprint_b.pdf", "overprint_b.pdf", 1, "merged.pdf");
    OutputResult shown = Output(merged, false, "shown.pdf");
    ASSERT_TRUE(shown.completed);
    EXPECT_TRUE(shown.byPage[0][1566033].empty());
    OutputResult r = Output(merged, true, "output.pdf");
    ASSERT_TRUE(r.completed);
    // One count per text string set to overprint.
    ASSERT_EQ(r.byPage[0][1566033].size(), 1u);
    EXPECT_GE(std::stoi(r.byPage[0][1566033][0]), 1);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
}

// Screened objects that reach the output, and the page screen.
TEST_F(MNTF_MergeOutputOpTest, ScreensOfTheOutputAreReported) {
    const std::string merged = Merge("screens_a.pdf", "screens_b.pdf", 1, "merged.pdf");
    OutputResult r = Output(merged, false, "output.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    EXPECT_EQ(r.byPage[0][1566035], (std::vector<std::string>{"S60"}));
    // Box 1 (common), box 2 (A's, kept) and B's new box carry screens.
    EXPECT_EQ(r.byPage[0][1566036], (std::vector<std::string>{"3"}));
}

// Two separations of one printed page: the second comes out blank (its
// objects are A's alone and discarded), so it is dropped and the kept one's
// SeparationInfo lists itself only.
TEST_F(MNTF_MergeOutputOpTest, BlankSeparationsAreDroppedAndTheGroupRewritten) {
    auto separate = [&](bool emptySecond, const std::string& name) {
        const std::string path = m_folder.File(name);
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData("composite_a.pdf"), COSF_PDFL_Impl::kOpenWritable);
        GLOB_Object pages = doc.NewArray(2);
        pages.Insert(0, doc.GetPage(0).GetObject());
        pages.Insert(1, doc.GetPage(1).GetObject());
        const char* inks[2] = {"Cyan", "Magenta"};
        for (unsigned i = 0; i < 2; ++i) {
            GLOB_Object info = doc.NewDict(2, true);
            info.PutKey("Pages", pages);
            info.PutName("DeviceColorant", inks[i]);
            doc.GetPage(i).GetObject().PutKey("SeparationInfo", info);
        }
        if (emptySecond) doc.GetPage(1).GetObject().Remove("Contents");
        doc.SaveAs(GFIL_CreateFileSpec(path), 5);
        doc.Close();
        return path;
    };
    const std::string merged = Merge(separate(false, "a.pdf"), separate(true, "b.pdf"), 0, "merged.pdf");
    OutputResult r = Output(merged, false, "output.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    CPDF_Doc out = MNTF_OpenPDF(r.path);
    ASSERT_EQ(out.GetPageCount(), 1u);
    GLOB_Object info = out.GetPage(0).GetObject().Get("SeparationInfo");
    ASSERT_EQ(info.GetType(), GLOB_TypeDict);
    EXPECT_EQ(info.GetName("DeviceColorant"), "Cyan");
    ASSERT_EQ(info.Get("Pages").Length(), 1);
    EXPECT_EQ(info.Get("Pages").GetAt(0).GetObjectID(), out.GetPage(0).GetObject().GetObjectID());
    out.Close();
}

// Real pairs made by other programs: two versions of a Ghostscript job (a
// trapped page of boxes, a spot colour, a dashed stroke, an image and text,
// and an untrapped page of text), the same pair drawn again by cairo, and two
// versions of a pdfTeX page that says it has traps. Each is merged, keeping
// B's objects only, and its output made as shown and with traps adjusted and
// new borders trapped: every output passes qpdf, every page reads back with
// our own parser and shows B's page (with traps along its borders only).
TEST_F(MNTF_MergeOutputOpTest, RealPairsMergeIntoOutputsThatReadBack) {
    const struct Pair {
        const char* a;
        const char* b;
        unsigned pages;
        bool firstPageTrapped;
    } pairs[] = {
        {"real_gs_a.pdf", "real_gs_b.pdf", 2, true},
        {"real_cairo_a.pdf", "real_cairo_b.pdf", 2, false},
        {"real_tex_a.pdf", "real_tex_b.pdf", 1, true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.a);
        const std::string merged = Merge(p.a, p.b, 0, "merged.pdf");
        const MNTF_ReadBack layered = MNTF_ReadEveryPage(merged);
        EXPECT_EQ(layered.code, 0) << layered.error;
        for (bool retrap : {false, true}) {
            SCOPED_TRACE(retrap ? "traps adjusted, new borders trapped" : "as shown");
            OutputResult r = Output(merged, retrap, "output.pdf");
            ASSERT_TRUE(r.completed);
            // The new borders of a trapped page get traps.
            EXPECT_TRUE(r.byPage[0][MNTF_kNewBordersNotTrapped].empty());
            EXPECT_EQ(!r.byPage[0][1566034].empty(), retrap && p.firstPageTrapped);
            EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
            const MNTF_ReadBack back = MNTF_ReadEveryPage(r.path);
            EXPECT_EQ(back.code, 0) << back.error;
            EXPECT_GT(back.texts, 0);
            CPDF_Doc out = MNTF_OpenPDF(r.path);
            EXPECT_EQ(out.GetPageCount(), p.pages);
            EXPECT_FALSE(MNTF_MergeLayers(out).IsMergeDocument());
            out.Close();
            // A's own objects were discarded: each page shows B's, but for
            // the trap marker in the top left corner and the new traps.
            for (unsigned page = 1; page <= p.pages; ++page) {
                const std::string scratch = m_folder.File("r" + std::to_string(page));
                const MNTF_Bitmap b = MNTF_Render(MNTF_TestData(p.b), static_cast<int>(page), scratch + "b");
                MNTF_Bitmap o = MNTF_Render(r.path, static_cast<int>(page), scratch + "o");
                ASSERT_EQ(o.pixels.size(), b.pixels.size());
                ASSERT_FALSE(o.pixels.empty());
                for (int y = 0; y <= 20; ++y)
                    for (int x = 0; x <= 20; ++x) o.pixels[static_cast<std::size_t>(y * o.width + x)] = b.At(x, y);
                if (retrap)
                    EXPECT_LT(MNTF_DifferenceAwayFromEdges(b, o, 2), 0.0001) << page;
                else
                    EXPECT_LT(MNTF_Difference(b, o), 0.002) << page;
            }
        }
    }
}

// Every page of both inputs sets its text in the same two embedded fonts. The
// merged document holds each input's font programs once, not once per page,
// and so does every output of it; the output still shows B's pages.
TEST_F(MNTF_MergeOutputOpTest, FontsUsedOnEveryPageAreWrittenOnce) {
    const MNTF_FontPrograms a = ReachedFontPrograms(MNTF_TestData("shared_fonts_a.pdf"));
    const MNTF_FontPrograms b = ReachedFontPrograms(MNTF_TestData("shared_fonts_b.pdf"));
    ASSERT_EQ(a.objects.size(), 2u);
    ASSERT_EQ(b.objects.size(), 2u);
    const std::string merged = Merge("shared_fonts_a.pdf", "shared_fonts_b.pdf", 0, "merged.pdf");
    const MNTF_FontPrograms layered = ReachedFontPrograms(merged);
    EXPECT_LE(layered.objects.size(), a.objects.size() + b.objects.size());
    EXPECT_EQ(layered.duplicates, 0);
    for (bool retrap : {false, true}) {
        SCOPED_TRACE(retrap ? "traps adjusted, new borders trapped" : "as shown");
        OutputResult r = Output(merged, retrap, "output.pdf");
        ASSERT_TRUE(r.completed);
        const MNTF_FontPrograms output = ReachedFontPrograms(r.path);
        EXPECT_GE(output.objects.size(), 2u);
        EXPECT_LE(output.objects.size(), a.objects.size() + b.objects.size());
        EXPECT_EQ(output.duplicates, 0);
        for (int page = 1; page <= 6; page += 5) {
            const std::string scratch = m_folder.File("r" + std::to_string(page));
            const MNTF_Bitmap want = MNTF_Render(MNTF_TestData("shared_fonts_b.pdf"), page, scratch + "b");
            ASSERT_FALSE(want.pixels.empty());
            EXPECT_LT(MNTF_Difference(want, MNTF_Render(r.path, page, scratch + "o")), 0.002) << page;
        }
    }
}

// Pairs whose versions differ only in what is hard to see in their objects:
// a mesh's vertices, a patch's colours, a mesh moved by the matrix before
// sh, an image's palette or soft mask; a JPEG 2000 image without depth and
// colour space in its dictionary; and content in a layer that is off when
// the document opens. The output shows the new version as a reader shows it.
TEST_F(MNTF_MergeOutputOpTest, OutputsShowTheNewVersionOfMeshesImagesAndHiddenLayers) {
    const struct Pair {
        const char* a;
        const char* b;
        bool differ;  // whether the two versions look different at all
    } pairs[] = {
        {"mesh_type4_a.pdf", "mesh_type4_b.pdf", true},     {"mesh_type6_a.pdf", "mesh_type6_b.pdf", true},
        {"mesh_type7_a.pdf", "mesh_type7_b.pdf", true},     {"image_palette_a.pdf", "image_palette_b.pdf", true},
        {"image_smask_a.pdf", "image_smask_b.pdf", true},   {"jpx_a.pdf", "jpx_b.pdf", false},
        {"hidden_layer_old.pdf", "hidden_layer_new.pdf", true},
    };
    for (const Pair& p : pairs) {
        SCOPED_TRACE(p.b);
        const std::string scratch = m_folder.File("r");
        const MNTF_Bitmap a = MNTF_Render(MNTF_TestData(p.a), 1, scratch + "a");
        const MNTF_Bitmap b = MNTF_Render(MNTF_TestData(p.b), 1, scratch + "b");
        ASSERT_FALSE(b.pixels.empty());
        EXPECT_EQ(MNTF_Difference(a, b) > 0.002, p.differ);
        const std::string merged = Merge(p.a, p.b, 0, "merged.pdf");
        OutputResult r = Output(merged, false, "output.pdf");
        ASSERT_TRUE(r.completed);
        EXPECT_LT(MNTF_Difference(b, MNTF_Render(r.path, 1, scratch + "o")), 0.002);
    }
    // The layer that is off prints nowhere: its words are in no output,
    // also when the old version's own objects are kept.
    const std::string merged = Merge("hidden_layer_old.pdf", "hidden_layer_new.pdf", 1, "merged.pdf");
    OutputResult r = Output(merged, false, "output.pdf");
    ASSERT_TRUE(r.completed);
    const std::string text = "pdftotext '" + r.path + "' - | grep -q ";
    EXPECT_EQ(MNTF_Run(text + "Visible"), 0);
    EXPECT_NE(MNTF_Run(text + "HIDDEN"), 0);
}

// A page marked as trapped that holds a JPEG 2000 image is trapped again:
// the image, whose data no filter here decodes, counts as a middle tone of
// its size.
TEST_F(MNTF_MergeOutputOpTest, AJpegTwoThousandImageIsTrappedAsAMiddleTone) {
    std::string trapped[2];
    for (int i = 0; i < 2; ++i) {
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData(i == 0 ? "jpx_a.pdf" : "jpx_b.pdf"));
        CPDF_Page page = doc.GetPage(0);
        page.GetObject().PutKey("VORN_Tools", doc.ParseObject("<< /HasTraps true >>"));
        if (i == 1)  // a yellow box over the image's lower left corner
            page.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(
                page.GetContentStream().ReadDecoded() + "\nq 0 0 1 0 k 30 50 30 30 re f Q\n"), doc.NewDict(0, false)));
        trapped[i] = m_folder.File(i == 0 ? "trapped_a.pdf" : "trapped_b.pdf");
        doc.SaveAs(GFIL_CreateFileSpec(trapped[i]), 5);
        doc.Close();
    }
    const std::string merged = Merge(trapped[0], trapped[1], 0, "merged.pdf");
    OutputResult r = Output(merged, true, "output.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_GT(CountTraps(r.path, 0), 0);
}

TEST_F(MNTF_MergeOutputOpTest, FactoryMakesEachKindAndRefusesABadIndex) {
    MNTF_MergeOpFactory factory = Factory();
    const wchar_t* titles[8] = {L"Merging Documents",
                                L"Creating Merged Output Document",
                                L"Analysing Page",
                                L"Selecting Objects",
                                L"Sending Objects To Discard Layer",
                                L"Sending Objects To Output Layer",
                                L"Changing Paint Order",
                                L"Creating Hightlight"};
    for (int kind = 0; kind < 8; ++kind) {
        EXPECT_EQ(factory.GetTitle(kind), titles[kind]);
        EXPECT_EQ(factory.GetCancelLabel(kind), L"Cancel");
    }
    EXPECT_EQ(factory.Encoding().filter.GetName(), "FlateDecode");
    EXPECT_TRUE(factory.Encoding().filterParms.IsNullHandle());

    for (int bad : {-1, 8, 1000}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(factory.SetTitle(bad, L"x", L"y"));
        EXPECT_EQ(factory.GetTitle(bad), L"");
        EXPECT_EQ(factory.GetCancelLabel(bad), L"");
    }
    for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(factory.GetTitle(kind), titles[kind]);

    EXPECT_TRUE(factory.SetTitle(1, L"Output", L"Stop"));
    CPDF_Doc merged = MNTF_NewPDF(), out = MNTF_NewPDF();
    std::vector<GNRC_Operation> ops;
    {
        MNTF_MergeOpFactory copy = factory;
        ops = copy.CreateMergeOutputOp(merged, false, false, out);
    }
    // The operation outlives the factory that made it.
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].GetShareCount(), 1u);
    EXPECT_EQ(ops[0].GetCore()->GetName(), L"Output");
    EXPECT_TRUE(ops[0].Run());
    EXPECT_EQ(out.GetPageCount(), 0u);
    std::vector<GNRC_Operation> layers =
        factory.CreateMergeLayersOp(merged, merged, MNTF_LayerNameSet(), {}, out);
    ASSERT_EQ(layers.size(), 1u);
    EXPECT_EQ(layers[0].GetShareCount(), 1u);
    EXPECT_EQ(layers[0].GetCore()->GetName(), L"Merging Documents");

    // The page operations carry the texts of their own kinds.
    CPDF_Page page = merged.CreatePage(0, GRPH_Rect(0, 0, 200, 200));
    MNTF_DisplayList list;
    MNTF_SelectionList selection;
    GLOB_StreamData highlight;
    std::vector<std::vector<GNRC_Operation>> made;
    made.push_back(factory.CreateDisplayListOp(page, merged, &list));
    made.push_back(factory.CreateSelectObjectsOp({}, list, 0, 0.5, 0.5, &selection, &highlight));
    made.push_back(factory.CreateToDiscardLayerOp({}, list, page, merged));
    made.push_back(factory.CreateToOutputLayerOp({}, list, page, merged));
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(made[i].size(), 1u);
        EXPECT_EQ(made[i][0].GetShareCount(), 1u);
        EXPECT_EQ(made[i][0].GetCore()->GetName(), titles[i + 2]);
    }
    made.clear();
    merged.Close();
    out.Close();
}

// Every output page's content carries the output's filter, whether the
// traps are adjusted (the steps then write the content several times) or the
// page is output as shown.
TEST_F(MNTF_MergeOutputOpTest, OutputContentCarriesTheOutputFilter) {
    const std::string merged = Merge("newborder_a.pdf", "newborder_b.pdf", 1, "merged.pdf");
    const struct {
        const char* filter;
        bool traps;
    } cases[] = {{"FlateDecode", true}, {"FlateDecode", false}, {"ASCIIHexDecode", true}};
    for (const auto& c : cases) {
        CPDF_Doc doc = MNTF_OpenPDF(merged), out = MNTF_NewPDF();
        MNTF_MergeOpFactory factory(out.NewName(c.filter), GLOB_Object(), GLOB_Object(), FONT_ResourceContext());
        std::vector<GNRC_Operation> ops = factory.CreateMergeOutputOp(doc, c.traps, c.traps, out);
        ASSERT_EQ(ops.size(), 1u);
        ASSERT_TRUE(ops[0].Run());
        const GLOB_Object contents = out.GetPage(0).GetContents();
        ASSERT_EQ(contents.GetType(), GLOB_TypeStream) << c.filter << " " << c.traps;
        const GLOB_Object filter = contents.GetStreamData().GetFilter();
        ASSERT_EQ(filter.GetType(), GLOB_TypeName) << c.filter << " " << c.traps;
        EXPECT_EQ(filter.GetName(), c.filter) << c.traps;
        EXPECT_FALSE(contents.GetStreamData().ReadDecoded().empty()) << c.filter << " " << c.traps;
        out.Close();
        doc.Close();
    }
}

// A filter object of the caller's is used instead of FlateDecode.
TEST_F(MNTF_MergeOutputOpTest, FactoryCopiesTheCallersFilter) {
    CPDF_Doc doc = MNTF_NewPDF();
    MNTF_MergeOpFactory factory(doc.NewName("ASCIIHexDecode"), GLOB_Object(), GLOB_Object(), FONT_ResourceContext());
    doc.Close();
    EXPECT_EQ(factory.Encoding().filter.GetName(), "ASCIIHexDecode");
}

}  // namespace

// A rich black (0.6 0.5 0.5 1 k) over the whole page with a cyan box on it,
// merged with itself and output with its traps adjusted and new borders
// trapped. A trap only adds ink: the black keeps its cyan, magenta and
// yellow everywhere, the trap round the box adds cyan to the black beside
// it, and the page edge, beyond which nothing prints, gets no trap.
// A merged page whose trapping information lacks its parameter set is
// re-trapped with the default parameters: the output completes. Sets that
// are damaged otherwise end the output with an error, never with an abort.
TEST_F(MNTF_MergeOutputOpTest, TrappingInformationWithoutItsParametersIsReadWithTheDefaults) {
    const std::string input = MNTF_TestData("rich_black_trapped.pdf");
    const std::string merged = Merge(input, input, 1, "merged.pdf");
    struct Case {
        const char* name;
        void (*edit)(GLOB_Object& info);
        bool completes;
    } cases[] = {
        {"no parameter set", [](GLOB_Object& info) { info.Get("TP").Remove("TRAPPARAMS"); }, true},
        {"a number for the set", [](GLOB_Object& info) { info.Get("TP").PutInteger("TRAPPARAMS", 7); }, false},
        {"no sets", [](GLOB_Object& info) { info.Remove("TP"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string edited = m_folder.File("edited.pdf");
        {
            CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
            GLOB_Object info = TPDF_PageTrapInfo(doc.GetPage(0)).GetToolsDict().Get("TrapInfo");
            ASSERT_EQ(info.GetType(), GLOB_TypeDict);
            c.edit(info);
            doc.SaveAs(GFIL_CreateFileSpec(edited), 5);
            doc.Close();
        }
        if (!c.completes) {
            EXPECT_THROW(Output(edited, true, "output.pdf"), GLIB_Exception);
            continue;
        }
        OutputResult r = Output(edited, true, "output.pdf");
        EXPECT_TRUE(r.completed);
        EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    }
}

TEST_F(MNTF_MergeOutputOpTest, TrapsOnARichBlackOnlyAddInk) {
    const std::string input = MNTF_TestData("rich_black_trapped.pdf");
    const std::string merged = Merge(input, input, 1, "merged.pdf");
    OutputResult r = Output(merged, true, "output.pdf");
    ASSERT_TRUE(r.completed);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
    // One new trap: the border of the box.
    EXPECT_EQ(r.byPage[0][1566034], (std::vector<std::string>{"1"}));
    EXPECT_EQ(CountTraps(r.path, 0), 1);
    if (!TENG_HaveGhostscript()) GTEST_SKIP() << "no Ghostscript for the separations";
    const double dpi = 300;
    const std::vector<std::string> inks = {"Cyan", "Magenta", "Yellow", "Black"};
    std::map<std::string, TENG_SepImage> before, after;
    ASSERT_TRUE(TENG_RenderSeparations(input, 1, dpi, 150, m_folder.File("in"), inks, before));
    ASSERT_TRUE(TENG_RenderSeparations(r.path, 1, dpi, 150, m_folder.File("out"), inks, after));
    for (const std::string& ink : inks) {
        const TENG_SepImage& a = before[ink];
        const TENG_SepImage& b = after[ink];
        ASSERT_EQ(a.width, b.width);
        ASSERT_EQ(a.height, b.height);
        // Pixels where the output has less ink than the input, or more; the
        // ink added lies along the box (50 40 100 70), not along the page edge.
        int removed = 0, added = 0, addedAway = 0;
        const double px = dpi / 72;
        for (int y = 0; y < a.height; ++y)
            for (int x = 0; x < a.width; ++x) {
                if (b.InkAt(x, y) < a.InkAt(x, y) - 2) ++removed;
                if (b.InkAt(x, y) <= a.InkAt(x, y) + 2) continue;
                ++added;
                const double dx = std::max({50 * px - x, x - 150 * px, 0.0});
                const double dy = std::max({(150 - 110) * px - y, y - (150 - 40) * px, 0.0});
                const bool inside = dx == 0 && dy == 0;
                const double fromEdge =
                    inside ? std::min({x - 50 * px, 150 * px - x, y - (150 - 110) * px, (150 - 40) * px - y})
                           : std::hypot(dx, dy);
                if (fromEdge > 3) ++addedAway;
            }
        EXPECT_EQ(removed, 0) << ink;
        EXPECT_EQ(addedAway, 0) << ink;
        // Only cyan changes: the trap spreads it into the black round the box.
        if (ink == "Cyan")
            EXPECT_GT(added, 0);
        else
            EXPECT_EQ(added, 0) << ink;
    }
}

// Pages whose colours would need colour matching, in any kind of object:
// the output with traps adjusted is still made; such a page is written as
// the output as shown writes it (its small black text is not set to
// overprint for traps it does not get), and a warning names it.
TEST_F(MNTF_MergeOutputOpTest, PagesInColoursOfNoInkAreOutputAsShown) {
    const struct Case {
        const char* name;
        const char* content;
        const char* resources;
    } cases[] = {
        {"RGB text", "BT /F1 24 Tf 0 0 1 rg 20 100 Td (Blue) Tj ET", ""},
        {"ICC-based text", "BT /F1 24 Tf /ICC cs 0 0 1 sc 20 100 Td (Blue) Tj ET", ""},
        {"Lab text", "BT /F1 24 Tf /Lab cs 50 20 -30 sc 20 100 Td (Blue) Tj ET",
         "/ColorSpace << /Lab [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-100 100 -100 100] >>] >>"},
        {"CalRGB fill", "/Cal cs 0 0 1 sc 20 20 100 60 re f",
         "/ColorSpace << /Cal [/CalRGB << /WhitePoint [0.9505 1 1.089] >>] >>"},
        {"RGB stroke", "0 0 1 RG 2 w 20 20 m 180 120 l S", ""},
        {"RGB image", "q 100 0 0 60 20 20 cm /Im Do Q", ""},
        {"RGB shading", "q 20 20 100 60 re W n /Sh sh Q",
         "/Shading << /Sh << /ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 120 0] /Function << "
         "/FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >> >> >>"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The trapped page of the RGB text, with this content and resources.
        const std::string input = m_folder.File("input.pdf");
        {
            CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData("rgb_text_trapped.pdf"), COSF_PDFL_Impl::kOpenWritable);
            CPDF_Page page = doc.GetPage(0);
            GLOB_Object resources = page.GetResources().GetObject();
            if (*k.resources) {
                const GLOB_Object parsed = doc.ParseObject(std::string("<< ") + k.resources + " >>");
                GLOB_KeyList keys;
                parsed.GetKeys(keys);
                for (const std::string& key : keys) resources.PutKey(key, parsed.Get(key));
            }
            // An ICC-based space over a stream (its profile is never read)
            // and a 2 x 1 RGB image.
            GLOB_Object iccDict = doc.NewDict(2, false);
            iccDict.PutInteger("N", 3);
            iccDict.PutName("Alternate", "DeviceRGB");
            GLOB_Object icc = doc.NewArray(2);
            icc.Insert(0, doc.NewName("ICCBased"));
            icc.Insert(1, doc.NewStream(GLOB_StreamData(std::string(128, '\0')), iccDict));
            GLOB_Object spaces = resources.Get("ColorSpace");
            if (spaces.IsNullHandle() || spaces.GetType() != GLOB_TypeDict) {
                spaces = doc.NewDict(1, false);
                resources.PutKey("ColorSpace", spaces);
            }
            spaces.PutKey("ICC", icc);
            GLOB_Object imageDict = doc.ParseObject(
                "<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB >>");
            GLOB_Object xobjects = doc.NewDict(1, false);
            xobjects.PutKey("Im", doc.NewStream(GLOB_StreamData(std::string("\xff\x00\x00\x00\x00\xff", 6)), imageDict));
            resources.PutKey("XObject", xobjects);
            const std::string content = std::string(k.content) + " BT /F1 6 Tf 0 0 0 1 k 20 170 Td (Black) Tj ET";
            page.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(content), doc.NewDict(0, false)));
            doc.SaveAs(GFIL_CreateFileSpec(input), 5);
            doc.Close();
        }
        const std::string merged = Merge(input, input, 1, "merged.pdf");
        OutputResult r = Output(merged, true, "output.pdf");
        ASSERT_TRUE(r.completed);
        EXPECT_EQ(r.byPage[0][MNTF_kPageNotTrapped].size(), 1u);
        EXPECT_TRUE(r.byPage[0][1566033].empty());
        EXPECT_EQ(MNTF_Run("qpdf --check '" + r.path + "'"), 0);
        OutputResult shown = Output(merged, false, "shown.pdf");
        ASSERT_TRUE(shown.completed);
        EXPECT_EQ(PageContent(r.path), PageContent(shown.path));
        const std::string scratch = m_folder.File("r");
        const MNTF_Bitmap in = MNTF_Render(input, 1, scratch + "i");
        MNTF_Bitmap out = MNTF_Render(r.path, 1, scratch + "o");
        ASSERT_FALSE(in.pixels.empty());
        ASSERT_EQ(out.pixels.size(), in.pixels.size());
        // The page's trap marker (an annotation in the top left corner) aside.
        for (int y = 0; y <= 20; ++y)
            for (int x = 0; x <= 20; ++x) out.pixels[static_cast<std::size_t>(y * out.width + x)] = in.At(x, y);
        EXPECT_LT(MNTF_Difference(in, out), 0.002);
    }
}
