/*
 * Tabulates a PDF function once, so that colour lookups need no further function calls. Init fills
 * the table sample by sample, m_count values each; a scaling routine then brings the entries to a
 * bit depth, and Map copies out the row nearest to its parameter. Scaling changes the table in
 * place, so it belongs between Init and the first Map.
 */
#include "REND/REND_SampledColorMap.h"

#include <algorithm>
#include <limits>

#include "CPDF/CPDF_FunctionEvaluator.h"

REND_SampledColorMap::~REND_SampledColorMap() = default;

void REND_SampledColorMap::Empty() {
    // Swapping with a temporary gives the memory back, which clear() need not do.
    std::vector<REND_Fixed>().swap(m_table);
    m_count = 0;
}

void REND_SampledColorMap::Init(const GLOB_Object& function, double t0, double t1) {
    Empty();
    CPDF_FunctionEvaluator evaluator(function);
    int n = evaluator.GetNumOutputs();
    if (n <= 0) return;
    std::vector<double> inputs(kSamples);
    // The factor is 1/511, so sample 511 falls on t1, up to rounding.
    double step = (t1 - t0) * 0.0019569471624266144;
    for (int i = 0; i < kSamples; ++i) inputs[static_cast<std::size_t>(i)] = t0 + i * step;
    std::vector<double> outputs(static_cast<std::size_t>(kSamples) * static_cast<std::size_t>(n));
    evaluator.Evaluate(inputs.data(), outputs.data(), kSamples);
    std::vector<REND_Fixed> table(outputs.size());
    for (std::size_t i = 0; i < outputs.size(); ++i) table[i] = REND_FixedFromDouble(outputs[i]);
    m_table.swap(table);
    m_count = n;
}

void REND_SampledColorMap::ScaleToBits(int bits) { REND_ScaleTableToBits(m_table, bits); }

CPDF_DecodeArray REND_SampledColorMap::NormalizeToBits(int bits) {
    return REND_NormalizeTableToBits(m_table, m_count, bits);
}

void REND_SampledColorMap::Map(const REND_Fixed* params, REND_Fixed* components) const {
    if (m_count == 0) return;
    // The parameter times 511, rounded to the nearest sample: 0.5 gives 255.5 and so sample 256.
    // Values outside 0..1 take the end samples.
    REND_Fixed x = REND_FixedMultiply(params[0], REND_FixedFromInt(kSamples - 1));
    int sample;
    if (x <= 0)
        sample = 0;
    else if (x >= REND_FixedFromInt(kSamples - 1))
        sample = kSamples - 1;
    else
        sample = (x + REND_FixedHalf) >> 16;
    const REND_Fixed* s = m_table.data() + static_cast<std::size_t>(sample) * static_cast<std::size_t>(m_count);
    for (int k = 0; k < m_count; ++k) components[k] = s[k];
}

namespace {
REND_Fixed Scale(int bits) {
    if (bits < 0) bits = 0;
    // Beyond 15 bits, 2^bits - 1 would not fit the integer part of a signed 16.16 number.
    if (bits > 15) bits = 15;
    return REND_FixedFromInt((1 << bits) - 1);
}
}  // namespace

void REND_ScaleTableToBits(std::vector<REND_Fixed>& table, int bits) {
    REND_Fixed s = Scale(bits);
    for (REND_Fixed& e : table) e = REND_FixedMultiply(e, s);
}

CPDF_DecodeArray REND_NormalizeTableToBits(std::vector<REND_Fixed>& table, int count, int bits) {
    if (count <= 0) return CPDF_DecodeArray(0);
    REND_Fixed s = Scale(bits);
    std::size_t n = static_cast<std::size_t>(count);
    std::size_t samples = table.size() / n;
    CPDF_DecodeArray decode(count);
    for (std::size_t k = 0; k < n; ++k) {
        REND_Fixed lo = std::numeric_limits<REND_Fixed>::max();
        REND_Fixed hi = std::numeric_limits<REND_Fixed>::min();
        for (std::size_t i = 0; i < samples; ++i) {
            lo = std::min(lo, table[i * n + k]);
            hi = std::max(hi, table[i * n + k]);
        }
        if (samples == 0) lo = hi = 0;
        double minimum = REND_FixedToDouble(lo);
        double maximum = REND_FixedToDouble(hi);
        decode.SetPair(static_cast<int>(k), minimum, maximum);
        std::int64_t e = REND_FixedFromDouble(minimum);
        std::int64_t range = static_cast<std::int64_t>(REND_FixedFromDouble(maximum)) - e;
        // A constant component has no spread: dividing by one turns its entries to 0, and the
        // equal extremes in its decode pair still hold the value.
        if (range == 0) range = REND_FixedOne;
        for (std::size_t i = 0; i < samples; ++i) {
            REND_Fixed& v = table[i * n + k];
            // In 64 bits, as the product can exceed 32. With extremes 0.25 and 0.75 at 8 bits, the
            // entry 0.5 gives q = 32768 (one half) and becomes 127.5.
            std::int64_t q = ((static_cast<std::int64_t>(v) - e) * 65536) / range;
            // q lies in 0..65536 for every sample of the component.
            std::int64_t scaled = (q * s) >> 16;
            v = static_cast<REND_Fixed>(std::clamp<std::int64_t>(scaled, 0, s));
        }
    }
    return decode;
}
