/*
 * Reads arrays of number pairs, prints them and turns real values into sample integers. Reading
 * gathers the faults as text and throws them together before a pair is taken over; encoding scales
 * each value from its pair's interval to the full integer range.
 */
#include "CPDF/CPDF_FunctionPairs.h"

#include <cmath>

#include "CPDF/CPDF_ValidationStream.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectType.h"

CPDF_IntervalSet CPDF_ReadPairArray(const GLOB_Object& obj) {
    std::string message;
    {
        CPDF_ValidationStream vs(&message);
        int type = obj.GetType();
        if (type != GLOB_TypeArray) {
            vs << "A decode array must be an Array, found " << GLOB_Object::TypeName(type);
        } else {
            int length = obj.Length();
            if (length % 2 != 0) vs << "A decode array must be of even length, found " << length;
            for (int i = 0; i < length; ++i) {
                int t = obj.GetAt(i).GetType();
                if (t != GLOB_TypeInteger && t != GLOB_TypeReal) {
                    vs << "A decode array must have numeric entries. "
                       << "Entry " << i << " is " << GLOB_Object::TypeName(t);
                    // One entry that is not a number is enough, though an odd length may be
                    // reported along with it.
                    break;
                }
            }
        }
    }
    if (!message.empty()) throw CPDF_Exception(1128006, message.c_str(), __FILE__, __LINE__);
    CPDF_IntervalSet pairs;
    pairs.Read(obj);
    return pairs;
}

std::ostream& CPDF_DumpPairs(std::ostream& os, const CPDF_IntervalSet& pairs) {
    os << "Decode: [ ";
    for (int i = 0; i < pairs.GetCount(); ++i) os << "( " << pairs.GetMin(i) << " " << pairs.GetMax(i) << " )";
    os << " ]";
    return os;
}

void CPDF_EncodeInts(const CPDF_IntervalSet& pairs, const double* values, uint32_t* samples, int bits, int count) {
    int n = pairs.GetCount();
    // 8 bits give 255. From 32 bits on the constant is used, which is the largest value a sample
    // can hold.
    double top = bits >= 32 ? 4294967295.0 : static_cast<double>((uint64_t{1} << bits) - 1);
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < n; ++j) {
            double lo = pairs.GetMin(j), hi = pairs.GetMax(j);
            double v = values[static_cast<ptrdiff_t>(k) * n + j];
            // An empty interval would divide by zero, so it maps to 0. With the pair (-1 1), 8
            // bits and v = 0, s is 127.5 and rounds to 128.
            double s = hi == lo ? 0.0 : (v - lo) / (hi - lo) * top;
            s = std::floor(s + 0.5);
            uint32_t r;
            // The negated test also catches NaN, whose conversion to an integer would be
            // undefined.
            if (!(s > 0.0)) r = 0;
            else if (s >= top) r = static_cast<uint32_t>(top);
            else r = static_cast<uint32_t>(s);
            samples[static_cast<ptrdiff_t>(k) * n + j] = r;
        }
}
