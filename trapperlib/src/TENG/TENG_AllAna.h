#pragma once
// The arrangement of all object outlines in paint order: walking arc rings,
// cutting them and setting their sides ("modarc"), inserting and painting an
// object, rebuilding, the order of crossing ends, clusters of crossing points
// and the probes of the trap decisions.
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_Sides.h"

class TENG_SpathSet;

// Walking arcs (all take the spath whose ring is walked).
int current_arc(const TENG_Context& c, int spath);
int first_arc(const TENG_Context& c, int spath, int mode);
int next_arc(const TENG_Context& c, int spath, int arc);
int next_arc_skip(const TENG_Context& c, int spath, int arc, int mode);
int prev_arc(const TENG_Context& c, int spath, int arc);
int prev_arc_skip(const TENG_Context& c, int spath, int arc, int mode);
int arc_index_by_id(const TENG_Context& c, int spath, int id, int start);
int main_object_of(const TENG_Context& c, int object);
void object_group_of(const TENG_Context& c, int object, int& size, const int*& list);

// Positions of arcs.
TENG_Position arc_position(const TENG_Arc& a);
int locate(TENG_Context& c, int spath, int seg, TENG_PieceIndex piece, double t, int start);
int locate_free_position(TENG_Context& c, int spath, int seg, TENG_PieceIndex piece, double t, double x, double y,
                         double e);
// Where a break goes on a spath: its position, its point, and the crossing
// point it belongs to (-1: none).
struct TENG_BreakPlace {
    TENG_Position pos;
    TENG_Point xy;
    int xp;
};
int add_break(TENG_Context& c, int spath, int after, const TENG_BreakPlace& place);
void modarc_break(TENG_Context& c, int spath, const TENG_BreakPlace& place, int g, int p, int& id, int& arc);
void modarc_ring(TENG_Context& c, int spath, int kind, int right, int left);
// Length of an arc along its spath.
double arc_length(TENG_Context& c, int arc);

// Inserting objects.

// How the outline of an object is read from its set: the clip operand (the
// set's first nclip spaths) and the object's own spaths, with the flags and
// fill rules (1 nonzero, 2 even-odd) that simplify_path takes for them. Both
// flags -1: the spaths are taken as they are where that is safe (no clip,
// or a rectangle clip well around them).
struct TENG_OutlineRules {
    int clip_flag;
    int own_flag;
    int clip_rule;
    int own_rule;
};
// An object inserted into the arrangement: its id, its descriptor, its paint
// position, its tints (one per page ink; none: not known yet) and which inks
// it paints (none: every ink of the tints).
struct TENG_NewObject {
    int id;
    const TENG_Descriptor& desc;
    int z;
    const float* tints;
    const unsigned char* presence;
    // The box (spaths_bounds with hulls) of the set's own spaths, when the
    // caller has it already; read instead of working it out again.
    const TENG_Box* own_bounds = nullptr;
};
// The object an input step makes: its id, its paint position (moved on past
// what the step inserts), and where the step writes its tints (one per page
// ink) and which inks it paints.
struct TENG_ObjectInput {
    int id;
    int& z;
    float* tints;
    unsigned char* presence;
};
void insert_object(TENG_SpathSet& set, TENG_Context& c, const TENG_OutlineRules& rules, const TENG_NewObject& object);
// The box within which insert_object with both flags -1 copies a set's own
// spaths as they are: the set's clip operand when it is one axis rectangle,
// less the margin of its tolerances; false when the clip is no such rectangle.
bool copied_whole_within(const TENG_SpathSet& set, TENG_Box& inner);
void set_object_tints(TENG_Context& c, int object, int n, const float* tints, const unsigned char* presence);
// Earlier spaths without crossings whose start lies in the object's cells (its outline cells, and
// the cells between two of them in a row) and inside the object get v on both sides; the excluded
// spaths were settled by the crossings.
void cover_cells(TENG_Context& c, int object, int v, int firstSpath, const TENG_CellList& cells, const int* excluded,
                 int n);
// Runs one object's step of a build. A broken invariant met in its geometry
// (a FATAL trace, or the analysis giving up) fails that object only: the
// trace says so and the answer is false. Other errors go on up.
template <class Step>
bool teng_object_step(int id, Step&& step) {
    try {
        step();
        return true;
    } catch (const GLIB_FatalException&) {
    } catch (const GLIB_Exception& ex) {
        if (ex.GetCode() != 1227001) throw;
    }
    GLIB_TRACE(GLIB_TRACE_ERROR, "ELEMENT OF OBJECT " << id << " FAILED AND WAS LEFT OUT");
    return false;
}
// Puts the objects entered while the arrangement was deferred into the
// arrangement, in their order, each as insert_object would have right after
// its entry; an object whose geometry breaks an invariant stays out of it (as
// a failed element of the build loop). The count of objects taken.
int arrange_pending(TENG_Context& c);
int reboot_allgeo(TENG_Context& c, int last, int buildSideTables);
// A short bridge where a new contour runs along an earlier one and their breaks differ: a crossing
// point ending the stretch at the given places on spaths b and c, and one starting the next
// stretch 10 x the coordinate tolerance further on (on c backwards when the two run opposite
// ways, same 0). Out: the arc on b after the bridge, and on c the arc after it (same) or the one
// starting at the first crossing point; short arcs are passed over.
// One end of a bridge: the spath, the place on it and its point.
struct TENG_BridgeEnd {
    int spath;
    TENG_Position pos;
    TENG_Point xy;
};
void genbtb(TENG_Context& c, const TENG_BridgeEnd& endB, const TENG_BridgeEnd& endC, int same, int& outB, int& outC);
// Settles the arcs of object d's spaths that painting left pending (new arcs along an earlier
// outline that no coincident earlier arc could give its sides); true when none stays pending.
bool resolve_pending(TENG_Context& c, int d);
void ordnung_muss_sein_zwei(TENG_Context& c, double limit, double tol);

// Ink presence switches.
void set_ink_presence(TENG_Context& c, int object, int& changed);
void clear_ink_presence(TENG_Context& c, int object, int& changed);

// A probe of the trap decisions: insertions between begin and end are temporary; the arcs they
// changed are listed by the arc store's checkpoint (ChangedArcs) until the end rolls them back.
void probe_begin(TENG_Context& c, const int* listed, int n);
void probe_end(TENG_Context& c);

// Counts snapshot and saved ring headers of probes.
void save_counts(TENG_Context& c);
void restore_counts(TENG_Context& c);
void ring_header_save(TENG_Context& c, int spath);
void ring_headers_restore(TENG_Context& c);

// Clusters of crossing points.
void cluster_join(TENG_Context& c, int i, int j);
void cluster_add(TENG_Context& c, int cluster, int i);
void cluster_merge(TENG_Context& c, int a, int b);
// Marks the short arcs between the breaks of the two records' clusters (incl 1, or -1 when not
// short); the cluster both already share, else 0.
int cluster_evaluate(TENG_Context& c, int i, int j, double limit);
bool same_cluster(const TENG_Context& c, int a, int b);
bool cluster_tag_is(const TENG_Context& c, int cluster, int value);
void cluster_set_tag(TENG_Context& c, int cluster, int value);
// The journal of a probe: every cluster change after the checkpoint is undone by the rollback.
void clusters_checkpoint(TENG_Context& c);
void clusters_rollback(TENG_Context& c);
int cluster_size(const TENG_Context& c, int cluster);
int bucket_first(TENG_Context& c, int cluster);
int bucket_next(TENG_Context& c);
void clusters_reset(TENG_Context& c);

// Border value cache.
void border_cache_store(TENG_Context& c, int a, int b, const float* first, const float* second);
int border_cache_lookup(TENG_Context& c, int a, int b, float* first, float* second);
