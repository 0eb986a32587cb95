#pragma once
// Stroke outlines: a stroked path becomes closed outlines that cover exactly
// what the stroke paints, so that the engine can treat it as a filled area.
// The dash pattern cuts the path into painted pieces; every piece is offset
// to its left and right with joins between segments and caps at open ends
// (the primary method), or, when that runs into too many problem spots, each
// segment gets its own small closed outline (the fallback method) and the
// later simplification merges them. Outline widening grows, shrinks and
// closes gaps in outlines with the same stroker.
#include <cstdint>
#include <memory>

#include "TENG/TENG_SpathSet.h"

class CPDF_GraphicsState;

// The work tables of stroke_to_outline: a caller that strokes many pieces makes
// one (TENG_MakeStrokeScratch) for all of them.
struct TENG_StrokeScratch;
struct TENG_StrokeScratchDeleter {
    void operator()(TENG_StrokeScratch* s) const;
};
std::unique_ptr<TENG_StrokeScratch, TENG_StrokeScratchDeleter> TENG_MakeStrokeScratch();

// The argument record of stroke_to_outline.
struct TENG_StrokeRequest {
    TENG_SpathSet* src;   // the set holding the path
    std::int32_t spath;   // the spath to stroke
    TENG_SpathSet* dst;   // receives the outlines after its existing spaths
    std::int32_t closed;  // 1: the whole spath as a closed loop (start and end ignored)
    TENG_Position start;  // first place of an open piece
    TENG_Position end;    // last place of an open piece
    double right_width;   // offset on the right (y-up); below -1e-20: no right side
    double left_width;    // the same on the left
    std::int32_t cap;     // 0 butt, 1 round, 2 projecting square
    std::int32_t join;    // 0 miter, 1 round, 2 bevel
    double miter_cos;     // a miter only where the tangents' dot product is at least this
    double half_tol;      // half the path's tolerance: the unit of the stroke's small distances
    double tol;           // the tolerance of curve offsetting
    // In/out: 0 primary method only; 2 primary, falling back after more than
    // five problem spots (the word then becomes 1); 1 fallback directly.
    std::int32_t* mode;
    std::int32_t smooth;  // 1: smooth the piece before outlining
    TENG_StrokeScratch* scratch;  // the work tables to use; null: the call makes its own
    // 1: a trap band's stroke: an inner join of two nearly parallel lines is
    // cleaned at their exact crossing, and the fallback cuts the piece only
    // where the one-outline method has a problem (fewer, longer spaths to
    // unite) instead of at every segment.
    std::int32_t band_stroke;
};

// The spaths a stroke takes: spaths first..last of src (last below first:
// to the last spath). scale converts the line's width and dash lengths into
// page units; the tol of the source and of the destination set is divided by
// tol_divisor for the duration of the stroke; close_last nonzero makes the
// last spath count as closed.
struct TENG_StrokedSpaths {
    TENG_SpathSet* src;
    int first;
    int last;
    double scale;
    double tol_divisor;
    int close_last;
};

// The line a path is stroked with, as a graphics state gives it: width, cap
// (0 butt, 1 round, 2 projecting square), join (0 miter, 1 round, 2 bevel),
// miter limit and dash pattern (ndashes lengths from dashes, empty: a solid
// line, and its phase).
struct TENG_LineStyle {
    double width;
    int cap;
    int join;
    double miter_limit;
    const double* dashes;
    int ndashes;
    double dash_phase;
};

// Strokes the spaths into dst with the graphics state's line width, cap,
// join, miter limit and dash pattern. mode is handed to every request; its
// final value is stored back and returned.
std::int32_t stroke_path(const TENG_StrokedSpaths& spaths, TENG_SpathSet& dst, const CPDF_GraphicsState& gs,
                         std::int32_t& mode);

// The same with the line given directly (the graphics state's fields).
std::int32_t stroke_path(const TENG_StrokedSpaths& spaths, TENG_SpathSet& dst, const TENG_LineStyle& line,
                         std::int32_t& mode);

// Appends the outline of one piece to req.dst; the effect is visible in dst
// and in the mode word.
void stroke_to_outline(TENG_StrokeRequest& req);

// Removes spath records without segments, keeping the order, and sets the
// table count and nspaths to the number kept. Records before `from` are
// taken as they are (a stroke request looks only at the records it added).
void compact_spaths(TENG_SpathSet& set, int from = 0);

// Removes from one spath every segment whose points all lie within eps of
// each other and reconnects the kept segments cyclically, so that the spath
// stays closed; the spath's segment count shrinks accordingly.
void drop_tiny_segments(TENG_Spath& spath, TENG_GVec& segs, TENG_GVec& lines, TENG_GVec& cubics, double eps);

// ---- Outline widening ----

// The five work sets that the input, the blend input and the outline repairs share.
struct TENG_WorkSets {
    TENG_SpathSet* w[5];
};

// Replaces spaths start.. of set by the simplified outline of their strokes
// at width a (open spaths on both sides when a > 0, closed ones on their left
// for a > 0, on their right for a < 0). 1 done, 0 failed (set truncated to start).
int widen_thinloops(TENG_SpathSet& set, int start, double a, TENG_SpathSet& work);
// Grows (a >= 0) or shrinks (a < 0) the outline of spaths start.. by |a|.
// 1 done, 0 failed (set truncated to start).
int offset_outline(TENG_SpathSet& set, int start, double a, const TENG_WorkSets& ws);
// Grows the outline of spaths start.. by b and shrinks it back, which closes
// gaps narrower than 2b. 1 done, 0 failed (the set is left as it was).
int close_gaps(TENG_SpathSet& set, int start, double b, const TENG_WorkSets& ws);
// Sets same_side_tol and opposite_side_tol of the five work sets.
void set_side_tolerances(const TENG_WorkSets& ws, double same, double opposite);
