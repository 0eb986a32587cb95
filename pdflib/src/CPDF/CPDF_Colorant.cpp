/*
 * Maps the ten well-known colorant names to numbers and back through one table. Its order must
 * match the CPDF_SC values in the header, because the name tests use those values as indexes and
 * loop bounds.
 */
#include "CPDF/CPDF_Colorant.h"

#include "GLIB/GLIB_Trace.h"

namespace {
const char* const kColorantNames[10] = {"Cyan", "Magenta", "Yellow", "Black", "Gray", "Red", "Green", "Blue", "All", "None"};
}

std::string CPDF_Colorant::GetSpecialName(int special) {
    if (special < 0 || special > 9) GLIB_FATAL("Illegal special colorant type: " << special);
    return kColorantNames[special];
}

bool CPDF_Colorant::IsSpecial(const std::string& name) {
    for (int i = 0; i <= CPDF_SC_Blue; ++i)
        if (name == kColorantNames[i]) return true;
    return false;
}

bool CPDF_Colorant::IsAllOrNone(const std::string& name) { return name == kColorantNames[CPDF_SC_All] || name == kColorantNames[CPDF_SC_None]; }

bool CPDF_Colorant::GetProcessIndex(const std::string& name, int& index) {
    // Stops at Black (3), so "Yellow" gives index 2, while "Gray" at entry 4 is special but not a
    // process colorant.
    for (int i = 0; i <= CPDF_SC_Black; ++i) {
        if (name == kColorantNames[i]) {
            index = i;
            return true;
        }
    }
    return false;
}

bool CPDF_Colorant::IsProcess(const std::string& name) {
    int index = 0;
    return GetProcessIndex(name, index);
}

std::ostream& CPDF_Colorant::WriteList(std::ostream& os, const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        // Written before every name but the first, so an empty list writes nothing.
        if (i) os << ", ";
        os << names[i];
    }
    return os;
}
