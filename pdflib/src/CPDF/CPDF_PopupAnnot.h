/*
 * Typed access to a popup annotation's dictionary, where the inline setters write straight into
 * the PDF object and keep no copy of the values.
 */
#pragma once
// View of a /Subtype /Popup annotation.
#include "CPDF/CPDF_AnnotBase.h"

class CPDF_PopupAnnot : public CPDF_AnnotBase {
public:
    CPDF_PopupAnnot() = default;
    explicit CPDF_PopupAnnot(const GLOB_Object& obj) : CPDF_AnnotBase(obj) {}
    // A new annotation with /Subtype /Popup.
    CPDF_PopupAnnot(const GLOB_Doc& doc, const GRPH_Rect& rect, const char* flag);
    static bool IsValid(const GLOB_Object& obj);
    CPDF_AnnotBase GetParent() const;
    void SetParent(const CPDF_AnnotBase& parent) { m_obj.PutKey("Parent", parent.GetObject()); }
    bool IsOpen() const;
    void SetOpen(bool open) { m_obj.PutBoolean("Open", open); }
    // PDF reads a missing Open as false, so this also means closed.
    void RemoveOpen() { m_obj.Remove("Open"); }
};
