#include "TENG/TENG_Queries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_BandCrossing.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_SpathSet.h"
#include "GLIB/GLIB_Trace.h"

namespace {
struct Scope {
    int lo, hi;  // spath range, inclusive
    // Optional box that holds every segment of the scope: a walk along the probe ends once its cell
    // reaches past it.
    const TENG_Box* bound = nullptr;
    bool Has(int s) const { return s >= lo && s <= hi; }
};

Scope MakeScope(const TENG_Geometry& g, int first, int last) {
    const int n = g.nspaths;
    if (first >= 0) return {first, last < first ? n - 1 : std::min(last, n - 1)};
    const int top = -first;
    return {0, top >= n ? n - 1 : top};
}

// Band crossings of one segment with the probe line (horizontal: y = v; vertical: x = v).
int SegmentCrossings(const TENG_Geometry& g, int absSeg, bool horizontal, double v, double w, double flat,
                     TENG_BandCrossing* out) {
    const TENG_Segment& sg = g.Seg(absSeg);
    if (sg.part > 0)
        return horizontal ? line_band_crossing(v, g.Line(sg.part), out[0], w)
                          : line_band_crossing_vertical(v, g.Line(sg.part), out[0], w);
    return horizontal ? cubic_band_crossings(v, g.Cubic(-sg.part), out, flat, w)
                      : cubic_band_crossings_vertical(v, g.Cubic(-sg.part), out, flat, w);
}

// Keeps one report of a crossing through a vertex shared by consecutive segments of a spath.
void MergeVertexReports(const TENG_Geometry& g, std::vector<TENG_BandCrossing>& hits) {
    std::sort(hits.begin(), hits.end(), [](const TENG_BandCrossing& a, const TENG_BandCrossing& b) {
        return a.spath != b.spath ? a.spath < b.spath : (a.seg != b.seg ? a.seg < b.seg : a.l < b.l);
    });
    for (std::size_t i = 0; i < hits.size(); ++i) {
        TENG_BandCrossing& h = hits[i];
        if (h.end_in_band != 2) continue;
        const int n = g.Head(h.spath).nsegs;
        const int nextSeg = (h.seg + 1) % n;
        for (std::size_t j = 0; j < hits.size(); ++j) {
            TENG_BandCrossing& r = hits[j];
            if (j == i || r.spath != h.spath || r.seg != nextSeg || r.end_in_band != 1) continue;
            if (r.dir == h.dir) {
                r.end_in_band = -1;
                h.end_in_band = 0;
            } else {
                r.end_in_band = -1;
                h.end_in_band = -1;
            }
            break;
        }
    }
    hits.erase(std::remove_if(hits.begin(), hits.end(), [](const TENG_BandCrossing& b) { return b.end_in_band == -1; }),
               hits.end());
}

struct Slot {
    bool found = false;
    bool ambiguous = false;
    TENG_BandCrossing hit{};
    double near = 0;
};

// The next cell along a probe line; with a cell list only the listed cells
// are visited. False past the grid's (or the list's) end.
inline bool NextCell(const TENG_Net& net, std::int32_t& cell, bool horizontal, int dir, const TENG_CellList* cells) {
    if (horizontal && cells) return net.grid_step(cell, dir, cells) != 0;
    int row = TENG_CellRow(cell), col = TENG_CellCol(cell);
    bool inGrid = true;
    do {
        if (horizontal)
            col += dir;
        else
            row += dir;
        inGrid = col >= 0 && row >= 0 && col < net.Columns() && row < net.Rows();
    } while (inGrid && cells && !std::binary_search(cells->cells.begin(), cells->cells.end(), TENG_CellId(row, col)));
    if (!inGrid) return false;
    cell = TENG_CellId(row, col);
    return true;
}

// The nearest crossing after (dir +1) or before (dir -1) the point along the probe line, walking
// the net's cells; fails (returns -1) when the point lies in a crossing's band.
int NearestCrossing(TENG_Context& c, double px, double py, bool horizontal, int dir, const Scope& scope, int mode,
                    const TENG_CellList* cells, Slot& slot) {
    TENG_Net& net = c.net;
    const double w = std::max(c.CoordTol(), 1e-12);
    const double d = horizontal ? px : py;
    const double line = horizontal ? py : px;
    std::int32_t cell = net.grid_cell_of(px, py);
    // Lists kept with the context between calls.
    std::vector<TENG_BandCrossing>& hits = c.query_hits;
    std::vector<TENG_BandCrossing>& cand = c.query_candidates;
    std::vector<unsigned>& seenStamp = c.query_seg_stamps;
    unsigned& stamp = c.query_seg_stamp;
    if (seenStamp.size() < static_cast<std::size_t>(c.segs.count)) seenStamp.resize(static_cast<std::size_t>(c.segs.count) * 2, 0);
    if (++stamp == 0) {
        std::fill(seenStamp.begin(), seenStamp.end(), 0);
        stamp = 1;
    }
    hits.clear();
    cand.clear();
    std::size_t merged = static_cast<std::size_t>(-1);
    TENG_BandCrossing* buf = c.BandScratch();
    for (int steps = 0; steps < 100000; ++steps) {
        const std::vector<std::int32_t>* segs = net.CellSegments(cell);
        // A cell without segments, with no crossing seen so far, changes
        // nothing: the walk only checks the scope's box and steps on.
        const bool quiet = (!segs || segs->empty()) && cand.empty() && merged == hits.size();
        if (quiet) {
            if (scope.bound) {
                double cx, cy, cw, ch;
                net.grid_cell_rect(cell, cx, cy, cw, ch);
                const double cellLo = horizontal ? cx : cy, cellHi = horizontal ? cx + cw : cy + ch;
                const TENG_Box& b = *scope.bound;
                if (horizontal ? (dir > 0 ? cellHi > b.xmax : cellLo < b.xmin)
                               : (dir > 0 ? cellHi > b.ymax : cellLo < b.ymin))
                    break;
            }
            if (!NextCell(net, cell, horizontal, dir, cells)) break;
            continue;
        }
        if (segs) {
            for (std::int32_t s : *segs) {
                if (seenStamp[static_cast<std::size_t>(s)] == stamp) continue;
                seenStamp[static_cast<std::size_t>(s)] = stamp;
                const int sp = c.Seg(s).spath;
                if (!scope.Has(sp)) continue;
                if (mode != 0) {
                    const TENG_CtxSpath& cs = c.CSpath(sp);
                    if (cs.arc_count > 0 && cs.covered_count >= cs.arc_count) continue;
                }
                int n = SegmentCrossings(c, s, horizontal, line, w, c.tol, buf);
                for (int k = 0; k < n; ++k) {
                    buf[k].spath = sp;
                    buf[k].seg = c.Seg(s).index;
                    buf[k].arc_mark = 0;
                    buf[k].counts_alone = 0;
                }
                if (mode != 0) n = filter_arc_crossings(c, buf, n, horizontal, line, d);
                for (int k = 0; k < n; ++k) hits.push_back(buf[k]);
            }
        }
        // Cell extent along the probe.
        double cx, cy, cw, ch;
        net.grid_cell_rect(cell, cx, cy, cw, ch);
        const double cellLo = horizontal ? cx : cy, cellHi = horizontal ? cx + cw : cy + ch;
        // Candidate: nearest crossing on the wanted side among those seen so far.
        if (merged != hits.size()) {
            cand = hits;
            MergeVertexReports(c, cand);
            merged = hits.size();
        }
        const TENG_BandCrossing* best = nullptr;
        double bestNear = 1e300;
        for (const TENG_BandCrossing& b : cand) {
            const double coord = b.x;
            const double lo = coord - b.x_tol, hi = coord + b.x_tol;
            if (d >= lo && d <= hi) return -1;
            const double nearDist = dir > 0 ? lo - d : d - hi;
            if ((dir > 0 && coord > d) || (dir < 0 && coord < d)) {
                if (nearDist < bestNear) {
                    bestNear = nearDist;
                    best = &b;
                }
            }
        }
        const double reach = dir > 0 ? cellHi - d : d - cellLo;
        if (best && bestNear <= reach) {
            slot.found = true;
            slot.hit = *best;
            slot.near = bestNear;
            // Another crossing whose band meets the nearest one makes the side ambiguous.
            const double bc = best->x;
            for (const TENG_BandCrossing& b : cand) {
                if (&b == best) continue;
                const double coord = b.x;
                if (std::fabs(coord - bc) <= b.x_tol + best->x_tol) slot.ambiguous = true;
            }
            if (best->dir == 0 || best->end_in_band != 0) slot.ambiguous = true;
            return 1;
        }
        // The scope's segments all lie inside its box: past it there is nothing more to find.
        if (scope.bound) {
            const TENG_Box& b = *scope.bound;
            if (horizontal ? (dir > 0 ? cellHi > b.xmax : cellLo < b.xmin) : (dir > 0 ? cellHi > b.ymax : cellLo < b.ymin))
                break;
        }
        if (!NextCell(net, cell, horizontal, dir, cells)) break;
    }
    return 0;
}

// 1 with the answer, 0 no crossing, -1 ambiguous.
int Classify(TENG_Context& c, const Slot& slot, int dir, bool horizontal, int mode, int& out) {
    if (!slot.found) return 0;
    if (slot.ambiguous) return -1;
    (void)horizontal;
    return classify_crossing(c, slot.hit, dir > 0, mode, out);
}

// The arc of a crossing's spath that holds the crossing's position, none
// (-1) when the position lies within the clearance of an arc's start or end.
int CrossingArc(TENG_Context& c, const TENG_BandCrossing& h, double clearance) {
    const TENG_Point pt = point_at_position(c, h.spath, h.seg, h.bpart, h.l);
    return locate_free_position(c, h.spath, h.seg, h.bpart, h.l, pt.x, pt.y, clearance);
}
}  // namespace

int classify_crossing(TENG_Context& c, const TENG_BandCrossing& h, bool after, int mode, int& out) {
    if (h.end_in_band != 0 || h.arc_mark == 2 || h.dir == 0) return -1;
    // Inside (on the right) when the crossing lies after the point with direction -1, or before with +1.
    const bool inside = (after && h.dir == -1) || (!after && h.dir == 1);
    if (mode == 0) {
        out = inside ? 1 : 0;
        return 1;
    }
    // Beside an arc of a one-sided change only its right side is known.
    if (h.arc_mark == 1 && !inside) return -1;
    const int a = CrossingArc(c, h, h.x_tol);
    if (a < 0) return -1;
    const TENG_Arc& arc = c.arcs[a];
    if (arc.spec < 0) return -1;
    const int v = mode == 1 ? (inside ? arc.rr : arc.ll) : arc_side_object(c, arc, inside ? 'r' : 'l');
    // A marked crossing answers only with an object.
    if (h.arc_mark != 0 && v < 1) return -1;
    out = v;
    return 1;
}

int filter_arc_crossings(TENG_Context& c, TENG_BandCrossing* crossings, int n, bool horizontal, double line,
                         double d) {
    const double nearLimit = 1.5 * c.pardlim;
    // Whether an arc's start lies near the probe line, measured across it.
    auto nearProbe = [&](int arc) {
        const TENG_Arc& a = c.arcs[arc];
        return std::fabs((horizontal ? a.y : a.x) - line) <= nearLimit;
    };
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        TENG_BandCrossing& h = crossings[k];
        bool drop = false;
        if (c.CSpath(h.spath).one_sided) {
            const int a = CrossingArc(c, h, h.x_tol);
            if (a < 0) {
                // At an arc's end: a change there, on the arc or a neighbour, leaves it open.
                const int b = CrossingArc(c, h, 0);
                if (b >= 0) {
                    if (c.arcs[b].par || c.arcs[next_arc(c, h.spath, b)].par || c.arcs[prev_arc(c, h.spath, b)].par)
                        h.arc_mark = 2;
                } else if (h.x >= d) {
                    h.arc_mark = 2;
                }
            } else {
                const TENG_Arc& arc = c.arcs[a];
                if (arc.incl < 1 && arc.par) {
                    const bool nearEnds = nearProbe(a) || nearProbe(next_arc(c, h.spath, a));
                    // Near an end the bit is read as it stands, so the thin (-1)
                    // and pending (-2) values count as carried elsewhere.
                    if (!nearEnds)
                        drop = arc.ref > 0 || (arc.spec != -1 && (arc.spec & 2));
                    else
                        h.arc_mark = arc.ref > 0 || (arc.spec & 2) ? 2 : 1;
                }
            }
        }
        if (!drop) crossings[kept++] = h;
    }
    return kept;
}

namespace {
int ProbeOnce(TENG_Context& c, double x, double y, const Scope& scope, int mode, const TENG_CellList* cells, int& out,
              bool& onOutline) {
    onOutline = false;
    for (int axis = 0; axis < 2; ++axis) {
        const bool horizontal = axis == 0;
        bool none = true;
        for (int dir : {1, -1}) {
            Slot slot;
            const int r = NearestCrossing(c, x, y, horizontal, dir, scope, mode, cells, slot);
            if (r < 0) {
                onOutline = true;
                return 0;
            }
            if (r == 0) {
                if (dir > 0 && none) {
                    // Nothing lies beyond the point: nothing covers it.
                    out = 0;
                    return 1;
                }
                continue;
            }
            none = false;
            const int k = Classify(c, slot, dir, horizontal, mode, out);
            if (k == 1) return 1;
        }
    }
    return 0;
}
}  // namespace

namespace {
int FindBackground(double x, double y, TENG_Context& c, int first, int last, const TENG_CellList* cells, int mode,
                   const TENG_Box* bound, int& out) {
    out = 0;
    if (c.nspaths <= 0 || !c.net.Ready()) return 1;
    Scope scope = MakeScope(c, first, last);
    if (scope.hi < scope.lo) return 1;
    scope.bound = bound;
    // A cell list is searched in sorted order.
    TENG_CellList sortedCopy;
    if (cells && !cells->sorted) {
        sortedCopy = *cells;
        TENG_Net::sort_cells(sortedCopy);
        cells = &sortedCopy;
    }
    bool onOutline = false;
    if (ProbeOnce(c, x, y, scope, mode, cells, out, onOutline)) return 1;
    if (onOutline) return 0;
    // A second try a little higher or lower.
    const double shift = 0.37 * c.tol;
    for (double dy : {shift, -shift}) {
        if (ProbeOnce(c, x, y + dy, scope, mode, cells, out, onOutline)) return 1;
    }
    return 0;
}
}  // namespace

int find_background_at(double x, double y, TENG_Context& c, int first, int last, const TENG_CellList* cells, int mode,
                       int& out) {
    return FindBackground(x, y, c, first, last, cells, mode, nullptr, out);
}

int inorout(double x, double y, const TENG_Geometry& g, int first, int last, int& inside) {
    const Scope scope = MakeScope(g, first, last);
    const double w = std::max(TENG_Engine().coordinateTolerance, 1e-12);
    TENG_BandCrossing* buf = g.BandScratch();
    for (int attempt = 0; attempt < 3; ++attempt) {
        const bool horizontal = attempt != 1;
        const double py = attempt == 2 ? y + 0.37 * std::max(g.tol, 1e-6) : y;
        const double d = horizontal ? x : py;
        const double line = horizontal ? py : x;
        std::vector<TENG_BandCrossing>& hits = g.PointQueryHits();
        hits.clear();
        for (int s = scope.lo; s <= scope.hi; ++s) {
            const TENG_SpathHead& h = g.Head(s);
            if (h.open) continue;
            for (int k = 0; k < h.nsegs; ++k) {
                const int n = SegmentCrossings(g, h.first_seg + k, horizontal, line, w, g.tol > 0 ? g.tol : 0.03, buf);
                for (int i = 0; i < n; ++i) {
                    TENG_BandCrossing b = buf[i];
                    b.spath = s;
                    b.seg = k;
                    hits.push_back(b);
                }
            }
        }
        MergeVertexReports(g, hits);
        int winding = 0;
        bool ambiguous = false;
        for (const TENG_BandCrossing& b : hits) {
            const double coord = b.x;
            if (d >= coord - b.x_tol && d <= coord + b.x_tol) return -1;
            if (b.dir == 0 || b.end_in_band != 0) ambiguous = true;
            if (coord > d) winding += b.dir;
        }
        if (ambiguous) continue;
        inside = winding != 0 ? 1 : 0;
        return 1;
    }
    return 0;
}

int point_in_object(double x, double y, TENG_Context& c, int object, int& inside) {
    const TENG_Object& o = c.Obj(object);
    const int first = o.first_spath, last = o.first_spath + o.spath_count - 1;
    int segs = 0;
    for (int s = first; s <= last; ++s) segs += c.CSpath(s).nsegs;
    if ((c.probe_limit == 0 || first < c.probe_limit) && segs >= 10) {
        int v = 0;
        // The walk needs to go no further than the object's box.
        TENG_Box box;
        fbox_to_box(o.bounds, c.tol + c.pardlim, box);
        if (!FindBackground(x, y, c, first, last, nullptr, 0, &box, v)) return 0;
        inside = v;
        return 1;
    }
    return inorout(x, y, c, first, last, inside) == 1 ? 1 : 0;
}

namespace {
// What objects highest down to lowest show at a point, taking them in that order from
// forEach(visit): visit(o) takes object o and returns false once the answer is found.
template <class ForEach>
int InkProbe(double x, double y, TENG_Context& c, int& out, ForEach&& forEach) {
    out = 0;
    const int compositesBefore = c.composites.count;
    int k = 0;
    int result = -1;
    forEach([&](int o) {
        const TENG_Object& ob = c.Obj(o);
        if (x < ob.bounds.xmin - 0.01 || x > ob.bounds.xmax + 0.01 || y < ob.bounds.ymin - 0.01 ||
            y > ob.bounds.ymax + 0.01)
            return true;
        int in = 0;
        if (!point_in_object(x, y, c, o, in)) {
            c.composites.count = compositesBefore;
            result = 0;
            return false;
        }
        if (!in) return true;
        const bool presence = (ob.flags & 4) != 0;
        if (!presence) {
            if (k) {
                int* kk = c.Composite(k);
                for (int i = 0; i < c.ink_count; ++i)
                    if (!kk[i]) kk[i] = o;
                out = -k;
            } else {
                out = o;
            }
            result = 1;
            return false;
        }
        if (!k) k = new_composite(c);
        int* kk = c.Composite(k);
        const float* t = ob.tint_index >= 0 ? c.Tints(ob.tint_index) : nullptr;
        bool full = true;
        for (int i = 0; i < c.ink_count; ++i) {
            if (!kk[i] && (!t || t[i] >= -0.5f)) kk[i] = o;
            if (!kk[i]) full = false;
        }
        if (full) {
            out = -k;
            result = 1;
            return false;
        }
        return true;
    });
    if (result >= 0) return result;
    out = k ? -k : 0;
    return 1;
}
}  // namespace

int ink_probe(double x, double y, TENG_Context& c, int lowest, int highest, int& out) {
    return InkProbe(x, y, c, out, [&](auto&& visit) {
        for (int o = highest; o >= lowest && o >= 1; --o)
            if (!visit(o)) return;
    });
}

void probe_neighbours(TENG_Context& c, int lowest, int highest, const TENG_Box& area, TENG_ProbeNeighbours& out) {
    out.area = area;
    out.lowest = lowest;
    out.highest = highest;
    out.objects.clear();
    // The test of ink_probe turned round: an object left out has its widened box wholly beside the
    // area, so that a point within the area fails ink_probe's test on the same bound.
    for (int o = highest; o >= lowest && o >= 1; --o) {
        const TENG_Object& ob = c.Obj(o);
        if (area.xmax < ob.bounds.xmin - 0.01 || area.xmin > ob.bounds.xmax + 0.01 || area.ymax < ob.bounds.ymin - 0.01 ||
            area.ymin > ob.bounds.ymax + 0.01)
            continue;
        out.objects.push_back(o);
    }
}

int ink_probe_among(double x, double y, TENG_Context& c, const TENG_ProbeNeighbours& near, int& out) {
    const TENG_Box& a = near.area;
    if (!(x >= a.xmin && x <= a.xmax && y >= a.ymin && y <= a.ymax))
        return ink_probe(x, y, c, near.lowest, near.highest, out);
    return InkProbe(x, y, c, out, [&](auto&& visit) {
        for (int o : near.objects)
            if (!visit(o)) return;
    });
}

int spath_side_probe(TENG_Context& c, int spath, int first, int last, int mode, int& out) {
    const TENG_CtxSpath& s = c.CSpath(spath);
    double total = 0;
    for (int k = 0; k < s.nsegs; ++k) total += TENG_SegmentLength(c, s.first_seg + k);
    for (int i = 0; i < 10; ++i) {
        double d = total * (i / 10.0 + 0.013);
        TENG_Position pos;
        if (!advance_position(c, spath, {0, TENG_WholePiece, 0}, d, pos)) continue;
        const TENG_Point p = point_at_position(c, spath, pos.seg, pos.piece, pos.l);
        int v = 0;
        if (mode == 0 && first >= 0) {
            if (inorout(p.x, p.y, c, first, last, v) == 1) {
                out = v;
                return 1;
            }
        } else if (find_background_at(p.x, p.y, c, first, last, nullptr, mode, v)) {
            out = v;
            return 1;
        }
    }
    return 0;
}

namespace {
// Boundary cells of spaths first..last of a container (each once, sorted), then every gap between
// two boundary cells of a row whose first cell's centre lies inside.
template <class Inside>
void OutlineCells(TENG_Context& c, const TENG_Geometry& g, int first, int last, double halfWidth, Inside inside,
                  TENG_CellList& out) {
    out.cells.clear();
    std::vector<std::uint32_t>& stamps = c.outline_cell_stamps;
    std::uint32_t& tick = c.outline_cell_tick;
    const std::size_t size = static_cast<std::size_t>(c.net.Columns()) * static_cast<std::size_t>(c.net.Rows());
    if (stamps.size() != size) {
        stamps.assign(size, 0);
        tick = 0;
    }
    if (++tick == 0) {
        std::fill(stamps.begin(), stamps.end(), 0u);
        tick = 1;
    }
    TENG_CellList part;
    for (int s = first; s <= last; ++s) {
        const TENG_SpathHead& h = g.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            part.cells.clear();
            c.net.grid_cells_of_part(g, h.first_seg + k, halfWidth, part);
            for (std::int32_t cell : part.cells) {
                const std::size_t i = static_cast<std::size_t>(TENG_CellRow(cell)) * static_cast<std::size_t>(c.net.Columns()) +
                                      static_cast<std::size_t>(TENG_CellCol(cell));
                if (stamps[i] == tick) continue;
                stamps[i] = tick;
                out.cells.push_back(cell);
            }
        }
    }
    TENG_Net::sort_cells(out);
    const std::size_t boundary = out.cells.size();
    const TENG_CellList boundaryList = out;
    for (std::size_t i = 0; i + 1 < boundary; ++i) {
        const std::int32_t a = out.cells[i], b = out.cells[i + 1];
        if (TENG_CellRow(a) != TENG_CellRow(b) || TENG_CellCol(b) - TENG_CellCol(a) < 2) continue;
        const int row = TENG_CellRow(a), col = TENG_CellCol(a) + 1;
        const double x = (col + 0.5) * c.net.CellWidth() + c.net.X0(), y = (row + 0.5) * c.net.CellHeight() + c.net.Y0();
        if (!inside(x, y, boundaryList)) continue;
        for (int k = col; k < TENG_CellCol(b); ++k) out.cells.push_back(TENG_CellId(row, k));
    }
    if (out.cells.size() > boundary) TENG_Net::sort_cells(out);
    out.sorted = 1;
}
}  // namespace

void object_cells(TENG_Context& c, int object, TENG_CellList& out) {
    const TENG_Object& o = c.Obj(object);
    const int first = o.first_spath, last = o.first_spath + o.spath_count - 1;
    OutlineCells(c, c, first, last, c.tol, [&](double x, double y, const TENG_CellList& boundary) {
        int v = 0;
        if (!find_background_at(x, y, c, first, last, &boundary, 0, v)) {
            // A gap whose test fails counts as inside: a cell too many costs time, one too few an answer.
            GLIB_Trace(GLIB_TRACE_ERROR, "find_background_at FAILED", "TENG_Net", __LINE__);
            return true;
        }
        return v != 0;
    }, out);
}

void spathset_cells(TENG_Context& c, const TENG_SpathSet& set, int first, int last, TENG_CellList& out) {
    if (last < first) last = set.nspaths - 1;
    OutlineCells(c, set, first, last, set.tol, [&](double x, double y, const TENG_CellList&) {
        int v = 0;
        if (inorout(x, y, set, first, last, v) <= 0) {
            GLIB_Trace(GLIB_TRACE_ERROR, "inorout FAILED", "TENG_Net", __LINE__);
            return true;
        }
        return v != 0;
    }, out);
}
