#include "TENG/TENG_Vertex.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathEnumerator.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_IO.h"
#include "TENG/TENG_Sides.h"

namespace {
constexpr char kVertexSource[] = "TENG_TrapGen";

// The points of an arc from its start to the start of the next arc.
void ArcPoints(const TENG_Context& c, int spath, int arc, std::vector<TENG_Point>& pts) {
    pts.clear();
    GRPH_Path path;
    append_arc_run(c, spath, arc, next_arc(c, spath, arc), 1, path);
    GRPH_PathEnumerator en(path, false);
    for (int k = en.Next(); k != GRPH_PathEnumerator::End; k = en.Next()) {
        const GRPH_Point p0 = en.GetPoint(0);
        if (pts.empty()) pts.push_back({p0.x, p0.y});
        if (k == GRPH_PathEnumerator::Line) {
            const GRPH_Point p1 = en.GetPoint(1);
            pts.push_back({p1.x, p1.y});
            continue;
        }
        const GRPH_Point p1 = en.GetPoint(1), p2 = en.GetPoint(2), p3 = en.GetPoint(3);
        for (int i = 1; i <= 32; ++i) {
            const double t = i / 32.0, s = 1 - t;
            pts.push_back({s * s * s * p0.x + 3 * s * s * t * p1.x + 3 * s * t * t * p2.x + t * t * t * p3.x,
                           s * s * s * p0.y + 3 * s * s * t * p1.y + 3 * s * t * t * p2.y + t * t * t * p3.y});
        }
    }
}

// The unit direction away from the first point, taken at distance d along the points.
bool DirectionAlong(const std::vector<TENG_Point>& pts, double d, double& u, double& v) {
    if (pts.size() < 2) return false;
    const TENG_Point o = pts.front();
    double walked = 0;
    TENG_Point at = pts.back();
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y, l = std::sqrt(dx * dx + dy * dy);
        if (walked + l >= d && l > 0) {
            const double f = (d - walked) / l;
            at = {pts[i - 1].x + f * dx, pts[i - 1].y + f * dy};
            break;
        }
        walked += l;
    }
    const double dx = at.x - o.x, dy = at.y - o.y, l = std::sqrt(dx * dx + dy * dy);
    if (!(l > 1e-12)) return false;
    u = dx / l;
    v = dy / l;
    return true;
}

// Clockwise angle from the positive x axis, in [0, 2 pi).
double ClockwiseAngle(double u, double v) {
    double a = std::atan2(-v, u);
    if (a < 0) a += 2 * std::acos(-1.0);
    return a;
}

// The crossing records by the arcs they name. Records made where an earlier
// crossing already broke a ring name that ring's arc again, so the records
// at one point are found through the arcs they share. Kept for one
// context's records and brought up to date when they change.
//
// Each arc has the ascending list of records that name it, and each record
// keeps the arcs it was entered under. The context notes which records
// changed since the index last caught up (TENG_RecordChanges): records
// taken away (an undone probe, a reset) are removed from the list tails,
// records whose arcs were re-pointed or restored by an undo are moved to the
// lists of their current arcs, and records appended are added. Only those
// records are visited; the lists match what a rebuild from scratch would
// give.
class RecordsByArc : public TENG_WorkRecord {
public:
    // The records arcs_at_vertex gathers and those one arc names, kept here
    // so that its calls do not allocate them each time.
    std::vector<int> chain, more;

    void Find(TENG_Context& c, int arc, std::vector<int>& out) {
        out.clear();
        for (int pass = 0; pass < 2; ++pass) {
            Ensure(c, pass == 1);
            if (arc < 0 || static_cast<std::size_t>(arc) >= m_lists.size()) return;
            bool stale = false;
            for (const int r : m_lists[static_cast<std::size_t>(arc)]) {
                if (r >= c.crossing_points.count || (c.XPoint(r).arc_a != arc && c.XPoint(r).arc_b != arc)) {
                    stale = true;
                    break;
                }
                out.push_back(r);
            }
            if (!stale) return;
            out.clear();
        }
    }

private:
    struct Entered {
        std::int32_t a, b;
    };

    // Whether the record is listed under the second arc as well.
    static bool SecondListed(const Entered& e) { return e.b >= 0 && e.b != e.a; }

    std::vector<int>& List(std::int32_t arc) {
        const auto i = static_cast<std::size_t>(arc);
        if (i >= m_lists.size()) m_lists.resize(i + 1);
        return m_lists[i];
    }

    void Enter(int r, const Entered& e) {
        if (e.a >= 0) Insert(List(e.a), r);
        if (SecondListed(e)) Insert(List(e.b), r);
    }

    void Leave(int r, const Entered& e) {
        if (e.a >= 0) Erase(List(e.a), r);
        if (SecondListed(e)) Erase(List(e.b), r);
    }

    // Keeps the list ascending; appended records go to the end at once.
    static void Insert(std::vector<int>& list, int r) {
        if (list.empty() || list.back() < r) {
            list.push_back(r);
            return;
        }
        const auto it = std::lower_bound(list.begin(), list.end(), r);
        if (*it != r) list.insert(it, r);
    }

    static void Erase(std::vector<int>& list, int r) {
        if (!list.empty() && list.back() == r) {
            list.pop_back();
            return;
        }
        const auto it = std::lower_bound(list.begin(), list.end(), r);
        if (it != list.end() && *it == r) list.erase(it);
    }

    // Moves an entered record to the lists of its current arcs.
    void Update(const TENG_Context& c, int r) {
        const TENG_CrossPoint& x = c.XPoint(r);
        const Entered now{x.arc_a, x.arc_b};
        Entered& was = m_entered[static_cast<std::size_t>(r)];
        if (now.a == was.a && now.b == was.b) return;
        Leave(r, was);
        Enter(r, now);
        was = now;
    }

    // Catches up with the changes the context noted; `force` (a listed
    // record found stale) compares every record instead.
    void Ensure(TENG_Context& c, bool force) {
        TENG_RecordChanges& ch = c.record_changes;
        const int n = c.crossing_points.count;
        if (m_ctx != &c) {
            m_lists.clear();
            m_entered.clear();
            m_ctx = &c;
        }
        const std::size_t count = static_cast<std::size_t>(std::max(n, 0));
        const std::size_t keep =
            std::min({m_entered.size(), static_cast<std::size_t>(std::max(ch.fresh_from, 0)), count});
        if (!force && keep == m_entered.size() && keep == count && ch.repointed.empty() && !ch.all) return;
        // Records taken away, newest first so that each leaves a list tail.
        while (m_entered.size() > keep) {
            const int r = static_cast<int>(m_entered.size() - 1);
            Leave(r, m_entered.back());
            m_entered.pop_back();
        }
        // Records whose arcs changed since they were entered.
        if (force || ch.all) {
            for (std::size_t i = 0; i < keep; ++i) Update(c, static_cast<int>(i));
        } else {
            for (const std::int32_t r : ch.repointed)
                if (r >= 0 && static_cast<std::size_t>(r) < keep) Update(c, r);
        }
        // Records appended.
        for (std::size_t i = keep; i < count; ++i) {
            const int r = static_cast<int>(i);
            const TENG_CrossPoint& x = c.XPoint(r);
            const Entered now{x.arc_a, x.arc_b};
            Enter(r, now);
            m_entered.push_back(now);
        }
        ch.repointed.clear();
        ch.all = false;
        ch.fresh_from = n;
    }

public:
    // Catches up, then compares the lists with those a rebuild from scratch gives.
    bool MatchesRebuild(TENG_Context& c) {
        Ensure(c, false);
        const int n = std::max(c.crossing_points.count, 0);
        if (m_entered.size() != static_cast<std::size_t>(n)) return false;
        std::vector<std::vector<int>> fresh;
        for (int r = 0; r < n; ++r) {
            const TENG_CrossPoint& x = c.XPoint(r);
            const Entered e{x.arc_a, x.arc_b};
            const Entered& was = m_entered[static_cast<std::size_t>(r)];
            if (was.a != e.a || was.b != e.b) return false;
            for (const std::int32_t arc : {e.a, SecondListed(e) ? e.b : -1}) {
                if (arc < 0) continue;
                if (static_cast<std::size_t>(arc) >= fresh.size()) fresh.resize(static_cast<std::size_t>(arc) + 1);
                fresh[static_cast<std::size_t>(arc)].push_back(r);
            }
        }
        const std::vector<int> none;
        for (std::size_t i = 0; i < std::max(fresh.size(), m_lists.size()); ++i)
            if ((i < fresh.size() ? fresh[i] : none) != (i < m_lists.size() ? m_lists[i] : none)) return false;
        return true;
    }

private:
    const TENG_Context* m_ctx = nullptr;
    std::vector<std::vector<int>> m_lists;  // per arc, the records naming it, ascending
    std::vector<Entered> m_entered;         // per record, the arcs it is listed under
};

RecordsByArc& RecordIndex(TENG_Context& c) { return work_record<RecordsByArc>(c); }
}  // namespace

namespace {
// An arc dropped as thin: its two ends lie within the thin length of each
// other, straight and along the contour.
bool ThinArc(TENG_Context& c, int spath, int arc) {
    const TENG_Arc& a = c.arcs[arc];
    if (a.spec != -1) return false;
    const int n = next_arc(c, spath, arc);
    if (n < 0 || n == arc) return false;
    const double T = 50 * c.CoordTol();
    const TENG_Arc& b = c.arcs[n];
    return std::hypot(b.x - a.x, b.y - a.y) <= T && arc_length(c, arc) < T;
}
}  // namespace

int arcs_at_vertex(TENG_Context& c, int vertex, std::vector<TENG_VertexArc>& out, int relaxed, int all) {
    out.clear();
    if (vertex < 0 || vertex >= c.crossing_points.count) return 0;
    RecordsByArc& index = RecordIndex(c);
    std::vector<int>& chain = index.chain;
    chain.clear();
    const int cluster = c.XPoint(vertex).cluster;
    if (cluster >= 0 && cluster < c.clusters.count) {
        for (int m = bucket_first(c, cluster); m >= 0; m = bucket_next(c)) chain.push_back(m);
    }
    if (std::find(chain.begin(), chain.end(), vertex) == chain.end()) chain.insert(chain.begin(), vertex);
    // Further records at the same point: those that name an arc of a record
    // already in the chain, and those at the other end of a thin arc that
    // starts or ends there (two breaks that crossings a rounding apart made
    // at one point, such as where edges overlap by a hair).
    std::vector<int>& more = index.more;
    auto takeRecords = [&](int arc) {
        index.Find(c, arc, more);
        for (const int r : more)
            if (std::find(chain.begin(), chain.end(), r) == chain.end()) chain.push_back(r);
    };
    for (std::size_t i = 0; i < chain.size() && chain.size() < 1000; ++i) {
        const int x = chain[i];
        if (x < 0 || x >= c.crossing_points.count) continue;
        const TENG_CrossPoint& p = c.XPoint(x);
        if (p.spath_a < 0 || p.spath_a >= c.spaths.count || p.spath_b < 0 || p.spath_b >= c.spaths.count) continue;
        const int spaths[2] = {p.spath_a, p.spath_b};
        const int arcs[2] = {p.arc_a, p.arc_b};
        for (int k = 0; k < 2; ++k) {
            const int arc = arcs[k];
            if (arc < 0 || arc >= c.arcs.Count()) continue;
            takeRecords(arc);
            if (ThinArc(c, spaths[k], arc)) takeRecords(next_arc(c, spaths[k], arc));
            const int pred = prev_arc(c, spaths[k], arc);
            if (pred >= 0 && ThinArc(c, spaths[k], pred)) takeRecords(pred);
        }
    }
    for (int x : chain) {
        if (x < 0 || x >= c.crossing_points.count) continue;
        const TENG_CrossPoint& p = c.XPoint(x);
        if (p.spath_a < 0 || p.spath_a >= c.spaths.count || p.spath_b < 0 || p.spath_b >= c.spaths.count) {
            // The record cannot be read: it is reported and left out.
            GLIB_Trace(GLIB_TRACE_ERROR, "THE NEW BUG!", kVertexSource, __LINE__);
            continue;
        }
        const int spaths[2] = {p.spath_a, p.spath_b};
        const int arcs[2] = {p.arc_a, p.arc_b};
        for (int k = 0; k < 2; ++k) {
            if (arcs[k] < 0 || arcs[k] >= c.arcs.Count()) return 0;
            const int pred = prev_arc(c, spaths[k], arcs[k]);
            if (pred < 0) return 0;
            const int cand[2] = {arcs[k], pred};
            for (int j = 0; j < 2; ++j) {
                const TENG_Arc& a = c.arcs[cand[j]];
                const bool take = relaxed ? a.incl <= 0 : (a.incl <= 0 && a.spec == 0);
                if (!take) continue;
                if (!all && arc_side_object(c, a, 'r') == arc_side_object(c, a, 'l')) continue;
                const int dir = j == 0 ? 1 : -1;
                bool dup = false;
                for (const TENG_VertexArc& e : out) dup = dup || (e.arc == cand[j] && e.direction == dir);
                if (!dup) out.push_back({cand[j], spaths[k], dir, 0, 0});
            }
        }
    }
    return 1;
}

bool record_index_matches_rebuild(TENG_Context& c) { return RecordIndex(c).MatchesRebuild(c); }

int sort_arcs_by_angle(TENG_Context& c, std::vector<TENG_VertexArc>& entries, int orientation, int arc, int direction,
                       double distanceFactor) {
    const double d = distanceFactor * c.pardlim;
    std::vector<TENG_Point> pts;
    for (TENG_VertexArc& e : entries) {
        ArcPoints(c, e.spath, e.arc, pts);
        if (e.direction < 0) std::reverse(pts.begin(), pts.end());
        if (!DirectionAlong(pts, d, e.u, e.v)) return 0;
    }
    const double mirror = orientation < 0 ? -1.0 : 1.0;
    std::stable_sort(entries.begin(), entries.end(), [&](const TENG_VertexArc& a, const TENG_VertexArc& b) {
        return ClockwiseAngle(a.u, mirror * a.v) < ClockwiseAngle(b.u, mirror * b.v);
    });
    if (arc < 0) return 1;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].arc == arc && entries[i].direction == direction) {
            std::rotate(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i), entries.end());
            return 1;
        }
    return 0;
}
