#pragma once
// Point queries on the arrangement: what is visible at a point, whether a
// point lies inside a range of spaths or inside one object, and the visible
// side value computed object by object.
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_Parts.h"

class TENG_SpathSet;

// Spath scope: first >= 0: spaths first..last (last < first: to the last);
// first < 0: spaths 0..-first (all when -first is not below the spath count).
// Modes: 0 inside test, 1 side from rr/ll, 2 side as the page shows it.
int find_background_at(double x, double y, TENG_Context& c, int first, int last, const TENG_CellList* cells, int mode,
                       int& out);
// The probe crossings of modes 1 and 2 on spaths with the one-sided flag
// (the others pass untouched), given the probe line (y = line for a
// horizontal probe, else x = line) and the point's coordinate d along it:
// a crossing on an arc of a one-sided change (par, incl below 1) is dropped
// when neither of the arc's ends lies within 1.5 x pardlim of the line and
// the arc is pending (ref > 0) or carried by a coincident arc (spec bit 1,
// spec not -1); with an end near the line it is marked 2 for such an arc,
// else 1. A crossing within the clearance of an arc's end is marked 2 when
// the arc there or a neighbour has par set (or, without an arc, when it lies
// at or after the point). The number kept; they keep their order.
int filter_arc_crossings(TENG_Context& c, TENG_BandCrossing* crossings, int n, bool horizontal, double line,
                         double d);
// What the nearest crossing on one side of the point says (after: the
// crossing lies after it along the probe): 1 with the answer in out, -1
// ambiguous (an end crossing, direction 0, arc mark 2, arc mark 1 with the
// point on the left, no arc clear of the position, a thin or pending arc, or
// a marked crossing whose answer is not an object).
int classify_crossing(TENG_Context& c, const TENG_BandCrossing& h, bool after, int mode, int& out);
// 1 answered, 0 undecided, -1 on an outline.
int inorout(double x, double y, const TENG_Geometry& g, int first, int last, int& inside);
int point_in_object(double x, double y, TENG_Context& c, int object, int& inside);
int ink_probe(double x, double y, TENG_Context& c, int lowest, int highest, int& out);
// The objects lowest..highest that ink_probe can find at some point of an area (their box, widened
// as ink_probe widens it, meets the area), highest first. Valid while the objects stay as they are.
struct TENG_ProbeNeighbours {
    TENG_Box area{};
    int lowest = 0, highest = -1;
    std::vector<int> objects;
};
void probe_neighbours(TENG_Context& c, int lowest, int highest, const TENG_Box& area, TENG_ProbeNeighbours& out);
// ink_probe over near.lowest..near.highest: for a point within near's area only the listed objects
// are tested (the others cannot hold it), elsewhere all of them.
int ink_probe_among(double x, double y, TENG_Context& c, const TENG_ProbeNeighbours& near, int& out);
// Tests up to ten points of a spath against a scope; 1 with the answer in out.
int spath_side_probe(TENG_Context& c, int spath, int first, int last, int mode, int& out);
// The net cells of an object's outline and of its inside, sorted (row, then column).
void object_cells(TENG_Context& c, int object, TENG_CellList& out);
// The spaths with a segment in the cells, each once, in the order first met.
std::vector<int> spaths_in_cells(const TENG_Context& c, const TENG_CellList& cells);
// The same for spaths first..last of a spath set (last < first: to the last spath).
void spathset_cells(TENG_Context& c, const TENG_SpathSet& set, int first, int last, TENG_CellList& out);
