#pragma once
// Type codes of PDF objects as the back ends report them. Array, Dict and
// Stream are the composite types; Mark exists only in memory documents;
// Reference has a name and a dump form only.
enum GLOB_ObjectType {
    GLOB_TypeNull = 0,
    GLOB_TypeBoolean = 1,
    GLOB_TypeInteger = 2,
    GLOB_TypeReal = 3,
    GLOB_TypeName = 4,
    GLOB_TypeString = 5,
    GLOB_TypeArray = 6,
    GLOB_TypeDict = 7,
    GLOB_TypeStream = 8,
    GLOB_TypeMark = 9,
    GLOB_TypeReference = 10,
};

// Two numbers of the object layer are equal when they differ by at most this.
constexpr double GLOB_RealTolerance = 1.0 / 65535.0;

inline bool GLOB_RealsEqual(double a, double b) {
    double d = a - b;
    return d >= -GLOB_RealTolerance && d <= GLOB_RealTolerance;
}
