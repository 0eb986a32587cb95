/*
 * Turns a one-bit image into closed outlines of line segments, and can swap very fine outlines for
 * smoothed ones. bitmap_to_spaths reads the stream row by row and feeds trace_bitmap_chains, which
 * holds just two pixel rows and drives ChainTracer along one corner row after another. The tracer
 * links unit edges into fragments until their ends meet. bitmap_chains_to_spaths then gathers
 * equal steps into segments and maps them through the image matrix. smooth_bitmap_spaths has to
 * run after bitmap_to_spaths, because it decides by the measurements left in the set's bailout
 * record.
 */
#include "TENG/TENG_Bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <new>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_ImageParams.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_StreamData.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GRPH/GRPH_Matrix.h"
#include "TENG/TENG_BmpBailOut.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PathAna.h"
#include "TENG/TENG_Smooth.h"

namespace {
constexpr char kBitmapSource[] = "TENG_Bitmap";

// Where the loose end of a chain fragment waits: the vertical edge of a
// column that reaches the next corner row, or the horizontal edge that
// reaches the next corner of the row being traced.
struct EndLoc {
    // 1 sends Slot to m_hpend, 0 to m_vert; row and x name the corner where the end waits.
    std::int32_t horizontal;
    std::int32_t row;
    std::int32_t x;
};

// A run of linked unit edges whose two ends are still open. It remembers its
// earliest edge, where the chain starts once it closes.
struct Fragment {
    // A deque, because Link adds departing edges at the back and arriving ones at the front.
    std::deque<std::uint8_t> codes;
    std::int32_t sx = 0, sy = 0;  // start corner of the first code
    std::int64_t minSeq = 0;
    std::int32_t minX = 0, minY = 0;
    // Index of the earliest edge in codes. Whatever is inserted in front of it must be added here,
    // or Close would start the chain at the wrong edge.
    std::size_t minPos = 0;
    // tail is the open end before the first code, head the one after the last. Between corners,
    // the slot of each holds this fragment's index.
    EndLoc tail{}, head{};
};

// seq is the number of the chain's earliest edge. Sorting by it puts an outer outline before the
// hole inside it, although the hole closes first.
struct ClosedChain {
    std::int64_t seq;
    TENG_BitmapChain chain;
};

// Codes are 0 right, 2 up, 4 left and 6 down, with y growing downwards, and an edge has its inside
// pixel on the right-hand side. Corner rows must be traced in order without gaps, since each one
// picks up the ends that the row above left in m_vert.
class ChainTracer {
public:
    ChainTracer(int W, std::vector<ClosedChain>& out) : m_W(W), m_out(out) {
        for (auto& v : m_vert) v.assign(static_cast<std::size_t>(W) + 2, -1);
    }

    // One corner row y: prev is pixel row y - 1, cur pixel row y, both with a
    // zero byte before index 0. inside = bit ^ mirror.
    void TraceRow(int y, const unsigned char* prev, const unsigned char* cur, int rowlen, int mirror) {
        unsigned prevTop = 0;
        for (int i = 0; i < rowlen; ++i) {
            const unsigned c = cur[i], p = prev[i];
            const unsigned top = c ^ p;
            // Puts each pixel's left neighbour at its own bit position. The top bit comes from the
            // byte before, which is why index -1 must be readable.
            const unsigned shifted = ((c >> 1) | (static_cast<unsigned>(cur[i - 1]) << 7)) & 0xFFu;
            const unsigned left = c ^ shifted;
            // A corner counts if an edge leaves it to the right, downwards or to the left. The
            // edge above needs no test: the number of edges meeting at a corner is even, so it is
            // never there alone.
            const unsigned visit = (top | left | (((top >> 1) | (prevTop << 7)) & 0xFFu)) & 0xFFu;
            prevTop = top & 1u;
            if (!visit) continue;
            for (int k = 7; k >= 0; --k) {
                if (!((visit >> k) & 1u)) continue;
                const int x = 8 * i + 7 - k;
                // Corner W is the right-hand border and still counts. With W = 10, byte 1 also
                // covers positions 11 to 15, which lie outside.
                if (x > m_W) return;
                Corner(x, y, prev, cur, mirror);
            }
        }
    }

    // The fragments still open (none once the bitmap is closed at the bottom).
    void TakeOpen(std::vector<TENG_BitmapChain>& open) {
        for (std::size_t f = 0; f < m_frags.size(); ++f) {
            if (!m_live[f]) continue;
            TENG_BitmapChain ch;
            ch.x = m_frags[f].sx;
            ch.y = m_frags[f].sy;
            ch.closed = false;
            ch.codes.assign(m_frags[f].codes.begin(), m_frags[f].codes.end());
            open.push_back(std::move(ch));
        }
    }

    // Each unit edge is numbered once, at its upper or left corner, so this is the total outline
    // length so far.
    std::int64_t Edges() const { return m_seq; }

private:
    // Edges with which 0 or 1 were recorded at an earlier corner and belong to a fragment; 2 and 3
    // are first met at this one.
    struct Edge {
        int code;
        int which;  // 0 up, 1 left, 2 right, 3 down
    };

    // The leftmost pixel is the top bit: x = 10 reads byte 1 shifted by 5. x may be as large as W,
    // as the row has W / 8 + 1 bytes.
    static int Bit(const unsigned char* row, int x) {
        if (x < 0) return 0;
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }

    // Parity is enough to tell rows apart: while row y is traced, vertical ends wait only at y or
    // y + 1.
    int& Slot(const EndLoc& l) {
        if (l.horizontal) return m_hpend;
        return m_vert[static_cast<std::size_t>(l.row & 1)][static_cast<std::size_t>(l.x)];
    }

    // A recycled fragment has empty codes but old values elsewhere, so the caller must set all the
    // other fields.
    int NewFragment() {
        int f;
        if (!m_free.empty()) {
            f = m_free.back();
            m_free.pop_back();
        } else {
            f = static_cast<int>(m_frags.size());
            m_frags.emplace_back();
            m_live.push_back(0);
        }
        m_live[static_cast<std::size_t>(f)] = 1;
        return f;
    }

    void FreeFragment(int f) {
        Fragment& fr = m_frags[static_cast<std::size_t>(f)];
        fr.codes.clear();
        m_live[static_cast<std::size_t>(f)] = 0;
        m_free.push_back(f);
    }

    // Rotates the codes so that the chain begins with its earliest edge. A single pixel ends up as
    // 4, 2, 0, 6 with minPos 2 and is stored as 0, 6, 4, 2 from its top left corner.
    void Close(int f) {
        Fragment& fr = m_frags[static_cast<std::size_t>(f)];
        ClosedChain c;
        c.seq = fr.minSeq;
        c.chain.x = fr.minX;
        c.chain.y = fr.minY;
        c.chain.closed = true;
        c.chain.codes.reserve(fr.codes.size());
        const auto mid = fr.codes.begin() + static_cast<std::ptrdiff_t>(fr.minPos);
        c.chain.codes.insert(c.chain.codes.end(), mid, fr.codes.end());
        c.chain.codes.insert(c.chain.codes.end(), fr.codes.begin(), mid);
        m_out.push_back(std::move(c));
        FreeFragment(f);
    }

    // F's codes followed by G's; the longer one keeps its storage.
    void Merge(int f, int g) {
        Fragment& F = m_frags[static_cast<std::size_t>(f)];
        Fragment& G = m_frags[static_cast<std::size_t>(g)];
        const std::size_t nf = F.codes.size();
        if (nf >= G.codes.size()) {
            F.codes.insert(F.codes.end(), G.codes.begin(), G.codes.end());
            if (G.minSeq < F.minSeq) {
                F.minSeq = G.minSeq;
                F.minX = G.minX;
                F.minY = G.minY;
                // G's codes now begin at index nf: with 5 codes in F and G's earliest edge at 2,
                // it moves to 7.
                F.minPos = nf + G.minPos;
            }
            F.head = G.head;
            // The slot of G's far end still names g, which is about to be freed, so it must be
            // redirected. F's tail slot already holds f.
            Slot(F.head) = f;
            FreeFragment(g);
        } else {
            G.codes.insert(G.codes.begin(), F.codes.begin(), F.codes.end());
            if (F.minSeq < G.minSeq) {
                G.minSeq = F.minSeq;
                G.minX = F.minX;
                G.minY = F.minY;
                G.minPos = F.minPos;
            } else {
                G.minPos += nf;
            }
            G.tail = F.tail;
            G.sx = F.sx;
            G.sy = F.sy;
            Slot(G.tail) = g;
            FreeFragment(f);
        }
    }

    // Compares the four pixels around the corner, A and B above, C and D below. Each unequal pair
    // of neighbours gives an edge, which is sorted into arrivals and departures and then linked in
    // pairs.
    void Corner(int x, int y, const unsigned char* prev, const unsigned char* cur, int mirror) {
        const int A = Bit(prev, x - 1) ^ mirror, B = Bit(prev, x) ^ mirror;
        const int C = Bit(cur, x - 1) ^ mirror, D = Bit(cur, x) ^ mirror;
        Edge arr[2], dep[2];
        int na = 0, nd = 0;
        // Fragments of the edges that reach this corner from above and from
        // the left; their slots are free from here on.
        int upFrag = -1, leftFrag = -1;
        if (A != B) {
            int& s = m_vert[static_cast<std::size_t>(y & 1)][static_cast<std::size_t>(x)];
            upFrag = s;
            s = -1;
            // With A inside and B outside the border runs down (6) and arrives here; the other way
            // round it runs up (2) and departs.
            if (A) arr[na++] = {6, 0};
            else dep[nd++] = {2, 0};
        }
        if (A != C) {
            leftFrag = m_hpend;
            m_hpend = -1;
            if (C) arr[na++] = {0, 1};
            else dep[nd++] = {4, 1};
        }
        // The right edge must take its number before the one below, because Link relies on that
        // order when it starts a fragment.
        std::int64_t seqR = -1, seqD = -1;
        if (B != D) {
            seqR = m_seq++;
            if (D) dep[nd++] = {0, 2};
            else arr[na++] = {4, 2};
        }
        if (C != D) {
            seqD = m_seq++;
            if (D) arr[na++] = {2, 3};
            else dep[nd++] = {6, 3};
        }
        if (na != nd || (na != 1 && na != 2)) return;  // cannot happen: corners have 0, 2 or 4 edges
        for (int i = 0; i < na; ++i) {
            int j = 0;
            // With four edges, each arrival takes the departure that turns left. If A and D are
            // inside, the edge coming down beside A (6) goes on to the right above D (0), so
            // inside pixels that touch only at a corner share an outline.
            if (na == 2)
                while (j < 2 && dep[j].code != ((arr[i].code + 2) & 7)) ++j;
            if (j == 2) return;
            // Where four edges meet, a pair of two old edges leaves a pair of two new ones. A
            // fragment freed by the first call is therefore never used by the second.
            Link(arr[i], dep[j], x, y, upFrag, leftFrag, seqR, seqD);
        }
    }

    // Start corner and loose-end place of a new edge.
    static void NewEdgeInfo(const Edge& e, int x, int y, std::int32_t& sx, std::int32_t& sy, EndLoc& loc) {
        if (e.which == 2) {
            // The edge spans x to x + 1. Drawn to the right it starts at x, drawn to the left at x
            // + 1; the loose end is at x + 1 either way.
            sx = e.code == 0 ? x : x + 1;
            sy = y;
            loc = {1, y, x + 1};
        } else {
            sx = x;
            sy = e.code == 2 ? y + 1 : y;
            loc = {0, y + 1, x};
        }
    }

    void Link(const Edge& a, const Edge& d, int x, int y, int upFrag, int leftFrag, std::int64_t seqR,
              std::int64_t seqD) {
        const bool aOld = a.which <= 1, dOld = d.which <= 1;
        const int fa = aOld ? (a.which == 0 ? upFrag : leftFrag) : -1;
        const int fd = dOld ? (d.which == 0 ? upFrag : leftFrag) : -1;
        if (aOld && dOld) {
            if (fa < 0 || fd < 0) return;
            // An old arrival is the last code of its fragment and an old departure the first of
            // its own. The same index on both sides means the two ends have met.
            if (fa == fd)
                Close(fa);
            else
                Merge(fa, fd);
            return;
        }
        if (aOld) {
            if (fa < 0) return;
            std::int32_t sx, sy;
            EndLoc loc;
            NewEdgeInfo(d, x, y, sx, sy, loc);
            Fragment& F = m_frags[static_cast<std::size_t>(fa)];
            // minSeq stays as it is, because numbers only grow and a new edge cannot be the
            // earliest.
            F.codes.push_back(static_cast<std::uint8_t>(d.code));
            F.head = loc;
            Slot(loc) = fa;
            return;
        }
        if (dOld) {
            if (fd < 0) return;
            std::int32_t sx, sy;
            EndLoc loc;
            NewEdgeInfo(a, x, y, sx, sy, loc);
            Fragment& G = m_frags[static_cast<std::size_t>(fd)];
            G.codes.push_front(static_cast<std::uint8_t>(a.code));
            ++G.minPos;
            G.sx = sx;
            G.sy = sy;
            G.tail = loc;
            Slot(loc) = fd;
            return;
        }
        // Both new: the edge to the right was recorded first.
        const int f = NewFragment();
        // Taken only after NewFragment, whose emplace_back may move the whole vector.
        Fragment& F = m_frags[static_cast<std::size_t>(f)];
        std::int32_t asx, asy, dsx, dsy;
        EndLoc aloc, dloc;
        NewEdgeInfo(a, x, y, asx, asy, aloc);
        NewEdgeInfo(d, x, y, dsx, dsy, dloc);
        F.codes.push_back(static_cast<std::uint8_t>(a.code));
        F.codes.push_back(static_cast<std::uint8_t>(d.code));
        F.sx = asx;
        F.sy = asy;
        const bool aFirst = a.which == 2;
        // One new edge goes right and the other down, so the earlier number is seqR. minPos is 0
        // if that edge arrives and 1 if it departs.
        F.minSeq = aFirst ? seqR : seqR >= 0 ? seqR : seqD;
        F.minPos = aFirst ? 0 : 1;
        F.minX = aFirst ? asx : dsx;
        F.minY = aFirst ? asy : dsy;
        F.tail = aloc;
        F.head = dloc;
        Slot(aloc) = f;
        Slot(dloc) = f;
    }

    int m_W;
    std::vector<ClosedChain>& m_out;
    std::vector<int> m_vert[2];
    // One entry is enough: the edge ends at the next corner of the same row, which is visited next
    // and empties it.
    int m_hpend = -1;
    std::vector<Fragment> m_frags;
    std::vector<unsigned char> m_live;
    std::vector<int> m_free;
    std::int64_t m_seq = 0;
};

void TraceError(const char* text, int line) { GLIB_Trace(GLIB_TRACE_ERROR, text, kBitmapSource, line); }

bool IsCancel(const GLIB_Exception& e) { return e.GetCode() == GNRC_CancelCallback::kCancelRequestedCode; }
}  // namespace

// Asks the reader for rows 0 to H - 1 in order. chains is filled only at the very end, so
// EndedEarly and OverBudget leave it empty. A budget of 0 or less sets no limit.
TENG_TraceResult trace_bitmap_chains(int W, int H, bool invert, bool mirror, std::int64_t budget,
                                     const TENG_BitmapRowReader& read, std::vector<TENG_BitmapChain>& chains) {
    chains.clear();
    if (W <= 0 || H <= 0) return TENG_TraceResult::Done;
    const int nbytes = (W + 7) / 8;
    // One byte more than the pixels need when W is a multiple of 8: for W = 8, corner 8 falls in
    // byte 1.
    const int rowlen = W / 8 + 1;
    // Two rows, each with a zero byte before and after.
    std::vector<unsigned char> rows(2 * (static_cast<std::size_t>(rowlen) + 2), 0);
    unsigned char* prev = rows.data() + 1;
    unsigned char* cur = rows.data() + rowlen + 3;
    // Keeps the W % 8 leading bits of the last byte; W = 10 gives 0xC0.
    const unsigned char lastMask = static_cast<unsigned char>((W % 8) == 0 ? 0xFFu : (0xFFu << (8 - (W % 8))) & 0xFFu);
    std::vector<ClosedChain> closed;
    ChainTracer tracer(W, closed);
    const int mirrorBit = mirror ? 1 : 0;
    for (int y = 0; y < H; ++y) {
        if ((y & 63) == 0) TENG_PollCancel();
        if (!read(y, cur)) return TENG_TraceResult::EndedEarly;
        if (invert)
            for (int i = 0; i < nbytes; ++i) cur[i] = static_cast<unsigned char>(~cur[i]);
        // Has to follow the inversion, which also sets the padding bits; they would otherwise be
        // traced as pixels beyond the right border.
        cur[nbytes - 1] &= lastMask;
        for (int i = nbytes; i < rowlen + 1; ++i) cur[i] = 0;
        tracer.TraceRow(y, prev, cur, rowlen, mirrorBit);
        // Checked after whole rows, so the count may pass the budget by up to a row's edges before
        // tracing stops.
        if (budget > 0 && tracer.Edges() > budget) return TENG_TraceResult::OverBudget;
        std::swap(prev, cur);
    }
    // After the swap cur holds the older row. Cleared, it acts as a blank row below the image and
    // supplies the bottom edges that close the last fragments.
    std::memset(cur, 0, static_cast<std::size_t>(rowlen) + 1);
    tracer.TraceRow(H, prev, cur, rowlen, mirrorBit);
    if (budget > 0 && tracer.Edges() > budget) return TENG_TraceResult::OverBudget;
    tracer.TakeOpen(chains);
    std::stable_sort(closed.begin(), closed.end(),
                     [](const ClosedChain& a, const ClosedChain& b) { return a.seq < b.seq; });
    for (ClosedChain& c : closed) chains.push_back(std::move(c.chain));
    return TENG_TraceResult::Done;
}

// Returns the number of segments added and puts the number of outlines in spathsAdded. Open or
// empty chains are reported and skipped, and count in neither.
int bitmap_chains_to_spaths(const std::vector<TENG_BitmapChain>& chains, int W, int H, const GRPH_Matrix& m,
                            TENG_SpathSet& set, int& spathsAdded) {
    spathsAdded = 0;
    int segments = 0;
    const double w = W, h = H;
    auto corner = [&](std::int64_t cx, std::int64_t cy) {
        // Corners are scaled to the unit square with y turned upwards before the matrix applies:
        // for W = 4 and H = 2, corner (1, 0) becomes (0.25, 1).
        double px = static_cast<double>(cx) / w, py = static_cast<double>(H - cy) / h;
        m.TransformPoint(px, py);
        return TENG_Point{px, py};
    };
    static const int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    static const int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
    for (const TENG_BitmapChain& ch : chains) {
        if (!ch.closed || ch.codes.empty()) {
            TraceError("A NON_CIRCULAR CHAIN", __LINE__);
            continue;
        }
        set.NewSpath();
        const int s = set.nspaths - 1;
        const TENG_Point p0 = corner(ch.x, ch.y);
        std::int64_t cx = ch.x, cy = ch.y;
        TENG_Point p = p0;
        int k = 0;
        const std::size_t n = ch.codes.size();
        std::size_t i = 0;
        // Each run of equal codes becomes one segment. Runs are not joined across the end of the
        // list, so 4, 6, 0, 0, 2, 4 gives five segments.
        while (i < n) {
            const int code = ch.codes[i] & 7;
            std::size_t j = i;
            while (j < n && ch.codes[j] == ch.codes[i]) ++j;
            const std::int64_t run = static_cast<std::int64_t>(j - i);
            cx += run * kDx[code];
            cy += run * kDy[code];
            // The last segment ends on the stored start point itself, so the outline closes
            // exactly.
            const TENG_Point q = j == n ? p0 : corner(cx, cy);
            make_line_part(append_line_segment(set.segs, set.lines, s, k), p, q);
            p = q;
            ++k;
            i = j;
        }
        set.Spath(s).nsegs = k;
        segments += k;
        ++spathsAdded;
    }
    return segments;
}

// Returns false after tracing a message for a bad Decode array, size or stream, but silently when
// the budget is exceeded. Cancellation is rethrown instead. The set is first touched once the
// whole bitmap has been traced.
bool bitmap_to_spaths(const GLOB_StreamData& stream, int W, int H, const CPDF_ImageParams& params,
                      const GRPH_Matrix& m, int budget, TENG_SpathSet& set) {
    bool invert = true;
    try {
        GLOB_Object decode;
        if (params.Lookup("Decode", &decode)) {
            const CPDF_DecodeArray d(decode);
            if (d.NumPairs() != 1) {
                TraceError("ILLEGAL DECODE ARRAY", __LINE__);
                return false;
            }
            // Without a Decode entry, or with a minimum of 0, clear samples become the inside; a
            // minimum of 1 leaves the bits as they are.
            invert = !(d.GetMin(0) >= 0.001);
        }
    } catch (const GLIB_Exception& e) {
        if (IsCancel(e)) throw;
        TraceError("ILLEGAL DECODE ARRAY", __LINE__);
        return false;
    }
    if (W <= 0 || H <= 0 || W > TENG_MaxBitmapSide || H > TENG_MaxBitmapSide) {
        GLIB_OStringStream os;
        os << "BITMAP SIZE OUT OF RANGE " << W << " x " << H;
        TraceError(os.str().c_str(), __LINE__);
        return false;
    }
    // A reflecting matrix would reverse the outlines. Tracing them the other way round beforehand
    // cancels this, so the inside stays on the same side of travel after mapping.
    const bool mirror = !(m.a * m.d - m.b * m.c > 0);
    const int nbytes = (W + 7) / 8;
    // Tells the handlers below whether there is still a read to close.
    bool opened = false;
    GLOB_StreamReadState state;
    try {
        state = stream.OpenRead(0);
        opened = true;
        FILT_FilterBuffer* window = nullptr;
        bool premature = false;
        auto reader = [&](int, unsigned char* row) {
            int have = 0;
            while (have < nbytes) {
                // The window outlives a call, as its bytes may span several rows and the rest
                // belongs to the next one. A fresh window without data means the stream has ended.
                if (!window || window->DataAvailable() == 0) {
                    window = &stream.Read(state);
                    if (window->DataAvailable() == 0) {
                        premature = true;
                        return false;
                    }
                }
                const int n = std::min<int>(nbytes - have, static_cast<int>(window->DataAvailable()));
                std::memcpy(row + have, window->GetReadPosition(), static_cast<std::size_t>(n));
                window->Consume(static_cast<unsigned>(n));
                have += n;
            }
            return true;
        };
        std::vector<TENG_BitmapChain> chains;
        const TENG_TraceResult r = trace_bitmap_chains(W, H, invert, mirror, budget, reader, chains);
        stream.CloseRead(state);
        opened = false;
        if (r == TENG_TraceResult::EndedEarly || premature) {
            TraceError("READING BITMAP ENDED PREMATURELY", __LINE__);
            return false;
        }
        if (r == TENG_TraceResult::OverBudget) return false;
        int spaths = 0;
        const int segments = bitmap_chains_to_spaths(chains, W, H, m, set, spaths);
        if (TENG_BmpBailOut* b = set.bailout) {
            // One pixel step along each image axis, sent through the matrix without translation;
            // the lengths are the pixel's sides after mapping.
            double ax = 1.0 / W, ay = 0.0, bx = 0.0, by = 1.0 / H;
            m.TransformVector(ax, ay);
            m.TransformVector(bx, by);
            b->pixel_a = std::hypot(ax, ay);
            b->pixel_b = std::hypot(bx, by);
            b->width = W;
            b->height = H;
            b->segments = segments;
            b->spaths = spaths;
            const double mm[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
            std::copy(mm, mm + 6, b->image_matrix);
        }
        return true;
    } catch (const GLIB_Exception& e) {
        if (opened) stream.CloseRead(state);
        if (IsCancel(e)) throw;
        GLIB_OStringStream os;
        os << "BITMAP TRACING FAILED: " << e.GetDeveloperMessageNarrow();
        TraceError(os.str().c_str(), __LINE__);
        return false;
    } catch (const std::bad_alloc&) {
        if (opened) stream.CloseRead(state);
        TraceError("BITMAP TRACING FAILED: OUT OF MEMORY", __LINE__);
        return false;
    } catch (...) {
        if (opened) stream.CloseRead(state);
        TraceError("BITMAP TRACING FAILED", __LINE__);
        return false;
    }
}

// Replaces the outlines after the first nclip ones with smoothed and simplified versions. A and B
// are scratch sets whose contents are lost.
void smooth_bitmap_spaths(TENG_SpathSet& set, double tol, TENG_SpathSet& A, TENG_SpathSet& B) {
    TENG_BmpBailOut* const b = set.bailout;
    if (!b) return;
    // Both pixel sides must be at most half of tol. Written as a negation, so a NaN also leaves
    // the outlines alone.
    if (!(b->pixel_a <= 0.5 * tol && b->pixel_b <= 0.5 * tol)) return;
    if (b->spaths > 200) return;
    // Allows one segment per hundred pixels: a 1000 x 1000 bitmap may have 10000.
    if (static_cast<double>(b->segments) > static_cast<double>(b->width) * b->height * 0.01) return;
    A.Reset();
    const TENG_SmoothParams p{0.25 * std::min(b->pixel_a, b->pixel_b), tol, 0.5 * tol};
    smooth_spaths(set, A, set.nclip, -1, 2, p);
    B.Reset();
    // set has not been replaced yet, so on failure the traced outlines remain in use.
    if (!simplify_path(A, B, 0, 1, 1, 1, nullptr, 1)) return;
    if (set.nclip == 0) {
        set.Reset();
        set.bailout = b;
        copy_spaths(set, B, 0, -1);
        return;
    }
    // The smoothed outlines in A are no longer needed once B is built, so A can hold the leading
    // nclip outlines while set is emptied.
    A.Reset();
    copy_spaths(A, set, 0, set.nclip);
    set.Reset();
    // Put back from the saved pointer, so the set keeps its record whatever Reset does to it.
    set.bailout = b;
    copy_spaths(set, A, 0, -1);
    // Must be taken between the two copies, when set holds just the leading outlines; after the
    // second it would count the bitmap's too.
    set.nclip = set.nspaths;
    copy_spaths(set, B, 0, -1);
}
