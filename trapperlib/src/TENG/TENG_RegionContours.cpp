// Contours that follow the arrangement's arcs around a region. A walk goes
// arc by arc with the region on its left; at every vertex it takes the arc
// that keeps the region on that hand, stamps the arcs it uses and appends
// their geometry as one spath. Outer contours thus run counter-clockwise
// (negative as spath_area counts) and holes clockwise.
#include "TENG/TENG_RegionContours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Queries.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_Vertex.h"

namespace TENG_RegionContours_walk {

// An arc walked in one direction: +1 along its spath, -1 against it.
struct HalfArc {
    int arc = -1;
    int spath = -1;
    int dir = 1;
};
bool operator==(const HalfArc& a, const HalfArc& b) { return a.arc == b.arc && a.dir == b.dir; }

bool Stamped(const TENG_Arc& a, int stamp) {
    return static_cast<std::uint16_t>(a.mark) == static_cast<std::uint16_t>(stamp);
}
void Stamp(TENG_Arc& a, int stamp) { a.mark = static_cast<std::int16_t>(static_cast<std::uint16_t>(stamp)); }

// The side values on the walk's left and right hand.
int LeftHand(TENG_Context& c, const HalfArc& h) { return arc_side_object(c, c.arcs[h.arc], h.dir > 0 ? 'l' : 'r'); }
int RightHand(TENG_Context& c, const HalfArc& h) { return arc_side_object(c, c.arcs[h.arc], h.dir > 0 ? 'r' : 'l'); }

// The walk along the same spath past the end of h (cluster-internal arcs skipped).
HalfArc Continuation(const TENG_Context& c, const HalfArc& h) {
    HalfArc n = h;
    n.arc = h.dir > 0 ? next_arc_skip(c, h.spath, h.arc, 1) : prev_arc_skip(c, h.spath, h.arc, 1);
    return n;
}

// The crossing point at the end of h, -1 when there is none.
int EndVertex(const TENG_Context& c, const HalfArc& h) {
    if (h.dir > 0) {
        const int n = next_arc(c, h.spath, h.arc);
        return c.arcs[n].xp;
    }
    return c.arcs[h.arc].xp;
}

bool Walkable(const TENG_Context& c, int arc) {
    if (arc < 0 || arc >= c.arcs.Count()) return false;
    const TENG_Arc& a = c.arcs[arc];
    return a.spec == 0 && a.incl <= 0;
}

// What the walk needs to know of the wanted region.
class Region {
public:
    virtual ~Region() = default;
    // The region lies on the walk's left of h, and not on its right.
    virtual bool Qualifies(TENG_Context& c, const HalfArc& h) = 0;
};

class ObjectRegion : public Region {
public:
    explicit ObjectRegion(int object) : m_object(object) {}
    bool In(TENG_Context& c, int v) const { return sides_equal(c, v, m_object, 0) != 0; }
    bool Qualifies(TENG_Context& c, const HalfArc& h) override {
        return In(c, LeftHand(c, h)) && !In(c, RightHand(c, h));
    }

private:
    int m_object;
};

class StampRegion : public Region {
public:
    explicit StampRegion(int stamp) : m_stamp(stamp) {}
    bool Qualifies(TENG_Context& c, const HalfArc& h) override {
        return region_shows_stamp(c, LeftHand(c, h), m_stamp) && !region_shows_stamp(c, RightHand(c, h), m_stamp);
    }

private:
    int m_stamp;
};

enum class Step { Next, Closed, Failed };

class Walker {
public:
    Walker(TENG_Context& c, Region& region, int stamp, const HalfArc& start, bool preferContinuation)
        : m_c(c), m_region(region), m_stamp(stamp), m_start(start), m_preferContinuation(preferContinuation) {}

    // The walk from the start to its return, in walking order (the start first).
    bool Run(std::vector<HalfArc>& out, std::vector<char>& jumps) {
        out.clear();
        jumps.clear();
        HalfArc h = m_start;
        Stamp(m_c.arcs[h.arc], m_stamp);
        const int limit = m_c.arcs.Count() + 1;
        for (int steps = 0; steps <= limit; ++steps) {
            out.push_back(h);
            HalfArc n;
            bool jumped = false;
            const Step s = Choose(h, n, jumped);
            if (s == Step::Failed) return false;
            jumps.push_back(jumped ? 1 : 0);
            if (s == Step::Closed) return true;
            Stamp(m_c.arcs[n.arc], m_stamp);
            h = n;
        }
        return false;
    }

private:
    // Takes n when it is the start (closing the walk) or a fresh qualifying arc.
    Step Consider(const HalfArc& n, bool& isStart) {
        isStart = n == m_start;
        if (isStart) return m_region.Qualifies(m_c, n) ? Step::Closed : Step::Failed;
        if (!Walkable(m_c, n.arc) || Stamped(m_c.arcs[n.arc], m_stamp)) return Step::Failed;
        return m_region.Qualifies(m_c, n) ? Step::Next : Step::Failed;
    }

    // The arcs at the vertex that may follow h (the way back along h left out).
    Step Candidates(const HalfArc& h, int vertex, int relaxed, int all, std::vector<TENG_VertexArc>& arcs,
                    std::vector<HalfArc>& qualifying, bool& startSeen) {
        qualifying.clear();
        startSeen = false;
        if (!arcs_at_vertex(m_c, vertex, arcs, relaxed, all)) return Step::Failed;
        for (const TENG_VertexArc& e : arcs) {
            const HalfArc n{e.arc, e.spath, e.direction};
            if (n.arc == h.arc && n.dir == -h.dir) continue;
            if (m_c.arcs[n.arc].spec != 0) continue;
            bool isStart = false;
            const Step s = Consider(n, isStart);
            if (s == Step::Closed) startSeen = true;
            if (s == Step::Next) qualifying.push_back(n);
        }
        return Step::Next;
    }

    Step Choose(const HalfArc& h, HalfArc& next, bool& jumped) {
        jumped = false;
        const int vertex = EndVertex(m_c, h);
        if (vertex < 0) {
            // No vertex: the walk goes on along the spath.
            next = Continuation(m_c, h);
            if (next.arc < 0) return Step::Failed;
            bool isStart = false;
            return Consider(next, isStart);
        }
        std::vector<TENG_VertexArc>& arcs = m_arcs;
        std::vector<HalfArc>& qualifying = m_qualifying;
        bool startSeen = false;
        if (Candidates(h, vertex, 0, 0, arcs, qualifying, startSeen) == Step::Failed) return Step::Failed;
        if (startSeen) {
            next = m_start;
            return Step::Closed;
        }
        if (qualifying.empty()) return Widened(h, vertex, next, jumped);
        HalfArc choice = qualifying.front();
        const HalfArc natural = Continuation(m_c, h);
        bool isNatural = choice == natural;
        if (m_preferContinuation)
            for (const HalfArc& q : qualifying)
                if (q == natural) {
                    choice = q;
                    isNatural = true;
                }
        // The region walk keeps to its own spath where it can; the selection
        // walk always turns at the first arc.
        if (qualifying.size() > 1 && !(m_preferContinuation && isNatural)) {
            // The arc right after the incoming one, clockwise, keeps the region on the left.
            std::vector<TENG_VertexArc>& sorted = m_sorted;
            sorted = arcs;
            bool incoming = false;
            for (const TENG_VertexArc& e : sorted) incoming = incoming || (e.arc == h.arc && e.direction == -h.dir);
            if (incoming && sort_arcs_by_angle(m_c, sorted, 1, h.arc, -h.dir, 1.0) && sorted.size() > 1) {
                const HalfArc n{sorted[1].arc, sorted[1].spath, sorted[1].direction};
                if (std::find(qualifying.begin(), qualifying.end(), n) != qualifying.end()) choice = n;
            }
        }
        next = choice;
        return Step::Next;
    }

    // No arc qualifies at the vertex: the arcs of every kind are looked at, and
    // each one that leads, within 150 x the precision, to one qualifying arc
    // at its far vertex is a bridge. All bridges must lead to the same arc.
    Step Widened(const HalfArc& h, int vertex, HalfArc& next, bool& jumped) {
        std::vector<TENG_VertexArc> arcs;
        if (!arcs_at_vertex(m_c, vertex, arcs, 1, 1)) return Step::Failed;
        bool found = false;
        HalfArc target;
        const double reach = 150 * m_c.pardlim;
        for (const TENG_VertexArc& e : arcs) {
            const HalfArc b{e.arc, e.spath, e.direction};
            if (b.arc == h.arc) continue;
            if (Stamped(m_c.arcs[b.arc], m_stamp)) continue;
            const int far = EndVertex(m_c, b);
            if (far < 0) continue;
            std::vector<TENG_VertexArc> farArcs;
            std::vector<HalfArc> qualifying;
            bool startSeen = false;
            if (Candidates(b, far, 0, 0, farArcs, qualifying, startSeen) == Step::Failed) continue;
            HalfArc t;
            if (startSeen)
                t = m_start;
            else if (qualifying.size() == 1)
                t = qualifying.front();
            else
                continue;
            if (arc_length(m_c, b.arc) > reach) return Step::Failed;
            if (found && !(t == target)) return Step::Failed;
            found = true;
            target = t;
        }
        if (!found) return Step::Failed;
        next = target;
        jumped = true;
        return target == m_start ? Step::Closed : Step::Next;
    }

    TENG_Context& m_c;
    Region& m_region;
    int m_stamp;
    HalfArc m_start;
    bool m_preferContinuation;
    // The arcs at the vertex of a step and those of them that qualify, kept
    // from one step to the next.
    std::vector<TENG_VertexArc> m_arcs, m_sorted;
    std::vector<HalfArc> m_qualifying;
};

// Appends the walk's geometry to the set as one closed spath: consecutive
// arcs of one spath as one run, gaps above the coordinate tolerance bridged
// by line parts.
class ContourWriter {
public:
    ContourWriter(TENG_SpathSet& set, double e, bool closed = true) : m_set(set), m_e2(e * e), m_closed(closed) {
        m_set.NewSpath();
        m_index = m_set.nspaths - 1;
        m_set.Spath(m_index).mark = 0;
        m_set.Spath(m_index).open = closed ? 0 : 1;
    }

    void AppendRun(const TENG_Context& c, int spath, int arcA, int arcB, int dir) {
        GRPH_Path& path = m_path;
        path.Clear();
        append_arc_run(c, spath, arcA, arcB, dir, path);
        GRPH_PathEnumerator en(path, false);
        for (int k = en.Next(); k != GRPH_PathEnumerator::End; k = en.Next()) {
            const GRPH_Point p0 = en.GetPoint(0);
            const TENG_Point from{p0.x, p0.y};
            if (k == GRPH_PathEnumerator::Line) {
                const GRPH_Point p1 = en.GetPoint(1);
                const TENG_Point to{p1.x, p1.y};
                if (TENG_Len2(to - from) <= 0) continue;
                Bridge(from);
                Line(from, to);
            } else {
                Bridge(from);
                TENG_CubicPart cp{p0.x, p0.y, en.GetPoint(1).x, en.GetPoint(1).y, en.GetPoint(2).x, en.GetPoint(2).y,
                                  en.GetPoint(3).x, en.GetPoint(3).y};
                m_set.AppendCubic(cp, m_index, m_n++);
                m_last = {cp.x3, cp.y3};
                Begin(from);
            }
        }
    }

    void Close() {
        if (m_have && m_closed) Bridge(m_first);
        m_set.Spath(m_index).nsegs = m_n;
    }
    int Index() const { return m_index; }
    int Parts() const { return m_n; }

private:
    void Begin(TENG_Point p) {
        if (!m_have) m_first = p;
        m_have = true;
    }
    void Bridge(TENG_Point p) {
        if (!m_have) return;
        if (TENG_Len2(p - m_last) > m_e2) Line(m_last, p);
    }
    void Line(TENG_Point a, TENG_Point b) {
        TENG_LinePart l;
        m_set.AppendLine(make_line_part(l, a, b), m_index, m_n++);
        Begin(a);
        m_last = b;
    }

    TENG_SpathSet& m_set;
    double m_e2;
    bool m_closed;
    int m_index = 0;
    int m_n = 0;
    bool m_have = false;
    TENG_Point m_first{0, 0}, m_last{0, 0};
    // The run being appended, kept from one run to the next.
    GRPH_Path m_path;
};

void WriteWalk(TENG_Context& c, const std::vector<HalfArc>& walk, TENG_SpathSet& set) {
    ContourWriter w(set, c.CoordTol());
    std::size_t i = 0;
    while (i < walk.size()) {
        const HalfArc first = walk[i];
        HalfArc last = first;
        std::size_t j = i + 1;
        while (j < walk.size() && walk[j].spath == first.spath && walk[j] == Continuation(c, last) &&
               !(walk[j] == first)) {
            last = walk[j];
            ++j;
        }
        if (first.dir > 0) {
            const int end = next_arc(c, first.spath, last.arc);
            // A run round the whole ring ends where it began.
            w.AppendRun(c, first.spath, first.arc, j - i > 1 && end == first.arc ? first.arc : end, 1);
        } else {
            w.AppendRun(c, first.spath, last.arc, next_arc(c, first.spath, first.arc), -1);
        }
        i = j;
    }
    w.Close();
}

bool Bounds(TENG_Context& c, int object, int arc) {
    if (!Walkable(c, arc)) return false;
    const TENG_Arc& a = c.arcs[arc];
    const bool r = sides_equal(c, arc_side_object(c, a, 'r'), object, 0) != 0;
    const bool l = sides_equal(c, arc_side_object(c, a, 'l'), object, 0) != 0;
    return r != l;
}
}  // namespace TENG_RegionContours_walk

namespace trc = TENG_RegionContours_walk;

void arcs_to_spaths(const TENG_Context& c, int spath, int arcA, int arcB, int direction, TENG_SpathSet& set) {
    trc::ContourWriter w(set, c.CoordTol(), false);
    w.AppendRun(c, spath, arcA, arcB, direction);
    w.Close();
}

namespace TENG_RegionContours_walk {
// One contour of the region; the arcs of a contour that was written are
// added to walked when it is given.
int TraceRegion(int object, TENG_Context& c, TENG_SpathSet& set, int spath, int startArc, int stamp, int& arcCount,
                int listCount, const int* list, std::vector<int>* walked) {
    arcCount = 0;
    if (!Bounds(c, object, startArc)) return 0;
    if (spath < 0 || spath >= c.spaths.count || c.arcs[startArc].spath != spath) spath = c.arcs[startArc].spath;
    ObjectRegion region(object);
    HalfArc start{startArc, spath, 1};
    if (!region.Qualifies(c, start)) start.dir = -1;
    Walker walker(c, region, stamp, start, true);
    std::vector<HalfArc> walk;
    std::vector<char> jumps;
    if (!walker.Run(walk, jumps)) return 0;
    arcCount = static_cast<int>(walk.size());
    // The objects of the list met across the contour.
    bool consult = listCount > 0 && list;
    std::vector<char> met(consult ? static_cast<std::size_t>(listCount) : 0, 0);
    for (std::size_t k = 0; consult && k < walk.size(); ++k) {
        const int other = RightHand(c, walk[k]);
        bool all = true;
        for (int i = 0; i < listCount; ++i) {
            const std::size_t ui = static_cast<std::size_t>(i);
            if (!met[ui] && sides_equal(c, other, list[i], 0)) met[ui] = 1;
            all = all && met[ui];
        }
        if (all) consult = false;
    }
    WriteWalk(c, walk, set);
    if (consult) set.Spath(set.nspaths - 1).mark = 1;
    if (walked)
        for (const HalfArc& h : walk) walked->push_back(h.arc);
    return 1;
}
}  // namespace TENG_RegionContours_walk

int trace_region_contour(const TENG_RegionStart& start, TENG_Context& c, TENG_SpathSet& set, int& arcCount,
                         const TENG_IdList& objects) {
    return trc::TraceRegion(start.object, c, set, start.spath, start.start_arc, start.stamp, arcCount, objects.count,
                            objects.ids, nullptr);
}

int region_contours(const TENG_RegionStart& start, TENG_Context& c, TENG_SpathSet& set, int firstArc,
                    const TENG_IdList& extraArcs, const TENG_IdList& objects) {
    const int object = start.object, spath = start.spath, startArc = start.start_arc, stamp = start.stamp;
    const int* extra = extraArcs.ids;
    const int extraCount = extraArcs.count;
    const int listCount = objects.count;
    const int* list = objects.ids;
    // The arcs that bound the region, each once.
    std::vector<int> bounding;
    for (int a = std::max(firstArc, 0); a < c.arcs.Count(); ++a)
        if (trc::Bounds(c, object, a)) bounding.push_back(a);
    const std::size_t fromTable = bounding.size();
    for (int i = 0; extra && i < extraCount; ++i)
        if (extra[i] < std::max(firstArc, 0) && trc::Bounds(c, object, extra[i])) bounding.push_back(extra[i]);
    std::sort(bounding.begin() + static_cast<std::ptrdiff_t>(fromTable), bounding.end());
    bounding.erase(std::unique(bounding.begin() + static_cast<std::ptrdiff_t>(fromTable), bounding.end()),
                   bounding.end());
    const std::size_t total = bounding.size();
    if (total == 0) return 0;
    std::sort(bounding.begin(), bounding.end());
    std::vector<int> order = bounding;
    if (trc::Bounds(c, object, startArc)) order.insert(order.begin(), startArc);
    // The bounding arcs of the contours written.
    std::vector<int> walked;
    auto allTraced = [&]() {
        std::sort(walked.begin(), walked.end());
        std::size_t n = 0;
        for (const int b : bounding)
            if (std::binary_search(walked.begin(), walked.end(), b)) ++n;
        return n >= total;
    };
    for (const int a : order) {
        if (trc::Stamped(c.arcs[a], stamp)) continue;
        const TENG_SpathSetMark before(set);
        int n = 0;
        if (!trc::TraceRegion(object, c, set, a == startArc ? spath : c.arcs[a].spath, a, stamp, n, listCount, list,
                              &walked)) {
            before.Restore(set);
            continue;
        }
        if (allTraced()) return 1;
    }
    return allTraced() ? 1 : 0;
}

int band_region_contours(int object, TENG_Context& c, TENG_SpathSet& set, int spath, int startArc, int stamp,
                         const TENG_SpathSet& result) {
    set.nspaths = 0;
    set.spaths.count = 0;
    set.segs.count = 0;
    set.lines.count = 1;
    set.cubics.count = 1;
    int n = 0;
    if (!trace_region_contour({object, spath, startArc, stamp}, c, set, n, {nullptr, 0})) return 0;
    if (n < 0) return 1;
    TENG_Box box = TENG_EmptyBox;
    if (result.nspaths > 0) spaths_bounds(result, 0, result.nspaths - 1, box, 0);
    if (!(box.xmax >= box.xmin)) return 1;
    std::vector<int> spaths;
    if (c.net.Ready()) {
        TENG_CellList cells;
        c.net.box_cells(box, cells);
        spaths = spaths_in_cells(c, cells);
    } else {
        for (int s = 0; s < c.spaths.count; ++s) spaths.push_back(s);
    }
    for (const int s : spaths) {
        const TENG_CtxSpath& sp = c.CSpath(s);
        int a = sp.first_arc;
        for (int k = 0; k < sp.arc_count && a >= 0; ++k, a = c.arcs[a].next) {
            const TENG_Arc& arc = c.arcs[a];
            if (trc::Stamped(arc, stamp) || arc.incl > 0 || arc.ref > 0 || arc.spec != 0) continue;
            const int r = arc_side_object(c, arc, 'r'), l = arc_side_object(c, arc, 'l');
            if (sides_equal(c, r, l, 0)) continue;
            if (sides_equal(c, r, object, 0) || sides_equal(c, l, object, 0)) {
                const TENG_SpathSetMark before(set);
                int m = 0;
                if (trace_region_contour({object, s, a, stamp}, c, set, m, {nullptr, 0})) {
                    TENG_Box cb;
                    spath_bounds(set.nspaths - 1, set, cb, 0);
                    if (!boxes_overlap(cb, box, 0)) before.Restore(set);
                }
            }
            trc::Stamp(c.arcs[a], stamp);
        }
    }
    return 1;
}

int trace_selection_contour(int startArc, int stamp, TENG_Context& c, TENG_SpathSet& set) {
    if (!trc::Walkable(c, startArc)) return 0;
    trc::StampRegion region(stamp);
    trc::HalfArc start{startArc, c.arcs[startArc].spath, 1};
    if (!region.Qualifies(c, start)) {
        start.dir = -1;
        if (!region.Qualifies(c, start)) return 0;
    }
    trc::Walker walker(c, region, stamp, start, false);
    std::vector<trc::HalfArc> walk;
    std::vector<char> jumps;
    if (!walker.Run(walk, jumps)) return 0;
    trc::WriteWalk(c, walk, set);
    return 1;
}
