#pragma once
// One ink of the output device as trapping sees it: its name ("CN"), how it
// behaves where it overlaps other inks ("CT"), how dark it prints ("ND") and
// a recipe that says what it looks like in an ordinary colour space
// ("Alternate" and "VORN_Recipe"). A view over one dictionary; copies share
// it. Readers return defaults for missing keys; a key of the wrong type makes
// its reader throw the object layer's 1151007.
#include <ostream>
#include <string>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

// Process neutral densities of an ink standard (TPDF_InkStandard), Cyan,
// Magenta, Yellow, Black; any standard but Euro and Toyo gives Swop.
double TPDF_ProcessNeutralDensity(int inkStandard, int processIndex);
CPDF_Color TPDF_ProcessNeutralDensities(int inkStandard);
// The neutral density of CMYK tints printed with inks of the given process
// densities: the sum of -1.7 log10(1 - t (1 - 10^(-0.6 D))).
double TPDF_NeutralDensityOf(const CPDF_Color& processDensities, const CPDF_Color& cmyk);

class TPDF_DeviceColorant {
public:
    // A new indirect dictionary describing Black (Swop density, Normal,
    // DeviceCMYK 0 0 0 1), in doc or in the scratch document.
    explicit TPDF_DeviceColorant(GLOB_Doc* doc = nullptr);
    // A new direct dictionary with the given values.
    TPDF_DeviceColorant(const std::string& name, double neutralDensity, int colorantType,
                        const CPDF_ColorSpace& recipeSpace, const CPDF_Color& recipeTints, GLOB_Doc* doc = nullptr);
    explicit TPDF_DeviceColorant(const GLOB_Object& dict) : m_dict(dict) {}

    GLOB_Object GetObject() const { return m_dict; }

    std::string GetName() const;
    void SetName(const std::string& name);
    double GetNeutralDensity() const;
    void SetNeutralDensity(double density);
    // An unknown name is traced as a warning and read as Normal.
    int GetType() const;
    // Codes outside 0 to 3 write the empty name.
    void SetType(int colorantType);
    CPDF_ColorSpace GetRecipeColorSpace() const;
    CPDF_Color GetRecipeTints() const;
    void SetRecipe(const CPDF_ColorSpace& space, const CPDF_Color& tints);
    // The recipe as DeviceCMYK, with the default black generation and
    // undercolour removal.
    CPDF_Color GetCMYK() const;

    // One line per problem into message; true when there was none.
    static bool Validate(const GLOB_Object& object, std::string& message);
    std::ostream& Dump(std::ostream& os) const;

private:
    GLOB_Object m_dict;
};

std::ostream& operator<<(std::ostream& os, const TPDF_DeviceColorant& colorant);
