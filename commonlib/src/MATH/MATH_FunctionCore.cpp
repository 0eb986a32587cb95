/*
 * Supplies the evaluations that a derived core gets from its interval lists and its raw Evaluate.
 * Byte samples are scaled into the Domain, evaluated as interleaved doubles and scaled back
 * through the Range. The planar form only reorders samples around EvaluateBytes, so a derived
 * core's override of that is used as well.
 */
#include "MATH/MATH_FunctionCore.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace {
// Four doubles live on the stack; larger work buffers are allocated.
class WorkBuffer {
public:
    explicit WorkBuffer(std::size_t n) {
        if (n > 4) {
            m_heap.resize(n);
            m_data = m_heap.data();
        }
    }
    double* Data() { return m_data; }

private:
    double m_local[4] = {0, 0, 0, 0};
    std::vector<double> m_heap;
    // May point into this same object, so a buffer must not be copied or moved.
    double* m_data = m_local;
};

unsigned char ToByte(double y, const MATH_Interval& range) {
    double span = range.second - range.first;
    if (span == 0.0) return 0;
    // Adding 0.5 makes the truncating cast round to nearest: y = 0.5 in the range 0 to 1 gives
    // 128.0, so 128.
    double v = (y - range.first) / span * 255.0 + 0.5;
    // Out-of-range outputs saturate instead of wrapping around; NaN gives 0.
    if (!(v >= 0.0)) return 0;
    // Casting a double too large for the byte type would be undefined.
    if (v >= 255.0) return 255;
    return static_cast<unsigned char>(v);
}
}  // namespace

int MATH_FunctionCore::GetInputCount() const { return static_cast<int>(GetDomain().size()); }

int MATH_FunctionCore::GetOutputCount() const { return static_cast<int>(GetRange().size()); }

void MATH_FunctionCore::EvaluateClipped(double* in, double* out, int count) const {
    MATH_ClipToIntervals(GetDomain(), in, count);
    Evaluate(in, out, count);
    MATH_ClipToIntervals(GetRange(), out, count);
}

void MATH_FunctionCore::EvaluateBytes(const unsigned char* in, unsigned char* out, int count) const {
    if (count <= 0) return;
    const std::vector<MATH_Interval> domain = GetDomain();
    const std::vector<MATH_Interval> range = GetRange();
    const std::size_t m = domain.size();
    const std::size_t k = range.size();
    const std::size_t n = static_cast<std::size_t>(count);
    WorkBuffer inputs(n * m);
    WorkBuffer outputs(n * k);
    double* x = inputs.Data();
    double* y = outputs.Data();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j) {
            const MATH_Interval& d = domain[j];
            // Byte 51 is 0.2 of the way, so over the interval -1 to 1 it becomes -0.6.
            x[i * m + j] = d.first + (d.second - d.first) * (in[i * m + j] * (1.0 / 255.0));
        }
    // The raw evaluation is enough: scaled bytes lie in the Domain by construction, and ToByte
    // saturates the outputs.
    Evaluate(x, y, count);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < k; ++j) out[i * k + j] = ToByte(y[i * k + j], range[j]);
}

void MATH_FunctionCore::EvaluateBytesPlanar(const unsigned char* in, unsigned char* out, int count) const {
    if (count <= 0) return;
    const std::size_t m = static_cast<std::size_t>(GetInputCount());
    const std::size_t k = static_cast<std::size_t>(GetOutputCount());
    const std::size_t n = static_cast<std::size_t>(count);
    std::vector<unsigned char> interleavedIn(n * m);
    std::vector<unsigned char> interleavedOut(n * k);
    // With 4 points of 2 inputs, input 1 of point 2 moves from index 1·4 + 2 = 6 to 2·2 + 1 = 5.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < m; ++j) interleavedIn[i * m + j] = in[j * n + i];
    EvaluateBytes(interleavedIn.data(), interleavedOut.data(), count);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < k; ++j) out[j * n + i] = interleavedOut[i * k + j];
}
