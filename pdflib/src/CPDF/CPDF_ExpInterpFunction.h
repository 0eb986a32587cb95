/*
 * Holds an exponential interpolation function whose parameters live in a sub-core owned through
 * the base class. Getters and setters reach them through Sub(), and the colour getters return
 * copies, so a caller changes a colour only by passing a whole list back to a setter. The same
 * class answers the general function interface, such as the output count, the range and point
 * evaluation.
 */
#pragma once
// Type-2 function: one input x, n outputs y_i = C0_i + x^N (C1_i - C0_i).
// Colours are held as lists of components.
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_FunctionCore.h"
#include "GLOB/GLOB_Doc.h"

class CPDF_ExpInterpFunction : public CPDF_FunctionCore {
public:
    // m_c0 and m_c1 pair up by output, so entry i of both belongs to y_i. With C0 [0.2], C1 [0.8]
    // and N 2, x = 0.5 gives 0.2 + 0.25 * 0.6 = 0.35.
    class Core : public CPDF_FunctionCore::SubCore {
    public:
        std::vector<double> m_c0;
        std::vector<double> m_c1;
        double m_n = 1.0;
        bool m_hasRange = false;
    };

    // C0 [0], C1 [1], N 1, Domain [0 1], no Range, in the scratch document.
    CPDF_ExpInterpFunction();
    CPDF_ExpInterpFunction(GLOB_Doc& doc, const std::vector<double>& c0, const std::vector<double>& c1, double n,
                           const CPDF_IntervalSet& domain);
    // Reads and validates a type-2 dictionary; throws 1128008.
    explicit CPDF_ExpInterpFunction(const GLOB_Object& obj);
    CPDF_ExpInterpFunction(const CPDF_ExpInterpFunction& other) = default;
    ~CPDF_ExpInterpFunction() override = default;

    std::vector<double> GetC0() const { return Sub().m_c0; }
    std::vector<double> GetC1() const { return Sub().m_c1; }
    void SetC0(const std::vector<double>& c0);
    void SetC1(const std::vector<double>& c1);
    void SetC0C1(const std::vector<double>& c0, const std::vector<double>& c1);
    double GetN() const { return Sub().m_n; }
    void SetN(double n);
    void RemoveRange();

    int GetOutputCount() const override;
    bool IsIdentity() const override;
    bool HasRange() const override { return Sub().m_hasRange; }
    std::string GetName() const override { return "ExpInterp"; }
    int GetFunctionType() const override { return 2; }
    std::ostream& Dump(std::ostream& os) const override;
    CPDF_IntervalSet GetRangeSet() const override;
    void SetRange(const CPDF_IntervalSet& set) override;
    void EvaluatePoints(const double* in, double* out, int count) const override;

    bool IsEqual(const CPDF_ExpInterpFunction& other) const;

private:
    // The cast is unchecked, so m_subCore must already hold a Core. It yields a mutable reference
    // even from a const method.
    Core& Sub() const { return *static_cast<Core*>(m_subCore.Get()); }
    void ToObject(GLOB_Doc& doc);
    void WriteColour(const std::string& key, const std::vector<double>& colour);
};
