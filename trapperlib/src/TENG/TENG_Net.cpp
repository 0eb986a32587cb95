/*
 * Maps lines, curves and start points to the cells of a uniform grid, so that a search near a
 * place looks at few segments. grid_init fixes the layout and has to run first; entering a segment
 * then rasterises its part into cell ids and adds the segment to each of those cells' records.
 * m_grid turns a cell index into a record index in m_cells, so a cell that nothing enters costs no
 * record. Stamps keep a part from listing a cell twice, and TENG_SeenSet empties itself by the
 * same idea.
 */
#include "TENG/TENG_Net.h"

#include <algorithm>
#include <cmath>

#include "TENG/TENG_SpathSet.h"

void TENG_Net::grid_init(double x0, double y0, double x1, double y1, double cellW, double cellH) {
    if (!(cellW > 0)) cellW = 1;
    if (!(cellH > 0)) cellH = 1;
    // Rounds up but forgives an excess of about a millionth of a cell: cells of 30 give 4 columns
    // for a width of 100 and 3 for a width of 90.
    double cols = std::trunc((x1 - x0) / cellW + 0.999999);
    double rows = std::trunc((y1 - y0) / cellH + 0.999999);
    // A page too large for 16-bit cell ids gets larger cells.
    if (!(cols <= kMaxCells)) {
        // The factor brings the quotient to about 32766.97, so the recount gives 32767 with room
        // for rounding.
        cellW = (x1 - x0) / kMaxCells * 1.000001;
        cols = std::trunc((x1 - x0) / cellW + 0.999999);
    }
    if (!(rows <= kMaxCells)) {
        cellH = (y1 - y0) / kMaxCells * 1.000001;
        rows = std::trunc((y1 - y0) / cellH + 0.999999);
    }
    m_nx = std::clamp(static_cast<int>(cols), 1, kMaxCells);
    m_ny = std::clamp(static_cast<int>(rows), 1, kMaxCells);
    m_x0 = x0;
    m_y0 = y0;
    m_w = cellW;
    m_h = cellH;
    grid_reset();
}

void TENG_Net::grid_reset() {
    // The cell table and the stamps are made when a cell is first entered or
    // a part's cells are first listed: a list whose arrangement waits (and
    // may never come) makes neither. Until then every cell is empty.
    m_grid.clear();
    m_cells.clear();
    m_stamps.clear();
    m_stamp = 0;
}

// The reference points into m_grid, so a caller may grow m_cells before writing the new record
// index through it.
std::int32_t& TENG_Net::CellRecord(int idx) {
    if (m_grid.empty()) m_grid.assign(static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny), -1);
    return m_grid[static_cast<std::size_t>(idx)];
}

// A point outside the net goes to a border cell, and the negated comparisons send NaN to 0. With
// m_x0 0, m_w 10 and 5 columns, x 73 gives 7, which is cut to column 4.
std::int32_t TENG_Net::grid_cell_of(double x, double y) const {
    double c = std::trunc((x - m_x0) / m_w), r = std::trunc((y - m_y0) / m_h);
    if (!(c >= 0)) c = 0;
    if (!(r >= 0)) r = 0;
    if (c > m_nx - 1) c = m_nx - 1;
    if (r > m_ny - 1) r = m_ny - 1;
    return TENG_CellId(static_cast<int>(r), static_cast<int>(c));
}

void TENG_Net::grid_point_in_cell(std::int32_t cell, double px, double py, double& dx, double& dy, double& w,
                                  double& h) const {
    double x = 0, y = 0;
    grid_cell_rect(cell, x, y, w, h);
    dx = px - x;
    dy = py - y;
}

// Has to run before AddRun, which reads m_stamps without making it. Stamp 0 means never listed, so
// after 32767 the table is cleared and counting restarts at 1.
void TENG_Net::NextStamp() {
    if (m_stamps.empty()) m_stamps.assign(static_cast<std::size_t>(m_nx) * static_cast<std::size_t>(m_ny), 0);
    if (m_stamp >= 32767) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 0;
    }
    ++m_stamp;
}

void TENG_Net::AddRun(int line, int a0, int a1, bool columnWise, TENG_CellList& out) {
    // columnWise: line is a column, a0..a1 rows; else line is a row, a0..a1 columns.
    const int lineMax = columnWise ? m_nx - 1 : m_ny - 1;
    const int spanMax = columnWise ? m_ny - 1 : m_nx - 1;
    // Clamping moves whatever lies past the edge into the border cells: rows -3 to 1 become 0 to
    // 1.
    line = std::clamp(line, 0, lineMax);
    a0 = std::clamp(a0, 0, spanMax);
    a1 = std::clamp(a1, 0, spanMax);
    for (int a = a0; a <= a1; ++a) {
        const int row = columnWise ? a : line, col = columnWise ? line : a;
        const int idx = Index(row, col);
        if (m_stamps[static_cast<std::size_t>(idx)] == m_stamp) continue;
        m_stamps[static_cast<std::size_t>(idx)] = m_stamp;
        out.cells.push_back(TENG_CellId(row, col));
    }
}

namespace {
// Limits the value before the cast, which is undefined for a double outside the int range; NaN
// gives the lower limit.
int Floor(double v) {
    if (!(v > -1e9)) return -1000000000;
    if (!(v < 1e9)) return 1000000000;
    return static_cast<int>(std::floor(v));
}
}  // namespace

// Walks the axis along which the part spans more cells, so the slope k stays within -1 to 1. The
// half-width h becomes r and s because cells need not be square.
void TENG_Net::RasteriseLine(TENG_Point a, TENG_Point b, double h, TENG_CellList& out) {
    // Coordinates in cells.
    double ax = (a.x - m_x0) / m_w, ay = (a.y - m_y0) / m_h, bx = (b.x - m_x0) / m_w, by = (b.y - m_y0) / m_h;
    const double r = h / m_w, s = h / m_h;
    bool columnWise = std::fabs(bx - ax) >= std::fabs(by - ay);
    if (!columnWise) {
        std::swap(ax, ay);
        std::swap(bx, by);
    }
    const double rr = columnWise ? r : s, ss = columnWise ? s : r;
    if (ax > bx) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int c0 = Floor(ax - rr), c1 = Floor(bx + rr);
    const double k = bx - ax > 0 ? (by - ay) / (bx - ax) : 0.0;
    // One line beyond each end is enough, as AddRun clamps it to the border; this also bounds the
    // loop for very long parts.
    const int cLo = std::max(c0, -1), cHi = std::min(c1, (columnWise ? m_nx : m_ny));
    for (int c = cLo; c <= cHi; ++c) {
        // The part's span over this column (widened along it by rr), then across by ss and the slope.
        const double u0 = std::max(ax, c - rr), u1 = std::min(bx, c + 1 + rr);
        double y0, y1;
        // Rounding can leave the span empty; the part's whole extent then errs towards too many
        // cells.
        if (u0 > u1) {
            y0 = std::min(ay, by);
            y1 = std::max(ay, by);
        } else {
            const double v0 = ay + k * (u0 - ax), v1 = ay + k * (u1 - ax);
            y0 = std::min(v0, v1);
            y1 = std::max(v0, v1);
        }
        // From (0.5, 0.5) to (2.5, 1.5) in cells, with rr and ss 0.2, k is 0.5 and widen 0.3.
        // Column 0 spans 0.5 to 0.85 across, widened to 0.2 to 1.15, so rows 0 and 1.
        const double widen = ss + std::fabs(k) * rr;
        AddRun(c, Floor(y0 - widen), Floor(y1 + widen), columnWise, out);
    }
}

// Appends to out and returns how many cells were added. One stamp covers all pieces of a curve,
// but a cell already in out from an earlier call is listed again.
int TENG_Net::grid_cells_of_part(const TENG_Geometry& g, int segment, double halfWidth, TENG_CellList& out) {
    const std::size_t before = out.cells.size();
    NextStamp();
    const TENG_Segment& sg = g.Seg(segment);
    if (sg.part > 0) {
        const TENG_LinePart& l = g.Line(sg.part);
        RasteriseLine(TENG_LineStart(l), TENG_LineEnd(l), halfWidth, out);
    } else {
        const TENG_CubicPart& c = g.Cubic(-sg.part);
        // Wider strokes ask for flatter pieces: with cells of 10, a half-width of 2 gives 4, while
        // 5 would give -2 and is raised to 0.5.
        double f = 0.8 * std::min(m_w, m_h) - 2 * halfWidth;
        if (f < 0.05 * std::min(m_w, m_h)) f = 0.05 * std::min(m_w, m_h);
        TENG_ForEachFlatPiece(c, f, false, [&](const TENG_CurvePiece& p) {
            double width = 0;
            TENG_LinePart fat;
            if (!piece_fat_line(p, f, width, fat)) width = f;
            // The chord stands in for the piece, so the fat line's width is added to cover the
            // curve's bulge.
            RasteriseLine(p.c.P(0), p.c.P(3), halfWidth + width, out);
            return true;
        });
    }
    out.sorted = 0;
    return static_cast<int>(out.cells.size() - before);
}

void TENG_Net::grid_add_segment(const TENG_Geometry& g, int segment, double halfWidth) {
    TENG_CellList& list = m_segmentCells;
    list.cells.clear();
    grid_cells_of_part(g, segment, halfWidth, list);
    for (std::int32_t cell : list.cells) {
        std::int32_t& rec = CellRecord(Index(TENG_CellRow(cell), TENG_CellCol(cell)));
        if (rec < 0) {
            rec = static_cast<std::int32_t>(m_cells.size());
            m_cells.emplace_back();
        }
        m_cells[static_cast<std::size_t>(rec)].segments.push_back(segment);
    }
}

void TENG_Net::grid_add_spath_start(int spath, TENG_Point start) {
    const std::int32_t cell = grid_cell_of(start.x, start.y);
    std::int32_t& rec = CellRecord(Index(TENG_CellRow(cell), TENG_CellCol(cell)));
    if (rec < 0) {
        rec = static_cast<std::int32_t>(m_cells.size());
        m_cells.emplace_back();
    }
    m_cells[static_cast<std::size_t>(rec)].starts.push_back(spath);
}

// Null means no record; a list can also be empty when only segments entered the cell. The pointer
// lasts until m_cells next grows or is cleared.
const std::vector<std::int32_t>* TENG_Net::CellStarts(std::int32_t cell) const {
    const int row = TENG_CellRow(cell), col = TENG_CellCol(cell);
    if (row >= m_ny || col >= m_nx || m_grid.empty()) return nullptr;
    const std::int32_t rec = m_grid[static_cast<std::size_t>(Index(row, col))];
    return rec < 0 ? nullptr : &m_cells[static_cast<std::size_t>(rec)].starts;
}

void TENG_Net::grid_cell_segments(std::int32_t cell, std::vector<std::int32_t>& out, const std::int32_t* ranges,
                                  int nranges) const {
    out.clear();
    const std::vector<std::int32_t>* segs = CellSegments(cell);
    if (!segs) return;
    for (std::int32_t s : *segs) {
        bool excluded = false;
        // nranges counts pairs: 3, 5, 9, 9 with nranges 2 drops segments 3 to 5 and 9.
        for (int r = 0; r < nranges; ++r)
            if (s >= ranges[2 * r] && s <= ranges[2 * r + 1]) excluded = true;
        if (!excluded) out.push_back(s);
    }
}

// A given list must be sorted, and without one direction must be 1 or -1. The cell is left
// unchanged when 0 is returned.
int TENG_Net::grid_step(std::int32_t& cell, int direction, const TENG_CellList* list) const {
    const int row = TENG_CellRow(cell), col = TENG_CellCol(cell);
    if (list) {
        const auto& v = list->cells;
        if (direction > 0) {
            // Ids order by row, then column, so the next larger id is the next cell of this row
            // unless its row differs.
            auto it = std::upper_bound(v.begin(), v.end(), cell);
            if (it == v.end() || TENG_CellRow(*it) != row) return 0;
            cell = *it;
            return 1;
        }
        auto it = std::lower_bound(v.begin(), v.end(), cell);
        if (it == v.begin()) return 0;
        --it;
        if (TENG_CellRow(*it) != row) return 0;
        cell = *it;
        return 1;
    }
    if (m_grid.empty()) return 0;
    for (int c = col + direction; c >= 0 && c < m_nx; c += direction) {
        if (m_grid[static_cast<std::size_t>(Index(row, c))] >= 0) {
            cell = TENG_CellId(row, c);
            return 1;
        }
    }
    return 0;
}

void TENG_Net::box_cells(const TENG_Box& box, TENG_CellList& out) const {
    const std::int32_t lo = grid_cell_of(box.xmin, box.ymin), hi = grid_cell_of(box.xmax, box.ymax);
    out.cells.reserve(out.cells.size() + static_cast<std::size_t>(TENG_CellRow(hi) - TENG_CellRow(lo) + 1) *
                                             static_cast<std::size_t>(TENG_CellCol(hi) - TENG_CellCol(lo) + 1));
    for (int r = TENG_CellRow(lo); r <= TENG_CellRow(hi); ++r)
        for (int c = TENG_CellCol(lo); c <= TENG_CellCol(hi); ++c) out.cells.push_back(TENG_CellId(r, c));
    // Row by row, ids come out ascending; the flag relies on out having been empty on entry.
    out.sorted = 1;
}

void TENG_Net::sort_cells(TENG_CellList& list) {
    if (list.cells.size() > 1) std::sort(list.cells.begin(), list.cells.end());
    list.sorted = 1;
}

void TENG_SeenSet::seen_reset() {
    // Buckets with an older stamp count as empty, so they are cleared only when the stamp reaches
    // its limit.
    if (++m_stamp == 0x7fffffff) {
        for (Bucket& b : m_buckets) b.stamp = 0;
        m_stamp = 1;
    }
    m_nodes.clear();
}

int TENG_SeenSet::seen_insert(std::int32_t value) {
    // Values equal in their low 7 bits, such as 5 and 133, share a bucket and are chained through
    // next.
    Bucket& b = m_buckets[value & 127];
    const std::int32_t node = static_cast<std::int32_t>(m_nodes.size());
    if (b.stamp != m_stamp) {
        b.stamp = m_stamp;
        b.first = node;
        m_nodes.push_back({value, -1});
        return 1;
    }
    std::int32_t n = b.first;
    for (;;) {
        Node& x = m_nodes[static_cast<std::size_t>(n)];
        if (x.value == value) return 0;
        if (x.next < 0) {
            // Linked before the push_back below, which may move the nodes and leave x dangling.
            x.next = node;
            break;
        }
        n = x.next;
    }
    m_nodes.push_back({value, -1});
    return 1;
}
