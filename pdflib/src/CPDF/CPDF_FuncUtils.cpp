/*
 * Tests, complements and resamples PDF functions. The complement is made where each kind keeps its
 * output values: in the decode and range intervals of a sampled function, in the end colours of an
 * exponential one, and in the members of a stitching one. A PostScript function has no such values
 * to edit, so it is piped through 1 - x and sampled into a new function. The checks on colours and
 * intervals use one tolerance around 0..1.
 */
#include "CPDF/CPDF_FuncUtils.h"

#include <memory>

#include "CPDF/CPDF_ExpInterpFunction.h"
#include "CPDF/CPDF_PSFunction.h"
#include "CPDF/CPDF_SampleTable.h"
#include "CPDF/CPDF_SampledFunction.h"
#include "CPDF/CPDF_StitchingFunction.h"
#include "CPDF/iCPDF_FunctConstnessTester.h"
#include "CPDF/iCPDF_Tolerance.h"
#include "GLIB/GLIB_Exception.h"
#include "MATH/MATH_FunctionPipe.h"

namespace {
// Rounding just past either end is let through, so a complement can itself lie outside 0..1 by up
// to the tolerance.
bool InUnit(double v) { return v >= -iCPDF_kTolerance && v <= 1.0 + iCPDF_kTolerance; }
}  // namespace

// v[0] is read as the step before the test writes outputs over it, so the caller must set it again
// for each call. A function that is constant at another value, such as 0.5, gives false.
bool CPDF_IsFunctionConstant(const CPDF_Function& function, double* v) {
    iCPDF_FunctConstnessTester tester(function, v[0]);
    if (!tester.Test(v)) return false;
    return iCPDF_Near(v[0], 1.0);
}

// Works in place and stops at the first bad component, with those before it already complemented.
// For example, 0.25, 1 becomes 0.75, 0.
void CPDF_InvertColor(std::vector<double>& colour) {
    if (colour.size() > 4)
        GLIB_THROW(CPDF_Exception, 1128040, "Color dimension " << colour.size() << " out of range: 0.." << 4);
    for (size_t i = 0; i < colour.size(); ++i) {
        if (!InUnit(colour[i]))
            GLIB_THROW(CPDF_Exception, 1128041, "Number out of 0..1 range: color[" << i << "]=" << colour[i]);
        colour[i] = 1.0 - colour[i];
    }
}

void CPDF_InvertIntervals(CPDF_IntervalSet& set, bool sorted, int first) {
    int k = set.GetCount();
    // An empty set has to leave before the index test, which would refuse first = 0 when there are
    // no intervals.
    if (set.GetBoundCount() == 0) return;
    if (first < 0 || first >= k) GLIB_THROW(CPDF_Exception, 1128040, "Array index " << first << " out of range: 0.." << k);
    for (int i = first; i < k; ++i) {
        double a = set.GetMin(i), b = set.GetMax(i);
        if (!InUnit(a)) GLIB_THROW(CPDF_Exception, 1128041, "Number out of 0..1 range: a=" << a);
        if (!InUnit(b)) GLIB_THROW(CPDF_Exception, 1128041, "Number out of 0..1 range: b=" << b);
        double x = 1.0 - a, y = 1.0 - b;
        // Complementing reverses the order: 0.25..1 gives 0.75..0, and sorting makes it 0..0.75.
        if (sorted && x > y) std::swap(x, y);
        set.SetInterval(i, x, y);
    }
}

// The caller must go on with the handle it passed in, because the PostScript case puts a new
// function with a new object into it.
void CPDF_InvertFunction(CPDF_Function& function, bool nested) {
    switch (function.GetFunctionType()) {
        case CPDF_FT_Sampled: {
            CPDF_SampledFunction f = function.GetSampledFunction();
            CPDF_IntervalSet decode;
            if (f.HasDecode()) {
                decode = f.GetDecode();
                // Decode stays unsorted on purpose: 0..1 must become 1..0, so that the sample that
                // gave 0 now gives 1. Sorting would undo the inversion.
                CPDF_InvertIntervals(decode, false, 0);
            } else {
                int n = f.GetNumOutputs();
                decode = CPDF_IntervalSet(n);
                for (int j = 0; j < n; ++j) decode.SetInterval(j, 1.0, 0.0);
            }
            f.SetDecode(decode);
            CPDF_IntervalSet range = f.GetRangeSet();
            // Range is a clipping interval and needs its minimum first, so this one is sorted.
            CPDF_InvertIntervals(range, true, 0);
            f.SetRange(range);
            break;
        }
        case CPDF_FT_ExpInterp: {
            CPDF_ExpInterpFunction f = function.GetExpInterpFunction();
            std::vector<double> c0 = f.GetC0(), c1 = f.GetC1();
            // Both colours are complemented as local copies before either is stored, so a
            // component out of range throws with the function unchanged.
            CPDF_InvertColor(c0);
            CPDF_InvertColor(c1);
            f.SetC0(c0);
            f.SetC1(c1);
            break;
        }
        case CPDF_FT_Stitching: {
            if (nested)
                GLIB_THROW(CPDF_Exception, 1128008,
                           "Nested Stitching Function encountered. " << __FILE__ << ":" << __LINE__);
            CPDF_StitchingFunction f(function.GetObject());
            for (int i = 0; i < f.GetNumFunctions(); ++i) {
                CPDF_Function sub(f.GetFunction(i).GetObject());
                CPDF_InvertFunction(sub, true);
                // Storing the member back is needed because inverting a PostScript member replaces
                // its handle instead of editing its object.
                f.SetFunction(i, sub);
            }
            break;
        }
        case CPDF_FT_PostScript: {
            GLOB_Doc doc = function.GetObject().GetDoc();
            // With x on the stack, the program pushes 1, swaps the two and subtracts, leaving 1 -
            // x.
            CPDF_PSFunction* complement = GLIB_NEW CPDF_PSFunction(doc, "{1 exch sub}", CPDF_IntervalSet(), CPDF_IntervalSet());
            MATH_Function second(complement);
            MATH_FunctionPipe pipe({function, second});
            CPDF_Function result;
            CPDF_MakeSampledFunction(result, pipe, doc, 0, 8, nullptr, 0);
            function = result;
            break;
        }
        default:
            GLIB_THROW(CPDF_Exception, 1128042, "Internal Error (logic)  " << __FILE__ << ":" << __LINE__);
    }
}

void CPDF_MakeSampledFunction(CPDF_Function& result, const MATH_Function& function, GLOB_Doc& doc,
                              int samplesPerInput, unsigned bitsPerSample, const std::vector<int32_t>* size,
                              int batch) {
    const int m = function.GetCore()->GetInputCount();
    std::vector<int32_t> sizes;
    // A size list whose length differs from the number of inputs is ignored, and the uniform count
    // below is used instead.
    if (size && static_cast<int>(size->size()) == m) {
        sizes = *size;
    } else {
        int each = samplesPerInput;
        // The default shrinks as inputs are added, since the table holds the product over all
        // inputs: 256 for one, 16 x 16 = 256 for two, 8 x 8 x 8 = 512 for three, 256 for four, 243
        // for five. From six on it is 2 per input, 64 for six.
        if (each == 0) each = m <= 1 ? 256 : m == 2 ? 16 : m == 3 ? 8 : m == 4 ? 4 : m == 5 ? 3 : 2;
        sizes.assign(static_cast<size_t>(m), each);
    }
    CPDF_SampleTable table(function, sizes, bitsPerSample, batch);
    result = CPDF_Function(table.ToObject(doc));
}
