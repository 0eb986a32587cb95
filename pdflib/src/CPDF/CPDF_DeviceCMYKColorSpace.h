/*
 * Presents a fixed four-component device space through the virtual interface of
 * CPDF_ColorSpaceCore, which holds the wrapped object.
 */
#pragma once
// The DeviceCMYK colour space: the family name /DeviceCMYK or [/DeviceCMYK].
#include "CPDF/CPDF_ColorSpaceCore.h"

class CPDF_DeviceCMYKColorSpace : public CPDF_ColorSpaceCore {
public:
    // The name /DeviceCMYK in the scratch document.
    CPDF_DeviceCMYKColorSpace();
    // This constructor adds no check of its own on the form of obj; ValidateSpace is the separate
    // test for that.
    explicit CPDF_DeviceCMYKColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_DeviceCMYKColorSpace(const CPDF_DeviceCMYKColorSpace& other) = default;
    ~CPDF_DeviceCMYKColorSpace() override = default;

    int NumComponents() const override { return 4; }
    CPDF_Color DefaultColor() const override;
    std::string Name() const override { return "DeviceCMYK"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool HasColorantConversion() const override { return true; }
    std::vector<std::string> ConversionColorants() const override;
    CPDF_Color ConvertToColorants(const CPDF_Color& color) const override;
    // Tests the obj passed in, not the object this instance wraps. The static form needs no
    // instance.
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);
};
