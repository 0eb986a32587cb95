#pragma once
// Decides whether a PDF function gives the same outputs over its whole
// Domain, using what each kind makes cheap to see and otherwise sampling the
// diagonal of the Domain.
#include <vector>

#include "CPDF/CPDF_Function.h"

class iCPDF_FunctConstnessTester {
public:
    // Most points sampled along the diagonal; a finer step is widened.
    static constexpr int kMaxSteps = 100000;

    // Throws 1128008 for a null function or a step that is not above 0.
    iCPDF_FunctConstnessTester(const CPDF_Function& function, double step);
    virtual ~iCPDF_FunctConstnessTester() = default;

    // True when constant. out (n values, or null) receives the constant
    // outputs; after sampling found a variation, the reference value of
    // every output that did not vary and the largest finite double for every
    // one that did.
    bool Test(double* out);

private:
    enum State { kSample = 0, kIdentity = 1, kConstantDomain = 2 };
    bool Sample(double* out);

    CPDF_Function m_function;
    int m_m = 0;
    int m_n = 0;
    State m_state = kSample;
    double m_step = 0.0;
    std::vector<double> m_min;
    std::vector<double> m_max;
    std::vector<double> m_reference;
};
