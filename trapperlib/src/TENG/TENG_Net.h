#pragma once
// The net: a uniform grid of cells over the enlarged page box. Every cell
// lists the segments whose parts pass through it (widened by a half-width)
// and the spaths whose start point lies in it. Cell ids hold the row in the
// high 16 bits and the column in the low 16 bits.
#include <cstdint>
#include <vector>

#include "TENG/TENG_Parts.h"

class TENG_Geometry;

struct TENG_CellList {
    int sorted = 0;
    std::vector<std::int32_t> cells;
};

inline std::int32_t TENG_CellId(int row, int col) { return static_cast<std::int32_t>((static_cast<unsigned>(row) << 16) | static_cast<unsigned>(col)); }
inline int TENG_CellRow(std::int32_t id) { return static_cast<int>(static_cast<unsigned>(id) >> 16); }
inline int TENG_CellCol(std::int32_t id) { return static_cast<int>(static_cast<unsigned>(id) & 0xFFFFu); }

// A set of values seen in one pass (segments of the arrangement): 128 buckets whose stamps make
// the whole set empty again when the stamp is raised.
class TENG_SeenSet {
public:
    // Empties the set.
    void seen_reset();
    // 1 when the value was not in the set (it is now), 0 when it was.
    int seen_insert(std::int32_t value);

private:
    struct Bucket {
        std::int32_t stamp = 0;
        std::int32_t first = -1;
    };
    struct Node {
        std::int32_t value, next;
    };
    Bucket m_buckets[128];
    std::vector<Node> m_nodes;
    std::int32_t m_stamp = 1;
};

class TENG_Net {
public:
    // Cells per axis at most (the ids keep 16 bits for each).
    static constexpr int kMaxCells = 32767;

    void grid_init(double x0, double y0, double x1, double y1, double cellW, double cellH);
    void grid_reset();
    std::int32_t grid_cell_of(double x, double y) const;
    // Lower left corner and size; the outer rows and columns reach 1,000,000 outward.
    void grid_cell_rect(std::int32_t cell, double& x, double& y, double& w, double& h) const {
        const int col = TENG_CellCol(cell), row = TENG_CellRow(cell);
        x = m_x0 + col * m_w;
        y = m_y0 + row * m_h;
        w = m_w;
        h = m_h;
        if (col == m_nx - 1) w = 1000000;
        if (col == 0 && m_nx > 1) {
            x -= 1000000 - m_w;
            w = 1000000;
        }
        if (row == m_ny - 1) h = 1000000;
        if (row == 0 && m_ny > 1) {
            y -= 1000000 - m_h;
            h = 1000000;
        }
        if (m_nx == 1) {
            x -= 1000000;
            w = 2000000 + m_w;
        }
        if (m_ny == 1) {
            y -= 1000000;
            h = 2000000 + m_h;
        }
    }
    // The point's offsets from the lower left corner of grid_cell_rect, and
    // the cell's size (so 0 <= dx < w when the point lies in the cell).
    void grid_point_in_cell(std::int32_t cell, double px, double py, double& dx, double& dy, double& w,
                            double& h) const;
    int grid_cells_of_part(const TENG_Geometry& g, int segment, double halfWidth, TENG_CellList& out);
    void grid_add_segment(const TENG_Geometry& g, int segment, double halfWidth);
    void grid_add_spath_start(int spath, TENG_Point start);
    // The cell's segments in registration order without those in the ranges (inclusive pairs).
    void grid_cell_segments(std::int32_t cell, std::vector<std::int32_t>& out, const std::int32_t* ranges,
                            int nranges) const;
    const std::vector<std::int32_t>* CellSegments(std::int32_t cell) const {
        const int row = TENG_CellRow(cell), col = TENG_CellCol(cell);
        if (row >= m_ny || col >= m_nx || m_grid.empty()) return nullptr;
        const std::int32_t rec = m_grid[static_cast<std::size_t>(Index(row, col))];
        return rec < 0 ? nullptr : &m_cells[static_cast<std::size_t>(rec)].segments;
    }
    const std::vector<std::int32_t>* CellStarts(std::int32_t cell) const;
    // Next cell of the row in the direction; 0 when there is none.
    int grid_step(std::int32_t& cell, int direction, const TENG_CellList* list) const;
    void box_cells(const TENG_Box& box, TENG_CellList& out) const;
    static void sort_cells(TENG_CellList& list);

    int Columns() const { return m_nx; }
    int Rows() const { return m_ny; }
    double CellWidth() const { return m_w; }
    double CellHeight() const { return m_h; }
    double X0() const { return m_x0; }
    double Y0() const { return m_y0; }
    bool Ready() const { return m_nx > 0; }

private:
    struct Cell {
        std::vector<std::int32_t> segments;
        std::vector<std::int32_t> starts;
    };
    void AddRun(int col, int row0, int row1, bool columnWise, TENG_CellList& out);
    void RasteriseLine(TENG_Point a, TENG_Point b, double h, TENG_CellList& out);
    void NextStamp();
    int Index(int row, int col) const { return row * m_nx + col; }
    // The cell's record index (-1 none), the table made first when it is not yet.
    std::int32_t& CellRecord(int idx);

    double m_x0 = 0, m_y0 = 0, m_w = 1, m_h = 1;
    int m_nx = 0, m_ny = 0;
    std::vector<std::int32_t> m_grid;  // cell record index or -1; empty: every cell empty
    std::vector<Cell> m_cells;
    std::vector<std::uint16_t> m_stamps;  // empty: every stamp 0
    std::uint16_t m_stamp = 0;
    // The cells of the segment grid_add_segment enters, kept between calls.
    TENG_CellList m_segmentCells;
};
