/*
 * Classifies a segment by its end points, derives slope and y-intercept, and finds where two
 * infinite lines cross. GetSlope and GetYIntercept throw when the x values are equal within
 * GRPH_Equal, so GRPH_IntersectLines first settles the lines that IsVertical reports. Only then
 * does it solve the two line equations.
 */
#include "GRPH/GRPH_Line.h"

#include <ostream>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GRPH/GRPH_Matrix.h"

namespace {
constexpr int kVerticalLineCode = 1125007;
}

bool GRPH_Line::IsPoint(double tolerance) const {
    double dx = p1.x - p0.x;
    double dy = p1.y - p0.y;
    // Squares are compared to avoid a root: a segment with dx = 3 and dy = 4 counts as a point
    // from a tolerance of 5 upwards.
    return tolerance * tolerance >= dx * dx + dy * dy;
}

bool GRPH_Line::IsHorizontal() const { return !IsPoint(GRPH_Tolerance) && GRPH_Equal(p0.y, p1.y); }

bool GRPH_Line::IsVertical() const { return !IsPoint(GRPH_Tolerance) && GRPH_Equal(p0.x, p1.x); }

void GRPH_Line::Transform(const GRPH_Matrix& m) {
    m.TransformPoint(p0.x, p0.y);
    m.TransformPoint(p1.x, p1.y);
}

void GRPH_Line::TransformVectors(const GRPH_Matrix& m) {
    m.TransformVector(p0.x, p0.y);
    m.TransformVector(p1.x, p1.y);
}

double GRPH_Line::GetSlope() const {
    if (GRPH_Equal(p1.x, p0.x)) {
        GLIB_THROW(GLIB_Exception, kVerticalLineCode,
                   "Can not calculate the slope of a vertical line:  " << __FILE__ << ":" << __LINE__);
    }
    return (p0.y - p1.y) / (p0.x - p1.x);
}

double GRPH_Line::GetYIntercept() const {
    // Checked here as well as in GetSlope so that the message names the y-intercept.
    if (GRPH_Equal(p1.x, p0.x)) {
        GLIB_THROW(GLIB_Exception, kVerticalLineCode,
                   "Can not calculate the y-intercept of a vertical line:  " << __FILE__ << ":" << __LINE__);
    }
    return p0.y - GetSlope() * p0.x;
}

bool GRPH_IntersectLines(const GRPH_Line& l1, const GRPH_Line& l2, GRPH_Point& point) {
    bool h1 = l1.IsHorizontal();
    bool v1 = l1.IsVertical();
    bool h2 = l2.IsHorizontal();
    bool v2 = l2.IsVertical();
    // Two lines of the same direction give false even when they coincide, and point stays
    // unchanged.
    if ((h1 && h2) || (v1 && v2)) return false;
    // The vertical line supplies x and the horizontal one y, so no slope is needed.
    if (h1 && v2) {
        point = GRPH_Point(l2.p0.x, l1.p0.y);
        return true;
    }
    if (v1 && h2) {
        point = GRPH_Point(l1.p0.x, l2.p0.y);
        return true;
    }
    // The other line is slanted here, so its equation is evaluated at the fixed x of the vertical
    // one.
    if (v1) {
        double x = l1.p0.x;
        point = GRPH_Point(x, l2.GetYIntercept() + l2.GetSlope() * x);
        return true;
    }
    if (v2) {
        double x = l2.p0.x;
        point = GRPH_Point(x, l1.GetYIntercept() + l1.GetSlope() * x);
        return true;
    }
    double m1 = l1.GetSlope();
    double m2 = l2.GetSlope();
    // Also keeps the divisor below away from zero.
    if (GRPH_Equal(m1, m2)) return false;
    double b1 = l1.GetYIntercept();
    double b2 = l2.GetYIntercept();
    // Solves b1 + m1 * x = b2 + m2 * x. For y = x and y = 4 - x this is (4 - 0) / (1 + 1) = 2,
    // which gives the point (2, 2).
    double x = (b2 - b1) / (m1 - m2);
    point = GRPH_Point(x, b1 + m1 * x);
    return true;
}

void GRPH_Line::Print(std::ostream& os) const { os << "Line [ " << p0 << " " << p1 << " ]"; }

std::ostream& operator<<(std::ostream& os, const GRPH_Line& l) {
    l.Print(os);
    return os;
}
