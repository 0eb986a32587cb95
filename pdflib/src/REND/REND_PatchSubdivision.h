#pragma once
// Subdivision of patches into small pieces: until each piece is flat (the
// fill) or no longer folds over itself (the outline). The pieces are then
// sorted so that pieces of larger v, and among equal v of larger u, come
// later and are painted over earlier ones.
#include <list>

#include "GRPH/GRPH_Rect.h"
#include "REND/REND_Patch.h"
#include "REND/REND_Vertex.h"

class REND_BilinearColorMap;

typedef std::list<REND_Patch> REND_PatchList;

// The most splits on the way from a whole patch to a leaf: a patch whose
// pieces still fail the leaf test at this depth (huge or not-a-number
// coordinates, or a fold that never resolves) gives its pieces as they are,
// at most 2^16 of them.
inline constexpr int REND_kMaxPatchDepth = 16;

// vmin ascending, then umin ascending.
bool REND_PatchLess(const REND_Patch& a, const REND_Patch& b);

// Appends the leaves of the patch (split with SplitForFill until IsFlat
// holds) to the list and sorts the whole list. With a cull rectangle, pieces
// whose control points all lie beyond one of its sides are dropped: they
// cannot touch it.
void REND_SubdivideForFill(const REND_Patch& patch, REND_PatchList& leaves, double tolerance,
                           const GRPH_Rect* cull = nullptr);
// The same for the outline: split with Split until IsFoldFree or IsFlat.
void REND_SubdivideForOutline(const REND_Patch& patch, REND_PatchList& leaves, double tolerance);

// The quadrilateral of a leaf for the polygon fill: the corners p00, p03,
// p33, p30 with the bilinear map's values at their (u, v).
void REND_PatchToQuad(const REND_Patch& leaf, REND_Vertex quad[4], const REND_BilinearColorMap& map);
