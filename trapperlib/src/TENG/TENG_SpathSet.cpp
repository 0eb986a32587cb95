/*
 * Stores outlines as linked tables and offers the operations that build, copy, filter, measure and
 * transform them. A spath record names a contiguous range of segments, and each segment names its
 * geometry by a signed part number: positive for a line, negative for a cubic. Entry 0 of the line
 * and cubic tables is therefore reserved, and the code that empties a set puts that entry back.
 * Records may exist beyond nspaths while an outline is being built; several functions cut the
 * table back to nspaths before appending, and others work on those extra records on purpose.
 */
#include "TENG/TENG_SpathSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GRPH/GRPH_Matrix.h"

namespace {
constexpr int kLineSize = static_cast<int>(sizeof(TENG_LinePart));
constexpr int kCubicSize = static_cast<int>(sizeof(TENG_CubicPart));
}  // namespace

// Clears the table's full element size, since a set's records may be larger than the
// TENG_SpathHead returned here. nspaths is left alone; the caller raises it.
TENG_SpathHead& TENG_Geometry::AppendSpathRecord() {
    void* p = spaths.AppendRaw();
    std::memset(p, 0, static_cast<std::size_t>(spaths.ElementSize()));
    return *static_cast<TENG_SpathHead*>(p);
}

void TENG_Geometry::AppendLine(const TENG_LinePart& l, int spath, int index) {
    append_line_segment(segs, lines, spath, index) = l;
}

void TENG_Geometry::AppendCubic(const TENG_CubicPart& c, int spath, int index) {
    append_cubic_segment(segs, cubics, spath, index) = c;
}

TENG_SpathSet::TENG_SpathSet() = default;
TENG_SpathSet::~TENG_SpathSet() = default;

TENG_SpathSet::TENG_SpathSet(const TENG_SpathSetSizes& sizes) { Init(sizes); }

void TENG_SpathSet::Init(const TENG_SpathSetSizes& sizes) {
    const int nSpaths = sizes.spaths, nSegs = sizes.segs, nLines = sizes.lines, nCubics = sizes.cubics;
    const int nEdges = sizes.edges, nNodeEnds = sizes.node_ends, nNodes = sizes.nodes, nRayHits = sizes.ray_hits;
    const int nCrossings = sizes.crossings, nEnds = sizes.ends, nOverlaps = sizes.overlaps;
    const int nOverlapLinks = sizes.overlap_links;
    spaths.Reinit(static_cast<int>(sizeof(TENG_Spath)), nSpaths, 1, 0);
    segs.Reinit(static_cast<int>(sizeof(TENG_Segment)), nSegs, 1, 0);
    // At least one element, because entry 0 is reserved and zeroed below even when no lines or
    // cubics are expected.
    lines.Reinit(kLineSize, std::max(nLines, 1), 1, 0);
    cubics.Reinit(kCubicSize, std::max(nCubics, 1), 1, 0);
    edges.Reinit(static_cast<int>(sizeof(TENG_Edge)), nEdges, 1, 0);
    node_ends.Reinit(static_cast<int>(sizeof(TENG_NodeEnd)), nNodeEnds, 1, 0);
    nodes.Reinit(static_cast<int>(sizeof(TENG_Node)), nNodes, 1, 0);
    ray_hits.Reinit(static_cast<int>(sizeof(TENG_BandCrossing)), nRayHits, 1, 0);
    crossings.Reinit(static_cast<int>(sizeof(TENG_Crossing)), nCrossings, 1, 0);
    ends.Reinit(static_cast<int>(sizeof(TENG_CrossingEnd)), nEnds, 1, 0);
    overlaps.Reinit(static_cast<int>(sizeof(TENG_Overlap)), nOverlaps, 1, 0);
    overlap_links.Reinit(static_cast<int>(sizeof(TENG_OverlapLink)), nOverlapLinks, 1, 0);
    lines.count = 1;
    cubics.count = 1;
    std::memset(lines.EntryRaw(0), 0, kLineSize);
    std::memset(cubics.EntryRaw(0), 0, kCubicSize);
    nspaths = 0;
    nclip = 0;
    bailout = nullptr;
}

void TENG_SpathSet::Reset() {
    for (TENG_GVec* t : {&spaths, &segs, &lines, &cubics, &edges, &node_ends, &nodes, &ray_hits, &crossings, &ends,
                         &overlaps, &overlap_links})
        t->Reset();
    lines.count = 1;
    cubics.count = 1;
    nspaths = 0;
    nclip = 0;
    bailout = nullptr;
}

// Unlike Reset, only sets the counts, leaving the tables themselves as they are. Lines and cubics
// go back to 1, not 0, to keep the reserved entry.
void TENG_SpathSet::Clear() {
    for (TENG_GVec* t : {&spaths, &segs, &lines, &cubics, &edges, &node_ends, &nodes, &ray_hits, &crossings, &ends,
                         &overlaps, &overlap_links})
        t->count = 0;
    lines.count = 1;
    cubics.count = 1;
    nspaths = 0;
    nclip = 0;
    bailout = nullptr;
}

namespace {
// The tables an analysis fills; the outlines' own tables are not among them.
constexpr TENG_GVec TENG_SpathSet::*kSpathSetAnalysisTables[] = {
    &TENG_SpathSet::edges,     &TENG_SpathSet::node_ends, &TENG_SpathSet::nodes,    &TENG_SpathSet::ray_hits,
    &TENG_SpathSet::crossings, &TENG_SpathSet::ends,      &TENG_SpathSet::overlaps, &TENG_SpathSet::overlap_links};
}  // namespace

void TENG_SpathSet::ResetAnalysis() {
    for (TENG_GVec TENG_SpathSet::*t : kSpathSetAnalysisTables) (this->*t).Reset();
}

// Exchanges the analysis results with the other set while both keep their own outlines. A new
// analysis table must be added to the shared list, or neither this nor ResetAnalysis will handle
// it.
void TENG_SpathSet::SwapAnalysis(TENG_SpathSet& other) noexcept {
    for (TENG_GVec TENG_SpathSet::*t : kSpathSetAnalysisTables) (this->*t).Swap(other.*t);
}

// Hands back the last spath if it still has no segments, so repeated calls do not pile up empty
// records. The caller sets nsegs after appending.
TENG_Spath& TENG_SpathSet::NewSpath() {
    if (nspaths > 0 && Spath(nspaths - 1).nsegs == 0) return Spath(nspaths - 1);
    spaths.count = nspaths;
    TENG_SpathHead& h = AppendSpathRecord();
    h.first_seg = segs.count;
    ++nspaths;
    return Spath(nspaths - 1);
}

// lines.count is read before the append, so the segment gets the index the new line is about to
// take: the first line after Init is part 1. The returned slot is raw and must be filled by the
// caller.
TENG_LinePart& append_line_segment(TENG_GVec& segs, TENG_GVec& lines, int spath, int index) {
    segs.Append(TENG_Segment{spath, index, lines.count});
    return *static_cast<TENG_LinePart*>(lines.AppendRaw());
}

// Same scheme with the sign turned: the first cubic after Init is part -1. Starting at 1 matters,
// as a line numbered 0 would be read as a cubic.
TENG_CubicPart& append_cubic_segment(TENG_GVec& segs, TENG_GVec& cubics, int spath, int index) {
    segs.Append(TENG_Segment{spath, index, -cubics.count});
    return *static_cast<TENG_CubicPart*>(cubics.AppendRaw());
}

// Clip spaths are those numbered below nclip, so setting it to 1 marks spath 0; that is this box
// when the set was empty before.
void add_box_spath(const TENG_Box& b, TENG_SpathSet& set) {
    TENG_Spath& sp = set.NewSpath();
    const int s = set.nspaths - 1;
    const TENG_Point p[4] = {{b.xmin, b.ymin}, {b.xmax, b.ymin}, {b.xmax, b.ymax}, {b.xmin, b.ymax}};
    for (int i = 0; i < 4; ++i) make_line_part(append_line_segment(set.segs, set.lines, s, i), p[i], p[(i + 1) % 4]);
    sp.nsegs = 4;
    set.nclip = 1;
}

// The corners run the opposite way round from add_box_spath. Only the new spath is transformed,
// sending (0,0) to (e,f), (1,0) to (a+e,b+f) and (0,1) to (c+e,d+f).
void add_unit_square_spath(TENG_SpathSet& set, const GRPH_Matrix& m) {
    TENG_Spath& sp = set.NewSpath();
    const int s = set.nspaths - 1;
    const TENG_Point p[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    for (int i = 0; i < 4; ++i) make_line_part(append_line_segment(set.segs, set.lines, s, i), p[i], p[(i + 1) % 4]);
    sp.nsegs = 4;
    const double mm[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    transform_spaths(set, s, 1, mm);
}

// Appends to the last record in the table, which need not be counted in nspaths yet. That record's
// segments must be the last ones in segs, or its range would not cover the new one.
void copy_segment(TENG_Geometry& dst, const TENG_Geometry& src, int segment) {
    const int s = dst.spaths.count - 1;
    TENG_SpathHead& h = dst.Head(s);
    const TENG_Segment& sg = src.Seg(segment);
    if (sg.part > 0)
        dst.AppendLine(src.Line(sg.part), s, h.nsegs);
    else
        dst.AppendCubic(src.Cubic(-sg.part), s, h.nsegs);
    ++dst.Head(s).nsegs;
}

// Works on records already appended but not yet counted, so call it before raising nspaths by n.
void number_segments(TENG_Geometry& set, int n) {
    for (int s = set.nspaths; s < set.nspaths + n && s < set.spaths.count; ++s) {
        const TENG_SpathHead& h = set.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            TENG_Segment& sg = set.Seg(h.first_seg + k);
            sg.spath = s;
            sg.index = k;
        }
    }
}

// A negative or too large n means all spaths from first on. Returns the number copied, or the zero
// or negative remainder if first lies at or past the end.
int copy_spaths(TENG_Geometry& dst, const TENG_Geometry& src, int first, int n) {
    if (n < 0 || first + n > src.nspaths) n = src.nspaths - first;
    if (n <= 0) return n;
    dst.spaths.count = dst.nspaths;
    if (&dst != &src) {
        // Room for everything first, then the records written in place.
        int nsegs = 0, nlines = 0;
        for (int s = first; s < first + n; ++s) {
            const TENG_SpathHead& sh = src.Head(s);
            nsegs += sh.nsegs;
            for (int k = 0; k < sh.nsegs; ++k) nlines += src.Seg(sh.first_seg + k).part > 0;
        }
        dst.spaths.Reserve(n);
        dst.segs.Reserve(nsegs);
        dst.lines.Reserve(nlines);
        dst.cubics.Reserve(nsegs - nlines);
    }
    for (int s = first; s < first + n; ++s) {
        // Taken by value because dst may be src, and the append below could then move the record.
        const TENG_SpathHead sh = src.Head(s);
        TENG_SpathHead& h = dst.AppendSpathRecord();
        h.nsegs = sh.nsegs;
        h.open = sh.open;
        h.mark = sh.mark;
        h.first_seg = dst.segs.count;
        const int ds = dst.spaths.count - 1;
        for (int k = 0; k < sh.nsegs; ++k) {
            const TENG_Segment& sg = src.Seg(sh.first_seg + k);
            if (sg.part > 0)
                dst.AppendLine(src.Line(sg.part), ds, k);
            else
                dst.AppendCubic(src.Cubic(-sg.part), ds, k);
        }
    }
    dst.nspaths += n;
    return n;
}

namespace {
template <class Keep>
int CompactSpaths(TENG_SpathSet& set, int from, Keep keep) {
    int w = from;
    bool removed = false;
    const int es = set.spaths.ElementSize();
    for (int s = from; s < set.nspaths; ++s) {
        if (!keep(s)) {
            removed = true;
            continue;
        }
        if (w != s) std::memmove(set.spaths.EntryRaw(w), set.spaths.EntryRaw(s), static_cast<std::size_t>(es));
        ++w;
    }
    set.nspaths = w;
    set.spaths.count = w;
    return removed ? w : -1;
}
}  // namespace

// Clip spaths are skipped, and a spath goes only if it passes none of the three limits: segment
// count, box size and thickness.
int drop_small_spaths(TENG_SpathSet& set, int maxSegs, double maxSize, double minThickness) {
    return CompactSpaths(set, set.nclip, [&](int s) {
        if (set.Spath(s).nsegs > maxSegs) return true;
        TENG_Box b;
        spath_bounds(s, set, b, 1);
        if (b.xmax - b.xmin > maxSize || b.ymax - b.ymin > maxSize) return true;
        double area = 0, per = 0;
        spath_area(set, s, 1, 1, area, per);
        // Twice the area over the perimeter approximates the width of a long thin shape: a 10 by
        // 0.1 rectangle gives 2 / 20.2, about 0.099. A zero perimeter counts as thickness 0.
        const double thick = per > 1e-30 ? 2 * area / per : 0.0;
        return thick > minThickness;
    });
}

// Removes spaths made of exactly two lines, judged by the first line's squared length; minLen2 <=
// 0 removes them at any length. Returns the remaining count even when nothing was removed, unlike
// drop_small_spaths.
int drop_degenerate_spaths(TENG_SpathSet& set, double minLen2) {
    int clipRemoved = 0;
    const int n = CompactSpaths(set, 0, [&](int s) {
        const TENG_Spath& sp = set.Spath(s);
        if (sp.nsegs != 2) return true;
        const TENG_Segment& a = set.Seg(sp.first_seg);
        const TENG_Segment& b = set.Seg(sp.first_seg + 1);
        if (a.part <= 0 || b.part <= 0) return true;
        const TENG_LinePart& l = set.Line(a.part);
        const double len2 = (l.x1 - l.x0) * (l.x1 - l.x0) + (l.y1 - l.y0) * (l.y1 - l.y0);
        if (minLen2 <= 0 || len2 <= minLen2) {
            if (s < set.nclip) ++clipRemoved;
            return false;
        }
        return true;
    });
    // Lowered only after the pass, because the test above compares original indices with the
    // original nclip.
    set.nclip -= clipRemoved;
    return n < 0 ? set.nspaths : n;
}

void drop_open_spaths(TENG_SpathSet& set) {
    int clipRemoved = 0;
    CompactSpaths(set, 0, [&](int s) {
        if (set.Spath(s).open == 0) return true;
        if (s < set.nclip) ++clipRemoved;
        return false;
    });
    set.nclip -= clipRemoved;
}

TENG_Point segment_start_point(const TENG_Segment& s, const TENG_Geometry& g) {
    if (s.part > 0) return TENG_LineStart(g.Line(s.part));
    return g.Cubic(-s.part).P(0);
}

TENG_Point segment_end_point(const TENG_Segment& s, const TENG_Geometry& g) {
    if (s.part > 0) return TENG_LineEnd(g.Line(s.part));
    return g.Cubic(-s.part).P(3);
}

void spath_bounds(int spath, const TENG_Geometry& set, TENG_Box& box, int hull) {
    box = TENG_EmptyBox;
    const TENG_SpathHead& h = set.Head(spath);
    for (int k = 0; k < h.nsegs; ++k) {
        const TENG_Segment& sg = set.Seg(h.first_seg + k);
        if (sg.part <= 0) {
            TENG_Box cb;
            cubic_part_box(set.Cubic(-sg.part), hull, cb);
            box_union(cb, box);
        } else {
            const TENG_LinePart& l = set.Line(sg.part);
            extend_box(l.x0, l.y0, box);
            // Other line ends are covered by the next segment's start; only the last segment has
            // no follower.
            if (k == h.nsegs - 1) extend_box(l.x1, l.y1, box);
        }
    }
}

// end is inclusive, and out of range means the last spath. If end lies before start, just spath
// end is measured: start 5, end 2 gives the box of 2. With no spaths the box stays empty.
void spaths_bounds(const TENG_Geometry& set, int start, int end, TENG_Box& box, int hull) {
    if (end < 0 || end >= set.nspaths) end = set.nspaths - 1;
    if (end < start) start = end;
    box = TENG_EmptyBox;
    for (int s = std::max(start, 0); s <= end; ++s) {
        TENG_Box b;
        spath_bounds(s, set, b, hull);
        box_union(b, box);
    }
}

// Sums signed trapezoids above ymin. On a closed outline the baseline cancels out and only keeps
// the terms small. The sign follows the direction: (0,0), (0,1), (1,1), (1,0) gives +1, the
// reverse order -1, unless absolute is set.
void spath_area(const TENG_Geometry& set, int spath, int controlPolygon, int absolute, double& area,
                double& perimeter) {
    const TENG_SpathHead& h = set.Head(spath);
    double ymin = 1e30;
    for (int k = 0; k < h.nsegs; ++k) {
        const TENG_Segment& sg = set.Seg(h.first_seg + k);
        if (sg.part > 0) {
            ymin = std::min(ymin, set.Line(sg.part).y0);
        } else {
            const TENG_CubicPart& c = set.Cubic(-sg.part);
            ymin = std::min({ymin, c.y0, c.y1, c.y2});
        }
    }
    area = 0;
    perimeter = 0;
    auto chord = [&](TENG_Point a, TENG_Point b) {
        area += (b.x - a.x) * (a.y + b.y - 2 * ymin) / 2;
        perimeter += std::sqrt(TENG_Len2(b - a));
    };
    for (int k = 0; k < h.nsegs; ++k) {
        const TENG_Segment& sg = set.Seg(h.first_seg + k);
        if (sg.part > 0) {
            const TENG_LinePart& l = set.Line(sg.part);
            chord(TENG_LineStart(l), TENG_LineEnd(l));
        } else {
            const TENG_CubicPart& c = set.Cubic(-sg.part);
            if (controlPolygon) {
                chord(c.P(0), c.P(1));
                chord(c.P(1), c.P(2));
                chord(c.P(2), c.P(3));
            } else {
                double len = 0, a2 = 0;
                // The helper works in doubled area, hence 2 * ymin going in and the halving of a2
                // after it.
                cubic_length_and_area(c, set.tol > 0 ? set.tol : 0.01, 2 * ymin, len, a2);
                area += a2 / 2;
                perimeter += len;
            }
        }
    }
    if (absolute) area = std::fabs(area);
}

// last is inclusive, and last < first means through the end. Areas are added with their signs, so
// outlines running opposite ways subtract, while perimeters always add up.
void spaths_area(const TENG_Geometry& set, int first, int last, int controlPolygon, double& area, double& perimeter) {
    if (last < first) last = set.nspaths - 1;
    area = 0;
    perimeter = 0;
    for (int s = first; s <= last && s < set.nspaths; ++s) {
        double a = 0, p = 0;
        spath_area(set, s, controlPolygon, 0, a, p);
        area += a;
        perimeter += p;
    }
}

// Bounded by spaths.count rather than nspaths, so records not yet counted can be transformed too.
// Parts change in place, so one shared by two segments would be mapped twice.
void transform_spaths(TENG_Geometry& set, int first, int count, const double m[6]) {
    const int total = set.spaths.count;
    if (first < 0) first = 0;
    int last = count < 0 ? total : std::min(total, first + count);
    auto map = [&](double& x, double& y) {
        // Both results are computed before either is stored, as ny still needs the old x.
        const double nx = m[0] * x + m[2] * y + m[4];
        const double ny = m[1] * x + m[3] * y + m[5];
        x = nx;
        y = ny;
    };
    for (int s = first; s < last; ++s) {
        const TENG_SpathHead& h = set.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            const TENG_Segment& sg = set.Seg(h.first_seg + k);
            if (sg.part > 0) {
                TENG_LinePart& l = set.Line(sg.part);
                map(l.x0, l.y0);
                map(l.x1, l.y1);
            } else {
                TENG_CubicPart& c = set.Cubic(-sg.part);
                map(c.x0, c.y0);
                map(c.x1, c.y1);
                map(c.x2, c.y2);
                map(c.x3, c.y3);
            }
        }
    }
}

void fbox_union(const TENG_FBox& s, TENG_FBox& d) {
    d.xmin = std::min(d.xmin, s.xmin);
    d.xmax = std::max(d.xmax, s.xmax);
    d.ymin = std::min(d.ymin, s.ymin);
    d.ymax = std::max(d.ymax, s.ymax);
}

void fbox_to_box(const TENG_FBox& f, double margin, TENG_Box& b) {
    b = {f.xmin - margin, f.xmax + margin, f.ymin - margin, f.ymax + margin};
}

// Comparisons are inclusive, so boxes sharing just an edge or corner touch.
int fboxes_touch(const TENG_FBox& a, const TENG_FBox& b) {
    return a.xmin <= b.xmax && b.xmin <= a.xmax && a.ymin <= b.ymax && b.ymin <= a.ymax;
}

// Accepts gaps up to t: x ranges 0..1 and 1.5..2 meet with t = 0.5.
int fboxes_overlap(const TENG_FBox& a, const TENG_FBox& b, double t) {
    return a.xmin <= b.xmax + t && b.xmin <= a.xmax + t && a.ymin <= b.ymax + t && b.ymin <= a.ymax + t;
}

int boxes_overlap(const TENG_Box& a, const TENG_Box& b, double t) {
    return a.xmin <= b.xmax + t && b.xmin <= a.xmax + t && a.ymin <= b.ymax + t && b.ymin <= a.ymax + t;
}

// a must keep at least t from every side of b: 1..9 lies inside 0..10 with t = 1 but not with t =
// 2.
int box_inside(const TENG_Box& a, const TENG_Box& b, double t) {
    return b.xmin + t <= a.xmin && a.xmax <= b.xmax - t && b.ymin + t <= a.ymin && a.ymax <= b.ymax - t;
}

int fbox_inside(const TENG_FBox& a, const TENG_FBox& b, double t) {
    return b.xmin + t <= a.xmin && a.xmax <= b.xmax - t && b.ymin + t <= a.ymin && a.ymax <= b.ymax - t;
}

int point_in_box(TENG_Point p, const TENG_Box& b) {
    return b.xmin <= p.x && p.x <= b.xmax && b.ymin <= p.y && p.y <= b.ymax;
}

int point_in_fbox(TENG_Point p, const TENG_FBox& b) {
    return b.xmin <= p.x && p.x <= b.xmax && b.ymin <= p.y && p.y <= b.ymax;
}
