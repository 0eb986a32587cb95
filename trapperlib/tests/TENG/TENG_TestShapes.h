#pragma once
// Small helpers of the engine tests: spath sets from polygons and cubics,
// measures of a simplified result, and the same union by the polygon library.
#include <clipper.hpp>

#include <cmath>
#include <vector>

#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_SpathSet.h"

using TENG_Polygon = std::vector<TENG_Point>;

inline void TENG_InitSet(TENG_SpathSet& s, double tol = 0.03) {
    s.Init({50, 500, 500, 50, 500, 500, 200, 100, 500, 500, 50, 50});
    s.tol = tol;
    s.dot_len = 1e-10;
    s.same_side_tol = 1.0;
    s.opposite_side_tol = 1.0;
}

inline void TENG_AddPolygon(TENG_SpathSet& s, const TENG_Polygon& p) {
    TENG_Spath& sp = s.NewSpath();
    (void)sp;
    const int idx = s.nspaths - 1;
    const int n = static_cast<int>(p.size());
    for (int i = 0; i < n; ++i) {
        TENG_LinePart l;
        s.AppendLine(make_line_part(l, p[static_cast<std::size_t>(i)], p[static_cast<std::size_t>((i + 1) % n)]), idx, i);
    }
    s.Spath(idx).nsegs = n;
}

inline TENG_Polygon TENG_Rect(double x0, double y0, double x1, double y1, bool ccw = true) {
    if (ccw) return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
}

// A circle of four cubics, counter-clockwise.
inline void TENG_AddCircle(TENG_SpathSet& s, double cx, double cy, double r) {
    const double k = 0.5522847498 * r;
    s.NewSpath();
    const int idx = s.nspaths - 1;
    const TENG_CubicPart parts[4] = {
        {cx + r, cy, cx + r, cy + k, cx + k, cy + r, cx, cy + r},
        {cx, cy + r, cx - k, cy + r, cx - r, cy + k, cx - r, cy},
        {cx - r, cy, cx - r, cy - k, cx - k, cy - r, cx, cy - r},
        {cx, cy - r, cx + k, cy - r, cx + r, cy - k, cx + r, cy},
    };
    for (int i = 0; i < 4; ++i) s.AppendCubic(parts[i], idx, i);
    s.Spath(idx).nsegs = 4;
}

// Going round every node of a labelled crossing graph, the ends whose winding
// after one end is not the winding before the next (0 when the windings agree).
inline int TENG_WindingMismatches(TENG_SpathSet& s) {
    int mismatches = 0;
    for (int nd = 0; nd < s.nodes.count; ++nd) {
        const TENG_Node& node = s.Node(nd);
        for (int i = 0; i < node.nends; ++i) {
            const TENG_NodeEnd& a = s.NodeEnd(node.first_end + i);
            const TENG_NodeEnd& b = s.NodeEnd(node.first_end + (i + 1) % node.nends);
            const int after = a.dir == 1 ? s.Edge(a.edge).wind_right : s.Edge(a.edge).wind_left;
            const int before = b.dir == 1 ? s.Edge(b.edge).wind_left : s.Edge(b.edge).wind_right;
            if (after != before) ++mismatches;
        }
    }
    return mismatches;
}

struct TENG_ResultMeasure {
    int spaths = 0;
    double area = 0;
    bool allClockwiseOuter = true;  // the largest spath has positive area
};

inline TENG_ResultMeasure TENG_Measure(const TENG_Geometry& g, int first = 0) {
    TENG_ResultMeasure m;
    m.spaths = g.nspaths - first;
    double largest = 0, largestArea = 0;
    for (int s = first; s < g.nspaths; ++s) {
        double a = 0, p = 0;
        spath_area(g, s, 0, 0, a, p);
        m.area += a;
        if (std::fabs(a) > largest) {
            largest = std::fabs(a);
            largestArea = a;
        }
    }
    m.allClockwiseOuter = largestArea > 0;
    return m;
}

// Area of the union (nonzero) of polygons, or of subject and clip, by the polygon library.
inline double TENG_PeerArea(const std::vector<TENG_Polygon>& subject, const std::vector<TENG_Polygon>& clip,
                            ClipperLib::ClipType type, ClipperLib::PolyFillType fill, double scale = 1e6) {
    auto toPaths = [&](const std::vector<TENG_Polygon>& ps) {
        ClipperLib::Paths out;
        for (const TENG_Polygon& p : ps) {
            ClipperLib::Path path;
            for (const TENG_Point& q : p)
                path.push_back(ClipperLib::IntPoint(static_cast<ClipperLib::cInt>(std::llround(q.x * scale)),
                                                    static_cast<ClipperLib::cInt>(std::llround(q.y * scale))));
            out.push_back(path);
        }
        return out;
    };
    ClipperLib::Clipper c;
    c.AddPaths(toPaths(subject), ClipperLib::ptSubject, true);
    if (!clip.empty()) c.AddPaths(toPaths(clip), ClipperLib::ptClip, true);
    ClipperLib::Paths solution;
    if (clip.empty()) type = ClipperLib::ctUnion;
    c.Execute(type, solution, fill, fill);
    double area = 0;
    for (const auto& p : solution) area += ClipperLib::Area(p);
    return std::fabs(area) / (scale * scale);
}

// A context for a square page of the given size with `inks` inks, set up as
// the arrangement tests use it.
inline void TENG_SetUpTestContext(TENG_Context& c, int inks, double size) {
    init_context(c);
    set_capacities(c, {100, 500, 1000, 1000, 1000, 1000, 1000, 15, 1000, 1000, 100});
    set_page_box(c, inks, {0.03, 1.0, 1.0}, {-1, -1, size + 1, size + 1, 1.0, 1.0});
}

// Inserts a shape (the polygons, or a circle of four cubics) as the object
// painted z-th, with tints 0.1, 0.2, ... and the given per-ink presence (null:
// every ink); the object's index, 0 when it made none.
inline int TENG_InsertTestShape(TENG_Context& c, int inks, const std::vector<TENG_Polygon>& polys, bool circle,
                                double cx, double cy, double r, int z, const unsigned char* presence = nullptr) {
    TENG_SpathSet set;
    TENG_InitSet(set, c.tol);
    set.dot_len = c.CoordTol();
    if (circle)
        TENG_AddCircle(set, cx, cy, r);
    else
        for (const TENG_Polygon& p : polys) TENG_AddPolygon(set, p);
    TENG_Descriptor desc{};
    std::vector<float> tints(static_cast<std::size_t>(inks));
    for (int i = 0; i < inks; ++i) tints[static_cast<std::size_t>(i)] = 0.1f * static_cast<float>(i + 1);
    const int before = c.objects.count;
    insert_object(set, c, {1, 1, 1, 1}, {z, desc, z, tints.data(), presence});
    return c.objects.count > before ? c.objects.count - 1 : 0;
}

// The signed area of each subpath of a path (positive where it runs
// counter-clockwise), curves cut in `chords` chords.
inline std::vector<double> TENG_SubpathAreas(const GRPH_Path& path, int chords = 64) {
    std::vector<double> areas;
    GRPH_PathEnumerator e(path, false);
    for (int k = e.Next(); k != GRPH_PathEnumerator::End; k = e.Next()) {
        if (e.IsNewSubpath() || areas.empty()) areas.push_back(0);
        const bool line = k == GRPH_PathEnumerator::Line;
        const int n = line ? 1 : chords;
        GRPH_Point a = e.GetPoint(0);
        for (int i = 1; i <= n; ++i) {
            const double t = static_cast<double>(i) / n, s = 1 - t;
            GRPH_Point b = e.GetPoint(1);
            if (!line) {
                const GRPH_Point p0 = e.GetPoint(0), p1 = e.GetPoint(1), p2 = e.GetPoint(2), p3 = e.GetPoint(3);
                b = GRPH_Point(s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
                               s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y);
            }
            areas.back() += 0.5 * (a.x * b.y - b.x * a.y);
            a = b;
        }
    }
    return areas;
}
