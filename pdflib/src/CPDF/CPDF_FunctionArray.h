#pragma once
// A PDF array of m-input, 1-output functions seen as one function of m
// inputs and one output per member (kind 5).
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_FunctionCore.h"
#include "CPDF/iCPDF_FunctionArrayCore.h"
#include "GLOB/GLOB_Doc.h"

class CPDF_FunctionArray : public CPDF_FunctionCore {
public:
    // One default PostScript-calculator function, in the scratch document.
    CPDF_FunctionArray();
    CPDF_FunctionArray(GLOB_Doc& doc, const std::vector<CPDF_Function>& functions);
    // Each element is read through the function factory; throws 1128008.
    explicit CPDF_FunctionArray(const GLOB_Object& obj);
    CPDF_FunctionArray(const CPDF_FunctionArray& other) = default;
    ~CPDF_FunctionArray() override = default;

    // Replaces the members and recomputes Domain and Range; throws 1128008
    // when a member has other than one output or members' inputs differ.
    void SetFunctions(const std::vector<CPDF_Function>& functions);
    int GetNumFunctions() const { return static_cast<int>(Sub().m_functions.size()); }
    const CPDF_Function& GetFunction(int index) const { return Sub().m_functions.at(static_cast<size_t>(index)); }
    CPDF_Function& GetFunction(int index) { return Sub().m_functions.at(static_cast<size_t>(index)); }

    bool IsIdentity() const override;
    std::string GetName() const override { return "Array"; }
    int GetFunctionType() const override { return 5; }
    std::ostream& Dump(std::ostream& os) const override;
    // Every member sees the point's inputs as the caller gave them (each
    // member gets its own copy to clip).
    void EvaluatePoints(const double* in, double* out, int count) const override;

    bool IsEqual(const CPDF_FunctionArray& other) const;

private:
    iCPDF_FunctionArrayCore& Sub() const { return *static_cast<iCPDF_FunctionArrayCore*>(m_subCore.Get()); }
};
