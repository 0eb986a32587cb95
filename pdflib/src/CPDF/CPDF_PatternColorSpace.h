#pragma once
// The Pattern colour space: /Pattern (coloured patterns) or [/Pattern base]
// (uncoloured patterns painted in the base space).
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ColorSpaceCore.h"

class CPDF_PatternColorSpace : public CPDF_ColorSpaceCore {
public:
    // The name /Pattern in the scratch document.
    CPDF_PatternColorSpace();
    // [/Pattern base] in the scratch document.
    explicit CPDF_PatternColorSpace(const CPDF_ColorSpace& base);
    explicit CPDF_PatternColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_PatternColorSpace(const CPDF_PatternColorSpace& other) = default;
    ~CPDF_PatternColorSpace() override = default;

    void SetBaseSpace(const CPDF_ColorSpace& base);

    int NumComponents() const override;
    CPDF_Color DefaultColor() const override;
    bool GetBaseSpace(CPDF_ColorSpace* out) const override;
    using CPDF_ColorSpaceCore::GetBaseSpace;
    std::string Name() const override { return "Pattern"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool HasColorantConversion() const override { return true; }
    std::vector<std::string> ConversionColorants() const override;
    CPDF_Color ConvertToColorants(const CPDF_Color& color) const override;
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

private:
    bool HasBase() const;
};
