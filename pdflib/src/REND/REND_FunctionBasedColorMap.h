#pragma once
// Two parameters (u, v), the normalised position in a domain rectangle,
// turned into the outputs of a two-input PDF function through a table of
// 64 x 64 samples over the domain, interpolated bilinearly.
#include <vector>

#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF/CPDF_Function.h"
#include "GRPH/GRPH_Rect.h"
#include "REND/REND_ColorMap.h"

class REND_FunctionBasedColorMap : public REND_ColorMap {
public:
    static constexpr int kGrid = 64;

    REND_FunctionBasedColorMap() = default;
    ~REND_FunctionBasedColorMap() override;

    // Samples the function over the domain (x0, y0, x1, y1); errors of the
    // function pass on and leave the map empty.
    void Init(const CPDF_Function& function, const GRPH_Rect& domain);
    void ScaleToBits(int bits);
    CPDF_DecodeArray NormalizeToBits(int bits);

    void Map(const REND_Fixed* params, REND_Fixed* components) const override;
    int NumParameters() const override { return 2; }
    int NumComponents() const override { return m_count; }

    // Entry of component k at column c (first input) and row r.
    REND_Fixed Entry(int c, int r, int k) const {
        return m_table[(static_cast<std::size_t>(r) * kGrid + static_cast<std::size_t>(c)) *
                           static_cast<std::size_t>(m_count) +
                       static_cast<std::size_t>(k)];
    }

private:
    std::vector<REND_Fixed> m_table;
    int m_count = 0;
};
