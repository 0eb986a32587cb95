/*
 * Finds or adjusts the document an object belongs to and reads colour-space arrays entry by entry.
 * The typed readers all go through the plain iCPDF_PartAt, so each of them checks the array and
 * the bounds before the type of the entry. Those readers throw, while iCPDF_ValidateArrayHead
 * writes the first fault it finds to a stream and returns false.
 */
#include "CPDF/iCPDF_ColorSpaceUtil.h"

#include "CPDF/CPDF_ValidationStream.h"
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
    // The same back end on both sides means that the value already lives in doc, so it is returned
    // uncopied.
    if (value.GetImpl() == doc.GetImpl()) return value;
    GLOB_Doc d = doc;
    return d.Copy(value, 1);
}

GLOB_Object iCPDF_PartAt(const GLOB_Object& array, int index, const char* family) {
    // The type is tested first, so Length is asked only of an array. With four entries, index 3 is
    // the last one allowed.
    if (iCPDF_TypeOf(array) != GLOB_TypeArray || index < 0 || index >= array.Length())
        GLIB_THROW(CPDF_Exception, 1128003, family << " colorspace has no entry " << index << ": " << iCPDF_DumpOf{array});
    return array.GetAt(index);
}

GLOB_Object iCPDF_PartAt(const GLOB_Object& array, int index, const char* family, int type) {
    GLOB_Object part = iCPDF_PartAt(array, index, family);
    if (iCPDF_TypeOf(part) != type)
        GLIB_THROW(CPDF_Exception, 1128003,
                   family << " colorspace entry " << index << " must be of type " << GLOB_Object::TypeName(type)
                          << ", found " << iCPDF_TypeNameOf(part));
    return part;
}

std::string iCPDF_NameAt(const GLOB_Object& array, int index, const char* family) {
    return iCPDF_PartAt(array, index, family, GLOB_TypeName).GetName();
}

int iCPDF_IntegerAt(const GLOB_Object& array, int index, const char* family) {
    return iCPDF_PartAt(array, index, family, GLOB_TypeInteger).GetInteger();
}

double iCPDF_NumberAt(const GLOB_Object& array, int index, const char* family) {
    GLOB_Object part = iCPDF_PartAt(array, index, family);
    if (!iCPDF_IsNumber(part))
        GLIB_THROW(CPDF_Exception, 1128003,
                   family << " colorspace entry " << index << " must be a number, found " << iCPDF_TypeNameOf(part));
    return iCPDF_NumberOf(part);
}

bool iCPDF_ValidateArrayHead(const GLOB_Object& obj, const char* family, int minLength, int maxLength,
                             CPDF_ValidationStream& vs) {
    const std::string f(family);
    if (iCPDF_TypeOf(obj) != GLOB_TypeArray) {
        vs << f << " colorspace must be type Array, found " << iCPDF_TypeNameOf(obj);
        return false;
    }
    int n = obj.Length();
    // Only the two given lengths pass, not those between them: with 4 and 6, a length of 5 is a
    // fault.
    if (n != minLength && n != maxLength) {
        std::ostream& os = vs << f;
        os << " colorspace array length must be " << minLength;
        if (maxLength != minLength) os << " or " << maxLength;
        os << ", found " << n;
        return false;
    }
    // Entry 0 exists here only if both lengths are at least 1, which callers must ensure.
    GLOB_Object e0 = obj.GetAt(0);
    if (!iCPDF_IsName(e0, family)) {
        vs << f << " colorspace array entry 0 must be '" << f << "', found " << iCPDF_DumpOf{e0};
        return false;
    }
    return true;
}
