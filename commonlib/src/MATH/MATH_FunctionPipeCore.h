#pragma once
// A chain of functions applied one after the other: the outputs of each
// stage are the inputs of the next. Inputs are those of the first stage,
// outputs those of the last.
#include <vector>

#include "MATH/MATH_Function.h"
#include "MATH/MATH_FunctionCore.h"

class MATH_FunctionPipeCore : public MATH_FunctionCore {
public:
    // Copies the handles and checks every joint: stage i's outputs must be
    // stage i+1's inputs (1203001), and each Range interval must lie inside
    // the next Domain interval within tolerance (1203002).
    MATH_FunctionPipeCore(const std::vector<MATH_Function>& stages, double tolerance);
    ~MATH_FunctionPipeCore() override = default;

    std::vector<MATH_Interval> GetDomain() const override;
    std::vector<MATH_Interval> GetRange() const override;
    bool IsIdentity() const override;
    void EvaluateBytes(const unsigned char* in, unsigned char* out, int count) const override;
    // Each stage clips its inputs to its Domain and its outputs to its Range.
    void Evaluate(const double* in, double* out, int count) const override;

    int GetStageCount() const { return static_cast<int>(m_stages.size()); }
    const MATH_Function& GetStage(int i) const { return m_stages.at(static_cast<size_t>(i)); }

private:
    int LargestWidth() const;

    std::vector<MATH_Function> m_stages;
};
