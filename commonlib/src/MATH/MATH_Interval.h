#pragma once
// A closed interval given by two bounds in their written order; clipping
// treats the smaller as the minimum and the larger as the maximum.
#include <vector>

class MATH_Interval {
public:
    MATH_Interval() = default;
    MATH_Interval(double first_, double second_) : first(first_), second(second_) {}

    double Min() const { return first < second ? first : second; }
    double Max() const { return first < second ? second : first; }
    // A value below the minimum, or not a number, becomes the minimum; one
    // above the maximum becomes the maximum.
    double Clip(double v) const;
    void Clip(double* values, int count) const;

    double first = 0.0;
    double second = 0.0;
};

// Value i·k + j is clamped into interval j, for count points of k values each.
void MATH_ClipToIntervals(const std::vector<MATH_Interval>& intervals, double* values, int pointCount);
