#pragma once
// Type-4 function: a stream whose data is a PostScript-calculator program,
// compiled once and run on an operand stack per input point.
#include <ostream>
#include <string>

#include "CPDF/CPDF_FunctionCore.h"
#include "CPDF/CPDF_PSCalculator.h"
#include "CPDF/CPDF_PSCalculatorStack.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_PSFunction : public CPDF_FunctionCore {
public:
    class Core : public CPDF_FunctionCore::SubCore {
    public:
        // Makes the function's stream in doc, compiles it and takes the sets.
        GLOB_Object Create(GLOB_Doc& doc, const GLOB_StreamData& program, const CPDF_IntervalSet& domain,
                           const CPDF_IntervalSet& range);
        // Throws 1128008 "Error parsing PS function: ..." for a bad program.
        void Compile(const GLOB_StreamData& program);

        CPDF_PSCalculator m_calculator;
        CPDF_PSCalculatorStack m_stack;
    };

    // The program "{ }" (the identity) over [0 1], in the scratch document.
    CPDF_PSFunction();
    CPDF_PSFunction(GLOB_Doc& doc, const GLOB_StreamData& program, const CPDF_IntervalSet& domain,
                    const CPDF_IntervalSet& range);
    CPDF_PSFunction(GLOB_Doc& doc, const char* program, const CPDF_IntervalSet& domain,
                    const CPDF_IntervalSet& range);
    // Reads a type-4 stream; throws 1128008.
    explicit CPDF_PSFunction(const GLOB_Object& obj);
    CPDF_PSFunction(const CPDF_PSFunction& other) = default;
    ~CPDF_PSFunction() override = default;

    bool IsIdentity() const override { return false; }
    // How many values the program leaves for these inputs (one per input),
    // whatever /Range says it gives.
    int CountResults(const double* in) const;
    std::string GetName() const override { return "PostScript"; }
    int GetFunctionType() const override { return 4; }
    std::ostream& Dump(std::ostream& os) const override;
    void EvaluatePoints(const double* in, double* out, int count) const override;

    bool IsEqual(const CPDF_PSFunction& other) const;
    const CPDF_PSCalculator& GetCalculator() const { return Sub().m_calculator; }

private:
    Core& Sub() const { return *static_cast<Core*>(m_subCore.Get()); }
};
