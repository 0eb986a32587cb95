#pragma once
// Painting a PDF smooth shading (types 1 to 7) through a graphics whose
// target bitmap and transform (shading space to pixels) are already set. A
// colour map is chosen for the shading and its geometry handed to the
// matching fill operation; the result is the Decode array that the painted
// 8-bit samples need.
//
// Full range: component values 0..1 become bytes 0..255 and the Decode
// array is [0 1] per component. Otherwise the parametric shadings (types 1
// to 3) stretch each component over the bytes from its own minimum to its
// own maximum and the Decode array holds those extremes. Mesh shadings
// always paint 0..1 as 0..255.
#include "CPDF/CPDF_AxialShading.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_FunctionBasedShading.h"
#include "CPDF/CPDF_MeshShading.h"
#include "CPDF/CPDF_RadialShading.h"
#include "CPDF/CPDF_Shading.h"
#include "REND/REND_Graphics.h"
#include "REND/REND_SampledColorMap.h"
#include "REND/REND_TrivialColorMap.h"

// A shading type outside 1..7 (0 for the null shading) ends in the fatal
// trace "Unknown shading type encountered: " with the number. A shading with
// more than 32 colour components or function outputs throws 1128012.
CPDF_DecodeArray SSHD_RenderShading(REND_Graphics& graphics, const CPDF_Shading& shading, bool fullRange);

CPDF_DecodeArray SSHD_RenderFunctionBased(REND_Graphics& graphics, const CPDF_FunctionBasedShading& shading,
                                          bool fullRange);
CPDF_DecodeArray SSHD_RenderAxial(REND_Graphics& graphics, const CPDF_AxialShading& shading, bool fullRange);
CPDF_DecodeArray SSHD_RenderRadial(REND_Graphics& graphics, const CPDF_RadialShading& shading, bool fullRange);
// Types 4 and 5; the full-range flag is not used.
CPDF_DecodeArray SSHD_RenderGouraud(REND_Graphics& graphics, const CPDF_MeshShading& shading, bool fullRange);
// Types 6 and 7; the full-range flag is not used.
CPDF_DecodeArray SSHD_RenderPatches(REND_Graphics& graphics, const CPDF_MeshShading& shading, bool fullRange);

// The colour map of a mesh shading: with a Function the sampled map over
// the t range of the Decode array, scaled to bytes (vertices then carry t
// as a fraction of that range); else the trivial map of the colour space's
// components (vertices then carry their colours times 255).
REND_ColorMap* SSHD_ChooseMeshColorMap(const CPDF_MeshShading& shading, REND_TrivialColorMap& trivial,
                                       REND_SampledColorMap& sampled);
