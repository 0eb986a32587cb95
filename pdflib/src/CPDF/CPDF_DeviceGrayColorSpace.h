/*
 * Presents a fixed one-component space that can also be expressed as a tint of a named colorant.
 */
#pragma once
// The DeviceGray colour space: the family name /DeviceGray or [/DeviceGray].
#include "CPDF/CPDF_ColorSpaceCore.h"

class CPDF_DeviceGrayColorSpace : public CPDF_ColorSpaceCore {
public:
    // The name /DeviceGray in the scratch document.
    CPDF_DeviceGrayColorSpace();
    explicit CPDF_DeviceGrayColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_DeviceGrayColorSpace(const CPDF_DeviceGrayColorSpace& other) = default;
    ~CPDF_DeviceGrayColorSpace() override = default;

    int NumComponents() const override { return 1; }
    CPDF_Color DefaultColor() const override;
    std::string Name() const override { return "DeviceGray"; }
    std::ostream& Dump(std::ostream& os) const override;
    // Goes with the two methods below: ConversionColorants names the colorants, and
    // ConvertToColorants returns one tint for each name in the same order.
    bool HasColorantConversion() const override { return true; }
    std::vector<std::string> ConversionColorants() const override;
    CPDF_Color ConvertToColorants(const CPDF_Color& color) const override;
    // The result depends on obj alone; the object held by this instance is not looked at.
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);
};
