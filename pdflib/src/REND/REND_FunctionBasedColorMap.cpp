/*
 * Replaces evaluation of a two-input function by a table lookup. Init evaluates the function on a
 * regular grid, one row per call, and keeps the outputs in fixed point; Map then finds the grid
 * cell of a position and blends its four corner samples. Scaling to a bit depth works on the
 * table, so it belongs after Init. The component count is 0 until a complete table is in place,
 * and Map then writes nothing.
 */
#include "REND/REND_FunctionBasedColorMap.h"

#include "REND/REND_SampledColorMap.h"

REND_FunctionBasedColorMap::~REND_FunctionBasedColorMap() = default;

void REND_FunctionBasedColorMap::Init(const CPDF_Function& function, const GRPH_Rect& domain) {
    // The old table is released and the count zeroed before anything can throw; the new table
    // grows in a local and is swapped in once complete.
    std::vector<REND_Fixed>().swap(m_table);
    m_count = 0;
    int n = function.GetNumOutputs();
    int inputs = function.GetNumInputs();
    if (n <= 0 || inputs != 2) return;
    std::size_t un = static_cast<std::size_t>(n);
    std::vector<REND_Fixed> table;
    table.reserve(static_cast<std::size_t>(kGrid) * kGrid * un);
    // The factor is 1/63: 64 samples span 63 intervals, so the last one falls on the far edge of
    // the domain, up to rounding.
    double xstep = (domain.x1 - domain.x0) * 0.015873015873015872;
    double ystep = (domain.y1 - domain.y0) * 0.015873015873015872;
    std::vector<double> in(2 * kGrid);
    std::vector<double> out(static_cast<std::size_t>(kGrid) * un);
    for (int r = 0; r < kGrid; ++r) {
        double y = domain.y0 + r * ystep;
        for (int c = 0; c < kGrid; ++c) {
            in[2 * static_cast<std::size_t>(c)] = domain.x0 + c * xstep;
            in[2 * static_cast<std::size_t>(c) + 1] = y;
        }
        function.Evaluate(in.data(), out.data(), kGrid);
        for (double o : out) table.push_back(REND_FixedFromDouble(o));
    }
    m_table.swap(table);
    m_count = n;
}

void REND_FunctionBasedColorMap::ScaleToBits(int bits) { REND_ScaleTableToBits(m_table, bits); }

CPDF_DecodeArray REND_FunctionBasedColorMap::NormalizeToBits(int bits) {
    return REND_NormalizeTableToBits(m_table, m_count, bits);
}

namespace {
// The cell index and the position within it of one parameter.
void Cell(REND_Fixed p, int& cell, REND_Fixed& fraction) {
    constexpr REND_Fixed top = REND_FixedFromInt(REND_FunctionBasedColorMap::kGrid - 1);
    // A parameter from 0 to 1 covers the whole grid: 0.5 gives 31.5, which is cell 31 and fraction
    // 0.5.
    REND_Fixed x = REND_FixedMultiply(p, top);
    if (x <= 0) {
        x = 0;
        cell = 0;
    } else if (x >= top) {
        x = top;
        // At the upper end the cell is 62 with fraction 1, not 63 with 0, because Map also reads
        // cell + 1.
        cell = REND_FunctionBasedColorMap::kGrid - 2;
    } else {
        cell = x >> 16;
    }
    fraction = x - REND_FixedFromInt(cell);
}
}  // namespace

void REND_FunctionBasedColorMap::Map(const REND_Fixed* params, REND_Fixed* components) const {
    if (m_count == 0) return;
    int c, r;
    REND_Fixed fx, fy;
    Cell(params[0], c, fx);
    Cell(params[1], r, fy);
    REND_Fixed gx = REND_FixedOne - fx;
    REND_Fixed gy = REND_FixedOne - fy;
    for (int k = 0; k < m_count; ++k) {
        REND_Fixed p = Entry(c, r, k);
        REND_Fixed s = Entry(c + 1, r, k);
        REND_Fixed q = Entry(c, r + 1, k);
        REND_Fixed rr = Entry(c + 1, r + 1, k);
        // Here top is the blend along row r + 1 and bottom the one along row r, so fy weighs top.
        REND_Fixed top = REND_FixedAdd(REND_FixedMultiply(rr, fx), REND_FixedMultiply(q, gx));
        REND_Fixed bottom = REND_FixedAdd(REND_FixedMultiply(s, fx), REND_FixedMultiply(p, gx));
        components[k] = REND_FixedAdd(REND_FixedMultiply(top, fy), REND_FixedMultiply(bottom, gy));
    }
}
