/*
 * Declares a one-component colour space that reads and edits the PDF object kept by its base
 * class. The handle CPDF_ColorSpace builds it from such an object or copies it, then reaches it
 * through the virtual methods; the point, gamma and XYZ methods need the concrete type.
 */
#pragma once
// The CalGray colour space [/CalGray << /WhitePoint ... /BlackPoint ... /Gamma g >>].
#include "CPDF/CPDF_ColorSpaceCore.h"

class CPDF_CalGrayColorSpace : public CPDF_ColorSpaceCore {
public:
    // Only /WhitePoint [1.0 1.0 1.0], in the scratch document.
    CPDF_CalGrayColorSpace();
    explicit CPDF_CalGrayColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_CalGrayColorSpace(const CPDF_CalGrayColorSpace& other) = default;
    ~CPDF_CalGrayColorSpace() override = default;

    int NumComponents() const override { return 1; }
    // The argument is a component count, not a value, so this is one component at 0.
    CPDF_Color DefaultColor() const override { return CPDF_Color(1); }
    std::string Name() const override { return "CalGray"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool HasColorantConversion() const override { return true; }
    std::vector<std::string> ConversionColorants() const override;
    // One Black tint: 1 - gray, as for DeviceGray.
    CPDF_Color ConvertToColorants(const CPDF_Color& color) const override;
    // Checks the object passed in, not this space's own one; the static form needs no built core.
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

    CPDF_Color GetWhitePoint() const;
    CPDF_Color GetBlackPoint() const;
    void SetWhitePoint(const CPDF_Color& color);
    void SetBlackPoint(const CPDF_Color& color);
    double GetGamma() const;
    void SetGamma(double gamma);
    CPDF_Color ToXYZ(const CPDF_Color& color) const;
};
