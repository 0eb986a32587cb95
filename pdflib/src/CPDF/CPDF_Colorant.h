#pragma once
// Names of the well-known colorants and tests on colorant names. All
// comparisons are exact and case-sensitive over the whole name.
#include <ostream>
#include <string>
#include <vector>

enum CPDF_SpecialColorant {
    CPDF_SC_Cyan = 0,
    CPDF_SC_Magenta = 1,
    CPDF_SC_Yellow = 2,
    CPDF_SC_Black = 3,
    CPDF_SC_Gray = 4,
    CPDF_SC_Red = 5,
    CPDF_SC_Green = 6,
    CPDF_SC_Blue = 7,
    CPDF_SC_All = 8,
    CPDF_SC_None = 9,
};

class CPDF_Colorant {
public:
    static std::string GetSpecialName(int special);
    // Cyan to Blue; All and None are not special in this sense.
    static bool IsSpecial(const std::string& name);
    static bool IsAllOrNone(const std::string& name);
    // 0 to 3 for Cyan, Magenta, Yellow, Black; index untouched otherwise.
    static bool GetProcessIndex(const std::string& name, int& index);
    static bool IsProcess(const std::string& name);
    static std::ostream& WriteList(std::ostream& os, const std::vector<std::string>& names);
};
