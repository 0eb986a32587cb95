#pragma once
// View of an annotation dictionary with the entries all annotations share.
// Annotations this system creates carry the private name /VORN_Flag saying
// what made them. Subclasses per subtype add their own entries.
#include <string>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_Form.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_PopupAnnot;

class CPDF_AnnotBase {
public:
    CPDF_AnnotBase() = default;
    explicit CPDF_AnnotBase(const GLOB_Object& obj) : m_obj(obj) {}
    // A new indirect dictionary /Type /Annot /Rect [x0 y0 x1 y1] and, when a
    // flag name is given, /VORN_Flag.
    CPDF_AnnotBase(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag);
    CPDF_AnnotBase(const CPDF_AnnotBase&) = default;
    CPDF_AnnotBase& operator=(const CPDF_AnnotBase&) = default;
    virtual ~CPDF_AnnotBase() = default;

    GLOB_Object GetObject() const { return m_obj; }
    static bool IsValid(const GLOB_Object& obj);

    GRPH_Rect GetRect() const;
    CPDF_Color GetColor() const;
    // The appearance form at /AP /kind, or /AP /kind /state.
    CPDF_Form GetAppearance(const std::string& kind, const char* state = nullptr) const;
    std::string GetPrivateFlag() const;
    bool HasPrivateFlag() const { return m_obj.Known("VORN_Flag"); }
    CPDF_PopupAnnot GetPopup() const;

    void SetContents(const std::string& text) { m_obj.PutString("Contents", text); }
    void SetName(const std::string& name) { m_obj.PutName("Name", name); }
    void SetModDate(const std::string& date) { m_obj.PutString("M", date); }
    void SetTitle(const std::string& title) { m_obj.PutString("T", title); }
    void SetColor(const CPDF_Color& color);
    void SetFlags(int flags) { m_obj.PutInteger("F", flags); }
    void SetPopup(const CPDF_AnnotBase& popup) { m_obj.PutKey("Popup", popup.GetObject()); }
    void SetActions(const GLOB_Object& actions) { m_obj.PutKey("AA", actions); }
    void SetAppearance(const std::string& kind, const CPDF_Form& form, const char* state = nullptr);
    void SetAppearanceState(const std::string& state) { m_obj.PutName("AS", state); }
    void SetHighlightMode(const std::string& mode) { m_obj.PutName("H", mode); }
    void SetPrivateFlag(const std::string& flag) { m_obj.PutName("VORN_Flag", flag); }

protected:
    GLOB_Object m_obj;
};
