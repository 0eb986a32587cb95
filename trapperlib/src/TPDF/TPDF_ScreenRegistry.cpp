/*
 * Holds the screen definitions, calibrations and screen-system colorants in one static table that
 * the free functions read and change. Definitions live in a map by name, and a separate pointer
 * list, rebuilt when needed, gives access by index. Functions that add or remove definitions drop
 * that list, since both its pointers and its positions may be out of date. Colorant lookups first
 * map a colorant through the definition, then search the list of its screen system. The table has
 * no lock, and even index lookups may write to it, so calls from several threads must be
 * serialised by the caller.
 */
#include "TPDF/TPDF_ScreenRegistry.h"

#include <map>

namespace {

struct ScreenTable {
    std::map<std::string, TPDF_ScreenDefinition> definitions;
    // Points into definitions. Map entries stay in place when others are added, but an erased
    // entry would leave a dangling pointer, so order is cleared with each such change.
    std::vector<const TPDF_ScreenDefinition*> order;
    std::vector<std::string> calibrations;
    std::map<std::string, std::vector<TPDF_SystemColorant>> systems;
};

ScreenTable& Screens() {
    // Created on the first call, so it can also be used while other static objects are being
    // initialised.
    static ScreenTable registry;
    return registry;
}


// The index order, built on demand from the map.
const std::vector<const TPDF_ScreenDefinition*>& IndexOrder() {
    ScreenTable& r = Screens();
    // An empty list means "rebuild". The walk follows the map's key order, which makes positions
    // here equal to those counted in TPDF_ScreenDefinitionIndex.
    if (r.order.empty())
        for (const auto& entry : r.definitions) r.order.push_back(&entry.second);
    return r.order;
}

// The list of the definition's screen system (added empty when not listed).
std::vector<TPDF_SystemColorant>& SystemListOf(const TPDF_ScreenDefinition& d) {
    // The reference stays valid while further systems are added, and ends with
    // TPDF_ClearScreenRegistry.
    return Screens().systems[d.screenSystem];
}

std::int32_t PositionOf(const std::vector<TPDF_SystemColorant>& list, const std::string& colorant) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].colorant == colorant) return static_cast<std::int32_t>(i);
    return -1;
}

}  // namespace

TPDF_ScreenDefinition::TPDF_ScreenDefinition(
    const std::string& name_, const std::string& altName_, const std::string& screenSystem_, std::int32_t screenKind_,
    const std::string& variant_, double frequency_, double resolutionX_, double resolutionY_,
    const std::string& calibration_, bool allowOtherCalibration_, const std::string& autoCalibration_,
    bool optionFlag_, const std::vector<TPDF_ScreenColorant>& colorants_, std::int32_t intParam1_,
    std::int32_t intParam2_, std::int32_t intParam3_, std::int32_t intParam4_, std::int32_t intParam5_,
    std::int32_t intParam6_, std::int32_t intParam7_, double realParam_, std::int32_t intParam8_,
    const std::string& dotShape_, const std::string& spotFunctionName_, const std::string& spotFunctionCode_)
    : name(name_),
      altName(altName_),
      screenSystem(screenSystem_),
      screenKind(screenKind_),
      variant(variant_),
      frequency(frequency_),
      resolutionX(resolutionX_),
      resolutionY(resolutionY_),
      allowOtherCalibration(allowOtherCalibration_),
      autoCalibration(autoCalibration_),
      optionFlag(optionFlag_),
      colorants(colorants_),
      intParam1(intParam1_),
      intParam2(intParam2_),
      intParam3(intParam3_),
      intParam4(intParam4_),
      intParam5(intParam5_),
      intParam6(intParam6_),
      intParam7(intParam7_),
      realParam(realParam_),
      intParam8(intParam8_),
      dotShape(dotShape_),
      spotFunctionName(spotFunctionName_),
      spotFunctionCode(spotFunctionCode_) {
    SetCalibration(calibration_);
    // Set without checking any value: it separates a constructed definition from a default one,
    // which lookups return for a bad index.
    isValid = true;
}

void TPDF_ScreenDefinition::SetScreenSystem(const std::string& system, std::int32_t kind) {
    screenSystem = system;
    screenKind = kind;
}

void TPDF_ScreenDefinition::SetCalibration(const std::string& calibrationName) {
    if (calibration.empty()) calibration = "%% DEFAULT %%";
    calibration = calibrationName;
}

void TPDF_ScreenDefinition::SetDefaultResolution() {
    resolutionX = 2400.0;
    resolutionY = 2400.0;
}

// Reads screenKind, so the kind must be set first. Name, calibration and the numbered parameters
// are left alone.
void TPDF_ScreenDefinition::ApplyKindDefaults() {
    variant = "CoverPage";
    if (screenKind == 0) {
        dotShape = "Round-Square(Euclidean)";
        frequency = 100.0;
    } else {
        dotShape = "Tembrill";
        frequency = 70.0;
    }
    SetDefaultResolution();
    optionFlag = false;
    // The columns are colorant, conventionalColorant, otherColorant and angle. The "Default" row
    // serves colorants that have no row of their own.
    colorants = {{"Cyan", "Cyan", "", 165.0},
                 {"Magenta", "Magenta", "", 105.0},
                 {"Yellow", "Yellow", "", 0.0},
                 {"Black", "Black", "", 45.0},
                 {"Default", "Black", "", 45.0}};
}

// SetScreenSystem has to run before ApplyKindDefaults, which chooses dot shape and frequency by
// kind; kind 0 gives 100.0 and the Euclidean shape. intParam4 to intParam8, realParam and
// spotFunctionName keep their previous values.
void TPDF_ScreenDefinition::SetBuiltInDefaults() {
    name.clear();
    altName.clear();
    SetScreenSystem("Vornsettes", 0);
    ApplyKindDefaults();
    SetCalibration(std::string());
    allowOtherCalibration = true;
    autoCalibration.clear();
    intParam3 = 0;
    intParam1 = 1;
    intParam2 = 1;
    // PostScript for 1 - (x*x + y*y): 1 at the centre of the cell, and 0.5 at x = y = 0.5.
    spotFunctionCode = "dup mul exch dup mul add 1 exch sub";
    isValid = true;
}

// A row for the colorant itself wins wherever it stands, even if its choice is empty; otherwise
// the "Default" choice is returned, or an empty text without one. With the built-in rows and kind
// 0, "Cyan" gives "Cyan" and "Orange" gives "Black".
std::string TPDF_ScreenDefinition::MappedColorant(const std::string& colorant) const {
    std::string remembered;
    for (const TPDF_ScreenColorant& c : colorants) {
        const std::string& choice = screenKind == 0 ? c.conventionalColorant : c.otherColorant;
        if (c.colorant == colorant) return choice;
        // Only remembered, not returned, because the colorant's own row may still follow.
        if (c.colorant == "Default" && remembered.empty()) remembered = choice;
    }
    return remembered;
}

// Replaces a definition of the same name. A new name can shift indexes: adding "A" to a table
// holding only "B" moves "B" from 0 to 1, so indexes should not be kept across this call.
void TPDF_AddScreenDefinition(const TPDF_ScreenDefinition& definition) {
    Screens().definitions[definition.name] = definition;
    Screens().order.clear();
}

void TPDF_RemoveScreenDefinition(const std::string& name) {
    Screens().definitions.erase(name);
    // The erased entry may still be in the pointer list, so the list must be emptied before the
    // next index lookup. Calibrations and screen systems are not touched.
    Screens().order.clear();
}

bool TPDF_HasScreenDefinition(const std::string& name) { return Screens().definitions.count(name) != 0; }

TPDF_ScreenDefinition TPDF_GetScreenDefinition(const std::string& name) {
    ScreenTable& r = Screens();
    const auto found = r.definitions.find(name);
    if (found != r.definitions.end()) return found->second;
    // The lookup is about to add an entry, which counts in TPDF_ScreenDefinitionCount and may
    // shift later indexes. Its own name member stays empty, although it is stored under the
    // requested key.
    r.order.clear();
    return r.definitions[name];
}

std::int32_t TPDF_ScreenDefinitionCount() { return static_cast<std::int32_t>(Screens().definitions.size()); }

TPDF_ScreenDefinition TPDF_GetScreenDefinitionAt(std::int32_t index) {
    const auto& order = IndexOrder();
    if (index < 0 || static_cast<std::size_t>(index) >= order.size()) return TPDF_ScreenDefinition();
    // Returned as a copy, so a caller may alter it, as TPDF_BuildScreenHalftone does with the
    // calibration.
    return *order[static_cast<std::size_t>(index)];
}

std::string TPDF_ScreenDefinitionNameAt(std::int32_t index) { return TPDF_GetScreenDefinitionAt(index).name; }

std::int32_t TPDF_ScreenDefinitionIndex(const std::string& name) {
    std::int32_t i = 0;
    for (const auto& entry : Screens().definitions) {
        // Compares the stored name, not the map key. An entry created by looking up an unknown
        // name is therefore counted as a position but not found under that name.
        if (entry.second.name == name) return i;
        ++i;
    }
    return -1;
}

// Also ends the life of lists handed out by TPDF_GetSystemColorants; references to them must not
// be used afterwards.
void TPDF_ClearScreenRegistry() {
    ScreenTable& r = Screens();
    r.calibrations.clear();
    r.definitions.clear();
    r.order.clear();
    r.systems.clear();
}

// Appending keeps existing indexes stable. A repeated name is stored again, but
// TPDF_ScreenCalibrationIndex finds its first position.
void TPDF_AddScreenCalibration(const std::string& name) { Screens().calibrations.push_back(name); }

std::string TPDF_ScreenCalibrationAt(std::int32_t index) {
    const auto& list = Screens().calibrations;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return std::string();
    return list[static_cast<std::size_t>(index)];
}

std::int32_t TPDF_ScreenCalibrationIndex(const std::string& name) {
    const auto& list = Screens().calibrations;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i] == name) return static_cast<std::int32_t>(i);
    return -1;
}

std::int32_t TPDF_ScreenCalibrationCount() { return static_cast<std::int32_t>(Screens().calibrations.size()); }

// Keeps Cyan, Magenta, Yellow and Black in that order at the front, with other colorants behind
// them in order of arrival. A colorant already listed keeps its old angle.
void TPDF_AddSystemColorant(const std::string& screenSystem, const std::string& colorant, double angle) {
    std::vector<TPDF_SystemColorant>& list = Screens().systems[screenSystem];
    if (PositionOf(list, colorant) >= 0) return;
    const TPDF_SystemColorant entry{colorant, angle};
    const bool c = colorant == "Cyan", m = colorant == "Magenta", y = colorant == "Yellow", k = colorant == "Black";
    if (!(c || m || y || k)) {
        list.push_back(entry);
        return;
    }
    // Counts the process colorants that belong before the new one. With Yellow and Orange listed,
    // Black goes to 1; Cyan added later goes to 0 and moves the rest up. Positions taken earlier
    // then no longer fit, so fill a system before using them.
    std::size_t at = 0;
    if (!c && PositionOf(list, "Cyan") >= 0) ++at;
    if (!c && !m && PositionOf(list, "Magenta") >= 0) ++at;
    if (!c && !m && !y && PositionOf(list, "Yellow") >= 0) ++at;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), entry);
}

// Unlike SystemListOf, a lookup here does not add the system to the table.
const std::vector<TPDF_SystemColorant>& TPDF_GetSystemColorants(const std::string& screenSystem) {
    static const std::vector<TPDF_SystemColorant> empty;
    const auto found = Screens().systems.find(screenSystem);
    return found == Screens().systems.end() ? empty : found->second;
}

std::int32_t TPDF_SystemColorantIndex(std::int32_t registryIndex, const std::string& colorant) {
    return PositionOf(SystemListOf(TPDF_GetScreenDefinitionAt(registryIndex)), colorant);
}

std::int32_t TPDF_ColorantScreenIndex(std::int32_t registryIndex, const std::string& colorant) {
    const TPDF_ScreenDefinition d = TPDF_GetScreenDefinitionAt(registryIndex);
    // For kind 2 the result is a position in the definition's own colorants, not in the
    // screen-system list that TPDF_SystemColorantAngle reads.
    if (d.screenKind == 2) {
        for (std::size_t i = 0; i < d.colorants.size(); ++i)
            if (d.colorants[i].colorant == colorant) return static_cast<std::int32_t>(i);
        return -1;
    }
    return TPDF_SystemColorantIndex(registryIndex, colorant);
}

double TPDF_SystemColorantAngle(std::int32_t registryIndex, std::int32_t position) {
    const std::vector<TPDF_SystemColorant>& list = SystemListOf(TPDF_GetScreenDefinitionAt(registryIndex));
    // 0.0 is also a proper angle, so the result alone does not show that the position was out of
    // range.
    if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return 0.0;
    return list[static_cast<std::size_t>(position)].angle;
}

// Returns one position per colorant, in the given order. With the built-in rows, kind 0 and a
// system of Cyan, Magenta, Yellow, Black, the colorants "Cyan" and "Orange" give 0 and 3.
std::vector<std::int32_t> TPDF_ColorantScreenIndices(std::int32_t registryIndex,
                                                     const std::vector<std::string>& colorants) {
    const TPDF_ScreenDefinition d = TPDF_GetScreenDefinitionAt(registryIndex);
    const std::vector<TPDF_SystemColorant>& list = SystemListOf(d);
    const std::int32_t def = PositionOf(list, d.MappedColorant("Default"));
    std::vector<std::int32_t> result;
    for (const std::string& colorant : colorants) {
        const std::int32_t p = PositionOf(list, d.MappedColorant(colorant));
        // MappedColorant already covers colorants without a row; this covers a mapped colorant
        // that the system does not list. The result is still -1 if the default is not listed
        // either.
        result.push_back(p == -1 ? def : p);
    }
    return result;
}

// Must be applied once only, since some results are also keys: "Round-Square" gives "Round", but
// "Round" gives "SimpleDot". The match is exact and case-sensitive, and unknown shapes give
// "Round".
std::string TPDF_SpotFunctionForDotShape(const std::string& dotShape) {
    static const std::map<std::string, std::string> table = {
        {"Round-Square", "Round"},
        {"RoundSquare", "Round"},
        {"Euclidean", "Round"},
        {"RoundSquare(Euclidean)", "Round"},
        {"Round-Square(Euclidean)", "Round"},
        {"Tembrill", "Round"},
        {"Tembrill-2", "Round"},
        {"Diamond", "Round"},
        {"Megadot", "Round"},
        {"Smooth Elliptical", "Round"},
        {"Ellipse", "Ellipse"},
        {"Elliptical", "Ellipse"},
        {"EllipticalP", "Ellipse"},
        {"Round", "SimpleDot"},
        {"Square", "Square"},
        {"Checker", "Square"},
        {"Line", "Line"},
        {"Diamond-AM", "Diamond"},
        {"EllipseA", "EllipseA"},
        {"InvertedEllipseA", "InvertedEllipseA"},
        {"EllipseB", "EllipseB"},
        {"EllipseC", "EllipseC"},
        {"InvertedEllipseC", "InvertedEllipseC"},
        {"LineX", "LineX"},
        {"LineY", "LineY"},
        {"Cross", "Cross"},
        {"Rhomboid", "Rhomboid"},
        {"DoubleDot", "DoubleDot"},
        {"InvertedDoubleDot", "InvertedDoubleDot"},
        {"InvertedRound", "InvertedSimpleDot"},
        {"CosineDot", "CosineDot"},
        {"Double", "Double"},
        {"InvertedDouble", "InvertedDouble"},
    };
    const auto found = table.find(dotShape);
    return found == table.end() ? "Round" : found->second;
}
