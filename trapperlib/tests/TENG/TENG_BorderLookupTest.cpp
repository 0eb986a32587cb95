// Border identifiers in the engine's terms over a real page (made by
// Ghostscript): 1 cyan square, 2 magenta disc over it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "TENG_TestPages.h"
#include "TENG_TestShapes.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BorderLookup.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_Vertex.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_ColorantDetails.h"

TEST(TENG_BorderLookup, TopmostUnsharedObject) {
    TENG_Context c;
    init_context(c);
    set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
    // Objects 1..5 with paint positions equal to their index.
    for (int i = 1; i < 6; ++i) {
        TENG_Object o{};
        o.z = i;
        c.objects.Append(o);
    }
    struct Case {
        std::vector<int> a, b;
        int found, object, side;
    } cases[] = {
        {{2}, {3}, 1, 3, 2}, {{4}, {}, 1, 4, 1},   {{}, {}, 0, 0, 0},         {{3}, {3}, 0, 0, 0},
        {{1, 5}, {5, 2}, 1, 2, 2},                 {{1, 5, 4}, {5, 2}, 1, 4, 1}, {{5, 3}, {5, 3}, 0, 0, 0},
    };
    for (const Case& k : cases) {
        int object = 0, side = 0;
        EXPECT_EQ(topmost_unshared_object(c, k.a.data(), static_cast<int>(k.a.size()), k.b.data(),
                                          static_cast<int>(k.b.size()), object, side),
                  k.found);
        if (!k.found) continue;
        EXPECT_EQ(object, k.object);
        EXPECT_EQ(side, k.side);
    }
    free_context(c);
}

TEST(TENG_BorderLookup, BordersOfARealPage) {
    TENG_Engine().Reset();
    {
        CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData("teng_page.pdf"));
        CPDF_Page page = doc.GetPage(0);
        TENG_DisplayList dl = TENG_BuildPageList(page);
        TENG_Context& c = *dl.GetCore()->Context();
        const int square = object_index_of(c, 1), disc = object_index_of(c, 2);

        int n1 = 0, n2 = 0;
        std::vector<int> ids1, ids2;
        const TPDF_BoundaryID border(std::vector<std::int32_t>{1}, std::vector<std::int32_t>{2});
        split_boundary_id(border, n1, n2, ids1, ids2);
        EXPECT_EQ(ids1, std::vector<int>{1});
        EXPECT_EQ(ids2, std::vector<int>{2});

        int top = 0, o1 = 0, o2 = 0, flag = -1;
        ASSERT_TRUE(resolve_boundary_id(border, c, top, o1, o2, flag));
        EXPECT_EQ(top, disc);
        EXPECT_EQ(o1, disc);
        EXPECT_EQ(o2, square);
        EXPECT_EQ(flag, 0);  // the disc is on the identifier's second side
        EXPECT_FALSE(resolve_boundary_id(TPDF_BoundaryID(std::vector<std::int32_t>{1}, std::vector<std::int32_t>{77}),
                                         c, top, o1, o2, flag));

        std::vector<TENG_Run> runs;
        collect_record_borders(c, disc, disc, square, runs);
        ASSERT_FALSE(runs.empty());
        for (const TENG_Run& run : runs) EXPECT_EQ(c.arcs[run.first_arc].spath, run.spath);
        std::vector<TENG_Run> none;
        collect_record_borders(c, disc, disc, object_index_of(c, 4), none);
        EXPECT_TRUE(none.empty());

        // Three results held at once stay what they were.
        std::vector<int> m1, m2, m3;
        members_in_paint_order(c, disc, m1);
        members_in_paint_order(c, square, m2);
        members_in_paint_order(c, 0, m3);
        EXPECT_EQ(m1, std::vector<int>{disc});
        EXPECT_EQ(m2, std::vector<int>{square});
        EXPECT_TRUE(m3.empty());

        // The vertices where the disc's outline crosses the square's: four
        // border arcs meet at each, ordered clockwise.
        int vertices = 0;
        for (int x = 0; x < c.crossing_points.count; ++x) {
            const TENG_CrossPoint& p = c.XPoint(x);
            if (p.spath_a < 0 || p.spath_b < 0 || p.arc_a < 0 || p.arc_b < 0) continue;
            const int oa = c.CSpath(p.spath_a).owner, ob = c.CSpath(p.spath_b).owner;
            if (!((oa == square && ob == disc) || (oa == disc && ob == square))) continue;
            std::vector<TENG_VertexArc> arcs;
            ASSERT_EQ(arcs_at_vertex(c, x, arcs, 0, 0), 1);
            if (arcs.size() < 2) continue;
            ++vertices;
            ASSERT_EQ(sort_arcs_by_angle(c, arcs, 1, arcs.back().arc, arcs.back().direction, 1.0), 1);
            double prev = -1;
            for (std::size_t i = 0; i < arcs.size(); ++i) {
                double a = std::atan2(-arcs[i].v, arcs[i].u) - std::atan2(-arcs[0].v, arcs[0].u);
                while (a < 0) a += 2 * std::acos(-1.0);
                EXPECT_GT(a, prev - 1e-9);
                prev = a;
                EXPECT_NEAR(std::hypot(arcs[i].u, arcs[i].v), 1.0, 1e-9);
            }
        }
        EXPECT_GE(vertices, 1);

        // A vertex record whose ring indices are out of range is reported and
        // skipped without reading its rings.
        TENG_CrossPoint bad{};
        bad.spath_a = c.spaths.count + 1000;
        bad.spath_b = -5;
        bad.arc_a = bad.arc_b = 0;
        bad.cluster = -1;
        c.crossing_points.Append(bad);
        {
            TPDF_TraceCapture traces;
            std::vector<TENG_VertexArc> arcs;
            EXPECT_EQ(arcs_at_vertex(c, c.crossing_points.count - 1, arcs, 0, 1), 1);
            EXPECT_TRUE(arcs.empty());
            EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_ERROR, "THE NEW BUG!"));
        }
        c.crossing_points.count -= 1;
        crossing_records_cut_back(c, c.crossing_points.count);

        // The records found at a vertex follow the records as they change: a
        // probe record naming a vertex's arc joins its chain and leaves it
        // when taken away again, and a record moved onto the vertex's arc is
        // found there once more records are added.
        {
            using Answer = std::vector<std::pair<int, int>>;
            const auto answer = [&](int at) {
                std::vector<TENG_VertexArc> arcs;
                EXPECT_EQ(arcs_at_vertex(c, at, arcs, 1, 1), 1);
                Answer got;
                for (const TENG_VertexArc& e : arcs) got.emplace_back(e.arc, e.direction);
                std::sort(got.begin(), got.end());
                return got;
            };
            const auto has = [](const Answer& a, int arc) {
                return std::find(a.begin(), a.end(), std::make_pair(arc, 1)) != a.end();
            };
            std::vector<int> usable;
            std::vector<Answer> before;
            for (int x = 0; x < c.crossing_points.count; ++x) {
                const TENG_CrossPoint& p = c.XPoint(x);
                if (p.spath_a < 0 || p.spath_a >= c.spaths.count || p.spath_b < 0 || p.spath_b >= c.spaths.count ||
                    p.arc_a < 0 || p.arc_b < 0)
                    continue;
                usable.push_back(x);
                before.push_back(answer(x));
            }
            ASSERT_FALSE(usable.empty());
            const int x = usable.front();
            int y = -1;
            for (const int cand : usable) {
                const TENG_CrossPoint& q = c.XPoint(cand);
                if (cand != x && c.arcs[q.arc_b].incl <= 0 && !has(before.front(), q.arc_b)) {
                    y = cand;
                    break;
                }
            }
            ASSERT_GE(y, 0);
            const TENG_CrossPoint keep = c.XPoint(y);
            const auto unchanged = [&] {
                for (std::size_t i = 0; i < usable.size(); ++i) EXPECT_EQ(answer(usable[i]), before[i]) << usable[i];
            };

            TENG_CrossPoint probe = keep;
            probe.arc_a = c.XPoint(x).arc_a;
            probe.cluster = -1;
            c.crossing_points.Append(probe);
            EXPECT_TRUE(has(answer(x), keep.arc_b));
            c.crossing_points.count -= 1;
            crossing_records_cut_back(c, c.crossing_points.count);
            unchanged();

            TENG_CrossPoint filler{};
            filler.spath_a = filler.spath_b = -1;
            filler.arc_a = filler.arc_b = -1;
            filler.cluster = -1;
            repoint_crossing_record(c, y, 0, c.XPoint(x).id_a, c.XPoint(x).arc_a);
            c.crossing_points.Append(filler);
            EXPECT_TRUE(has(answer(x), keep.arc_b));
            repoint_crossing_record(c, y, 0, keep.id_a, keep.arc_a);
            c.crossing_points.count -= 1;
            crossing_records_cut_back(c, c.crossing_points.count);
            unchanged();
            EXPECT_TRUE(record_index_matches_rebuild(c));
        }
    }
    if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
    TENG_Engine().Reset();
}

namespace TENG_BorderLookupTest_cases {
// Inserts a random rectangle or disc as the object painted z-th.
void InsertRandomShape(TENG_Context& c, std::mt19937& g, int z) {
    std::uniform_real_distribution<double> at(5, 75), size(4, 25);
    const double x = at(g), y = at(g), w = size(g), h = size(g);
    if (g() % 3 == 0)
        TENG_InsertTestShape(c, 2, {}, true, x + w / 2, y + w / 2, w / 2, z);
    else
        TENG_InsertTestShape(c, 2, {TENG_Rect(x, y, x + w, y + h)}, false, 0, 0, 0, z);
}

// Looks up the arcs at a few random crossing records, which brings the
// records-by-arc index up to date at that moment.
void QuerySomeVertices(TENG_Context& c, std::mt19937& g) {
    if (c.crossing_points.count <= 0) return;
    std::vector<TENG_VertexArc> arcs;
    for (int i = 0; i < 3; ++i) {
        const int v = static_cast<int>(g() % static_cast<unsigned>(c.crossing_points.count));
        arcs_at_vertex(c, v, arcs, 1, 1);
    }
}
}  // namespace TENG_BorderLookupTest_cases

// The records-by-arc index, kept up to date from the changes the engine
// notes, equals a rebuild from scratch after random runs of insertions and
// probes that are undone, with look-ups (which bring it up to date) at
// random moments: inside a probe, between a probe and the next insertion,
// or not at all for several steps, so that records taken away by an undo
// are overwritten by new ones before the index sees it.
TEST(TENG_BorderLookup, RecordIndexEqualsARebuildUnderInsertsAndProbes) {
    using namespace TENG_BorderLookupTest_cases;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 g(seed);
        TENG_Context c;
        TENG_SetUpTestContext(c, 2, 100);
        int z = 0;
        for (int step = 0; step < 40; ++step) {
            if (z == 0 || g() % 3 != 0) {
                InsertRandomShape(c, g, ++z);
                if (g() % 2) QuerySomeVertices(c, g);
            } else {
                const int listed[1] = {1 + static_cast<int>(g() % static_cast<unsigned>(std::max(c.objects.count - 1, 1)))};
                const int records = c.crossing_points.count;
                probe_begin(c, listed, 1);
                InsertRandomShape(c, g, z + 1000);
                if (g() % 2) {
                    QuerySomeVertices(c, g);
                    EXPECT_TRUE(record_index_matches_rebuild(c)) << "inside the probe at step " << step;
                }
                probe_end(c);
                EXPECT_EQ(c.crossing_points.count, records);
                if (g() % 2) QuerySomeVertices(c, g);
            }
            if (g() % 4 == 0) {
                EXPECT_TRUE(record_index_matches_rebuild(c)) << "step " << step;
            }
        }
        EXPECT_TRUE(record_index_matches_rebuild(c));
        EXPECT_GT(c.crossing_points.count, 0);

        // A change of a record's arcs that bypasses the engine's re-pointing
        // is not seen, and the comparison says so.
        const int arcOther = c.XPoint(0).arc_b;
        const int arcWas = c.XPoint(0).arc_a;
        if (arcOther >= 0 && arcOther != arcWas) {
            c.XPoint(0).arc_a = arcOther;
            EXPECT_FALSE(record_index_matches_rebuild(c));
            c.XPoint(0).arc_a = arcWas;
        }
        EXPECT_TRUE(record_index_matches_rebuild(c));
        free_context(c);
    }
}
