#pragma once
// Small helpers shared by the optional-content and annotation views: type
// names for messages, read and write errors with code 1128015, array puts
// that copy values of another back end, and the document a new object goes
// into (the scratch document when none is given).
#include <string>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

inline const char* iCPDF_TypeName(const GLOB_Object& obj) { return GLOB_Object::TypeName(obj.GetType()); }

inline bool iCPDF_IsDict(const GLOB_Object& obj) { return obj.GetType() == GLOB_TypeDict; }
inline bool iCPDF_IsArray(const GLOB_Object& obj) { return obj.GetType() == GLOB_TypeArray; }
inline bool iCPDF_IsName(const GLOB_Object& obj) { return obj.GetType() == GLOB_TypeName; }
inline bool iCPDF_IsString(const GLOB_Object& obj) { return obj.GetType() == GLOB_TypeString; }

// The document given, or the object layer's scratch document when it is none.
GLOB_Doc iCPDF_DocOrScratch(const GLOB_Doc& doc);

// Puts the value at the index, copied into the array's back end first when
// it lives in another one.
void iCPDF_PutAt(GLOB_Object& array, int index, const GLOB_Object& value);

// The value of the key, or a null object when the dictionary lacks it.
GLOB_Object iCPDF_Get(const GLOB_Object& dict, const std::string& key);

// The printed form of an object (the object layer's dump).
std::string iCPDF_Printed(const GLOB_Object& obj);

#define iCPDF_READ_ERROR(context, key, rest) \
    GLIB_THROW(CPDF_Exception, 1128015, "Error reading from key " << context << "->" << key << rest)
