/*
 * Turns a blend, given as a row of single-colour stripes, into one 8-bit indexed image.
 * render_blend hands the object's bounds to render_blend_grid, which writes a stripe number into
 * the pixels, then has blend_palette build the colour table for those numbers and places the image
 * over the grid. The pixel value ties both halves together: 0 means unpainted, and
 * blend_stripe_value and blend_palette must agree on the rest. Within the grid, BandCrossings
 * collects the edges of one stripe and fills it, and Spread runs once after the last stripe to
 * close gaps. The caller's scratch and reference are rewritten when stripes have to be clipped.
 */
#include "TENG/TENG_Rend.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF/CPDF_TextState.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Matrix.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_PathAna.h"

namespace {
constexpr char kRendSource[] = "TENG_Rend";
// The largest pixel grid a blend is rendered into.
constexpr double kMaxBlendPixels = 256.0 * 1024.0 * 1024.0;

// One edge passing through one pixel row. col is the outermost pixel the edge touches there: the
// leftmost for an upward edge, the rightmost for a downward one, so a span between the two
// includes partly covered pixels.
struct Xing {
    std::int32_t band;
    std::int32_t col;
    std::int32_t up;  // 1 upward, 0 downward
};

// The crossings of one element with the pixel rows (bands) of the grid.
// Bands and columns are kept within a margin of two around the grid, so that
// nothing far outside costs work; crossings outside the grid are never painted.
class BandCrossings {
public:
    BandCrossings(int W, int H) : m_W(W), m_H(H) {}

    void Clear() { m_x.clear(); }
    void BeginSpath() {
        m_start = m_x.size();
        m_haveLast = false;
    }

    void AddLine(double X0, double Y0, double X1, double Y1) {
        // A NaN or infinite coordinate would make the conversions to int below undefined, so such
        // a line is dropped and the last crossing stays as it was.
        if (!std::isfinite(X0) || !std::isfinite(Y0) || !std::isfinite(X1) || !std::isfinite(Y1)) return;
        const bool up = Y1 >= Y0;
        const double lo = -2.0, hi = static_cast<double>(m_H) + 1.0;
        const double Y0c = std::clamp(Y0, lo, hi + 0.5);
        const int l = static_cast<int>(std::floor(Y0c));
        bool first = true;
        // Vertex rules against the last crossing of the spath.
        bool skipOwnFirst = false;
        // A path that turns back at a row boundary must leave as many upward as downward crossings
        // in the row it only touches. A downward line ending at y = 5 has recorded band 4; an
        // upward line from 5 starts in band 5, so an upward crossing is added in band 4 at the
        // same column.
        if (m_haveLast) {
            const Xing p = m_x[m_last];
            if (up) {
                if (Y0 - l < 1e-10 && !p.up && p.band == l - 1) {
                    Push({l - 1, p.col, 1});
                } else if (l + 1 - Y0 < 1e-10 && !p.up && p.band == l + 1) {
                    // Here rounding put the shared vertex on different sides of the boundary: the
                    // previous line stopped in the band above, while this one starts a hair below
                    // it. Its first band is left out, as nothing would balance it there.
                    skipOwnFirst = true;
                }
            } else {
                // The mirror case for a peak: an upward line ending at y = 5 has recorded band 5,
                // and a downward line starting just under 5 begins in band 4, so band 5 needs its
                // own downward crossing.
                if (l + 1 - Y0 < 1e-10 && p.up && p.band == l + 1) {
                    Push({l + 1, p.col, 0});
                } else if (Y0 - l < 1e-10 && p.up && p.band == l - 1) {
                    skipOwnFirst = true;
                }
            }
        }
        const bool flat = std::fabs(Y1 - Y0) <= 1e-20;
        // Divides by the height of the line, so it may be called only when flat is false.
        auto xAt = [&](double y) { return X0 + (y - Y0) * (X1 - X0) / (Y1 - Y0); };
        auto column = [&](int band) {
            double xa, xb;
            if (flat) {
                xa = X0;
                xb = X1;
            } else {
                const double ya = std::max(static_cast<double>(band), std::min(Y0, Y1));
                const double yb = std::min(static_cast<double>(band) + 1.0, std::max(Y0, Y1));
                xa = xAt(ya);
                xb = xAt(yb);
                // The band lies outside the line's own height, which happens when a line beyond
                // the grid is clamped to the margin. The column is then read at the line's lower
                // end instead of being extrapolated.
                if (ya > yb) xa = xb = xAt(up ? Y0 : Y1);
            }
            // Rounding outwards by direction: an upward line running from x = 3.2 to 4.7 within
            // the band gives column 3, the same line downward gives 4.
            const double x = up ? std::min(xa, xb) : std::max(xa, xb);
            const double xc = std::clamp(x, -2.0, static_cast<double>(m_W) + 1.0);
            return static_cast<std::int32_t>(std::floor(xc));
        };
        auto add = [&](int band) {
            if (skipOwnFirst && band == l) return;
            const Xing x{band, column(band), up ? 1 : 0};
            if (first) {
                first = false;
                if (m_haveLast) {
                    Xing& p = m_x[m_last];
                    // Pieces of a curve that go on in the same direction within one band count as
                    // a single crossing, widened to the outermost column. Counting them separately
                    // would raise the winding number in Fill.
                    if (p.band == x.band && p.up == x.up) {
                        p.col = up ? std::min(p.col, x.col) : std::max(p.col, x.col);
                        return;
                    }
                }
            }
            Push(x);
        };
        if (up) {
            // The end of a line on a boundary counts for the band beyond it: upward to y = 5
            // includes band 5, and downward to y = 5 includes band 4. The vertex rules above
            // depend on this.
            const int b1 = static_cast<int>(std::floor(std::clamp(Y1, lo, hi)));
            for (int b = l; b <= b1; ++b) add(b);
        } else {
            const int b1 = static_cast<int>(std::ceil(std::clamp(Y1, lo, hi) - 1.0));
            for (int b = l; b >= b1; --b) add(b);
        }
    }

    void EndSpath() {
        // A spath may start in the middle of a band, so its last crossings can belong to the same
        // pass as its first. They are folded into the first one, which is what add does between
        // neighbouring lines; the first crossing itself is kept.
        while (m_x.size() > m_start + 1) {
            Xing& f = m_x[m_start];
            const Xing& last = m_x.back();
            if (last.band != f.band || last.up != f.up) break;
            f.col = f.up ? std::min(f.col, last.col) : std::max(f.col, last.col);
            m_x.pop_back();
        }
        m_haveLast = false;
    }

    // Paints the crossings' spans with value v into the rows (top first).
    void Fill(std::uint8_t v, std::vector<std::uint8_t>& pixels) {
        std::vector<Xing> in;
        in.reserve(m_x.size());
        for (const Xing& x : m_x)
            if (x.band >= 0 && x.band < m_H) in.push_back(x);
        // Groups the crossings by band and then from left to right, which the single sweep below
        // requires. Crossings in one column are summed, so their order does not affect the result.
        std::sort(in.begin(), in.end(), [](const Xing& a, const Xing& b) {
            if (a.band != b.band) return a.band < b.band;
            if (a.col != b.col) return a.col < b.col;
            return a.up > b.up;
        });
        std::size_t i = 0;
        while (i < in.size()) {
            const int band = in[i].band;
            // Band 0 is the bottom row of the grid but the last row in memory.
            std::uint8_t* row = pixels.data() + static_cast<std::size_t>(m_H - 1 - band) * static_cast<std::size_t>(m_W);
            auto paint = [&](std::int64_t c0, std::int64_t c1) {
                c0 = std::max<std::int64_t>(c0, 0);
                c1 = std::min<std::int64_t>(c1, m_W - 1);
                if (c0 <= c1) std::memset(row + c0, v, static_cast<std::size_t>(c1 - c0 + 1));
            };
            std::int64_t spanStart = 0;
            // Nonzero winding over all spaths of the element together, so holes stay open. The
            // outlines must have their inside on the right of travel: an upward edge opens a span
            // and a downward edge closes it.
            int winding = 0;
            while (i < in.size() && in[i].band == band) {
                const std::int32_t col = in[i].col;
                int w = 0;
                while (i < in.size() && in[i].band == band && in[i].col == col) {
                    w += in[i].up ? 1 : -1;
                    ++i;
                }
                // Upward at 2 and 4, downward at 6 and 9 paints 2 to 3, 4 to 6 and 7 to 9:
                // overlapping spaths come out as one unbroken run.
                if (w < 0) {
                    paint(spanStart, col);
                    spanStart = static_cast<std::int64_t>(col) + 1;
                } else if (w > 0) {
                    if (winding > 0) paint(spanStart, static_cast<std::int64_t>(col) - 1);
                    // Up and down cancel in this column, so the element is thinner than a pixel
                    // here or only touches the row. Outside a span the column is painted on its
                    // own; inside one, the span covers it anyway.
                    spanStart = col;
                } else if (winding <= 0) {
                    paint(col, col);
                }
                winding += w;
            }
        }
    }

private:
    void Push(const Xing& x) {
        m_x.push_back(x);
        m_last = m_x.size() - 1;
        m_haveLast = true;
    }

    int m_W, m_H;
    std::vector<Xing> m_x;
    // Index of the current spath's first crossing; EndSpath must not fold anything before it.
    std::size_t m_start = 0;
    // Index of the newest crossing, meaningful only while m_haveLast is set.
    std::size_t m_last = 0;
    bool m_haveLast = false;
};

// Gives unpainted pixels the value of a near painted one, with distance counted in horizontal and
// vertical steps. The first pass carries values right and down, the second left and up. The row 7
// 0 0 0 9 becomes 7 7 7 7 9 and then 7 7 9 9 9, so a tie goes to the right or lower side. Pixels
// farther than limit return to 0.
void Spread(std::vector<std::uint8_t>& px, int W, int H, int limit) {
    std::vector<std::uint8_t> dist(px.size());
    const std::size_t w = static_cast<std::size_t>(W);
    auto at = [&](int r, int c) { return static_cast<std::size_t>(r) * w + static_cast<std::size_t>(c); };
    // Distances stop at 254 to fit a byte, because 255 is kept for "no painted pixel met yet".
    auto grow = [](std::uint8_t d) { return static_cast<std::uint8_t>(d >= 254 ? d : d + 1); };
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            const std::size_t i = at(r, c);
            if (px[i]) {
                dist[i] = 0;
                continue;
            }
            if (r == 0 && c == 0) {
                dist[i] = 255;
                continue;
            }
            std::size_t from;
            if (c == 0)
                from = at(r - 1, c);
            else if (r == 0)
                from = at(r, c - 1);
            else
                from = dist[at(r - 1, c)] < dist[at(r, c - 1)] ? at(r - 1, c) : at(r, c - 1);
            px[i] = px[from];
            dist[i] = grow(dist[from]);
        }
    for (int r = H - 1; r >= 0; --r)
        for (int c = W - 1; c >= 0; --c) {
            const std::size_t i = at(r, c);
            if (dist[i] == 0) continue;
            const bool hasRight = c < W - 1, hasLower = r < H - 1;
            if (!hasRight && !hasLower) continue;
            std::size_t from;
            if (!hasRight)
                from = at(r + 1, c);
            else if (!hasLower)
                from = at(r, c + 1);
            else
                from = dist[at(r + 1, c)] < dist[at(r, c + 1)] ? at(r + 1, c) : at(r, c + 1);
            if (dist[i] == 255 || dist[from] < dist[i]) {
                px[i] = px[from];
                dist[i] = grow(dist[from]);
            }
        }
    // With a limit of 254 or more the capped distances can no longer tell near from far, so
    // nothing is cleared.
    if (limit > 0 && limit < 254)
        for (std::size_t i = 0; i < px.size(); ++i)
            if (dist[i] > limit) px[i] = 0;
}

// Drops what was appended to R by setting its counts back; they must have been read before the
// first append.
void CutBack(TENG_SpathSet& R, int nspaths, int spathRecords, int segs, int lines, int cubics) {
    R.nspaths = nspaths;
    R.spaths.count = spathRecords;
    R.segs.count = segs;
    R.lines.count = lines;
    R.cubics.count = cubics;
}
}  // namespace

// Clips S to the spaths already held in R. The box serves only the shortcut: when S lies wholly
// inside it, S is returned unchanged, so it has to describe the same area as R. R is used as
// working space and has its old counts again on return and on an exception. After false, S is not
// restored and its contents must be discarded.
bool clip_spaths_to_box(TENG_SpathSet& S, TENG_SpathSet& R, const TENG_Box* box) {
    if (box && S.nspaths > 0) {
        TENG_Box b;
        spaths_bounds(S, 0, -1, b, 0);
        if (box_inside(b, *box, 0.0)) return true;
    }
    const int nR = R.nspaths, recR = R.spaths.count, segR = R.segs.count, linR = R.lines.count,
              cubR = R.cubics.count;
    // S's own spaths come first and nclip records where they end, so it has to be set before R's
    // spaths are added behind them.
    S.nclip = S.nspaths;
    copy_spaths(S, R, 0, nR);
    int ok = 0;
    try {
        ok = simplify_path(S, R, 0, 0, 1, 1, nullptr, 1);
        if (ok) {
            S.Reset();
            copy_spaths(S, R, nR, -1);
            S.nclip = 0;
        }
    } catch (...) {
        CutBack(R, nR, recR, segR, linR, cubR);
        throw;
    }
    CutBack(R, nR, recR, segR, linR, cubR);
    return ok != 0;
}

// Pixel value of stripe e out of n, from 1 to 255, leaving 0 for unpainted. From 256 stripes on,
// neighbours share values: with n = 511, stripe 0 gives 1, stripe 255 gives 128 and stripe 510
// gives 255.
int blend_stripe_value(int e, int n) {
    if (n < 256) return e + 1;
    return static_cast<int>(static_cast<double>(e) * 254.99 / static_cast<double>(n - 1) + 1.0);
}

void render_blend_grid(TENG_Context& c, const TENG_Box& box, const TENG_BlendStripes& stripes,
                       const TENG_BlendRaster& raster, TENG_SpathSet& scratch, TENG_Box& reference,
                       TENG_BlendGrid& grid) {
    const int n = stripes.count;
    TENG_SpathSet& elements = stripes.elements;
    const TENG_BlendStripe* list = stripes.list;
    const double dpi = raster.dpi, spread = raster.spread;
    // s is pixels per unit at 72 units to the inch, and p is the size of a pixel in those units.
    const double s = dpi / 72.0, p = 1.0 / s;
    const double bw = std::max(0.0, box.xmax - box.xmin), bh = std::max(0.0, box.ymax - box.ymin);
    // The grid is between one and two pixels larger than the box and centred on it: at 72 dpi a
    // box 10 wide gets 12 pixels and starts 1 unit to its left.
    double wd = std::trunc(s * bw + 2.0), hd = std::trunc(s * bh + 2.0);
    double x0 = box.xmin - (wd * p - bw) / 2.0, y0 = box.ymin - (hd * p - bh) / 2.0;
    bool clipping = false;
    std::unique_ptr<TENG_SpathSet> elementSet;
    if (elements.nclip > 0 && (reference.xmin < x0 || reference.xmax > x0 + wd * p || reference.ymin < y0 ||
                               reference.ymax > y0 + hd * p)) {
        const double m = std::max({x0 - reference.xmin, reference.xmax - (x0 + wd * p), y0 - reference.ymin,
                                   reference.ymax - (y0 + hd * p)});
        // An overhang of more than three pixels is cut off by clipping each stripe; a smaller one
        // is cheaper to take in by enlarging the grid.
        if (m / p > 3.0) {
            clipping = true;
            elementSet = std::make_unique<TENG_SpathSet>(
                TENG_SpathSetSizes{20, 100, 100, 100, 100, 100, 100, 100, 1000, 100, 100, 100});
            elementSet->tol = c.tol;
            elementSet->dot_len = c.dot_len;
            elementSet->same_side_tol = c.same_side_tol;
            elementSet->opposite_side_tol = c.opposite_side_tol;
            // The clip box sits half a pixel inside the grid, and the caller's reference now holds
            // this box.
            reference = {x0 + 0.5 * p, x0 + wd * p - 0.5 * p, y0 + 0.5 * p, y0 + hd * p - 0.5 * p};
            scratch.Reset();
            scratch.Init({5, 100, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0});
            add_box_spath(reference, scratch);
        } else {
            // The right and top edges are taken before x0 and y0 move, since they are computed
            // from the old origin.
            const double right = std::max(x0 + wd * p, reference.xmax + p);
            const double top = std::max(y0 + hd * p, reference.ymax + p);
            x0 = std::min(x0, reference.xmin - p);
            y0 = std::min(y0, reference.ymin - p);
            wd = std::trunc((right - x0) * s + 1.0);
            hd = std::trunc((top - y0) * s + 1.0);
        }
    }
    // Checked before the sizes become int and before the pixels are allocated.
    if (!(wd >= 1.0 && hd >= 1.0) || wd * hd > kMaxBlendPixels || wd > 1e9 || hd > 1e9)
        throw GLIB_BadAllocException(static_cast<unsigned>(std::min(wd * hd, 4e9)), __FILE__, __LINE__);
    const int W = static_cast<int>(wd), H = static_cast<int>(hd);
    grid.width = W;
    grid.height = H;
    grid.x0 = x0;
    grid.y0 = y0;
    grid.pixel = p;
    grid.pixels.assign(static_cast<std::size_t>(W) * static_cast<std::size_t>(H), 0);
    BandCrossings xs(W, H);
    // Curves are flattened in the coordinates of the stripes, before scaling, so this tolerance is
    // not in pixels.
    const double flatTol = c.tol > 0 ? c.tol : 0.03;
    // Stripes are painted in list order, and where two overlap the later one keeps the pixel.
    for (int e = 0; e < n; ++e) {
        const TENG_Geometry* g = &elements;
        int first = list[e].first, count = list[e].count;
        if (clipping) {
            elementSet->Reset();
            copy_spaths(*elementSet, elements, first, count);
            // A stripe that cannot be clipped is skipped; its pixels stay 0 unless another stripe
            // or Spread fills them.
            if (!clip_spaths_to_box(*elementSet, scratch, &reference)) {
                GLIB_Trace(GLIB_TRACE_ERROR, " BLEND ELEMENT CLIPPING FAILED", kRendSource, __LINE__);
                continue;
            }
            g = elementSet.get();
            first = 0;
            count = elementSet->nspaths;
        }
        xs.Clear();
        auto X = [&](double x) { return (x - x0) * s; };
        auto Y = [&](double y) { return (y - y0) * s; };
        for (int sp = first; sp < first + count && sp < g->nspaths; ++sp) {
            const TENG_SpathHead& h = g->Head(sp);
            xs.BeginSpath();
            for (int k = 0; k < h.nsegs; ++k) {
                const TENG_Segment& sg = g->Seg(h.first_seg + k);
                // The sign of part selects the table: positive numbers are line parts, others are
                // cubics under the negated number.
                if (sg.part > 0) {
                    const TENG_LinePart& l = g->Line(sg.part);
                    xs.AddLine(X(l.x0), Y(l.y0), X(l.x1), Y(l.y1));
                } else {
                    TENG_ForEachFlatPiece(g->Cubic(-sg.part), flatTol, false, [&](const TENG_CurvePiece& piece) {
                        const TENG_Point a = piece.c.P(0), b = piece.c.P(3);
                        xs.AddLine(X(a.x), Y(a.y), X(b.x), Y(b.y));
                        return true;
                    });
                }
            }
            xs.EndSpath();
        }
        xs.Fill(static_cast<std::uint8_t>(blend_stripe_value(e, n)), grid.pixels);
    }
    // The reach in whole pixels, rounded up generously: at 144 dpi a spread of 3 gives 8.
    const int limit = static_cast<int>(std::trunc(s * spread + 1.0)) + 1;
    Spread(grid.pixels, W, H, limit);
    std::size_t nonzero = 0;
    for (std::uint8_t v : grid.pixels) nonzero += v != 0;
    // The share is taken after spreading, so filled gaps count as covered.
    grid.covered = static_cast<double>(nonzero) / (static_cast<double>(W) * static_cast<double>(H));
}

// Colour table with k bytes per entry, the counterpart of blend_stripe_value. Entry 0 stays zero
// for unpainted pixels, and below 256 stripes entry j holds stripe j - 1. Above that, entries
// sample the stripes: with n = 511, entry 128 takes stripe 254. Missing colours or components stay
// zero.
std::vector<std::uint8_t> blend_palette(int n, const std::vector<CPDF_Color>& colours, int k, int& entries) {
    entries = n >= 256 ? 256 : n + 1;
    std::vector<std::uint8_t> table(static_cast<std::size_t>(entries) * static_cast<std::size_t>(k), 0);
    for (int j = 1; j < entries; ++j) {
        int e = j - 1;
        if (n >= 256)
            e = std::min(n - 1, static_cast<int>(static_cast<double>(j - 1) * static_cast<double>(n - 1) / 254.99));
        if (e < 0 || static_cast<std::size_t>(e) >= colours.size()) continue;
        const CPDF_Color& col = colours[static_cast<std::size_t>(e)];
        for (int i = 0; i < k && i < col.NumComponents(); ++i) {
            const double v = std::clamp(col.GetComponent(i), 0.0, 1.0);
            table[static_cast<std::size_t>(j) * static_cast<std::size_t>(k) + static_cast<std::size_t>(i)] =
                static_cast<std::uint8_t>(std::trunc(v * 255.99));
        }
    }
    return table;
}

void render_blend(TENG_Context& c, int objectIndex, const TENG_BlendStripes& stripes, const TENG_BlendColours& paint,
                  const TENG_BlendRaster& raster, TENG_SpathSet& scratch, TENG_Box& reference,
                  const TENG_RenderedBlend& rendered) {
    CPDE_Element& image = rendered.image;
    double& covered = rendered.covered;
    const int n = stripes.count;
    const CPDF_ColorSpace& space = paint.space;
    const std::vector<CPDF_Color>& colours = paint.colours;
    const TENG_FBox& fb = c.Obj(objectIndex).bounds;
    const TENG_Box box{fb.xmin, fb.xmax, fb.ymin, fb.ymax};
    TENG_BlendGrid grid;
    render_blend_grid(c, box, stripes, raster, scratch, reference, grid);
    covered = grid.covered;
    int entries = 0;
    // The palette's bytes per entry must equal the component count of the base space, as the
    // indexed space reads the table in steps of that size.
    const int k = std::max(1, space.NumComponents());
    const std::vector<std::uint8_t> palette = blend_palette(n, colours, k, entries);
    GLOB_Doc doc = c.scratch_doc.IsValid() ? c.scratch_doc : GLOB_ObjectFactory::GetScratchDoc();
    const CPDF_IndexedColorSpace indexed(
        doc, space, entries, GLOB_StreamData(std::string(palette.begin(), palette.end())));
    const CPDF_ColorSpace indexedSpace(indexed);
    CPDF_ImageParams params(grid.width, grid.height, 8, indexedSpace);
    params.SetInterpolate(true);
    const CPDF_Image img(doc, GLOB_StreamData(std::string(grid.pixels.begin(), grid.pixels.end())), params, false);
    CPDF_GraphicsState gs;
    // A PDF image fills the unit square with its first row at the top, so this matrix stretches it
    // over the whole grid, margin included, and agrees with the row order used by Fill.
    gs.SetCTM(GRPH_Matrix(grid.width * grid.pixel, 0, 0, grid.height * grid.pixel, grid.x0, grid.y0));
    image = CPDE_Element::MakeImageXObject("Im0", img.GetObject(), gs, CPDF_MarksList(), CPDF_ResourcesDict());
}
