#pragma once
// The tolerance within which the function code takes two numbers as equal:
// one step of a 16-bit sample.

constexpr double iCPDF_kTolerance = 1.0 / 65535.0;

// a and b differ by at most iCPDF_kTolerance (never true for NaN).
inline bool iCPDF_Near(double a, double b) {
    double d = a - b;
    return d >= -iCPDF_kTolerance && d <= iCPDF_kTolerance;
}
