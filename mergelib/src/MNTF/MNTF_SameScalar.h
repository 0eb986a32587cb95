#pragma once
// The exact comparison of two values of one scalar type, shared by the
// structural comparisons of the merge (numbers as written, names and
// strings byte for byte).
#include <optional>

#include "GLOB/GLOB_Object.h"

// Whether a and b, both of the given type, hold the same value; no answer
// for containers and kinds that are not compared by value.
inline std::optional<bool> MNTF_SameScalar(const GLOB_Object& a, const GLOB_Object& b, int type) {
    switch (type) {
        case GLOB_TypeNull:
            return true;
        case GLOB_TypeBoolean:
            return a.GetBoolean() == b.GetBoolean();
        case GLOB_TypeInteger:
            return a.GetInteger() == b.GetInteger();
        case GLOB_TypeReal:
            return a.GetReal() == b.GetReal();
        case GLOB_TypeName:
            return a.GetName() == b.GetName();
        case GLOB_TypeString:
            return a.GetString() == b.GetString();
        default:
            return std::nullopt;
    }
}
