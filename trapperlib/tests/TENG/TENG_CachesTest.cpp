/*
 * Exercises the lookup structures that a context keeps beside its geometry: clusters of crossing
 * points with their undo journal, and a cache of glyph outlines. The fixture prepares a context
 * with twelve unclustered crossing points, so the cluster tests can join points by index with no
 * outline inserted. The last test starts from an inserted outline instead, where breaks set close
 * together cause the joins.
 */
#include <gtest/gtest.h>

#include <vector>

#include "CPDF/CPDF_Glyph.h"
#include "CPDF/CPDF_GlyphPathID.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_GlyphCache.h"
#include "TENG/TENG_Positions.h"
#include "TENG_TestShapes.h"

namespace {
class CachesTest : public ::testing::Test {
protected:
    void SetUp() override {
        TENG_Engine().Reset();
        old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
        init_context(c);
        set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
        set_page_box(c, 2, {0.03, 1.0, 1.0}, {-1, -1, 601, 601, 1.0, 1.0});
        for (int i = 0; i < 12; ++i) c.crossing_points.Append(TENG_CrossPoint{0, 1, -1, -1, -1, -1, 1, -1});
    }
    void TearDown() override { GLIB_SetTraceHandler(old); }
    // The walk's position lives in the context, since bucket_next is given no cluster, so finish
    // one walk before starting another. Any negative value ends the loop, which makes an index
    // without a cluster give an empty list.
    std::vector<int> Members(int cluster) {
        std::vector<int> out;
        for (int m = bucket_first(c, cluster); m >= 0; m = bucket_next(c)) out.push_back(m);
        return out;
    }
    TENG_Context c;
    GLIB_TraceHandler old = nullptr;
};

TENG_GlyphRecord Glyph(std::uint16_t font, double x, double y) {
    return {CPDF_GlyphPathID(font, CPDF_Glyph(), GRPH_Matrix(10, 0, 0, 10, x, y)), x, y};
}
}  // namespace

TEST_F(CachesTest, ClustersJoinMergeAndStayDense) {
    cluster_join(c, 3, 7);
    ASSERT_EQ(c.clusters.count, 1);
    EXPECT_EQ(Members(0), (std::vector<int>{3, 7}));
    EXPECT_EQ(bucket_next(c), -2);  // the walk closed at its end
    // A second cluster of five, a third of two; merging the first (2) into the second (5) moves the
    // last cluster into the freed index.
    for (int r : {0, 1, 2, 4}) cluster_join(c, 5, r == 0 ? 6 : r);
    cluster_join(c, 8, 9);
    ASSERT_EQ(c.clusters.count, 3);
    EXPECT_EQ(cluster_size(c, 1), 5);
    // Point 7 is in cluster 0 and point 6 in cluster 1, so index 1 ends with 5 + 2 = 7 members.
    // {8, 9} moves from index 2 to 0, and the cluster field of its points has to follow; an index
    // kept from before a merge may be stale.
    cluster_join(c, 7, 6);
    ASSERT_EQ(c.clusters.count, 2);
    EXPECT_EQ(cluster_size(c, 1), 7);
    EXPECT_EQ(c.XPoint(3).cluster, 1);
    EXPECT_EQ(c.XPoint(7).cluster, 1);
    EXPECT_EQ(Members(0), (std::vector<int>{8, 9}));
    EXPECT_EQ(c.XPoint(8).cluster, 0);
    EXPECT_TRUE(same_cluster(c, 8, 9));
    EXPECT_FALSE(same_cluster(c, 8, 3));
    // A point does not count as clustered with itself, even though 8 has a cluster.
    EXPECT_FALSE(same_cluster(c, 8, 8));
    EXPECT_EQ(cluster_size(c, 2), -1);
    EXPECT_EQ(bucket_first(c, 5), -1);
}

TEST_F(CachesTest, ProbeJournalUndoesClusterChanges) {
    cluster_join(c, 1, 2);
    cluster_join(c, 3, 4);
    cluster_set_tag(c, 0, 7);
    clusters_checkpoint(c);
    // The merge leaves one cluster and the new pair makes it two again, the same count as at the
    // checkpoint. Only the member lists, the tag and the points' own cluster fields show that the
    // rollback worked.
    cluster_join(c, 2, 3);      // merge
    cluster_join(c, 4, 10);     // add
    cluster_join(c, 5, 6);      // new
    cluster_set_tag(c, 0, 9);
    c.crossing_points.Append(TENG_CrossPoint{0, 1, -1, -1, -1, -1, 1, -1});
    clusters_rollback(c);
    EXPECT_EQ(c.crossing_points.count, 12);
    ASSERT_EQ(c.clusters.count, 2);
    EXPECT_EQ(Members(0), (std::vector<int>{1, 2}));
    EXPECT_EQ(Members(1), (std::vector<int>{3, 4}));
    EXPECT_TRUE(cluster_tag_is(c, 0, 7));
    for (int r : {5, 6, 10}) EXPECT_EQ(c.XPoint(r).cluster, -1);
    EXPECT_EQ(c.XPoint(3).cluster, 1);
}

TEST_F(CachesTest, GlyphMetAgainIsTheSameOutlineMoved) {
    TENG_SpathSet src;
    TENG_InitSet(src);
    TENG_AddPolygon(src, TENG_Rect(10, 20, 15, 28));
    TENG_AddPolygon(src, TENG_Rect(11, 21, 12, 22));
    TENG_GlyphCache& cache = c.glyphs;
    TENG_SpathSet out;
    TENG_InitSet(out);
    EXPECT_EQ(cache.glyph_cache_lookup(Glyph(1, 10, 20), out), 0);
    cache.glyph_cache_store(Glyph(1, 10, 20), src, 0, -1);
    // The same glyph stored again from elsewhere keeps its first outline.
    TENG_SpathSet other;
    TENG_InitSet(other);
    TENG_AddPolygon(other, TENG_Rect(0, 0, 1, 1));
    cache.glyph_cache_store(Glyph(1, 0, 0), other, 0, -1);
    EXPECT_EQ(cache.Size(), 1);
    // The outline comes back shifted by the difference of the two glyph positions, (30, 25) - (10,
    // 20) = (20, 5): xmin 10 becomes 30 and ymax 28 becomes 33.
    ASSERT_EQ(cache.glyph_cache_lookup(Glyph(1, 30, 25), out), 1);
    ASSERT_EQ(out.nspaths, 2);
    TENG_Box box;
    spath_bounds(0, out, box, 1);
    EXPECT_NEAR(box.xmin, 30, 1e-12);
    EXPECT_NEAR(box.xmax, 35, 1e-12);
    EXPECT_NEAR(box.ymin, 25, 1e-12);
    EXPECT_NEAR(box.ymax, 33, 1e-12);
    spath_bounds(1, out, box, 1);
    EXPECT_NEAR(box.xmin, 31, 1e-12);
    EXPECT_NEAR(box.ymin, 26, 1e-12);
    // Another font is another glyph.
    EXPECT_EQ(cache.glyph_cache_lookup(Glyph(2, 30, 25), out), 0);
    // A miss leaves the output set as it was, so the return value has to be checked before the set
    // is used.
    EXPECT_EQ(out.nspaths, 2);
}

TEST_F(CachesTest, BreaksCloserThanTheShortLengthJoinTheirCrossingPoints) {
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    TENG_AddPolygon(set, TENG_Rect(10, 10, 30, 30));
    insert_object(set, c, {1, 1, 1, 1}, {1, TENG_Descriptor{}, 1, nullptr, nullptr});
    ASSERT_EQ(c.nspaths, 1);
    const double len = TENG_SegmentLength(c, c.CSpath(0).first_seg);
    // The arc is located afresh for each cut, because an earlier break changes which arc holds a
    // position.
    auto cut = [&](double t, int xp) {
        const TENG_Point p = point_at_position(c, 0, 0, TENG_WholePiece, t);
        const int b = locate(c, 0, 0, TENG_WholePiece, t, -1);
        return add_break(c, 0, b, {{0, TENG_WholePiece, t}, {p.x, p.y}, xp});
    };
    const int a0 = cut(0.25, 0);  // takes the placeholder
    const int a1 = cut(0.5, 1);
    const int a2 = cut(0.5 + 0.01 / len, 2);  // 0.01 after a1: shorter than the limit 0.03
    c.XPoint(0).arc_a = a0;
    EXPECT_EQ(c.arcs[a0].incl, 0);
    // The sides are 20 long, so a2 sits at t = 0.5005 and the arc from a1 to it measures 0.01.
    // That arc gets incl = 1 and its end points 1 and 2 share a cluster, while the arc from a0 is
    // 5 long and stays apart.
    EXPECT_EQ(c.arcs[a1].incl, 1);
    EXPECT_EQ(c.arcs[a2].incl, 0);
    EXPECT_TRUE(same_cluster(c, 1, 2));
    EXPECT_FALSE(same_cluster(c, 0, 1));
    // Closer than the thin length: the arc before is dropped.
    const int a3 = cut(0.75, 3);
    cut(0.75 + 1e-10 / len, 4);
    EXPECT_EQ(c.arcs[a3].spec, -1);
    // Skip-mode walks pass over the short arc.
    EXPECT_EQ(next_arc_skip(c, 0, a0, 1), a2);
}
