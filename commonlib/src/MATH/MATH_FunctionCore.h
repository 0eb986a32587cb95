#pragma once
// Abstract function from m inputs to n outputs, each input limited to a
// Domain interval and each output to a Range interval. Derived cores
// implement the raw evaluation; the base supplies clipping and evaluation of
// 8-bit sample buffers. Buffers of several points are interleaved (all values
// of point 0, then of point 1, ...) except for EvaluateBytesPlanar.
#include <vector>

#include "MATH/MATH_Interval.h"

class MATH_FunctionCore {
public:
    MATH_FunctionCore() = default;
    MATH_FunctionCore(const MATH_FunctionCore&) = default;
    MATH_FunctionCore& operator=(const MATH_FunctionCore&) = default;
    virtual ~MATH_FunctionCore() = default;

    // Number of Domain intervals.
    virtual int GetInputCount() const;
    virtual std::vector<MATH_Interval> GetDomain() const = 0;
    // Number of Range intervals.
    virtual int GetOutputCount() const;
    virtual std::vector<MATH_Interval> GetRange() const = 0;
    virtual bool IsIdentity() const = 0;
    // Input byte v of input j becomes a_j + (b_j - a_j)·v/255 over the Domain
    // interval (a_j, b_j); output y of output j becomes the byte
    // (y - a_j)/(b_j - a_j)·255 + 0.5 over the Range interval, clamped to
    // 0..255 (0 for an empty Range interval or an output that is not a number).
    virtual void EvaluateBytes(const unsigned char* in, unsigned char* out, int count) const;
    // The raw evaluation, without clipping.
    virtual void Evaluate(const double* in, double* out, int count) const = 0;
    // Clamps the inputs to the Domain in place, evaluates, clamps the outputs
    // to the Range.
    virtual void EvaluateClipped(double* in, double* out, int count) const;
    // As EvaluateBytes with planar buffers: all values of input 0, then of
    // input 1, ...; likewise the outputs.
    virtual void EvaluateBytesPlanar(const unsigned char* in, unsigned char* out, int count) const;
};
