/*
 * Fills in the default layer names and outline colour; both flags start false from the class's own
 * initialisers.
 */
#include "MNTF/MNTF_CompareSettings.h"

CPDF_Color MNTF_DefaultHighlightColor() {
    const double red[3] = {1.0, 0.0, 0.0};
    return CPDF_Color(red);
}

MNTF_CompareSettings::MNTF_CompareSettings()
    : m_layerNames{"Unique to File #1", "Unique to File #2", "Common to Both", "Object Differences"},
      m_highlightColor(MNTF_DefaultHighlightColor()) {}
