#pragma once
// The arcs that meet at a vertex of the arrangement (a crossing point and
// the points clustered with it), and their order around it.
#include <vector>

#include "TENG/TENG_Context.h"

struct TENG_VertexArc {
    int arc;
    int spath;
    int direction;  // +1 the arc leaves the vertex, -1 its predecessor arrives there
    double u, v;    // unit direction away from the vertex
};

// Collects the arcs at the vertex: per record of its chain the arc that
// starts there and its predecessor, then the same on the second ring. An arc
// is taken when it is a visible border arc that is not short (relaxed: not
// short), with different sides unless `all` is set. A record whose ring
// indices are out of range is reported ("THE NEW BUG!") and skipped; 0 when
// an arc index of the chain is negative. The chain is the vertex's cluster
// and every further crossing record at the same point (one that names an
// arc of a record already in the chain).
int arcs_at_vertex(TENG_Context& c, int vertex, std::vector<TENG_VertexArc>& out, int relaxed, int all);
// Orders the entries clockwise from angle 0 (orientation -1: the mirror
// image), each direction taken at distanceFactor x the precision along its
// arc, and rotates the given arc (with its direction) to the front. 0 when
// a direction cannot be had or the given arc is not among the entries.
int sort_arcs_by_angle(TENG_Context& c, std::vector<TENG_VertexArc>& entries, int orientation, int arc, int direction,
                       double distanceFactor);
// Brings the index of crossing records by the arcs they name (which
// `arcs_at_vertex` looks records up in) up to date with the records, and
// compares it with one built from scratch: true when they are equal. A check
// for tests and debugging.
bool record_index_matches_rebuild(TENG_Context& c);
