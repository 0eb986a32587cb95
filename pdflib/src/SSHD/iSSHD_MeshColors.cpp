/*
 * Brings mesh data into the form the painting code takes: vertex colours are scaled for the chosen
 * colour map, and patches turned by the reader are put back in stream order.
 */
#include "SSHD/iSSHD_MeshColors.h"

iSSHD_MeshColors::iSSHD_MeshColors(const CPDF_MeshShading& shading, bool trivial) : m_trivial(trivial) {
    if (trivial) return;
    CPDF_DecodeArray ranges = shading.GetMeshEncoding().GetDecodeRanges();
    // Pairs 0 and 1 of a mesh Decode array belong to x and y, so pair 2 holds the range of t.
    // Without it the range stays 0..1.
    if (ranges.NumPairs() > 2) {
        m_t0 = ranges.GetMin(2);
        m_t1 = ranges.GetMax(2);
    }
}

CPDF_Color iSSHD_MeshColors::Prepare(const CPDF_Color& color) const {
    CPDF_Color c = color;
    c.MakeUnique();
    if (m_trivial) {
        for (int i = 0; i < c.NumComponents(); ++i) c.SetComponent(i, c.GetComponent(i) * 255.0);
    } else if (c.NumComponents() > 0) {
        // For a range of 2..6 a t of 3 becomes 0.25; an empty range gives 0 instead of a division
        // by zero.
        double range = m_t1 - m_t0;
        c.SetComponent(0, range != 0 ? (c.GetComponent(0) - m_t0) / range : 0.0);
    }
    return c;
}

void iSSHD_PatchInStreamOrder(const CPDF_MeshElement& element, GRPH_Point points[16], CPDF_Color colors[4]) {
    // Brings negative rotations into 0..3 as well: -1 becomes 3.
    int r = ((element.GetRotation() % 4) + 4) % 4;
    int n = element.NumPoints();
    // One rotation step moves the ring of 12 by three points, one side of the patch. With r = 1
    // stream point 0 is the reader's point 3 and stream point 10 its point 1; inner points and
    // colours move by one. Entries the element does not have keep the caller's values.
    for (int s = 0; s < 12 && s < n; ++s) points[s] = element.GetPoint((3 * r + s) % 12);
    for (int m = 0; m < 4 && 12 + m < n; ++m) points[12 + m] = element.GetPoint(12 + (m + r) % 4);
    for (int k = 0; k < 4 && k < element.NumColors(); ++k) colors[k] = element.GetColor((r + k) % 4);
}
