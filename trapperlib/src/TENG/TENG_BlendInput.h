#pragma once
// Blend input: the elements of a blend (stripes of slightly different
// colours, marked as blend elements) are collected one by one and, at the
// blend's last element, merged into one outline that enters the arrangement
// as one object: a blend object whose colour comes from an image rendered
// from the stripes, or a flat object when all stripes have one colour.
#include "CPDE/CPDE_Element.h"
#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "TENG/TENG_AllAna.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_Stroke.h"

class TENG_Context;
struct TENG_InkSetup;

// The paint of a blend element as its graphics state gives it: the colour
// space and the colour, whether the overprint mode is 1, and whether it
// overprints.
struct TENG_BlendColour {
    const CPDF_ColorSpace& space;
    const CPDF_Color& colour;
    bool opm_one;
    bool overprint;
};

// k: the element's mark kind (1 a blend element, 2 the blend's last). O: on
// a blend's first element its clip operand and outline, later only the
// outline. The element's tints are read from the input's record (not
// written). x: the erosion distance. 1 taken, 0 failed or ignored.
int input_blend(int k, TENG_SpathSet& O, TENG_Context& c, const TENG_ObjectInput& input, double x,
                const TENG_InkSetup& inks, const TENG_BlendColour& paint, const TENG_WorkSets& W);

// The box of the set's clip spaths grown by margin, as a one-rectangle set.
void blend_clip_box(const TENG_SpathSet& set, double margin, TENG_SpathSet& rect, TENG_Box& box);

// Gives a rendered blend object its colour source: registers an image
// processor for object `object` over the image element and fills the
// per-ink average tints of the image (one per page ink). Returns false when
// no processor could be made; the object then keeps the last stripe's tints.
using TENG_BlendImageHook = bool (*)(TENG_Context& c, int object, const CPDE_Element& image, float* tints,
                                     unsigned char* presence);
// The hook in use (none by default: blend objects keep the last stripe's
// tints and no image processor is registered for them).
TENG_BlendImageHook& TENG_BlendImageProcessor();

// What the last finished blend rendered (for tests and the debug aids).
struct TENG_LastBlend {
    int object = -1;
    int stripes = 0;
    double covered = 0;
    CPDE_Element image;
    CPDF_ColorSpace space;
};
const TENG_LastBlend& TENG_LastRenderedBlend(TENG_Context& c);

// Frees the context's collection state (the blend is closed).
void TENG_ResetBlendInput(TENG_Context& c);
