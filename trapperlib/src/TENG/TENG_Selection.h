#pragma once
// Object queries of a page's engine context: the objects visible at a point
// (topmost first), every object under a point, the objects inside a
// rectangle (by box, or through the grid), the outlines of objects, and the
// expansion of ids to whole object groups. Queries that must take each
// object once write a selection stamp into the objects they take.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "TENG/TENG_Context.h"
#include "TPDF/TPDF_BoundaryID.h"

class GRPH_Path;

// Rules for taking a fresh selection stamp from the context's counter.
enum class TENG_StampRule {
    HitTest,    // wraps when the counter is above 65534 ("TOO MANY SELECTIONS")
    Select,     // wraps when the counter is 65531 or more ("TOO MANY SELECTIONS")
    Bounds,     // wraps silently when the counter was above 65530
};
// The new 16-bit stamp. Whenever the counter wraps, the stamps of every
// object, spath and arc are cleared, so that no record carries a stamp that
// the restarted counter hands out again.
int take_selection_stamp(TENG_Context& c, TENG_StampRule rule);
inline bool has_stamp(const TENG_Object& o, int stamp) {
    return static_cast<std::uint16_t>(o.mark) == static_cast<std::uint16_t>(stamp);
}
inline void set_stamp(TENG_Object& o, int stamp) { o.mark = static_cast<std::int16_t>(static_cast<std::uint16_t>(stamp)); }

// Rectangles are x0, y0, x1, y1 (lower left, upper right).
bool select_object(TENG_Context& c, double x, double y, int keepFlagged, std::vector<int>& ids);
bool select_objects(TENG_Context& c, const double rect[4], int keepFlagged, std::vector<int>& ids);
bool hit_test_objects(TENG_Context& c, double x, double y, std::vector<int>& ids);
bool objects_in_box(TENG_Context& c, const double rect[4], std::vector<int>& ids);
// objects_in_box of the whole context, on a context whose strings' merged
// outlines wait (lazy_objects): each listed string in its place, by its
// listed box. False (ids then incomplete) when a listed box does not decide
// it: it may lie across the rectangle's edge.
bool lazy_objects_in_box(const TENG_Context& c, const double rect[4], std::vector<int>& ids);
bool append_object_outline(TENG_Context& c, int id, GRPH_Path& path);
bool append_objects_outline(TENG_Context& c, const std::vector<int>& ids, GRPH_Path& path);
void expand_object_groups(TENG_Context& c, const std::vector<int>& ids, std::vector<int>& out);

// Borders of a selection (each border as a TPDF_BoundaryID), split into
// those the trap-id table holds (registered) and the others; both lists are
// appended to, then sorted and freed of repeats.
bool region_shows_stamp(TENG_Context& c, int v, int stamp);
void visible_bounds(TENG_Context& c, const std::vector<int>& ids, std::vector<TPDF_BoundaryID>& registered,
                    std::vector<TPDF_BoundaryID>* unregistered);
void TENG_VisObjsBounds(TENG_Context& c, const std::vector<int>& ids, std::vector<TPDF_BoundaryID>& registered,
                        std::vector<TPDF_BoundaryID>* unregistered);
void split_trap_objects(TENG_Context& c, const std::vector<int>& ids, std::vector<TPDF_BoundaryID>* registered,
                        std::vector<TPDF_BoundaryID>* unregistered);
// The outline of what the objects show: the closed contours along which
// the selection shows on one side only, walked through the arrangement's
// vertices (trace_selection_contour) and drawn with the selection on their
// right. False when a contour does not close; the others are still
// delivered.
bool visible_bounds_path(TENG_Context& c, const std::vector<int>& ids, GRPH_Path& path);
bool TENG_VisBoundOfObjects(TENG_Context& c, const std::vector<int>& ids, GRPH_Path* path);
bool append_borders_outline(TENG_Context& c, const std::vector<TPDF_BoundaryID>& borders, GRPH_Path& path);
// The borders whose arcs cross the box {xmin, xmax, ymin, ymax}; without an
// unregistered list only registered borders are wanted.
bool borders_in_box(TENG_Context& c, const double box[4], std::vector<TPDF_BoundaryID>& registered,
                    std::vector<TPDF_BoundaryID>* unregistered);
// The border nearest to (x, y) within maxDistance and the rectangle
// (x0, y0, x1, y1); false when there is none.
bool TENG_BoundaryNearestTo(TENG_Context& c, double x, double y, const double rect[4], double maxDistance,
                            std::vector<TPDF_BoundaryID>& registered, std::vector<TPDF_BoundaryID>* unregistered);

// The pieces of a path as straight lines (each cubic as 64 chords): pieces
// hold index pairs into pts.
void path_pieces(const GRPH_Path& path, std::vector<TENG_Point>& pts,
                 std::vector<std::pair<std::size_t, std::size_t>>& pieces);
// The same for the run of arcs of a spath from arc a up to arc e.
void run_pieces(const TENG_Context& c, int spath, int a, int e, std::vector<TENG_Point>& pts,
                std::vector<std::pair<std::size_t, std::size_t>>& pieces);
// Whether the straight piece p-q meets the box {xmin, xmax, ymin, ymax} (its edges included).
bool piece_meets_box(TENG_Point p, TENG_Point q, const TENG_Box& b);

// An arc where a region shows on one side or both: side 1 its right only,
// 2 its left only, 3 both.
struct TENG_OutlineArc {
    int arc;
    int spath;
    int side;
};
// Modes 0 and 2: the arcs where the object shows on at least one side; 1:
// on exactly one side (its visible outline); 3: where the overprint colour
// vector (one object per ink) shows on exactly one side.
void region_outline_arcs(TENG_Context& c, int mode, int object, const std::int32_t* vector,
                         std::vector<TENG_OutlineArc>& out);

// The outline of the object visible at a point, from its region's outline arcs.
bool visible_outline_at_point(TENG_Context& c, double x, double y, GRPH_Path& path, int& id);
