// Trap bands at the vertices where their run of border ends. The band of a
// run lies in the receiving region E beside the spreading object D. Where a
// third region O meets the run's end, the band either goes on into O (the
// trap continues around the corner), or its end is cut along a straight
// line through the vertex so that the trap colour does not spill along O.
#include "TENG/TENG_Corners.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_RegionContours.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_Vertex.h"
#include "TPDF/TPDF_BoundaryID.h"

namespace TENG_Corners_impl {

const double kPi = std::acos(-1.0);

// The side value on one hand of an arc walked away from the vertex.
int HandSide(TENG_Context& c, const TENG_VertexArc& e, bool right) {
    const bool arcRight = (e.direction > 0) == right;
    return arc_side_object(c, c.arcs[e.arc], arcRight ? 'r' : 'l');
}

bool InScope(TENG_Context& c, int a, int b) {
    TPDF_BoundaryID id;
    make_boundary_id(c, a, b, id);
    return c.trap_ids.InScope(id);
}

// The direction of the trap of the border a/b (+1: on a's side), from the
// trap-id table or, for widths not given by a record and a border in scope,
// from a decision made now. False when the border gets no trap.
bool BorderTrap(TENG_Context& c, int a, int b, const TENG_TrapParams& p, TENG_TrapDecision& work, double& direction) {
    if (trapped_border_info(c, a, b, direction)) return true;
    if (p.horizontalTrapWidth < 0 || !InScope(c, a, b)) return false;
    if (!decide_trap(c, 0, a, b, p, work, 0)) return false;
    direction = work.direction;
    return true;
}

// The angle that turns unit vector a into unit vector b, in [0, 2 pi),
// counter-clockwise when ccw is set, else clockwise.
double TurnAngle(double au, double av, double bu, double bv, bool ccw) {
    const double cr = au * bv - av * bu, dt = au * bu + av * bv;
    double g = std::atan2(ccw ? cr : -cr, dt);
    if (g < 0) g += 2 * kPi;
    return g;
}

// Crossing of the cut segment with the band outline.
struct Cut {
    int spath, part;
    double t;    // on the part
    double s;    // along the segment, 0..1
    TENG_Point xy;
    int dir;     // -1 the segment enters the band, +1 it leaves
};

TENG_Point PartPoint(const TENG_Geometry& g, const TENG_Segment& sg, double t) {
    if (sg.part > 0) return line_point_at(g.Line(sg.part), t);
    return cubic_point_at(g.Cubic(-sg.part), t);
}

// The parameters where the part passes from one side of the line (through
// s0 along d) to the other; points on the line count as its left side.
// prevLeft is the side where the outline stood before the part (a jump
// between the end of one part and the start of the next counts at the
// start of the next); it is left at the side of the part's end.
void SideChanges(const TENG_Geometry& g, const TENG_Segment& sg, TENG_Point s0, TENG_Point d, bool& prevLeft,
                 std::vector<std::pair<double, int>>& out) {
    out.clear();
    auto f = [&](double t) { return TENG_Cross(d, PartPoint(g, sg, t) - s0); };
    const int n = sg.part > 0 ? 1 : 32;
    double t0 = 0, f0 = f(0);
    if ((f0 >= 0) != prevLeft) out.emplace_back(0.0, prevLeft ? -1 : 1);
    for (int i = 1; i <= n; ++i) {
        const double t1 = static_cast<double>(i) / n, f1 = f(t1);
        const bool l0 = f0 >= 0, l1 = f1 >= 0;
        if (l0 != l1) {
            double t;
            if (sg.part > 0) {
                t = f0 == f1 ? t0 : std::clamp(f0 / (f0 - f1), 0.0, 1.0);
            } else {
                double lo = t0, hi = t1;
                for (int k = 0; k < 60; ++k) {
                    const double m = 0.5 * (lo + hi);
                    if ((f(m) >= 0) == l0)
                        lo = m;
                    else
                        hi = m;
                }
                t = 0.5 * (lo + hi);
            }
            out.emplace_back(t, l0 ? -1 : 1);  // from the left to the right of d, or back
        }
        t0 = t1;
        f0 = f1;
    }
    prevLeft = f0 >= 0;
}

// Appends the part of segment sg between t0 and t1 to the spath being built.
void AppendSubpart(TENG_SpathSet& dst, int spath, int& n, const TENG_Geometry& g, const TENG_Segment& sg, double t0,
                   double t1) {
    if (t1 - t0 <= 1e-12) return;
    // Pieces no longer than the coordinate tolerance are left out: the next
    // part starts where they end.
    const double e = std::max(g.dot_len, 1e-12);
    if (sg.part > 0) {
        TENG_LinePart l;
        line_subpart(g.Line(sg.part), t0, t1, l);
        if (TENG_Len2(TENG_LineEnd(l) - TENG_LineStart(l)) <= e * e) return;
        dst.AppendLine(l, spath, n++);
    } else {
        TENG_CubicPart cp;
        cubic_subcurve(g.Cubic(-sg.part), t0, t1, cp);
        if (TENG_Len2(cp.P(3) - cp.P(0)) <= e * e && TENG_Len2(cp.P(1) - cp.P(0)) <= e * e &&
            TENG_Len2(cp.P(2) - cp.P(0)) <= e * e)
            return;
        dst.AppendCubic(cp, spath, n++);
    }
}

// The outline of spath k from (i0, t0) forwards to (i1, t1).
void AppendStretch(TENG_SpathSet& dst, int spath, int& n, const TENG_Geometry& g, int k, int i0, double t0, int i1,
                   double t1) {
    const int m = g.Head(k).nsegs;
    if (i0 == i1 && t1 >= t0) {
        AppendSubpart(dst, spath, n, g, g.SegOf(k, i0), t0, t1);
        return;
    }
    AppendSubpart(dst, spath, n, g, g.SegOf(k, i0), t0, 1);
    for (int i = (i0 + 1) % m; i != i1; i = (i + 1) % m) AppendSubpart(dst, spath, n, g, g.SegOf(k, i), 0, 1);
    AppendSubpart(dst, spath, n, g, g.SegOf(k, i1), 0, t1);
}

// The band rebuilt by a cut, kept with the band's set from one cut to the
// next (a corner is cut at most ends of most bands).
struct CutSet : TENG_WorkRecord {
    TENG_SpathSet set{TENG_SpathSetSizes{8, 64, 64, 64, 1, 1, 1, 1, 1, 1, 1, 1}};
};

double DistanceToSet(const TENG_Geometry& g, TENG_Point q) {
    double best = 1e300;
    for (int s = 0; s < g.nspaths; ++s)
        for (int k = 0; k < g.Head(s).nsegs; ++k) {
            const TENG_Segment& sg = g.SegOf(s, k);
            if (sg.part > 0) {
                const TENG_LinePart& l = g.Line(sg.part);
                best = std::min(best, point_chord_distance(q, TENG_LineStart(l), TENG_LineEnd(l)));
            } else {
                best = std::min(best, point_cubic_distance(q, g.Cubic(-sg.part), 1e-4));
            }
        }
    return best;
}
}  // namespace TENG_Corners_impl

namespace tcorn = TENG_Corners_impl;

int cut_band_at_line(TENG_SpathSet& band, const TENG_Point cut[2], int side, TENG_Point vertex,
                     const TENG_SpathSet& scratch) {
    const TENG_Point s0 = cut[0], d = cut[1] - cut[0];
    const double len2 = TENG_Len2(d);
    if (!(len2 > 0)) return 0;
    const double tb = band.tol, tb2 = tb * tb;
    // The band's orientation: its inside lies right of its outline when its
    // area counts positive (clockwise), left of it otherwise.
    double total = 0;
    for (int s = 0; s < band.nspaths; ++s) {
        double a = 0, p = 0;
        spath_area(band, s, 0, 0, a, p);
        total += a;
    }
    const int inward = total >= 0 ? 1 : -1;  // side change that enters the band
    std::vector<tcorn::Cut> cuts;
    std::vector<std::pair<double, int>> changes;
    const double slack = 0.001 / std::sqrt(len2);
    for (int s = 0; s < band.nspaths && cuts.size() < 20; ++s) {
        const int m = band.Head(s).nsegs;
        if (m <= 0) continue;
        bool left = TENG_Cross(d, segment_end_point(band.SegOf(s, m - 1), band) - s0) >= 0;
        for (int k = 0; k < m && cuts.size() < 20; ++k) {
            const TENG_Segment& sg = band.SegOf(s, k);
            tcorn::SideChanges(band, sg, s0, d, left, changes);
            for (const auto& ch : changes) {
                const TENG_Point q = tcorn::PartPoint(band, sg, ch.first);
                const double u = TENG_Dot(q - s0, d) / len2;
                if (u < -slack || u > 1 + slack) continue;
                if (cuts.size() < 20) cuts.push_back({s, k, ch.first, u, q, ch.second == inward ? -1 : 1});
            }
        }
    }
    if (cuts.size() < 2) return 1;
    std::stable_sort(cuts.begin(), cuts.end(), [](const tcorn::Cut& a, const tcorn::Cut& b) { return a.s < b.s; });
    std::size_t in = 0;
    while (in < cuts.size() && cuts[in].dir != -1) ++in;
    if (in == cuts.size() || TENG_Len2(cuts[in].xy - vertex) > tb2) return 0;
    std::size_t out = in + 1;
    while (out < cuts.size() && TENG_Len2(cuts[out].xy - vertex) < tb2) ++out;
    if (out == cuts.size() || cuts[out].dir != 1 || cuts[out].spath != cuts[in].spath) return 0;
    const tcorn::Cut P = cuts[in], Q = cuts[out];
    // The cut leaves the band across the run itself: nothing to cut off.
    if (tcorn::DistanceToSet(scratch, Q.xy) <= tb) return 1;
    double area = 0, perimeter = 0;
    spath_area(band, P.spath, 0, 0, area, perimeter);
    if ((area >= 0) != (total >= 0)) return 0;
    // The chord P-Q splits the spath in two: the outline from P to Q closed
    // by the chord lies on the left of the cut when the spath turns
    // clockwise, the outline from Q to P on its right.
    const bool keepRight = side == 1;
    const bool forwardPiece = keepRight != (area >= 0);
    TENG_SpathSet& tmp = work_record<tcorn::CutSet>(band).set;
    tmp.Clear();
    copy_spaths(tmp, band, 0, P.spath);
    tmp.NewSpath();
    const int ns = tmp.nspaths - 1;
    tmp.Spath(ns).mark = band.Head(P.spath).mark;
    int n = 0;
    TENG_LinePart chord;
    if (forwardPiece) {
        tcorn::AppendStretch(tmp, ns, n, band, P.spath, P.part, P.t, Q.part, Q.t);
        tmp.AppendLine(make_line_part(chord, Q.xy, P.xy), ns, n++);
    } else {
        tcorn::AppendStretch(tmp, ns, n, band, P.spath, Q.part, Q.t, P.part, P.t);
        tmp.AppendLine(make_line_part(chord, P.xy, Q.xy), ns, n++);
    }
    tmp.Spath(ns).nsegs = n;
    if (P.spath + 1 < band.nspaths) copy_spaths(tmp, band, P.spath + 1, band.nspaths - P.spath - 1);
    band.nspaths = 0;
    band.spaths.count = 0;
    band.segs.count = 0;
    band.lines.count = 1;
    band.cubics.count = 1;
    band.ResetAnalysis();
    copy_spaths(band, tmp, 0, tmp.nspaths);
    return 1;
}

int corner_continues(int o, int x, int d, TENG_Context& c, const TENG_TrapParams& p, TENG_TrapDecision& work) {
    if (is_trapped_border(c, d, x)) return 0;
    if (p.horizontalTrapWidth >= 0 && tcorn::InScope(c, d, x) && decide_trap(c, 0, d, x, p, work, 0)) return 0;
    double direction = 0;
    if (!tcorn::BorderTrap(c, o, x, p, work, direction)) return 0;
    return direction >= -0.1 ? 1 : 0;
}

int trap_corner(TENG_Context& c, const TENG_RunEnd& runEnd, double width, const TENG_TrapParams& p, TENG_SpathSet& band,
                TENG_SpathSet& scratch, int& continuing) {
    const int spath = runEnd.run.spath, firstArc = runEnd.run.first_arc, endArc = runEnd.run.end_arc;
    const int orientation = runEnd.orientation, end = runEnd.end;
    continuing = 0;
    const int narcs = c.arcs.Count();
    if (spath < 0 || spath >= c.spaths.count || firstArc < 0 || firstArc >= narcs || endArc < 0 || endArc >= narcs)
        return 0;
    if (firstArc == endArc) return 0;  // the run is the whole ring: no end
    const int last = prev_arc_skip(c, spath, endArc, 1);
    if (last < 0) return 0;
    const TENG_VertexArc run = end > 0 ? TENG_VertexArc{last, spath, -1, 0, 0} : TENG_VertexArc{firstArc, spath, 1, 0, 0};
    const TENG_Arc& at = c.arcs[end > 0 ? endArc : firstArc];
    const int vertex = at.xp;
    if (vertex < 0 || vertex >= c.crossing_points.count) return 0;
    if (c.XPoint(vertex).arc_a < 0 || c.XPoint(vertex).arc_b < 0) return 0;
    const TENG_Point V{at.x, at.y};
    // E receives the band, D spreads.
    const TENG_Arc& ra = c.arcs[firstArc];
    const int E = arc_side_object(c, ra, orientation > 0 ? 'r' : 'l');
    const int D = arc_side_object(c, ra, orientation > 0 ? 'l' : 'r');
    std::vector<TENG_VertexArc> arcs;
    if (!arcs_at_vertex(c, vertex, arcs, 0, 0) || arcs.size() < 2) return 0;
    // Turning from the run into E: counter-clockwise when E lies on the left
    // of the run's arc walked away from the vertex.
    const bool ccw = (orientation > 0) == (end > 0);
    if (!sort_arcs_by_angle(c, arcs, ccw ? -1 : 1, run.arc, run.direction, 1.0)) return 0;
    const TENG_VertexArc& next = arcs[1];
    if (c.arcs[next.arc].spec != 0) return 0;
    // The side of an arc that faces the run, and the far side.
    auto nearSide = [&](const TENG_VertexArc& e) { return tcorn::HandSide(c, e, ccw); };
    auto farSide = [&](const TENG_VertexArc& e) { return tcorn::HandSide(c, e, !ccw); };
    if (!sides_equal(c, nearSide(next), E, 1)) return 0;
    const int O = farSide(next);
    const double Au = arcs[0].u, Av = arcs[0].v, Bu = next.u, Bv = next.v;
    enum class Join { Plain, Mitered, Clipped } join = Join::Plain;
    bool decided = false;
    TENG_TrapDecision work;
    if (sides_equal(c, O, D, 0)) {
        join = Join::Plain;
        decided = true;
    } else if (arcs.size() == 3) {
        double direction = 0;
        if (tcorn::BorderTrap(c, O, D, p, work, direction)) {
            if (direction >= -0.1) {
                continuing = O;
                return 2;
            }
        } else if (tcorn::BorderTrap(c, E, O, p, work, direction) && direction >= -0.1) {
            join = Join::Plain;
            decided = true;
        }
    } else if (arcs.size() == 4) {
        if (corner_continues(O, farSide(arcs[2]), D, c, p, work)) {
            continuing = O;
            return 2;
        }
    }
    if (!decided) {
        if (!p.clippedChoke)
            join = p.miteredCorner ? Join::Mitered : Join::Plain;
        else
            join = Join::Clipped;
    }
    const double a = tcorn::TurnAngle(Au, Av, Bu, Bv, ccw);
    double angle = -1;
    if (join == Join::Plain) {
        angle = a >= tcorn::kPi / 6 ? a / 2 : a;
    } else {
        if (join == Join::Clipped && arcs.size() == 3) {
            // The line of the third arc through the vertex, where it runs into E.
            const double g = tcorn::TurnAngle(Au, Av, -arcs[2].u, -arcs[2].v, ccw);
            if (g > tcorn::kPi / 18 && g < a - 0.001) angle = g;
        }
        if (angle < 0) {
            if (!p.miteredCorner) return 0;
            angle = std::min(a / 2, tcorn::kPi / 4);
        }
    }
    const double sn = ccw ? std::sin(angle) : -std::sin(angle), cs = std::cos(angle);
    const TENG_Point dir{Au * cs - Av * sn, Au * sn + Av * cs};
    const double t = c.pardlim;
    const TENG_Point seg[2] = {V - (3 * t) * dir, V + (5 * width) * dir};
    // The run's own geometry.
    scratch.nspaths = 0;
    scratch.spaths.count = 0;
    scratch.segs.count = 0;
    scratch.lines.count = 1;
    scratch.cubics.count = 1;
    arcs_to_spaths(c, spath, firstArc, endArc, 1, scratch);
    // Keep the side of the cut where the run lies.
    const int side = TENG_Cross(dir, TENG_Point{Au, Av}) > 0 ? 0 : 1;
    return cut_band_at_line(band, seg, side, V, scratch) ? 1 : 0;
}
