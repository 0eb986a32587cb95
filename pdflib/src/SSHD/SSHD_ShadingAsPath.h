#pragma once
// The area a smooth shading paints, as a path in the target space of a
// matrix, built from polygons, circular arcs and patch boundaries without
// rasterising. Fill it with the nonzero rule: polygons and patch boundaries
// all run one way (that of a negatively oriented polygon in target space),
// and the parts of a radial shading left unpainted inside its circles run
// the other way round than the circle or hull around them.
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_FunctionBasedShading.h"
#include "CPDF/CPDF_MeshShading.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_Shading.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Rect.h"
#include "REND/REND_Patch.h"

// box (target space) bounds the extensions of axial and radial shadings;
// tolerance (target units, 0 meaning 0.5) steers the arcs and patch pieces.
// A type outside 1..7 ends in the fatal trace "Invalid type returned from
// CPDF_Shading::Type(): " with the number.
CPDF_Path SSHD_ShadingAsPath(const CPDF_Shading& shading, const GRPH_Matrix& matrix, const GRPH_Rect& box,
                             double tolerance);

void SSHD_FunctionBasedOutline(const CPDF_FunctionBasedShading& shading, const GRPH_Matrix& matrix, CPDF_Path& path);
void SSHD_AxialOutline(const CPDF_AxialShading& shading, const GRPH_Matrix& matrix, const GRPH_Rect& box,
                       CPDF_Path& path);
void SSHD_RadialOutline(const CPDF_RadialShading& shading, const GRPH_Matrix& matrix, const GRPH_Rect& box,
                        double tolerance, CPDF_Path& path);
void SSHD_TriangleMeshOutline(const CPDF_MeshShading& shading, const GRPH_Matrix& matrix, CPDF_Path& path);
void SSHD_PatchMeshOutline(const CPDF_MeshShading& shading, const GRPH_Matrix& matrix, double tolerance,
                           CPDF_Path& path);
// The closed boundary of one leaf patch: four curves from p00 round the
// corners, in the winding that flag 0 gives every leaf.
void SSHD_AppendPatchBoundary(const REND_Patch& leaf, CPDF_Path& path, int flag);

// The radial outline's arc count for a matrix, the larger radius and a
// tolerance: at least 12, at most 4096.
int SSHD_RadialArcSegments(const GRPH_Matrix& matrix, double radius, double tolerance);
