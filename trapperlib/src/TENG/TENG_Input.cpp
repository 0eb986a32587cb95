/*
 * Converts drawing paths into spath sets and measures how strongly a matrix scales. The operators
 * are walked once, each subpath becoming one spath of line and cubic segments; pieces too short to
 * matter are merged into their predecessor, and a subpath that shrinks to nothing becomes a small
 * dot. Converter does the appending, merging and closing, while the walk tracks current point,
 * start point and pending dot. On bad input the set's counts return to their values at entry.
 */
#include "TENG/TENG_Input.h"

#include <cmath>

#include "CPDF/CPDF_Path.h"
#include "GLIB/GLIB_Trace.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Path.h"
#include "GRPH/GRPH_PathOperator.h"
#include "TENG/TENG_CubicFit.h"
#include "TENG/TENG_TraceSources.h"

namespace {

struct Converter {
    TENG_SpathSet& set;
    // Squared length below which a piece is too short to stand alone; comparing squares saves the
    // root.
    double min2;
    // A negative value turns the splitting of cubics off.
    double splitTol;
    // Segments added to the current spath. It stops TakeBack from reaching into an earlier spath,
    // so it must be reset whenever a new one opens.
    int counter = 0;

    int Last() const { return set.nspaths - 1; }

    void AppendLineRaw(TENG_Point p, TENG_Point q) {
        TENG_LinePart l;
        set.AppendLine(make_line_part(l, p, q), 0, 0);
        ++set.Spath(Last()).nsegs;
        ++counter;
    }

    // Takes the last segment back; returns its part.
    bool TakeBack(bool& cubic, TENG_LinePart& line, TENG_CubicPart& c) {
        // The sign of part tells the kind: above 0 it is a line index, otherwise a negated cubic
        // index. The part is copied out, so new segments can be appended afterwards.
        if (counter <= 0) return false;
        const TENG_Segment sg = set.Seg(set.segs.count - 1);
        --set.segs.count;
        --set.Spath(Last()).nsegs;
        --counter;
        cubic = sg.part <= 0;
        if (cubic)
            c = set.Cubic(-sg.part);
        else
            line = set.Line(sg.part);
        return true;
    }

    // A short line is absorbed by stretching the segment before it. With min2 0.0025, a line from
    // (0,0) to (10,0) followed by one to (10.03,0) becomes a single line to (10.03,0), since
    // 0.0009 is below the limit. Without a predecessor the piece vanishes and the caller may
    // record a dot. The recursion ends because each round takes a segment away.
    void AddLine(TENG_Point p, TENG_Point q, double m2) {
        if (TENG_Len2(q - p) > m2) {
            AppendLineRaw(p, q);
            return;
        }
        bool cubic = false;
        TENG_LinePart l{};
        TENG_CubicPart c{};
        if (!TakeBack(cubic, l, c)) return;
        if (cubic)
            AddCubic(c.P(0), c.P(1), c.P(2), q, m2);
        else
            AddLine(TENG_LineStart(l), q, m2);
    }

    void AddCubic(TENG_Point p0, TENG_Point p1, TENG_Point p2, TENG_Point p3, double m2) {
        // All three points must lie near the start for the curve to count as short, so a loop that
        // returns to its start is kept.
        if (TENG_Len2(p1 - p0) < m2 && TENG_Len2(p2 - p0) < m2 && TENG_Len2(p3 - p0) < m2) {
            bool cubic = false;
            TENG_LinePart l{};
            TENG_CubicPart c{};
            if (!TakeBack(cubic, l, c)) return;
            if (cubic)
                AddCubic(c.P(0), c.P(1), c.P(2), p3, m2);
            else
                AddLine(TENG_LineStart(l), p3, m2);
            return;
        }
        TENG_CubicPart c;
        make_cubic_part(c, p0, p1, p2, p3);
        if (splitTol < 0) {
            set.AppendCubic(c, 0, 0);
            ++set.Spath(Last()).nsegs;
            ++counter;
            return;
        }
        // Each round stores the front piece and goes on with the tail. After 64 rounds the
        // remaining tail is stored unsplit, so one curve gives at most 65 segments.
        for (int guard = 0; guard < 64; ++guard) {
            TENG_CubicPart tail{};
            int both = 0;
            const int whole = split_cubic_regular(c, splitTol, min2 / 4, tail, both);
            set.AppendCubic(c, 0, 0);
            ++set.Spath(Last()).nsegs;
            ++counter;
            if (whole) return;
            c = tail;
            if (guard == 63) {
                set.AppendCubic(c, 0, 0);
                ++set.Spath(Last()).nsegs;
                ++counter;
            }
        }
    }

    void DropLastSpath() {
        --set.nspaths;
        set.spaths.count = set.nspaths;
    }

    // Joins the end P to the start S. closure becomes 2 if the path closed itself, 1 if a closing
    // line had to be added, and 0 if the ends already met.
    void Close(TENG_Point P, TENG_Point S, bool explicitClose) {
        if (set.nspaths == 0 || set.Spath(Last()).nsegs == 0) {
            GLIB_Trace(GLIB_TRACE_ERROR, "TRYING TO CLOSE AN SPATH CONTAINING NO SEGMENTS", TENG_kTraceSourceInput, __LINE__);
            if (set.nspaths > 0) DropLastSpath();
            return;
        }
        if (TENG_Len2(P - S) > min2) {
            AddLine(P, S, min2);
            set.Spath(Last()).closure = explicitClose ? 2 : 1;
            return;
        }
        bool cubic = false;
        TENG_LinePart l{};
        TENG_CubicPart c{};
        if (TakeBack(cubic, l, c)) {
            if (cubic) {
                // The last control point moves by the same amount as the end, which keeps the end
                // direction. This must precede the overwriting of x3 and y3: with x3 10.02, S.x 10
                // and x2 8, x2 becomes 7.98.
                c.x2 += S.x - c.x3;
                c.y2 += S.y - c.y3;
                c.x3 = S.x;
                c.y3 = S.y;
                set.AppendCubic(c, 0, 0);
            } else {
                l.x1 = S.x;
                l.y1 = S.y;
                set.AppendLine(l, 0, 0);
            }
            ++set.Spath(Last()).nsegs;
            ++counter;
        }
        if (set.Spath(Last()).nsegs > 0)
            set.Spath(Last()).closure = explicitClose ? 2 : 0;
        else
            DropLastSpath();
    }
};

bool Finite(const GRPH_Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }
TENG_Point Pt(const GRPH_Point& p) { return {p.x, p.y}; }
}  // namespace

int convert_path_segments(const GRPH_Path& path, TENG_SpathSet& set, double scale, double splitTol) {
    // Conversion appends to the arrays, so restoring these five counts is enough to discard the
    // new entries.
    const int entry[5] = {set.nspaths, set.spaths.count, set.segs.count, set.lines.count, set.cubics.count};
    auto fail = [&]() {
        set.nspaths = entry[0];
        set.spaths.count = entry[1];
        set.segs.count = entry[2];
        set.lines.count = entry[3];
        set.cubics.count = entry[4];
        return 0;
    };
    // Written this way the test also catches NaN, which would otherwise spoil the length limit.
    if (!(scale > 0)) scale = 1.0;
    // A tenth of the tolerance, taken back to path units: tol 0.5 at scale 1 gives 0.05 and a min2
    // of 0.0025.
    const double m = 0.1 * set.tol / scale;
    Converter cv{set, m * m, splitTol};
    bool noCurrent = true;
    TENG_Point cur{}, start{};
    bool dotPending = false;
    TENG_Point dot0{}, dot1{};
    auto addDot = [&]() {
        if (!dotPending) return;
        // A limit of 0 lets the dot's line through although it may be shorter than the usual
        // minimum.
        cv.AddLine(dot0, dot1, 0);
        cv.Close(dot1, dot0, false);
        if (set.nspaths > 0 && set.Spath(set.nspaths - 1).nsegs > 0) set.Spath(set.nspaths - 1).closure = 1;
        dotPending = false;
    };
    auto recordDot = [&](TENG_Point P, TENG_Point Q) {
        dot0 = P;
        // A dot no longer than dot_len is drawn horizontally with exactly that length, so it keeps
        // some extent even if both points coincide.
        dot1 = std::sqrt(TENG_Len2(P - Q)) <= set.dot_len ? TENG_Point{P.x + set.dot_len, P.y} : Q;
        dotPending = true;
    };
    bool closed = false;  // the current spath was closed by the path itself
    auto finishSubpath = [&]() {
        // A subpath the path has closed is complete; closing it again would touch a finished
        // spath.
        if (closed) {
            closed = false;
            return;
        }
        if (set.nspaths > 0 && set.Spath(set.nspaths - 1).nsegs > 0)
            cv.Close(cur, start, false);
        else
            addDot();
    };
    auto openSpath = [&]() {
        set.spaths.count = set.nspaths;
        set.NewSpath();
        cv.counter = 0;
        dotPending = false;
    };
    const int nops = path.GetOperatorCount();
    int pt = 0;
    for (int i = 0; i < nops; ++i) {
        const int op = path.GetOperator(i);
        const int np = GRPH_OperatorPointCount(op);
        if (!GRPH_IsValidOperator(op)) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "UNKNOWN GRPH_PathOperator" << op);
            GLIB_Trace(GLIB_TRACE_ERROR, "MISSING CURRENT POINT DEFINITION", TENG_kTraceSourceInput, __LINE__);
            return fail();
        }
        GRPH_Point p[3];
        for (int k = 0; k < np; ++k) {
            p[k] = path.GetPoint(pt + k);
            // One NaN or infinite coordinate rejects the whole path, as length tests and bounds
            // could not work with it.
            if (!Finite(p[k])) {
                GLIB_Trace(GLIB_TRACE_ERROR, "NON-FINITE COORDINATE IN PATH", TENG_kTraceSourceInput, __LINE__);
                return fail();
            }
        }
        pt += np;
        switch (op) {
            case GRPH_OpMoveTo:
                finishSubpath();
                cur = start = Pt(p[0]);
                noCurrent = false;
                openSpath();
                break;
            case GRPH_OpLineTo:
            case GRPH_OpCurveTo:
            case GRPH_OpCurveToV:
            case GRPH_OpCurveToY: {
                if (noCurrent) {
                    GLIB_Trace(GLIB_TRACE_ERROR, "MISSING CURRENT POINT DEFINITION", TENG_kTraceSourceInput, __LINE__);
                    return fail();
                }
                if (set.nspaths == 0 || closed) {
                    // Drawing on after a close starts a new spath at the current point.
                    closed = false;
                    start = cur;
                    openSpath();
                }
                TENG_Point end;
                if (op == GRPH_OpLineTo) {
                    end = Pt(p[0]);
                    cv.AddLine(cur, end, cv.min2);
                } else {
                    TENG_Point c1, c2;
                    if (op == GRPH_OpCurveTo) {
                        c1 = Pt(p[0]);
                        c2 = Pt(p[1]);
                        end = Pt(p[2]);
                    } else if (op == GRPH_OpCurveToV) {
                        // The V form uses the current point as first control point, and the Y form
                        // below uses the end point as second.
                        c1 = cur;
                        c2 = Pt(p[0]);
                        end = Pt(p[1]);
                    } else {
                        c1 = Pt(p[0]);
                        c2 = end = Pt(p[1]);
                    }
                    cv.AddCubic(cur, c1, c2, end, cv.min2);
                }
                const bool empty = set.Spath(set.nspaths - 1).nsegs == 0;
                // The first vanishing piece sets the dot; later ones leave it alone. While the
                // spath is empty its start moves along with the current point, so that it begins
                // where the first kept segment does.
                if (empty && !dotPending) recordDot(cur, end);
                cur = end;
                if (empty) start = end;
                break;
            }
            case GRPH_OpClosePath:
                if (closed) break;
                if (set.nspaths > 0 && set.Spath(set.nspaths - 1).nsegs > 0)
                    cv.Close(cur, start, true);
                else
                    addDot();
                closed = true;
                cv.counter = 0;
                dotPending = false;
                break;
            case GRPH_OpRect: {
                finishSubpath();
                openSpath();
                const TENG_Point a = Pt(p[0]), b = Pt(p[1]), c = Pt(p[2]);
                // Three corners are given and the fourth is derived, so a rotated or skewed
                // rectangle works too: (0,0), (4,0) and (0,3) give (4,3).
                const TENG_Point d{b.x + c.x - a.x, b.y + c.y - a.y};
                cv.AddLine(a, b, cv.min2);
                cv.AddLine(b, d, cv.min2);
                cv.AddLine(d, c, cv.min2);
                if (set.Spath(set.nspaths - 1).nsegs > 0) {
                    cv.Close(c, a, true);
                } else {
                    recordDot(a, b);
                    addDot();
                }
                cur = start = a;
                noCurrent = false;
                cv.counter = 0;
                dotPending = false;
                closed = true;
                break;
            }
            default:
                break;
        }
    }
    // The last subpath has no following operator to finish it. If the spath is still empty, as
    // after a trailing move, it is dropped and the result is 2 instead of 1.
    finishSubpath();
    int result = 1;
    if (set.nspaths > entry[0] && set.Spath(set.nspaths - 1).nsegs == 0) {
        --set.nspaths;
        set.spaths.count = set.nspaths;
        result = 2;
    }
    // Without any move or rectangle, as in an empty path, there was nothing to convert and the
    // result is 0.
    if (noCurrent) return fail();
    return result;
}

// The path is transformed in place, so the caller's object changes unless the matrix is identity.
// rule reports fill rules 1 and 2 as they are and any other as 0.
int path_to_spaths(GRPH_Path& path, const GRPH_Matrix& matrix, double scale, double splitTol, TENG_SpathSet& set,
                   int& rule) {
    const int fr = path.GetFillRule();
    rule = fr == 1 ? 1 : (fr == 2 ? 2 : 0);
    if (!matrix.IsIdentity()) path.Transform(matrix);
    return convert_path_segments(path, set, scale, splitTol);
}

int path_to_spaths(CPDF_Path& path, const GRPH_Matrix& matrix, double scale, double splitTol, TENG_SpathSet& set,
                   int& rule) {
    return path_to_spaths(static_cast<GRPH_Path&>(path), matrix, scale, splitTol, set, rule);
}

// The larger singular value of the 2x2 part, the greatest stretch in any direction. With a 3, d 2
// and b and c 0, S is 13 and R is 5, giving the root of 9, which is 3.
double matrix_max_scale(const GRPH_Matrix& m) {
    const double S = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double R = std::sqrt(4 * (m.a * m.c + m.b * m.d) * (m.a * m.c + m.b * m.d) +
                               (m.a * m.a + m.b * m.b - m.c * m.c - m.d * m.d) * (m.a * m.a + m.b * m.b - m.c * m.c - m.d * m.d));
    return std::sqrt((S + R) / 2);
}

double matrix_min_scale(const GRPH_Matrix& m) {
    const double S = m.a * m.a + m.b * m.b + m.c * m.c + m.d * m.d;
    const double R = std::sqrt(4 * (m.a * m.c + m.b * m.d) * (m.a * m.c + m.b * m.d) +
                               (m.a * m.a + m.b * m.b - m.c * m.c - m.d * m.d) * (m.a * m.a + m.b * m.b - m.c * m.c - m.d * m.d));
    // For a matrix that flattens the plane S and R are equal, and rounding could push the
    // difference below 0, so it is held at 0 before the root. The example with 3 and 2 gives the
    // root of 4, which is 2.
    return std::sqrt(std::max(0.0, (S - R) / 2));
}
