#pragma once
// The DeviceRGB colour space: the family name /DeviceRGB or [/DeviceRGB].
#include "CPDF/CPDF_ColorSpaceCore.h"

class CPDF_DeviceRGBColorSpace : public CPDF_ColorSpaceCore {
public:
    // The name /DeviceRGB in the scratch document.
    CPDF_DeviceRGBColorSpace();
    explicit CPDF_DeviceRGBColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_DeviceRGBColorSpace(const CPDF_DeviceRGBColorSpace& other) = default;
    ~CPDF_DeviceRGBColorSpace() override = default;

    int NumComponents() const override { return 3; }
    CPDF_Color DefaultColor() const override;
    std::string Name() const override { return "DeviceRGB"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);
};
