/*
 * Holds one GLOB_Object handle and reads or writes it two levels deep: first the name of a
 * sub-dictionary, then an entry inside it. The inline getters go through the GetSub helpers, while
 * the Has and Remove methods work directly on the keys of the wrapped object. The handle is the
 * only data the class keeps, so no state read earlier is remembered between calls. The Has methods
 * are the way to tell an absent sub-dictionary from one whose entry merely reads as false.
 */
#pragma once
// View of an optional-content usage dictionary: creator information,
// language, export, zoom, print, view, user and page-element
// sub-dictionaries, a check and a readable dump.
#include <ostream>
#include <string>
#include <vector>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

// None is 0, so a value-initialised variable of this type means no user type.
enum CPDF_OptContentUserType { CPDF_OCUserNone = 0, CPDF_OCUserInd = 1, CPDF_OCUserTtl = 2, CPDF_OCUserOrg = 3 };
enum CPDF_OptContentPageElementType {
    CPDF_OCPageElementNone = 0,
    CPDF_OCPageElementHF = 1,
    CPDF_OCPageElementFG = 2,
    CPDF_OCPageElementBG = 3,
    CPDF_OCPageElementL = 4
};

// Takes a plain int, so the compiler accepts numbers outside the enumerators; the opposite
// direction below returns the enum type itself.
std::string CPDF_UserTypeName(int type);
CPDF_OptContentUserType CPDF_UserTypeFromName(const std::string& name);
std::string CPDF_PageElementTypeName(int type);
CPDF_OptContentPageElementType CPDF_PageElementTypeFromName(const std::string& name);

class CPDF_OptContentUsage {
public:
    // A new, empty indirect dictionary in the document (scratch for none).
    explicit CPDF_OptContentUsage(const GLOB_Doc& doc);
    // Stores the handle without looking at its type; Validate is static and takes a bare object,
    // so it can be run before a view is made.
    explicit CPDF_OptContentUsage(const GLOB_Object& obj) : m_obj(obj) {}

    GLOB_Object GetObject() const { return m_obj; }

    GLOB_Object GetSubEntry(const std::string& sub, const std::string& entry) const;
    void SetSubEntry(const std::string& sub, const std::string& entry, const GLOB_Object& value);
    std::string GetSubString(const std::string& sub, const std::string& entry) const;
    std::string GetSubName(const std::string& sub, const std::string& entry) const;
    double GetSubReal(const std::string& sub, const std::string& entry) const;

    // Asks for the key alone; a true result says nothing about the entries inside the
    // sub-dictionary.
    bool HasCreatorInfo() const { return m_obj.Known("CreatorInfo"); }
    void RemoveCreatorInfo() { m_obj.Remove("CreatorInfo"); }
    std::string GetCreatorInfoCreator() const { return GetSubString("CreatorInfo", "Creator"); }
    std::string GetCreatorInfoSubtype() const { return GetSubName("CreatorInfo", "Subtype"); }
    GLOB_Object GetCreatorInfoEntry(const std::string& key) const { return GetSubEntry("CreatorInfo", key); }
    void SetCreatorInfo(const std::string& creator, const std::string& subtype);
    // Accepts whatever key the caller names, including "Creator" and "Subtype", the two that the
    // getters above read.
    void SetCreatorInfoEntry(const std::string& key, const GLOB_Object& value) {
        SetSubEntry("CreatorInfo", key, value);
    }

    bool HasLanguage() const { return m_obj.Known("Language"); }
    void RemoveLanguage() { m_obj.Remove("Language"); }
    std::string GetLanguageLang() const { return GetSubString("Language", "Lang"); }
    // Compares with the exact name "ON", so "on" or another name gives false.
    bool GetLanguagePreferred() const { return GetSubName("Language", "Preferred") == "ON"; }
    void SetLanguage(const std::string& lang, bool preferred);

    bool HasExport() const { return m_obj.Known("Export"); }
    void RemoveExport() { m_obj.Remove("Export"); }
    // False covers every name other than "ON", not just "OFF"; HasExport tells whether there is an
    // export sub-dictionary to ask at all.
    bool GetExportState() const { return GetSubName("Export", "ExportState") == "ON"; }
    void SetExport(bool state);

    bool HasZoom() const { return m_obj.Known("Zoom"); }
    void RemoveZoom() { m_obj.Remove("Zoom"); }
    double GetZoomMin() const;
    double GetZoomMax() const;
    void SetZoom(double min, double max);

    bool HasPrint() const { return m_obj.Known("Print"); }
    void RemovePrint() { m_obj.Remove("Print"); }
    std::string GetPrintSubtype() const { return GetSubName("Print", "Subtype"); }
    bool GetPrintState() const { return GetSubName("Print", "PrintState") == "ON"; }
    void SetPrint(const std::string& subtype, bool state);

    bool HasView() const { return m_obj.Known("View"); }
    void RemoveView() { m_obj.Remove("View"); }
    bool GetViewState() const { return GetSubName("View", "ViewState") == "ON"; }
    void SetView(bool state);

    bool HasUser() const { return m_obj.Known("User"); }
    void RemoveUser() { m_obj.Remove("User"); }
    std::vector<std::string> GetUserNames() const;
    CPDF_OptContentUserType GetUserType() const;
    void SetUser(const std::vector<std::string>& names, CPDF_OptContentUserType type);

    bool HasPageElement() const { return m_obj.Known("PageElement"); }
    void RemovePageElement() { m_obj.Remove("PageElement"); }
    CPDF_OptContentPageElementType GetPageElementType() const;
    void SetPageElement(CPDF_OptContentPageElementType type);

    static bool Validate(const GLOB_Object& obj, std::string& message);

private:
    // Not const, unlike the getters, so a const method cannot call it on its own object.
    GLOB_Object SubDict(const std::string& sub, int capacity);

    GLOB_Object m_obj;
};

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentUsage& usage);
