#pragma once
// The pieces the stroker builds outlines from: offsets of line and cubic
// parts, joins, caps and circular arcs, one side of a piece, the outline of
// an open piece, and the per-segment fallback. A side is built as a list of
// parts in memory and written to the output set's tables once it is
// complete, so that joins can move and trim what came before.
#include <vector>

#include "TENG/TENG_Smooth.h"
#include "TENG/TENG_SpathSet.h"

// A run of a piece: count segments from first, modulo ring, of one set.
using TENG_StrokeRun = TENG_ChainPiece;

// One part of an outline under construction.
struct TENG_OutPart {
    bool cubic = false;
    TENG_LinePart line{};
    TENG_CubicPart c{};
    TENG_Point Start() const { return cubic ? c.P(0) : TENG_LineStart(line); }
    TENG_Point End() const { return cubic ? c.P(3) : TENG_LineEnd(line); }
    void SetStart(TENG_Point p);
    void SetEnd(TENG_Point p);
    void Reverse();
};
using TENG_OutParts = std::vector<TENG_OutPart>;

void TENG_AddLine(TENG_OutParts& out, TENG_Point a, TENG_Point b);
void TENG_AddCubic(TENG_OutParts& out, const TENG_CubicPart& c);
// Appends the parts as segment records (spath and index 0) to a set's tables.
void TENG_WriteParts(const TENG_OutParts& parts, TENG_Geometry& dst);
// Appends the parts as a new closed spath of dst (open 0, counted in nspaths).
int TENG_AppendSpath(const TENG_OutParts& parts, TENG_SpathSet& dst, double tinyEps);

// ---- Curve offsetting ----

// 0 failed, 1 done, 2 done with a fitted piece whose control points lie behind its ends.
int offset_cubic_part(const TENG_CubicPart& c, int side, double w, double halfTol, double tol, double eps,
                      TENG_OutParts& out);
// The offset of a cubic at distance w on the left (+1) and/or right (-1) side.
int offset_cubic(const TENG_CubicPart& c, double w, double fitTol, double a, double b, double eps,
                 std::vector<TENG_CubicPart>* left, std::vector<TENG_CubicPart>* right);
// A circular arc from A to B around Z with the given end tangents.
void offset_arc(TENG_Point A, TENG_Point tA, TENG_Point B, TENG_Point tB, TENG_Point Z, double tol,
                std::vector<TENG_CubicPart>& out);
void tidy_offset_cubics(std::vector<TENG_CubicPart>& cubics, size_t first, double a, double b, double e);

// ---- Sides, joins and caps ----

// The circular arc of radius r from A (tangent tA) to B (tangent tB) as cubics.
void round_arc(TENG_Point A, TENG_Point tA, TENG_Point B, TENG_Point tB, double r, double tol,
               std::vector<TENG_CubicPart>& out);
void offset_line_part(const TENG_LinePart& line, TENG_Point dir, int side, double w, TENG_OutParts& out);
void stroke_cap(TENG_Point A, TENG_Point B, TENG_Point T, double W, int cap, double arcTol, TENG_OutParts& out);
// How the corners of an outline are made: the join (0 miter, 1 round, 2
// bevel), the smallest cosine between the tangents that still gets a miter,
// and the tolerance of round arcs.
struct TENG_JoinStyle {
    int join;
    double miter_cos;
    double arc_tol;
};
// A vertex of a piece: where it lies and the unit tangents of the parts that
// end and start there.
struct TENG_StrokeVertex {
    TENG_Point at;
    TENG_Point tangent_in;
    TENG_Point tangent_out;
};
// The join on one side at a vertex at width w; notch set when it went through
// the vertex (inner side). Ends closer than snap are made one.
void stroke_join(const TENG_StrokeVertex& vertex, int side, double w, const TENG_JoinStyle& style, double snap,
                 TENG_OutParts& out, bool& notch);
// The outer join from E (tangent tin) to S (tangent tout) at width w.
void outer_join(TENG_Point E, TENG_Point tin, TENG_Point S, TENG_Point tout, double w, const TENG_JoinStyle& style,
                TENG_OutParts& out);
// The joins of both sides at a vertex, at width right on the right and left
// on the left.
void vertex_join(const TENG_StrokeVertex& vertex, double right, double left, const TENG_JoinStyle& style,
                 TENG_OutParts& out);
// Removes the notch whose first line is at index notch (the offset before it at notch - 1,
// the one after it at notch + 2); 1 when the notch was removed.
// exactCrossing: two lines the tolerant intersection takes for one stretch
// (nearly parallel) are cut at their exact crossing when it lies on both.
int clean_inner_join(TENG_OutParts& parts, size_t notch, double snap, double tol, bool exactCrossing = false);
void reverse_parts(TENG_OutParts& parts, size_t first);

struct TENG_SideResult {
    int emitted = 0;  // segments that contributed an offset
    TENG_OutPart first, last;  // the first and last emitting segments of the piece
    int problems = 0;
    // Where the problems are: the index among the run's parts of the part
    // whose offset failed or whose join with the part before could not be
    // cleaned (0 for the join that closes a closed piece).
    std::vector<int> problem_parts;
};
// A piece to stroke: its runs, and whether it is closed (a loop).
struct TENG_StrokePiece {
    const TENG_StrokeRun* runs;
    int nruns;
    int closed;
};
// How a piece is stroked: its caps (0 butt, 1 round, 2 projecting square),
// its joins and their miter threshold, half the path's tolerance (the unit of
// the stroke's small distances), the tolerance of curve offsetting, and
// whether two nearly parallel lines of an inner join are cut at their exact
// crossing (a trap band's stroke).
struct TENG_StrokeStyle {
    int cap;
    int join;
    double miter_cos;
    double half_tol;
    double tol;
    bool exact_crossing;
};
// One side (+1 left, -1 right) of a piece at the given width.
void stroke_side(const TENG_StrokePiece& piece, int side, double width, const TENG_StrokeStyle& style,
                 TENG_OutParts& out, TENG_SideResult& res);
// The one closed outline of an open piece; false when nothing was emitted.
bool stroke_open_piece(const TENG_StrokePiece& piece, double left, double right, const TENG_StrokeStyle& style,
                       TENG_OutParts& out, int& problems);
// One closed spath per segment appended to dst; 0 when a tangent failed.
// Segments whose points all lie within tinyEps of each other are dropped
// from every spath written.
int stroke_segments_fallback(const TENG_StrokePiece& piece, double left, double right, const TENG_StrokeStyle& style,
                             double tinyEps, TENG_SpathSet& dst);
// The same outline in fewer spaths: the piece is cut only before the parts
// where the one-outline method meets a problem (an inner join it cannot
// clean, a curve whose offset needed a fitted piece), and every stretch
// between cuts becomes one closed spath: its two sides, the end cap (butt
// inside the piece) and the piece's start cap or the join with the part
// before the cut. 0 when a tangent failed. Inner joins are always cut at
// their exact crossing, whatever the style says.
int stroke_run_pieces(const TENG_StrokePiece& piece, double left, double right, const TENG_StrokeStyle& style,
                      double tinyEps, TENG_SpathSet& dst);
