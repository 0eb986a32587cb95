/*
 * Lets callers pass a missing document, a null handle or an object of the wrong type without
 * checking first.
 */
#include "CPDF/iCPDF_OCUtil.h"

#include "GLOB/GLOB_ObjectFactory.h"

GLOB_Doc iCPDF_DocOrScratch(const GLOB_Doc& doc) {
    if (doc.GetImpl()) return doc;
    return GLOB_ObjectFactory::GetScratchDoc();
}

void iCPDF_PutAt(GLOB_Object& array, int index, const GLOB_Object& value) {
    // A null handle is stored as a null object of the array's own document; a value of the same
    // back end goes in uncopied.
    if (value.GetImpl() == array.GetImpl() || value.IsNullHandle()) {
        array.PutAt(index, value.IsNullHandle() ? array.GetDoc().NewNull() : value);
        return;
    }
    GLOB_Doc doc = array.GetDoc();
    array.PutAt(index, doc.Copy(value, 1));
}

GLOB_Object iCPDF_Get(const GLOB_Object& dict, const std::string& key) {
    GLOB_Object out;
    if (dict.GetType() == GLOB_TypeDict || dict.GetType() == GLOB_TypeStream) dict.Lookup(key, out);
    return out;
}

std::string iCPDF_Printed(const GLOB_Object& obj) {
    GLIB_OStringStream s;
    obj.Dump(s);
    return s.str();
}
