/*
 * Converts integers and reals to PDF number text and back without using the locale or exponents.
 * Both formatters write raw digits into the caller's buffer through WriteUnsigned, and the two
 * string functions wrap them with a local buffer. The parsers stop at the first character that
 * does not fit and report no error.
 */
#include "GLOB/GLOB_NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Collects the digits from the lowest up and then reverses them; the do loop makes 0 come out as
// one digit.
int WriteUnsigned(uint64_t n, char* out) {
    char tmp[24];
    int len = 0;
    do {
        tmp[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    for (int i = 0; i < len; ++i) out[i] = tmp[len - 1 - i];
    return len;
}

}  // namespace

int GLOB_IntegerFormatter(int value, char* out) {
    int len = 0;
    uint64_t n;
    if (value < 0) {
        out[len++] = '-';
        // Widened before negation, because -(-2147483648) does not fit in an int.
        n = static_cast<uint64_t>(-static_cast<int64_t>(value));
    } else {
        n = static_cast<uint64_t>(value);
    }
    return len + WriteUnsigned(n, out + len);
}

int GLOB_RealFormatter(double x, char* out) {
    // Must come first: NaN fails both comparisons below and would be taken for a negative number.
    if (std::isnan(x)) {
        out[0] = '0';
        return 1;
    }
    int len = 0;
    if (!(x >= 0.000005)) {
        if (x > -0.000005) {
            out[0] = '0';
            return 1;
        }
        out[len++] = '-';
        x = -x;
    }
    // Half a unit of the fifth decimal is added once, so that truncation below rounds: 12.345678
    // becomes 12.345683, then n = 12 and f = 34568, giving "12.34568".
    double a = x + 0.000005;
    if (a >= 2147483648.0) {
        // No exponents in PDF: whole numbers, at most 15 digits.
        const double kMax = 999999999999999.0;
        double whole = a >= kMax ? kMax : std::floor(x + 0.5);
        return len + WriteUnsigned(static_cast<uint64_t>(whole), out + len);
    }
    uint32_t n = static_cast<uint32_t>(a);
    // Most numbers of a page have a whole part below a thousand.
    if (n < 10) {
        out[len++] = static_cast<char>('0' + n);
    } else if (n < 100) {
        out[len++] = static_cast<char>('0' + n / 10);
        out[len++] = static_cast<char>('0' + n % 10);
    } else if (n < 1000) {
        out[len++] = static_cast<char>('0' + n / 100);
        out[len++] = static_cast<char>('0' + n / 10 % 10);
        out[len++] = static_cast<char>('0' + n % 10);
    } else {
        len += WriteUnsigned(n, out + len);
    }
    int f = static_cast<int>((a - n) * 100000.0);
    // With f above 0 at least one decimal is not '0', which is what stops the trimming loop below.
    if (f <= 0) return len;
    if (f > 99999) f = 99999;
    // Five decimals, two pairs and one, without their trailing zeros.
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const int r = f % 10000;
    out[len] = '.';
    out[len + 1] = static_cast<char>('0' + f / 10000);
    std::memcpy(out + len + 2, kPairs + 2 * (r / 100), 2);
    std::memcpy(out + len + 4, kPairs + 2 * (r % 100), 2);
    int last = len + 5;
    while (out[last] == '0') --last;
    return last + 1;
}

std::string GLOB_FormatReal(double value) {
    char buf[24];
    int n = GLOB_RealFormatter(value, buf);
    return std::string(buf, static_cast<size_t>(n));
}

std::string GLOB_FormatInteger(int value) {
    char buf[16];
    int n = GLOB_IntegerFormatter(value, buf);
    return std::string(buf, static_cast<size_t>(n));
}

int GLOB_ParseInteger(const char* text) {
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t v = 0;
    const int64_t limit = negative ? 2147483648LL : 2147483647LL;
    while (*text >= '0' && *text <= '9') {
        v = v * 10 + (*text++ - '0');
        // Limiting at each digit keeps v far from 64-bit overflow however long the text is.
        if (v > limit) v = limit;
    }
    return static_cast<int>(negative ? -v : v);
}

double GLOB_ParseReal(const char* text) {
    double sign = 1.0;
    if (*text == '-' || *text == '+') sign = *text++ == '-' ? -1.0 : 1.0;
    double whole = 0.0;
    while (*text >= '0' && *text <= '9') {
        if (whole < 1e300) whole = whole * 10.0 + (*text - '0');
        ++text;
    }
    double fraction = 0.0;
    double scale = 1.0;
    if (*text == '.') {
        ++text;
        uint32_t f = 0;
        int taken = 0;
        while (taken < 6 && *text >= '0' && *text <= '9') {
            f = f * 10 + static_cast<uint32_t>(*text++ - '0');
            ++taken;
            scale *= 10.0;
        }
        // The carry may reach the whole part: "1.9999995" gives f = 1000000 over scale 1000000, so
        // the result is 2.
        if (taken == 6 && *text >= '5' && *text <= '9') ++f;
        fraction = f;
    }
    return sign * (whole + fraction / scale);
}
