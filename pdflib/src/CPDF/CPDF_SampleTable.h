#pragma once
// The samples of a sampled (type 0) function with everything needed to
// interpolate them: grid size per input, bits per sample, Domain, Range,
// Encode and Decode, and the packed sample bytes (one continuous bit string,
// high-order bit first, the first input varying fastest).
#include <cstdint>
#include <vector>

#include "CPDF/CPDF_IntervalSet.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"
#include "MATH/MATH_Function.h"

class CPDF_SampleTable {
public:
    // Limits of the work areas and of the sample data a table accepts.
    static constexpr int kMaxInputs = 31;
    static constexpr int kMaxInterpolatedInputs = 16;  // inputs whose Size is 2 or more
    static constexpr uint64_t kMaxValues = uint64_t{1} << 24;

    // Size [2], 8 bits, Domain and Range [0 1], samples 0 and 255.
    CPDF_SampleTable();
    CPDF_SampleTable(const GLOB_StreamData& data, const std::vector<int32_t>& size, unsigned bitsPerSample,
                     const CPDF_IntervalSet& domain, const CPDF_IntervalSet& range);
    // bytes holds SampleDataSize() bytes.
    CPDF_SampleTable(const unsigned char* bytes, const std::vector<int32_t>& size, unsigned bitsPerSample,
                     const CPDF_IntervalSet& domain, const CPDF_IntervalSet& range);
    // Samples function on the grid; budget 0 means 6144 values per batch.
    CPDF_SampleTable(const MATH_Function& function, const std::vector<int32_t>& size, unsigned bitsPerSample,
                     int budget);
    // 2 x 2 x ... x 2 samples mixing the colours (each of the same number of
    // components).
    CPDF_SampleTable(const std::vector<std::vector<double>>& colours, unsigned bitsPerSample);
    ~CPDF_SampleTable();
    CPDF_SampleTable(const CPDF_SampleTable&) = delete;
    CPDF_SampleTable& operator=(const CPDF_SampleTable&) = delete;

    CPDF_SampleTable* Clone() const;

    // Throws 1128008 for more inputs than the work areas hold or a table
    // larger than the limits; a width other than 1, 2, 4, 8, 12, 16, 24, 32
    // is a fatal trace.
    void Init(const std::vector<int32_t>& size, unsigned bitsPerSample, const CPDF_IntervalSet& domain,
              const CPDF_IntervalSet& range);
    // Checks the limits above; the text of the refusal, empty when accepted.
    static std::string CheckLimits(const std::vector<int32_t>& size, int outputs);

    int GetNumInputs() const { return m_m; }
    int GetNumOutputs() const { return m_n; }
    int32_t GetSize(int i) const { return m_size[static_cast<size_t>(i)]; }
    const std::vector<int32_t>& GetSizes() const { return m_size; }
    unsigned GetBitsPerSample() const { return m_bits; }
    int GetOrder() const { return m_order; }
    void SetOrder(int order) { m_order = order; }

    CPDF_IntervalSet GetDomain() const { return m_domain; }
    CPDF_IntervalSet GetRange() const { return m_range; }
    void SetDomain(const CPDF_IntervalSet& domain);
    void SetRange(const CPDF_IntervalSet& range);

    CPDF_IntervalSet GetEncode() const { return m_encode; }
    CPDF_IntervalSet GetDecode() const { return m_decode; }
    void SetEncode(const CPDF_IntervalSet& encode);
    void SetDecode(const CPDF_IntervalSet& decode);
    bool HasEncode() const { return m_hasEncode; }
    bool HasDecode() const { return m_hasDecode; }
    void ResetEncode();
    void ResetDecode();

    uint64_t GetNumSamplePoints() const;
    uint64_t SampleDataSize() const;
    const unsigned char* GetSampleData() const { return m_samples.data(); }

    void GetSample(uint64_t point, double* values) const;
    void SetSample(uint64_t point, const double* values);
    void GetSample(int32_t c0, int32_t c1, double* values) const;
    void SetSample(int32_t c0, int32_t c1, const double* values);
    void GetSample(const std::vector<int32_t>& coordinates, double* values) const;
    void SetSample(const std::vector<int32_t>& coordinates, const double* values);
    void IndexToCoordinates(uint64_t point, std::vector<int32_t>& coordinates) const;
    uint64_t CoordinatesToIndex(const std::vector<int32_t>& coordinates) const;

    uint32_t GetRawValue(uint64_t index) const;
    void SetRawValue(uint64_t index, uint32_t value);

    // Interpolates count points of m inputs into count points of n outputs.
    // The inputs are read only; no clipping to Domain or Range happens here.
    void Evaluate(const double* in, double* out, int count) const;

    // The table as a new type-0 function stream in doc.
    GLOB_Object ToObject(GLOB_Doc& doc) const;

private:
    void Load(const std::string& bytes);
    double MaxSample() const;

    std::vector<int32_t> m_size;
    unsigned m_bits = 8;
    int m_order = 1;
    CPDF_IntervalSet m_decode;
    CPDF_IntervalSet m_encode;
    CPDF_IntervalSet m_domain;
    CPDF_IntervalSet m_range;
    int m_n = 0;
    int m_m = 0;
    std::vector<unsigned char> m_samples;
    bool m_hasEncode = false;
    bool m_hasDecode = false;
    // Work areas, sized at Init.
    std::vector<uint64_t> m_strides;  // grid-point step of each input
    std::vector<int> m_active;        // inputs with a Size of 2 or more
    mutable std::vector<double> m_corners;
    mutable std::vector<double> m_x;
    mutable int32_t m_cells[kMaxInputs] = {};
    mutable double m_weights[kMaxInputs] = {};
};
