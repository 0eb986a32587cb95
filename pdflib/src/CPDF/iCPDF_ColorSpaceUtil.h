#pragma once
// Small helpers shared by the colour-space families.
#include <ostream>
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectType.h"

class CPDF_ValidationStream;

// The type code of an object; an object without back end counts as Null.
inline int iCPDF_TypeOf(const GLOB_Object& obj) { return obj.IsNullHandle() ? GLOB_TypeNull : obj.GetType(); }
inline const char* iCPDF_TypeNameOf(const GLOB_Object& obj) { return GLOB_Object::TypeName(iCPDF_TypeOf(obj)); }
inline bool iCPDF_IsNumber(const GLOB_Object& obj) {
    int t = iCPDF_TypeOf(obj);
    return t == GLOB_TypeInteger || t == GLOB_TypeReal;
}
inline double iCPDF_NumberOf(const GLOB_Object& obj) {
    return iCPDF_TypeOf(obj) == GLOB_TypeInteger ? static_cast<double>(obj.GetInteger()) : obj.GetReal();
}
inline bool iCPDF_IsDictOrStream(const GLOB_Object& obj) {
    int t = iCPDF_TypeOf(obj);
    return t == GLOB_TypeDict || t == GLOB_TypeStream;
}
inline bool iCPDF_IsName(const GLOB_Object& obj, const char* name) {
    return iCPDF_TypeOf(obj) == GLOB_TypeName && obj.GetName() == name;
}

// Writes the readable form of an object.
struct iCPDF_DumpOf {
    const GLOB_Object& obj;
};
inline std::ostream& operator<<(std::ostream& os, const iCPDF_DumpOf& d) {
    if (d.obj.IsNullHandle())
        os << "null";
    else
        d.obj.Dump(os);
    return os;
}

// Writes an exception in its printed form.
struct iCPDF_PrintOf {
    const GLIB_Exception& e;
};
inline std::ostream& operator<<(std::ostream& os, const iCPDF_PrintOf& p) {
    p.e.Print(os);
    return os;
}

// The document of an object, or the scratch document when it has none.
GLOB_Doc iCPDF_DocOf(const GLOB_Object& obj);
// value ready to be stored in a container of doc: copied into doc when it
// lives in another document.
GLOB_Object iCPDF_OwnedBy(const GLOB_Doc& doc, const GLOB_Object& value);

// Families that may stand as the alternate of a Separation or DeviceN space:
// DeviceCMYK, DeviceGray, DeviceRGB, ICCBased, CalGray, CalRGB and Lab.
inline bool iCPDF_IsAllowedAlternate(int type) { return (type >= 0 && type <= 2) || type == 5 || (type >= 7 && type <= 9); }

// Checked reads of the parts of a colour-space object. A colour space taken
// from a file is built without validation; a part that is missing or of the
// wrong type is reported as an invalid colour space (1128003) naming the
// family, instead of reaching the object layer as a misuse.
GLOB_Object iCPDF_PartAt(const GLOB_Object& array, int index, const char* family);
GLOB_Object iCPDF_PartAt(const GLOB_Object& array, int index, const char* family, int type);
std::string iCPDF_NameAt(const GLOB_Object& array, int index, const char* family);
int iCPDF_IntegerAt(const GLOB_Object& array, int index, const char* family);
double iCPDF_NumberAt(const GLOB_Object& array, int index, const char* family);

// Checks the head of a Separation, DeviceN or Indexed array: an array of
// minLength to maxLength entries (at most two lengths) whose entry 0 is the
// family name. A fault is written to vs and gives false.
bool iCPDF_ValidateArrayHead(const GLOB_Object& obj, const char* family, int minLength, int maxLength,
                             CPDF_ValidationStream& vs);
