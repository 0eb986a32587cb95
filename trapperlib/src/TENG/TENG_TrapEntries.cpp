/*
 * Runs trapping passes over a chosen part of a page's borders by filling the hooks of a
 * TENG_NewBorderScope and handing it to trap_new_borders_in. The visit hook drops objects, narrow
 * edits the candidate runs and can list the borders in scope, and retake takes registrations out
 * of the trap-id table. They are called in that order, retake only when the parameters ask to
 * retrap. The path request samples arcs against the path's pieces and keeps the stretches that
 * stay near. The hooks refer to locals of the calling function, which live until the pass returns.
 */
#include "TENG/TENG_TrapEntries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "GLIB/GLIB_Exception.h"
#include "GRPH/GRPH_Path.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_Parts.h"
#include "TENG/TENG_Selection.h"
#include "TENG/TENG_Sides.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_TrapGen.h"

namespace {

using Pieces = std::vector<std::pair<std::size_t, std::size_t>>;

// Sorted and free of repeats, as the trap-id table's lists must be.
void SortBorders(std::vector<TPDF_BoundaryID>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool InSorted(const std::vector<TPDF_BoundaryID>& sorted, const TPDF_BoundaryID& id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
}

TPDF_BoundaryID BorderOf(TENG_Context& c, const TENG_BorderCandidate& k) {
    TPDF_BoundaryID id;
    make_boundary_id(c, k.a, k.b, id);
    return id;
}

TENG_Box PieceBox(TENG_Point p, TENG_Point q, double grow) {
    return TENG_Box{std::min(p.x, q.x) - grow, std::max(p.x, q.x) + grow, std::min(p.y, q.y) - grow,
                    std::max(p.y, q.y) + grow};
}

bool BoxHolds(const TENG_Box& b, TENG_Point p) {
    return p.x >= b.xmin && p.x <= b.xmax && p.y >= b.ymin && p.y <= b.ymax;
}

// Samples on a straight piece at most this many steps apart in a piece.
constexpr int kMaxSamples = 256;

// Whether every arc of a border lies along a given path: the path's pieces
// with their boxes grown by the distance allowed, and the box the arcs must
// meet.
class AlongPath {
public:
    // The given box is kept as it is for the test in Arc, while m_search holds its overlap with
    // the path's reach. The distance is later a divisor in Arc, so it must be above zero.
    AlongPath(const GRPH_Path& path, double distance, const TENG_Box& box) : m_distance(distance), m_box(box) {
        path_pieces(path, m_pts, m_pieces);
        m_bounds = TENG_EmptyBox;
        for (const auto& pc : m_pieces) {
            const TENG_Box b = PieceBox(m_pts[pc.first], m_pts[pc.second], distance);
            m_boxes.push_back(b);
            m_bounds.xmin = std::min(m_bounds.xmin, b.xmin);
            m_bounds.xmax = std::max(m_bounds.xmax, b.xmax);
            m_bounds.ymin = std::min(m_bounds.ymin, b.ymin);
            m_bounds.ymax = std::max(m_bounds.ymax, b.ymax);
        }
        // Where a qualifying arc can lie at all: the box and the path's reach.
        m_search = TENG_Box{std::max(box.xmin, m_bounds.xmin), std::min(box.xmax, m_bounds.xmax),
                            std::max(box.ymin, m_bounds.ymin), std::min(box.ymax, m_bounds.ymax)};
    }

    // False when no arc can qualify: no path, or a box that is empty (or
    // not a box) or lies beyond the path's reach.
    bool Possible() const {
        return !m_pieces.empty() && m_search.xmin <= m_search.xmax && m_search.ymin <= m_search.ymax;
    }

    // Compares bounding boxes only, touching edges included, so it can let through an object none
    // of whose arcs qualify; Arc decides that later.
    bool ObjectNear(const TENG_Object& o) const {
        return !(o.bounds.xmax < m_search.xmin || o.bounds.xmin > m_search.xmax || o.bounds.ymax < m_search.ymin ||
                 o.bounds.ymin > m_search.ymax);
    }

    // The arc from a up to the next arc b of the spath.
    bool Arc(const TENG_Context& c, int spath, int a, int b) {
        // The pieces go into member buffers that each call refills, which is why Arc is not const
        // and one AlongPath cannot test two arcs at the same time.
        run_pieces(c, spath, a, b, m_arcPts, m_arcPieces);
        if (m_arcPieces.empty()) return false;
        bool meets = false;
        TENG_Box reach = TENG_EmptyBox;
        for (const auto& pc : m_arcPieces) {
            const TENG_Point p = m_arcPts[pc.first], q = m_arcPts[pc.second];
            // One piece that meets the caller's box is enough, whereas nearness to the path is
            // asked of every sample below.
            if (!meets && piece_meets_box(p, q, m_box)) meets = true;
            const TENG_Box pb = PieceBox(p, q, 0);
            reach.xmin = std::min(reach.xmin, pb.xmin);
            reach.xmax = std::max(reach.xmax, pb.xmax);
            reach.ymin = std::min(reach.ymin, pb.ymin);
            reach.ymax = std::max(reach.ymax, pb.ymax);
        }
        if (!meets) return false;
        // Only the path's pieces that come near the arc can hold its points.
        m_near.clear();
        for (std::size_t i = 0; i < m_pieces.size(); ++i)
            if (boxes_overlap(m_boxes[i], reach, 0)) m_near.push_back(i);
        if (m_near.empty()) return false;
        for (const auto& pc : m_arcPieces) {
            const TENG_Point p = m_arcPts[pc.first], q = m_arcPts[pc.second];
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            // Steps are no longer than the distance until the cap is reached: a length of 10 with
            // distance 3 gives ceil(3.33) = 4 steps of 2.5 and five samples. A piece of no length
            // still gets one step, which keeps the division by n valid.
            const int n = std::clamp(static_cast<int>(std::ceil(len / m_distance)), 1, kMaxSamples);
            for (int i = 0; i <= n; ++i) {
                const double t = static_cast<double>(i) / n;
                // Each sample may be near a different piece of the path, so an arc can follow the
                // path round a corner.
                if (!Near(TENG_Point{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)})) return false;
            }
        }
        return true;
    }

    const TENG_Box& Search() const { return m_search; }

private:
    bool Near(TENG_Point s) const {
        for (std::size_t i : m_near) {
            // The grown box is a cheap first test. It rejects no point within the distance,
            // because such a point lies inside the piece's box plus that margin.
            if (!BoxHolds(m_boxes[i], s)) continue;
            if (point_chord_distance(s, m_pts[m_pieces[i].first], m_pts[m_pieces[i].second]) <= m_distance)
                return true;
        }
        return false;
    }

    double m_distance;
    TENG_Box m_box;
    TENG_Box m_bounds;
    TENG_Box m_search;
    std::vector<TENG_Point> m_pts;
    Pieces m_pieces;
    std::vector<TENG_Box> m_boxes;
    std::vector<TENG_Point> m_arcPts;
    Pieces m_arcPieces;
    std::vector<std::size_t> m_near;
};

}  // namespace

void keep_candidate_arcs(TENG_Context& c, std::vector<TENG_BorderCandidate>& candidates,
                         const std::function<bool(int, int, int)>& keep) {
    std::vector<TENG_BorderCandidate> out;
    std::vector<std::pair<int, int>> steps;
    std::vector<char> kept;
    for (const TENG_BorderCandidate& k : candidates) {
        // Only border runs carry arcs to test; candidates of another kind pass unchanged.
        if (k.kind != 1) {
            out.push_back(k);
            continue;
        }
        // The arcs of the run, each up to the next one.
        steps.clear();
        kept.clear();
        const int limit = c.CSpath(k.spath).arc_count + 2;
        bool closedWalk = false;
        for (int x = k.first_arc, guard = 0; guard < limit; ++guard) {
            const int n = next_arc_skip(c, k.spath, x, 1);
            if (n < 0) break;
            steps.emplace_back(x, n);
            kept.push_back(keep(k.spath, x, n) ? 1 : 0);
            x = n;
            // The end is tested after the step, so a closed run, whose first_arc equals its
            // end_arc, is walked once round instead of ending at once.
            if (x == k.end_arc) {
                closedWalk = true;
                break;
            }
        }
        // A run whose walk does not reach its end is not trapped.
        if (!closedWalk || steps.empty()) continue;
        const std::size_t count = steps.size();
        const std::size_t keptCount = static_cast<std::size_t>(std::count(kept.begin(), kept.end(), 1));
        if (keptCount == count) {
            out.push_back(k);
            continue;
        }
        if (keptCount == 0) continue;
        // A closed run starts after an arc that is left out.
        std::size_t start = 0;
        // At least one arc is left out here, so the loop ends. With kept = 1, 0, 1, 1 on a closed
        // run, start moves to 2, and arcs 2, 3 and 0 come out as one piece instead of two.
        if (k.first_arc == k.end_arc)
            while (kept[(start + count - 1) % count]) ++start;
        for (std::size_t i = 0; i < count;) {
            const std::size_t at = (start + i) % count;
            if (!kept[at]) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j + 1 < count && kept[(start + j + 1) % count]) ++j;
            // The piece keeps the direction, width and other values decided for the whole run;
            // only its two end arcs change.
            TENG_BorderCandidate piece = k;
            piece.first_arc = steps[at].first;
            piece.end_arc = steps[(start + j) % count].second;
            out.push_back(piece);
            i = j + 1;
        }
    }
    candidates.swap(out);
}

int TENG_TrapNewBordersExcept(TENG_Context& c, const TENG_TrapParams& p, const std::vector<TPDF_BoundaryID>& except,
                              CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel) {
    std::vector<TPDF_BoundaryID> left = except;
    SortBorders(left);
    TENG_NewBorderScope scope;
    if (!left.empty()) {
        // The second list is left empty, so trap_new_borders_in sets no scope on the table.
        scope.narrow = [&](std::vector<TENG_BorderCandidate>& candidates, std::vector<TPDF_BoundaryID>&) {
            candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                            [&](const TENG_BorderCandidate& k) {
                                                return InSorted(left, BorderOf(c, k));
                                            }),
                             candidates.end());
        };
        // Every registered border but the listed ones is trapped again.
        scope.retake = [&](const std::vector<TPDF_BoundaryID>&) {
            // The ids are gathered first so that the table is not changed while its entries are
            // walked.
            std::vector<TPDF_BoundaryID> again;
            for (const TENG_TrapIds::Entry& e : c.trap_ids.Entries())
                if (!InSorted(left, e.id)) again.push_back(e.id);
            c.trap_ids.RemoveList(again, 0);
        };
    }
    return trap_new_borders_in(c, p, scope, writer, cancel);
}

bool TENG_TrapFromPath(TENG_Context& c, double maxDistance, const GRPH_Path& path, const double box[4],
                       const TENG_TrapParams& p, CPDE_ElementWriter& writer, GNRC_CancelCallback* cancel) {
    // A NaN distance also falls back to the limit, since its comparison is false.
    const double distance = maxDistance >= c.pardlim ? maxDistance : c.pardlim;
    AlongPath along(path, distance, TENG_Box{box[0], box[1], box[2], box[3]});
    if (!along.Possible()) return false;
    TENG_NewBorderScope scope;
    scope.visit = [&](int object) { return along.ObjectNear(c.Obj(object)); };
    scope.narrow = [&](std::vector<TENG_BorderCandidate>& candidates, std::vector<TPDF_BoundaryID>& borders) {
        keep_candidate_arcs(c, candidates, [&](int spath, int a, int b) { return along.Arc(c, spath, a, b); });
        // Runs over the candidates already cut down, so a border none of whose arcs qualified is
        // not listed and keeps its registration when retake runs. A border cut into several pieces
        // is pushed once for each, and SortBorders folds the repeats.
        for (const TENG_BorderCandidate& k : candidates) borders.push_back(BorderOf(c, k));
        SortBorders(borders);
    };
    // The borders along the path that carry a trap are trapped again.
    scope.retake = [&](const std::vector<TPDF_BoundaryID>& borders) { c.trap_ids.RemoveList(borders, 0); };
    return trap_new_borders_in(c, p, scope, writer, cancel) > 0;
}

int TENG_TrapWithRecord(TENG_Context& c, const TENG_TrapParams& record, CPDE_ElementWriter& writer,
                        GNRC_CancelCallback* cancel) {
    // Checked before the pass starts, so a refused record changes neither the page nor the trap-id
    // table. There must also be one setting per colorant name.
    if (record.colorantNames != c.ink_setup.colorantNames ||
        record.colorantSettings.size() != record.colorantNames.size())
        GLIB_THROW(TENG_Exception, 1227001, "The trap parameter record does not fit the inks of the display list.");
    return TENG_TrapNewBorders(c, record, writer, cancel);
}
