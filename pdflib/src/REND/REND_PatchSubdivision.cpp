/*
 * Cuts a patch recursively into leaves, alternating the suggested direction, and turns a leaf into
 * a quadrilateral with mapped values. The fill cuts until a piece is flat and may discard pieces
 * outside a box; the outline stops as soon as a piece is fold-free or flat. A depth limit ends
 * both, and the leaves are sorted by parameter position.
 */
#include "REND/REND_PatchSubdivision.h"

#include "REND/REND_BilinearColorMap.h"

namespace {

// Boxes that just touch count as overlapping.
bool Outside(const REND_Patch& p, const GRPH_Rect& r) {
    GRPH_Rect b = p.BoundingBox();
    return b.x1 < r.x0 || b.x0 > r.x1 || b.y1 < r.y0 || b.y0 > r.y1;
}

void Fill(REND_Patch& p, REND_PatchList& leaves, double tolerance, int direction, int depth, const GRPH_Rect* cull) {
    if (cull && Outside(p, *cull)) return;
    if (p.IsFlat(tolerance) || depth >= REND_kMaxPatchDepth) {
        leaves.push_back(p);
        return;
    }
    REND_Patch other;
    // p becomes the first half in place, which is why the recursion starts on a copy of the
    // caller's patch; IsFlat, run above, has set the flags that steer the split.
    p.SplitForFill(other, direction);
    Fill(p, leaves, tolerance, 1 - direction, depth + 1, cull);
    Fill(other, leaves, tolerance, 1 - direction, depth + 1, cull);
}

void Outline(REND_Patch& p, REND_PatchList& leaves, double tolerance, int direction, int depth) {
    if (p.IsFoldFree() || p.IsFlat(tolerance) || depth >= REND_kMaxPatchDepth) {
        leaves.push_back(p);
        return;
    }
    REND_Patch other;
    p.Split(other, direction);
    Outline(p, leaves, tolerance, 1 - direction, depth + 1);
    Outline(other, leaves, tolerance, 1 - direction, depth + 1);
}

}  // namespace

bool REND_PatchLess(const REND_Patch& a, const REND_Patch& b) {
    if (a.vmin != b.vmin) return a.vmin < b.vmin;
    return a.umin < b.umin;
}

void REND_SubdivideForFill(const REND_Patch& patch, REND_PatchList& leaves, double tolerance, const GRPH_Rect* cull) {
    REND_Patch p = patch;
    Fill(p, leaves, tolerance, 1, 0, cull);
    // Sorting also covers leaves the list already held, as new ones are just appended.
    leaves.sort(REND_PatchLess);
}

void REND_SubdivideForOutline(const REND_Patch& patch, REND_PatchList& leaves, double tolerance) {
    REND_Patch p = patch;
    Outline(p, leaves, tolerance, 1, 0);
    leaves.sort(REND_PatchLess);
}

void REND_PatchToQuad(const REND_Patch& leaf, REND_Vertex quad[4], const REND_BilinearColorMap& map) {
    // Corners and parameters must keep the same order around the patch, as index k pairs them.
    const GRPH_Point corners[4] = {leaf.ControlPoint(0, 0), leaf.ControlPoint(0, 3), leaf.ControlPoint(3, 3),
                                   leaf.ControlPoint(3, 0)};
    const double uv[4][2] = {{leaf.umin, leaf.vmin}, {leaf.umin, leaf.vmax}, {leaf.umax, leaf.vmax},
                             {leaf.umax, leaf.vmin}};
    for (int k = 0; k < 4; ++k) {
        quad[k].x = REND_FixedFromDouble(corners[k].x);
        quad[k].y = REND_FixedFromDouble(corners[k].y);
        const REND_Fixed params[2] = {REND_FixedFromDouble(uv[k][0]), REND_FixedFromDouble(uv[k][1])};
        map.Map(params, quad[k].value);
    }
}
