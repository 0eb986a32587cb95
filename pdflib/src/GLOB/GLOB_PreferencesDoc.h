#pragma once
// The object-layer side of a preferences store: in a PDF-syntax document the
// root's VORN_Preferences dictionary holds one private dictionary per owner.
// Attach finds or creates the owner's dictionary and adds missing settings
// from a defaults text; stored settings are never overwritten.
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class GLOB_PreferencesDoc {
public:
    GLOB_PreferencesDoc();

    // Mode 1 also merges into nested dictionaries that exist on both sides.
    void Attach(const GLOB_Doc& document, const std::string& ownerKey, const char* defaults, int mode);
    GLOB_Object GetRootDict() const;
    void SetFromText(const char* text, int mode);

    bool IsAttached() const { return m_attached; }
    const GLOB_Doc& GetDoc() const { return m_document; }
    const std::string& GetOwnerKey() const { return m_ownerKey; }
    GLOB_Object GetPrivateDict() const { return m_private; }

private:
    void Merge(const GLOB_Object& defaults, GLOB_Object& target, int mode);

    bool m_attached;
    GLOB_Doc m_document;
    std::string m_ownerKey;
    GLOB_Object m_private;
};
