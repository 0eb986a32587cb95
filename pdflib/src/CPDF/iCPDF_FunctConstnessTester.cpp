/*
 * Tells whether a function gives the same outputs over its Domain. The constructor keeps the
 * function, records the Domain bounds and evaluates the reference outputs at the lower bounds; it
 * also settles the identity function and a Domain without width. Test then decides exponential and
 * one-input sampled functions from their own data where that suffices, and leaves the rest to
 * Sample, which compares points along the diagonal with the reference.
 */
#include "CPDF/iCPDF_FunctConstnessTester.h"

#include <cmath>
#include <limits>

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_SampledFunction.h"
#include "CPDF/iCPDF_Tolerance.h"
#include "GLIB/GLIB_Exception.h"

iCPDF_FunctConstnessTester::iCPDF_FunctConstnessTester(const CPDF_Function& function, double step)
    : m_function(function), m_step(step) {
    if (function.GetFunctionType() == CPDF_FT_Null)
        throw CPDF_Exception(1128008, "Null function passed to iCPDF_FunctConstnessTester", __FILE__, __LINE__);
    // The negated comparison refuses a NaN step as well.
    if (!(step > 0.0))
        throw CPDF_Exception(1128008, "Sampling step must be greater than 0", __FILE__, __LINE__);
    m_m = function.GetNumInputs();
    m_n = function.GetNumOutputs();
    m_min.assign(static_cast<size_t>(m_m), 0.0);
    m_max.assign(static_cast<size_t>(m_m), 0.0);
    m_reference.assign(static_cast<size_t>(m_n), 0.0);
    // An identity function returns before any evaluation, so its bounds and reference stay 0 and
    // Test must answer without them.
    if (function.GetFunctionCore()->IsIdentity()) {
        m_state = kIdentity;
        return;
    }
    CPDF_IntervalSet domain = function.GetDomainSet();
    bool degenerate = true;
    for (int i = 0; i < m_m; ++i) {
        m_min[static_cast<size_t>(i)] = domain.GetMin(i);
        m_max[static_cast<size_t>(i)] = domain.GetMax(i);
        if (!iCPDF_Near(domain.GetMin(i), domain.GetMax(i))) degenerate = false;
    }
    m_state = degenerate ? kConstantDomain : kSample;
    std::vector<double> x = m_min;
    if (x.empty()) x.push_back(0.0);
    function.Evaluate(x.data(), m_reference.data(), 1);
}

bool iCPDF_FunctConstnessTester::Test(double* out) {
    const size_t n = static_cast<size_t>(m_n);
    if (m_state == kIdentity) return false;
    if (m_state == kConstantDomain) {
        if (out)
            for (size_t j = 0; j < n; ++j) out[j] = m_reference[j];
        return true;
    }
    switch (m_function.GetFunctionType()) {
        case CPDF_FT_ExpInterp: {
            CPDF_ExpInterpFunction f = m_function.GetExpInterpFunction();
            std::vector<double> c0 = f.GetC0(), c1 = f.GetC1();
            // With exponent 0 the power term counts as 1, so C0 + 1 * (C1 - C0) leaves C1: C0 0.2
            // and C1 0.7 give 0.7.
            if (f.GetN() == 0.0) {
                if (c1.size() < n)
                    GLIB_THROW(CPDF_Exception, 1128008,
                               "Array parameter bounds violation error (C1)  " << __FILE__ << ":" << __LINE__);
                if (out)
                    for (size_t j = 0; j < n; ++j) out[j] = c1[j];
                return true;
            }
            // Equal ends cancel the C1 - C0 term, so C0 is the result whatever the exponent.
            // Arrays of different lengths go to sampling.
            bool same = c0.size() == c1.size();
            for (size_t j = 0; same && j < c0.size(); ++j)
                if (!iCPDF_Near(c0[j], c1[j])) same = false;
            if (same) {
                if (c0.size() < n)
                    GLIB_THROW(CPDF_Exception, 1128008,
                               "Array parameter bounds violation error (C0)  " << __FILE__ << ":" << __LINE__);
                if (out)
                    for (size_t j = 0; j < n; ++j) out[j] = c0[j];
                return true;
            }
            return Sample(out);
        }
        case CPDF_FT_Sampled: {
            if (m_m != 1) return Sample(out);
            CPDF_SampledFunction f = m_function.GetSampledFunction();
            const CPDF_SampleTable& table = f.Table();
            const int tn = table.GetNumOutputs();
            std::vector<double> first(static_cast<size_t>(tn)), other(static_cast<size_t>(tn));
            table.GetSample(uint64_t{0}, first.data());
            uint64_t points = table.GetNumSamplePoints();
            // Values between samples are interpolated, so equal samples mean a constant function.
            // The first difference ends the test with out untouched.
            for (uint64_t p = 1; p < points; ++p) {
                table.GetSample(p, other.data());
                for (int j = 0; j < tn; ++j)
                    if (!iCPDF_Near(first[static_cast<size_t>(j)], other[static_cast<size_t>(j)])) return false;
            }
            if (out)
                for (size_t j = 0; j < n; ++j) out[j] = m_reference[j];
            return true;
        }
        default:
            return Sample(out);
    }
}

bool iCPDF_FunctConstnessTester::Sample(double* out) {
    const size_t m = static_cast<size_t>(m_m), n = static_cast<size_t>(m_n);
    // A Domain far wider than the step (or unbounded) is walked in at most
    // kMaxSteps steps.
    double step = m_step;
    for (size_t i = 0; i < m; ++i) {
        double width = m_max[i] - m_min[i];
        // Width 1000000 with step 1 would take 1000000 steps, so the step becomes 10, for all
        // inputs alike.
        if (width / step > kMaxSteps) step = width / kMaxSteps;
    }
    if (out)
        for (size_t j = 0; j < n; ++j) out[j] = m_reference[j];
    bool constant = true;
    std::vector<double> x(m > 0 ? m : 1, 0.0), y(n > 0 ? n : 1, 0.0);
    for (long k = 0; k <= kMaxSteps; ++k) {
        bool inside = true;
        for (size_t i = 0; i < m; ++i) {
            // The first point takes the minimum itself, because 0 times an infinite step from an
            // unbounded Domain would be NaN.
            x[i] = k == 0 ? m_min[i] : m_min[i] + static_cast<double>(k) * step;
            if (!(x[i] <= m_max[i])) inside = false;
        }
        // All inputs advance together, so the narrowest one ends the walk: Domains [0 1] and [0
        // 10] with step 0.25 give five points.
        if (!inside) break;
        m_function.Evaluate(x.data(), y.data(), 1);
        for (size_t j = 0; j < n; ++j) {
            if (iCPDF_Near(y[j], m_reference[j])) continue;
            constant = false;
            // Without out the first variation settles the answer; otherwise the walk goes on to
            // mark the other outputs that vary.
            if (!out) return false;
            out[j] = std::numeric_limits<double>::max();
        }
        if (m == 0) break;
    }
    return constant;
}
