/*
 * Checks single dictionary entries for presence, type and number range, and reports failures as
 * text through the caller's stream instead of returning a result. The number, name and boolean
 * checks share one path: look the key up, let Missing decide whether absence matters, then test
 * the type. An absent optional key therefore passes silently.
 */
#include "TPDF/TPDF_KeyValidators.h"

#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

void Missing(const std::string& key, CPDF_ValidationStream& vs, bool required) {
    if (required) vs << "The required " + key + " key is missing";
}

}  // namespace

std::string TPDF_DumpWithType(const GLOB_Object& object) {
    GLIB_OStringStream os;
    object.Dump(os);
    os << " of type " << GLOB_Object::TypeName(object.GetType());
    return os.str();
}

void TPDF_ValidateNumberKey(const GLOB_Object& dict, const std::string& key, const TPDF_Range& range,
                            CPDF_ValidationStream& vs, bool required) {
    GLOB_Object v;
    if (!dict.Lookup(key, v)) {
        Missing(key, vs, required);
        return;
    }
    const int t = v.GetType();
    if (t == GLOB_TypeInteger || t == GLOB_TypeReal) {
        const double value = t == GLOB_TypeInteger ? static_cast<double>(v.GetInteger()) : v.GetReal();
        // Written as a positive test so that a NaN, which fails both comparisons, falls through
        // and is reported as out of range.
        if (range.lower <= value && value <= range.upper) return;
        vs << "Key " + key + " must specify a number between " << range.lower << " and " << range.upper
           << ", found: " << value;
        return;
    }
    vs << "Key " + key + " must specify a number, found: " + TPDF_DumpWithType(v);
}

void TPDF_ValidateNameKey(const GLOB_Object& dict, const std::string& key, CPDF_ValidationStream& vs, bool required) {
    GLOB_Object v;
    if (!dict.Lookup(key, v)) {
        Missing(key, vs, required);
        return;
    }
    if (v.GetType() != GLOB_TypeName) vs << "Key " + key + " must specify a Name, found: " + TPDF_DumpWithType(v);
}

void TPDF_ValidateBooleanKey(const GLOB_Object& dict, const std::string& key, CPDF_ValidationStream& vs,
                             bool required) {
    GLOB_Object v;
    if (!dict.Lookup(key, v)) {
        Missing(key, vs, required);
        return;
    }
    if (v.GetType() != GLOB_TypeBoolean)
        vs << "Key " + key + " must specify a boolean, found: " + TPDF_DumpWithType(v);
}

bool TPDF_IsEqualReal(double a, double b) {
    // Works on the difference, so 0.5 and 0.500005 are equal, while a NaN on either side, or two
    // equal infinities, give a NaN difference and compare as unequal.
    const double d = a - b;
    return d >= -0.00001 && d <= 0.00001;
}
