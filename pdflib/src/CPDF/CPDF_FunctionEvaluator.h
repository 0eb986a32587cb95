#pragma once
// Evaluates a /Function entry that is either one m-in, n-out function or an
// array of n m-in, 1-out functions, as one m-in, n-out function. Copies share
// the list of functions.
#include <memory>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_IntervalSet.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_FunctionEvaluator {
public:
    CPDF_FunctionEvaluator();
    explicit CPDF_FunctionEvaluator(const GLOB_Object& obj);
    explicit CPDF_FunctionEvaluator(const CPDF_Function& function);
    explicit CPDF_FunctionEvaluator(const std::vector<CPDF_Function>& functions);
    ~CPDF_FunctionEvaluator() = default;

    // Throws 1128008 for an empty array, members of different input counts
    // or members with other than one output.
    void SetFunctionObject(const GLOB_Object& obj);
    void SetFunction(const CPDF_Function& function);
    int GetNumInputs() const;
    CPDF_IntervalSet GetDomain() const;
    int GetNumOutputs() const;
    // in: count points of m values (left unchanged), out: count points of n.
    void Evaluate(const double* in, double* out, int count) const;

private:
    TMPL_ReferenceCountPointer<std::vector<CPDF_Function>> m_functions;
};
