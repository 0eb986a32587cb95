#pragma once
// A shading as an image XObject of 8 bits per component, and the outline of
// the area a shading paints.
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_Path.h"
#include "CPDF/CPDF_Shading.h"
#include "GLOB/GLOB_Doc.h"
#include "GRPH/GRPH_Matrix.h"
#include "REND/REND_Bitmap.h"

// Fills the bitmap (8-bit samples with the shading colour space's component
// count: a REND_FullColorBitmap, or a REND_CarbonCopyBitmap attached to one)
// with bytes 255, paints the shading through the matrix (shading space to
// pixels), bleeds the painted colours into the unpainted pixels when the
// bitmap is a carbon copy, and makes a new image of the samples in doc. With
// an outline pointer the outline of the painted area (device space) goes
// there. With full range off the image's Decode holds the colour extremes.
CPDF_Image SSHD_ShadingAsImage(GLOB_Doc& doc, REND_Bitmap& bitmap, const CPDF_Shading& shading,
                               const GRPH_Matrix& matrix, CPDF_Path* outline, bool fullRange);

// The outline, in pixels of a width x height device, of the area the shading
// paints through the matrix; nothing is painted.
CPDF_Path SSHD_ShadingCoveragePath(int width, int height, const CPDF_Shading& shading, const GRPH_Matrix& matrix);
