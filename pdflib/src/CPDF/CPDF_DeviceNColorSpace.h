#pragma once
// The DeviceN colour space [/DeviceN names alternate tintTransform attributes]:
// several named colorants at once, shown through a tint transform in an
// alternate space.
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ColorSpaceCore.h"
#include "CPDF/CPDF_Function.h"

class CPDF_DeviceNColorSpace : public CPDF_ColorSpaceCore {
public:
    explicit CPDF_DeviceNColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    // The tint transform is a 16-bit sampled function mixing the colours of
    // the colorants (one colour of the alternate space per colorant).
    CPDF_DeviceNColorSpace(const GLOB_Doc& doc, const std::vector<std::string>& colorants,
                           const CPDF_ColorSpace& alternate, const std::vector<CPDF_Color>& colorantColors,
                           bool indirect);
    CPDF_DeviceNColorSpace(const GLOB_Doc& doc, const std::vector<std::string>& colorants,
                           const CPDF_ColorSpace& alternate, const GLOB_Object& tintTransform, bool indirect);
    // A direct array in the scratch document.
    CPDF_DeviceNColorSpace(const std::vector<std::string>& colorants, const CPDF_ColorSpace& alternate,
                           const GLOB_Object& tintTransform);
    CPDF_DeviceNColorSpace(const CPDF_DeviceNColorSpace& other) = default;
    ~CPDF_DeviceNColorSpace() override = default;

    int NumComponents() const override;
    CPDF_Color DefaultColor() const override;
    bool GetColorants(std::vector<std::string>* out) const override;
    std::string Name() const override { return "DeviceN"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool HasColorantConversion() const override { return true; }
    std::vector<std::string> ConversionColorants() const override;
    CPDF_Color ConvertToColorants(const CPDF_Color& color) const override { return color; }
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

    CPDF_ColorSpace GetAlternateSpace() const;
    void SetColorants(const std::vector<std::string>& names);
    void SetAlternateSpace(const CPDF_ColorSpace& space);
    void SetTintTransform(const GLOB_Object& function);
    CPDF_Function GetTintTransform() const;
    // The tint transform at all components of color, in the alternate space.
    CPDF_Color GetAlternateColor(const CPDF_Color& color) const;
    bool GetAttributesEntry(const std::string& key, GLOB_Object* out) const;
    bool HasColorantSeparation(const std::string& name) const;
    bool HasMatchingColorantSeparation(const std::string& name) const;
    // The look of colorant i alone.
    void GetColorantAlternate(int index, CPDF_ColorSpace& space, CPDF_Color& color, bool useAttributes) const;
    // Nothing happens for None, All and names that are not colorants of the space.
    void GetColorantAlternate(const std::string& name, CPDF_Color& color, bool useAttributes,
                              CPDF_ColorSpace* space = nullptr) const;

private:
    void Build(GLOB_Doc doc, const std::vector<std::string>& colorants, const CPDF_ColorSpace& alternate,
               const GLOB_Object& tintTransform, bool indirect);
    bool ColorantSeparation(const std::string& name, CPDF_ColorSpace& separation) const;
};
