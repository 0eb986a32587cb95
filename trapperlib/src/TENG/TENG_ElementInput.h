#pragma once
// Element input: a page-content element that carries an object id becomes
// one object of the arrangement. Its outline (paths, text through glyph
// outlines, special form XObjects) is clipped by the element's clip paths and
// the page and simplified; its colour becomes one tint per page ink; the
// object is inserted in paint order. Also the clip input, the text input and
// the input of existing trap elements.
#include <optional>
#include <string>
#include <vector>

#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_Stroke.h"

class CPDE_Element;
class CPDF_GraphicsState;
class CPDF_Path;
class CPDF_PathList;
class GRPH_Matrix;
class TENG_Context;
struct TENG_ObjectInput;

// The element an input step takes: the element itself and, for a held-back
// trap element, the element that supplies its paint (its colours, or the
// image of a mask; none otherwise).
struct TENG_InputElements {
    const CPDE_Element& element;
    const CPDE_Element* paint;
};

// 1 entered or nothing visible, 0 not entered. The inks are the page's, O
// and K the input's two outline sets.
int input_element(const TENG_InputElements& elements, TENG_Context& c, const TENG_ObjectInput& object,
                  const std::vector<std::string>& inks, TENG_SpathSet& O, TENG_SpathSet& K);
void init_work_sets(TENG_Context& c, const TENG_SpathSet& K, TENG_WorkSets& out);
int input_special_form(const CPDE_Element& E, const GRPH_Matrix& ctm, TENG_SpathSet& O, TENG_Context& c, int id,
                       int& z);
// The path of a path element (shared) and its stroked and filled answers.
void path_element_paint(const CPDE_Element& e, CPDF_Path& path, int& stroked, int& filled);

// Clip input: the first n clip paths as one simple region in R (R.nclip =
// its spath count; empty R: nothing visible). 0 on failure.
int simplify_clip(const CPDF_PathList& clips, int n, TENG_SpathSet& R, TENG_SpathSet& W);
// The clip operand of A (or none) cut to the page box {x0, y0, x1, y1} as
// B's clip operand; 0 when nothing is visible or the cut failed.
int clip_to_page(TENG_SpathSet& A, const double box[4], TENG_SpathSet& B);

// Text input.
void text_string_info(const CPDE_Element& e, const CPDF_GraphicsState& gs, int& stroked, int& filled, double& size);
int texttopath(const CPDE_Element& e, CPDF_Path& path);
// When the string's outline is its glyphs' outlines as they are (no two
// glyph boxes meet) and ownBounds is given, *ownBounds is their box (as
// spaths_bounds with hulls gives it for the spaths added to R); else it is
// left empty.
// A string may leave its outline out (R gets none of its own spaths) when
// the box its outline would have lies within `within`: *box is then, for
// glyphs that stand apart, their box (the outline's box: *exact true), and
// for glyphs whose boxes meet, their box grown by the tolerance that holds
// the merged outline's box (*exact false); else *box is left empty.
struct TENG_LazyMerge {
    TENG_Box within;
    std::optional<TENG_Box>* box;
    bool* exact;
};
int texttosimpath(const CPDE_Element& e, TENG_Context& c, double dropThreshold, TENG_SpathSet& R, TENG_SpathSet& A,
                  TENG_SpathSet& W, std::optional<TENG_Box>* ownBounds = nullptr, const TENG_LazyMerge* lazy = nullptr);
// ranges: pairs (first spath, last spath) of the glyphs, n pairs. When no
// two boxes meet and all is given, *all is the union of the boxes (the box
// of the ranges' spaths, as spaths_bounds with hulls gives it).
bool glyph_boxes_overlap(const TENG_Geometry& set, const int* ranges, int n, double margin, TENG_Box* all = nullptr);

// The area an existing trap element covers, as simple spaths in R.
int input_trap_element(const CPDE_Element& E, TENG_SpathSet& R, TENG_SpathSet& W);
