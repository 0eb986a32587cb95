#pragma once
// The set-up of an engine context from a page box and the page's inks, the
// update of a built context when the inks change, and the object queries of
// the display list: properties of one object, objects matching a
// description, switching overprint on objects, and the object at a point.
#include <memory>
#include <vector>

#include "TENG/TENG_Context.h"
#include "TENG/TENG_InkValue.h"

class CPDE_Element;
class CPDE_ElementParser;
class GRPH_Path;
class TPDF_ObjectProperties;

// sqrt(area / 750,000) of the page box {x0, y0, x1, y1}, limited to [1, 4]
// (1 when not a number).
double page_factor(const double box[4]);
// Copies the ink setup into the context (names, spaces, values, ink
// records, Transparent flag); keeps the objects.
void copy_ink_setup(TENG_Context& c, const TENG_InkSetup& setup);
// Makes and fills a new context; it is handed out through `out` before the
// build loop runs, so that a caller that catches an exception still owns it.
// The callback is the current cancel callback of the build. With
// deferArrangement the objects wait for finish_deferred_build.
// With kept, the build keeps its elements there and leaves the strings'
// merged outlines lazy (build_loop); the second form builds from such
// elements.
void setup_context(const double pageBox[4], const TENG_InkSetup& setup, CPDE_ElementParser& parser,
                   std::unique_ptr<TENG_Context>& out, GNRC_CancelCallback* cancel, bool deferArrangement = false,
                   std::vector<CPDE_Element>* kept = nullptr);
void setup_context(const double pageBox[4], const TENG_InkSetup& setup, const std::vector<CPDE_Element>& elements,
                   std::unique_ptr<TENG_Context>& out, GNRC_CancelCallback* cancel, bool deferArrangement = false);
// A built context takes a new ink setup; object flags 0x20 and the
// look-alike groups are redone when the set of Transparent inks changed.
void update_ink_setup(TENG_Context& c, const TENG_InkSetup& setup);

// Element type code of an object (0..12 without the 1, 2 and 12 that the
// object description derives from flags).
int object_element_code(const TENG_Object& o);
bool TENG_ObjectProperties(TENG_Context& c, int id, int& code, bool& hasColour, TENG_ColourEntries& colour,
                           int& stroked, int& text, int& transparentOnly);
void query_objects(TENG_Context& c, const TPDF_ObjectProperties& d, std::vector<int>& out);
void query_objects_like(TENG_Context& c, bool matchColour, bool matchType, bool matchOverprint, bool keepTransparent,
                        const TPDF_ObjectProperties& d, std::vector<int>& out);
void flag_objects(TENG_Context& c, const std::vector<int>& ids, bool on);
int object_count(const TENG_Context& c);
int object_id_at(const TENG_Context& c, int index);
// True when the point query succeeded; id 0 for paper.
bool object_at_point(TENG_Context& c, double x, double y, int& id);
// Removes ids of objects that paint only Transparent inks and ids that name no object.
void drop_unselectable_ids(TENG_Context& c, std::vector<int>& ids);
