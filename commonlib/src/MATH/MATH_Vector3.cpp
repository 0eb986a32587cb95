/*
 * Compares vectors component by component through GRPH_Equal, so equality is tolerant and not
 * transitive, and prints them in brackets.
 */
#include "MATH/MATH_Vector3.h"

#include <ostream>

#include "GRPH/GRPH_Matrix.h"

bool MATH_Vector3::operator==(const MATH_Vector3& o) const {
    return GRPH_Equal(x, o.x) && GRPH_Equal(y, o.y) && GRPH_Equal(z, o.z);
}

void MATH_Vector3::Print(std::ostream& os) const { os << "[ " << x << " " << y << " " << z << "  ]"; }

std::ostream& operator<<(std::ostream& os, const MATH_Vector3& v) {
    v.Print(os);
    return os;
}
