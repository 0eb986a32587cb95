/*
 * Sets up, empties and queries the engine context, and implements the arc store with its
 * checkpoint and rollback. Construction sets defaults; set_capacities and set_page_box then size
 * the tables, the latter also those whose entry size depends on the ink count. Objects, lines,
 * cubics and composites keep entry 0 as a reserved one, so real entries start at 1. Changes to
 * crossing records are noted in a list that gives way to a single flag when it grows too long, and
 * the id index translates between object ids and table positions.
 */
#include "TENG/TENG_Context.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_TraceSources.h"

namespace {
constexpr int kMaxBytes = 1000000;
}  // namespace

// ---- arc store ----

void TENG_ArcStore::Make(int shift) {
    // A chunk holds 2^shift arcs, from 16 up to about 16.8 million. With shift 15, arc 40000 lies
    // in chunk 1 (40000 >> 15) at slot 7232 (40000 & 32767).
    m_shift = std::clamp(shift, 4, 24);
    m_mask = (1 << m_shift) - 1;
    m_chunks.clear();
    m_chunks.reserve(100);
    m_count = 0;
    m_logOpen = false;
}

void TENG_ArcStore::Clear() {
    // The first chunk is kept so that refilling the store starts without an allocation.
    m_chunks.resize(std::min<std::size_t>(m_chunks.size(), 1));
    m_count = 0;
    m_logOpen = false;
    if (m_log.HasStorage()) m_log.count = 0;
}

// Returns the index of a zeroed arc. The store grows by whole chunks and never moves existing
// ones, so references to earlier arcs stay valid.
int TENG_ArcStore::NewArc() {
    const int i = m_count;
    const std::size_t chunk = static_cast<std::size_t>(i >> m_shift);
    if (chunk >= m_chunks.size()) {
        // Every arc is set when it is handed out, so the chunk is not cleared beforehand.
        TENG_Arc* block = new (std::nothrow) TENG_Arc[static_cast<std::size_t>(1) << m_shift];
        if (!block) throw GLIB_BadAllocException(static_cast<unsigned>((1u << m_shift) * sizeof(TENG_Arc)), TENG_kTraceSourceAllAna, __LINE__);
        m_chunks.emplace_back(block);
    }
    ++m_count;
    TENG_Arc& a = (*this)[i];
    // After Clear or Rollback the slot may still hold an old arc, so the zeroing is needed for
    // reused chunks too.
    std::memset(&a, 0, sizeof a);
    a.index = i;
    return i;
}

// Checkpoints do not nest: a second call empties the log and moves the mark, after which the first
// state can no longer be restored. Each log entry is a 4-byte arc index followed by a copy of the
// arc.
void TENG_ArcStore::BeginCheckpoint(int capacity) {
    m_checkpoint = m_count;
    const int entry = static_cast<int>(sizeof(TENG_Arc)) + 4;
    if (!m_log.HasStorage() || m_log.InitialCount() != capacity || m_log.ElementSize() != entry)
        m_log.Reinit(entry, std::max(capacity, 1), 1, 0);
    m_log.count = 0;
    m_logOpen = true;
}

// Must be called before the arc is changed, since it copies the present contents. With a
// checkpoint at 100 arcs, arc 40 is logged but arc 120 is not, because Rollback drops it anyway.
void TENG_ArcStore::SaveArc(int i) {
    if (!m_logOpen || i >= m_checkpoint || i >= m_count || i < 0) return;
    unsigned char* rec = static_cast<unsigned char*>(m_log.AppendRaw());
    const std::int32_t idx = i;
    std::memcpy(rec, &idx, 4);
    std::memcpy(rec + 4, &(*this)[i], sizeof(TENG_Arc));
}

void TENG_ArcStore::Rollback() {
    if (!m_logOpen) return;
    // Going backwards writes the oldest copy last, so an arc saved several times ends up as it was
    // at the checkpoint.
    for (int r = m_log.count - 1; r >= 0; --r) {
        const unsigned char* rec = static_cast<const unsigned char*>(m_log.EntryRaw(r));
        std::int32_t idx = 0;
        std::memcpy(&idx, rec, 4);
        std::memcpy(&(*this)[idx], rec + 4, sizeof(TENG_Arc));
    }
    m_count = m_checkpoint;
    m_log.count = 0;
    m_logOpen = false;
}

// The buffer needs room for every log entry, repeats included, because duplicates are removed only
// after copying. Entries 7, 3, 7 come out as 3, 7 with n = 2.
void TENG_ArcStore::ChangedArcs(int* checkpointCount, int* buffer, int* n) const {
    *checkpointCount = m_checkpoint;
    *n = 0;
    if (!m_logOpen) return;
    for (int r = 0; r < m_log.count; ++r) {
        std::int32_t idx = 0;
        std::memcpy(&idx, const_cast<TENG_GVec&>(m_log).EntryRaw(r), 4);
        buffer[r] = idx;
    }
    std::sort(buffer, buffer + m_log.count);
    *n = static_cast<int>(std::unique(buffer, buffer + m_log.count) - buffer);
}

// ---- context ----

namespace {
// A new context inherits the settings of the engine state in force, but not its cancel hook.
TENG_EngineState StateForNewContext() {
    TENG_EngineState state = TENG_Engine();
    state.cancel = nullptr;
    return state;
}
}  // namespace

TENG_Context::TENG_Context() : engine(StateForNewContext()), m_engineBinding(engine) { init_context(*this); }

TENG_Context::~TENG_Context() = default;

void init_context(TENG_Context& c) {
    c.tol = 0.03;
    c.dot_len = 0;
    c.labelling_fallback = 0;
    c.same_side_tol = -1.0;
    c.opposite_side_tol = -1.0;
    c.nspaths = 0;
    c.probe_inside = 100000000;
    c.probe_outside = 99999999;
    c.reboot_target = 0;
    c.class_composite_count = -1;
    c.record_changes = TENG_RecordChanges();
}

void set_capacities(TENG_Context& c, const TENG_Capacities& capacities) {
    const int objects = capacities.objects, spaths = capacities.spaths, segs = capacities.segs;
    const int lines = capacities.lines, cubics = capacities.cubics, crossings = capacities.crossings;
    const int ends = capacities.ends, arcShift = capacities.arc_shift, crossPoints = capacities.cross_points;
    c.objects.Reinit(static_cast<int>(sizeof(TENG_Object)), objects, 1, kMaxBytes);
    // Counting starts at 1 so that index 0 can mean no object; the id lookups below treat only
    // positive indices as found.
    c.objects.count = 1;
    std::memset(c.objects.EntryRaw(0), 0, sizeof(TENG_Object));
    c.spaths.Reinit(static_cast<int>(sizeof(TENG_CtxSpath)), spaths, 1, kMaxBytes);
    c.segs.Reinit(static_cast<int>(sizeof(TENG_Segment)), segs, 1, kMaxBytes);
    c.lines.Reinit(static_cast<int>(sizeof(TENG_LinePart)), lines, 1, kMaxBytes);
    c.lines.count = 1;
    c.cubics.Reinit(static_cast<int>(sizeof(TENG_CubicPart)), cubics, 1, kMaxBytes);
    c.cubics.count = 1;
    c.crossings.Reinit(static_cast<int>(sizeof(TENG_Crossing)), crossings, 1, kMaxBytes);
    c.ends.Reinit(static_cast<int>(sizeof(TENG_CrossingEnd)), ends, 1, kMaxBytes);
    c.arcs.Make(arcShift);
    c.crossing_points.Reinit(static_cast<int>(sizeof(TENG_CrossPoint)), crossPoints, 1, kMaxBytes);
    // With the crossing points emptied, every record made from now on counts as fresh and needs no
    // change note.
    crossing_records_cut_back(c, 0);
    c.clusters.Reinit(16, 2000, 1, kMaxBytes);
    c.cluster_nodes.Reinit(8, 5000, 1, kMaxBytes);
    c.saved_headers.Reinit(static_cast<int>(sizeof(std::int32_t) + sizeof(TENG_CtxSpath)), 100, 1, kMaxBytes);
    c.nspaths = 0;
}

void set_page_box(TENG_Context& c, int inks, const TENG_PageTolerances& tolerances, const TENG_PageGrid& grid) {
    const double baseLimit = tolerances.base_limit, sameSide = tolerances.same_side;
    const double oppositeSide = tolerances.opposite_side;
    const double x0 = grid.x0, y0 = grid.y0, x1 = grid.x1, y1 = grid.y1;
    const double cellW = grid.cell_width, cellH = grid.cell_height;
    c.tol = baseLimit;
    c.pardlim = baseLimit;
    c.nspaths = 0;
    c.covered_arcs = c.covered_rings = 0;
    c.ink_count = std::max(inks, 0);
    c.same_side_tol = sameSide;
    c.opposite_side_tol = oppositeSide;
    const double big = std::max({std::fabs(x0), std::fabs(y0), std::fabs(x1), std::fabs(y1), x1 - x0, y1 - y0});
    // The coordinate tolerance scales with the largest coordinate or side of the page: a page from
    // 0, 0 to 612, 792 gives 7.92e-11.
    c.CoordTol() = 1e-13 * big;
    // The context's own state, and the one in force on this thread for the
    // calls on work sets that follow.
    c.engine.coordinateTolerance = c.CoordTol();
    TENG_Engine().coordinateTolerance = c.CoordTol();
    c.page_box[0] = x0;
    c.page_box[1] = y0;
    c.page_box[2] = x1;
    c.page_box[3] = y1;
    c.net.grid_init(x0, y0, x1, y1, cellW, cellH);
    // At least one ink's room is taken, so a page without inks still gets entries of nonzero size.
    const int inkBytes = std::max(c.ink_count, 1);
    c.composites.Reinit(inkBytes * 4, 2000, 1, kMaxBytes);
    c.composites.count = 1;
    std::memset(c.composites.EntryRaw(0), 0, static_cast<std::size_t>(inkBytes) * 4);
    c.tints.Reinit(inkBytes * 4, 2000, 1, kMaxBytes);
    c.stacked.Reinit(static_cast<int>(sizeof(TENG_Stacked)), 100, 1, kMaxBytes);
    c.members.Reinit(4, 100, 1, kMaxBytes);
    c.side_table.Reinit(static_cast<int>(sizeof(TENG_SideTableEntry)), 200, 1, kMaxBytes);
    c.border_vectors.Reinit(inkBytes * 4, 100, 1, kMaxBytes);
    c.border_cache.clear();
    c.inks.assign(static_cast<std::size_t>(c.ink_count), TENG_InkRecord{0, 1, 0, 1});
    for (int i = 0; i < c.ink_count; ++i) c.inks[static_cast<std::size_t>(i)].index = i;
    c.trap_ids.Reserve(500, 20000);
    c.probe_refs = 0;
    c.probe_limit = 0;
    init_bailout_params(c.bailout);
}

void free_context(TENG_Context& c) {
    for (TENG_GVec* t : {&c.spaths, &c.segs, &c.lines, &c.cubics, &c.crossings, &c.ends, &c.objects, &c.composites,
                         &c.stacked, &c.members, &c.crossing_points, &c.tints, &c.side_table, &c.clusters,
                         &c.cluster_nodes, &c.saved_headers, &c.border_vectors})
        t->Free();
    // Make drops all chunks, whereas Clear would keep the first one.
    c.arcs.Make(15);
    c.net.grid_reset();
    c.position_indexes.clear();
    c.id_index.clear();
    c.border_cache.clear();
    c.glyphs.Clear();
    c.image_records.clear();
    c.image_placements.clear();
    c.nspaths = 0;
    crossing_records_cut_back(c, 0);
}

namespace {
// Notes a record below the fresh ones as changed; past a list as long as the
// records themselves (at least 1,024 entries) every record is compared instead.
void NoteRecordChange(TENG_Context& c, int rec) {
    TENG_RecordChanges& ch = c.record_changes;
    if (rec < 0 || rec >= ch.fresh_from || ch.all) return;
    // With 5,000 records below the fresh ones the list takes 5,000 notes and the next change sets
    // the flag instead; with 300 the limit is 1,024. A record changed twice is listed twice and
    // counts twice.
    if (ch.repointed.size() >= std::max<std::size_t>(1024, static_cast<std::size_t>(std::max(ch.fresh_from, 0)))) {
        ch.repointed.clear();
        ch.all = true;
        return;
    }
    ch.repointed.push_back(rec);
}
}  // namespace

// Side 0 sets the a end, any other value the b end. Only a different arc counts as a change; a new
// id alone is not noted. The comparison has to come before the arc is overwritten.
void repoint_crossing_record(TENG_Context& c, int rec, int side, int id, int arc) {
    TENG_CrossPoint& x = c.XPoint(rec);
    if (side == 0) {
        if (x.arc_a != arc) NoteRecordChange(c, rec);
        x.id_a = id;
        x.arc_a = arc;
    } else {
        if (x.arc_b != arc) NoteRecordChange(c, rec);
        x.id_b = id;
        x.arc_b = arc;
    }
}

void crossing_record_restored(TENG_Context& c, int rec) { NoteRecordChange(c, rec); }

void crossing_records_cut_back(TENG_Context& c, int count) {
    TENG_RecordChanges& ch = c.record_changes;
    // The mark is only ever lowered here: after cuts to 50 and then 80 it stays at 50, since the
    // records from 50 on were made anew.
    ch.fresh_from = std::min(ch.fresh_from, std::max(count, 0));
}

void clear_marks(TENG_Context& c) {
    for (int i = 0; i < c.arcs.Count(); ++i) c.arcs[i].mark = 0;
    for (int s = 0; s < c.spaths.count; ++s) c.CSpath(s).mark = 0;
    // Objects carry marks of the same counter (selections): a mark left from
    // before the counter restarted would read as taken in a later pass.
    for (int k = 0; k < c.objects.count; ++k) c.Obj(k).mark = 0;
}

// Hands out marks from 1 to 65530, so 0 always means unmarked. On restart all marks are wiped, and
// a mark a caller still holds from before no longer matches anything it marked.
int next_mark(TENG_Context& c) {
    if (c.mark_counter >= 65530) {
        clear_marks(c);
        c.mark_counter = 0;
    }
    return ++c.mark_counter;
}

// Gives -1 both for an id outside the index and for one that no object carries.
int object_index_of(const TENG_Context& c, int id) {
    if (id < 0 || id >= static_cast<int>(c.id_index.size())) return -1;
    return c.id_index[static_cast<std::size_t>(id)];
}

// An id outside the index is negated, which undoes indices_to_ids: -3 becomes index 3 and counts
// as found, while 900 in an index of 100 entries becomes -900 and makes the result false. An id
// inside the index that no object has gives -1.
bool ids_to_indices(const TENG_Context& c, int n, const int* ids, int* out) {
    bool all = true;
    for (int i = 0; i < n; ++i) {
        const int id = ids[i];
        if (id >= 0 && id < static_cast<int>(c.id_index.size())) {
            out[i] = c.id_index[static_cast<std::size_t>(id)];
        } else {
            out[i] = -id;
        }
        if (out[i] <= 0) all = false;
    }
    return all && n >= 0;
}

// An index that names no object is passed on negated, so -900 becomes 900 again and 0 stays 0.
void indices_to_ids(const TENG_Context& c, int n, const int* indices, int* out) {
    for (int i = 0; i < n; ++i) {
        const int v = indices[i];
        out[i] = (v > 0 && v < c.objects.count) ? c.Obj(v).id : -v;
    }
}

void build_id_index(TENG_Context& c) {
    c.id_index.clear();
    if (c.objects.count <= 1) return;
    int largest = -1;
    for (int i = 1; i < c.objects.count; ++i) largest = std::max(largest, c.Obj(i).id);
    if (largest < 0) return;
    // Ids come from files: the direct index is made only up to a sane size (the input refuses larger ids).
    if (largest > TENG_MaxObjectId) largest = TENG_MaxObjectId;
    c.id_index.assign(static_cast<std::size_t>(largest) + 1, -1);
    for (int i = 1; i < c.objects.count; ++i) {
        const int id = c.Obj(i).id;
        // The first object with a given id keeps the slot; later duplicates are not reachable by
        // id. Negative ids and those above the limit are left out.
        if (id >= 0 && id <= largest && c.id_index[static_cast<std::size_t>(id)] < 0)
            c.id_index[static_cast<std::size_t>(id)] = i;
    }
}

double side_sign(int side) { return side == 0 ? 1.0 : (side == 1 ? -1.0 : 0.0); }

// Counterpart of side_sign with a dead band: 0.5 gives side 0, -0.5 side 1, and 0.005 gives 2,
// whose sign is 0.
int side_of_value(double x) { return x > 0.01 ? 0 : (x < -0.01 ? 1 : 2); }

// The page box drawn in by one unit on each side: 0 to 612 becomes 1 to 611.
void context_page_box(const TENG_Context& c, double out[4]) {
    out[0] = c.page_box[0] + 1;
    out[1] = c.page_box[1] + 1;
    out[2] = c.page_box[2] - 1;
    out[3] = c.page_box[3] - 1;
}

TENG_Point spath_start_point(const TENG_Context& c, int spath) {
    const TENG_CtxSpath& s = c.CSpath(spath);
    return segment_start_point(c.Seg(s.first_seg), c);
}

// Makes a single arc stand for the whole spath, with no crossing (xp -1) and no neighbours. The
// spath's first segment must be in place, since the arc starts there. The header is reset to this
// one arc, so arcs it pointed to before are no longer reached from it.
int new_ring(TENG_Context& c, int spath, int value) {
    const int a = c.arcs.NewArc();
    TENG_Arc& arc = c.arcs[a];
    arc.id = 0;
    arc.spath = spath;
    arc.segment = 0;
    arc.npieces = 1;
    arc.piece = 1;
    arc.t = 0;
    const TENG_Point p = spath_start_point(c, spath);
    arc.x = p.x;
    arc.y = p.y;
    arc.xp = -1;
    arc.rr = value;
    arc.ll = 0;
    arc.next = arc.prev = -1;
    TENG_CtxSpath& s = c.CSpath(spath);
    s.first_arc = s.last_arc = a;
    s.arc_count = 1;
    s.covered_count = 0;
    s.index_slot = -1;
    s.one_sided = 0;
    return a;
}

// Copies the context's tolerances, so set_page_box must have run before.
void prepare_work_set(TENG_SpathSet& s, const TENG_Context& c) {
    s.Init({40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100});
    s.tol = c.tol;
    s.dot_len = c.CoordTol();
    s.same_side_tol = c.same_side_tol;
    s.opposite_side_tol = c.opposite_side_tol;
    // The extent is ordered y1, y0, x0, x1, unlike the page box: a page from 0, 0 to 612, 792
    // gives 792, 0, 0, 612.
    s.extent[0] = c.page_box[3];
    s.extent[1] = c.page_box[1];
    s.extent[2] = c.page_box[0];
    s.extent[3] = c.page_box[2];
}
