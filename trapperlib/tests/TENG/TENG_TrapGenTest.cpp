// The trap generator's entry points on real pages made by Ghostscript
// (trap_gen.pdf: abutting CMYK squares, a spot colour against cyan, text
// over a tint, an image under an object): the traps written carry trap
// marks with the widths asked for, lie on the side decided, and show in
// both inks' separations rendered by Ghostscript's tiffsep device; kept traps
// are rebuilt; a trap that cannot be rebuilt stays registered and counted.
// While the trap shapes are not part of the build the generating tests skip
// on the engine's "unavailable" error 1227001.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "COSF/COSF_PDFL_Impl.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDE/CPDE_PathElement.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "GRPH/GRPH_PathOperator.h"
#include "GRPH/GRPH_Point.h"
#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "TENG_TestPages.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_TrapGen.h"
#include "TENG/TENG_Vertex.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TENG_TestSeparations.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_TrapRecord.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace TENG_TrapGenTest_cases {

constexpr double kPageHeight = 200;

class ScratchDir {
public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        m_path = (tmp && *tmp ? std::string(tmp) : std::string("/tmp")) + "/tengtrapgen.XXXXXX";
        if (!::mkdtemp(m_path.data())) m_path.clear();
    }
    ~ScratchDir() {
        std::error_code ec;
        // TENG_KEEP_SCRATCH keeps the files for a look at a failure.
        if (!m_path.empty() && !std::getenv("TENG_KEEP_SCRATCH")) std::filesystem::remove_all(m_path, ec);
    }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void DropEngine() {
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
}

bool IsUnavailable(const GLIB_Exception& e) { return e.GetCode() == 1227001; }

struct TrapOut {
    CPDE_Element element;
    TPDF_TrapRecord record;
    GRPH_Rect box;
};

std::vector<TrapOut> TrapsOf(const std::string& path, unsigned page) {
    std::vector<TrapOut> out;
    CPDF_Doc doc = TPDF_OpenPDF(path);
    {
        CPDE_ElementParser parser(doc.GetPage(page), CPDF_ContentParser::kAll);
        while (parser.ParseNext()) {
            CPDE_Element e = parser.Current();
            if (!TPDF_IsTrapElement(e)) continue;
            out.push_back({e, TPDF_GetTrapRecord(e), e.BoundingBox(true)});
        }
    }
    doc.Close();
    return out;
}

// Traps every border of one page of trap_gen.pdf with the width w and saves
// the file; the pass's result, or -1 when the engine is unavailable.
int TrapPage(unsigned page, double w, const std::string& output) {
    std::filesystem::copy_file(TPDF_TestData("trap_gen.pdf"), output,
                               std::filesystem::copy_options::overwrite_existing);
    TPDF_OpenPDF(TPDF_TestData("trap_gen.pdf")).Close();  // starts the host
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(output), COSF_PDFL_Impl::kOpenWritable, "");
    int n = -1;
    {
        CPDF_Page p = doc.GetPage(page);
        TENG_DisplayList dl = TENG_BuildPageList(p);
        GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
        TPDF_TrappingParameters params(&scratch);
        params.SetTrapWidth(w);
        params.SetTrapHeight(w);
        CPDE_ElementWriter writer(p, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());
        try {
            n = dl.TrapNewBorders(params, writer, nullptr);
            writer.Close();
            // The bands' probes were undone: the records-by-arc index still
            // equals one built from the records as they are now.
            EXPECT_TRUE(record_index_matches_rebuild(*dl.GetCore()->Context()));
        } catch (const GLIB_Exception& e) {
            if (!IsUnavailable(e)) throw;
        }
    }
    DropEngine();
    if (n >= 0) doc.SaveAs(GFIL_CreateFileSpec(output), 5);
    doc.Close();
    return n;
}

// Two squares meeting at x = 150 (y 50..150): the strip that the lighter
// ink spreads into.
struct AbuttingCase {
    const char* name;
    unsigned page;
    const char* left;   // ink of the square left of x = 150
    const char* right;  // ink of the square right of it
};

}  // namespace TENG_TrapGenTest_cases

using namespace TENG_TrapGenTest_cases;

// Abutting squares: one trap, marked "VORN_t", with the widths asked for,
// lying on one side of the border only; in the separations the strip holds
// both inks and the spreading ink reaches exactly the width past the border.
TEST(TENG_TrapGen, AbuttingObjectsAreTrappedOnTheDecidedSide) {
    const AbuttingCase cases[] = {
        {"cyan against magenta", 0, "Cyan", "Magenta"},
        {"spot Orange against cyan", 1, "Orange", "Cyan"},
    };
    ScratchDir dir;
    const double w = 2.0;
    for (const AbuttingCase& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string out = dir.File("abutting" + std::to_string(k.page) + ".pdf");
        const int n = TrapPage(k.page, w, out);
        ASSERT_GE(n, 0) << "the page could not be trapped";
        EXPECT_EQ(n, 1);
        const std::vector<TrapOut> traps = TrapsOf(out, k.page);
        ASSERT_EQ(traps.size(), 1u);
        const TrapOut& t = traps[0];
        EXPECT_EQ(t.record.kind, 0);
        EXPECT_NEAR(t.record.widthX, w, 1e-9);
        EXPECT_NEAR(t.record.widthY, w, 1e-9);
        EXPECT_TRUE(t.record.boundary == TPDF_BoundaryID(std::vector<std::int32_t>{1}, std::vector<std::int32_t>{2}));
        // One-sided: the strip lies left or right of the border (its ends,
        // where the border meets the paper, may turn along the square).
        const bool rightSide = t.box.x0 > 149.9;
        EXPECT_TRUE(rightSide ? t.box.x1 < 150 + 2 * w : (t.box.x1 < 150.1 && t.box.x0 > 150 - 2 * w))
            << t.box.x0 << " " << t.box.x1;
        EXPECT_GT(t.box.y1 - t.box.y0, 99.0);
        if (!TENG_HaveGhostscript()) continue;
        std::map<std::string, TENG_SepImage> seps;
        ASSERT_TRUE(TENG_RenderSeparations(out, static_cast<int>(k.page) + 1, 144, kPageHeight,
                                           dir.File("sep" + std::to_string(k.page)), {k.left, k.right}, seps));
        const TENG_SepImage& left = seps[k.left];
        const TENG_SepImage& right = seps[k.right];
        // Both inks inside the strip, along the whole border.
        const double mid = rightSide ? 150 + w / 2 : 150 - w / 2;
        for (double y = 55; y <= 145; y += 10) {
            EXPECT_GT(left.InkAtPoint(mid, y), 200) << y;
            EXPECT_GT(right.InkAtPoint(mid, y), 200) << y;
        }
        // The spreading ink reaches w past the border and no further.
        const TENG_SepImage& spreading = rightSide ? left : right;
        const int row = static_cast<int>((kPageHeight - 100) * 2);
        int reach = 0;
        for (int step = 0; step < 40; ++step) {
            const int x = rightSide ? 300 + step : 299 - step;
            if (spreading.InkAt(x, row) == 0) break;
            ++reach;
        }
        EXPECT_NEAR(reach, static_cast<int>(w * 2), 1);
    }
}

// Text over a tint and an image under an object: every trap is marked, has
// the widths asked for and lies along the borders of the two objects; the
// trap pixels carry both inks. The image's colour is sampled along its
// border, so the rectangle over it is trapped as well.
TEST(TENG_TrapGen, TextOverTintsAndImagesUnderObjects) {
    struct Case {
        const char* name;
        unsigned page;
        GRPH_Rect near;  // the border region the traps must stay in
    } const cases[] = {
        {"magenta text over a cyan tint", 2, GRPH_Rect(55, 55, 270, 170)},
        {"magenta rectangle over a cyan image", 3, GRPH_Rect(95, 70, 205, 130)},
    };
    ScratchDir dir;
    const double w = 1.5;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string out = dir.File("over" + std::to_string(k.page) + ".pdf");
        const int n = TrapPage(k.page, w, out);
        ASSERT_GE(n, 0) << "the page could not be trapped";
        const std::vector<TrapOut> traps = TrapsOf(out, k.page);
        EXPECT_GE(n, 1);
        ASSERT_FALSE(traps.empty());
        for (const TrapOut& t : traps) {
            EXPECT_NEAR(t.record.widthX, w, 1e-9);
            EXPECT_NEAR(t.record.widthY, w, 1e-9);
            EXPECT_GE(t.box.x0, k.near.x0);
            EXPECT_LE(t.box.x1, k.near.x1);
            EXPECT_GE(t.box.y0, k.near.y0);
            EXPECT_LE(t.box.y1, k.near.y1);
        }
        if (!TENG_HaveGhostscript()) continue;
        std::map<std::string, TENG_SepImage> seps;
        ASSERT_TRUE(TENG_RenderSeparations(out, static_cast<int>(k.page) + 1, 144, kPageHeight,
                                           dir.File("sep" + std::to_string(k.page)), {"Cyan", "Magenta"}, seps));
        // Somewhere in the trap outline's box both inks are painted where
        // the untrapped page shows one only.
        std::map<std::string, TENG_SepImage> before;
        ASSERT_TRUE(TENG_RenderSeparations(TPDF_TestData("trap_gen.pdf"), static_cast<int>(k.page) + 1, 144,
                                           kPageHeight, dir.File("orig" + std::to_string(k.page)),
                                           {"Cyan", "Magenta"}, before));
        int added = 0;
        for (const TrapOut& t : traps)
            for (double y = t.box.y0; y <= t.box.y1; y += 0.5)
                for (double x = t.box.x0; x <= t.box.x1; x += 0.5) {
                    const bool both = seps["Cyan"].InkAtPoint(x, y) > 0 && seps["Magenta"].InkAtPoint(x, y) > 0;
                    const bool bothBefore =
                        before["Cyan"].InkAtPoint(x, y) > 0 && before["Magenta"].InkAtPoint(x, y) > 0;
                    if (both && !bothBefore) ++added;
                }
        EXPECT_GT(added, 0);
    }
}

// The kept trap of page 1 handed back as a record is written again with the
// record's settings; rebuilt from its own element it comes back with the
// adjusted flag and the same outline.
TEST(TENG_TrapGen, KeptTrapsAreRebuilt) {
    ScratchDir dir;
    const std::string trapped = dir.File("trapped.pdf");
    ASSERT_GE(TrapPage(0, 2.0, trapped), 0) << "the page could not be trapped";
    const std::vector<TrapOut> old = TrapsOf(trapped, 0);
    ASSERT_EQ(old.size(), 1u);
    for (int adjust = 0; adjust < 2; ++adjust) {
        SCOPED_TRACE(adjust ? "AdjustTraps" : "TrapRecords");
        const std::string out = dir.File("again" + std::to_string(adjust) + ".pdf");
        std::filesystem::copy_file(TPDF_TestData("trap_gen.pdf"), out,
                                   std::filesystem::copy_options::overwrite_existing);
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(GFIL_CreateFileSpec(out), COSF_PDFL_Impl::kOpenWritable, "");
        int failures = -1;
        {
            CPDF_Page p = doc.GetPage(0);
            TENG_DisplayList dl = TENG_BuildPageList(p);
            CPDE_ElementWriter writer(p, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());
            const std::vector<TPDF_TrapRecord> records{old[0].record};
            if (adjust) {
                failures = dl.AdjustTraps({}, records, {{old[0].element}}, writer, nullptr);
            } else {
                dl.TrapRecords(records, writer, nullptr);
                failures = 0;
            }
            EXPECT_TRUE(dl.IsKnownTrap(old[0].record.boundary));
            writer.Close();
        }
        DropEngine();
        doc.SaveAs(GFIL_CreateFileSpec(out), 5);
        doc.Close();
        EXPECT_EQ(failures, 0);
        const std::vector<TrapOut> again = TrapsOf(out, 0);
        ASSERT_EQ(again.size(), 1u);
        EXPECT_TRUE(again[0].record.boundary == old[0].record.boundary);
        EXPECT_NEAR(again[0].record.widthX, 2.0, 1e-9);
        EXPECT_EQ(again[0].record.auxiliary, adjust ? 1 : 0);
        EXPECT_NEAR(again[0].box.x0, old[0].box.x0, 0.05);
        EXPECT_NEAR(again[0].box.x1, old[0].box.x1, 0.05);
        EXPECT_NEAR(again[0].box.y0, old[0].box.y0, 0.05);
        EXPECT_NEAR(again[0].box.y1, old[0].box.y1, 0.05);
    }
}

// The comb's 25 teeth give 25 runs of the one border between the comb and
// the bar: one border registered, written as two trap elements joining 20
// runs and 5.
TEST(TENG_TrapGen, RunsOfOneBorderJoinTwentyToAnElement) {
    ScratchDir dir;
    const std::string out = dir.File("comb.pdf");
    const int n = TrapPage(4, 1.0, out);
    ASSERT_GE(n, 0) << "the page could not be trapped";
    EXPECT_EQ(n, 1);
    const std::vector<TrapOut> traps = TrapsOf(out, 4);
    ASSERT_EQ(traps.size(), 2u);
    std::vector<int> pieces;
    for (const TrapOut& t : traps) {
        EXPECT_TRUE(t.record.boundary == traps[0].record.boundary);
        int moves = 0;
        GRPH_PathEnumerator en(t.element.AsPath()->GetPath(), true);
        for (int k = en.Next(); k != GRPH_PathEnumerator::End; k = en.Next())
            if (en.IsNewSubpath()) ++moves;
        pieces.push_back(moves);
    }
    EXPECT_EQ(pieces, (std::vector<int>{20, 5}));
}

namespace TENG_TrapGenTest_cases {
// Cancels at the given report.
class CancelAt : public GNRC_CancelCallback {
public:
    explicit CancelAt(int at) : m_at(at) {}
    bool OnProgress(double) override { return ++m_calls >= m_at; }
    int Calls() const { return m_calls; }

private:
    int m_at;
    int m_calls = 0;
};
}  // namespace TENG_TrapGenTest_cases

// The trap that teng_page.pdf carries (border 1 | 2) and the requests that
// must leave the table and the page as they were: a page without borders,
// empty lists, an existing trap that cannot be rebuilt (it stays registered
// and is counted, nothing is written for it), records naming objects the page
// does not hold, and a pass cancelled half way (the borders taken out before
// it go back).
TEST(TENG_TrapGen, RequestsThatWriteNothingLeaveTheTableAsItWas) {
    TENG_Engine().Reset();
    ScratchDir dir;
    const std::string out = dir.File("teng_page.pdf");
    std::filesystem::copy_file(TPDF_TestData("teng_page.pdf"), out);
    TPDF_OpenPDF(TPDF_TestData("teng_page.pdf")).Close();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(GFIL_CreateFileSpec(out), COSF_PDFL_Impl::kOpenWritable, "");
    {
        CPDF_Page page = doc.GetPage(0);
        TENG_DisplayList dl = TENG_BuildPageList(page);
        TENG_Context& c = *dl.GetCore()->Context();
        const std::int32_t one = 1, two = 2, seven = 7, eight = 8;
        const TPDF_BoundaryID kept(&one, 1, &two, 1);
        ASSERT_TRUE(dl.IsKnownTrap(kept));
        const int entries = c.trap_ids.Count();
        CPDE_ElementWriter writer(page, 2, GLOB_Object(), GLOB_Object(), GLOB_Object());

        EXPECT_EQ(TENG_AdjustTraps(c, {}, {}, {}, writer, nullptr), 0);

        // The existing trap of border 7 | 8 names objects the page does not
        // hold: it is not rebuilt, counted, and its border stays registered.
        TPDF_TrapRecord lost;
        lost.boundary = TPDF_BoundaryID(&seven, 1, &eight, 1);
        lost.kind = 0;
        lost.direction = 0;
        lost.widthX = lost.widthY = 0.25;
        CPDF_Path square;
        square.AddOperator(GRPH_OpMoveTo, GRPH_Point(10, 10));
        square.AddOperator(GRPH_OpLineTo, GRPH_Point(12, 10));
        square.AddOperator(GRPH_OpLineTo, GRPH_Point(12, 30));
        square.AddOperator(GRPH_OpClosePath);
        const CPDE_Element element = CPDE_Element::MakePath(CPDF_Op_f, -1, square, CPDF_GraphicsState(),
                                                            CPDF_MarksList(), CPDF_ResourcesDict());
        c.trap_ids.start_incr();
        c.trap_ids.add1(lost.boundary, 1.0);
        c.trap_ids.end_incr();
        EXPECT_EQ(TENG_AdjustTraps(c, {}, {lost}, {{element}}, writer, nullptr), 1);
        EXPECT_TRUE(dl.IsKnownTrap(lost.boundary));
        EXPECT_TRUE(dl.IsKnownTrap(kept));

        // Records of objects the page does not hold, a border record and an
        // object trap with objects on both sides: skipped.
        TPDF_TrapRecord objectTrap = lost;
        objectTrap.kind = 1;
        objectTrap.boundary = kept;
        TENG_TrapRecords(c, {lost, objectTrap}, writer, nullptr);
        EXPECT_TRUE(dl.IsKnownTrap(kept));

        // Cancelled at the first progress report of the pass: the kept
        // border, taken out for the record, goes back into the table.
        TPDF_TrapRecord again = lost;
        again.boundary = kept;
        CancelAt cancel(2);
        try {
            TENG_TrapRecords(c, {again}, writer, &cancel);
            ADD_FAILURE() << "not cancelled";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), GNRC_CancelCallback::kCancelRequestedCode);
        }
        EXPECT_TRUE(dl.IsKnownTrap(kept));
        EXPECT_FALSE(c.trap_ids.InIncrement());
        EXPECT_EQ(c.trap_ids.Count(), entries + 1);
        writer.Close();
    }
    DropEngine();
    doc.SaveAs(GFIL_CreateFileSpec(out), 5);
    doc.Close();
    // Nothing was written.
    EXPECT_EQ(TrapsOf(out, 0).size(), TrapsOf(TPDF_TestData("teng_page.pdf"), 0).size());
}

// Candidates sort by paint level, then A, then B; object traps (A set to
// the sort key by the ordering) go after the borders of their level.
TEST(TENG_TrapGen, CandidateOrder) {
    struct Row {
        int level, a, b;
    };
    const struct {
        Row x, y;
        int expected;
    } rows[] = {
        {{1, 5, 6}, {2, 1, 1}, -1},
        {{2, 1, 1}, {1, 5, 6}, 1},
        {{3, 2, 9}, {3, 4, 1}, -1},
        {{3, 4, 1}, {3, 4, 2}, -1},
        {{3, 4, 2}, {3, 4, 2}, 0},
        {{3, 999999999, 0}, {3, 7, 8}, 1},
    };
    for (const auto& r : rows) {
        TENG_BorderCandidate x{}, y{};
        x.level = r.x.level;
        x.a = r.x.a;
        x.b = r.x.b;
        y.level = r.y.level;
        y.a = r.y.a;
        y.b = r.y.b;
        EXPECT_EQ(compare_candidates(x, y), r.expected) << r.x.level << " " << r.x.a << " " << r.x.b;
    }
}
