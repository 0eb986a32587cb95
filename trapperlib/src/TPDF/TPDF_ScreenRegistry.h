#pragma once
// The process-wide table of the screens the screening code can name: screen
// definitions kept by name (a registry index is a position in ascending
// byte order of the names), calibration names in insertion order, and per
// screen system its ordered colorants with their screen angles. It starts
// empty; callers fill it. Positions outside a container give an invalid
// definition, an empty text or angle 0 instead of reading past its end.
#include <cstdint>
#include <string>
#include <vector>

struct TPDF_ScreenColorant {
    std::string colorant;
    std::string conventionalColorant;
    std::string otherColorant;
    double angle = 0.0;
};

struct TPDF_SystemColorant {
    std::string colorant;
    double angle = 0.0;
};

class TPDF_ScreenDefinition {
public:
    TPDF_ScreenDefinition() = default;
    TPDF_ScreenDefinition(const std::string& name, const std::string& altName, const std::string& screenSystem,
                          std::int32_t screenKind, const std::string& variant, double frequency, double resolutionX,
                          double resolutionY, const std::string& calibration, bool allowOtherCalibration,
                          const std::string& autoCalibration, bool optionFlag,
                          const std::vector<TPDF_ScreenColorant>& colorants, std::int32_t intParam1,
                          std::int32_t intParam2, std::int32_t intParam3, std::int32_t intParam4,
                          std::int32_t intParam5, std::int32_t intParam6, std::int32_t intParam7, double realParam,
                          std::int32_t intParam8, const std::string& dotShape, const std::string& spotFunctionName,
                          const std::string& spotFunctionCode);

    std::string GetName() const { return name; }
    std::string GetScreenSystem() const { return screenSystem; }
    std::string GetVariant() const { return variant; }
    double GetFrequency() const { return frequency; }
    std::string GetCalibration() const { return calibration; }
    std::string GetAutoCalibration() const { return autoCalibration; }
    std::string GetDotShape() const { return dotShape; }
    std::string GetSpotFunctionName() const { return spotFunctionName; }

    void SetScreenSystem(const std::string& system, std::int32_t kind);
    void SetCalibration(const std::string& name);
    void SetDefaultResolution();
    void ApplyKindDefaults();
    void SetBuiltInDefaults();
    // The screen-system colorant the colorant is screened with.
    std::string MappedColorant(const std::string& colorant) const;

    bool isValid = false;
    std::string name;
    std::string altName;
    std::string screenSystem;
    std::int32_t screenKind = -1;
    std::string variant;
    double frequency = 0.0;
    double resolutionX = 0.0;
    double resolutionY = 0.0;
    std::string calibration;
    bool allowOtherCalibration = false;
    std::string autoCalibration;
    bool optionFlag = false;
    std::vector<TPDF_ScreenColorant> colorants;
    std::int32_t intParam1 = 0;
    std::int32_t intParam2 = 0;
    std::int32_t intParam3 = 0;
    std::int32_t intParam4 = 0;
    std::int32_t intParam5 = 0;
    std::int32_t intParam6 = 0;
    std::int32_t intParam7 = 0;
    double realParam = 0.0;
    std::int32_t intParam8 = 0;
    std::string dotShape;
    std::string spotFunctionName;
    std::string spotFunctionCode;
};

void TPDF_AddScreenDefinition(const TPDF_ScreenDefinition& definition);
void TPDF_RemoveScreenDefinition(const std::string& name);
bool TPDF_HasScreenDefinition(const std::string& name);
// A name not registered stores (and returns) an invalid definition.
TPDF_ScreenDefinition TPDF_GetScreenDefinition(const std::string& name);
std::int32_t TPDF_ScreenDefinitionCount();
TPDF_ScreenDefinition TPDF_GetScreenDefinitionAt(std::int32_t index);
std::string TPDF_ScreenDefinitionNameAt(std::int32_t index);
std::int32_t TPDF_ScreenDefinitionIndex(const std::string& name);
void TPDF_ClearScreenRegistry();

void TPDF_AddScreenCalibration(const std::string& name);
std::string TPDF_ScreenCalibrationAt(std::int32_t index);
std::int32_t TPDF_ScreenCalibrationIndex(const std::string& name);
std::int32_t TPDF_ScreenCalibrationCount();

void TPDF_AddSystemColorant(const std::string& screenSystem, const std::string& colorant, double angle);
// The system's list; an empty list for a system not listed.
const std::vector<TPDF_SystemColorant>& TPDF_GetSystemColorants(const std::string& screenSystem);
std::int32_t TPDF_SystemColorantIndex(std::int32_t registryIndex, const std::string& colorant);
std::int32_t TPDF_ColorantScreenIndex(std::int32_t registryIndex, const std::string& colorant);
double TPDF_SystemColorantAngle(std::int32_t registryIndex, std::int32_t position);
std::vector<std::int32_t> TPDF_ColorantScreenIndices(std::int32_t registryIndex,
                                                     const std::vector<std::string>& colorants);
std::string TPDF_SpotFunctionForDotShape(const std::string& dotShape);
