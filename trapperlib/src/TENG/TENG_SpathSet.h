#pragma once
// Outline geometry as closed spaths (sub-paths) of line and cubic segments,
// with the scratch tables of the path analysis. TENG_Geometry holds the
// leading tables that a spath set and the engine context share, so that the
// spath operations and the output of a simplification work on either.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <typeindex>
#include <typeinfo>

#include "TENG/TENG_GVec.h"
#include "TENG/TENG_Parts.h"

struct TENG_BmpBailOut;

// The first fields of every spath record (of a set or of the context).
struct TENG_SpathHead {
    std::int32_t nsegs;
    std::int32_t first_seg;
    std::int16_t open;
    std::int16_t mark;
};

// Spath record of a spath set.
struct TENG_Spath {
    std::int32_t nsegs;
    std::int32_t first_seg;
    std::int16_t open;
    std::int16_t mark;
    std::int32_t group;
    std::int32_t nedges;
    std::int32_t first_edge;
    std::int32_t closure;
};

struct TENG_Segment {
    std::int32_t spath;
    std::int32_t index;
    std::int32_t part;  // > 0 line part index, <= 0 minus the cubic part index
};

// A place on a spath: segment index within the spath, piece, chord parameter.
struct TENG_Position {
    std::int32_t seg;
    TENG_PieceIndex piece;
    double l;
};

struct TENG_CrossingEnd {
    std::int32_t ref;  // crossing record, or ~overlap record
    std::int32_t spath;
    std::int32_t other;
    std::int32_t side;  // 1 part 1 / overlap start, 2 part 2 / overlap end
};

struct TENG_Overlap {
    std::int32_t spath;
    std::int32_t start_seg, end_seg;
    TENG_PieceIndex start_piece, end_piece;
    double start_l, end_l;
    TENG_Point start_xy, end_xy;
    std::int32_t unused0, unused1;
    std::int32_t start_node, end_node;
    std::int32_t weight;
    std::int32_t size;
    std::int32_t position;
    std::int32_t overlap_kinds;
    std::int32_t duplicate;
};

struct TENG_OverlapLink {
    std::int32_t overlap, prev, next, spath;
};

// The overlap kinds sit in the room the pieces leave before the doubles, so that the
// record has no gaps (104 bytes where the order of the overlap record's fields would
// take 112); the fields a labelling reads edge after edge (nodes, windings, skip and
// state) lie together.
struct TENG_Edge {
    std::int32_t spath;
    std::int32_t start_seg, end_seg;
    TENG_PieceIndex start_piece, end_piece;
    std::int32_t overlap_kinds;
    double start_l, end_l;
    TENG_Point start_xy, end_xy;
    std::int32_t start_node, end_node;
    std::int32_t wind_right, wind_left;
    std::int32_t skip;
    std::int32_t state;
    std::int32_t overlap;
    std::int32_t weight;
};
// Every byte a field: an edge made field by field is the same to the byte whatever its
// storage held before.
static_assert(sizeof(TENG_Edge) == 12 * sizeof(std::int32_t) + 2 * sizeof(TENG_PieceIndex) + 2 * sizeof(double) +
                                       2 * sizeof(TENG_Point),
              "the edge record has no gaps");

struct TENG_Node {
    std::int32_t nends, first_end;
    TENG_Point xy;
    std::int32_t merged;
    TENG_Box box;
    std::int32_t cross_dir;
    std::int32_t walk_state, came_from, leave_by;
};

struct TENG_NodeEnd {
    std::int32_t edge, dir, weight;
};

// A work record that a pass keeps with a set of tables (a spath set, the engine
// context) from one call to the next: per-ink arrays, work spath sets, the lists
// of the crossing graph. Each kind derives from this and is reached through
// work_record.
struct TENG_WorkRecord {
    virtual ~TENG_WorkRecord() = default;
};

class TENG_Geometry {
public:
    TENG_Geometry() = default;
    TENG_Geometry(const TENG_Geometry&) = delete;
    TENG_Geometry& operator=(const TENG_Geometry&) = delete;
    virtual ~TENG_Geometry() = default;

    // Room for the band crossings of one part, one record per flat piece
    // (TENG_MaxBandCrossings), for the ray casting of the labelling and of the
    // point queries on these tables; made at the first use, left unset.
    TENG_BandCrossing* BandScratch() const {
        if (!m_bandScratch) m_bandScratch.reset(new TENG_BandCrossing[TENG_MaxBandCrossings]);
        return m_bandScratch.get();
    }

    // The crossings a point query gathers along its probe line, kept from one
    // query to the next.
    std::vector<TENG_BandCrossing>& PointQueryHits() const { return m_pointQueryHits; }

    double tol = 0.0;
    double dot_len = 0.0;
    std::int32_t labelling_fallback = 0;
    double same_side_tol = -1.0;
    double opposite_side_tol = -1.0;
    std::int32_t nspaths = 0;
    TENG_GVec spaths;
    TENG_GVec segs;
    TENG_GVec lines;
    TENG_GVec cubics;
    TENG_GVec crossings;
    TENG_GVec ends;

    TENG_SpathHead& Head(int i) { return *static_cast<TENG_SpathHead*>(spaths.EntryRaw(i)); }
    const TENG_SpathHead& Head(int i) const {
        return *static_cast<const TENG_SpathHead*>(const_cast<TENG_GVec&>(spaths).EntryRaw(i));
    }
    TENG_Segment& Seg(int i) { return segs.At<TENG_Segment>(i); }
    const TENG_Segment& Seg(int i) const { return segs.At<TENG_Segment>(i); }
    // Segment k of spath s.
    const TENG_Segment& SegOf(int s, int k) const { return Seg(Head(s).first_seg + k); }
    TENG_LinePart& Line(int i) { return lines.At<TENG_LinePart>(i); }
    const TENG_LinePart& Line(int i) const { return lines.At<TENG_LinePart>(i); }
    TENG_CubicPart& Cubic(int i) { return cubics.At<TENG_CubicPart>(i); }
    const TENG_CubicPart& Cubic(int i) const { return cubics.At<TENG_CubicPart>(i); }
    TENG_Crossing& Crossing(int i) { return crossings.At<TENG_Crossing>(i); }
    const TENG_Crossing& Crossing(int i) const { return crossings.At<TENG_Crossing>(i); }

    // Appends a spath record (zeroed) and returns its head.
    TENG_SpathHead& AppendSpathRecord();
    // Appends a segment with a fresh copy of a line or cubic part.
    void AppendLine(const TENG_LinePart& l, int spath, int index);
    void AppendCubic(const TENG_CubicPart& c, int spath, int index);

    // The work records of the passes over these tables, one of each kind (work_record).
    std::map<std::type_index, std::unique_ptr<TENG_WorkRecord>> work;

private:
    mutable std::unique_ptr<TENG_BandCrossing[]> m_bandScratch;
    mutable std::vector<TENG_BandCrossing> m_pointQueryHits;
};

// The analysis tables of a set (crossings, edges, nodes, …) are emptied at the
// start of every analysis; they keep storage up to this size for the next one.
constexpr std::size_t TENG_kKeptAnalysisBytes = std::size_t{1} << 20;

// Empties a work list kept from one pass to the next; gives back its storage when that holds more
// than `most` bytes.
template <class V>
void TENG_EmptyKept(V& v, std::size_t most) {
    if (v.capacity() * sizeof(typename V::value_type) > most)
        V().swap(v);
    else
        v.clear();
}

// The work record of kind T (derived from TENG_WorkRecord) kept with g, made
// empty at the first call.
template <class T>
T& work_record(TENG_Geometry& g) {
    std::unique_ptr<TENG_WorkRecord>& slot = g.work[std::type_index(typeid(T))];
    if (!slot) slot = std::make_unique<T>();
    return static_cast<T&>(*slot);
}
// The work record of kind T kept with g, or null when none was made.
template <class T>
const T* find_work_record(const TENG_Geometry& g) {
    const auto it = g.work.find(std::type_index(typeid(T)));
    return it == g.work.end() ? nullptr : static_cast<const T*>(it->second.get());
}

// The first sizes of a set's tables.
struct TENG_SpathSetSizes {
    int spaths;
    int segs;
    int lines;
    int cubics;
    int edges;
    int node_ends;
    int nodes;
    int ray_hits;
    int crossings;
    int ends;
    int overlaps;
    int overlap_links;
};

class TENG_SpathSet : public TENG_Geometry {
public:
    TENG_SpathSet();
    explicit TENG_SpathSet(const TENG_SpathSetSizes& sizes);
    ~TENG_SpathSet() override;

    void Init(const TENG_SpathSetSizes& sizes);
    void Reset();
    void Clear();
    void ResetAnalysis();
    // Exchanges the analysis tables (crossings, ends, edges, nodes, node ends, ray
    // hits, overlaps and their links) with another set's, storage and all.
    void SwapAnalysis(TENG_SpathSet& other) noexcept;
    // The last spath when it has no segment, else a new one.
    TENG_Spath& NewSpath();

    TENG_Spath& Spath(int i) { return spaths.At<TENG_Spath>(i); }
    const TENG_Spath& Spath(int i) const { return spaths.At<TENG_Spath>(i); }
    TENG_Edge& Edge(int i) { return edges.At<TENG_Edge>(i); }
    TENG_Node& Node(int i) { return nodes.At<TENG_Node>(i); }
    TENG_NodeEnd& NodeEnd(int i) { return node_ends.At<TENG_NodeEnd>(i); }
    TENG_Overlap& Overlap(int i) { return overlaps.At<TENG_Overlap>(i); }

    double extent[4] = {0, 0, 0, 0};
    std::int32_t nclip = 0;
    TENG_GVec edges;
    TENG_GVec node_ends;
    TENG_GVec nodes;
    TENG_GVec ray_hits;
    TENG_GVec overlaps;
    TENG_GVec overlap_links;
    TENG_BmpBailOut* bailout = nullptr;
    std::int32_t second_attempt = 0;
    // Set when an analysis gave up because the outlines lie over one another too many times for
    // a bounded amount of work: a second attempt with a smaller tolerance would only repeat it.
    std::int32_t overworked = 0;
};

// Building spaths.
TENG_LinePart& append_line_segment(TENG_GVec& segs, TENG_GVec& lines, int spath, int index);
TENG_CubicPart& append_cubic_segment(TENG_GVec& segs, TENG_GVec& cubics, int spath, int index);
// The counts of a set's tables, to take what was appended after them back out.
struct TENG_SpathSetMark {
    int nspaths, spaths, segs, lines, cubics;
    explicit TENG_SpathSetMark(const TENG_SpathSet& s)
        : nspaths(s.nspaths), spaths(s.spaths.count), segs(s.segs.count), lines(s.lines.count),
          cubics(s.cubics.count) {}
    void Restore(TENG_SpathSet& s) const {
        s.nspaths = nspaths;
        s.spaths.count = spaths;
        s.segs.count = segs;
        s.lines.count = lines;
        s.cubics.count = cubics;
    }
};

void add_box_spath(const TENG_Box& box, TENG_SpathSet& set);
class GRPH_Matrix;
void add_unit_square_spath(TENG_SpathSet& set, const GRPH_Matrix& m);
void copy_segment(TENG_Geometry& dst, const TENG_Geometry& src, int segment);
void number_segments(TENG_Geometry& set, int n);

// Copying and filtering.
int copy_spaths(TENG_Geometry& dst, const TENG_Geometry& src, int first, int n);
int drop_small_spaths(TENG_SpathSet& set, int maxSegs, double maxSize, double minThickness);
int drop_degenerate_spaths(TENG_SpathSet& set, double minLen2);
void drop_open_spaths(TENG_SpathSet& set);

// Measures.
void spath_bounds(int spath, const TENG_Geometry& set, TENG_Box& box, int hull);
void spaths_bounds(const TENG_Geometry& set, int start, int end, TENG_Box& box, int hull);
void spath_area(const TENG_Geometry& set, int spath, int controlPolygon, int absolute, double& area, double& perimeter);
void spaths_area(const TENG_Geometry& set, int first, int last, int controlPolygon, double& area, double& perimeter);
// Applies an affine matrix [a b c d e f] to every part of count spaths from first (-1: to the last).
void transform_spaths(TENG_Geometry& set, int first, int count, const double m[6]);

// Points of segments.
TENG_Point segment_start_point(const TENG_Segment& s, const TENG_Geometry& g);
TENG_Point segment_end_point(const TENG_Segment& s, const TENG_Geometry& g);

// Box utilities.
// Widens the box to take in (x, y). In line: boxes of whole spaths call it for
// every segment.
inline void extend_box(double x, double y, TENG_Box& box) {
    box.xmin = std::min(box.xmin, x);
    box.xmax = std::max(box.xmax, x);
    box.ymin = std::min(box.ymin, y);
    box.ymax = std::max(box.ymax, y);
}
// Widens dst to take in src; in line for the same reason.
inline void box_union(const TENG_Box& src, TENG_Box& dst) {
    dst.xmin = std::min(dst.xmin, src.xmin);
    dst.xmax = std::max(dst.xmax, src.xmax);
    dst.ymin = std::min(dst.ymin, src.ymin);
    dst.ymax = std::max(dst.ymax, src.ymax);
}
void fbox_union(const TENG_FBox& src, TENG_FBox& dst);
void fbox_to_box(const TENG_FBox& f, double margin, TENG_Box& box);
int fboxes_touch(const TENG_FBox& a, const TENG_FBox& b);
int fboxes_overlap(const TENG_FBox& a, const TENG_FBox& b, double tol);
int boxes_overlap(const TENG_Box& a, const TENG_Box& b, double tol);
int box_inside(const TENG_Box& a, const TENG_Box& b, double tol);
int fbox_inside(const TENG_FBox& a, const TENG_FBox& b, double tol);
int point_in_box(TENG_Point p, const TENG_Box& box);
int point_in_fbox(TENG_Point p, const TENG_FBox& box);
