/*
 * Reads and writes a border style dictionary through one object handle. A dictionary made from a
 * document starts with only its Type, so IsValid rejects it until a style is set, and style D
 * needs a dash array as well.
 */
#include "CPDF/CPDF_Border.h"

#include "CPDF/iCPDF_OCUtil.h"

CPDF_Border::CPDF_Border(const GLOB_Object& obj) : m_obj(obj) {
    if (!IsValid(obj)) GLIB_THROW(CPDF_Exception, 1128005, "Invalid border object");
}

CPDF_Border::CPDF_Border(const GLOB_Doc& doc) {
    m_obj = GLOB_Doc(doc).NewDict(1, true);
    m_obj.PutName("Type", "Border");
}

bool CPDF_Border::IsValid(const GLOB_Object& obj) {
    if (!iCPDF_IsDict(obj)) return false;
    GLOB_Object type = iCPDF_Get(obj, "Type");
    if (!iCPDF_IsName(type) || type.GetName() != "Border") return false;
    GLOB_Object s = iCPDF_Get(obj, "S");
    if (!iCPDF_IsName(s)) return false;
    std::string style = s.GetName();
    if (style == "S" || style == "B" || style == "I" || style == "U") return true;
    // D alone depends on a second key, its dash array.
    return style == "D" && iCPDF_IsArray(iCPDF_Get(obj, "D"));
}

void CPDF_Border::SetStyle(int code) {
    static const char* const kNames[] = {"S", "D", "B", "I", "U"};
    if (code < 0 || code > 4) GLIB_THROW(CPDF_Exception, 1128005, "Invalid border subtype");
    m_obj.PutName("S", kNames[code]);
}
