#pragma once
// Engine outlines written as PDF paths: one spath, all spaths of an object,
// the stretch of a spath between two arcs of the arrangement, or the frame of
// an image object.
#include "TENG/TENG_Context.h"

class GRPH_Path;

// reversed: the spath is written from its end back to its start.
void spath_to_path(const TENG_Geometry& g, int spath, GRPH_Path& path, bool reversed = false);
void object_outline_to_path(const TENG_Context& c, int object, GRPH_Path& path);
void append_arc_run(const TENG_Context& c, int spath, int arcA, int arcB, int direction, GRPH_Path& path);
// Frame and diagonals of an object replaced by its rectangle; m is its image matrix [a b c d e f].
void image_frame_path(const TENG_Context& c, int object, const double m[6], GRPH_Path& path);
void append_cubic(GRPH_Path& path, const TENG_CubicPart& c, bool withMove);
void append_reversed_cubic(GRPH_Path& path, const TENG_CubicPart& c, bool withMove);
