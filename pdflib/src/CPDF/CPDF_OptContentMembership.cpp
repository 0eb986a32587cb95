/*
 * Reads, writes and checks a membership dictionary, whose /OCGs entry takes one of two shapes: a
 * single group dictionary or an array of them. The setters choose the shape from the number of
 * groups, and GetOCGs turns either one back into a list, so callers deal with lists alone. The
 * policy is stored as a name under /P and converted through one table. Getters raise a read error
 * on a wrong type, while Validate gathers messages and returns a bool.
 */
#include "CPDF/CPDF_OptContentMembership.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_OCUtil.h"

namespace {
const char* const kMembershipLabel = "Membership Dictionary";
// The position is the enum value, so the order must follow CPDF_OptContentVisibilityPolicy; slot 0
// belongs to the invalid policy.
const char* const kPolicies[] = {"", "AllOn", "AnyOn", "AnyOff", "AllOff"};
}  // namespace

// A number outside 1 to 4 gives an empty string: 2 gives AnyOn, while 0 and 5 give nothing.
std::string CPDF_VisibilityPolicyName(int p) { return p >= 1 && p <= 4 ? kPolicies[p] : ""; }
CPDF_OptContentVisibilityPolicy CPDF_VisibilityPolicyFromName(const std::string& name) {
    for (int i = 1; i <= 4; ++i)
        if (name == kPolicies[i]) return static_cast<CPDF_OptContentVisibilityPolicy>(i);
    // Reached for an empty or unknown name. The comparison is exact, so "anyon" ends here too.
    return CPDF_OCPolicyInvalid;
}

CPDF_OptContentMembership::CPDF_OptContentMembership(const GLOB_Doc& doc) {
    m_obj = iCPDF_DocOrScratch(doc).NewDict(1, true);
    // Only /Type is written. Until a setter runs, GetOCGs gives an empty list and the policy reads
    // as AnyOn.
    m_obj.PutName("Type", "OCMD");
}

CPDF_OptContentGroupList CPDF_OptContentMembership::GetOCGs() const {
    GLOB_Object v;
    // An explicit null counts as no groups, just like a missing key.
    if (!m_obj.Lookup("OCGs", v) || v.GetType() == GLOB_TypeNull) return {};
    if (iCPDF_IsDict(v)) return {CPDF_OptContentGroup(v)};
    if (iCPDF_IsArray(v)) return CPDF_ReadGroupArray(m_obj, "OCGs", kMembershipLabel);
    iCPDF_READ_ERROR(kMembershipLabel, "OCGs", ": Value must be a Dict or an Array, found: " << iCPDF_TypeName(v));
}

void CPDF_OptContentMembership::SetOCGs(const CPDF_OptContentGroupList& groups) {
    // No groups removes the key instead of storing an empty array.
    if (groups.empty())
        m_obj.Remove("OCGs");
    else if (groups.size() == 1)
        m_obj.PutKey("OCGs", groups[0].GetObject());
    else
        CPDF_WriteGroupArray(groups, m_obj, "OCGs");
}

// Chooses among the same three cases as SetOCGs, but takes raw handles, so no group views are
// needed.
void CPDF_OptContentMembership::SetOCGObjects(const std::vector<GLOB_Object>& groups) {
    if (groups.empty()) {
        m_obj.Remove("OCGs");
    } else if (groups.size() == 1) {
        m_obj.PutKey("OCGs", groups[0]);
    } else {
        GLOB_Object a = m_obj.GetDoc().NewArray(static_cast<int>(groups.size()), true);
        for (size_t i = 0; i < groups.size(); ++i) iCPDF_PutAt(a, static_cast<int>(i), groups[i]);
        // Attached only once all slots are filled.
        m_obj.PutKey("OCGs", a);
    }
}

CPDF_OptContentVisibilityPolicy CPDF_OptContentMembership::GetVisibilityPolicy() const {
    GLOB_Object v;
    // A missing /P is not an error: AnyOn is the default policy.
    if (!m_obj.Lookup("P", v)) return CPDF_OCPolicyAnyOn;
    if (!iCPDF_IsName(v)) iCPDF_READ_ERROR(kMembershipLabel, "P", ": Value must be a Name, found: " << iCPDF_TypeName(v));
    CPDF_OptContentVisibilityPolicy p = CPDF_VisibilityPolicyFromName(v.GetName());
    if (p == CPDF_OCPolicyInvalid)
        iCPDF_READ_ERROR(kMembershipLabel, "P", " value is not a valid visibility policy: " << v.GetName());
    return p;
}

GLOB_Object CPDF_OptContentMembership::GetKey(const std::string& key) const { return iCPDF_Get(m_obj, key); }

void CPDF_OptContentMembership::SetKey(const std::string& key, const GLOB_Object& value) {
    // The handle is tested first, so GetType is not asked of a null handle. Either kind of null
    // means that the key is to be deleted.
    if (!value.IsNullHandle() && value.GetType() != GLOB_TypeNull)
        m_obj.PutKey(key, value);
    else if (m_obj.Known(key))
        m_obj.Remove(key);
}

// After the dictionary test a failed check adds its message and the checks go on, so one call can
// report several problems. The result is true only if nothing was written.
bool CPDF_OptContentMembership::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_IsDict(obj)) {
        vs << kMembershipLabel << " key must be a dictionary.";
        return false;
    }
    if (!obj.Known("Type"))
        vs << kMembershipLabel << " missing required key: " << "Type";
    else if (!obj.IsType("OCMD"))
        vs << kMembershipLabel << "->" << "Type" << " key must be " << "OCMD";
    GLOB_Object v;
    if (obj.Lookup("OCGs", v)) {
        std::string text;
        if (iCPDF_IsDict(v)) {
            if (!CPDF_OptContentGroup::Validate(v, text))
                vs << kMembershipLabel << "->" << "OCGs" << " key is not a valid OC Group: " << text;
        } else if (iCPDF_IsArray(v)) {
            for (int i = 0, n = v.Length(); i < n; ++i) {
                // The string is shared by all entries, so it is emptied to keep one entry's text
                // out of the next message.
                text.clear();
                if (!CPDF_OptContentGroup::Validate(v.GetAt(i), text))
                    vs << kMembershipLabel << "->" << "OCGs" << " array has an entry that is " << "not a valid OC Group: " << text;
            }
        } else if (v.GetType() != GLOB_TypeNull) {
            vs << kMembershipLabel << "->" << "OCGs" << " key must be a " << "dictionary or an array.";
        }
    }
    if (obj.Lookup("P", v)) {
        if (!iCPDF_IsName(v))
            vs << kMembershipLabel << "->" << "P" << " key must be a name";
        else if (CPDF_VisibilityPolicyFromName(v.GetName()) == CPDF_OCPolicyInvalid)
            vs << kMembershipLabel << "-> " << "P" << " value is not a valid visibility policy: " << v.GetName();
    }
    return vs.IsEmpty();
}

std::ostream& CPDF_OptContentMembership::Dump(std::ostream& os) const {
    // Both reads come before any output, so a read error leaves no half-written dump in the
    // stream.
    CPDF_OptContentGroupList groups = GetOCGs();
    CPDF_OptContentVisibilityPolicy p = GetVisibilityPolicy();
    os << "\n******* CPDF_OptContentMembership *********\n";
    os << "VisibilityPolicy : " << CPDF_VisibilityPolicyName(p) << "\n";
    os << "OCGs... " << groups << "\n";
    return os;
}
