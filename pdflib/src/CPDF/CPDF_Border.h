#pragma once
// View of an annotation's border style dictionary (/BS): style, dash array
// and width.
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_Border {
public:
    // Throws 1128005 "Invalid border object" unless IsValid holds.
    explicit CPDF_Border(const GLOB_Object& obj);
    // A new indirect dictionary /Type /Border in the document.
    explicit CPDF_Border(const GLOB_Doc& doc);

    GLOB_Object GetObject() const { return m_obj; }
    static bool IsValid(const GLOB_Object& obj);

    GLOB_Object GetStyle() const { return m_obj.Get("S"); }
    GLOB_Object GetDash() const { return m_obj.Get("D"); }
    double GetWidth() const { return m_obj.GetReal(std::string("W")); }
    void SetStyleName(const std::string& name) { m_obj.PutName("S", name); }
    // 0 S, 1 D, 2 B, 3 I, 4 U; other codes throw "Invalid border subtype".
    void SetStyle(int code);
    void SetDash(const GLOB_Object& dash) { m_obj.PutKey("D", dash); }
    void SetWidth(int width) { m_obj.PutInteger("W", width); }
    void SetWidth(double width) { m_obj.PutReal("W", width); }

private:
    GLOB_Object m_obj;
};
