/*
 * Guards fixed-size arrays: Map does not learn how much room its caller has, so the counts must be
 * checked before the first call.
 */
#include "REND/REND_ColorMap.h"

#include "GLIB/GLIB_Exception.h"
#include "REND/REND_Vertex.h"

REND_ColorMap::~REND_ColorMap() = default;

void REND_CheckColorMap(const REND_ColorMap& map) {
    int p = map.NumParameters();
    int c = map.NumComponents();
    // Exactly kMaxValues passes; negative counts are refused too.
    if (p < 0 || p > REND_Vertex::kMaxValues || c < 0 || c > REND_Vertex::kMaxValues)
        GLIB_THROW(CPDF_Exception, 1128012,
                   "Cannot render a shading with more than " << REND_Vertex::kMaxValues
                       << " colour components: the colour map has " << p << " parameters and " << c
                       << " components");
}
