/*
 * Checks that a device color space is given as its family name or as an array holding just that
 * name, and reports the reason for a refusal through the message.
 */
#include "CPDF/iCPDF_DeviceSpaces.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"

bool iCPDF_ValidateDeviceSpace(const GLOB_Object& obj, std::string& message, const char* family) {
    CPDF_ValidationStream vs(&message);
    int type = iCPDF_TypeOf(obj);
    if (type != GLOB_TypeName && type != GLOB_TypeArray) {
        vs << std::string(family) + " colorspace must be type Name or Array, found " << GLOB_Object::TypeName(type);
        return false;
    }
    GLOB_Object nameObj = obj;
    if (type == GLOB_TypeArray) {
        int n = obj.Length();
        if (n != 1) {
            vs << std::string(family) + " colorspace array must be of length 1, found array of length " << n;
            return false;
        }
        nameObj = obj.GetAt(0);
    }
    std::string name = iCPDF_TypeOf(nameObj) == GLOB_TypeName ? nameObj.GetName() : std::string();
    if (name != family) vs << std::string(family) + " colorspace name must be " << family << ", found " << name;
    // Success means that nothing was written to vs, which is why the name check above needs no
    // return.
    return vs.IsEmpty();
}
