/*
 * Declares a three-component colour space whose getters and setters work on the PDF object kept by
 * the base class, with ToXYZ applying gamma and matrix to a colour. ValidateSpace is static so
 * that CPDF_ColorSpace can test an object before any core exists.
 */
#pragma once
// The CalRGB colour space [/CalRGB << /WhitePoint /BlackPoint /Gamma [3] /Matrix [9] >>].
#include "CPDF/CPDF_ColorSpaceCore.h"

class CPDF_CalRGBColorSpace : public CPDF_ColorSpaceCore {
public:
    // Only /WhitePoint [1.0 1.0 1.0], in the scratch document.
    CPDF_CalRGBColorSpace();
    explicit CPDF_CalRGBColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_CalRGBColorSpace(const CPDF_CalRGBColorSpace& other) = default;
    ~CPDF_CalRGBColorSpace() override = default;

    int NumComponents() const override { return 3; }
    CPDF_Color DefaultColor() const override { return CPDF_Color(3); }
    // CPDF_ColorSpace looks up the type code by this string when it is given a core, so it must
    // match the handle's name table exactly.
    std::string Name() const override { return "CalRGB"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

    CPDF_Color GetWhitePoint() const;
    CPDF_Color GetBlackPoint() const;
    void SetWhitePoint(const CPDF_Color& color);
    void SetBlackPoint(const CPDF_Color& color);
    // The Gamma array object, else [1 1 1].
    GLOB_Object GetGamma() const;
    void SetGamma(const GLOB_Object& gamma);
    void GetMatrix(CPDF_Color rows[3]) const;
    void SetMatrix(const CPDF_Color rows[3]);
    CPDF_Color ToXYZ(const CPDF_Color& color) const;
};
