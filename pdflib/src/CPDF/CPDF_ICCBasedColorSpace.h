#pragma once
// The ICCBased colour space [/ICCBased stream]. The profile is not
// interpreted: the space counts components from /N and offers its alternate
// (or the device space of N components) for conversions.
#include <utility>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_ColorSpaceCore.h"
#include "GLOB/GLOB_StreamData.h"

class CPDF_ICCBasedColorSpace : public CPDF_ColorSpaceCore {
public:
    explicit CPDF_ICCBasedColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_ICCBasedColorSpace(const GLOB_Doc& doc, const GLOB_StreamData& profile, int n);
    CPDF_ICCBasedColorSpace(const CPDF_ICCBasedColorSpace& other) = default;
    ~CPDF_ICCBasedColorSpace() override = default;

    int NumComponents() const override;
    CPDF_Color DefaultColor() const override { return CPDF_Color(NumComponents()); }
    std::string Name() const override { return "ICCBased"; }
    std::ostream& Dump(std::ostream& os) const override;
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

    bool GetAlternate(CPDF_ColorSpace& out) const;
    CPDF_ColorSpace GetAlternateSpace() const;
    GLOB_StreamData GetStreamData() const;
    std::pair<double, double> GetRange(int i) const;

private:
    GLOB_Object StreamDict() const;
};
