/*
 * Finds the dictionary to look entries up in; an object that is not a stream comes back as it is.
 */
#include "CPDF/CPDF_HalftoneCore.h"

#include "CPDF/iCPDF_ColorSpaceUtil.h"

CPDF_HalftoneCore::~CPDF_HalftoneCore() = default;

GLOB_Object CPDF_HalftoneCore::EntriesOf(const GLOB_Object& obj) {
    return iCPDF_TypeOf(obj) == GLOB_TypeStream ? obj.GetStreamDict() : obj;
}
