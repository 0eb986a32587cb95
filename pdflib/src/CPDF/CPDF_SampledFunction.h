#pragma once
// Type-0 function: a stream of samples over a regular grid of the input
// space, evaluated by multilinear interpolation through a sample table.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_FunctionCore.h"
#include "CPDF/CPDF_SampleTable.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_SampledFunction : public CPDF_FunctionCore {
public:
    class Core : public CPDF_FunctionCore::SubCore {
    public:
        std::unique_ptr<CPDF_SampleTable> m_table;
    };

    // The identity on [0 1] as a two-sample table, in the scratch document.
    CPDF_SampledFunction();
    CPDF_SampledFunction(GLOB_Doc& doc, const GLOB_StreamData& samples, const std::vector<int32_t>& size,
                         unsigned bitsPerSample, const CPDF_IntervalSet& domain, const CPDF_IntervalSet& range);
    // Reads and validates a type-0 stream; throws 1128008.
    explicit CPDF_SampledFunction(const GLOB_Object& obj);
    // Writes the table as a stream into the scratch document and reads it.
    explicit CPDF_SampledFunction(const CPDF_SampleTable& table);
    CPDF_SampledFunction(const CPDF_SampledFunction& other) = default;
    ~CPDF_SampledFunction() override = default;

    void Read(const GLOB_Object& obj);
    bool IsEqual(const CPDF_SampledFunction& other) const;

    int32_t GetSize(int input) const { return Table().GetSize(input); }
    unsigned GetBitsPerSample() const { return Table().GetBitsPerSample(); }
    int GetOrder() const { return Table().GetOrder(); }
    // A copy of the table, owned by the caller.
    CPDF_SampleTable* GetSampleTable() const { return Table().Clone(); }
    const CPDF_SampleTable& Table() const { return *Sub().m_table; }
    void SetOrder(int order);
    CPDF_IntervalSet GetEncode() const { return Table().GetEncode(); }
    CPDF_IntervalSet GetDecode() const { return Table().GetDecode(); }
    void SetEncode(const CPDF_IntervalSet& encode);
    void SetDecode(const CPDF_IntervalSet& decode);
    bool HasEncode() const { return Table().HasEncode(); }
    bool HasDecode() const { return Table().HasDecode(); }
    void RemoveEncode();
    void RemoveDecode();

    bool IsIdentity() const override { return false; }
    std::string GetName() const override { return "Sampled"; }
    int GetFunctionType() const override { return 0; }
    std::ostream& Dump(std::ostream& os) const override;
    void SetDomain(const CPDF_IntervalSet& set) override;
    void SetRange(const CPDF_IntervalSet& set) override;
    void EvaluatePoints(const double* in, double* out, int count) const override;

private:
    Core& Sub() const { return *static_cast<Core*>(m_subCore.Get()); }
    GLOB_Object Dict() const;
};
