/*
 * Reads, writes, checks and prints a dictionary that ties one event to a set of usage categories
 * and a list of groups. Names in the dictionary and enum values meet in one table: the getters
 * turn names into values or set bits, and the setters turn them back. Nothing is cached, so each
 * getter reads the dictionary again and reports a malformed value as an error. The validators take
 * a raw object instead and gather their findings as text, so they can run before an object is
 * wrapped.
 */
#include "CPDF/CPDF_OptContentAppUsage.h"

#include <bitset>

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_OCUtil.h"

namespace {
const char* const kLabel = "Application Usage Dictionary";
// The position in the table is the enum value, so entries can't be reordered without changing the
// enum. The loops over it start at 2, which keeps the first two slots from matching a name.
const char* const kAppUsageNames[] = {"", "", "View", "Print", "Export", "Zoom", "User", "Language"};
}  // namespace

// The range test guards the table index. A value outside 2 to 7, CPDF_OCCategoryNone included,
// gives an empty string.
std::string CPDF_UsageCategoryName(int c) { return c >= 2 && c <= 7 ? kAppUsageNames[c] : ""; }

// The comparison is exact and case-sensitive: "Print" gives 3, while "print" gives
// CPDF_OCCategoryNone. Callers must test for that result before shifting by it.
CPDF_OptContentUsageCategory CPDF_UsageCategoryFromName(const std::string& name) {
    for (int c = 2; c <= 7; ++c)
        if (name == kAppUsageNames[c]) return static_cast<CPDF_OptContentUsageCategory>(c);
    return CPDF_OCCategoryNone;
}

CPDF_OptContentAppUsage::CPDF_OptContentAppUsage(CPDF_OptContentUsageCategory event,
                                                 CPDF_OptContentCategorySet categories, const GLOB_Doc& doc) {
    m_obj = doc.GetImpl() ? GLOB_Doc(doc).NewDict(2, true) : iCPDF_DocOrScratch(doc).NewDict(2, false);
    SetEvent(event);
    SetCategory(categories);
}

// Event has no default: a missing key throws, whereas GetCategory reads a missing key as the empty
// set.
CPDF_OptContentUsageCategory CPDF_OptContentAppUsage::GetEvent() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Event", v))
        GLIB_THROW(CPDF_Exception, 1128015, kLabel << "->" << "Event" << ": Missing required key");
    if (!iCPDF_IsName(v)) iCPDF_READ_ERROR(kLabel, "Event", ": Value must be a Name, found: " << iCPDF_TypeName(v));
    CPDF_OptContentUsageCategory c = CPDF_UsageCategoryFromName(v.GetName());
    if (c == CPDF_OCCategoryNone) iCPDF_READ_ERROR(kLabel, "Event", ": Value is an invalid event type: " << v.GetName());
    return c;
}

void CPDF_OptContentAppUsage::SetEvent(CPDF_OptContentUsageCategory event) {
    m_obj.PutName("Event", CPDF_UsageCategoryName(event));
}

CPDF_OptContentGroupList CPDF_OptContentAppUsage::GetOCGs() const { return CPDF_ReadGroupArray(m_obj, "OCGs", kLabel); }

void CPDF_OptContentAppUsage::SetOCGs(const CPDF_OptContentGroupList& groups) {
    CPDF_WriteGroupArray(groups, m_obj, "OCGs");
}

// The result is a bit set, so the order of the array and repeated names are lost. [View Print
// View] gives (1 << 2) | (1 << 3) = 12.
CPDF_OptContentCategorySet CPDF_OptContentAppUsage::GetCategory() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Category", v)) return 0;
    if (!iCPDF_IsArray(v)) iCPDF_READ_ERROR(kLabel, "Category", ": Key must be an Array, found: " << iCPDF_TypeName(v));
    CPDF_OptContentCategorySet set = 0;
    for (int i = 0, n = v.Length(); i < n; ++i) {
        GLOB_Object e = v.GetAt(i);
        if (!iCPDF_IsName(e))
            iCPDF_READ_ERROR(kLabel, "Category",
                             ": Array entry (" << i << ") must be a Name, found: " << iCPDF_TypeName(e));
        CPDF_OptContentUsageCategory c = CPDF_UsageCategoryFromName(e.GetName());
        // One unknown name fails the whole read; it is not skipped.
        if (c == CPDF_OCCategoryNone)
            iCPDF_READ_ERROR(kLabel, "Category", "(" << i << ") is not a valid category: " << e.GetName());
        set |= 1u << c;
    }
    return set;
}

// Names are written in enum order from slot 0 up. For the set 12 the bit count is 2, and View and
// Print go to slots 0 and 1. An empty set writes an empty array and keeps the key, which Validate
// requires.
void CPDF_OptContentAppUsage::SetCategory(CPDF_OptContentCategorySet categories) {
    GLOB_Doc doc = m_obj.GetDoc();
    GLOB_Object array = doc.NewArray(static_cast<int>(std::bitset<32>(categories).count()), true);
    int index = 0;
    for (int c = 2; c <= 7; ++c)
        if (categories & (1u << c)) array.PutAt(index++, doc.NewName(kAppUsageNames[c]));
    m_obj.PutKey("Category", array);
}

// The text names neither the key nor the index, because Validate puts both in front of it.
bool CPDF_OptContentAppUsage::ValidateCategory(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_IsName(obj))
        vs << "must be a Name, found: " << iCPDF_TypeName(obj);
    else if (CPDF_UsageCategoryFromName(obj.GetName()) == CPDF_OCCategoryNone)
        vs << "is not a valid category";
    return vs.IsEmpty();
}

bool CPDF_OptContentAppUsage::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    // Only this finding ends the check early, since no key can be looked up in another type. Later
    // findings add up in the stream.
    if (!iCPDF_IsDict(obj)) {
        vs << kLabel << " must be a dictionary, found: " << iCPDF_TypeName(obj);
        return false;
    }
    GLOB_Object v;
    if (!obj.Lookup("Event", v))
        vs << kLabel << " is missing required key: " << "Event";
    else if (!iCPDF_IsName(v))
        vs << kLabel << "->" << "Event" << " key must be a name, found: " << iCPDF_TypeName(v);
    if (obj.Lookup("OCGs", v)) {
        if (!iCPDF_IsArray(v)) {
            vs << kLabel << "->" << "OCGs" << " key must be an array";
        } else {
            for (int i = 0, n = v.Length(); i < n; ++i) {
                // A fresh string for each entry keeps the text of one group out of the message for
                // the next.
                std::string inner;
                if (!CPDF_OptContentGroup::Validate(v.GetAt(i), inner))
                    vs << kLabel << "->" << "OCGs" << " array has a value that is not" << " a valid OC Group: " << inner;
            }
        }
    }
    if (!obj.Lookup("Category", v)) {
        vs << kLabel << " is missing a required key: " << "Category";
    } else if (!iCPDF_IsArray(v)) {
        vs << kLabel << "->" << "Category" << " key must be an array";
    } else {
        for (int i = 0, n = v.Length(); i < n; ++i) {
            std::string inner;
            if (!ValidateCategory(v.GetAt(i), inner)) vs << kLabel << "->" << "Category" << "(" << i << ") " << inner;
        }
    }
    return vs.IsEmpty();
}

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentAppUsage& u) {
    // All three reads come before the first write, so a getter that fails on a malformed value
    // leaves no half-printed entry in the stream.
    CPDF_OptContentGroupList groups = u.GetOCGs();
    CPDF_OptContentCategorySet set = u.GetCategory();
    CPDF_OptContentUsageCategory event = u.GetEvent();
    std::string cats;
    for (int c = 2; c <= 7; ++c)
        if (set & (1u << c)) cats += (cats.empty() ? "" : ", ") + CPDF_UsageCategoryName(c);
    os << "\n******* CPDF_OptContentAppUsage *********\n";
    os << "Event           : " << CPDF_UsageCategoryName(event) << "\n";
    os << "Category        : " << cats << "\n";
    os << "OCGs... " << groups << "\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentAppUsageList& list) {
    os << "\n******* CPDF_OptContentAppUsage Vector *********\n";
    for (size_t i = 0; i < list.size(); ++i) os << "Entry: " << i << "\n" << list[i];
    return os;
}
