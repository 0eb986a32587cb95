#pragma once
// One parameter, a fraction of an interval [t0, t1], turned into the outputs
// of a PDF function through a table of 512 samples of the function over the
// interval (sample i at t0 + i (t1 - t0) / 511). The nearest sample is taken.
#include <vector>

#include "CPDF/CPDF_DecodeArray.h"
#include "GLOB/GLOB_Object.h"
#include "REND/REND_ColorMap.h"

class REND_SampledColorMap : public REND_ColorMap {
public:
    static constexpr int kSamples = 512;

    REND_SampledColorMap() = default;
    ~REND_SampledColorMap() override;

    // Samples the function (a function object, or an array of one-output
    // functions) over [t0, t1]; errors of the function pass on and leave the
    // map empty.
    void Init(const GLOB_Object& function, double t0, double t1);
    void Init(const GLOB_Object& function) { Init(function, 0.0, 1.0); }
    // Every entry times 2^bits - 1: values 0..1 become 0..2^bits - 1.
    void ScaleToBits(int bits);
    // Stretches each component from its own minimum to its own maximum over
    // 0..2^bits - 1 and returns those extremes, one pair per component.
    CPDF_DecodeArray NormalizeToBits(int bits);

    void Map(const REND_Fixed* params, REND_Fixed* components) const override;
    int NumParameters() const override { return 1; }
    int NumComponents() const override { return m_count; }

    // Entry k of sample i.
    REND_Fixed Entry(int i, int k) const {
        return m_table[static_cast<std::size_t>(i) * static_cast<std::size_t>(m_count) + static_cast<std::size_t>(k)];
    }

private:
    void Empty();

    std::vector<REND_Fixed> m_table;
    int m_count = 0;
};

// The shared table operations of the sampled and function-based maps.
void REND_ScaleTableToBits(std::vector<REND_Fixed>& table, int bits);
CPDF_DecodeArray REND_NormalizeTableToBits(std::vector<REND_Fixed>& table, int count, int bits);
