#include "TENG/TENG_Stroke.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "CPDF/CPDF_DashPattern.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"
#include "TENG/TENG_Smooth.h"
#include "TENG/TENG_StrokeSides.h"
#include "TENG/TENG_TraceSources.h"

namespace {
const double kStrokePi = 4.0 * std::atan(1.0);
// More problem spots than this make the primary method give way to the fallback.
constexpr int kMaxProblems = 5;
// A dash pattern that would cut the path into more pieces than this is
// finer than any page can show: the path is stroked solid instead, so that
// a file cannot make the stroke run or allocate without bound.
constexpr double kMaxDashPieces = 1000000;

// Segment, line and cubic tables of the stroke's own scratch copies.
struct ScratchTables : TENG_Geometry {
    ScratchTables() {
        segs.Init(static_cast<int>(sizeof(TENG_Segment)), 100, 1, 10000);
        lines.Init(static_cast<int>(sizeof(TENG_LinePart)), 100, 1, 10000);
        cubics.Init(static_cast<int>(sizeof(TENG_CubicPart)), 100, 1, 10000);
        Clear();
    }
    void Clear() {
        spaths.count = 0;
        segs.count = 0;
        lines.count = 1;
        cubics.count = 1;
        nspaths = 0;
    }
};

bool AtSegStart(const TENG_Position& p) { return p.piece.k <= 1 && p.l < 1e-10; }
bool AtSegEndWhole(const TENG_Position& p) { return p.piece.k == p.piece.n && p.l > 0.9999999999; }
bool AtSegEndCut(const TENG_Position& p) { return p.piece.k == p.piece.n && p.l >= 0.99999999999; }
double InSeg(const TENG_Position& p) { return TENG_InSegment(p.piece, p.l); }
bool Before(const TENG_Position& a, const TENG_Position& b) {
    return a.seg < b.seg || (a.seg == b.seg && InSeg(a) < InSeg(b));
}

// Appends the run of a piece's cut parts written to the cut tables from segment first on.
void CutRun(ScratchTables& t, int first, std::vector<TENG_StrokeRun>& runs) {
    const int n = t.segs.count - first;
    if (n > 0) runs.push_back({n, first, first + n, &t, 0});
}

void CutLine(ScratchTables& t, const TENG_LinePart& l, double a, double b) {
    TENG_LinePart out;
    line_subpart(l, a, b, out);
    append_line_segment(t.segs, t.lines, 0, 0) = out;
}

void PutLine(ScratchTables& t, const TENG_LinePart& l) {
    append_line_segment(t.segs, t.lines, 0, 0) = l;
}

void PutCubic(ScratchTables& t, const TENG_CubicPart& c) {
    append_cubic_segment(t.segs, t.cubics, 0, 0) = c;
}

// The runs of an open piece from a to b on spath s.
void OpenRuns(ScratchTables& t, const TENG_SpathSet& src, int s, TENG_Position a, TENG_Position b, std::vector<TENG_StrokeRun>& runs) {
    const TENG_Spath& sp = src.Spath(s);
    const int n = sp.nsegs;
    // A start at the very end of its segment begins with the next one; an end
    // at the very start of its segment ends with the previous one (for a
    // closed spath that is its last segment, which is stroked).
    if (a.seg != b.seg && AtSegEndCut(a)) a = {(a.seg + 1) % n, TENG_WholePiece, 0.0};
    if (a.seg != b.seg && AtSegStart(b)) b = {(b.seg + n - 1) % n, TENG_WholePiece, 1.0};
    const TENG_Segment& sa = src.Seg(sp.first_seg + a.seg);
    const TENG_Segment& sb = src.Seg(sp.first_seg + b.seg);
    if (AtSegStart(a) && AtSegEndWhole(b)) {
        const int count = (b.seg - a.seg + n) % n + 1;
        runs.push_back({count, a.seg, n, &src, sp.first_seg});
        return;
    }
    if (a.seg == b.seg && !Before(b, a)) {
        const int first = t.segs.count;
        if (sa.part > 0) {
            CutLine(t, src.Line(sa.part), a.l, b.l);
        } else {
            TENG_CubicCut cut{};
            cut.cubic = src.Cubic(-sa.part);
            cut.a = a.piece;
            cut.la = a.l;
            cut.b = b.piece;
            cut.lb = b.l;
            cubic_cut(cut);
            if (cut.result & 1) PutLine(t, cut.head);
            if (cut.result & 2) PutCubic(t, cut.middle);
            if (cut.result & 4) PutLine(t, cut.tail);
        }
        CutRun(t, first, runs);
        return;
    }
    const bool startCut = !AtSegStart(a);
    const bool endCut = !AtSegEndCut(b);
    if (startCut) {
        const int first = t.segs.count;
        if (sa.part > 0) {
            CutLine(t, src.Line(sa.part), a.l, 1.0);
        } else {
            int bits = 0;
            TENG_LinePart head{};
            TENG_CubicPart mid{};
            cubic_tail_from(src.Cubic(-sa.part), a.piece, a.l, bits, head, mid);
            if (bits & 1) PutLine(t, head);
            if (bits & 2) PutCubic(t, mid);
        }
        CutRun(t, first, runs);
    }
    const int span = a.seg == b.seg ? n : (b.seg - a.seg + n) % n;
    const int whole = span + 1 - (startCut ? 1 : 0) - (endCut ? 1 : 0);
    if (whole > 0) runs.push_back({whole, startCut ? (a.seg + 1) % n : a.seg, n, &src, sp.first_seg});
    if (endCut) {
        const int first = t.segs.count;
        if (sb.part > 0) {
            CutLine(t, src.Line(sb.part), 0.0, b.l);
        } else {
            int bits = 0;
            TENG_CubicPart head{};
            TENG_LinePart line{};
            cubic_head_to(src.Cubic(-sb.part), b.piece, b.l, bits, head, line);
            if (bits & 1) PutCubic(t, head);
            if (bits & 2) PutLine(t, line);
        }
        CutRun(t, first, runs);
    }
}

// Replaces the runs by one run over their copy through the smoother.
void SmoothRuns(ScratchTables& t, std::vector<TENG_StrokeRun>& runs, int mode, const TENG_SmoothParams& params) {
    t.Clear();
    const int n = smoothpath(runs.data(), static_cast<int>(runs.size()), mode, params, t);
    runs.clear();
    if (n > 0) runs.push_back({n, 0, n, &t, 0});
}
}  // namespace

struct TENG_StrokeScratch {
    // The cut end segments and the smoothed copy of a piece.
    ScratchTables cut, smooth;
};

void TENG_StrokeScratchDeleter::operator()(TENG_StrokeScratch* s) const { delete s; }

std::unique_ptr<TENG_StrokeScratch, TENG_StrokeScratchDeleter> TENG_MakeStrokeScratch() {
    return std::unique_ptr<TENG_StrokeScratch, TENG_StrokeScratchDeleter>(new TENG_StrokeScratch());
}

void compact_spaths(TENG_SpathSet& set, int from) {
    int kept = std::clamp(from, 0, set.spaths.count);
    TENG_Engine().work.compactedRecords += set.spaths.count - kept;
    for (int i = kept; i < set.spaths.count; ++i) {
        if (set.Spath(i).nsegs <= 0) continue;
        if (kept != i) {
            set.Spath(kept) = set.Spath(i);
            // The segments name their spath by index.
            const TENG_Spath& sp = set.Spath(kept);
            for (int k = 0; k < sp.nsegs; ++k) set.Seg(sp.first_seg + k).spath = kept;
        }
        ++kept;
    }
    set.spaths.count = kept;
    set.nspaths = kept;
}

void drop_tiny_segments(TENG_Spath& sp, TENG_GVec& segs, TENG_GVec& lines, TENG_GVec& cubics, double eps) {
    const int first = sp.first_seg, n = sp.nsegs;
    if (n <= 0) return;
    const double e2 = eps * eps;
    auto tiny = [&](const TENG_Segment& s) {
        if (s.part > 0) {
            const TENG_LinePart& l = lines.At<TENG_LinePart>(s.part);
            return TENG_Len2(TENG_LineEnd(l) - TENG_LineStart(l)) < e2;
        }
        const TENG_CubicPart& c = cubics.At<TENG_CubicPart>(-s.part);
        const TENG_LinePart a{c.x0, c.y0, c.x1, c.y1}, b{c.x2, c.y2, c.x3, c.y3};
        return line_pair_is_tiny(a, b, e2) == 0;
    };
    int kept = 0;
    for (int k = 0; k < n; ++k) {
        const TENG_Segment s = segs.At<TENG_Segment>(first + k);
        if (tiny(s)) continue;
        segs.At<TENG_Segment>(first + kept) = s;
        ++kept;
    }
    if (first + n == segs.count) segs.count = first + kept;
    sp.nsegs = kept;
    // Each kept segment starts where the one before it ends, around the loop.
    for (int k = 0; k < kept; ++k) {
        const TENG_Segment& prev = segs.At<TENG_Segment>(first + (k + kept - 1) % kept);
        const TENG_Segment& cur = segs.At<TENG_Segment>(first + k);
        const TENG_Point end = prev.part > 0 ? TENG_LineEnd(lines.At<TENG_LinePart>(prev.part))
                                             : cubics.At<TENG_CubicPart>(-prev.part).P(3);
        if (cur.part > 0) {
            TENG_LinePart& l = lines.At<TENG_LinePart>(cur.part);
            l.x0 = end.x;
            l.y0 = end.y;
        } else {
            TENG_CubicPart& c = cubics.At<TENG_CubicPart>(-cur.part);
            c.x1 += end.x - c.x0;
            c.y1 += end.y - c.y0;
            c.x0 = end.x;
            c.y0 = end.y;
        }
    }
}

void stroke_to_outline(TENG_StrokeRequest& req) {
    TENG_SpathSet& src = *req.src;
    TENG_SpathSet& dst = *req.dst;
    const double p = 0.1 * req.half_tol;
    const TENG_SpathSetMark entry(dst);
    const int entryMode = *req.mode;
    bool allowFallback = false;
    if (entryMode == 2) {
        *req.mode = 0;
        allowFallback = true;
    }
    if (req.spath < 0 || req.spath >= src.nspaths) return;
    const TENG_Spath& sp = src.Spath(req.spath);
    if (sp.nsegs <= 0) return;
    const bool closed = req.closed != 0;
    auto valid = [&](const TENG_Position& q) {
        return q.seg >= 0 && q.seg < sp.nsegs && q.piece.n >= 1 && q.piece.k >= 1 && q.piece.k <= q.piece.n &&
               q.l >= 0 && q.l <= 1;
    };
    if (!closed && (!valid(req.start) || !valid(req.end))) return;

    // Short pieces within one segment.
    bool isShort = false;
    if (!closed && req.start.seg == req.end.seg) {
        const double L = arc_length_between(src, req.spath, req.start, req.end);
        if (L > 0) {
            if (L < 5 * src.dot_len) {
                if (req.cap != 1) return;
                isShort = true;
            } else if (L < p) {
                isShort = true;
            }
        }
    }

    // Smoothing parameters.
    double left = req.left_width, right = req.right_width;
    bool smooth = req.smooth == 1;
    TENG_SmoothParams sm{p, 0, 0};
    if (smooth) {
        const double wl = left < -1e-20 ? 0.0 : left;
        const double w = right < -1e-20 ? wl : std::min(wl, right);
        if (w >= 15 * p)
            sm = {p, w / 8, w / 4};
        else
            smooth = false;
    }

    // The runs of the piece.
    std::unique_ptr<TENG_StrokeScratch, TENG_StrokeScratchDeleter> own;
    if (!req.scratch) own = TENG_MakeStrokeScratch();
    TENG_StrokeScratch& work = req.scratch ? *req.scratch : *own;
    ScratchTables& cutTables = work.cut;
    ScratchTables& smoothTables = work.smooth;
    cutTables.Clear();
    std::vector<TENG_StrokeRun> runs;
    runs.reserve(4);
    bool whole = closed;
    if (closed)
        runs.push_back({sp.nsegs, 0, sp.nsegs, &src, sp.first_seg});
    else
        OpenRuns(cutTables, src, req.spath, req.start, req.end, runs);
    if (!closed && runs.size() == 1 && runs[0].src == &src && runs[0].n == sp.nsegs) whole = true;

    bool smoothed = false;
    const double tinyEps = p;
    const TENG_StrokeStyle style{req.cap, req.join, req.miter_cos, req.half_tol, req.tol, req.band_stroke == 1};
    if (entryMode != 1) {
        if (smooth && (whole || !isShort)) {
            SmoothRuns(smoothTables, runs, 2, sm);
            smoothed = true;
        }
        int problems = 0;
        bool fallBack = false;
        if (closed) {
            for (int side : {1, -1}) {
                const double w = side > 0 ? left : right;
                if (!(w > -1e-20)) continue;
                TENG_OutParts out;
                TENG_SideResult res;
                stroke_side({runs.data(), static_cast<int>(runs.size()), 1}, side, std::max(w, 0.0), style, out, res);
                problems += res.problems;
                if (allowFallback && problems > kMaxProblems) {
                    fallBack = true;
                    break;
                }
                TENG_AppendSpath(out, dst, tinyEps);
            }
        } else {
            TENG_OutParts out;
            const bool made =
                stroke_open_piece({runs.data(), static_cast<int>(runs.size()), 0}, left, right, style, out, problems);
            if (allowFallback && problems > kMaxProblems)
                fallBack = true;
            else if (made)
                TENG_AppendSpath(out, dst, tinyEps);
        }
        if (!fallBack) {
            compact_spaths(dst, entry.spaths);
            return;
        }
    }

    // Fallback: one outline per segment.
    if (entryMode == 2) {
        entry.Restore(dst);
        *req.mode = 1;
    }
    if (left < -1e-20) {
        left = 0;
        smooth = false;
    } else if (right < -1e-20) {
        right = 0;
        smooth = false;
    }
    if (!smoothed && !isShort) {
        if (smooth)
            SmoothRuns(smoothTables, runs, 2, sm);
        else
            SmoothRuns(smoothTables, runs, 1, TENG_SmoothParams{p, 0, 0});
    }
    if (entry.nspaths != entry.spaths) GLIB_Trace(GLIB_TRACE_ERROR, "STRANGE !!", TENG_kTraceSourceStroke, __LINE__);
    const TENG_StrokePiece piece{runs.data(), static_cast<int>(runs.size()), closed ? 1 : 0};
    if (req.band_stroke == 1)
        stroke_run_pieces(piece, left, right, style, tinyEps, dst);
    else
        stroke_segments_fallback(piece, left, right, style, tinyEps, dst);
    compact_spaths(dst, entry.spaths);
}

// ---- Strokes of whole paths ----

namespace {
// Divides the tol of both sets for the duration of a stroke, and multiplies it back.
class TolScope {
public:
    TolScope(TENG_SpathSet& a, TENG_SpathSet& b, double divisor) : m_a(a), m_b(b), m_div(divisor) {
        m_a.tol /= m_div;
        if (&m_b != &m_a) m_b.tol /= m_div;
    }
    ~TolScope() {
        m_a.tol *= m_div;
        if (&m_b != &m_a) m_b.tol *= m_div;
    }
    TolScope(const TolScope&) = delete;
    TolScope& operator=(const TolScope&) = delete;

private:
    TENG_SpathSet& m_a;
    TENG_SpathSet& m_b;
    double m_div;
};

// A dash array the walk can use: finite, no negative entry, a positive sum
// and a period not finer than the tolerance. Anything else strokes solid.
bool UsableDashes(const double* dashes, int n, double scale, double tol) {
    if (n <= 0 || !dashes || !(scale > 0)) return false;
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(dashes[i]) || dashes[i] < 0) return false;
        sum += dashes[i];
    }
    if (!std::isfinite(sum) || !(sum > 0)) return false;
    const double period = (n % 2 ? 2 : 1) * sum * scale;
    return period >= tol;
}
// Whether the round caps of two dashes a gap apart cover the line between
// them but for a notch no deeper than eps at each edge. Each cap is a disc of
// radius h: on a straight segment the notch is h - sqrt(h^2 - (gap/2)^2); on
// a curve every point of the gap lies within gap/2 of a dash, so the stroke
// of the joined dashes lies within gap/2 of theirs.
bool RoundCapsCloseGap(double gap, double h, bool straight, double eps) {
    const double half = gap / 2;
    if (!straight) return half <= eps;
    if (!(half < h)) return false;
    return half * half / (h + std::sqrt(h * h - half * half)) <= eps;
}
}  // namespace

std::int32_t stroke_path(const TENG_StrokedSpaths& spaths, TENG_SpathSet& dst, const TENG_LineStyle& line,
                         std::int32_t& mode) {
    TENG_SpathSet& src = *spaths.src;
    int first = spaths.first, last = spaths.last;
    double scale = spaths.scale, tolDivisor = spaths.tol_divisor;
    const int closeLast = spaths.close_last;
    const double lineWidth = line.width;
    const int cap = line.cap;
    int join = line.join;
    const double miterLimit = line.miter_limit;
    const double* dashes = line.dashes;
    const int ndashes = line.ndashes;
    const double dashPhase = line.dash_phase;
    if (!(tolDivisor > 0) || !std::isfinite(tolDivisor)) tolDivisor = 1.0;
    if (!std::isfinite(scale)) scale = 1.0;
    first = std::max(first, 0);
    if (last < first) last = src.nspaths - 1;
    last = std::min(last, src.nspaths - 1);
    const double h = lineWidth * scale * 0.5;
    if (!std::isfinite(h)) return mode;
    double miterCos = 0.0;
    if (join == 0) {
        if (!(miterLimit > 1)) {
            join = 2;
        } else {
            miterCos = std::max(std::cos(kStrokePi - 2 * std::asin(1 / miterLimit)), -0.999999);
        }
    }
    TolScope tolScope(src, dst, tolDivisor);
    const double tol = src.tol;
    const auto scratch = TENG_MakeStrokeScratch();
    TENG_StrokeRequest req{};
    req.scratch = scratch.get();
    req.src = &src;
    req.dst = &dst;
    req.right_width = req.left_width = h;
    req.cap = cap;
    req.join = join;
    req.miter_cos = miterCos;
    req.half_tol = tol / 2;
    req.tol = tol;
    req.mode = &mode;
    req.smooth = 0;

    // The phase is consumed once: the state at the start of every spath.
    bool dashed = UsableDashes(dashes, ndashes, scale, tol);
    if (dashed) {
        double sum = 0, length = 0;
        for (int i = 0; i < ndashes; ++i) sum += dashes[i];
        for (int s = std::max(first, 0); s <= last; ++s) {
            const TENG_Spath& sp = src.Spath(s);
            for (int k = 0; k < sp.nsegs; ++k) length += TENG_SegmentLength(src, sp.first_seg + k);
        }
        if (length / (sum * scale) * ndashes > kMaxDashPieces) dashed = false;
    }
    long& steps = TENG_Engine().work.dashSteps;
    int idx0 = 0;
    bool on0 = true;
    double rem0 = 0;
    if (dashed) {
        double sum = 0;
        for (int i = 0; i < ndashes; ++i) sum += dashes[i];
        const double period = (ndashes % 2 ? 2 : 1) * sum;
        double phase = std::isfinite(dashPhase) ? std::fmod(dashPhase, period) : 0.0;
        if (phase < 0) phase += period;
        while (phase > dashes[idx0]) {
            ++steps;
            phase -= dashes[idx0];
            idx0 = (idx0 + 1) % ndashes;
            on0 = !on0;
        }
        rem0 = dashes[idx0] - phase;
    }

    for (int s = first; s <= last; ++s) {
        const TENG_Spath sp = src.Spath(s);
        if (sp.nsegs <= 0) continue;
        const bool byCloseLast = closeLast && s == last;
        const bool closed = byCloseLast || sp.closure == 2;
        const int lastSeg = (sp.closure == 1 && !byCloseLast) ? sp.nsegs - 2 : sp.nsegs - 1;
        if (lastSeg < 0) continue;
        req.spath = s;
        const TENG_Position spathStart{0, TENG_WholePiece, 0.0};
        const TENG_Position spathEnd{lastSeg, TENG_WholePiece, 1.0};
        auto strokeWhole = [&]() {
            req.closed = closed ? 1 : 0;
            req.start = spathStart;
            req.end = spathEnd;
            stroke_to_outline(req);
        };
        auto strokeOpen = [&](const TENG_Position& a, const TENG_Position& b) {
            req.closed = 0;
            req.start = a;
            req.end = b;
            stroke_to_outline(req);
        };
        if (!dashed) {
            strokeWhole();
            continue;
        }
        // The notch that round caps may leave between joined dashes.
        const double roundCapNotch = 0.1 * req.half_tol;
        int idx = idx0;
        bool on = on0;
        double len = rem0 * scale;
        TENG_Position pos = spathStart;
        bool held = false;
        TENG_Position heldEnd{};
        auto next = [&]() {
            idx = (idx + 1) % ndashes;
            on = !on;
            len = dashes[idx] * scale;
        };
        // Consecutive dashes become one piece where their caps paint the gap
        // between them over: a gap of no length; with projecting caps a gap
        // no wider than the line on a straight segment; with round caps a
        // gap so short that the notch the two caps leave at the line's edges
        // is below the stroke's smallest distance. The dashes, the piece and
        // the gap lie on one segment, so that the piece paints what the
        // dashes paint. Fine dashes would otherwise lay thousands of outlines
        // over one another, each overlapping its neighbours, for the
        // simplification to untangle.
        bool inRun = false;
        TENG_Position runStart{}, runEnd{};
        double gap = 0;  // the gaps walked since the run's last dash
        auto joinsRun = [&](const TENG_Position& a, const TENG_Position& b) {
            if (!inRun || runStart.seg != runEnd.seg || runEnd.seg != a.seg || a.seg != b.seg) return false;
            if (gap < 1e-20) return true;
            const bool straight = src.SegOf(s, a.seg).part > 0;
            if (cap == 2) return gap <= 2 * h && straight;
            if (cap == 1) return RoundCapsCloseGap(gap, h, straight, roundCapNotch);
            return false;
        };
        auto flushRun = [&]() {
            if (inRun) strokeOpen(runStart, runEnd);
            inRun = false;
        };
        auto addDash = [&](const TENG_Position& a, const TENG_Position& b) {
            if (!joinsRun(a, b)) {
                flushRun();
                inRun = true;
                runStart = a;
            }
            runEnd = b;
            gap = 0;
        };
        // The first dash of a closed spath that starts in a dash is held back,
        // so that the last dash can be joined with it across the start. It
        // takes no other dash: joined across the start it has no cap there,
        // while the cap of a dash after it may reach back over the corner.
        if (closed && on) {
            double d = len;
            TENG_Position np;
            const int ok = advance_position(src, s, pos, d, np);
            if (!ok || (len > 0 && Before(np, pos)) || np.seg > lastSeg) {
                strokeWhole();
                continue;
            }
            held = true;
            heldEnd = np;
            pos = np;
            next();
        }
        // The walk moves on by at least a thousandth of the tolerance per dash;
        // the bound only matters where the coordinates are too large for that.
        const long maxSteps = static_cast<long>(4 * kMaxDashPieces) + 4L * ndashes;
        for (long step = 0; step < maxSteps; ++step) {
            ++steps;
            if (!on && len < 1e-20) {
                next();
                continue;
            }
            if (on && len < 0.001 * tol) len = 0.001 * tol;
            double d = len;
            TENG_Position np;
            const int ok = advance_position(src, s, pos, d, np);
            if (!ok || (len > 0 && Before(np, pos)) || np.seg > lastSeg) {
                // The last dash ends the spath's last piece, or joins the held first one.
                bool joined = false;
                if (on && !held && joinsRun(pos, spathEnd)) {
                    addDash(pos, spathEnd);
                    joined = true;
                }
                flushRun();
                if (held) {
                    const TENG_Position from = on ? pos : spathStart;
                    if (arc_length_between(src, s, from, heldEnd) > 0) strokeOpen(from, heldEnd);
                } else if (on && !joined) {
                    if (arc_length_between(src, s, pos, spathEnd) > 0) strokeOpen(pos, spathEnd);
                }
                break;
            }
            if (on)
                addDash(pos, np);
            else
                gap += len;
            pos = np;
            next();
        }
        flushRun();
    }
    return mode;
}

std::int32_t stroke_path(const TENG_StrokedSpaths& spaths, TENG_SpathSet& dst, const CPDF_GraphicsState& gs,
                         std::int32_t& mode) {
    const CPDF_DashPattern& dash = gs.GetDashPattern();
    const std::vector<double>& arr = dash.GetArray();
    const TENG_LineStyle line{gs.GetLineWidth(),  gs.GetLineCap(), gs.GetLineJoin(),
                              gs.GetMiterLimit(), arr.data(),      static_cast<int>(arr.size()),
                              dash.Phase()};
    return stroke_path(spaths, dst, line, mode);
}
