/*
 * Prints a point as "( x, y )" to narrow and wide streams, with stream operators that forward to
 * the methods and allow chaining.
 */
#include "GRPH/GRPH_Point.h"

#include <ostream>

void GRPH_Point::Print(std::ostream& os) const { os << "( " << x << ", " << y << " )"; }

void GRPH_Point::PrintW(std::wostream& os) const { os << L"( " << x << L", " << y << L" )"; }

std::ostream& operator<<(std::ostream& os, const GRPH_Point& p) {
    p.Print(os);
    return os;
}

std::wostream& operator<<(std::wostream& os, const GRPH_Point& p) {
    p.PrintW(os);
    return os;
}
