#pragma once
// The engine context: the whole state of the trap engine for one page. Its
// first part is laid out like a spath set (the final outlines of all inserted
// objects); then the objects in paint order with their tints, the planar
// arrangement of arcs with its side values, the net, and the bookkeeping of
// probes and rebuilds. Records refer to one another by index only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "TENG/TENG_BmpBailOut.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_GlyphCache.h"
#include "TENG/TENG_ImageRecord.h"
#include "TENG/TENG_Net.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/TENG_TrapIds.h"
#include "GLOB/GLOB_Doc.h"
#include "TPDF/TPDF_EngineRecords.h"


// Spath record of the context: the spath head followed by the arc-ring header.
struct TENG_CtxSpath {
    std::int32_t nsegs;
    std::int32_t first_seg;
    std::int16_t open;
    std::int16_t mark;
    std::int32_t first_arc;
    std::int32_t last_arc;
    std::int32_t arc_count;
    std::int32_t covered_count;
    std::int32_t index_slot;
    std::int32_t owner;
    std::int32_t one_sided;
};

struct TENG_Arc {
    std::int32_t id;
    std::int32_t spath;
    std::int32_t segment;
    std::uint16_t npieces;
    std::uint16_t piece;
    double t;
    double x, y;
    std::int32_t xp;
    std::int32_t rr;
    std::int32_t ll;
    std::int8_t ref;
    std::int16_t incl;
    std::int16_t spec;
    std::int8_t par;
    std::int8_t orig;
    std::int8_t covered;
    std::int16_t mark;
    std::int32_t next;
    std::int32_t prev;
    std::int32_t index;
};

// A run of arcs of one spath's ring: from first_arc up to end_arc (the arc
// after the run; equal to first_arc: the whole ring).
struct TENG_ArcRun {
    int spath;
    int first_arc;
    int end_arc;
};

// The element descriptor every object carries from its input.
struct TENG_Descriptor {
    std::int32_t words[8];
};

struct TENG_Object {
    std::int32_t id;
    std::int32_t type;
    std::int32_t flags;
    std::int32_t desc[6];
    std::int32_t z;
    std::int32_t spath_count;
    std::int32_t first_spath;
    std::int32_t tint_index;
    std::int32_t visit_stamp;
    std::int32_t image;
    std::int16_t mark;
    TENG_FBox bounds;
};

struct TENG_Stacked {
    std::int32_t base;
    std::int32_t first;
    std::int32_t count;
};

struct TENG_CrossPoint {
    std::int32_t spath_a, spath_b;
    std::int32_t id_a, id_b;
    std::int32_t arc_a, arc_b;
    std::int32_t kind;
    std::int32_t cluster;
};

// Changes to the crossing records that the records-by-arc index has not
// caught up with yet. Records from `fresh_from` on are entered afresh when
// it does (they were appended, or taken away and perhaps appended again);
// `repointed` lists records below that whose arcs changed since. When the
// list would grow past the records themselves it is dropped and `all` set:
// the index then compares every record instead.
struct TENG_RecordChanges {
    std::vector<std::int32_t> repointed;
    std::int32_t fresh_from = 0;
    bool all = false;
};

struct TENG_SideTableEntry {
    std::int32_t arc, rr, ll;
};

// Per-ink description of the page.
struct TENG_InkRecord {
    double darkness;
    std::int32_t colorant_type;
    std::int32_t index;
    std::int32_t flags;  // 0: the ink takes no part in trapping
};

constexpr std::int32_t TENG_StackedBase = -2000000000;
inline bool TENG_IsStacked(std::int32_t v) { return v <= TENG_StackedBase; }
inline bool TENG_IsComposite(std::int32_t v) { return v < 0 && v > TENG_StackedBase; }
inline std::int32_t TENG_StackedIndex(std::int32_t v) { return -(v - TENG_StackedBase); }
inline std::int32_t TENG_StackedValue(std::int32_t j) { return TENG_StackedBase - j; }

// All arcs in one chunked array; indices stay stable as it grows.
class TENG_ArcStore {
public:
    explicit TENG_ArcStore(int shift = 15) { Make(shift); }
    void Make(int shift);
    void Clear();
    int NewArc();
    TENG_Arc& operator[](int i) {
        return m_chunks[static_cast<std::size_t>(i >> m_shift)][static_cast<std::size_t>(i & m_mask)];
    }
    const TENG_Arc& operator[](int i) const {
        return m_chunks[static_cast<std::size_t>(i >> m_shift)][static_cast<std::size_t>(i & m_mask)];
    }
    int Count() const { return m_count; }

    void BeginCheckpoint(int capacity);
    void SaveArc(int i);
    void Rollback();
    int LogCount() const { return m_logOpen ? m_log.count : 0; }
    void ChangedArcs(int* checkpointCount, int* buffer, int* n) const;
    bool CheckpointOpen() const { return m_logOpen; }
    void CloseCheckpoint() { m_logOpen = false; }

private:
    int m_shift = 15;
    int m_mask = (1 << 15) - 1;
    int m_count = 0;
    std::vector<std::unique_ptr<TENG_Arc[]>> m_chunks;
    int m_checkpoint = 0;
    bool m_logOpen = false;
    TENG_GVec m_log;
};

class TENG_Context : public TENG_Geometry {
public:
    // The new context's engine state starts as a copy of the one in force on
    // this thread (no cancel callback) and is bound to this thread while the
    // context lives; destroy a context on the thread that made it.
    TENG_Context();
    ~TENG_Context() override;

    // The engine state of the calls on this context (TENG_CallScope binds it).
    TENG_EngineState engine;

    double& CoordTol() { return dot_len; }
    double CoordTol() const { return dot_len; }
    TENG_CtxSpath& CSpath(int i) { return spaths.At<TENG_CtxSpath>(i); }
    const TENG_CtxSpath& CSpath(int i) const { return spaths.At<TENG_CtxSpath>(i); }
    TENG_Object& Obj(int i) { return objects.At<TENG_Object>(i); }
    const TENG_Object& Obj(int i) const { return objects.At<TENG_Object>(i); }
    std::int32_t* Composite(int k) {
        return composites.Data<std::int32_t>() + static_cast<std::ptrdiff_t>(k) * InkStride();
    }
    float* Tints(int k) { return tints.Data<float>() + static_cast<std::ptrdiff_t>(k) * InkStride(); }
    std::ptrdiff_t InkStride() const { return ink_count > 0 ? ink_count : 1; }
    TENG_Stacked& Stacked(int j) { return stacked.At<TENG_Stacked>(j); }
    std::int32_t& Member(int i) { return members.At<std::int32_t>(i); }
    TENG_CrossPoint& XPoint(int i) { return crossing_points.At<TENG_CrossPoint>(i); }
    const TENG_CrossPoint& XPoint(int i) const { return crossing_points.At<TENG_CrossPoint>(i); }

    double pardlim = 0.03;
    std::int32_t ink_count = 0;
    std::vector<TENG_InkRecord> inks;
    std::int32_t excluded_inks = 0;  // some ink takes no part in trapping
    double image_resolution = 100.0;
    std::int32_t has_transparent_ink = 0;
    TENG_GVec objects;
    TENG_GVec composites;
    TENG_GVec stacked;
    TENG_GVec members;
    TENG_ArcStore arcs;
    TENG_GVec crossing_points;
    TENG_RecordChanges record_changes;
    TENG_GVec tints;
    TENG_GVec side_table;
    TENG_Net net;
    TENG_TrapIds trap_ids;
    std::vector<std::map<double, int>> position_indexes;
    std::int32_t side_tables_built = 0;
    std::int32_t special_count = 0;  // objects with flags & 0xfa0
    // The largest id and paint position among objects 1 .. largest_for_count - 1
    // (-1: not found yet). Every band's probe object goes above all objects, so
    // they are kept rather than looked for over all objects again; an object
    // entered at an index below largest_for_count makes them stale.
    std::int32_t largest_for_count = -1;
    std::int32_t largest_id = 0;
    std::int32_t largest_z = 0;
    std::int32_t blend_state = 0;
    std::int32_t mark_counter = 0;
    std::vector<std::int32_t> id_index;
    // Composite classes and look-alike groups.
    std::vector<std::int32_t> composite_class;
    std::vector<std::int32_t> class_rep;
    std::int32_t class_count = 0;
    std::int32_t class_composite_count = -1;
    std::int32_t class_object_count = 0;
    std::vector<std::int32_t> lookalike;
    std::vector<std::vector<std::int32_t>> group_members;
    std::int32_t reboot_target = 0;
    TENG_BmpBailOut bailout;
    // Probe mode of the trap decisions.
    std::int32_t probe_limit = 0;
    std::int32_t probe_refs = 0;
    std::int32_t probe_objects[3] = {0, 0, 0};
    std::int32_t probe_inside = 100000000;
    std::int32_t probe_outside = 99999999;
    TENG_GVec saved_headers;
    std::int32_t saved_counts[5] = {0, 0, 0, 0, 0};
    std::int32_t probe_saved[4] = {0, 0, 0, 0};
    double page_box[4] = {0, 0, 0, 0};  // enlarged: x0, y0, x1, y1
    std::int32_t pass_stamp = 0;
    // The segments seen in one pass of the arrangement.
    TENG_SeenSet seen;
    // The net cells visited by the last intersection pass, sorted at its end.
    TENG_CellList pass_cells;
    std::int32_t covered_arcs = 0;
    std::int32_t covered_rings = 0;
    std::int32_t debug_value = -1;
    std::int32_t input_flag = 0;
    // Set while a build enters objects without arranging them; the objects
    // from arrange_from on wait for their arrangement (0: none waits), and
    // pending_presence tells for each whether it was entered with an ink
    // presence (its side value is a composite then).
    std::int32_t defer_arrangement = 0;
    std::int32_t arrange_from = 0;
    std::vector<unsigned char> pending_presence;
    // Set while a build leaves the outlines of strings out where only their
    // boxes are asked for (a list of a view nobody looks at): a filled string
    // whose clip is one axis rectangle and whose outline would lie well
    // inside it (copied whole) is listed in lazy_objects instead of being
    // entered, before the object entered next (index before), with the box
    // of its outline (exact: its glyphs stand apart) or, when its glyphs'
    // boxes meet, a box that holds the box its merged outline would have.
    // Such a context answers boxes only; everything else needs the whole
    // build.
    std::int32_t lazy_outlines = 0;
    struct LazyObject {
        std::int32_t before;
        std::int32_t id;
        TENG_Box box;
        bool exact;
    };
    std::vector<LazyObject> lazy_objects;
    // The page's inks as the display list set them up, and the document of
    // the page's resources.
    TENG_InkSetup ink_setup;
    GLOB_Doc scratch_doc;
    // Clusters of crossing points.
    TENG_GVec clusters;
    TENG_GVec cluster_nodes;
    std::int32_t cluster_cursor = -1;
    std::int32_t cluster_journal = 0;
    // Glyph outlines of the text input, kept for the page.
    TENG_GlyphCache glyphs;
    // Border value cache.
    std::map<TPDF_BoundaryID, std::pair<int, int>> border_cache;
    TENG_GVec border_vectors;
    // Processor cores of images, masks and shadings, one record per distinct
    // content, and each such object's placement of its record.
    std::vector<TENG_ImageRecord> image_records;
    std::vector<TENG_ImagePlacement> image_placements;
    // Stamps of the segments a painting pass has taken as candidates (a tick per pass).
    std::vector<unsigned> paint_seg_stamps;
    unsigned paint_seg_tick = 0;
    // Lists of the point queries' ray walk through the net, and its segment stamps.
    std::vector<TENG_BandCrossing> query_hits, query_candidates;
    std::vector<unsigned> query_seg_stamps;
    unsigned query_seg_stamp = 0;
    // Stamps of the net cells an outline's cells were collected from (a tick per outline).
    std::vector<std::uint32_t> outline_cell_stamps;
    std::uint32_t outline_cell_tick = 0;

private:
    TENG_EngineBinding m_engineBinding;
};

// One engine call on a context: the context's engine state bound to the
// thread and the callback its current one for the scope's lifetime, so that
// calls on different contexts may run side by side on different threads.
class TENG_CallScope {
public:
    TENG_CallScope(TENG_Context& c, GNRC_CancelCallback* cancel) : m_binding(c.engine), m_cancel(c.engine, cancel) {}

private:
    TENG_EngineBinding m_binding;
    TENG_CancelScope m_cancel;
};

// Set-up and tear-down.
void init_context(TENG_Context& c);
// The first sizes of the context's tables (arcs: 1 << arc_shift per block).
struct TENG_Capacities {
    int objects;
    int spaths;
    int segs;
    int lines;
    int cubics;
    int crossings;
    int ends;
    int arc_shift;
    int cross_points;
    int cells;
    int images;
};
// The page's tolerances: the base limit (the context's tolerance), and the
// same-side and opposite-side factors of the crossing detection.
struct TENG_PageTolerances {
    double base_limit;
    double same_side;
    double opposite_side;
};
// The page's box and the size of its grid's cells.
struct TENG_PageGrid {
    double x0, y0, x1, y1;
    double cell_width, cell_height;
};
void set_capacities(TENG_Context& c, const TENG_Capacities& capacities);
void set_page_box(TENG_Context& c, int inks, const TENG_PageTolerances& tolerances, const TENG_PageGrid& grid);
void free_context(TENG_Context& c);
// Zeroes the marks of every arc, spath and object.
void clear_marks(TENG_Context& c);
// The next 16-bit mark stamp (marks cleared when it would pass 65530).
int next_mark(TENG_Context& c);
// Sets up a work set of the engine's passes with the context's geometry settings
// (tolerances, coordinate tolerance, page extent).
void prepare_work_set(TENG_SpathSet& s, const TENG_Context& c);

// Crossing records. Every change of a record's arcs after it was appended
// goes through these, so that the records-by-arc index visits only the
// records that changed.
// Points side 0 (a) or 1 (b) of the record at the arc with the given id.
void repoint_crossing_record(TENG_Context& c, int rec, int side, int id, int arc);
// The record was overwritten as a whole (restored by an undo).
void crossing_record_restored(TENG_Context& c, int rec);
// The records from `count` on were taken away (an undone probe, a reset).
void crossing_records_cut_back(TENG_Context& c, int count);

// Object ids.
// True when k is the index of an object (index 0 is not used).
inline bool is_object_index(const TENG_Context& c, int k) { return k > 0 && k < c.objects.count; }
int object_index_of(const TENG_Context& c, int id);
bool ids_to_indices(const TENG_Context& c, int n, const int* ids, int* out);
void indices_to_ids(const TENG_Context& c, int n, const int* indices, int* out);
void build_id_index(TENG_Context& c);
// The largest external id the id index accepts.
constexpr int TENG_MaxObjectId = 50000000;

double side_sign(int side);
int side_of_value(double x);
void context_page_box(const TENG_Context& c, double out[4]);

// Rings.
int new_ring(TENG_Context& c, int spath, int value);
TENG_Point spath_start_point(const TENG_Context& c, int spath);
