#pragma once
// Type-3 function: splits a one-dimensional Domain into k subintervals and
// hands each input, mapped through the subinterval's Encode pair, to one of
// k sub-functions.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_FunctionCore.h"
#include "GLOB/GLOB_Doc.h"

class CPDF_StitchingFunction : public CPDF_FunctionCore {
public:
    class Core : public CPDF_FunctionCore::SubCore {
    public:
        std::vector<CPDF_Function> m_functions;
        std::vector<double> m_boundaries;  // b_0 .. b_k, the Domain's ends included
        CPDF_IntervalSet m_encode{0};      // one pair per sub-function
        bool m_hasRange = false;
    };

    // From parts; the dictionary is written into doc.
    CPDF_StitchingFunction(GLOB_Doc& doc, const std::vector<CPDF_Function>& functions,
                           const std::vector<double>& boundaries, const CPDF_IntervalSet& encode);
    // Reads and validates a type-3 dictionary; throws 1128008.
    explicit CPDF_StitchingFunction(const GLOB_Object& obj);
    CPDF_StitchingFunction(const CPDF_StitchingFunction& other) = default;
    ~CPDF_StitchingFunction() override = default;

    bool IsEqual(const CPDF_StitchingFunction& other) const;
    int GetNumFunctions() const;
    CPDF_Function GetFunction(int index) const { return Sub().m_functions.at(static_cast<size_t>(index)); }
    void SetFunction(int index, const CPDF_Function& function);
    std::vector<double> GetBoundaries() const { return Sub().m_boundaries; }
    void SetBoundaries(const std::vector<double>& boundaries);
    CPDF_IntervalSet GetEncode() const { return Sub().m_encode; }
    void SetEncode(const CPDF_IntervalSet& encode);
    void RemoveRange();

    int GetOutputCount() const override;
    bool IsIdentity() const override;
    bool HasRange() const override { return Sub().m_hasRange; }
    std::string GetName() const override { return "Stitching"; }
    int GetFunctionType() const override { return 3; }
    std::ostream& Dump(std::ostream& os) const override;
    CPDF_IntervalSet GetRangeSet() const override;
    void SetDomain(const CPDF_IntervalSet& set) override;
    void SetRange(const CPDF_IntervalSet& set) override;
    void EvaluatePoints(const double* in, double* out, int count) const override;

private:
    Core& Sub() const { return *static_cast<Core*>(m_subCore.Get()); }
    void WriteBounds();
};
