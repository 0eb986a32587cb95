#pragma once
// The public interface of the engine: the one engine context of the process
// (a second one is refused while the first exists), the nine object classes
// that clients show and filter by, and the description of one object.
#include <bitset>
#include <vector>

#include "TENG/TENG_Context.h"

class CPDE_Element;
class CPDE_ElementParser;
class GNRC_CancelCallback;
class TPDF_ObjectProperties;

// Builds and registers the context of a page (1227005 "An initialized
// display list already exists." while one is registered). The callback is
// the current cancel callback for the call. With deferArrangement the
// objects are entered but wait for finish_deferred_build to be arranged.
// With kept, the build keeps the elements it read there and leaves the
// merged outlines of strings that only a box would need out (the context
// answers boxes only); the second form builds the whole context from them.
TENG_Context* TENG_CreateDisplayList(const double pageBox[4], const TENG_InkSetup& setup, CPDE_ElementParser& parser,
                                     GNRC_CancelCallback* cancel, bool deferArrangement = false,
                                     std::vector<CPDE_Element>* kept = nullptr);
TENG_Context* TENG_CreateDisplayList(const double pageBox[4], const TENG_InkSetup& setup,
                                     const std::vector<CPDE_Element>& elements, GNRC_CancelCallback* cancel,
                                     bool deferArrangement = false);
// None: nothing; the registered context: freed; anything else: 1227001
// "Invalid display list.".
void TENG_DestroyDisplayList(TENG_Context* context);
// The registered context, or none.
TENG_Context* TENG_RegisteredContext();

int object_class_of(const TENG_Object& o);
void object_classes_present(TENG_Context& c, int n, std::bitset<9>& out);
void list_trappable_objects(TENG_Context& c, std::vector<int>& out);
void object_description(TENG_Context& c, int id, TPDF_ObjectProperties& out);
// The element the debug script reader draws; empty while no script is read.
void object_path_element(TENG_Context& c, int value, CPDE_Element& out);
