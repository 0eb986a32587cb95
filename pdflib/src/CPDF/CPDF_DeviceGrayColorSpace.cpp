/*
 * Supplies the one-component gray space with its default colour, its text dump, its validation and
 * its conversion to a single Black tint.
 */
#include "CPDF/CPDF_DeviceGrayColorSpace.h"

#include "CPDF/iCPDF_DeviceSpaces.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
const CPDF_Color& DefaultGray() {
    // Built on the first call and shared by later ones; DefaultColor hands out a copy, so callers
    // cannot alter it.
    static const CPDF_Color colour = [] { CPDF_Color c(1); return c; }();
    return colour;
}
}  // namespace

CPDF_DeviceGrayColorSpace::CPDF_DeviceGrayColorSpace()
    : CPDF_ColorSpaceCore(GLOB_ObjectFactory::GetScratchDoc().NewName("DeviceGray")) {}

CPDF_Color CPDF_DeviceGrayColorSpace::DefaultColor() const { return DefaultGray(); }

std::ostream& CPDF_DeviceGrayColorSpace::Dump(std::ostream& os) const { return os << "ColorSpace: " << Name(); }

bool CPDF_DeviceGrayColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    return iCPDF_ValidateDeviceSpace(obj, message, "DeviceGray");
}

std::vector<std::string> CPDF_DeviceGrayColorSpace::ConversionColorants() const {
    static const std::vector<std::string> names{"Black"};
    return names;
}

CPDF_Color CPDF_DeviceGrayColorSpace::ConvertToColorants(const CPDF_Color& color) const {
    // Gray measures light and a tint measures ink, so the value is inverted: gray 0.25 gives Black
    // 0.75. Nothing is clamped here.
    CPDF_Color tint(1);
    // A colour without components reads as gray 0 (full black).
    tint.SetComponent(0, 1.0 - (color.NumComponents() > 0 ? color.GetComponent(0) : 0.0));
    return tint;
}
