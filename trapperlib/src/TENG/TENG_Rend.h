#pragma once
// Blend rendering: the stripes of a blend painted, in paint order, into an
// 8-bit indexed image over the blend object's box, every pixel holding the
// number of the last stripe that reaches it, the numbers then spread
// outwards beyond the blend's edge. Also the cut of spaths to a box.
#include <cstdint>
#include <vector>

#include "CPDE/CPDE_Element.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "TENG/TENG_SpathSet.h"

class TENG_Context;

// One stripe of a blend: its spaths in the blend's element set.
struct TENG_BlendStripe {
    std::int32_t count;
    std::int32_t first;
};

// The pixel grid of a rendered blend: rows top first, value 0 = no stripe.
struct TENG_BlendGrid {
    int width = 0, height = 0;
    double x0 = 0, y0 = 0;  // lower-left corner in page space
    double pixel = 1;       // pixel size in points
    std::vector<std::uint8_t> pixels;
    double covered = 0;     // fraction of non-zero pixels
};

// The stripes of a blend: count stripes listed in list, their spaths in the
// elements set (its clip spaths first).
struct TENG_BlendStripes {
    int count;
    TENG_SpathSet& elements;
    const TENG_BlendStripe* list;
};
// How a blend is rendered: pixels per inch, and how far (in points) the
// stripe numbers are spread beyond the blend's edge.
struct TENG_BlendRaster {
    double dpi;
    double spread;
};
// The colours of a blend's stripes, in their colour space.
struct TENG_BlendColours {
    const CPDF_ColorSpace& space;
    const std::vector<CPDF_Color>& colours;
};

// Cuts all spaths of S to the rectangle that R holds (R's only spath); R
// ends as it began. With a box, a set lying inside it is left alone.
// Returns false when the cut failed (S is then unchanged but for nclip).
bool clip_spaths_to_box(TENG_SpathSet& S, TENG_SpathSet& R, const TENG_Box* box);

// The stripe value of element e of n: 1..255.
int blend_stripe_value(int e, int n);

// Paints the stripes into the grid over the box. `reference` is the blend's
// clip box; it may be changed. Elements that still reach outside the grid
// are cut by the grid's edges.
void render_blend_grid(TENG_Context& c, const TENG_Box& objectBox, const TENG_BlendStripes& stripes,
                       const TENG_BlendRaster& raster, TENG_SpathSet& scratch, TENG_Box& reference,
                       TENG_BlendGrid& grid);

// The palette of a blend of n elements: entries x components bytes.
std::vector<std::uint8_t> blend_palette(int n, const std::vector<CPDF_Color>& colours, int components,
                                        int& entries);

// The blend as an image XObject element over its object's box, and the
// covered fraction. Allocation failures throw GLIB_BadAllocException.
// What rendering a blend gives: the image element and the covered fraction.
struct TENG_RenderedBlend {
    CPDE_Element& image;
    double& covered;
};
void render_blend(TENG_Context& c, int objectIndex, const TENG_BlendStripes& stripes, const TENG_BlendColours& paint,
                  const TENG_BlendRaster& raster, TENG_SpathSet& scratch, TENG_Box& reference,
                  const TENG_RenderedBlend& rendered);
