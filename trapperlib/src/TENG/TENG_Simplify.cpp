// simplify_path and its drivers for large inputs.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <memory>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "GLIB/GLIB_Exception.h"
#include "TENG/TENG_BmpBailOut.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_TraceSources.h"

namespace {
constexpr double kCoordinateLimit = 1e12;

// Every coordinate finite and of a sane size: |v| <= limit is false for NaN and the
// infinities too, so one comparison per coordinate says it, two coordinates at a time.
template <std::size_t N>
inline bool FiniteCoords(const double (&v)[N]) {
    static_assert(N % 2 == 0);
#if defined(__SSE2__)
    const __m128d sign = _mm_set1_pd(-0.0), limit = _mm_set1_pd(kCoordinateLimit);
    __m128d ok = _mm_cmple_pd(_mm_andnot_pd(sign, _mm_loadu_pd(v)), limit);
    for (std::size_t i = 2; i < N; i += 2) ok = _mm_and_pd(ok, _mm_cmple_pd(_mm_andnot_pd(sign, _mm_loadu_pd(v + i)), limit));
    return _mm_movemask_pd(ok) == 3;
#else
    bool ok = true;
    for (std::size_t i = 0; i < N; ++i) ok &= std::fabs(v[i]) <= kCoordinateLimit;
    return ok;
#endif
}

// Every part of the spaths is finite and of a sane size.
bool GeometryUsable(const TENG_Geometry& g) {
    for (int s = 0; s < g.nspaths; ++s) {
        const TENG_SpathHead& h = g.Head(s);
        for (int k = 0; k < h.nsegs; ++k) {
            const TENG_Segment& sg = g.Seg(h.first_seg + k);
            if (sg.part > 0) {
                const TENG_LinePart& l = g.Line(sg.part);
                const double v[4] = {l.x0, l.y0, l.x1, l.y1};
                if (!FiniteCoords(v)) return false;
            } else {
                const TENG_CubicPart& c = g.Cubic(-sg.part);
                const double v[8] = {c.x0, c.y0, c.x1, c.y1, c.x2, c.y2, c.x3, c.y3};
                if (!FiniteCoords(v)) return false;
            }
        }
    }
    return true;
}

struct SimplifyCounts {
    int spaths, segs, lines, cubics, nspaths;
};
SimplifyCounts RememberCounts(const TENG_Geometry& g) { return {g.spaths.count, g.segs.count, g.lines.count, g.cubics.count, g.nspaths}; }
void RestoreCounts(TENG_Geometry& g, const SimplifyCounts& c) {
    g.spaths.count = c.spaths;
    g.segs.count = c.segs;
    g.lines.count = c.lines;
    g.cubics.count = c.cubics;
    g.nspaths = c.nspaths;
}

bool Expired(const TENG_SpathSet& s) { return s.bailout && s.bailout->expired; }

int Analyse(TENG_SpathSet& src, int clipFlag, int ownFlag, const int* ranges, int& inOrder) {
    const double sst = src.same_side_tol, ost = src.opposite_side_tol;
    const double eps = TENG_Engine().coordinateTolerance;
    inOrder = 0;
    if (clipFlag == -1 && ownFlag == -1 && !ranges) {
        clipFlag = ownFlag = 0;
        inOrder = 1;
    }
    const int segs = src.segs.count;
    // Too many overlaps: more than 400 overlap records, more than twice the
    // segments (or more than 2000 and three quarters of them), and more than
    // eight per spath.
    auto tooManyOverlaps = [&](int many) {
        return many > 400 && (many > 2 * segs || (many > 2000 && many > 0.75 * segs)) && many > 8 * src.nspaths;
    };
    {
        // The fewest overlap records that are too many: the detection may stop
        // there, since the rest cannot change what follows. (3 * segs) >> 2 is
        // floor(0.75 * segs) for every int, without a call into the maths library.
        const long long fewest = std::max<long long>({401, 8LL * src.nspaths + 1,
                                                      std::min<long long>(2LL * segs + 1, std::max<long long>(2001, ((3LL * segs) >> 2) + 1))});
        TENG_EngineState& st = TENG_Engine();
        struct StopOff {
            TENG_EngineState& st;
            int saved;
            ~StopOff() { st.crossingOverlapStop = saved; }
        } stopOff{st, st.crossingOverlapStop};
        st.crossingOverlapStop = fewest <= std::numeric_limits<int>::max() && tooManyOverlaps(static_cast<int>(fewest))
                                     ? static_cast<int>(fewest) : 0;
        find_crossings(src, src.tol, eps, src.same_side_tol, src.opposite_side_tol, clipFlag, ownFlag, ranges);
    }
    if (src.overworked) return 0;
    bool reduced = false;
    if (src.crossings.count > 1000) {
        int many = 0;
        for (int i = 0; i < src.crossings.count; ++i)
            if (src.Crossing(i).dir > 1) ++many;
        if (tooManyOverlaps(many)) {
            src.same_side_tol *= 0.0001;
            src.opposite_side_tol *= 0.0001;
            src.second_attempt = 1;
            reduced = true;
            find_crossings(src, src.tol, eps, src.same_side_tol, src.opposite_side_tol, clipFlag, ownFlag, ranges);
            if (src.overworked) {
                src.same_side_tol = sst;
                src.opposite_side_tol = ost;
                return 0;
            }
        }
    }
    const double D = src.tol * std::max(src.same_side_tol, src.opposite_side_tol);
    int ok = build_crossing_graph(src, src.tol, eps, 0.1 * src.tol, D);
    if (ok) ok = label_edges(src, src.tol, inOrder);
    if (reduced) {
        src.same_side_tol = sst;
        src.opposite_side_tol = ost;
    }
    return ok;
}

void ClearLabels(TENG_SpathSet& s) {
    for (int n = 0; n < s.nodes.count; ++n) s.Node(n).walk_state = 2;
    for (int e = 0; e < s.edges.count; ++e) s.Edge(e).state = 0;
}

// Puts the tolerance and retry state back when simplify_path is left, also by an exception.
struct RetryGuard {
    TENG_SpathSet& src;
    bool active = true;
    ~RetryGuard() {
        if (!active) return;
        TENG_EngineState& st = TENG_Engine();
        if (st.retryFlag) src.tol = st.savedTol;
        st.retryFlag = 0;
        src.labelling_fallback = 0;
    }
};
}  // namespace

int simplify_path(TENG_SpathSet& src, TENG_Geometry& dst, int clipFlag, int ownFlag, int clipRule, int ownRule,
                  const int* ranges, int dropOpen) {
    TENG_EngineState& st = TENG_Engine();
    const TENG_ProfileScope timed(st.profile.simplifySeconds, st.profile.simplifyCalls, st.profile.simplifyDepth);
    if (!GeometryUsable(src)) return 0;
    if (src.same_side_tol <= 0) src.same_side_tol = 1.0;
    if (src.opposite_side_tol <= 0) src.opposite_side_tol = 1.0;
    if (!(src.tol > 0)) return 0;
    RetryGuard guard{src};
    bool fatal = false;
    for (;;) {
        src.second_attempt = st.retryFlag;
        src.overworked = 0;
        int ok = 0;
        int inOrder = 0;
        fatal = false;
        try {
            if (st.analysisProbe) st.analysisProbe(st.retryFlag);
            ok = Analyse(src, clipFlag, ownFlag, ranges, inOrder);
            if (ok) {
                const SimplifyCounts before = RememberCounts(dst);
                if (output_outlines(src, clipRule, ownRule, dst, dropOpen)) return 1;
                if (!Expired(src)) RestoreCounts(dst, before);
                if (Expired(src)) {
                    ok = 0;
                } else {
                    ClearLabels(src);
                    src.labelling_fallback = 1;
                    const int relabelled = label_edges(src, src.tol, inOrder);
                    src.labelling_fallback = 0;
                    ok = 0;
                    if (relabelled) {
                        if (output_outlines(src, clipRule, ownRule, dst, dropOpen)) return 1;
                        RestoreCounts(dst, before);
                    }
                }
            }
        } catch (const GLIB_FatalException&) {
            // A broken invariant deep in the analysis fails this attempt only.
            fatal = true;
            ok = 0;
        }
        if (st.retryFlag || Expired(src) || src.overworked) break;
        st.retryFlag = 1;
        src.ResetAnalysis();
        st.savedTol = src.tol;
        src.tol *= 0.05;
    }
    if (fatal) {
        guard.active = false;
        if (st.retryFlag) src.tol = st.savedTol;
        st.retryFlag = 0;
        src.labelling_fallback = 0;
        GLIB_THROW(TENG_Exception, 1227001, "The outline analysis met inconsistent geometry and gave up.");
    }
    return 0;
}

namespace {
void CopyTolerances(const TENG_SpathSet& from, TENG_SpathSet& to) {
    to.tol = from.tol;
    to.dot_len = from.dot_len;
    to.same_side_tol = from.same_side_tol;
    to.opposite_side_tol = from.opposite_side_tol;
    to.bailout = from.bailout;
}

// Cuts a set back to its clip spaths (or resets it when it has none).
void CutBackToClip(TENG_SpathSet& s) {
    if (s.nclip <= 0) {
        s.Clear();
        return;
    }
    int segEnd = 0, maxLine = 0, maxCubic = 0;
    for (int i = 0; i < s.nclip; ++i) {
        const TENG_Spath& sp = s.Spath(i);
        segEnd = std::max(segEnd, sp.first_seg + sp.nsegs);
        for (int k = 0; k < sp.nsegs; ++k) {
            const int part = s.Seg(sp.first_seg + k).part;
            if (part > 0)
                maxLine = std::max(maxLine, part);
            else
                maxCubic = std::max(maxCubic, -part);
        }
    }
    s.nspaths = s.nclip;
    s.spaths.count = s.nclip;
    s.segs.count = segEnd;
    s.lines.count = maxLine + 1;
    s.cubics.count = maxCubic + 1;
}

// Lends one set's analysis tables to another for the scope of one analysis.
class SimplifyAnalysisLoan {
public:
    SimplifyAnalysisLoan(TENG_SpathSet& borrower, TENG_SpathSet& lender) : m_borrower(borrower), m_lender(lender) {
        if (&borrower != &lender) m_borrower.SwapAnalysis(m_lender);
    }
    ~SimplifyAnalysisLoan() {
        if (&m_borrower != &m_lender) m_borrower.SwapAnalysis(m_lender);
    }
    SimplifyAnalysisLoan(const SimplifyAnalysisLoan&) = delete;
    SimplifyAnalysisLoan& operator=(const SimplifyAnalysisLoan&) = delete;

private:
    TENG_SpathSet& m_borrower;
    TENG_SpathSet& m_lender;
};

// The own spaths of a set cut into batches for batch_simplify: batch k is
// order[starts[k]] .. order[starts[k + 1] - 1] (the last batch runs to the end
// of order).
struct BatchPlan {
    std::vector<int> order;
    std::vector<int> starts;
};

// Batches of batchSize spaths in their order, except that spaths whose
// windings may cancel each other stay in one batch. Each batch is made simple
// on its own and the results are united, which is the nonzero region of the
// whole only where the windings of different batches cannot cancel: a hole
// (a spath that runs the other way round) in another batch than its outer
// contour would be filled. A simple spath winds one way only, the way of its
// signed area, and only inside its box; so every spath is kept together with
// every spath of the other orientation whose box meets its own, and with
// everything linked to those in turn. Where nothing runs the other way, the
// batches are the plain runs of batchSize spaths.
BatchPlan PlanBatches(const TENG_SpathSet& src, int batchSize) {
    const int first = src.nclip;
    const int n = std::max(src.nspaths - first, 0);
    std::vector<TENG_Box> box(static_cast<std::size_t>(n));
    std::vector<signed char> sign(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const std::size_t u = static_cast<std::size_t>(i);
        spath_bounds(first + i, src, box[u], 1);
        double area = 0, perimeter = 0;
        spath_area(src, first + i, 1, 0, area, perimeter);
        sign[u] = static_cast<signed char>(area > 0 ? 1 : area < 0 ? -1 : 0);
    }
    std::vector<int> parent(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) parent[static_cast<std::size_t>(i)] = i;
    auto find = [&](int i) {
        while (parent[static_cast<std::size_t>(i)] != i) {
            int& p = parent[static_cast<std::size_t>(i)];
            p = parent[static_cast<std::size_t>(p)];
            i = p;
        }
        return i;
    };
    // Sweep over the boxes by their left sides, each meeting the boxes of the
    // other orientation that are still open. Past a bound on the box tests
    // (only boxes that nearly all meet reach it) everything is one batch.
    std::vector<int> byLeft(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) byLeft[static_cast<std::size_t>(i)] = i;
    std::sort(byLeft.begin(), byLeft.end(), [&](int a, int b) {
        const double xa = box[static_cast<std::size_t>(a)].xmin, xb = box[static_cast<std::size_t>(b)].xmin;
        return xa < xb || (xa == xb && a < b);
    });
    const long long maxTests = 64LL * n + 1000000;
    long long tests = 0;
    bool whole = false;
    std::vector<int> open[2];
    for (const int i : byLeft) {
        const std::size_t u = static_cast<std::size_t>(i);
        if (sign[u] == 0) continue;
        const int mine = sign[u] > 0 ? 1 : 0;
        std::vector<int>& others = open[1 - mine];
        for (std::size_t k = 0; k < others.size();) {
            const TENG_Box& b = box[static_cast<std::size_t>(others[k])];
            if (b.xmax < box[u].xmin) {
                others[k] = others.back();
                others.pop_back();
                continue;
            }
            if (b.ymin <= box[u].ymax && box[u].ymin <= b.ymax) {
                const int ri = find(i), rj = find(others[k]);
                if (ri != rj) parent[static_cast<std::size_t>(std::max(ri, rj))] = std::min(ri, rj);
            }
            ++k;
        }
        tests += static_cast<long long>(others.size());
        if (tests > maxTests) {
            whole = true;
            break;
        }
        open[mine].push_back(i);
    }
    BatchPlan plan;
    plan.order.reserve(static_cast<std::size_t>(n));
    if (whole) {
        for (int i = 0; i < n; ++i) plan.order.push_back(first + i);
        if (n > 0) plan.starts.push_back(0);
        return plan;
    }
    // The members of each group in their order, the groups in the order of
    // their first spaths; a batch closes once it holds batchSize spaths.
    std::vector<int> count(static_cast<std::size_t>(n) + 1, 0);
    for (int i = 0; i < n; ++i) ++count[static_cast<std::size_t>(find(i)) + 1];
    for (int i = 0; i < n; ++i) count[static_cast<std::size_t>(i) + 1] += count[static_cast<std::size_t>(i)];
    std::vector<int> members(static_cast<std::size_t>(n));
    {
        std::vector<int> at(count.begin(), count.end() - 1);
        for (int i = 0; i < n; ++i) members[static_cast<std::size_t>(at[static_cast<std::size_t>(find(i))]++)] = i;
    }
    int inBatch = 0;
    for (int i = 0; i < n; ++i) {
        if (find(i) != i) continue;  // a group starts at its first spath, which is its root
        if (inBatch == 0) plan.starts.push_back(static_cast<int>(plan.order.size()));
        for (int k = count[static_cast<std::size_t>(i)]; k < count[static_cast<std::size_t>(i) + 1]; ++k)
            plan.order.push_back(first + members[static_cast<std::size_t>(k)]);
        inBatch += count[static_cast<std::size_t>(i) + 1] - count[static_cast<std::size_t>(i)];
        if (inBatch >= batchSize) inBatch = 0;
    }
    return plan;
}

// Appends the spaths order[from] .. order[to - 1] of src to dst, runs of
// consecutive spaths in one copy.
void CopyPlanned(TENG_SpathSet& dst, const TENG_SpathSet& src, const std::vector<int>& order, int from,
                                    int to) {
    for (int k = from; k < to;) {
        int m = 1;
        while (k + m < to && order[static_cast<std::size_t>(k + m)] == order[static_cast<std::size_t>(k)] + m) ++m;
        copy_spaths(dst, src, order[static_cast<std::size_t>(k)], m);
        k += m;
    }
}

struct TolScale {
    std::vector<TENG_SpathSet*> sets;
    std::vector<double> saved;
    void Apply(std::initializer_list<TENG_SpathSet*> ss) {
        for (TENG_SpathSet* s : ss) {
            sets.push_back(s);
            saved.push_back(s->tol);
            s->tol *= 0.05;
        }
    }
    ~TolScale() {
        for (std::size_t i = 0; i < sets.size(); ++i) sets[i]->tol = saved[i];
    }
};
}  // namespace

int batch_simplify(TENG_SpathSet& src, TENG_SpathSet& s1, TENG_SpathSet& s2, int batchSize) {
    if (batchSize <= 0) batchSize = 100;
    const double tol0 = src.tol;
    // Every batch is made simple on its own (a batch keeps together the spaths whose windings
    // may cancel, see PlanBatches), then the results are merged pairwise like a
    // binary counter: a result merges with the one before it when both stand for the same
    // number of batches. Each spath then takes part in about log2(batches) merges instead of
    // one merge per later batch. The union under the nonzero rule does not depend on the order
    // in which the simple pieces are merged.
    struct Level {
        TENG_SpathSet* set;
        int batches;
    };
    const BatchPlan plan = PlanBatches(src, batchSize);
    for (int attempt = 0; attempt < 2; ++attempt) {
        TolScale scale;
        if (attempt == 1) scale.Apply({&src, &s1, &s2});
        s1.Clear();
        s2.Clear();
        CopyTolerances(src, s1);
        CopyTolerances(src, s2);
        std::vector<std::unique_ptr<TENG_SpathSet>> owned;
        std::vector<TENG_SpathSet*> spare{&s2, &s1};
        auto take = [&]() {
            TENG_SpathSet* t;
            if (!spare.empty()) {
                t = spare.back();
                spare.pop_back();
            } else {
                owned.push_back(std::make_unique<TENG_SpathSet>());
                t = owned.back().get();
                // Results only: every analysis runs in the batch set.
                t->Init({100, 1000, 1000, 100, 0, 0, 0, 0, 0, 0, 0, 0});
            }
            t->Clear();
            CopyTolerances(src, *t);
            return t;
        };
        auto give = [&](TENG_SpathSet* t) {
            t->Clear();
            spare.push_back(t);
        };
        std::vector<Level> stack;
        bool ok = true;
        // Every batch and every merge is analysed in this one set, whose tables
        // are then in memory already, instead of in sets of their own.
        TENG_SpathSet batch;
        batch.Init({batchSize, 500, 500, 50, 500, 500, 200, 100, 500, 500, 50, 50});
        // Merges the two results on top of the stack into one.
        auto mergeTop = [&]() {
            Level b = stack.back();
            stack.pop_back();
            Level a = stack.back();
            stack.pop_back();
            const int batches = a.batches + b.batches;
            if (a.set->nspaths == 0 || b.set->nspaths == 0) {
                TENG_SpathSet* kept = a.set->nspaths == 0 ? b.set : a.set;
                give(kept == a.set ? b.set : a.set);
                stack.push_back({kept, batches});
                return true;
            }
            batch.Clear();
            CopyTolerances(src, batch);
            const int na = copy_spaths(batch, *a.set, 0, -1);
            copy_spaths(batch, *b.set, 0, -1);
            give(b.set);
            give(a.set);
            TENG_SpathSet* out = take();
            const int ranges[6] = {0, na - 1, na, batch.nspaths - 1, -1, -1};
            if (!simplify_path(batch, *out, 0, 1, 1, 1, ranges, 1)) {
                give(out);
                return false;
            }
            drop_small_spaths(*out, 15, 4 * tol0, 0.5 * tol0);
            stack.push_back({out, batches});
            return true;
        };
        for (std::size_t k = 0; k < plan.starts.size() && ok; ++k) {
            batch.Clear();
            CopyTolerances(src, batch);
            const int to = k + 1 < plan.starts.size() ? plan.starts[k + 1] : static_cast<int>(plan.order.size());
            CopyPlanned(batch, src, plan.order, plan.starts[k], to);
            TENG_SpathSet* r = take();
            if (!simplify_path(batch, *r, 0, 1, 1, 1, nullptr, 1)) {
                give(r);
                ok = false;
                break;
            }
            stack.push_back({r, 1});
            while (ok && stack.size() >= 2 && stack[stack.size() - 2].batches == stack.back().batches) ok = mergeTop();
        }
        while (ok && stack.size() >= 2) ok = mergeTop();
        if (!ok) continue;
        CutBackToClip(src);
        if (!stack.empty()) copy_spaths(src, *stack.back().set, 0, -1);
        return 1;
    }
    return 0;
}

int group_simplify(TENG_SpathSet& src, TENG_SpathSet& s1, TENG_SpathSet& s2, int groupsPerBatch, int useGroupLabels,
                   int growthLimit, const TENG_Smoothing* smoothing) {
    if (groupsPerBatch <= 0) groupsPerBatch = 1;
    if (!smoothing) growthLimit = 0;
    if (!useGroupLabels)
        for (int s = src.nclip; s < src.nspaths; ++s) src.Spath(s).group = s - src.nclip;
    for (int attempt = 0; attempt < 2; ++attempt) {
        TolScale scale;
        if (attempt == 1) scale.Apply({&src, &s1, &s2});
        s1.Clear();
        s2.Clear();
        CopyTolerances(src, s1);
        CopyTolerances(src, s2);
        TENG_SpathSet* acc = &s1;
        TENG_SpathSet* other = &s2;
        bool ok = true;
        int segsAtSmoothing = 0;
        bool mergedSinceSmoothing = false;
        // One set of analysis tables serves every batch, merge and smoothing.
        TENG_SpathSet batch;
        batch.Init({50, 500, 500, 50, 500, 500, 200, 100, 500, 500, 50, 50});
        auto smoothAndSimplify = [&]() {
            TENG_SpathSet sm;
            sm.Init({50, 500, 500, 50, 0, 0, 0, 0, 0, 0, 0, 0});
            CopyTolerances(src, sm);
            smoothing->smooth(*acc, sm, 0, -1, 2, smoothing->params);
            other->Clear();
            CopyTolerances(src, *other);
            const SimplifyAnalysisLoan loan(sm, batch);
            if (!simplify_path(sm, *other, 0, 1, 1, 1, nullptr, 1)) return false;
            std::swap(acc, other);
            other->Clear();
            segsAtSmoothing = acc->segs.count;
            mergedSinceSmoothing = false;
            return true;
        };
        int s = src.nclip;
        while (s < src.nspaths && ok) {
            std::vector<int> ranges;
            int groups = 0;
            int e = s;
            while (e < src.nspaths) {
                const int g = src.Spath(e).group;
                int f = e;
                while (f < src.nspaths && src.Spath(f).group == g) ++f;
                if (groups == groupsPerBatch) break;
                ranges.push_back(e - s);
                ranges.push_back(f - s - 1);
                ++groups;
                e = f;
            }
            ranges.push_back(-1);
            ranges.push_back(-1);
            // The batch is made simple on its own (each group is simple in itself), then merged
            // with the result so far: both keep their inside on the right.
            batch.Clear();
            CopyTolerances(src, batch);
            copy_spaths(batch, src, s, e - s);
            const int accN = acc->nspaths;
            if (!simplify_path(batch, *acc, 0, 1, 1, 1, ranges.data(), 1)) {
                ok = false;
                break;
            }
            if (accN > 0 && acc->nspaths > accN) {
                const int merge[6] = {0, accN - 1, accN, acc->nspaths - 1, -1, -1};
                other->Clear();
                CopyTolerances(src, *other);
                const SimplifyAnalysisLoan loan(*acc, batch);
                if (!simplify_path(*acc, *other, 0, 1, 1, 1, merge, 1)) {
                    ok = false;
                    break;
                }
                std::swap(acc, other);
                other->Clear();
            }
            mergedSinceSmoothing = true;
            if (growthLimit > 0 && acc->segs.count - segsAtSmoothing > growthLimit) ok = smoothAndSimplify();
            s = e;
        }
        if (ok && smoothing && mergedSinceSmoothing && growthLimit > 0) ok = smoothAndSimplify();
        if (!ok) continue;
        CutBackToClip(src);
        copy_spaths(src, *acc, 0, -1);
        return 1;
    }
    return 0;
}

namespace {
double Measure(const TENG_Geometry& g, int first, int last) {
    double sum = 0;
    TENG_Box all = TENG_EmptyBox;
    for (int s = first; s <= last; ++s) {
        TENG_Box b;
        spath_bounds(s, g, b, 1);
        sum += std::max(0.0, b.xmax - b.xmin) * std::max(0.0, b.ymax - b.ymin);
        box_union(b, all);
    }
    const double whole = last >= first ? (all.xmax - all.xmin) * (all.ymax - all.ymin) : 0.0;
    return std::min(sum, whole);
}
}  // namespace

int simplify_incr2(TENG_SpathSet& src, TENG_SpathSet& s1, TENG_SpathSet& s2, TENG_SpathSet& s3, int groupsPerBatch,
                   int useGroupLabels, int smoothingPeriod, const TENG_Smoothing* smoothing) {
    if (groupsPerBatch < 2) groupsPerBatch = 2;
    const double tol0 = src.tol;
    for (int attempt = 0; attempt < 2; ++attempt) {
        TolScale scale;
        if (attempt == 1) scale.Apply({&src, &s1, &s2, &s3});
        for (TENG_SpathSet* t : {&s1, &s2, &s3}) {
            t->Clear();
            CopyTolerances(src, *t);
        }
        copy_spaths(s3, src, src.nclip, -1);
        int ngroups = 0;
        {
            int prev = 0;
            bool first = true;
            for (int s = 0; s < s3.nspaths; ++s) {
                const int label = src.Spath(src.nclip + s).group;
                if (!useGroupLabels) {
                    s3.Spath(s).group = ngroups++;
                } else {
                    if (first || label != prev) ++ngroups;
                    s3.Spath(s).group = ngroups;
                    prev = label;
                    first = false;
                }
            }
        }
        if (ngroups <= 1) return 1;
        TENG_SpathSet* cur = &s3;
        TENG_SpathSet* acc = &s2;
        bool ok = true;
        int pass = 0;
        int batches = 0;
        do {
            batches = 0;
            acc->Clear();
            CopyTolerances(src, *acc);
            int s = 0;
            while (s < cur->nspaths && ok) {
                std::vector<int> ranges;
                int e = s, groups = 0;
                while (e < cur->nspaths && groups < groupsPerBatch) {
                    const int g = cur->Spath(e).group;
                    int f = e;
                    while (f < cur->nspaths && cur->Spath(f).group == g) ++f;
                    ranges.push_back(e - s);
                    ranges.push_back(f - s - 1);
                    ++groups;
                    e = f;
                }
                ranges.push_back(-1);
                ranges.push_back(-1);
                s1.Clear();
                CopyTolerances(src, s1);
                copy_spaths(s1, *cur, s, e - s);
                const int firstNew = acc->nspaths;
                const int segsBefore = acc->segs.count;
                if (!simplify_path(s1, *acc, 0, 1, 1, 1, pass == 0 ? nullptr : ranges.data(), 1)) {
                    ok = false;
                    break;
                }
                if (attempt == 0 && (acc->segs.count - segsBefore) * 15 < s1.segs.count) {
                    const double in = Measure(s1, 0, s1.nspaths - 1);
                    const double out = Measure(*acc, firstNew, acc->nspaths - 1);
                    if (!(0.5 * in <= out)) {
                        // Outlines lost by a coarse tolerance: try once finer.
                        acc->nspaths = firstNew;
                        acc->spaths.count = firstNew;
                        const double t1 = s1.tol, ta = acc->tol;
                        s1.tol /= 20;
                        acc->tol /= 20;
                        const int fine = simplify_path(s1, *acc, 0, 1, 1, 1, nullptr, 1);
                        s1.tol = t1;
                        acc->tol = ta;
                        if (!fine || Measure(*acc, firstNew, acc->nspaths - 1) < 0.5 * in) {
                            acc->nspaths = firstNew;
                            acc->spaths.count = firstNew;
                            if (!simplify_path(s1, *acc, 0, 1, 1, 1, nullptr, 1)) {
                                ok = false;
                                break;
                            }
                        }
                    }
                }
                for (int k = firstNew; k < acc->nspaths; ++k) acc->Spath(k).group = batches;
                ++batches;
                s = e;
            }
            if (!ok) break;
            drop_small_spaths(*acc, 15, 4 * tol0, 0.5 * tol0);
            const bool smoothNow = smoothing && smoothingPeriod > 0 && ((pass + 1) % smoothingPeriod == 0 || batches == 1);
            if (smoothNow) {
                TENG_SpathSet* target = cur;
                target->Clear();
                CopyTolerances(src, *target);
                int k = 0;
                while (k < acc->nspaths && ok) {
                    const int g = acc->Spath(k).group;
                    int f = k;
                    while (f < acc->nspaths && acc->Spath(f).group == g) ++f;
                    s1.Clear();
                    CopyTolerances(src, s1);
                    smoothing->smooth(*acc, s1, k, f - k, 2, smoothing->params);
                    const int firstNew = target->nspaths;
                    if (!simplify_path(s1, *target, 0, 1, 1, 1, nullptr, 1)) {
                        ok = false;
                        break;
                    }
                    for (int j = firstNew; j < target->nspaths; ++j) target->Spath(j).group = g;
                    k = f;
                }
            } else {
                std::swap(cur, acc);
            }
            ++pass;
        } while (ok && batches > 1);
        if (!ok) continue;
        CutBackToClip(src);
        copy_spaths(src, *cur, 0, -1);
        return 1;
    }
    return 0;
}

void split_long_spaths(TENG_SpathSet& src, TENG_SpathSet& scratch, int minLength, int pieceLength) {
    if (src.segs.count < minLength) return;
    bool any = false;
    for (int s = 0; s < src.nspaths; ++s)
        if (src.Spath(s).nsegs >= minLength) any = true;
    if (!any) return;
    const int half = std::max(pieceLength / 2, 1);
    const int quarter = std::max(half / 2, 1);
    scratch.Reset();
    CopyTolerances(src, scratch);
    scratch.nclip = 0;
    for (int s = 0; s < src.nspaths; ++s) {
        const TENG_Spath sp = src.Spath(s);
        if (sp.nsegs < minLength) {
            copy_spaths(scratch, src, s, 1);
            if (s < src.nclip) ++scratch.nclip;
            continue;
        }
        const int n = sp.nsegs;
        auto start = [&](int k) { return segment_start_point(src.SegOf(s, ((k % n) + n) % n), src); };
        auto end = [&](int k) { return segment_end_point(src.SegOf(s, ((k % n) + n) % n), src); };
        auto appendSeg = [&](int k) { copy_segment(scratch, src, src.Head(s).first_seg + ((k % n) + n) % n); };
        auto appendLine = [&](TENG_Point a, TENG_Point b) {
            const int ds = scratch.spaths.count - 1;
            TENG_LinePart l;
            scratch.AppendLine(make_line_part(l, a, b), ds, scratch.Head(ds).nsegs);
            ++scratch.Head(ds).nsegs;
        };
        auto newSpath = [&]() {
            scratch.spaths.count = scratch.nspaths;
            TENG_SpathHead& h = scratch.AppendSpathRecord();
            h.first_seg = scratch.segs.count;
            ++scratch.nspaths;
            if (s < src.nclip) ++scratch.nclip;
        };
        // Moves a piece end so that its closing segment is not shorter than tol.
        auto farEnough = [&](int a, int b) {
            for (int t = 0; t < 20 && b - a > 1; ++t) {
                if (std::sqrt(TENG_Len2(end(b) - start(a))) >= src.tol) break;
                --b;
            }
            return b;
        };
        const int mid = n / 2;
        int lo = mid - half;  // first segment of the covered run
        int hi = farEnough(lo, mid + half + 1);  // last segment of the covered run
        newSpath();
        for (int k = lo; k <= hi; ++k) appendSeg(k);
        appendLine(end(hi), start(lo));
        while (true) {
            const int newLo = lo - half;
            if (newLo < quarter || hi + half >= n - 1 - quarter) {
                // The last piece: everything left, closed by the spath itself.
                newSpath();
                for (int k = hi + 1; k < n; ++k) appendSeg(k);
                for (int k = 0; k < lo; ++k) appendSeg(k);
                appendLine(start(lo), end(hi));
                break;
            }
            const int newHi = farEnough(newLo, hi + half);
            newSpath();
            for (int k = newLo; k < lo; ++k) appendSeg(k);
            appendLine(start(lo), end(hi));
            for (int k = hi + 1; k <= newHi; ++k) appendSeg(k);
            appendLine(end(newHi), start(newLo));
            lo = newLo;
            hi = newHi;
        }
    }
    const int nclip = scratch.nclip;
    src.Reset();
    copy_spaths(src, scratch, 0, -1);
    src.nclip = nclip;
}
