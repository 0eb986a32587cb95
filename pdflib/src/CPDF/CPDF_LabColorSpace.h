/*
 * Presents a Lab colour space array as a three-component colour space, adding white point, black
 * point and range access and conversion to XYZ to the common base. The state lies in the PDF
 * object held by the base, and this class adds no fields of its own.
 */
#pragma once
// The Lab colour space [/Lab << /WhitePoint /BlackPoint /Range [amin amax bmin bmax] >>].
#include <utility>

#include "CPDF/CPDF_ColorSpaceCore.h"

class CPDF_LabColorSpace : public CPDF_ColorSpaceCore {
public:
    using Range = std::pair<double, double>;

    // Only /WhitePoint [1.0 1.0 1.0], in the scratch document.
    CPDF_LabColorSpace();
    explicit CPDF_LabColorSpace(const GLOB_Object& obj) : CPDF_ColorSpaceCore(obj) {}
    CPDF_LabColorSpace(const CPDF_LabColorSpace& other) = default;
    ~CPDF_LabColorSpace() override = default;

    int NumComponents() const override { return 3; }
    // [0, a* lower bound, b* lower bound].
    CPDF_Color DefaultColor() const override;
    std::string Name() const override { return "Lab"; }
    std::ostream& Dump(std::ostream& os) const override;
    // Forwards to the static form, which can check an object before any colour space is built from
    // it.
    bool Validate(const GLOB_Object& obj, std::string& message) const override { return ValidateSpace(obj, message); }
    static bool ValidateSpace(const GLOB_Object& obj, std::string& message);

    CPDF_Color GetWhitePoint() const;
    CPDF_Color GetBlackPoint() const;
    void SetWhitePoint(const CPDF_Color& color);
    void SetBlackPoint(const CPDF_Color& color);
    Range GetARange() const;
    Range GetBRange() const;
    void SetARange(const Range& range);
    void SetBRange(const Range& range);
    CPDF_Color ToXYZ(const CPDF_Color& color) const;

private:
    // The argument is the index of the lower bound in /Range: 0 for a*, 2 for b*.
    Range GetRange(int first) const;
    void SetRanges(const Range& a, const Range& b);
};
