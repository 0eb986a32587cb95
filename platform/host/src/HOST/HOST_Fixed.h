#pragma once
// Conversions between doubles and 16.16 fixed-point numbers as the host
// makes them. A magnitude that does not fit saturates at the largest or
// smallest fixed value instead of wrapping.
#include <cmath>
#include <cstdio>
#include <string>

#include "HOST/HOST_Types.h"

class HOST_Fixed {
public:
    // value × 65536 rounded half away from zero; NaN gives 0.
    static ASFixed FromDouble(double value) {
        if (std::isnan(value)) return 0;
        double f = value * 65536.0;
        f = f > 0 ? f + 0.5 : f - 0.5;
        if (f >= 2147483647.0) return ASFixedMax;
        if (f <= -2147483648.0) return ASFixedMin;
        return static_cast<ASFixed>(f);
    }

    static double ToDouble(ASFixed value) { return value / 65536.0; }

    // The shortest decimal text with five decimals at most that reads back
    // as the same fixed value.
    static std::string ToText(ASFixed value) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.5f", value / 65536.0);
        std::string s = buffer;
        while (!s.empty() && s.back() == '0') s.pop_back();
        if (!s.empty() && s.back() == '.') s.pop_back();
        if (s == "-0") s = "0";
        return s;
    }
};
