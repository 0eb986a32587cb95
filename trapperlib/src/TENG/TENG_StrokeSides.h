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
// The join on one side at vertex P; notch set when it went through the vertex (inner side).
void stroke_join(TENG_Point P, TENG_Point tin, TENG_Point tout, int side, double w, int join, double miterCos,
                 double arcTol, double snap, TENG_OutParts& out, bool& notch);
void outer_join(TENG_Point E, TENG_Point tin, TENG_Point S, TENG_Point tout, double w, int join, double miterCos,
                double arcTol, TENG_OutParts& out);
void vertex_join(TENG_Point P, TENG_Point tin, TENG_Point tout, double a, double b, int join, double miterCos,
                 double arcTol, TENG_OutParts& out);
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
void stroke_side(int side, int closed, const TENG_StrokeRun* runs, int nruns, double width, int join,
                 double miterCos, double halfTol, double tol, TENG_OutParts& out, TENG_SideResult& res,
                 bool exactCrossing = false);
// The one closed outline of an open piece; false when nothing was emitted.
bool stroke_open_piece(const TENG_StrokeRun* runs, int nruns, double left, double right, int join, double miterCos,
                       double halfTol, double tol, int cap, TENG_OutParts& out, int& problems,
                       bool exactCrossing = false);
// One closed spath per segment appended to dst; 0 when a tangent failed.
int stroke_segments_fallback(double left, double right, int closed, const TENG_StrokeRun* runs, int nruns,
                             TENG_SpathSet& dst, int cap, int join, double miterCos, double halfTol, double tol,
                             double tinyEps);
// The same outline in fewer spaths: the piece is cut only before the parts
// where the one-outline method meets a problem (an inner join it cannot
// clean, a curve whose offset needed a fitted piece), and every stretch
// between cuts becomes one closed spath: its two sides, the end cap (butt
// inside the piece) and the piece's start cap or the join with the part
// before the cut. 0 when a tangent failed.
int stroke_run_pieces(double left, double right, int closed, const TENG_StrokeRun* runs, int nruns,
                      TENG_SpathSet& dst, int cap, int join, double miterCos, double halfTol, double tol,
                      double tinyEps);
