/*
 * Supplies what is particular to DeviceCMYK on top of the colour space core: its name object,
 * default colour, validation and colorants. Colours already carry the four inks, so conversion
 * returns them unchanged.
 */
#include "CPDF/CPDF_DeviceCMYKColorSpace.h"

#include "CPDF/iCPDF_DeviceSpaces.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {
const CPDF_Color& DefaultColour() {
    // Component 3 is black, following the order in ConversionColorants. The colour is built once,
    // on first use, and DefaultColor returns it by value.
    static const CPDF_Color colour = [] { CPDF_Color c(4); c.SetComponent(3, 1.0); return c; }();
    return colour;
}
}  // namespace

CPDF_DeviceCMYKColorSpace::CPDF_DeviceCMYKColorSpace()
    : CPDF_ColorSpaceCore(GLOB_ObjectFactory::GetScratchDoc().NewName("DeviceCMYK")) {}

CPDF_Color CPDF_DeviceCMYKColorSpace::DefaultColor() const { return DefaultColour(); }

std::ostream& CPDF_DeviceCMYKColorSpace::Dump(std::ostream& os) const { return os << "ColorSpace: " << Name(); }

bool CPDF_DeviceCMYKColorSpace::ValidateSpace(const GLOB_Object& obj, std::string& message) {
    return iCPDF_ValidateDeviceSpace(obj, message, "DeviceCMYK");
}

std::vector<std::string> CPDF_DeviceCMYKColorSpace::ConversionColorants() const {
    static const std::vector<std::string> names{"Cyan", "Magenta", "Yellow", "Black"};
    return names;
}

CPDF_Color CPDF_DeviceCMYKColorSpace::ConvertToColorants(const CPDF_Color& color) const { return color; }
