/*
 * Supplies the three-component RGB space with its default colour, its text dump and its
 * validation, the last through the helper shared by the device spaces.
 */
#include "CPDF/CPDF_DeviceRGBColorSpace.h"

#include "CPDF/iCPDF_DeviceSpaces.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
const CPDF_Color& DefaultRGB() {
    // Created once, on first use; DefaultColor returns it by value.
    static const CPDF_Color colour = [] { CPDF_Color c(3); return c; }();
    return colour;
}
}  // namespace

CPDF_DeviceRGBColorSpace::CPDF_DeviceRGBColorSpace()
    : CPDF_ColorSpaceCore(GLOB_ObjectFactory::GetScratchDoc().NewName("DeviceRGB")) {}

CPDF_Color CPDF_DeviceRGBColorSpace::DefaultColor() const { return DefaultRGB(); }

std::ostream& CPDF_DeviceRGBColorSpace::Dump(std::ostream& os) const { return os << "ColorSpace: " << Name(); }

bool CPDF_DeviceRGBColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    return iCPDF_ValidateDeviceSpace(obj, message, "DeviceRGB");
}
