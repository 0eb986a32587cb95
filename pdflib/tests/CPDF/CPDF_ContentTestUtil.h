#pragma once
// Helpers of the page-content tests: operand stacks from content text, and
// what an object writer produces.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GLOB/GLOB_ObjectWriter.h"
#include "GLOB/GLOB_OperandStack.h"
#include "GLOB/GLOB_OperatorParser.h"
#include "GLOB/GLOB_StreamData.h"
#include "GRPH/GRPH_Matrix.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"

// The operands in front of the first operator of `text` ("1 2 3 m").
inline GLOB_OperandStack CPDF_OperandsOf(const std::string& text) {
    GLOB_OperatorParser parser;
    parser.SetText(text);
    parser.ParseNext();
    return parser.GetOperands();
}

// An object writer over a fresh stream whose written bytes can be read.
class CPDF_TestWriter {
public:
    CPDF_TestWriter() : m_stream(GLOB_Object(), GLOB_Object(), 0), m_writer(m_stream) {}
    GLOB_ObjectWriter& operator*() { return m_writer; }
    GLOB_ObjectWriter* operator->() { return &m_writer; }
    // Everything written so far (the writer is finished).
    std::string Text() {
        m_writer.Finish();
        return m_stream.ReadRaw();
    }

private:
    GLOB_StreamData m_stream;
    GLOB_ObjectWriter m_writer;
};

// Geometry compared with a tolerance.
inline ::testing::AssertionResult CPDF_PointIs(const GRPH_Point& p, double x, double y, double tol = 1e-9) {
    if (std::fabs(p.x - x) <= tol && std::fabs(p.y - y) <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << p << " is not ( " << x << ", " << y << " )";
}

inline ::testing::AssertionResult CPDF_RectIs(const GRPH_Rect& r, double x0, double y0, double x1, double y1,
                                              double tol = 1e-9) {
    if (std::fabs(r.x0 - x0) <= tol && std::fabs(r.y0 - y0) <= tol && std::fabs(r.x1 - x1) <= tol &&
        std::fabs(r.y1 - y1) <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << r << " is not {" << x0 << ", " << y0 << ", " << x1 << ", " << y1 << "}";
}

inline ::testing::AssertionResult CPDF_MatrixIs(const GRPH_Matrix& m, double a, double b, double c, double d,
                                                double e, double f, double tol = 1e-9) {
    const double want[6] = {a, b, c, d, e, f};
    const double got[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    for (int i = 0; i < 6; ++i)
        if (std::fabs(want[i] - got[i]) > tol)
            return ::testing::AssertionFailure() << m << " is not [" << a << " " << b << " " << c << " " << d << " "
                                                 << e << " " << f << "]";
    return ::testing::AssertionSuccess();
}
