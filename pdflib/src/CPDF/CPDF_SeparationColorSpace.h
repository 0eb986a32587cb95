#pragma once
// The Separation colour space [/Separation name alternate tintTransform]:
// one colorant with a tint from 0 to 1, shown through a tint transform in an
// alternate space.
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ColorSpaceCore.h"
#include "CPDF/CPDF_Function.h"

class CPDF_SeparationColorSpace : public CPDF_ColorSpaceCore {
public:
    explicit CPDF_SeparationColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    // A direct array in the document of the tint transform (or the scratch document).
    CPDF_SeparationColorSpace(const std::string& colorant, const CPDF_ColorSpace& alternate,
                              const GLOB_Object& tintTransform);
    CPDF_SeparationColorSpace(const GLOB_Doc& doc, const std::string& colorant, const CPDF_ColorSpace& alternate,
                              const GLOB_Object& tintTransform, bool indirect);
    // The tint transform maps t to t times the alternate colour.
    CPDF_SeparationColorSpace(const GLOB_Doc& doc, const std::string& colorant, const CPDF_ColorSpace& alternate,
                              const CPDF_Color& alternateColor, bool indirect);
    CPDF_SeparationColorSpace(const CPDF_SeparationColorSpace& other) = default;
    ~CPDF_SeparationColorSpace() override = default;

    int NumComponents() const override { return 1; }
    CPDF_Color DefaultColor() const override;
    bool GetColorants(std::vector<std::string>* out) const override;
    std::string Name() const override { return "Separation"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool HasColorantConversion() const override { return true; }
    std::vector<std::string> ConversionColorants() const override;
    CPDF_Color ConvertToColorants(const CPDF_Color& color) const override { return color; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

    std::string GetColorantName() const;
    void SetColorantName(const std::string& name);
    CPDF_ColorSpace GetAlternateSpace() const;
    void SetAlternateSpace(const CPDF_ColorSpace& space);
    CPDF_Function GetTintTransform() const;
    void SetTintTransform(const GLOB_Object& function);
    // The tint transform at component 0 of tint, in the alternate space.
    CPDF_Color GetAlternateColor(const CPDF_Color& tint) const;
    void GetAlternateAtFullTint(CPDF_ColorSpace& space, CPDF_Color& color) const;

private:
    void Build(GLOB_Doc doc, const std::string& colorant, const CPDF_ColorSpace& alternate,
               const GLOB_Object& tintTransform, bool indirect);
};
