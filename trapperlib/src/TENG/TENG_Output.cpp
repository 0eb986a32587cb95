// Output of simplified outlines: the edges whose two sides differ in
// insideness are traced into new closed spaths that keep the inside of the
// result on their right (clockwise in a y-up frame).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "TENG/TENG_CallArena.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Positions.h"

namespace {
bool RuleInside(int number, int rule) {
    int n = number;
    if (rule == 2 || rule == 4) n = n % 2;
    const bool in = n != 0;
    return (rule == 3 || rule == 4) ? !in : in;
}

struct OutputCounts {
    int spaths, segs, lines, cubics, nspaths;
};

OutputCounts Remember(const TENG_Geometry& g) {
    return {g.spaths.count, g.segs.count, g.lines.count, g.cubics.count, g.nspaths};
}

void Restore(TENG_Geometry& g, const OutputCounts& c) {
    g.spaths.count = c.spaths;
    g.segs.count = c.segs;
    g.lines.count = c.lines;
    g.cubics.count = c.cubics;
    g.nspaths = c.nspaths;
}

// The current spath of the destination: its last record.
TENG_SpathHead& Current(TENG_Geometry& dst) { return dst.Head(dst.spaths.count - 1); }

void AppendLineTo(TENG_Geometry& dst, const TENG_LinePart& l, int& counter) {
    const int s = dst.spaths.count - 1;
    dst.AppendLine(l, s, Current(dst).nsegs);
    ++Current(dst).nsegs;
    ++counter;
}

void AppendCubicTo(TENG_Geometry& dst, const TENG_CubicPart& c, int& counter) {
    const int s = dst.spaths.count - 1;
    dst.AppendCubic(c, s, Current(dst).nsegs);
    ++Current(dst).nsegs;
    ++counter;
}

void AppendLinePiece(TENG_Geometry& dst, const TENG_LinePart& l, bool reverse, int& counter) {
    TENG_LinePart r;
    copy_line_part(r, l, reverse ? 1 : 0);
    AppendLineTo(dst, r, counter);
}

void AppendCubicPiece(TENG_Geometry& dst, const TENG_CubicPart& c, bool reverse, int& counter) {
    TENG_CubicPart r;
    copy_cubic_part(r, c, reverse ? 1 : 0);
    AppendCubicTo(dst, r, counter);
}

TENG_Point LastEnd(TENG_Geometry& dst) {
    const TENG_SpathHead& h = Current(dst);
    return segment_end_point(dst.Seg(h.first_seg + h.nsegs - 1), dst);
}

void MoveLastEnd(TENG_Geometry& dst, TENG_Point p) {
    const TENG_SpathHead& h = Current(dst);
    const TENG_Segment& s = dst.Seg(h.first_seg + h.nsegs - 1);
    if (s.part > 0) {
        dst.Line(s.part).x1 = p.x;
        dst.Line(s.part).y1 = p.y;
    } else {
        TENG_CubicPart& c = dst.Cubic(-s.part);
        c.x2 += p.x - c.x3;
        c.y2 += p.y - c.y3;
        c.x3 = p.x;
        c.y3 = p.y;
    }
}

void MoveFirstStart(TENG_Geometry& dst, TENG_Point p) {
    const TENG_SpathHead& h = Current(dst);
    const TENG_Segment& s = dst.Seg(h.first_seg);
    if (s.part > 0) {
        dst.Line(s.part).x0 = p.x;
        dst.Line(s.part).y0 = p.y;
    } else {
        TENG_CubicPart& c = dst.Cubic(-s.part);
        c.x1 += p.x - c.x0;
        c.y1 += p.y - c.y0;
        c.x0 = p.x;
        c.y0 = p.y;
    }
}

// Joins the next piece starting at p to what was appended: a bridge when far, else a snap.
void Join(TENG_Geometry& dst, TENG_Point p, int& counter) {
    if (Current(dst).nsegs == 0) return;
    const TENG_Point e = LastEnd(dst);
    const double eps = TENG_Engine().coordinateTolerance;
    if (std::sqrt(TENG_Len2(p - e)) > M_SQRT2 * eps) {
        TENG_LinePart l;
        AppendLineTo(dst, make_line_part(l, e, p), counter);
    } else {
        MoveLastEnd(dst, p);
    }
}

bool AtSegmentEnd(TENG_PieceIndex p, double l) { return p.k == p.n && l >= 1 - 1e-13; }
bool AtSegmentStart(TENG_PieceIndex p, double l) { return p.k == 1 && l <= 1e-13; }

// Pieces of one cubic cut, in curve order: head line, middle cubic, tail line.
void AppendCut(TENG_Geometry& dst, int bits, const TENG_LinePart& head, const TENG_CubicPart& mid,
               const TENG_LinePart& tail, bool reverse, int& counter) {
    if (!reverse) {
        if (bits & 1) AppendLinePiece(dst, head, false, counter);
        if (bits & 2) AppendCubicPiece(dst, mid, false, counter);
        if (bits & 4) AppendLinePiece(dst, tail, false, counter);
    } else {
        if (bits & 4) AppendLinePiece(dst, tail, true, counter);
        if (bits & 2) AppendCubicPiece(dst, mid, true, counter);
        if (bits & 1) AppendLinePiece(dst, head, true, counter);
    }
}

void AppendTail(const TENG_Geometry& src, const TENG_Segment& sg, const TENG_Position& a, bool reverse,
                TENG_Geometry& dst, int& counter) {
    if (sg.part > 0) {
        TENG_LinePart l;
        line_subpart(src.Line(sg.part), a.l, 1, l);
        AppendLinePiece(dst, l, reverse, counter);
    } else {
        int bits = 0;
        TENG_LinePart head{};
        TENG_CubicPart mid{};
        cubic_tail_from(src.Cubic(-sg.part), a.piece, a.l, bits, head, mid);
        AppendCut(dst, bits, head, mid, head, reverse, counter);
    }
}

void AppendHead(const TENG_Geometry& src, const TENG_Segment& sg, const TENG_Position& b, bool reverse,
                TENG_Geometry& dst, int& counter) {
    if (sg.part > 0) {
        TENG_LinePart l;
        line_subpart(src.Line(sg.part), 0, b.l, l);
        AppendLinePiece(dst, l, reverse, counter);
    } else {
        int bits = 0;
        TENG_CubicPart c{};
        TENG_LinePart l{};
        cubic_head_to(src.Cubic(-sg.part), b.piece, b.l, bits, c, l);
        // Recoded bits: 1 cubic, 2 line after it.
        const int cut = (bits & 1 ? 2 : 0) | (bits & 2 ? 4 : 0);
        AppendCut(dst, cut, l, c, l, reverse, counter);
    }
}

void AppendWhole(const TENG_Geometry& src, const TENG_Segment& sg, bool reverse, TENG_Geometry& dst, int& counter) {
    if (sg.part > 0)
        AppendLinePiece(dst, src.Line(sg.part), reverse, counter);
    else
        AppendCubicPiece(dst, src.Cubic(-sg.part), reverse, counter);
}
}  // namespace

bool TENG_WindingInside(int word, int hasClip, int clipRule, int ownRule) {
    if (!hasClip) return RuleInside(word, ownRule);
    const int clip = static_cast<int>(std::lround(static_cast<double>(word) / 65536.0));
    const int own = word - clip * 65536;
    return RuleInside(clip, clipRule) && RuleInside(own, ownRule);
}

void append_edge_parts(const TENG_Geometry& src, int spath, const TENG_Position& a, const TENG_Position& b,
                       int direction, TENG_Geometry& dst, int& counter) {
    const TENG_SpathHead& h = src.Head(spath);
    const int n = h.nsegs;
    const bool within = a.seg == b.seg && TENG_InSegment(a.piece, a.l) < TENG_InSegment(b.piece, b.l);
    const TENG_Segment& sa = src.Seg(h.first_seg + a.seg);
    const TENG_Segment& sb = src.Seg(h.first_seg + b.seg);
    if (within) {
        if (sa.part > 0) {
            TENG_LinePart l;
            line_subpart(src.Line(sa.part), a.l, b.l, l);
            AppendLinePiece(dst, l, direction <= 0, counter);
        } else {
            TENG_CubicCut r{};
            r.cubic = src.Cubic(-sa.part);
            r.a = a.piece;
            r.la = a.l;
            r.b = b.piece;
            r.lb = b.l;
            cubic_cut(r);
            AppendCut(dst, r.result, r.head, r.middle, r.tail, direction <= 0, counter);
        }
        return;
    }
    if (direction > 0) {
        if (!AtSegmentEnd(a.piece, a.l)) AppendTail(src, sa, a, false, dst, counter);
        for (int k = (a.seg + 1) % n; k != b.seg; k = k + 1 == n ? 0 : k + 1) AppendWhole(src, src.Seg(h.first_seg + k), false, dst, counter);
        if (!AtSegmentStart(b.piece, b.l)) AppendHead(src, sb, b, false, dst, counter);
    } else {
        if (!AtSegmentStart(b.piece, b.l)) AppendHead(src, sb, b, true, dst, counter);
        for (int k = (b.seg + n - 1) % n; k != a.seg; k = k == 0 ? n - 1 : k - 1)
            AppendWhole(src, src.Seg(h.first_seg + k), true, dst, counter);
        if (!AtSegmentEnd(a.piece, a.l)) AppendTail(src, sa, a, true, dst, counter);
    }
}

void copy_spath_whole(const TENG_Geometry& src, int spath, int reversed, TENG_Geometry& dst) {
    const TENG_SpathHead sh = src.Head(spath);
    dst.spaths.count = std::max(dst.spaths.count, dst.nspaths);
    TENG_SpathHead& h = dst.AppendSpathRecord();
    h.first_seg = dst.segs.count;
    int counter = 0;
    for (int i = 0; i < sh.nsegs; ++i) {
        const int k = reversed ? sh.nsegs - 1 - i : i;
        AppendWhole(src, src.Seg(sh.first_seg + k), reversed != 0, dst, counter);
    }
}

namespace {
// TENG_WindingInside, with the words of sets without clip spaths told inline: the
// output asks for every edge and every end met on the way round a node.
inline bool Inside(int word, int hasClip, int clipRule, int ownRule) {
    return hasClip ? TENG_WindingInside(word, hasClip, clipRule, ownRule) : RuleInside(word, ownRule);
}

// One edge of a walk: the edge, the way it is walked, and the node it leaves.
struct Step {
    int edge;
    int from;
    bool forward;
};

// One closed chain of edges into a new spath of the destination; false when it
// is too small to bound anything.
bool EmitLoop(TENG_SpathSet& src, const TENG_ArenaVector<Step>& chain, std::size_t from, TENG_Geometry& dst, int open,
              int dropOpen) {
    const OutputCounts before = Remember(dst);
    if (open && dropOpen) return false;
    dst.spaths.count = std::max(dst.spaths.count, dst.nspaths);
    TENG_SpathHead& h = dst.AppendSpathRecord();
    h.first_seg = dst.segs.count;
    int counter = 0;
    // The edges of a long chain lie anywhere in the table: the places of each are asked
    // for some steps before it is reached.
    constexpr std::size_t kAhead = 16;
    for (std::size_t i = from; i < chain.size(); ++i) {
        if (i + kAhead < chain.size()) {
            const TENG_Edge& ahead = src.Edge(chain[i + kAhead].edge);
            __builtin_prefetch(&ahead.spath);
            __builtin_prefetch(&ahead.end_l);
        }
        const TENG_Edge& e = src.Edge(chain[i].edge);
        const TENG_Position a{e.start_seg, e.start_piece, e.start_l}, b{e.end_seg, e.end_piece, e.end_l};
        const int segsBefore = Current(dst).nsegs;
        if (segsBefore > 0) Join(dst, point_at_position(src, e.spath, chain[i].forward ? a.seg : b.seg,
                                                        chain[i].forward ? a.piece : b.piece,
                                                        chain[i].forward ? a.l : b.l),
                                 counter);
        append_edge_parts(src, e.spath, a, b, chain[i].forward ? 1 : -1, dst, counter);
    }
    TENG_SpathHead& cur = Current(dst);
    if (cur.nsegs == 0) {
        Restore(dst, before);
        return false;
    }
    if (!open) {
        const TENG_Point s = segment_start_point(dst.Seg(cur.first_seg), dst);
        const TENG_Point e = LastEnd(dst);
        const double eps = TENG_Engine().coordinateTolerance;
        if (std::sqrt(TENG_Len2(s - e)) > M_SQRT2 * eps) {
            TENG_LinePart l;
            AppendLineTo(dst, make_line_part(l, e, s), counter);
        } else {
            MoveLastEnd(dst, s);
        }
        TENG_SpathHead& c2 = Current(dst);
        if (c2.nsegs == 1) {
            const TENG_Segment& sg = dst.Seg(c2.first_seg);
            bool keep = false;
            if (sg.part <= 0) {
                const TENG_CubicPart& cb = dst.Cubic(-sg.part);
                keep = cubic_length(cb, src.tol) > src.tol;
            }
            if (!keep) {
                Restore(dst, before);
                return false;
            }
        }
        if (c2.nsegs == 2) {
            // Out and back along one line bounds nothing.
            const TENG_Segment& s0 = dst.Seg(c2.first_seg);
            const TENG_Segment& s1 = dst.Seg(c2.first_seg + 1);
            if (s0.part > 0 && s1.part > 0) {
                Restore(dst, before);
                return false;
            }
        }
    }
    Current(dst).open = static_cast<std::int16_t>(open ? 1 : 0);
    Current(dst).mark = 0;
    (void)MoveFirstStart;
    return true;
}

// What the output needs to know of an edge, a byte per edge: the walks ask it of every
// end they pass round a node, and a byte table stays in the cache where the edges'
// records (over a hundred bytes each) do not.
enum EdgeClass : unsigned char {
    kWalked = 1,  // taken already, skipped, or inside on both sides: never taken again
    kRight = 2,   // inside on its right
    kLeft = 4,    // inside on its left
};

// Per node, what the walks ask of it: its ends in the table of node ends, and the index
// in the chain where the walk left it (-1 when it has not). One table for all walks of
// an output, the places put back to -1 for the nodes a walk touched when it ends; the
// ends are copied from the node records once, where the records (eighty bytes each) are
// met in order.
struct NodeWalkTable {
    struct Entry {
        int first_end, nends, at;
    };
    explicit NodeWalkTable(const TENG_ArenaAllocator<char>& alloc) : nodes(alloc), touched(alloc) {}
    TENG_ArenaUnsetVector<Entry> nodes;  // sized to the nodes and filled whole
    TENG_ArenaVector<int> touched;
    void Set(int node, std::size_t v) {
        int& a = nodes[static_cast<std::size_t>(node)].at;
        if (a < 0) touched.push_back(node);
        a = static_cast<int>(v);
    }
    bool Find(int node, std::size_t& v) const {
        const int a = nodes[static_cast<std::size_t>(node)].at;
        if (a < 0) return false;
        v = static_cast<std::size_t>(a);
        return true;
    }
    void erase(int node) { nodes[static_cast<std::size_t>(node)].at = -1; }
    void Clear() {
        for (int n : touched) nodes[static_cast<std::size_t>(n)].at = -1;
        touched.clear();
    }
};

int TraceFrom(TENG_SpathSet& src, int first, bool firstForward, unsigned char* cls,
                                 const int* nodesOf, TENG_Geometry& dst, int& made, int dropOpen, NodeWalkTable& nodeAt,
                                 TENG_ArenaVector<Step>& chain) {
    nodeAt.Clear();
    chain.clear();
    int at0 = nodesOf[2 * static_cast<std::size_t>(first) + (firstForward ? 0 : 1)];
    int cur = first;
    bool fwd = firstForward;
    nodeAt.Set(at0, 0);
    const int limit = src.edges.count + 2;
    for (int guard = 0; guard < limit; ++guard) {
        chain.push_back({cur, at0, fwd});
        src.Edge(cur).state = 2;
        cls[cur] = kWalked;
        const int m = nodesOf[2 * static_cast<std::size_t>(cur) + (fwd ? 1 : 0)];
        std::size_t from = 0;
        if (nodeAt.Find(m, from)) {
            if (EmitLoop(src, chain, from, dst, 0, dropOpen)) ++made;
            for (std::size_t i = from; i < chain.size(); ++i) nodeAt.erase(chain[i].from);
            chain.resize(from);
            if (chain.empty()) return 1;
            nodeAt.Set(m, from);
        } else {
            nodeAt.Set(m, chain.size());
        }
        // The next boundary edge at m, turning from the arriving edge.
        const NodeWalkTable::Entry& nd = nodeAt.nodes[static_cast<std::size_t>(m)];
        const TENG_NodeEnd* ends = &src.NodeEnd(nd.first_end);
        const int nends = nd.nends;
        int arrive = -1;
        const int arriveDir = fwd ? 1 : -1;
        for (int i = 0; i < nends; ++i) {
            if (ends[i].edge == cur && ends[i].dir == arriveDir) {
                arrive = i;
                break;
            }
        }
        if (arrive < 0) return 0;
        int next = -1;
        bool nextFwd = true;
        // The ends round the node after the arriving one, ending with it.
        int at = arrive;
        for (int i = 1; i <= nends && next < 0; ++i) {
            if (++at == nends) at = 0;
            const TENG_NodeEnd& ne = ends[at];
            const unsigned char c = cls[ne.edge];
            if (c & kWalked) continue;
            const bool R = (c & kRight) != 0, L = (c & kLeft) != 0;
            if (R == L) continue;
            if (R && ne.dir == -1) {
                next = ne.edge;
                nextFwd = true;
            } else if (L && ne.dir == 1) {
                next = ne.edge;
                nextFwd = false;
            }
        }
        if (next < 0) return 0;
        at0 = m;
        cur = next;
        fwd = nextFwd;
    }
    return 0;
}

// An output whose pieces' lines would take this many bytes or more counts as large.
constexpr std::size_t kLargeOutputBytes = std::size_t{1792} << 10;

// The edges' classes (EdgeClass) for an output, with room in the destination for a
// large one at once: its tables would otherwise double their way up, each doubling a
// copy into fresh storage that leaves the smaller blocks behind. The room is bounded by
// the pieces of the segments along the edges that bound the inside, a line more per
// edge for the join to the next one or the closing of its loop, and two more per cut
// cubic; an output that needs more grows as usual. Small outputs grow as they go. An
// edge inside on both sides is marked as taken here (the walks would pass it over and
// mark it when they met it).
void ClassifyEdges(TENG_SpathSet& src, int hasClip, int clipRule, int ownRule, unsigned char* cls,
                                      int* nodesOf, TENG_Geometry& dst) {
    const long long most = static_cast<long long>(src.segs.count) + 6LL * src.edges.count;
    const long long large = static_cast<long long>(kLargeOutputBytes / sizeof(TENG_LinePart));
    const bool room = most >= large;
    long long lines = 0, cubics = 0, edges = 0;
    auto count = [&](const TENG_SpathHead& h, int k) {
        if (src.Seg(h.first_seg + k).part > 0)
            ++lines;
        else
            ++cubics;
    };
    for (int e = 0; e < src.edges.count; ++e) {
        TENG_Edge& ed = src.Edge(e);
        nodesOf[2 * static_cast<std::size_t>(e)] = ed.start_node;
        nodesOf[2 * static_cast<std::size_t>(e) + 1] = ed.end_node;
        if (ed.state == 2 || ed.skip != 0) {
            cls[e] = kWalked;
            continue;
        }
        const bool R = Inside(ed.wind_right, hasClip, clipRule, ownRule);
        const bool L = Inside(ed.wind_left, hasClip, clipRule, ownRule);
        if (R && L) {
            ed.state = 2;
            cls[e] = kWalked;
            continue;
        }
        cls[e] = static_cast<unsigned char>((R ? kRight : 0) | (L ? kLeft : 0));
        if (!room || R == L || ed.spath < 0 || ed.spath >= src.nspaths) continue;
        const TENG_SpathHead& h = src.Head(ed.spath);
        const int n = h.nsegs;
        if (n <= 0 || ed.start_seg < 0 || ed.start_seg >= n || ed.end_seg < 0 || ed.end_seg >= n) continue;
        ++edges;
        if (ed.start_node < 0) {
            for (int k = 0; k < n; ++k) count(h, k);
            continue;
        }
        for (int k = ed.start_seg;; k = k + 1 == n ? 0 : k + 1) {
            count(h, k);
            if (k == ed.end_seg) break;
        }
        for (const int k : {ed.start_seg, ed.end_seg})
            if (src.Seg(h.first_seg + k).part <= 0) lines += 2;
    }
    if (!room) return;
    lines += edges;
    if (lines + cubics < large) return;
    dst.segs.Reserve(static_cast<int>(std::min<long long>(lines + cubics, std::numeric_limits<int>::max() / 2)));
    dst.lines.Reserve(static_cast<int>(std::min<long long>(lines, std::numeric_limits<int>::max() / 2)));
    if (cubics > 0) dst.cubics.Reserve(static_cast<int>(std::min<long long>(cubics + 2 * edges, std::numeric_limits<int>::max() / 2)));
}
}  // namespace

int output_outlines(TENG_SpathSet& src, int clipRule, int ownRule, TENG_Geometry& dst, int dropOpen) {
    const int hasClip = src.nclip > 0;
    // The lists of the output in one block, for a small set: per node, per edge, and
    // the first room for the walks.
    constexpr std::size_t kWalkRoom = 32;
    const std::size_t nodes = static_cast<std::size_t>(std::max(src.nodes.count, 0));
    const std::size_t edges = static_cast<std::size_t>(std::max(src.edges.count, 0));
    TENG_CallArena arena(nodes * sizeof(NodeWalkTable::Entry) + edges * (1 + 2 * sizeof(int)) +
                         kWalkRoom * (sizeof(int) + sizeof(Step)) + 8 * TENG_CallArena::kAlign);
    const TENG_ArenaAllocator<char> alloc(&arena);
    NodeWalkTable nodeAt(alloc);
    nodeAt.nodes.resize(nodes);
    for (int n = 0; n < src.nodes.count; ++n) {
        TENG_Node& nd = src.Node(n);
        nd.walk_state = 0;
        nd.leave_by = -1;
        nd.came_from = -1;
        nodeAt.nodes[static_cast<std::size_t>(n)] = {nd.first_end, nd.nends, -1};
    }
    const int firstNew = dst.nspaths;
    dst.spaths.count = dst.nspaths;
    int made = 0;
    // Both lists are filled whole by the classification.
    TENG_ArenaUnsetVector<unsigned char> cls(edges, alloc);
    // The nodes at the start and the end of each edge, from the edges' records once: a walk
    // looks them up for every edge it takes, in no order.
    TENG_ArenaUnsetVector<int> nodesOf(2 * edges, alloc);
    ClassifyEdges(src, hasClip, clipRule, ownRule, cls.data(), nodesOf.data(), dst);
    // Room for the walks of small outlines at once instead of growing to it.
    nodeAt.touched.reserve(kWalkRoom);
    TENG_ArenaVector<Step> chain(alloc);
    chain.reserve(kWalkRoom);
    for (int e = 0; e < src.edges.count; ++e) {
        const unsigned char c = cls[static_cast<std::size_t>(e)];
        if (c & kWalked) continue;
        TENG_Edge& ed = src.Edge(e);
        const bool R = (c & kRight) != 0, L = (c & kLeft) != 0;
        if (!R && !L) {
            bool coincident = false;
            if (hasClip && ed.overlap_kinds) {
                const bool ownBoth = TENG_WindingInside(ed.wind_right, 0, 0, ownRule) &&
                                     TENG_WindingInside(ed.wind_left, 0, 0, ownRule);
                const int cr = static_cast<int>(std::lround(ed.wind_right / 65536.0));
                const int cl = static_cast<int>(std::lround(ed.wind_left / 65536.0));
                const bool clipBoth = RuleInside(cr, clipRule) && RuleInside(cl, clipRule);
                coincident = ((ed.overlap_kinds & 1) && ((ed.overlap_kinds & 2) || ownBoth)) ||
                             ((ed.overlap_kinds & 2) && clipBoth);
            }
            ed.state = 2;
            cls[static_cast<std::size_t>(e)] = kWalked;
            if (coincident && !dropOpen) {
                TENG_ArenaVector<Step> one({{e, ed.start_node, true}}, alloc);
                if (EmitLoop(src, one, 0, dst, 1, dropOpen)) ++made;
            }
            continue;
        }
        if (ed.start_node < 0) {
            copy_spath_whole(src, ed.spath, L ? 1 : 0, dst);
            TENG_SpathHead& h = Current(dst);
            h.open = 0;
            h.mark = 0;
            ed.state = 2;
            cls[static_cast<std::size_t>(e)] = kWalked;
            ++made;
            continue;
        }
        if (!TraceFrom(src, e, R, cls.data(), nodesOf.data(), dst, made, dropOpen, nodeAt, chain)) {
            dst.spaths.count = dst.nspaths;
            return 0;
        }
    }
    dst.spaths.count = firstNew + made;
    number_segments(dst, made);
    dst.nspaths = firstNew + made;
    return 1;
}
