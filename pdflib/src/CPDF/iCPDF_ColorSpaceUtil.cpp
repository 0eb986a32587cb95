#include "CPDF/iCPDF_ColorSpaceUtil.h"

#include "GLOB/GLOB_ObjectFactory.h"

GLOB_Doc iCPDF_DocOf(const GLOB_Object& obj) {
    if (!obj.IsNullHandle()) {
        GLOB_Doc doc = obj.GetDoc();
        if (doc.IsValid()) return doc;
    }
    return GLOB_ObjectFactory::GetScratchDoc();
}

GLOB_Object iCPDF_OwnedBy(const GLOB_Doc& doc, const GLOB_Object& value) {
    if (value.IsNullHandle()) {
        GLOB_Doc d = doc;
        return d.NewNull();
    }
    if (value.GetImpl() == doc.GetImpl()) return value;
    GLOB_Doc d = doc;
    return d.Copy(value, 1);
}
