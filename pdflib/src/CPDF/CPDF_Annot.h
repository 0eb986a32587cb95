#pragma once
// A handle that recognises the kind of an annotation dictionary and holds
// the matching view.
#include <memory>

#include "CPDF/CPDF_AnnotBase.h"

enum CPDF_AnnotType {
    CPDF_AnnotText = 0, CPDF_AnnotSquare, CPDF_AnnotHighlight, CPDF_AnnotPopup, CPDF_AnnotLine, CPDF_AnnotCircle,
    CPDF_AnnotStamp, CPDF_AnnotWidget, CPDF_AnnotLink, CPDF_AnnotMovie, CPDF_AnnotSound, CPDF_AnnotFreeText,
    CPDF_AnnotStrikeOut, CPDF_AnnotUnderline, CPDF_AnnotInk, CPDF_AnnotFileAttachment, CPDF_AnnotPrinterMark,
    CPDF_AnnotTrapNet, CPDF_AnnotNone = 18
};

class CPDF_Annot {
public:
    CPDF_Annot() = default;
    // Throw 1128005 "Invalid annotation" unless GetAnnotType recognises it.
    explicit CPDF_Annot(const GLOB_Object& obj);
    explicit CPDF_Annot(const CPDF_AnnotBase& view);
    // Copies of an empty handle are empty.
    CPDF_Annot(const CPDF_Annot& other);
    CPDF_Annot& operator=(const CPDF_Annot& other);
    ~CPDF_Annot() = default;

    static bool GetAnnotType(const GLOB_Object& obj, int& type);
    int GetType() const { return m_type; }
    bool IsEmpty() const { return !m_view; }
    GLOB_Object GetObject() const { return m_view ? m_view->GetObject() : GLOB_Object(); }
    CPDF_AnnotBase* operator->() const { return m_view.get(); }
    CPDF_AnnotBase& GetView() const { return *m_view; }

private:
    void SetType(int type, const GLOB_Object& obj);

    int32_t m_type = CPDF_AnnotNone;
    std::unique_ptr<CPDF_AnnotBase> m_view;
};
