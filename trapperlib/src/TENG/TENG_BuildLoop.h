#pragma once
// The build loop: a page's elements, read one by one from the element
// parser, go to the element input in paint order; elements without an object
// mark are registered as existing traps. While it runs the loop polls for
// cancel and every 30 seconds checks whether the arrangement has become so
// dense that the part-distance limit should be reduced. At the end it builds
// the id index and the side tables.
#include <string>
#include <vector>

class CPDE_Element;
class CPDE_ElementParser;
class TENG_Context;

struct TENG_ComplexityState {
    int kept = 0;
    int given_up = 0;
    double saved_pardlim = 0.0;
    int element_count = 0;
};

struct TENG_ComplexityStats {
    int largest_cluster = 0;  // M
    int cluster = -1;
    int most_arcs = 0;
    int most_arcs_spath = -1;
    double smallest_mean_arc = 10000.0;  // L
    int smallest_mean_spath = -1;
    int smallest_mean_arcs = 0;
    double diagonal = 0.0;  // D
};

// Ids above this end the loop (after the element that carries one).
constexpr int TENG_LastObjectId = 10000000;

// With deferArrangement the objects are entered (their geometry, bounds,
// colours and the id index) but not arranged: no crossings, sides or side
// tables, and no complexity checks, until finish_deferred_build.
// With kept, the elements read go there, and the filled strings whose merged
// outlines only a box would need are listed (lazy_objects), not entered: the
// context then answers boxes only, until a build from the kept elements
// (the second form) makes the whole one. A page with no such string among
// its first 2,000 elements is built whole (nothing is listed, nothing kept).
bool build_loop(CPDE_ElementParser& parser, TENG_Context& c, const std::vector<std::string>& inks,
                bool deferArrangement = false, std::vector<CPDE_Element>* kept = nullptr);
// The same build from elements read before (in their order).
bool build_loop(const std::vector<CPDE_Element>& elements, TENG_Context& c, const std::vector<std::string>& inks,
                bool deferArrangement = false);
// The rest of a build whose arrangement was deferred: the objects arranged
// in their order, the complexity check, the id index and the side tables,
// as the build loop would have left them.
void finish_deferred_build(TENG_Context& c);
void complexity_statistics(TENG_Context& c, TENG_ComplexityStats& s);
// The decision of the check: M >= 500 and (M >= 1000 or D >= 10 or L <= 0.06),
// and pardlim not reduced yet.
bool very_complex(const TENG_ComplexityStats& s, double pardlim, double baseLimit);
void complexity_check(TENG_Context& c, TENG_ComplexityState& state, double seconds, int elementCount);
