// The trap requests that trap part of a page, or trap it with a given
// parameter record, on pages made by Ghostscript: trap_entries.pdf (cyan,
// magenta and yellow squares abutting at x = 100 and x = 160, borders 1 | 2
// and 2 | 3) and the comb of trap_gen.pdf (one border in 25 runs along
// y = 100). The traps are recorded as the writer writes them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_PathElement.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Path.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "GRPH/GRPH_PathOperator.h"
#include "GRPH/GRPH_Point.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_TrapEntries.h"
#include "TENG/TENG_TrapGen.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TENG_TestPages.h"
#include "TENG_TestRecorder.h"
#include "TENG_TestShapes.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF/TPDF_TrapRecord.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace TENG_TrapEntriesTest_cases {

TPDF_BoundaryID Border(std::int32_t a, std::int32_t b) { return TPDF_BoundaryID(&a, 1, &b, 1); }

struct Trap {
    TPDF_TrapRecord record;
    GRPH_Rect box;
    int subpaths;
};

class TrapEntries : public ::testing::Test {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override {
        m_recording.Reset();
        m_list = TENG_DisplayList();
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
        m_page = CPDF_Page();
        if (m_open) m_pdf.Close();
    }
    // The display list of one page of a test file, built afresh.
    TENG_DisplayList& Page(const std::string& file, unsigned page) {
        m_recording.Reset();
        m_list = TENG_DisplayList();
        m_page = CPDF_Page();
        if (m_open) m_pdf.Close();
        m_pdf = TPDF_OpenPDF(TPDF_TestData(file));
        m_open = true;
        m_page = m_pdf.GetPage(page);
        m_list = TENG_BuildPageList(m_page);
        return m_list;
    }
    TENG_Context& Context() { return *m_list.GetCore()->Context(); }
    // The page's trapping parameters with the trap width w.
    static TPDF_TrappingParameters Parameters(double w, bool retrap) {
        GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
        TPDF_TrappingParameters p(&scratch);
        p.SetTrapWidth(w);
        p.SetTrapHeight(w);
        p.SetBoundaryRetrap(retrap);
        return p;
    }
    // The engine record of those parameters for the page built.
    TENG_TrapParams Record(double w, bool retrap) {
        TENG_TrapParams r;
        TPDF_FillEngineTrapParams(TPDF_ColorantDetails(m_page), Parameters(w, retrap), r);
        return r;
    }
    // A fresh stream writer that records what it writes.
    CPDE_ElementWriter& Writer() { return m_recording.Start(m_doc); }
    // The trap elements written since Writer().
    std::vector<Trap> Traps() const {
        std::vector<Trap> out;
        for (const CPDE_Element& e : *m_log) {
            if (!TPDF_IsTrapElement(e)) continue;
            int subpaths = 0;
            if (e.Type() == CPDE_PathType) {
                GRPH_PathEnumerator en(e.AsPath()->GetPath(), true);
                for (int k = en.Next(); k != GRPH_PathEnumerator::End; k = en.Next())
                    if (en.IsNewSubpath()) ++subpaths;
            }
            out.push_back({TPDF_GetTrapRecord(e), e.BoundingBox(true), subpaths});
        }
        return out;
    }
    // The borders of the traps written, sorted and each once.
    std::vector<TPDF_BoundaryID> TrappedBorders() const {
        std::vector<TPDF_BoundaryID> out;
        for (const Trap& t : Traps()) out.push_back(t.record.boundary);
        std::sort(out.begin(), out.end());
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    }

    TENG_DisplayList m_list;
    CPDF_Doc m_pdf;
    CPDF_Page m_page;
    bool m_open = false;
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    std::shared_ptr<std::vector<CPDE_Element>> m_log = std::make_shared<std::vector<CPDE_Element>>();
    TENG_RecordingWriter m_recording{m_log};
};

CPDF_Path Line(double x0, double y0, double x1, double y1) {
    CPDF_Path p;
    p.AddOperator(GRPH_OpMoveTo, GRPH_Point(x0, y0));
    p.AddOperator(GRPH_OpLineTo, GRPH_Point(x1, y1));
    return p;
}

// The borders as "[a|b]", the side of the smaller ids first.
std::string Names(const std::vector<TPDF_BoundaryID>& ids) {
    std::string s;
    for (const TPDF_BoundaryID& id : ids) {
        std::vector<std::int32_t> a(static_cast<std::size_t>(id.GetFirstCount())),
            b(static_cast<std::size_t>(id.GetSecondCount()));
        id.GetIds(a.data(), b.data());
        if (b < a) a.swap(b);
        s += "[";
        for (std::int32_t v : a) s += std::to_string(v);
        s += "|";
        for (std::int32_t v : b) s += std::to_string(v);
        s += "]";
    }
    return s;
}

const double kPage[4] = {0, 300, 0, 200};

}  // namespace TENG_TrapEntriesTest_cases

using namespace TENG_TrapEntriesTest_cases;

// Trapping all new borders but the listed ones: the listed borders get no
// trap and keep their registration (registered or not) also when the
// parameters ask to retrap; the others are trapped as by TrapNewBorders.
TEST_F(TrapEntries, NewBordersExceptLeavesTheListedBordersAlone) {
    struct Case {
        const char* what;
        std::vector<TPDF_BoundaryID> except;
        bool retrap;
        std::vector<TPDF_BoundaryID> registered;  // before the pass
        std::string trapped;                      // borders written
        int result;
        std::string known;  // borders registered after the pass
    };
    const Case cases[] = {
        {"no list", {}, true, {}, "[1|2][2|3]", 2, "[1|2][2|3]"},
        {"one border", {Border(1, 2)}, true, {}, "[2|3]", 1, "[2|3]"},
        {"both, one given the other way round", {Border(2, 1), Border(2, 3)}, true, {}, "", 0, ""},
        {"a border the page does not have", {Border(7, 8)}, true, {}, "[1|2][2|3]", 2, "[1|2][2|3]"},
        {"a listed trapped border stays registered", {Border(1, 2)}, true, {Border(1, 2)}, "[2|3]", 1,
         "[1|2][2|3]"},
        {"the others are trapped again", {Border(1, 2)}, true, {Border(2, 3)}, "[2|3]", 1, "[2|3]"},
        {"without retrapping a trapped border is skipped", {Border(1, 2)}, false, {Border(2, 3)}, "", 0, "[2|3]"},
        {"the list given twice", {Border(1, 2), Border(1, 2)}, true, {}, "[2|3]", 1, "[2|3]"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TENG_DisplayList& dl = Page("trap_entries.pdf", 0);
        if (!k.registered.empty()) dl.AddTrapIds(k.registered);
        const int n = dl.GetCore()->TrapNewBordersExcept(Parameters(1.0, k.retrap), k.except, Writer(), nullptr);
        EXPECT_EQ(n, k.result);
        EXPECT_EQ(Names(TrappedBorders()), k.trapped);
        std::vector<TPDF_BoundaryID> known;
        for (const TPDF_BoundaryID& b : {Border(1, 2), Border(2, 3)})
            if (dl.IsKnownTrap(b)) known.push_back(b);
        EXPECT_EQ(Names(known), k.known);
        EXPECT_FALSE(Context().trap_ids.InIncrement());
    }
}

// The border that is left untrapped changes nothing of the other's trap:
// it is the trap TrapNewBorders writes for it.
TEST_F(TrapEntries, NewBordersExceptWritesTheTrapsOfTheWholePass) {
    TENG_DisplayList& dl = Page("trap_entries.pdf", 0);
    ASSERT_EQ(dl.TrapNewBorders(Parameters(1.5, true), Writer(), nullptr), 2);
    std::vector<Trap> all = Traps();
    Page("trap_entries.pdf", 0);
    ASSERT_EQ(TENG_TrapNewBordersExcept(Context(), Record(1.5, true), {Border(1, 2)}, Writer(), nullptr), 1);
    const std::vector<Trap> some = Traps();
    ASSERT_EQ(some.size(), 1u);
    const Trap* same = nullptr;
    for (const Trap& t : all)
        if (t.record.boundary == some[0].record.boundary) same = &t;
    ASSERT_NE(same, nullptr);
    EXPECT_TRUE(same->record == some[0].record);
    EXPECT_NEAR(same->box.x0, some[0].box.x0, 1e-6);
    EXPECT_NEAR(same->box.x1, some[0].box.x1, 1e-6);
    EXPECT_NEAR(same->box.y0, some[0].box.y0, 1e-6);
    EXPECT_NEAR(same->box.y1, some[0].box.y1, 1e-6);
    EXPECT_NEAR(some[0].record.widthX, 1.5, 1e-9);
}

// The borders along a path within a box: an arc counts when every point of
// it lies within the distance of the path (at least the part-distance limit,
// 0.03) and it meets the box.
TEST_F(TrapEntries, TrapFromPathTrapsTheBordersAlongThePath) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        CPDF_Path path;
        double box[4];
        double distance;
        bool result;
        std::string trapped;
    };
    CPDF_Path both = Line(100, 40, 100, 160);
    both.AddOperator(GRPH_OpMoveTo, GRPH_Point(160, 160));
    both.AddOperator(GRPH_OpLineTo, GRPH_Point(160, 40));
    const Case cases[] = {
        {"along x = 160", Line(160, 40, 160, 160), {0, 300, 0, 200}, 0, true, "[2|3]"},
        {"along both, two subpaths", both, {0, 300, 0, 200}, 0, true, "[1|2][2|3]"},
        {"within the part-distance limit", Line(100.02, 30, 100.02, 170), {0, 300, 0, 200}, 0, true, "[1|2]"},
        {"beyond it", Line(100.5, 30, 100.5, 170), {0, 300, 0, 200}, 0, false, ""},
        {"within the distance given", Line(100.5, 30, 100.5, 170), {0, 300, 0, 200}, 1.0, true, "[1|2]"},
        {"a distance that is not a number is the limit", Line(100.02, 30, 100.02, 170), {0, 300, 0, 200}, nan,
         true, "[1|2]"},
        {"along half the border only", Line(100, 40, 100, 100), {0, 300, 0, 200}, 0, false, ""},
        {"the box meets the border", Line(160, 40, 160, 160), {155, 165, 0, 60}, 0, true, "[2|3]"},
        {"the box misses it", Line(160, 40, 160, 160), {150, 155, 0, 200}, 0, false, ""},
        {"an empty box", Line(160, 40, 160, 160), {300, 0, 0, 200}, 0, false, ""},
        {"a box that is not a number", Line(160, 40, 160, 160), {nan, 300, 0, 200}, 0, false, ""},
        {"an empty path", CPDF_Path(), {0, 300, 0, 200}, 0, false, ""},
        {"across the borders", Line(0, 100, 300, 100), {0, 300, 0, 200}, 0, false, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Page("trap_entries.pdf", 0);
        const bool r =
            m_list.GetCore()->TrapFromPath(k.distance, k.path, k.box, Record(1.0, true), Writer(), nullptr);
        EXPECT_EQ(r, k.result);
        EXPECT_EQ(Names(TrappedBorders()), k.trapped);
        // The pass's scope is not left lent to the table.
        EXPECT_TRUE(Context().trap_ids.InScope(Border(1, 2)));
    }
}

// A border trapped already: skipped unless the parameters ask to retrap,
// then trapped again and registered once.
TEST_F(TrapEntries, TrapFromPathRetrapsOnlyWhenAsked) {
    for (bool retrap : {false, true}) {
        SCOPED_TRACE(retrap);
        TENG_DisplayList& dl = Page("trap_entries.pdf", 0);
        dl.AddTrapIds({Border(2, 3)});
        const int entries = Context().trap_ids.Count();
        EXPECT_EQ(TENG_TrapFromPath(Context(), 0, Line(160, 40, 160, 160), kPage, Record(1.0, retrap), Writer(),
                                    nullptr),
                  retrap);
        EXPECT_EQ(Names(TrappedBorders()), retrap ? "[2|3]" : "");
        EXPECT_TRUE(dl.IsKnownTrap(Border(2, 3)));
        EXPECT_FALSE(dl.IsKnownTrap(Border(1, 2)));
        EXPECT_EQ(Context().trap_ids.Count(), entries);
    }
}

// The comb's border runs in 25 teeth along y = 100 (x = 25..29, 35..39,
// ...): a path along its first 80 units traps the runs of 8 teeth, joined
// in one trap element; a box to x = 50 keeps 3 of them.
TEST_F(TrapEntries, TrapFromPathTrapsTheRunsAlongThePath) {
    struct Case {
        double box[4];
        int runs;
    } const cases[] = {
        {{0, 300, 0, 200}, 8},
        {{0, 50, 0, 200}, 3},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.runs);
        Page("trap_gen.pdf", 4);
        ASSERT_TRUE(
            TENG_TrapFromPath(Context(), 0, Line(20, 100, 100, 100), k.box, Record(1.0, true), Writer(), nullptr));
        const std::vector<Trap> traps = Traps();
        ASSERT_EQ(traps.size(), 1u);
        EXPECT_EQ(Names({traps[0].record.boundary}), "[1|2]");
        EXPECT_EQ(traps[0].subpaths, k.runs);
        EXPECT_GT(traps[0].box.x0, 20);
        EXPECT_LT(traps[0].box.x1, k.runs == 8 ? 101 : 51);
    }
}

// The record is made for the page's inks before the pass: a record of one
// ink of the page traps both borders with its widths. The engine's own
// entry refuses a record not made for the context's inks.
TEST_F(TrapEntries, TrapWithRecordConvertsTheRecordFirst) {
    TENG_TrapParams record;
    record.colorantNames = {"Magenta"};
    record.colorantSettings.resize(1);
    record.horizontalTrapWidth = record.verticalTrapWidth = 1.25;
    Page("trap_entries.pdf", 0);
    EXPECT_EQ(m_list.GetCore()->TrapWithRecord(record, Writer(), nullptr), 2);
    const std::vector<Trap> traps = Traps();
    ASSERT_EQ(traps.size(), 2u);
    for (const Trap& t : traps) EXPECT_NEAR(t.record.widthX, 1.25, 1e-9);

    Page("trap_entries.pdf", 0);
    try {
        TENG_TrapWithRecord(Context(), record, Writer(), nullptr);
        ADD_FAILURE() << "a record of other inks was taken";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1227001);
    }
    EXPECT_TRUE(Traps().empty());
    TENG_TrapParams converted;
    TPDF_ConvertEngineTrapRecord(TPDF_ColorantDetails(m_page), record, converted);
    EXPECT_EQ(TENG_TrapWithRecord(Context(), converted, Writer(), nullptr), 2);
}

// The core's entries need a built display list.
TEST_F(TrapEntries, EntriesOfAListNotBuilt) {
    const double box[4] = {0, 0, 300, 200};
    TENG_DisplayList dl(box, GLOB_Object(), 1, 30.0);
    iTENG_DisplayListCore& core = *dl.GetCore();
    TENG_TrapParams record;
    const std::function<void()> calls[] = {
        [&] { core.TrapNewBordersExcept(Parameters(1.0, true), {}, Writer(), nullptr); },
        [&] { core.TrapFromPath(0, Line(0, 0, 1, 1), kPage, record, Writer(), nullptr); },
        [&] { core.TrapWithRecord(record, Writer(), nullptr); },
    };
    for (std::size_t i = 0; i < std::size(calls); ++i) {
        SCOPED_TRACE(i);
        try {
            calls[i]();
            ADD_FAILURE() << "no error";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1227001);
        }
    }
}

// Runs cut down to the arcs kept: a run that is not closed keeps its order;
// a run closed around a ring starts after an arc left out, so that a piece
// runs across the ring's start; runs of no kept arc go, runs of all arcs
// stay as they were.
TEST(TENG_TrapEntries, RunsAreCutToTheArcsKept) {
    TENG_Engine().Reset();
    TENG_Context c;
    TENG_SetUpTestContext(c, 1, 40);
    // A bar under a square cuts the square's ring at four places.
    TENG_InsertTestShape(c, 1, {TENG_Rect(18, 0, 22, 40)}, false, 0, 0, 0, 1);
    const int square = TENG_InsertTestShape(c, 1, {TENG_Rect(10, 10, 30, 30)}, false, 0, 0, 0, 2);
    ASSERT_GT(square, 0);
    const int s = c.Obj(square).first_spath;
    std::vector<int> ring;
    for (int a = first_arc(c, s, 1), guard = 0; guard < 100; ++guard) {
        ring.push_back(a);
        a = next_arc_skip(c, s, a, 1);
        if (a == ring.front()) break;
    }
    ASSERT_EQ(ring.size(), 4u);
    const int n = static_cast<int>(ring.size());
    auto at = [&](int i) { return ring[static_cast<std::size_t>((i % n + n) % n)]; };
    TENG_BorderCandidate whole{};
    whole.kind = 1;
    whole.spath = whole.spath2 = s;
    whole.first_arc = whole.end_arc = at(0);

    struct Case {
        const char* what;
        std::vector<int> keep;  // ring positions kept
        bool closed;
        std::vector<std::pair<int, int>> runs;  // ring positions: first arc, end arc
    };
    const Case cases[] = {
        {"closed, all kept", {0, 1, 2, 3}, true, {{0, 0}}},
        {"closed, none kept", {}, true, {}},
        {"closed, all but the second", {0, 2, 3}, true, {{2, 1}}},
        {"closed, the first and the third", {0, 2}, true, {{0, 1}, {2, 3}}},
        {"open, the first and the third", {0, 2}, false, {{0, 1}, {2, 3}}},
        {"open, the middle", {1, 2}, false, {{1, 3}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TENG_BorderCandidate cand = whole;
        if (!k.closed) cand.end_arc = at(3);  // the run of positions 0..2
        std::vector<TENG_BorderCandidate> list{cand};
        std::vector<int> keptArcs;
        for (int i : k.keep) keptArcs.push_back(at(i));
        keep_candidate_arcs(c, list, [&](int spath, int a, int b) {
            EXPECT_EQ(spath, s);
            EXPECT_EQ(b, next_arc_skip(c, s, a, 1));
            return std::find(keptArcs.begin(), keptArcs.end(), a) != keptArcs.end();
        });
        ASSERT_EQ(list.size(), k.runs.size());
        for (std::size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].first_arc, at(k.runs[i].first)) << i;
            EXPECT_EQ(list[i].end_arc, at(k.runs[i].second)) << i;
            EXPECT_EQ(list[i].spath, s);
        }
    }
}
