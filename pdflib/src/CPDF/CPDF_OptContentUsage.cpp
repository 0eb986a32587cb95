/*
 * Reads, writes and checks a usage dictionary, which has two levels: categories such as /Zoom or
 * /User, each a sub-dictionary with its own entries. The typed getters build on GetSubEntry and
 * turn a missing value into an empty string or a marker number, and a wrong type into a read
 * error. The category setters take the sub-dictionary from SubDict, fill it and put it back, while
 * SetSubEntry works only on a category that is already there. Validate instead walks a table of
 * known entries and gathers messages.
 */
#include "CPDF/CPDF_OptContentUsage.h"

#include <cfloat>
#include <cmath>

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_OCUtil.h"

namespace {
const char* const kUsageLabel = "Usage Dictionary";
// Used in the messages of Validate; read and write errors use the label above.
const char* const kCheckLabel = "Usage dictionary";
// A position in this table or the next is cast straight to its enum, so the order must match the
// enum values. Slot 0 means no type.
const char* const kUserTypes[] = {"", "Ind", "Ttl", "Org"};
const char* const kElementTypes[] = {"", "HF", "FG", "BG", "L"};
// The spelling stored in the dictionary; the dump has its own On and Off.
const char* OnOff(bool b) { return b ? "ON" : "OFF"; }
}  // namespace

// Out-of-range numbers give an empty string: 2 gives Ttl, while 0 and 4 give nothing.
std::string CPDF_UserTypeName(int type) { return type >= 1 && type <= 3 ? kUserTypes[type] : ""; }
CPDF_OptContentUserType CPDF_UserTypeFromName(const std::string& name) {
    for (int i = 1; i <= 3; ++i)
        if (name == kUserTypes[i]) return static_cast<CPDF_OptContentUserType>(i);
    // Unknown and empty names both end here, so the caller cannot tell them apart from this
    // result.
    return CPDF_OCUserNone;
}
std::string CPDF_PageElementTypeName(int type) { return type >= 1 && type <= 4 ? kElementTypes[type] : ""; }
CPDF_OptContentPageElementType CPDF_PageElementTypeFromName(const std::string& name) {
    for (int i = 1; i <= 4; ++i)
        if (name == kElementTypes[i]) return static_cast<CPDF_OptContentPageElementType>(i);
    return CPDF_OCPageElementNone;
}

// Starts with no categories; each category setter adds its own.
CPDF_OptContentUsage::CPDF_OptContentUsage(const GLOB_Doc& doc) { m_obj = iCPDF_DocOrScratch(doc).NewDict(0, true); }

// Fetches one entry of one category. A missing category gives an empty handle, but a category that
// is not a dictionary is a read error.
GLOB_Object CPDF_OptContentUsage::GetSubEntry(const std::string& sub, const std::string& entry) const {
    GLOB_Object d;
    if (!m_obj.Lookup(sub, d)) return GLOB_Object();
    if (!iCPDF_IsDict(d)) iCPDF_READ_ERROR(kUsageLabel, sub, ": Value must be a Dict, found: " << iCPDF_TypeName(d));
    GLOB_Object v;
    // The result of the lookup is not tested here; the typed getters recognise a missing entry by
    // its null type.
    d.Lookup(entry, v);
    return v;
}

// Writes or, for a null value, removes one entry of a category. It does not create the category:
// setting /max without a /Zoom throws, while removing it there does nothing.
void CPDF_OptContentUsage::SetSubEntry(const std::string& sub, const std::string& entry, const GLOB_Object& value) {
    GLOB_Object d;
    bool present = m_obj.Lookup(sub, d);
    // Checked before the value is looked at, so even a removal fails on a category of the wrong
    // type.
    if (present && !iCPDF_IsDict(d))
        iCPDF_READ_ERROR(kUsageLabel, sub, ": Value must be a Dict, found: " << iCPDF_TypeName(d));
    // The null handle is tested first so that GetType is not called on it.
    bool isNull = value.IsNullHandle() || value.GetType() == GLOB_TypeNull;
    if (!present) {
        if (isNull) return;
        GLIB_THROW(CPDF_Exception, 1128015,
                   "Error writing to key " << kUsageLabel << "->" << sub << ": Dictionary not defined");
    }
    if (isNull) {
        if (d.Known(entry)) d.Remove(entry);
        return;
    }
    d.PutKey(entry, value);
}

std::string CPDF_OptContentUsage::GetSubString(const std::string& sub, const std::string& entry) const {
    GLOB_Object v = GetSubEntry(sub, entry);
    // A missing entry gives an empty string, the same result as a stored empty one.
    if (v.GetType() == GLOB_TypeNull) return std::string();
    if (!iCPDF_IsString(v))
        iCPDF_READ_ERROR(kUsageLabel, sub << "->" << entry, ": Value must be a String, found: " << iCPDF_TypeName(v));
    return v.GetString();
}

std::string CPDF_OptContentUsage::GetSubName(const std::string& sub, const std::string& entry) const {
    GLOB_Object v = GetSubEntry(sub, entry);
    if (v.GetType() == GLOB_TypeNull) return std::string();
    if (!iCPDF_IsName(v))
        iCPDF_READ_ERROR(kUsageLabel, sub << "->" << entry, ": Value must be a Name, found: " << iCPDF_TypeName(v));
    return v.GetName();
}

double CPDF_OptContentUsage::GetSubReal(const std::string& sub, const std::string& entry) const {
    GLOB_Object v = GetSubEntry(sub, entry);
    int t = v.GetType();
    // -2 marks a missing entry. GetZoomMin and GetZoomMax look for this number, so it must change
    // in all three places or in none.
    if (t == GLOB_TypeNull) return -2.0;
    // Whole numbers are accepted and widened, so a stored 4 is returned as 4.0.
    if (t == GLOB_TypeInteger) return v.GetInteger();
    if (t == GLOB_TypeReal) return v.GetReal();
    iCPDF_READ_ERROR(kUsageLabel, sub << "->" << entry, ": Value must be a Real Number, found: " << iCPDF_TypeName(v));
}

// Returns the category's dictionary if there is one, so that entries a setter does not touch
// survive. Otherwise it makes a new one that is not yet attached: the caller must put it under its
// key, or what it writes is lost. A value of another type counts as absent and is replaced by that
// later put. The capacity matters only for a new dictionary.
GLOB_Object CPDF_OptContentUsage::SubDict(const std::string& sub, int capacity) {
    GLOB_Object d;
    if (m_obj.Lookup(sub, d) && iCPDF_IsDict(d)) return d;
    return m_obj.GetDoc().NewDict(capacity, true);
}

void CPDF_OptContentUsage::SetCreatorInfo(const std::string& creator, const std::string& subtype) {
    GLOB_Object d = SubDict("CreatorInfo", 2);
    d.PutString("Creator", creator);
    d.PutName("Subtype", subtype);
    // Needed when SubDict made a new dictionary, which until now was not linked to m_obj.
    m_obj.PutKey("CreatorInfo", d);
}

void CPDF_OptContentUsage::SetLanguage(const std::string& lang, bool preferred) {
    GLOB_Object d = SubDict("Language", 2);
    d.PutString("Lang", lang);
    // The flag is kept as the name ON or OFF, not as a boolean.
    d.PutName("Preferred", OnOff(preferred));
    m_obj.PutKey("Language", d);
}

void CPDF_OptContentUsage::SetExport(bool state) {
    GLOB_Object d = SubDict("Export", 1);
    d.PutName("ExportState", OnOff(state));
    m_obj.PutKey("Export", d);
}

double CPDF_OptContentUsage::GetZoomMin() const {
    double v = GetSubReal("Zoom", "min");
    // Turns the marker for a missing entry into -1. The comparison allows a difference of 1/65535,
    // about 0.000015: a missing entry gives -2 + 2 = 0 and so -1, while a stored 0.5 gives 2.5 and
    // is returned as it is.
    return std::fabs(v + 2.0) <= 1.0 / 65535.0 ? -1.0 : v;
}

double CPDF_OptContentUsage::GetZoomMax() const {
    double v = GetSubReal("Zoom", "max");
    // The same test as for the minimum, but a missing entry becomes the largest double, which
    // means no upper limit.
    return std::fabs(v + 2.0) <= 1.0 / 65535.0 ? DBL_MAX : v;
}

// Writes both limits together; to change just one, use the entry-level SetSubEntry on an existing
// /Zoom.
void CPDF_OptContentUsage::SetZoom(double min, double max) {
    GLOB_Object d = SubDict("Zoom", 2);
    d.PutReal("min", min);
    d.PutReal("max", max);
    m_obj.PutKey("Zoom", d);
}

void CPDF_OptContentUsage::SetPrint(const std::string& subtype, bool state) {
    GLOB_Object d = SubDict("Print", 2);
    d.PutName("Subtype", subtype);
    d.PutName("PrintState", OnOff(state));
    m_obj.PutKey("Print", d);
}

void CPDF_OptContentUsage::SetView(bool state) {
    GLOB_Object d = SubDict("View", 1);
    d.PutName("ViewState", OnOff(state));
    m_obj.PutKey("View", d);
}

// Hides the two forms of /Name, a single string or an array of strings, behind one list. Without a
// /User category the list is empty.
std::vector<std::string> CPDF_OptContentUsage::GetUserNames() const {
    GLOB_Object user;
    if (!m_obj.Lookup("User", user)) return {};
    if (!iCPDF_IsDict(user)) iCPDF_READ_ERROR(kUsageLabel, "User", ": Value must be a Dict, found: " << iCPDF_TypeName(user));
    GLOB_Object name = iCPDF_Get(user, "Name");
    if (iCPDF_IsString(name)) return {name.GetString()};
    if (iCPDF_IsArray(name)) {
        std::vector<std::string> out;
        for (int i = 0, n = name.Length(); i < n; ++i) {
            GLOB_Object e = name.GetAt(i);
            // One entry of another type fails the whole call; it is not skipped.
            if (!iCPDF_IsString(e))
                iCPDF_READ_ERROR(kUsageLabel, "User->Name",
                                 ": Value must be a String or Srray of Strings, found: " << iCPDF_TypeName(e));
            out.push_back(e.GetString());
        }
        return out;
    }
    iCPDF_READ_ERROR(kUsageLabel, "User->Name",
                     ": Value must be a String or Srray of Strings, found: " << iCPDF_TypeName(name));
}

CPDF_OptContentUserType CPDF_OptContentUsage::GetUserType() const {
    // A missing type arrives as an empty name and an unknown one matches nothing, so both give
    // CPDF_OCUserNone without an error.
    return CPDF_UserTypeFromName(GetSubName("User", "Type"));
}

void CPDF_OptContentUsage::SetUser(const std::vector<std::string>& names, CPDF_OptContentUserType type) {
    GLOB_Object d = SubDict("User", 2);
    d.PutName("Type", CPDF_UserTypeName(type));
    // One name is stored as a plain string and several as an array, the two forms that
    // GetUserNames reads.
    if (names.size() == 1) {
        d.PutString("Name", names[0]);
    } else if (names.size() > 1) {
        // The array and its strings are made in the document that owns the category dictionary.
        GLOB_Doc doc = d.GetDoc();
        GLOB_Object a = doc.NewArray(static_cast<int>(names.size()), true);
        for (size_t i = 0; i < names.size(); ++i) a.PutAt(static_cast<int>(i), doc.NewString(names[i]));
        d.PutKey("Name", a);
    }
    m_obj.PutKey("User", d);
}

CPDF_OptContentPageElementType CPDF_OptContentUsage::GetPageElementType() const {
    // Must come first: without the category the name below would be empty, match no type and raise
    // a read error instead of meaning no element.
    if (!HasPageElement()) return CPDF_OCPageElementNone;
    std::string name = GetSubName("PageElement", "Subtype");
    CPDF_OptContentPageElementType t = CPDF_PageElementTypeFromName(name);
    // Unlike the user type, an unknown or missing subtype inside an existing category is an error.
    if (t == CPDF_OCPageElementNone)
        iCPDF_READ_ERROR(kUsageLabel, "PageElement->Subtype", ": Value is not a valid" << " artifact type: " << name);
    return t;
}

void CPDF_OptContentUsage::SetPageElement(CPDF_OptContentPageElementType type) {
    GLOB_Object d = SubDict("PageElement", 1);
    d.PutName("Subtype", CPDF_PageElementTypeName(type));
    m_obj.PutKey("PageElement", d);
}

// Runs through a table of known entries and checks presence, type and, for two categories, the
// value. Problems are collected, so one call can report several; only an object that is not a
// dictionary ends the check at once.
bool CPDF_OptContentUsage::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_IsDict(obj)) {
        vs << kCheckLabel << " key is not a dictionary";
        return false;
    }
    enum Kind { String, Name, RealNum, UserName };
    struct Entry {
        const char* sub;
        const char* key;
        bool required;
        Kind kind;
    };
    // Rows of one category must stay together, because the loop fetches a category only when its
    // name changes from the row before. The required flag applies within a category that is
    // present: no /Export at all passes, but an empty /Export is reported for its missing
    // ExportState.
    static const Entry kEntries[] = {
        {"CreatorInfo", "Creator", true, String}, {"CreatorInfo", "Subtype", true, Name},
        {"Language", "Lang", true, String},       {"Language", "Preferred", false, Name},
        {"Export", "ExportState", true, Name},    {"Zoom", "max", false, RealNum},
        {"Zoom", "min", false, RealNum},          {"Print", "Subtype", false, Name},
        {"Print", "PrintState", false, Name},     {"View", "ViewState", true, Name},
        {"User", "Type", true, Name},             {"User", "Name", true, UserName},
        {"PageElement", "Subtype", true, Name},
    };
    std::string lastSub;
    GLOB_Object sub;
    bool subOk = false;
    for (const Entry& e : kEntries) {
        // True for the first row as well, since lastSub starts empty.
        if (lastSub != e.sub) {
            lastSub = e.sub;
            subOk = obj.Lookup(e.sub, sub);
            if (subOk && !iCPDF_IsDict(sub)) {
                vs << kCheckLabel << "->" << e.sub << " key must be a dictionary";
                // Makes the remaining rows of this category be skipped, so a /User that is a
                // string gives one message and not further ones for Type and Name.
                subOk = false;
            }
        }
        if (!subOk) continue;
        GLOB_Object v;
        if (!sub.Lookup(e.key, v)) {
            if (e.required) vs << kCheckLabel << " missing required key: " << e.sub << "->" << e.key;
            continue;
        }
        int t = v.GetType();
        switch (e.kind) {
            case String:
                if (t != GLOB_TypeString) vs << kCheckLabel << "->" << e.sub << "->" << e.key << " key must be a string";
                break;
            case RealNum:
                if (t != GLOB_TypeReal) vs << kCheckLabel << "->" << e.sub << "->" << e.key << " key must be a real num";
                break;
            case Name:
                if (t != GLOB_TypeName) {
                    // Only /User and /PageElement names are compared with a list of values; for
                    // the other names the type alone is checked.
                    vs << kCheckLabel << "->" << e.sub << "->" << e.key << " key must be a name";
                } else if (std::string(e.sub) == "User" && CPDF_UserTypeFromName(v.GetName()) == CPDF_OCUserNone) {
                    vs << kCheckLabel << "->" << e.sub << "->" << e.key << " is not a valid user name type: " << v.GetName();
                } else if (std::string(e.sub) == "PageElement" &&
                           CPDF_PageElementTypeFromName(v.GetName()) == CPDF_OCPageElementNone) {
                    vs << kCheckLabel << "->" << e.sub << "->" << e.key
                       << ": Value is not a valid artifact type: " << v.GetName();
                }
                break;
            case UserName:
                if (t == GLOB_TypeArray) {
                    // Every bad entry adds its own message: an array of one string and two numbers
                    // gives two.
                    for (int i = 0, n = v.Length(); i < n; ++i)
                        if (v.GetAt(i).GetType() != GLOB_TypeString)
                            vs << kCheckLabel << "->" << e.sub << "->" << e.key << " key has an array entry that is not"
                               << " a string";
                } else if (t != GLOB_TypeString) {
                    vs << kCheckLabel << "->" << e.sub << "->" << e.key << " key must be a string or an array of strings";
                }
                break;
        }
    }
    return vs.IsEmpty();
}

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentUsage& u) {
    // All values are read before the first output, so a read error from a getter leaves the stream
    // without a partial dump.
    std::string creator = u.GetCreatorInfoCreator(), subtype = u.GetCreatorInfoSubtype();
    std::string lang = u.GetLanguageLang();
    bool exportState = u.GetExportState();
    double zmin = u.GetZoomMin(), zmax = u.GetZoomMax();
    std::string printType = u.GetPrintSubtype();
    bool printState = u.GetPrintState(), viewState = u.GetViewState();
    std::vector<std::string> names = u.GetUserNames();
    bool hasUser = u.HasUser(), hasElement = u.HasPageElement();
    CPDF_OptContentUserType userType = u.GetUserType();
    CPDF_OptContentPageElementType element = u.GetPageElementType();
    std::string joined;
    // The separator goes before each name except the first, so A and B give "A, B" and no names
    // give an empty string.
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? ", " : "") + names[i];
    auto state = [](bool b) { return b ? "On" : "Off"; };
    os << "\n******* CPDF_OptContentUsage *********\n";
    os << "Creator         : " << creator << "\n";
    os << "ContentType     : " << subtype << "\n";
    os << "Language        : " << lang << "\n";
    os << "ExportState     : " << state(exportState) << "\n";
    // Without /Zoom the two lines show the replacement values, -1 and the largest double.
    os << "Min Zoom        : " << zmin << "\n";
    os << "Max Zoom        : " << zmax << "\n";
    os << "PrintType       : " << printType << "\n";
    os << "PrintState      : " << state(printState) << "\n";
    os << "ViewState       : " << state(viewState) << "\n";
    os << "UserNames       : " << joined << "\n";
    // The category flag separates the cases: no /User prints "No Name", while a /User with an
    // unknown type prints an empty field.
    os << "UserType        : " << (hasUser ? CPDF_UserTypeName(userType) : std::string("No Name")) << "\n";
    os << "PageElementType : " << (hasElement ? CPDF_PageElementTypeName(element) : std::string("No Artifact"))
       << "\n";
    return os;
}
