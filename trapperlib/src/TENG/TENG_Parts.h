#pragma once
// Line and cubic parts, the records every outline of the engine is made of,
// and everything done to a single part: evaluation, bounds, cuts, flat
// pieces, lengths and distances. A cubic is never intersected as an exact
// curve: it is halved into flat pieces and every meeting lies on the chord of
// one, named by a piece index {n, k} and a parameter along that chord.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>

class TENG_GVec;

struct TENG_Point {
    double x, y;
};

struct TENG_LinePart {
    double x0, y0, x1, y1;
};

struct TENG_CubicPart {
    double x0, y0, x1, y1, x2, y2, x3, y3;
    TENG_Point P(int i) const {
        switch (i) {
            case 0: return {x0, y0};
            case 1: return {x1, y1};
            case 2: return {x2, y2};
            default: return {x3, y3};
        }
    }
    void SetP(int i, TENG_Point p);
};

// n pieces of which this is piece k (1 <= k <= n); {1, 1} is a line or a whole cubic.
struct TENG_PieceIndex {
    std::uint16_t n, k;
};
inline bool operator==(TENG_PieceIndex a, TENG_PieceIndex b) { return a.n == b.n && a.k == b.k; }
constexpr TENG_PieceIndex TENG_WholePiece{1, 1};

// A cubic is halved at most this often: piece counts stay within 16 bits and
// a curve of non-finite or huge coordinates still ends.
constexpr int TENG_MaxHalvings = 15;
// Upper bound of the band crossings a cubic can give (TENG_BandCrossing.h).
constexpr int TENG_MaxBandCrossings = 1 << TENG_MaxHalvings;

struct TENG_CurvePiece {
    TENG_CubicPart c;
    std::uint16_t n, k;
    std::int32_t flat;
    double tol;
};

// One meeting of two parts, or one end of a stretch where they run together.
struct TENG_Crossing {
    std::int32_t spath[2];
    std::int32_t seg[2];
    TENG_PieceIndex bpart[2];
    double l[2];
    TENG_Point xy[2];
    std::int32_t dir;
    std::int32_t partner;
    std::int32_t cldl;
    std::int32_t extra;
};
static_assert(sizeof(TENG_Crossing) == 88);

struct TENG_IsectTol {
    double scale, eps, same_side, opposite_side, min_overlap;
};

// One crossing of a part with a band y = c +- w (or x = c +- w).
struct TENG_BandCrossing {
    double x;
    double x_tol;
    std::int32_t dir;
    std::int32_t spath;
    std::int32_t seg;
    TENG_PieceIndex bpart;
    double l;
    std::int32_t end_in_band;
    std::int32_t arc_mark;
    std::int32_t counts_alone;
    std::int32_t edge;
};
static_assert(sizeof(TENG_BandCrossing) == 56);

// Engine boxes {xmin, xmax, ymin, ymax}.
struct TENG_Box {
    double xmin, xmax, ymin, ymax;
};
struct TENG_FBox {
    float xmin, xmax, ymin, ymax;
};
constexpr TENG_Box TENG_EmptyBox{1e20, -1e20, 1e20, -1e20};

// Building, copying, reversing.
inline TENG_LinePart& make_line_part(TENG_LinePart& out, TENG_Point p0, TENG_Point p1) {
    out = {p0.x, p0.y, p1.x, p1.y};
    return out;
}
inline TENG_CubicPart& make_cubic_part(TENG_CubicPart& out, TENG_Point p0, TENG_Point p1, TENG_Point p2,
                                       TENG_Point p3) {
    out = {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y, p3.x, p3.y};
    return out;
}
// The small line helpers are inline: the output and the graph call them for every piece.
inline void copy_line_part(TENG_LinePart& dst, const TENG_LinePart& src, int reverse) {
    if (reverse)
        dst = {src.x1, src.y1, src.x0, src.y0};
    else
        dst = src;
}
void copy_cubic_part(TENG_CubicPart& dst, const TENG_CubicPart& src, int reverse);

// Evaluation.
inline TENG_Point line_point_at(const TENG_LinePart& line, double t) {
    return {(1 - t) * line.x0 + t * line.x1, (1 - t) * line.y0 + t * line.y1};
}
inline void line_subpart(const TENG_LinePart& src, double a, double b, TENG_LinePart& dst) {
    const TENG_Point p = line_point_at(src, a);
    const TENG_Point q = line_point_at(src, b);
    dst = {p.x, p.y, q.x, q.y};
}
TENG_Point cubic_point_at(const TENG_CubicPart& c, double t);
TENG_Point cubic_derivative_at(const TENG_CubicPart& c, double t);
int cubic_unit_tangent(const TENG_CubicPart& c, double t, double eps, TENG_Point& out);
int cubic_end_tangents(const TENG_CubicPart& c, double eps, TENG_Point& p0, TENG_Point& t0, TENG_Point& p3,
                       TENG_Point& t3);
TENG_Point piece_chord_point(const TENG_CubicPart& c, TENG_PieceIndex piece, double l);

// Bounds.
inline void line_part_box(const TENG_LinePart& line, TENG_Box& out) {
    out = {std::min(line.x0, line.x1), std::max(line.x0, line.x1), std::min(line.y0, line.y1),
           std::max(line.y0, line.y1)};
}
void cubic_part_box(const TENG_CubicPart& c, int hull, TENG_Box& out);

// Cutting.
void cubic_subcurve(const TENG_CubicPart& c, double t0, double t1, TENG_CubicPart& out);
struct TENG_CubicCut {
    TENG_CubicPart cubic;
    int from_start;
    TENG_PieceIndex a;
    double la;
    int to_end;
    TENG_PieceIndex b;
    double lb;
    int result;  // 1 head line, 2 middle cubic, 4 tail line
    TENG_LinePart head;
    TENG_CubicPart middle;
    TENG_LinePart tail;
};
void cubic_cut(TENG_CubicCut& req);
void cubic_tail_from(const TENG_CubicPart& c, TENG_PieceIndex piece, double l, int& bits, TENG_LinePart& head,
                     TENG_CubicPart& middle);
void cubic_head_to(const TENG_CubicPart& c, TENG_PieceIndex piece, double l, int& bits, TENG_CubicPart& cubicOut,
                   TENG_LinePart& lineOut);

// Flattening.
int piece_is_flat(const TENG_CurvePiece& piece, double tol);
void halve_piece(const TENG_CurvePiece& piece, TENG_CurvePiece* left, TENG_CurvePiece* right);
int init_curve_piece(const TENG_CubicPart& c, double tol, TENG_CurvePiece& out);
void flatten_cubic(const TENG_CubicPart& c, double tol, TENG_GVec& lines);
void end_flat_piece(const TENG_CubicPart& c, double tol, int last, TENG_PieceIndex& piece, TENG_Point& point);
int piece_relation(TENG_PieceIndex a, TENG_PieceIndex b);
int pieces_adjacent_across(int segA, TENG_PieceIndex a, int segB, TENG_PieceIndex b, int nsegs);
int compare_pieces(TENG_PieceIndex a, TENG_PieceIndex b);

// Calls f(piece) for every flat piece of the cubic in curve order (reverse
// order when backwards is set); f returns false to stop the walk. Pieces at
// the halving limit count as flat.
template <class F>
void TENG_ForEachFlatPiece(const TENG_CubicPart& c, double tol, bool backwards, F&& f);

// Lengths and positions at a length. The line lengths are inline: arc lengths along
// spaths sum them segment by segment.
inline double line_length(const TENG_LinePart& line) { return std::hypot(line.x1 - line.x0, line.y1 - line.y0); }
inline double line_length_part(const TENG_LinePart& line, double l, int from_end) {
    const double len = line_length(line);
    return from_end ? (1 - l) * len : l * len;
}
double cubic_length_part(const TENG_CubicPart& c, double tol, const TENG_PieceIndex* piece, double l, int to_end);
int line_point_at_length(const TENG_LinePart& line, double& remaining, int from_end, double& l);
int cubic_point_at_length(const TENG_CubicPart& c, double tol, double& remaining, int from_end, TENG_PieceIndex& piece,
                          double& l);
void cubic_length_and_area(const TENG_CubicPart& c, double tol, double cy, double& length, double& area);
double cubic_length(const TENG_CubicPart& c, double tol);
// The length and place walks above read the flat pieces of the cubics measured last from a table
// kept by this thread (on by default); off, every walk halves the cubic again. Switching empties
// the table.
void TENG_KeepFlatLengths(bool on);

// Distances.
double point_chord_distance(TENG_Point q, TENG_Point a, TENG_Point b);
double point_cubic_distance(TENG_Point q, const TENG_CubicPart& c, double tol);
int piece_fat_line(const TENG_CurvePiece& piece, double tol, double& width, TENG_LinePart& line);

int line_pair_is_tiny(const TENG_LinePart& a, const TENG_LinePart& b, double eps2);

// Diagnostic prints.
std::ostream& operator<<(std::ostream& os, TENG_PieceIndex p);
std::ostream& operator<<(std::ostream& os, const TENG_LinePart& l);
std::ostream& operator<<(std::ostream& os, const TENG_CubicPart& c);
std::ostream& operator<<(std::ostream& os, const TENG_Crossing& x);

inline TENG_Point operator-(TENG_Point a, TENG_Point b) { return {a.x - b.x, a.y - b.y}; }
inline TENG_Point operator+(TENG_Point a, TENG_Point b) { return {a.x + b.x, a.y + b.y}; }
inline TENG_Point operator*(double s, TENG_Point a) { return {s * a.x, s * a.y}; }
inline double TENG_Dot(TENG_Point a, TENG_Point b) { return a.x * b.x + a.y * b.y; }
inline double TENG_Cross(TENG_Point a, TENG_Point b) { return a.x * b.y - a.y * b.x; }
inline double TENG_Len2(TENG_Point a) { return a.x * a.x + a.y * a.y; }
inline TENG_Point TENG_LineStart(const TENG_LinePart& l) { return {l.x0, l.y0}; }
inline TENG_Point TENG_LineEnd(const TENG_LinePart& l) { return {l.x1, l.y1}; }

// ---- template implementation ----
template <class F>
void TENG_ForEachFlatPiece(const TENG_CubicPart& c, double tol, bool backwards, F&& f) {
    TENG_CurvePiece stack[TENG_MaxHalvings + 2];
    int top = 0;
    init_curve_piece(c, tol, stack[top++]);
    while (top > 0) {
        TENG_CurvePiece p = stack[--top];
        if (p.flat || p.n >= (1u << TENG_MaxHalvings)) {
            if (!f(p)) return;
            continue;
        }
        TENG_CurvePiece left, right;
        halve_piece(p, &left, &right);
        left.flat = piece_is_flat(left, tol);
        right.flat = piece_is_flat(right, tol);
        if (backwards) {
            stack[top++] = left;
            stack[top++] = right;
        } else {
            stack[top++] = right;
            stack[top++] = left;
        }
    }
}
