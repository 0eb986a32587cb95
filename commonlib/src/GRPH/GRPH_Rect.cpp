/*
 * Grows, clips and maps boxes through their two corners. IncludePoint only pushes edges outward,
 * so it needs a normalized box to start from, which Transform provides by first collapsing to one
 * mapped corner. Intersect clamps in place and then asks IsEmpty whether enough is left.
 */
#include "GRPH/GRPH_Rect.h"

#include <algorithm>
#include <ostream>

#include "GRPH/GRPH_Matrix.h"

namespace {
double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }
}  // namespace

void GRPH_Rect::IncludePoint(double x, double y) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
}

void GRPH_Rect::Normalize() {
    if (x0 > x1) std::swap(x0, x1);
    if (y0 > y1) std::swap(y0, y1);
}

void GRPH_Rect::Transform(const GRPH_Matrix& m) {
    double cx[4] = {x0, x0, x1, x1};
    double cy[4] = {y0, y1, y1, y0};
    // All four corners are needed, since a rotation can make either diagonal the extreme one: (0,
    // 0)-(2, 1) turned by 90 degrees becomes (-1, 0)-(0, 2).
    for (int i = 0; i < 4; ++i) m.TransformPoint(cx[i], cy[i]);
    x0 = x1 = cx[0];
    y0 = y1 = cy[0];
    for (int i = 1; i < 4; ++i) IncludePoint(cx[i], cy[i]);
}

void GRPH_Rect::TransformCorners(const GRPH_Matrix& m) {
    m.TransformPoint(x0, y0);
    m.TransformPoint(x1, y1);
}

bool GRPH_Rect::Intersect(const GRPH_Rect& o) {
    // Disjoint boxes collapse onto the border of o: (0, 0)-(1, 1) clamped into (5, 5)-(9, 9)
    // becomes the empty box (5, 5)-(5, 5).
    x0 = Clamp(x0, o.x0, o.x1);
    x1 = Clamp(x1, o.x0, o.x1);
    y0 = Clamp(y0, o.y0, o.y1);
    y1 = Clamp(y1, o.y0, o.y1);
    return !IsEmpty();
}

bool GRPH_Rect::Intersection(const GRPH_Rect& a, const GRPH_Rect& b) {
    *this = a;
    return Intersect(b);
}

bool GRPH_Rect::Intersects(const GRPH_Rect& other) const {
    GRPH_Rect copy(*this);
    return copy.Intersect(other);
}

void GRPH_Rect::Union(const GRPH_Rect& o) {
    // An empty box is replaced, so a default one at the origin does not stretch the union to (0,
    // 0).
    if (IsEmpty()) {
        *this = o;
        return;
    }
    IncludePoint(o.x0, o.y0);
    IncludePoint(o.x1, o.y1);
}

bool GRPH_Rect::IsInside(const GRPH_Rect& o, double t) const {
    auto in = [](double v, double lo, double hi) { return lo <= v && v <= hi; };
    return in(x0, o.x0 - t, o.x1 + t) && in(x1, o.x0 - t, o.x1 + t) && in(y0, o.y0 - t, o.y1 + t) &&
           in(y1, o.y0 - t, o.y1 + t);
}

void GRPH_Rect::Print(std::ostream& os) const { os << GRPH_Point(x0, y0) << "-" << GRPH_Point(x1, y1); }

void GRPH_Rect::PrintW(std::wostream& os) const { os << GRPH_Point(x0, y0) << L"-" << GRPH_Point(x1, y1); }

std::ostream& operator<<(std::ostream& os, const GRPH_Rect& r) {
    r.Print(os);
    return os;
}

std::wostream& operator<<(std::wostream& os, const GRPH_Rect& r) {
    r.PrintW(os);
    return os;
}
