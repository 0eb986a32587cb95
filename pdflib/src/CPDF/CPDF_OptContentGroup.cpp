/*
 * Reads and edits a group dictionary, and converts between PDF arrays and lists of groups for the
 * dictionaries that refer to layers. Getters look their key up at each call and raise an error on
 * a value of the wrong type, whereas Validate gathers its findings as text and returns false. An
 * absent /Intent means View, and the methods that test, add or remove an intent build on GetIntent
 * and SetIntent while keeping to that default. The group set at the end answers membership
 * questions by comparing objects within one document.
 */
#include "CPDF/CPDF_OptContentGroup.h"

#include "CPDF/CPDF_OptContentGroupSet.h"
#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_OCUtil.h"
#include "GLOB/GLOB_Impl.h"

namespace {
const char* const kGroupLabel = "Group Dictionary";

// The separator goes before each item but the first: View and Design give "View, Design", and an
// empty list gives an empty string.
std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out;
}
}  // namespace

// Fills in /Type and /Name, the two keys Validate requires, so a new group is complete from the
// start. Without a document the dictionary is made in a scratch one.
CPDF_OptContentGroup::CPDF_OptContentGroup(const std::string& name, const GLOB_Doc& doc) {
    GLOB_Doc d = iCPDF_DocOrScratch(doc);
    m_obj = d.NewDict(2, true);
    m_obj.PutName("Type", "OCG");
    m_obj.PutString("Name", name);
}

std::string CPDF_OptContentGroup::GetName() const {
    GLOB_Object v = iCPDF_Get(m_obj, "Name");
    // There is no default for /Name, which PDF requires, so an absent name ends in this error just
    // as a wrong type does.
    if (!iCPDF_IsString(v)) iCPDF_READ_ERROR(kGroupLabel, "Name", ": Value must be a String, found: " << iCPDF_TypeName(v));
    return v.GetString();
}

void CPDF_OptContentGroup::SetName(const std::string& name) { m_obj.PutString("Name", name); }

bool CPDF_OptContentGroup::HasIntent() const { return m_obj.Known("Intent"); }

// /Intent may be a single name or an array of names, and both come back as a list. An empty array
// gives an empty list, which is not the same as an absent key: that gives View.
std::vector<std::string> CPDF_OptContentGroup::GetIntent() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Intent", v)) return {"View"};
    std::string msg;
    if (iCPDF_IsName(v)) {
        if (!CPDF_IsValidIntentName(v.GetName(), msg))
            iCPDF_READ_ERROR(kGroupLabel, "Intent", " = " << iCPDF_Printed(v) << " : Invalid value: " << msg);
        return {v.GetName()};
    }
    if (iCPDF_IsArray(v)) {
        std::vector<std::string> out;
        for (int i = 0, n = v.Length(); i < n; ++i) {
            GLOB_Object e = v.GetAt(i);
            // One bad entry fails the whole read; the caller does not get a partial list.
            if (!CPDF_IsValidIntentEntry(e, msg))
                iCPDF_READ_ERROR(kGroupLabel, "Intent",
                                 "(" << i << ") = " << iCPDF_Printed(e) << " : Array has an invalid entry: " << msg);
            out.push_back(e.GetName());
        }
        return out;
    }
    iCPDF_READ_ERROR(kGroupLabel, "Intent", ": Value must be a Name or Array of Names, found: " << iCPDF_TypeName(v));
}

// The number of intents picks the stored form: none removes the key, Design alone is stored as a
// name, and View with Design becomes an array of two. Pass just View or Design, since GetIntent
// rejects other names.
void CPDF_OptContentGroup::SetIntent(const std::vector<std::string>& intents) {
    if (intents.empty()) {
        m_obj.Remove("Intent");
        return;
    }
    if (intents.size() == 1) {
        m_obj.PutName("Intent", intents[0]);
        return;
    }
    GLOB_Doc doc = m_obj.GetDoc();
    GLOB_Object array = doc.NewArray(static_cast<int>(intents.size()), true);
    for (size_t i = 0; i < intents.size(); ++i) array.PutAt(static_cast<int>(i), doc.NewName(intents[i]));
    m_obj.PutKey("Intent", array);
}

void CPDF_OptContentGroup::RemoveIntent() { m_obj.Remove("Intent"); }

bool CPDF_OptContentGroup::HasIntentValue(const std::string& intent) const {
    // Gives the same answer as GetIntent's default, without a lookup of the value.
    if (!HasIntent()) return intent == "View";
    for (const std::string& s : GetIntent())
        if (s == intent) return true;
    return false;
}

void CPDF_OptContentGroup::AddIntentValue(const std::string& intent) {
    if (HasIntentValue(intent)) return;
    if (HasIntent()) {
        std::vector<std::string> list = GetIntent();
        list.push_back(intent);
        SetIntent(list);
        return;
    }
    // With no /Intent the group counts as View. Storing Design alone would take that away, so the
    // implied View is written out and the array becomes View, Design.
    GLOB_Doc doc = m_obj.GetDoc();
    GLOB_Object array = doc.NewArray(2, true);
    array.PutAt(0, doc.NewName("View"));
    array.PutAt(1, doc.NewName(intent));
    m_obj.PutKey("Intent", array);
}

void CPDF_OptContentGroup::RemoveIntentValue(const std::string& intent) {
    if (!HasIntentValue(intent)) return;
    // Here View is merely implied by the absent key, so there is no entry to take out.
    if (!HasIntent()) return;
    std::vector<std::string> list = GetIntent();
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == intent) {
            list.erase(it);
            // Erasing invalidates the iterator, so the loop must end here.
            break;
        }
    // When the last intent was taken out, the empty list makes SetIntent drop the key, and the
    // group reads as View again.
    SetIntent(list);
}

bool CPDF_OptContentGroup::HasUsage() const { return m_obj.Known("Usage"); }

CPDF_OptContentUsage CPDF_OptContentGroup::GetUsage() const {
    GLOB_Object v;
    if (m_obj.Lookup("Usage", v)) return CPDF_OptContentUsage(v);
    // This usage is not attached to the group: changes to it take effect here once it is passed to
    // SetUsage. HasUsage tells the two cases apart.
    return CPDF_OptContentUsage(GLOB_Doc());
}

void CPDF_OptContentGroup::SetUsage(const CPDF_OptContentUsage& usage) { m_obj.PutKey("Usage", usage.GetObject()); }

void CPDF_OptContentGroup::RemoveUsage() { m_obj.Remove("Usage"); }

bool CPDF_IsValidIntentName(const std::string& name, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (name != "View" && name != "Design") vs << " key must be View or Design";
    // The stream doubles as the verdict: nothing written means valid. All is refused, though
    // configurations have a code for it.
    return vs.IsEmpty();
}

bool CPDF_IsValidIntentEntry(const GLOB_Object& entry, std::string& message) {
    if (!iCPDF_IsName(entry)) {
        CPDF_ValidationStream vs(&message);
        vs << " key must be a name";
        return false;
    }
    return CPDF_IsValidIntentName(entry.GetName(), message);
}

// Apart from a non-dictionary, which has no keys to look into, a finding does not stop the check,
// so message can name several problems at once.
bool CPDF_OptContentGroup::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_IsDict(obj)) {
        vs << kGroupLabel << " key must be a dict, found: " << iCPDF_TypeName(obj);
        return false;
    }
    GLOB_Object type;
    if (!obj.Lookup("Type", type))
        vs << kGroupLabel << "->" << "Type" << " required key is missing";
    else if (!iCPDF_IsName(type) || type.GetName() != "OCG")
        vs << kGroupLabel << "->" << "Type" << " key must have value: " << "OCG" << ", found: " << iCPDF_Printed(type);
    if (!obj.Known("Name")) vs << kGroupLabel << "->" << "Name" << " required key is missing";
    GLOB_Object usage;
    if (obj.Lookup("Usage", usage)) {
        // The nested check writes to its own string, because vs is bound to message; its text is
        // then added behind the key it concerns.
        std::string inner;
        if (!CPDF_OptContentUsage::Validate(usage, inner)) vs << kGroupLabel << "->" << "Usage" << " key is invalid: " << inner;
    }
    GLOB_Object intent;
    if (obj.Lookup("Intent", intent)) {
        std::string inner;
        if (iCPDF_IsName(intent)) {
            if (!CPDF_IsValidIntentName(intent.GetName(), inner))
                vs << kGroupLabel << "->" << "Intent" << " key is invalid: " << inner;
        } else if (iCPDF_IsArray(intent)) {
            // The loop runs on after a bad entry, so each one is reported with its zero-based
            // index.
            for (int i = 0, n = intent.Length(); i < n; ++i)
                if (!CPDF_IsValidIntentEntry(intent.GetAt(i), inner))
                    vs << kGroupLabel << "->" << "Intent" << " has an invalid entry (" << i << "): " << inner;
        }
    }
    return vs.IsEmpty();
}

std::ostream& CPDF_OptContentGroup::Dump(std::ostream& os) const {
    // The values are read before anything is printed, so an error raised by a getter leaves no
    // half-written block in the stream.
    std::string name = GetName();
    std::string intents = Join(GetIntent());
    CPDF_OptContentUsage usage = GetUsage();
    os << "\n******* CPDF_OptContentGroup *********\n";
    os << "Name            : " << name << "\n";
    os << "Intent          : " << intents << "\n";
    os << "Usage... " << usage << "\n";
    return os;
}

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentGroupList& groups) {
    os << "\n******* CPDF_OptContentGroup Vector *********\n";
    for (size_t i = 0; i < groups.size(); ++i) {
        os << "Entry: " << i;
        groups[i].Dump(os);
    }
    return os;
}

// Lenient: anything but an array gives an empty list. The entries are wrapped without a check that
// they are groups.
CPDF_OptContentGroupList CPDF_GroupsFromArray(const GLOB_Object& array) {
    CPDF_OptContentGroupList out;
    if (!iCPDF_IsArray(array)) return out;
    for (int i = 0, n = array.Length(); i < n; ++i) out.emplace_back(array.GetAt(i));
    return out;
}

// Stricter than CPDF_GroupsFromArray: an absent key still means an empty list, but a value that is
// not an array is an error, reported with the caller's context.
CPDF_OptContentGroupList CPDF_ReadGroupArray(const GLOB_Object& dict, const std::string& key,
                                             const std::string& context) {
    GLOB_Object v;
    if (!dict.Lookup(key, v)) return {};
    if (!iCPDF_IsArray(v)) iCPDF_READ_ERROR(context, key, ": Value must be an Array, got: " << iCPDF_TypeName(v));
    return CPDF_GroupsFromArray(v);
}

// Keeps the list order and any duplicates: three groups fill slots 0, 1 and 2.
GLOB_Object CPDF_MakeGroupArray(const CPDF_OptContentGroupList& groups, GLOB_Doc doc) {
    GLOB_Object array = doc.NewArray(static_cast<int>(groups.size()), true);
    for (size_t i = 0; i < groups.size(); ++i) iCPDF_PutAt(array, static_cast<int>(i), groups[i].GetObject());
    return array;
}

// dict is a handle, so the caller's dictionary changes. The array is created in that dictionary's
// own document, as an object from another one could not be stored there directly.
void CPDF_WriteGroupArray(const CPDF_OptContentGroupList& groups, GLOB_Object dict, const std::string& key) {
    if (groups.empty()) {
        dict.Remove(key);
        return;
    }
    dict.PutKey(key, CPDF_MakeGroupArray(groups, dict.GetDoc()));
}

CPDF_OptContentGroupSet::CPDF_OptContentGroupSet(const CPDF_OptContentGroupList& groups) {
    // Nothing is dropped: a list of A, A, B gives three entries in that order, and Contains
    // answers the same as for A, B.
    for (const auto& g : groups) push_back(g.GetObject());
}

bool CPDF_OptContentGroupSet::Contains(const GLOB_Object& obj) const {
    for (const GLOB_Object& o : *this) {
        // Object numbers repeat from one document to the next, so objects are compared only when
        // they share a document.
        if (o.GetImpl() != obj.GetImpl()) continue;
        // Once the documents agree, a null handle in the set matches without IsEqual being called
        // on it.
        if (o.IsNullHandle() || GLOB_Object::IsEqual(o, obj)) return true;
    }
    return false;
}
