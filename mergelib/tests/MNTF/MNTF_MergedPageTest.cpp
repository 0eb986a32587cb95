// Merged pages of real documents (Ghostscript-made pairs merged headless
// through the substitute host) become display lists: each marked object gets
// its record, objects are found where poppler paints them, selections toggle
// and highlight, and the change-layer operation moves objects and their
// traps between the Output and Discarded layers and back exactly.
#include <algorithm>
#include <map>
#include <set>

#include "COSF/COSF_PDFL_Impl.h"
#include "GNRC/GNRC_AtomDict.h"
#include "MNTF/MNTF_ChangeLayerOp.h"
#include "MNTF/MNTF_CreateDisplayListOp.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_DisplayList.h"
#include "MNTF/MNTF_ElementPropertyCollector.h"
#include "MNTF/MNTF_MergeElementParser.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_SelectionList.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF_TestUtil.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TPDF/TPDF_ElementTypes.h"
#include "TPDF/TPDF_MarkUtils.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace MNTF_MergedPageTest_cases {

namespace {

// What the page content says of one marked object.
struct MarkedObject {
    int drawType = DrawNone;
    int elementType = -1;
};

// Asks to cancel from the given progress report on (0: the first).
class CancelOnReport : public GNRC_CancelCallback {
public:
    explicit CancelOnReport(int at) : m_at(at) {}
    bool OnProgress(double) override { return m_seen++ >= m_at; }

private:
    int m_at;
    int m_seen = 0;
};

class MNTF_MergedPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        MNTF_StartHost();
        TENG_Engine().Reset();
    }
    void TearDown() override {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }

    std::string Merge(const std::string& a, const std::string& b, const std::string& name) {
        CPDF_Doc docA = MNTF_OpenPDF(MNTF_TestData(a));
        CPDF_Doc docB = MNTF_OpenPDF(MNTF_TestData(b));
        CPDF_Doc out = MNTF_NewPDF();
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(docA, docB, pairs);
        MNTF_LayerNameSet names;
        const char* texts[12] = {"Input A",          "Input B",          "Output",
                                 "Output from A",    "Output from B",    "Output from Common",
                                 "Output Traps",     "Discarded",        "Discarded from A",
                                 "Discarded from B", "Discarded from Common", "Discarded Traps"};
        for (int i = 0; i < 12; ++i) names.SetName(i, texts[i]);
        names.SetInputFileSpec(1, GFIL_CreateFileSpec(MNTF_TestData(a)));
        names.SetInputFileSpec(2, GFIL_CreateFileSpec(MNTF_TestData(b)));
        names.SetKeepUniqueA(1);
        MNTF_Encoding encoding;
        encoding.filter = out.NewName("FlateDecode");
        MNTF_UserMessages messages;
        MNTF_CreateMergeLayersOp op(L"Merge", L"Cancel", encoding, FONT_ResourceContext(), docA, docB, pairs, names,
                                    out);
        EXPECT_TRUE(op.Run(nullptr));
        const std::string path = m_folder.File(name);
        out.SaveAs(GFIL_CreateFileSpec(path), 5);
        out.Close();
        docA.Close();
        docB.Close();
        return path;
    }

    // A copy of the document whose default view shows the layers of the
    // given kinds (every layer when the list is empty).
    std::string SaveView(CPDF_Doc& doc, const std::vector<int>& onKinds, const std::string& name) {
        const std::string path = m_folder.File(name);
        MNTF_MergeLayers layers(doc);
        GLOB_Object d = doc.GetRoot().Get("OCProperties").Get("D");
        GLOB_Object off = doc.NewArray(0, false);
        for (int kind = 0; kind < 12 && !onKinds.empty(); ++kind) {
            GLOB_Object g = layers.GroupOfKind(kind);
            if (g.IsNullHandle() || std::find(onKinds.begin(), onKinds.end(), kind) != onKinds.end()) continue;
            off.Insert(off.Length(), g);
        }
        const GLOB_Object oldOff = d.Get("OFF");
        const GLOB_Object oldRB = d.Get("RBGroups");
        d.PutKey("OFF", off);
        d.Remove("RBGroups");
        doc.SaveAs(GFIL_CreateFileSpec(path), 5);
        if (!oldOff.IsNullHandle()) d.PutKey("OFF", oldOff);
        if (!oldRB.IsNullHandle()) d.PutKey("RBGroups", oldRB);
        return path;
    }

    // A new page of the document with the given content.
    static CPDF_Page PageWithContent(CPDF_Doc& doc, const GRPH_Rect& box, const std::string& content) {
        CPDF_Page page = doc.CreatePage(0, box);
        page.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(content), doc.NewDict(0, false)));
        return page;
    }

    MNTF_DisplayList BuildList(const CPDF_Doc& doc, const CPDF_Page& page) {
        MNTF_DisplayList list;
        MNTF_CreateDisplayListOp op(L"Analysing Page", L"Cancel", MNTF_Encoding(), FONT_ResourceContext(), page, doc,
                                    &list);
        EXPECT_TRUE(op.Run(nullptr));
        return list;
    }

    static std::map<std::int32_t, MarkedObject> MarkedObjects(const CPDF_Doc& doc, const CPDF_Page& page) {
        const MNTF_MembershipIds ids = MNTF_PageMembershipIds(MNTF_MergeLayers(doc), page, false);
        std::map<std::int32_t, MarkedObject> out;
        MNTF_MergeElementParser parser(page, FONT_ResourceContext());
        while (parser.Next()) {
            const CPDE_Element e = parser.Current();
            const std::int32_t id = TPDF_GetObjectID(e);
            if (id == 0) continue;
            out[id] = {MNTF_DrawTypeFromMarks(ids, e.Marks()), TPDF_ElementClassOf(e)};
        }
        return out;
    }

    // The trap elements of the page (also those whose trap mark names no
    // border) with their trap draw types.
    static std::vector<int> TrapDrawTypes(const CPDF_Doc& doc, const CPDF_Page& page) {
        const MNTF_MembershipIds ids = MNTF_PageMembershipIds(MNTF_MergeLayers(doc), page, true);
        std::vector<int> out;
        MNTF_MergeElementParser parser(page, FONT_ResourceContext());
        while (parser.Next()) {
            const CPDE_Element e = parser.Current();
            bool trapMark = false;
            for (unsigned m = 0; m < e.Marks().Count(); ++m) trapMark = trapMark || e.Marks().At(m).Tag().rfind("VORN_t", 0) == 0;
            if (TPDF_GetObjectID(e) == 0 && trapMark) out.push_back(MNTF_DrawTypeFromMarks(ids, e.Marks()));
        }
        return out;
    }

    static std::string ContentBytes(const CPDF_Page& page) {
        GLOB_Object c = page.GetContents();
        if (c.GetType() == GLOB_TypeArray) {
            std::string all;
            for (int i = 0; i < c.Length(); ++i) all += c.GetAt(i).GetStreamData().ReadDecoded() + "\n";
            return all;
        }
        return c.GetStreamData().ReadDecoded();
    }

    static std::vector<std::int32_t> IdsOfDrawType(const std::map<std::int32_t, MarkedObject>& objects, int d) {
        std::vector<std::int32_t> ids;
        for (const auto& [id, o] : objects)
            if (o.drawType == d) ids.push_back(id);
        return ids;
    }

    MNTF_TempFolder m_folder;
};

TEST_F(MNTF_MergedPageTest, EveryMarkedObjectGetsItsRecordAndTheEngineFindsItWherePopplerPaintsIt) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    ASSERT_FALSE(list.IsEmpty());

    const auto objects = MarkedObjects(doc, page);
    ASSERT_GE(objects.size(), 8u);
    std::set<int> drawTypes;
    for (const auto& [id, o] : objects) {
        const MNTF_ObjectEntry e = list.GetEntry(id);
        EXPECT_EQ(e.GetDrawType(), o.drawType) << id;
        EXPECT_EQ(e.GetElementType(), o.elementType) << id;
        drawTypes.insert(o.drawType);
    }
    // A's own objects, B's own objects and the common ones.
    EXPECT_EQ(drawTypes, (std::set<int>{DrawOutputA, DrawOutputB, DrawOutputCommon}));

    // Every layer on: poppler paints both versions over each other.
    const MNTF_Bitmap shown = MNTF_Render(SaveView(doc, {}, "all.pdf"), 1, m_folder.File("all"));
    ASSERT_FALSE(shown.pixels.empty());
    int inked = 0, paper = 0;
    for (int y = 3; y < shown.height - 3; y += 4) {
        for (int x = 3; x < shown.width - 3; x += 4) {
            bool uniform = true;
            for (int dy = -3; dy <= 3 && uniform; ++dy)
                for (int dx = -3; dx <= 3 && uniform; ++dx)
                    uniform = std::abs(int(shown.At(x + dx, y + dy)) - int(shown.At(x, y))) <= 2;
            if (!uniform) continue;
            const double px = x + 0.5, py = shown.height - (y + 0.5);
            int id = -1;
            ASSERT_TRUE(list.ObjectAtPoint(px, py, id));
            if (shown.At(x, y) >= 250) {
                EXPECT_EQ(id, 0) << px << "," << py;
                ++paper;
                continue;
            }
            ++inked;
            ASSERT_TRUE(objects.count(id)) << px << "," << py << " id " << id;
            // The record's colour, as grey, is what poppler shows there.
            const CPDF_Color c = list.GetEntry(id).GetColorArray();
            const double grey = 255 * (0.3 * c.GetComponent(0) + 0.59 * c.GetComponent(1) + 0.11 * c.GetComponent(2));
            EXPECT_NEAR(grey, shown.At(x, y), 40) << px << "," << py << " id " << id;
        }
    }
    EXPECT_GT(inked, 200);
    EXPECT_GT(paper, 200);
    doc.Close();
}

// Objects the engine cannot outline from their own content still have their
// records and are found by a box over the page under their draw type: a
// form painted whole (a transparency group, which the merge does not
// flatten), in either version, and text in a font that is neither embedded
// nor found, whose glyphs have no outlines.
TEST_F(MNTF_MergedPageTest, FormsPaintedWholeAndTextWithoutOutlinesAreObjectsOfTheirVersion) {
    struct Case {
        const char* a;
        const char* b;
        std::vector<int> uniqueTypes;  // the draw types of the objects of one version only
    };
    const Case cases[] = {
        {"group_form_a.pdf", "group_form_b.pdf", {DrawOutputB}},
        {"group_form_b.pdf", "group_form_a.pdf", {DrawOutputA}},
        {"cid_text_a.pdf", "cid_text_b.pdf", {DrawOutputA, DrawOutputB}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b);
        CPDF_Doc doc = MNTF_OpenPDF(Merge(c.a, c.b, "merged.pdf"));
        CPDF_Page page = doc.GetPage(0);
        MNTF_DisplayList list = BuildList(doc, page);
        const auto objects = MarkedObjects(doc, page);
        std::vector<int> unique;
        for (const auto& [id, o] : objects) {
            if (o.drawType == DrawOutputA || o.drawType == DrawOutputB) unique.push_back(o.drawType);
            const MNTF_ObjectEntry e = list.GetEntry(id);
            EXPECT_EQ(e.GetDrawType(), o.drawType) << id;
            EXPECT_EQ(e.GetElementType(), o.elementType) << id;
            std::vector<int> hits;
            list.ObjectsInBox(GRPH_Rect(-1000, -1000, 1000, 1000), 1 << o.drawType, hits);
            EXPECT_TRUE(std::find(hits.begin(), hits.end(), id) != hits.end()) << id << " is found by a box";
        }
        EXPECT_EQ(unique, c.uniqueTypes);
        doc.Close();
    }
}

TEST_F(MNTF_MergedPageTest, ChangeLayerMovesObjectsRewritesMarksAndUndoesExactly) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    const auto before = MarkedObjects(doc, page);
    const std::string contentBefore = ContentBytes(page);
    MNTF_EntryTablePtr tableBefore;
    list.GetEntryTable(tableBefore);
    const MNTF_Bitmap outputBefore = MNTF_Render(SaveView(doc, {2, 3, 4, 5, 6}, "out0.pdf"), 1, m_folder.File("o0"));
    const MNTF_Bitmap discardedBefore = MNTF_Render(SaveView(doc, {7, 8, 9, 10}, "dis0.pdf"), 1, m_folder.File("d0"));

    // B's own objects go to the Discarded layers.
    const std::vector<std::int32_t> moved = IdsOfDrawType(before, DrawOutputB);
    ASSERT_FALSE(moved.empty());
    MNTF_Encoding encoding;
    encoding.filter = doc.NewName("FlateDecode");
    GNRC_AtomDict undo;
    MNTF_ChangeLayerOp discard(L"Sending Objects To Discard Layer", L"Cancel", encoding, FONT_ResourceContext(), moved,
                               MNTF_ChangeLayerOp::kSendToDiscarded, list, page, doc);
    ASSERT_TRUE(discard.Run(&undo));
    EXPECT_EQ(undo.GetInt("OpType", 0), 4);
    EXPECT_TRUE(undo.GetBool("IsUndoable", false));

    const auto after = MarkedObjects(doc, page);
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [id, o] : before) {
        const bool isMoved = std::find(moved.begin(), moved.end(), id) != moved.end();
        const int expected = isMoved ? DrawDiscardB : o.drawType;
        EXPECT_EQ(after.at(id).drawType, expected) << id;
        EXPECT_EQ(list.GetEntry(id).GetDrawType(), expected) << id;
    }
    // Where B's own objects were the output shows paper now, and the
    // discarded layers show them.
    const MNTF_Bitmap outputAfter = MNTF_Render(SaveView(doc, {2, 3, 4, 5, 6}, "out1.pdf"), 1, m_folder.File("o1"));
    const MNTF_Bitmap discardedAfter = MNTF_Render(SaveView(doc, {7, 8, 9, 10}, "dis1.pdf"), 1, m_folder.File("d1"));
    ASSERT_EQ(outputAfter.pixels.size(), outputBefore.pixels.size());
    std::size_t vanished = 0, appeared = 0;
    for (std::size_t i = 0; i < outputBefore.pixels.size(); ++i) {
        if (outputBefore.pixels[i] < 200 && outputAfter.pixels[i] > 250) ++vanished;
        if (discardedBefore.pixels[i] > 250 && discardedAfter.pixels[i] < 200) ++appeared;
        EXPECT_FALSE(outputBefore.pixels[i] > 250 && outputAfter.pixels[i] < 200) << i;
        EXPECT_FALSE(discardedBefore.pixels[i] < 200 && discardedAfter.pixels[i] > 250) << i;
    }
    // B's boxes partly lie over A's objects in the output view.
    EXPECT_GT(vanished, 1000u);
    EXPECT_GE(appeared, vanished);

    // Undo: the same objects back to the Output layers.
    GNRC_AtomDict redo;
    MNTF_ChangeLayerOp restore(L"Sending Objects To Output Layer", L"Cancel", encoding, FONT_ResourceContext(), moved,
                               MNTF_ChangeLayerOp::kSendToOutput, list, page, doc);
    ASSERT_TRUE(restore.Run(&redo));
    EXPECT_EQ(redo.GetInt("OpType", 0), 5);
    EXPECT_EQ(ContentBytes(page), contentBefore);
    MNTF_EntryTablePtr tableAfter;
    list.GetEntryTable(tableAfter);
    EXPECT_TRUE(*tableAfter == *tableBefore);
    EXPECT_LT(MNTF_Difference(outputBefore, MNTF_Render(SaveView(doc, {2, 3, 4, 5, 6}, "out2.pdf"), 1,
                                                        m_folder.File("o2"))),
              0.0001);
    EXPECT_EQ(MNTF_Run("qpdf --check '" + SaveView(doc, {}, "final.pdf") + "'"), 0);
    doc.Close();
}

// A document keeps every object made in it until it closes, so a move
// makes only what the page lacks: its new content stream, the graphics
// state dictionaries of the new content and membership dictionaries of draw
// types that no element of the page had before. A second move to where the
// first one went finds those memberships on the page.
TEST_F(MNTF_MergedPageTest, ASecondMoveOnAPageMakesNoMembershipsAgain) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    const auto before = MarkedObjects(doc, page);
    const std::vector<std::int32_t> own = IdsOfDrawType(before, DrawOutputB);
    ASSERT_GE(own.size(), 2u);
    const std::vector<std::int32_t> first(own.begin(), own.begin() + static_cast<std::ptrdiff_t>(own.size() / 2));
    const std::vector<std::int32_t> second(own.begin() + static_cast<std::ptrdiff_t>(own.size() / 2), own.end());
    // The number the next new object gets counts the objects made since.
    auto next = [&doc] { return doc.NewDict(0, true).GetObjectID().GetNumber(); };
    // The page's resources of the category numbered above the mark.
    auto madeAfter = [&page](const char* category, int mark) {
        int n = 0;
        GLOB_Object dict;
        if (!page.GetResources().GetObject().Lookup(category, dict)) return n;
        GLOB_KeyValueList entries;
        dict.GetKeyValues(entries, true);
        for (const auto& entry : entries) n += entry.second.GetObjectID().GetNumber() > mark;
        return n;
    };
    MNTF_Encoding encoding;
    encoding.filter = doc.NewName("FlateDecode");
    auto discard = [&](const std::vector<std::int32_t>& ids) {
        GNRC_AtomDict undo;
        MNTF_ChangeLayerOp op(L"t", L"c", encoding, FONT_ResourceContext(), ids, MNTF_ChangeLayerOp::kSendToDiscarded,
                              list, page, doc);
        EXPECT_TRUE(op.Run(&undo));
    };

    const int start = next();
    discard(first);
    const int afterFirst = next();
    const int memberships = madeAfter("Properties", start);
    EXPECT_EQ(memberships, 2) << "B's Discarded memberships, of objects and of the folder";
    EXPECT_EQ(afterFirst - start - 1, 1 + memberships + madeAfter("ExtGState", start));
    discard(second);
    const int afterSecond = next();
    EXPECT_EQ(madeAfter("Properties", afterFirst), 0);
    EXPECT_EQ(afterSecond - afterFirst - 1, 1 + madeAfter("ExtGState", afterFirst));
    const auto after = MarkedObjects(doc, page);
    for (const auto& [id, o] : before)
        EXPECT_EQ(after.at(id).drawType, o.drawType == DrawOutputB ? DrawDiscardB : o.drawType) << id;
    EXPECT_EQ(MNTF_Run("qpdf --check '" + SaveView(doc, {}, "moved.pdf") + "'"), 0);
    doc.Close();
}

TEST_F(MNTF_MergedPageTest, ACancelledOrEmptyChangeLeavesPageRecordsAndUndoHistoryAlone) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    const auto objects = MarkedObjects(doc, page);
    const GLOB_Object contents = page.GetContents();
    const GLOB_Object resources = page.GetResources().GetObject();
    MNTF_EntryTablePtr table;
    list.GetEntryTable(table);
    MNTF_Encoding encoding;

    GNRC_AtomDict undo;
    MNTF_ChangeLayerOp nothing(L"t", L"c", encoding, FONT_ResourceContext(), {}, MNTF_ChangeLayerOp::kSendToDiscarded,
                               list, page, doc);
    EXPECT_TRUE(nothing.Run(&undo));
    EXPECT_EQ(undo.Size(), 0u);

    // Cancelled at each of its progress reports in turn, until one run
    // finishes: every cancelled run leaves everything as it was.
    const std::vector<std::int32_t> moving = IdsOfDrawType(objects, DrawOutputCommon);
    int cancelled = 0;
    for (int at = 0; at < 200; ++at) {
        CancelOnReport cancel(at);
        MNTF_ChangeLayerOp op(L"t", L"c", encoding, FONT_ResourceContext(), moving,
                              MNTF_ChangeLayerOp::kSendToDiscarded, list, page, doc);
        op.Prepare(&cancel, 0.0);
        if (op.Run(&undo)) break;
        ++cancelled;
        EXPECT_EQ(undo.Size(), 0u) << at;  // nothing was changed, so there is nothing to undo
        EXPECT_TRUE(page.GetContents() == contents) << at;
        EXPECT_TRUE(page.GetResources().GetObject() == resources) << at;
        MNTF_EntryTablePtr now;
        list.GetEntryTable(now);
        EXPECT_TRUE(*now == *table) << at;
    }
    EXPECT_GE(cancelled, 3);
    // The run that finished moved the objects.
    EXPECT_EQ(undo.GetInt("OpType", 0), 4);
    for (std::int32_t id : moving) EXPECT_EQ(list.GetEntry(id).GetDrawType(), DrawDiscardCommon) << id;
    doc.Close();
}

TEST_F(MNTF_MergedPageTest, TrapsFollowTheObjectsOnBothSidesOfTheirBorder) {
    const std::string merged = Merge("traps_a.pdf", "traps_b.pdf", "traps.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    const auto objects = MarkedObjects(doc, page);
    const std::vector<int> trapsBefore = TrapDrawTypes(doc, page);
    ASSERT_FALSE(trapsBefore.empty());
    for (int t : trapsBefore) EXPECT_TRUE(MNTF_IsOutputDrawType(t)) << t;
    const std::string contentBefore = ContentBytes(page);

    // Send everything common to Discarded: the common border's trap leaves
    // the output; B's trap between its own object and a common one too.
    MNTF_Encoding encoding;
    const std::vector<std::int32_t> common = IdsOfDrawType(objects, DrawOutputCommon);
    ASSERT_FALSE(common.empty());
    MNTF_ChangeLayerOp discard(L"t", L"c", encoding, FONT_ResourceContext(), common,
                               MNTF_ChangeLayerOp::kSendToDiscarded, list, page, doc);
    ASSERT_TRUE(discard.Run(nullptr));
    const std::vector<int> trapsDiscarded = TrapDrawTypes(doc, page);
    ASSERT_EQ(trapsDiscarded.size(), trapsBefore.size());
    for (std::size_t i = 0; i < trapsBefore.size(); ++i) EXPECT_EQ(trapsDiscarded[i], trapsBefore[i] + 5) << i;

    // Back to Output: every object at each border is on the Output side again.
    MNTF_ChangeLayerOp restore(L"t", L"c", encoding, FONT_ResourceContext(), common, MNTF_ChangeLayerOp::kSendToOutput,
                               list, page, doc);
    ASSERT_TRUE(restore.Run(nullptr));
    EXPECT_EQ(TrapDrawTypes(doc, page), trapsBefore);
    EXPECT_EQ(ContentBytes(page), contentBefore);
    doc.Close();
}

// Object ids come from marks in the page; a crafted page can carry any
// 32-bit id. Its records take room for the objects the page holds only.
TEST_F(MNTF_MergedPageTest, IdsFromMarksNeverSizeTheRecordTable) {
    CPDF_Doc doc = MNTF_NewPDF();
    // The engine stops reading a page at an id past its limit, so that
    // object comes last.
    const std::string content =
        "1 0 0 0 k /VORN_o3 BMC 10 50 20 20 re f EMC "
        "/VORN_obe9999999 BMC 60 10 10 10 re f EMC /VORN_obl9999999 BMC 70 10 10 10 re f EMC "
        "0 0 0 1 k /VORN_o2000000000 BMC 10 10 20 20 re f EMC";
    CPDF_Page page = PageWithContent(doc, GRPH_Rect(0, 0, 100, 100), content);
    MNTF_DisplayList list = BuildList(doc, page);
    EXPECT_EQ(list.GetEntry(3).GetElementType(), 0);
    EXPECT_EQ(list.GetEntry(9999999).GetElementType(), 5);  // a path in parts
    EXPECT_EQ(list.GetEntry(2000000000).GetElementType(), 0);
    EXPECT_EQ(list.GetEntry(3).GetDrawType(), DrawNone);  // no merge memberships on this page
    MNTF_EntryTablePtr table;
    list.GetEntryTable(table);
    EXPECT_LE(table->DenseSize() + table->SparseSize(), MNTF_EntryTable::kDenseSlack + 16);
    // Hit filtering and selection read the records of such ids.
    std::vector<int> hits = {2000000000, 9999999, 3};
    list.FilterByDrawType(1 << DrawNone, hits);
    EXPECT_EQ(hits.size(), 3u);
    doc.Close();
}

// Two wide strokes of curves and lines that cross each other many times (from
// a Ghostscript-made page). Joining the crossings of a band between two
// outlines once walked a stretch that starts and ends on one straight
// segment, start beyond end, all the way round the outline, curves
// included, and read them as straight segments (outside their table).
TEST_F(MNTF_MergedPageTest, CrossingStrokesWithStretchesThatGoRoundAreAnalysed) {
    CPDF_Doc doc = MNTF_NewPDF();
    const std::string content =
        "q 0.1 0 0 0.1 0 0 cm 25 w 2 J 0.291992 0.630859 0.613281 RG /VORN_o1 BMC 1000 3470 m 3150 1520 3840 "
        "1090 2260 7490 c 4670 2090 l 1870 1370 4820 470 4570 7410 c 4120 3870 l 610 3460 1680 1150 5580 2680 "
        "c 2460 3530 l 2440 5430 2450 1470 4090 4160 c 2650 5130 l 90 2610 380 790 3670 2710 c 3720 3890 l "
        "4690 390 3280 3470 1810 310 c 3750 3440 l 4600 6580 5380 2930 1520 4300 c 5820 370 l 6000 3930 4120 "
        "7200 540 6820 c 3720 6250 l 5760 5610 6050 5960 4870 6500 c 5320 2110 l 4340 6700 4180 7630 3660 "
        "5470 c 4070 4910 l 2170 6690 2490 4210 6040 2120 c 2400 5840 l 2160 3360 30 4210 1320 1700 c 630 "
        "1840 l S EMC [ 100 50 ] 0 d 1 j 0 G /VORN_o2 BMC 4860 2870 m 1920 4230 4990 3210 5720 1940 c 2760 "
        "2830 l 1590 2750 5670 3180 2700 3620 c 5310 2120 l 1470 5370 230 1530 4360 90 c 1960 4640 l 900 3210 "
        "4870 170 730 5610 c 2190 5130 l 3510 5020 2370 6020 2180 2300 c 1560 930 l 1100 7910 5720 5090 590 "
        "420 c 5140 1580 l 1700 4540 420 700 5410 3390 c 1240 6580 l 240 1150 4340 6040 3990 2480 c 1940 5880 "
        "l 3530 2740 5030 2050 3220 7030 c 180 6900 l 880 1040 4280 5920 1140 180 c 2600 2050 l 1010 5140 "
        "3940 970 6040 6450 c 4050 5480 l 1750 7350 5490 6970 870 4730 c 2700 2490 l h S EMC Q";
    CPDF_Page page = PageWithContent(doc, GRPH_Rect(0, 0, 595, 842), content);
    MNTF_DisplayList list = BuildList(doc, page);
    // The strokes are found where they are painted: the first at its start,
    // the dashed one (on top) at its start.
    std::vector<int> first, second;
    EXPECT_TRUE(list.HitTest(GRPH_Point(100, 347), -1, first));
    ASSERT_TRUE(list.HitTest(GRPH_Point(486, 287), -1, second));
    EXPECT_EQ(std::vector<int>{1}, first);
    EXPECT_EQ(2, second.front());  // on top of the first, which passes there too
    doc.Close();
}

TEST_F(MNTF_MergedPageTest, ACancelledAnalysisHandsOverThePartlyBuiltList) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list;
    MNTF_CreateDisplayListOp op(L"Analysing Page", L"Cancel", MNTF_Encoding(), FONT_ResourceContext(), page, doc,
                                &list);
    CancelOnReport cancel(0);
    op.Prepare(&cancel, 0.0);
    EXPECT_FALSE(op.Run(nullptr));
    EXPECT_FALSE(list.IsEmpty());
    doc.Close();
}

// The analysis leaves the engine's arrangement for later: selections in
// boxes and their highlight outlines are answered without it, and the same
// once the arrangement operation made it; a cancelled arrangement drops the
// list, as a cancelled analysis does.
TEST_F(MNTF_MergedPageTest, BoxesAreAnsweredBeforeTheArrangementAsAfterIt) {
    const std::string merged = Merge("real_gs_a.pdf", "real_gs_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged);
    CPDF_Page page = doc.GetPage(0);
    const GRPH_Rect crop = page.GetCropBox();
    const GRPH_Rect boxes[] = {GRPH_Rect(-100000, -100000, 100000, 100000),
                               GRPH_Rect(crop.x0, crop.y0, (crop.x0 + crop.x1) / 2, (crop.y0 + crop.y1) / 2),
                               GRPH_Rect(crop.x0, (crop.y0 + crop.y1) / 3, crop.x1, crop.y1)};
    auto answers = [&](const MNTF_DisplayList& list) {
        std::vector<std::vector<int>> out;
        for (const GRPH_Rect& box : boxes)
            for (std::int32_t mask : {-1, 1 << 0, 1 << 1, (1 << 5) | (1 << 6)}) {
                std::vector<int> hits;
                list.ObjectsInBox(box, mask, hits);
                out.push_back(hits);
            }
        return out;
    };
    {  // the list, its operation and the selection go before the next list is built
        MNTF_DisplayList list = BuildList(doc, page);
        ASSERT_TRUE(list.IsBuilt());
        EXPECT_FALSE(list.IsArranged());
        const auto before = answers(list);
        ASSERT_FALSE(before[0].empty());
        MNTF_SelectionList selection;
        for (int id : before[0]) selection.Add(id, list.GetEntry(id));
        GLOB_StreamData highlightBefore, highlightAfter;
        MNTF_DrawSelectionHighlight(list, selection, 0.2, 0.8, highlightBefore);
        EXPECT_FALSE(list.IsArranged());

        MNTF_ArrangeDisplayListOp arrange(L"Analysing Page", L"Cancel", list);
        EXPECT_TRUE(arrange.Run(nullptr));
        EXPECT_TRUE(list.IsArranged());
        EXPECT_EQ(answers(list), before);
        MNTF_DrawSelectionHighlight(list, selection, 0.2, 0.8, highlightAfter);
        EXPECT_EQ(highlightAfter.ReadDecoded(), highlightBefore.ReadDecoded());
    }

    // A cancelled arrangement: the list is no longer built.
    MNTF_DisplayList again = BuildList(doc, page);
    MNTF_ArrangeDisplayListOp cancelled(L"Analysing Page", L"Cancel", again);
    CancelOnReport cancel(0);
    cancelled.Prepare(&cancel, 0.0);
    EXPECT_FALSE(cancelled.Run(nullptr));
    EXPECT_FALSE(again.IsBuilt());
    doc.Close();
}

TEST_F(MNTF_MergedPageTest, ClicksRectanglesAndHighlightsFindTheObjectsPopplerPaints) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    const auto objects = MarkedObjects(doc, page);
    const MNTF_Bitmap shown = MNTF_Render(SaveView(doc, {}, "all.pdf"), 1, m_folder.File("all"));
    ASSERT_FALSE(shown.pixels.empty());
    int inked = 0;
    for (int y = 3; y < shown.height - 3; y += 4) {
        for (int x = 3; x < shown.width - 3; x += 4) {
            bool uniform = true;
            for (int dy = -3; dy <= 3 && uniform; ++dy)
                for (int dx = -3; dx <= 3 && uniform; ++dx)
                    uniform = std::abs(int(shown.At(x + dx, y + dy)) - int(shown.At(x, y))) <= 2;
            if (!uniform) continue;
            const GRPH_Point at(x + 0.5, shown.height - (y + 0.5));
            std::vector<int> hits;
            const bool any = list.HitTest(at, -1, hits);
            if (shown.At(x, y) >= 250) {
                EXPECT_FALSE(any) << at.x << "," << at.y;
                continue;
            }
            ++inked;
            int top = -1;
            ASSERT_TRUE(list.ObjectAtPoint(at.x, at.y, top));
            EXPECT_NE(std::find(hits.begin(), hits.end(), top), hits.end()) << at.x << "," << at.y;
            // Only objects of the asked draw types come back.
            for (int d : {DrawOutputA, DrawOutputB, DrawOutputCommon}) {
                std::vector<int> some;
                list.HitTest(at, 1 << d, some);
                for (int id : some) EXPECT_EQ(list.GetEntry(id).GetDrawType(), d);
                for (int id : hits) {
                    if (list.GetEntry(id).GetDrawType() == d) {
                        EXPECT_NE(std::find(some.begin(), some.end(), id), some.end());
                    }
                }
            }
        }
    }
    EXPECT_GT(inked, 200);

    // The yellow circle of radius 30 around (220, 200): clicked at its
    // centre; a rectangle holds it only when the whole circle is inside.
    std::vector<int> hits;
    ASSERT_TRUE(list.HitTest(GRPH_Point(220, 200), -1, hits));
    int circle = -1;
    ASSERT_TRUE(list.ObjectAtPoint(220, 200, circle));
    const CPDF_Color yellow = list.GetEntry(circle).GetColorArray();
    EXPECT_GT(yellow.GetComponent(0), 0.9);
    EXPECT_GT(yellow.GetComponent(1), 0.9);
    EXPECT_LT(yellow.GetComponent(2), 0.1);
    std::vector<int> inBox;
    ASSERT_TRUE(list.ObjectsInBox(GRPH_Rect(185, 165, 255, 235), -1, inBox));
    EXPECT_NE(std::find(inBox.begin(), inBox.end(), circle), inBox.end());
    list.ObjectsInBox(GRPH_Rect(195, 165, 255, 235), -1, inBox);
    EXPECT_EQ(std::find(inBox.begin(), inBox.end(), circle), inBox.end());
    EXPECT_FALSE(list.ObjectsInBox(GRPH_Rect(185, 165, 255, 235), 0, inBox));
    // The whole page holds every object.
    list.ObjectsInBox(GRPH_Rect(-1, -1, 301, 301), -1, inBox);
    for (const auto& [id, o] : objects) EXPECT_NE(std::find(inBox.begin(), inBox.end(), id), inBox.end()) << id;

    // Selecting the circle highlights it; selecting it again clears.
    MNTF_SelectionList selection;
    GLOB_StreamData highlight;
    MNTF_SelectObjectsOp select(L"Selecting Objects", L"Cancel", {circle}, list, -1, 0.0, 0.5, &selection, &highlight);
    EXPECT_TRUE(select.Run(nullptr));
    EXPECT_EQ(selection.GetObjectIds(), (std::vector<std::int32_t>{circle}));
    CPDF_Doc shownDoc = MNTF_NewPDF();
    CPDF_Page shownPage = shownDoc.CreatePage(0, GRPH_Rect(0, 0, 300, 300));
    shownPage.GetObject().PutKey("Contents", shownDoc.NewStream(GLOB_StreamData(highlight.ReadDecoded()),
                                                                 shownDoc.NewDict(0, false)));
    const std::string highlightPath = m_folder.File("highlight.pdf");
    shownDoc.SaveAs(GFIL_CreateFileSpec(highlightPath), 5);
    shownDoc.Close();
    const MNTF_Bitmap lit = MNTF_Render(highlightPath, 1, m_folder.File("lit"));
    ASSERT_FALSE(lit.pixels.empty());
    EXPECT_NEAR(lit.At(220, 300 - 200), 128, 10);
    EXPECT_NEAR(lit.At(220, 300 - 180), 128, 10);
    EXPECT_EQ(lit.At(220, 300 - 240), 255);
    EXPECT_EQ(lit.At(50, 300 - 50), 255);
    MNTF_SelectObjectsOp again(L"Selecting Objects", L"Cancel", {circle}, list, -1, 0.0, 0.5, &selection, &highlight);
    EXPECT_TRUE(again.Run(nullptr));
    EXPECT_EQ(selection.Size(), 0);
    EXPECT_EQ(highlight.ReadDecoded(), "");
    doc.Close();
}

TEST_F(MNTF_MergedPageTest, TargetDrawTypesAndReplacedMembershipMarks) {
    struct Case {
        int kind, from, to;
    } cases[] = {{0, 0, 5}, {0, 4, 9}, {0, 5, 5}, {0, 9, 9}, {0, 11, 11}, {1, 5, 0}, {1, 9, 4},
                 {1, 2, 2}, {1, 11, 11}, {2, 0, 11}, {2, 7, 11}, {-1, 3, 11}};
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list;
    for (const Case& c : cases) {
        MNTF_ChangeLayerOp op(L"t", L"c", MNTF_Encoding(), FONT_ResourceContext(), {1}, c.kind, list, page, doc);
        EXPECT_EQ(op.TargetDrawType(c.from), c.to) << c.kind << " " << c.from;
    }

    MNTF_MergeLayers layers(doc);
    std::vector<CPDF_MarksList> lists;
    for (int d = 0; d < 10; ++d) lists.push_back(layers.MembershipMarks(d, false));
    ASSERT_FALSE(lists[DrawOutputB].IsEmpty());
    const CPDF_Mark object("VORN_o5", GLOB_Object(), false), other("Span", GLOB_Object(), false);
    CPDF_MarksList marks;
    marks.AppendAll(lists[DrawOutputB]);
    marks.Append(other);
    marks.Append(object);
    // Memberships first, as the merge writes objects: the new ones take
    // their place and the other marks keep their order behind them.
    CPDF_MarksList expected = lists[DrawDiscardB];
    expected.Append(other);
    expected.Append(object);
    EXPECT_TRUE(MNTF_ChangeLayerOp::ReplaceMembershipMarks(DrawDiscardB, lists, marks) == expected);
    // Draw type 11 has no membership marks: only the others remain.
    CPDF_MarksList bare;
    bare.Append(other);
    bare.Append(object);
    EXPECT_TRUE(MNTF_ChangeLayerOp::ReplaceMembershipMarks(DrawNone, lists, marks) == bare);
    // No membership at all: the new ones go in front.
    CPDF_MarksList front = lists[DrawOutputA];
    front.Append(other);
    front.Append(object);
    EXPECT_TRUE(MNTF_ChangeLayerOp::ReplaceMembershipMarks(DrawOutputA, lists, bare) == front);
    // A tag the merge put before a trap's memberships stays before them.
    CPDF_MarksList trap;
    trap.Append(other);
    trap.AppendAll(lists[DrawOutputB]);
    CPDF_MarksList trapMoved;
    trapMoved.Append(other);
    trapMoved.AppendAll(lists[DrawDiscardB]);
    EXPECT_TRUE(MNTF_ChangeLayerOp::ReplaceMembershipMarks(DrawDiscardB, lists, trap) == trapMoved);

    const MNTF_MembershipIds ids = MNTF_PageMembershipIds(layers, page, false);
    // The page's own property-list entries name the draw types; the first
    // mark that names one decides.
    CPDF_MarksList onPage;
    onPage.Append(other);
    onPage.Append(layers.FindMembershipMark(page, DrawOutputCommon, false));
    onPage.Append(layers.FindMembershipMark(page, DrawOutputB, false));
    EXPECT_EQ(MNTF_ChangeLayerOp::DrawTypeFromMarks(ids, onPage), DrawOutputCommon);
    EXPECT_EQ(MNTF_ChangeLayerOp::DrawTypeFromMarks(ids, bare), DrawNone);
    // The marks of all draw types read in one go name the page's entries of
    // their groups, the entries that the marks of a move would name, also
    // where the page names memberships of the same size side by side (the
    // document has no trap groups: the draw types of elements).
    GLOB_Object props = page.GetResources().GetPropertiesDict();
    ASSERT_FALSE(props.IsNullHandle());
    int added = 0;
    for (int d = DrawDiscardCommonB; d >= DrawOutputA; --d) {
        const CPDF_MarksList made = layers.MembershipMarks(d, false);
        for (unsigned i = 0; i < made.Count(); ++i)
            props.PutKey("VORNtest" + std::to_string(added++), made.At(i).GetProperties());
    }
    const std::vector<int> all = {DrawOutputA, DrawOutputB, DrawOutputCommon, DrawOutputCommonA, DrawOutputCommonB,
                                  DrawDiscardA, DrawDiscardB, DrawDiscardCommon, DrawDiscardCommonA,
                                  DrawDiscardCommonB, DrawNone, DrawOutputB};
    ASSERT_FALSE(layers.HasTrapGroups());
    const std::vector<CPDF_Mark> batch = layers.FindMembershipMarks(page, all, false);
    ASSERT_EQ(all.size(), batch.size());
    int named = 0;
    for (std::size_t i = 0; i < all.size(); ++i) {
        const CPDF_MarksList onThePage = layers.MembershipMarks(all[i], false, page);
        const GLOB_Object want = onThePage.IsEmpty() ? GLOB_Object() : onThePage.At(0).GetProperties();
        EXPECT_TRUE(want == batch[i].GetProperties()) << all[i];
        EXPECT_TRUE(layers.FindMembershipMark(page, all[i], false).GetProperties() == batch[i].GetProperties());
        named += !want.IsNullHandle();
    }
    EXPECT_EQ(named, 11) << "the page names the groups and memberships of every draw type but none";
    doc.Close();
}

TEST_F(MNTF_MergedPageTest, ObjectsAlreadyOnTheTargetSideAndUnmovedElementsKeepTheirMarks) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    const auto before = MarkedObjects(doc, page);
    const std::string contentBefore = ContentBytes(page);
    // Sending Output objects to Output changes nothing.
    const std::vector<std::int32_t> common = IdsOfDrawType(before, DrawOutputCommon);
    GNRC_AtomDict undo;
    MNTF_ChangeLayerOp op(L"t", L"c", MNTF_Encoding(), FONT_ResourceContext(), common,
                          MNTF_ChangeLayerOp::kSendToOutput, list, page, doc);
    ASSERT_TRUE(op.Run(&undo));
    EXPECT_EQ(undo.GetInt("OpType", 0), 5);
    EXPECT_EQ(ContentBytes(page), contentBefore);
    for (const auto& [id, o] : MarkedObjects(doc, page)) EXPECT_EQ(o.drawType, before.at(id).drawType) << id;
    doc.Close();
}

// A trap of input B on a border between common objects stays where it is
// when those objects move; a trap mark without a border is written as it is.
TEST_F(MNTF_MergedPageTest, TrapsOfBOnCommonBordersAndTrapsWithoutBordersStay) {
    const std::string merged = Merge("traps_a.pdf", "traps_b.pdf", "traps.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
    CPDF_Page page = doc.GetPage(0);
    // B's trap of its own object's border, copied onto the border of the
    // two common objects, and a trap mark that names no border.
    std::string content = ContentBytes(page);
    const std::size_t start = content.find("/VORN_B BMC");
    ASSERT_NE(start, std::string::npos);
    std::size_t end = content.find("EMC", content.find("VORN_t1_3", start));
    for (int i = 0; i < 3; ++i) end = content.find("EMC", end + 3);
    ASSERT_NE(end, std::string::npos);
    std::string copy = content.substr(start, end + 3 - start);
    ASSERT_NE(copy.find("VORN_t1_3"), std::string::npos);
    copy.replace(copy.find("VORN_t1_3"), 9, "VORN_t1_2");
    std::string bare = copy;
    bare.replace(bare.find("VORN_t1_2"), 9, "VORN_t");
    const std::size_t q = content.rfind("Q");
    content.insert(q, copy + "\n" + bare + "\n");
    page.SetContents(doc.NewStream(GLOB_StreamData(content), doc.NewDict(0, false)));

    MNTF_DisplayList list = BuildList(doc, page);
    const auto objects = MarkedObjects(doc, page);
    const std::vector<int> before = TrapDrawTypes(doc, page);
    ASSERT_EQ(before.size(), 4u);
    EXPECT_EQ(before[2], DrawOutputB);
    EXPECT_EQ(before[3], DrawOutputB);
    const std::vector<std::int32_t> common = IdsOfDrawType(objects, DrawOutputCommon);
    ASSERT_EQ(common, (std::vector<std::int32_t>{1, 2}));
    MNTF_ChangeLayerOp discard(L"t", L"c", MNTF_Encoding(), FONT_ResourceContext(), common,
                               MNTF_ChangeLayerOp::kSendToDiscarded, list, page, doc);
    ASSERT_TRUE(discard.Run(nullptr));
    const std::vector<int> after = TrapDrawTypes(doc, page);
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(after[0], before[0] + 5);  // the common border's trap
    EXPECT_EQ(after[1], DrawDiscardB);   // B's trap at its own object
    EXPECT_EQ(after[2], DrawOutputB);    // B's trap between common objects
    EXPECT_EQ(after[3], DrawOutputB);    // no border: unchanged
    doc.Close();
}

// A page whose content cannot be read to its end: the operation fails, and
// the page and its records stay as they were.
TEST_F(MNTF_MergedPageTest, AFailedChangeLeavesPageAndRecordsAsTheyWere) {
    const std::string merged = Merge("composite_a.pdf", "composite_b.pdf", "merged.pdf");
    CPDF_Doc doc = MNTF_OpenPDF(merged, COSF_PDFL_Impl::kOpenWritable);
    CPDF_Page page = doc.GetPage(0);
    MNTF_DisplayList list = BuildList(doc, page);
    const auto objects = MarkedObjects(doc, page);
    // The readable content, then a stream whose compressed data breaks off.
    GLOB_Object parts = doc.NewArray(0, false);
    parts.Insert(0, doc.NewStream(GLOB_StreamData(ContentBytes(page)), doc.NewDict(0, false)));
    const std::string broken("\x78\x9c\x2b\x49\x2d\x2e\x01\x00\xff\xff\x13\x37", 12);
    parts.Insert(1, doc.NewStream(GLOB_StreamData(broken, doc.NewName("FlateDecode")), doc.NewDict(0, false)));
    page.SetContents(parts);
    const GLOB_Object resources = page.GetResources().GetObject();
    MNTF_EntryTablePtr table;
    list.GetEntryTable(table);
    GNRC_AtomDict undo;
    MNTF_ChangeLayerOp op(L"t", L"c", MNTF_Encoding(), FONT_ResourceContext(), IdsOfDrawType(objects, DrawOutputB),
                          MNTF_ChangeLayerOp::kSendToDiscarded, list, page, doc);
    bool failed = false;
    try {
        op.Run(&undo);
    } catch (const GLIB_Exception&) {
        failed = true;
    }
    ASSERT_TRUE(failed) << "the broken stream was read without an error";
    EXPECT_EQ(undo.Size(), 0u);
    EXPECT_TRUE(page.GetContents() == parts);
    EXPECT_TRUE(page.GetResources().GetObject() == resources);
    MNTF_EntryTablePtr now;
    list.GetEntryTable(now);
    EXPECT_TRUE(*now == *table);
    doc.Close();
}

}  // namespace

}  // namespace MNTF_MergedPageTest_cases
