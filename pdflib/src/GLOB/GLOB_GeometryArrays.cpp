/*
 * Converts between PDF number arrays and rectangle or matrix structures. The tests and readers
 * demand the exact element count and numeric elements, while both makers share one helper that
 * builds the array in the given document or the scratch one.
 */
#include "GLOB/GLOB_GeometryArrays.h"

#include <algorithm>

#include "GLOB/GLOB_ObjectFactory.h"

namespace {

bool IsNumeric(const GLOB_Object& o) {
    int t = o.GetType();
    return t == GLOB_TypeInteger || t == GLOB_TypeReal;
}

bool IsNumberArray(const GLOB_Object& obj, int count) {
    // The null handle is ruled out first, before the object is asked for its type or length.
    if (obj.IsNullHandle() || obj.GetType() != GLOB_TypeArray || obj.Length() != count) return false;
    for (int i = 0; i < count; ++i)
        if (!IsNumeric(obj.GetAt(i))) return false;
    return true;
}

GLOB_Object MakeRealArray(const double* values, int count, const GLOB_Doc* doc) {
    // A document without an implementation is treated like a null pointer.
    GLOB_Doc target = doc && doc->GetImpl() ? *doc : GLOB_ObjectFactory::GetScratchDoc();
    GLOB_Object array = target.NewArray(count, false);
    for (int i = 0; i < count; ++i) array.PutAt(i, target.NewReal(values[i], false));
    return array;
}

}  // namespace

bool GLOB_IsRectArray(const GLOB_Object& obj) { return IsNumberArray(obj, 4); }

bool GLOB_GetRect(const GLOB_Object& obj, GRPH_Rect& out) {
    if (!IsNumberArray(obj, 4)) return false;
    double p = obj.GetAt(0).GetReal(), q = obj.GetAt(1).GetReal();
    double r = obj.GetAt(2).GetReal(), s = obj.GetAt(3).GetReal();
    // Corners may come in either order: [200 300 100 50] gives x0 100, y0 50, x1 200, y1 300.
    out = GRPH_Rect(std::min(p, r), std::min(q, s), std::max(p, r), std::max(q, s));
    return true;
}

// Corners are stored as given, unsorted, so a reversed rectangle reads back normalised.
GLOB_Object GLOB_MakeRectArray(const GRPH_Rect& rect, const GLOB_Doc* doc) {
    const double v[4] = {rect.x0, rect.y0, rect.x1, rect.y1};
    return MakeRealArray(v, 4, doc);
}

bool GLOB_IsMatrixArray(const GLOB_Object& obj) { return IsNumberArray(obj, 6); }

bool GLOB_GetMatrix(const GLOB_Object& obj, GRPH_Matrix& out) {
    if (obj.IsNullHandle() || obj.GetType() != GLOB_TypeArray || obj.Length() != 6) return false;
    double* fields[6] = {&out.a, &out.b, &out.c, &out.d, &out.e, &out.f};
    for (int i = 0; i < 6; ++i) {
        GLOB_Object e = obj.GetAt(i);
        // Elements are stored as they are checked: a bad third element leaves a and b already
        // overwritten, so use the matrix only on true.
        if (!IsNumeric(e)) return false;
        *fields[i] = e.GetReal();
    }
    return true;
}

GLOB_Object GLOB_MakeMatrixArray(const GRPH_Matrix& m, const GLOB_Doc* doc) {
    const double v[6] = {m.a, m.b, m.c, m.d, m.e, m.f};
    return MakeRealArray(v, 6, doc);
}
