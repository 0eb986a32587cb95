#pragma once
// How the vertex colours of a mesh shading reach the colour map: colours
// times 255 for the trivial map, t as a fraction of its Decode range for the
// sampled map of a Function.
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_MeshElement.h"
#include "CPDF/CPDF_MeshShading.h"
#include "GRPH/GRPH_Point.h"

class iSSHD_MeshColors {
public:
    iSSHD_MeshColors(const CPDF_MeshShading& shading, bool trivial);
    // The colour as the chosen map takes it.
    CPDF_Color Prepare(const CPDF_Color& color) const;

private:
    bool m_trivial;
    double m_t0 = 0.0;
    double m_t1 = 1.0;
};

// The control points of a patch in the order of the shading stream (12 for
// a Coons patch, 16 for a tensor patch) and its four corner colours (p00,
// p03, p33, p30): the mesh reader keeps the ring of a patch that shares an
// edge with the one before turned by its rotation, and this turns it back.
void iSSHD_PatchInStreamOrder(const CPDF_MeshElement& element, GRPH_Point points[16], CPDF_Color colors[4]);
