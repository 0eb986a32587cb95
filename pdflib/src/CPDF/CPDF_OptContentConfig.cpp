/*
 * Reads, writes, checks and prints an optional-content configuration dictionary: its names, base
 * state, intents, list mode, group lists, display order, usage entries and radio-button groups.
 * Getters work on the dictionary at each call, supply a default or an empty result for several
 * missing keys, and raise a read error on a wrong type. Setters that take a set or a list drop the
 * key when there is nothing to store. Validate goes over a raw object without raising for the
 * faults it looks for and collects text, and ValidateDefault builds on it, using the getters only
 * once it has passed.
 */
#include "CPDF/CPDF_OptContentConfig.h"

#include "CPDF/CPDF_ValidationStream.h"
#include "CPDF/iCPDF_OCUtil.h"
#include "GLOB/GLOB_TextString.h"

namespace {
const char* const kConfigLabel = "Config Dictionary";
// Indexed by the base state's enum value; the lookups use slots 1 to 3.
const char* const kBaseStates[] = {"", "ON", "OFF", "Unchanged"};
// Indexed by the intent's enum value, which is also its bit number in an intent set: View is bit 2
// (4), Design bit 3 (8) and All bit 4 (16).
const char* const kConfigIntents[] = {"", "", "View", "Design", "All"};

// Validate passes one string for many entries, so it is cleared here to keep an earlier entry's
// text out of the next message.
bool IsValidGroup(const GLOB_Object& obj, std::string& text) {
    text.clear();
    return CPDF_OptContentGroup::Validate(obj, text);
}
}  // namespace

// The table index is cast straight to the enum, so both must keep the same numbering. An unknown
// name gives the invalid value, and the caller decides whether that is an error.
CPDF_OptContentBaseState CPDF_BaseStateFromName(const std::string& name) {
    for (int i = 1; i <= 3; ++i)
        if (name == kBaseStates[i]) return static_cast<CPDF_OptContentBaseState>(i);
    return CPDF_OCBaseStateInvalid;
}
std::string CPDF_BaseStateName(int state) { return state >= 1 && state <= 3 ? kBaseStates[state] : ""; }
// GetIntent ignores an invalid result, while Validate reports it.
CPDF_OptContentIntent CPDF_OCIntentFromName(const std::string& name) {
    for (int i = 2; i <= 4; ++i)
        if (name == kConfigIntents[i]) return static_cast<CPDF_OptContentIntent>(i);
    return CPDF_OCIntentInvalid;
}
std::string CPDF_OCIntentName(int intent) { return intent >= 2 && intent <= 4 ? kConfigIntents[intent] : ""; }
// Names come out in bit order, with a comma before all but the first: the set 12 gives "View,
// Design", and an empty set gives an empty string.
std::string CPDF_IntentSetNames(CPDF_OptContentIntentSet set) {
    std::string out;
    for (int i = 2; i <= 4; ++i)
        if (set & (1u << i)) out += (out.empty() ? "" : ", ") + std::string(kConfigIntents[i]);
    return out;
}
// Any other number gives a readable text and not an error, so this suits output but not the value
// of the ListMode key, which SetListMode writes itself.
std::string CPDF_ListModeName(int mode) {
    if (mode == 1) return "AllPages";
    if (mode == 2) return "VisiblePages";
    return "Invalid ListMode";
}

// The dictionary starts empty, so a new configuration reads as base state ON, intent View and list
// mode AllPages through the getters' defaults.
CPDF_OptContentConfig::CPDF_OptContentConfig(const GLOB_Doc& doc) { m_obj = iCPDF_DocOrScratch(doc).NewDict(0, true); }

// A missing key and an empty string give the same result, so callers can't tell them apart here.
std::string CPDF_OptContentConfig::GetName() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Name", v)) return std::string();
    if (!iCPDF_IsString(v)) iCPDF_READ_ERROR(kConfigLabel, "Name", ": Value must be a String, found: " << iCPDF_TypeName(v));
    return v.GetString();
}

std::string CPDF_OptContentConfig::GetCreator() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Creator", v)) return std::string();
    if (!iCPDF_IsString(v))
        iCPDF_READ_ERROR(kConfigLabel, "Creator", ": Value must be a String, found: " << iCPDF_TypeName(v));
    return v.GetString();
}

// A missing key means ON. A name that is present but unknown is an error and does not fall back to
// that default.
CPDF_OptContentBaseState CPDF_OptContentConfig::GetBaseState() const {
    GLOB_Object v;
    if (!m_obj.Lookup("BaseState", v)) return CPDF_OCBaseStateON;
    if (!iCPDF_IsName(v))
        iCPDF_READ_ERROR(kConfigLabel, "BaseState", ": Value must be a Name, found: " << iCPDF_TypeName(v));
    CPDF_OptContentBaseState s = CPDF_BaseStateFromName(v.GetName());
    if (s == CPDF_OCBaseStateInvalid)
        iCPDF_READ_ERROR(kConfigLabel, "BaseState", ": Value is not a valid base state: " << v.GetName());
    return s;
}

CPDF_OptContentGroupList CPDF_OptContentConfig::GetON() const { return CPDF_ReadGroupArray(m_obj, "ON", kConfigLabel); }
CPDF_OptContentGroupList CPDF_OptContentConfig::GetOFF() const { return CPDF_ReadGroupArray(m_obj, "OFF", kConfigLabel); }
CPDF_OptContentGroupList CPDF_OptContentConfig::GetLocked() const {
    return CPDF_ReadGroupArray(m_obj, "Locked", kConfigLabel);
}

// The key may hold one name or an array of names, and both become a bit set. A missing key counts
// as View, but an unknown name adds no bit: [View Foo] gives 4, and the single name Foo gives 0.
// The result can therefore be empty even though the key is present.
CPDF_OptContentIntentSet CPDF_OptContentConfig::GetIntent() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Intent", v)) return 1u << CPDF_OCIntentView;
    if (iCPDF_IsName(v)) {
        CPDF_OptContentIntent i = CPDF_OCIntentFromName(v.GetName());
        return i == CPDF_OCIntentInvalid ? 0 : 1u << i;
    }
    if (iCPDF_IsArray(v)) {
        CPDF_OptContentIntentSet set = 0;
        for (int k = 0, n = v.Length(); k < n; ++k) {
            GLOB_Object e = v.GetAt(k);
            if (!iCPDF_IsName(e))
                iCPDF_READ_ERROR(kConfigLabel, "Intent", ": Array entry must be a Name, found: " << iCPDF_TypeName(e));
            CPDF_OptContentIntent i = CPDF_OCIntentFromName(e.GetName());
            if (i != CPDF_OCIntentInvalid) set |= 1u << i;
        }
        return set;
    }
    // Ends the function for every other type; there is no return value after it, so the macro must
    // not fall through.
    iCPDF_READ_ERROR(kConfigLabel, "Intent", ": Value must be a name or an array, found: " << iCPDF_TypeName(v));
}

// The form stored depends on how many known bits are set: none removes the key, one stores a plain
// name, more store an array. The set 8 writes the name Design, and 12 writes [View Design]. After
// an empty set GetIntent returns View, not 0, because the missing key has that default.
void CPDF_OptContentConfig::SetIntent(CPDF_OptContentIntentSet set) {
    std::vector<std::string> names;
    for (int i = 2; i <= 4; ++i)
        if (set & (1u << i)) names.push_back(kConfigIntents[i]);
    if (names.empty()) {
        m_obj.Remove("Intent");
    } else if (names.size() == 1) {
        m_obj.PutName("Intent", names[0]);
    } else {
        GLOB_Doc doc = m_obj.GetDoc();
        GLOB_Object a = doc.NewArray(static_cast<int>(names.size()), true);
        for (size_t i = 0; i < names.size(); ++i) a.PutAt(static_cast<int>(i), doc.NewName(names[i]));
        m_obj.PutKey("Intent", a);
    }
}

// Entries are wrapped without a check of their contents. A malformed one shows up only when its
// own getters run or when Validate is called on it.
CPDF_OptContentAppUsageList CPDF_OptContentConfig::GetAS() const {
    GLOB_Object v;
    if (!m_obj.Lookup("AS", v)) return {};
    if (!iCPDF_IsArray(v)) iCPDF_READ_ERROR(kConfigLabel, "AS", ": value must be an Array, found: " << iCPDF_TypeName(v));
    CPDF_OptContentAppUsageList out;
    for (int i = 0, n = v.Length(); i < n; ++i) out.emplace_back(v.GetAt(i));
    return out;
}

// Replaces the whole array; an empty list removes the key, which GetAS reads back as an empty
// list.
void CPDF_OptContentConfig::SetAS(const CPDF_OptContentAppUsageList& list) {
    if (list.empty()) {
        m_obj.Remove("AS");
        return;
    }
    GLOB_Object a = m_obj.GetDoc().NewArray(static_cast<int>(list.size()), true);
    for (size_t i = 0; i < list.size(); ++i) iCPDF_PutAt(a, static_cast<int>(i), list[i].GetObject());
    m_obj.PutKey("AS", a);
}

// A missing key gives a default-constructed object. The entries are not looked at, so callers must
// be ready for both dictionaries and nested arrays.
GLOB_Object CPDF_OptContentConfig::GetOrder() const {
    GLOB_Object v;
    if (!m_obj.Lookup("Order", v)) return GLOB_Object();
    if (!iCPDF_IsArray(v)) iCPDF_READ_ERROR(kConfigLabel, "Order", ": Value must be an Array, found: " << iCPDF_TypeName(v));
    return v;
}

// Builds new arrays for the top level and for the lists directly inside it, and keeps each element
// at its index. For [A [B C]] the outer array has 2 slots, and slot 1 gets a new array of 2.
// Anything deeper is passed on as a single element. The key is replaced only after the whole array
// is built, so an error on the way leaves the old order in place.
void CPDF_OptContentConfig::SetOrder(const GLOB_Object& order) {
    GLOB_Doc doc = m_obj.GetDoc();
    int n = order.Length();
    GLOB_Object out = doc.NewArray(n, true);
    for (int i = 0; i < n; ++i) {
        GLOB_Object e = order.GetAt(i);
        if (iCPDF_IsDict(e)) {
            iCPDF_PutAt(out, i, e);
        } else if (iCPDF_IsArray(e)) {
            int m = e.Length();
            GLOB_Object nested = doc.NewArray(m, true);
            for (int j = 0; j < m; ++j) iCPDF_PutAt(nested, j, e.GetAt(j));
            out.PutAt(i, nested);
        }
    }
    m_obj.PutKey("Order", out);
}

// A missing key means AllPages, while any name other than the two known ones is an error.
CPDF_OptContentListMode CPDF_OptContentConfig::GetListMode() const {
    GLOB_Object v;
    if (!m_obj.Lookup("ListMode", v)) return CPDF_OCListAllPages;
    if (!iCPDF_IsName(v))
        iCPDF_READ_ERROR(kConfigLabel, "ListMode", ": Value must be a Name, found: " << iCPDF_TypeName(v));
    if (v.GetName() == "VisiblePages") return CPDF_OCListVisiblePages;
    if (v.GetName() == "AllPages") return CPDF_OCListAllPages;
    iCPDF_READ_ERROR(kConfigLabel, "ListMode", ": Invalid list mode value: " << iCPDF_Printed(v));
}

// Uses the same numbers as CPDF_ListModeName: 1 for all pages and 2 for visible pages.
void CPDF_OptContentConfig::SetListMode(int mode) {
    m_obj.PutName("ListMode", mode == 2 ? "VisiblePages" : mode == 1 ? "AllPages" : "");
}

// Each inner array becomes one list at the same position, so the grouping survives the read. An
// entry that is not an array fails the whole read.
CPDF_OptContentGroupLists CPDF_OptContentConfig::GetRBGroups() const {
    GLOB_Object v;
    if (!m_obj.Lookup("RBGroups", v)) return {};
    if (!iCPDF_IsArray(v)) iCPDF_READ_ERROR(kConfigLabel, "RBGroups", ": key has an invalid entry: Must be an array");
    CPDF_OptContentGroupLists out;
    for (int i = 0, n = v.Length(); i < n; ++i) {
        GLOB_Object e = v.GetAt(i);
        if (!iCPDF_IsArray(e))
            iCPDF_READ_ERROR(kConfigLabel, "RBGroups", ": Array has an invalid entry(" << i << "): Must be an array");
        out.push_back(CPDF_GroupsFromArray(e));
    }
    return out;
}

// Only an empty outer list removes the key. An empty inner list still takes its slot, so the
// positions of the others don't shift.
void CPDF_OptContentConfig::SetRBGroups(const CPDF_OptContentGroupLists& lists) {
    if (lists.empty()) {
        m_obj.Remove("RBGroups");
        return;
    }
    GLOB_Doc doc = m_obj.GetDoc();
    GLOB_Object a = doc.NewArray(static_cast<int>(lists.size()), true);
    for (size_t i = 0; i < lists.size(); ++i) a.PutAt(static_cast<int>(i), CPDF_MakeGroupArray(lists[i], doc));
    m_obj.PutKey("RBGroups", a);
}

// Keys that are absent are passed over, since none is required here. Apart from an object that is
// not a dictionary, a finding does not stop the check, so one call can report several problems.
bool CPDF_OptContentConfig::Validate(const GLOB_Object& obj, std::string& message) {
    CPDF_ValidationStream vs(&message);
    if (!iCPDF_IsDict(obj)) {
        vs << kConfigLabel << " key is not a dictionary";
        return false;
    }
    // Starts a message with the dictionary label and the key, then hands back the stream so the
    // caller can add the rest. It holds a reference to the local stream and must not outlive this
    // call.
    auto line = [&](const char* key) -> std::ostream& { return vs << kConfigLabel << "->" << key; };
    std::string text;
    // Shared by all the lookups below, so its value counts only inside a branch whose own Lookup
    // succeeded.
    GLOB_Object v;
    // The type test runs only when the lookup has found the key; with the operands swapped it
    // would test the value left by an earlier key.
    for (const char* key : {"Name", "Creator"})
        if (obj.Lookup(key, v) && !iCPDF_IsString(v)) line(key) << " key must be a string";
    if (obj.Lookup("BaseState", v)) {
        if (!iCPDF_IsName(v))
            line("BaseState") << " key must be a name";
        else if (CPDF_BaseStateFromName(v.GetName()) == CPDF_OCBaseStateInvalid)
            line("BaseState") << " value is not a valid base state: " << v.GetName();
    }
    if (obj.Lookup("ON", v)) {
        if (!iCPDF_IsArray(v))
            line("ON") << " key must be an array";
        else
            for (int i = 0, n = v.Length(); i < n; ++i)
                if (!IsValidGroup(v.GetAt(i), text)) line("ON") << " array has an invalid entry: " << text;
    }
    if (obj.Lookup("OFF", v)) {
        if (!iCPDF_IsArray(v))
            line("OFF") << " key must be an array";
        else
            for (int i = 0, n = v.Length(); i < n; ++i)
                if (!IsValidGroup(v.GetAt(i), text)) line("OFF") << " key has an invalid array entry: " << text;
    }
    // Stricter than GetIntent: a name outside the table is reported here, whereas the getter
    // leaves it out of the set.
    if (obj.Lookup("Intent", v)) {
        if (iCPDF_IsName(v)) {
            if (CPDF_OCIntentFromName(v.GetName()) == CPDF_OCIntentInvalid) line("Intent") << " is not a valid intent";
        } else if (iCPDF_IsArray(v)) {
            for (int k = 0, n = v.Length(); k < n; ++k) {
                GLOB_Object e = v.GetAt(k);
                if (!iCPDF_IsName(e))
                    line("Intent") << " array entry must be a name.";
                else if (CPDF_OCIntentFromName(e.GetName()) == CPDF_OCIntentInvalid)
                    line("Intent") << "(" << k << ") is not a valid intent";
            }
        } else {
            line("Intent") << " key must be a name or array";
        }
    }
    if (obj.Lookup("AS", v)) {
        if (!iCPDF_IsArray(v)) {
            line("AS") << " value must be an array";
        } else {
            for (int i = 0, n = v.Length(); i < n; ++i) {
                // This loop doesn't go through IsValidGroup, so it has to clear the shared string
                // itself.
                text.clear();
                if (!CPDF_OptContentAppUsage::Validate(v.GetAt(i), text))
                    line("AS") << " key has an invalid array entry: " << text;
            }
        }
    }
    if (obj.Lookup("Order", v)) {
        if (!iCPDF_IsArray(v)) {
            line("Order") << " value must be an array";
        } else {
            // Two levels are accepted: a group, or an array of groups that may begin with a
            // string. With valid groups A and B, [A [(Label) B]] passes. Past that leading string
            // an inner element must be a dictionary, so a string at index 1 or an array at the
            // second level is reported.
            for (int i = 0, n = v.Length(); i < n; ++i) {
                GLOB_Object e = v.GetAt(i);
                if (iCPDF_IsDict(e)) {
                    if (!IsValidGroup(e, text)) line("Order") << " key has an invalid array entry: " << text;
                } else if (iCPDF_IsArray(e)) {
                    for (int j = 0, m = e.Length(); j < m; ++j) {
                        GLOB_Object f = e.GetAt(j);
                        // A string first in a nested list is its label, as
                        // SetOrder writes it.
                        if (j == 0 && iCPDF_IsString(f)) continue;
                        if (!iCPDF_IsDict(f))
                            line("Order") << " key is not a dictonary";
                        else if (!IsValidGroup(f, text))
                            line("Order") << " key has an invalid nested array" << " entry: " << text;
                    }
                } else {
                    line("Order") << " key is not a dictionary or array";
                }
            }
        }
    }
    if (obj.Lookup("ListMode", v)) {
        if (!iCPDF_IsName(v))
            line("ListMode") << " value must be a name";
        else if (v.GetName() != "AllPages" && v.GetName() != "VisiblePages")
            line("ListMode") << " value is invalid";
    }
    if (obj.Lookup("RBGroups", v)) {
        if (!iCPDF_IsArray(v)) {
            line("RBGroups") << " value must be an array";
        } else {
            for (int h = 0, n = v.Length(); h < n; ++h) {
                GLOB_Object e = v.GetAt(h);
                if (!iCPDF_IsArray(e)) {
                    line("RBGroups") << "[" << h << "] must be an array";
                    // Skips the inner loop, which needs an array, and goes on with the next entry.
                    continue;
                }
                // Messages carry both indexes: a number as the first element of the second array
                // is reported as RBGroups[1][0].
                for (int i = 0, m = e.Length(); i < m; ++i) {
                    GLOB_Object f = e.GetAt(i);
                    if (!iCPDF_IsDict(f))
                        line("RBGroups") << "[" << h << "][" << i << "] must be a dict";
                    else if (!IsValidGroup(f, text))
                        line("RBGroups") << "[" << h << "][" << i << "] has an invalid entry: " << text;
                }
            }
        }
    }
    return vs.IsEmpty();
}

bool CPDF_OptContentConfig::ValidateDefault(const GLOB_Object& obj, std::string& message) {
    // Has to come first: it rejects the wrong types and unknown base states on which GetBaseState
    // and GetIntent below would raise an error.
    if (!Validate(obj, message)) return false;
    CPDF_ValidationStream vs(&message);
    CPDF_OptContentConfig config(obj);
    // A missing base state is accepted, in line with GetBaseState, which reads it as ON. OFF and
    // Unchanged are valid in other configurations and are refused only here.
    if (config.HasBaseState() && config.GetBaseState() != CPDF_OCBaseStateON)
        vs << kConfigLabel << "->" << "D" << ": Key is invalid for a default Config," << " BaseState must be On";
    // Tests the View bit alone, so further intents may stand beside it: View with Design is 12,
    // and 12 & 4 is not zero. Design alone is 8 and fails. A missing key passes because GetIntent
    // then returns View.
    if (!(config.GetIntent() & (1u << CPDF_OCIntentView)))
        vs << kConfigLabel << "->" << "D" << ": Key is invalid for a default Config," << " Intent must be View";
    return vs.IsEmpty();
}

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentConfig& c) {
    // Everything is fetched before the first write, so a getter that raises an error leaves the
    // output untouched. Keep new fields in this block and not inline in the output below.
    CPDF_OptContentGroupLists rb = c.GetRBGroups();
    GLOB_Object order = c.GetOrder();
    CPDF_OptContentAppUsageList as = c.GetAS();
    CPDF_OptContentGroupList off = c.GetOFF(), on = c.GetON();
    CPDF_OptContentBaseState base = c.GetBaseState();
    std::string creator = c.GetCreator(), name = c.GetName();
    CPDF_OptContentListMode mode = c.GetListMode();
    CPDF_OptContentIntentSet intent = c.GetIntent();
    os << "\n******* CPDF_OptContentConfig *********\n";
    os << "Name        : ";
    GLOB_WriteTextString(os, name);
    os << "\n";
    os << "Creator     : ";
    GLOB_WriteTextString(os, creator);
    os << "\n";
    os << "BaseState   : " << CPDF_BaseStateName(base) << "\n";
    os << "Intent      : " << CPDF_IntentSetNames(intent) << "\n";
    os << "ListMode    : " << CPDF_ListModeName(mode) << "\n";
    os << "On OCGs...    " << on << "\n";
    os << "Off OCGs...   " << off << "\n";
    os << "AppUsage...   " << as << "\n";
    os << "Order...      ";
    order.Dump(os);
    os << "\n";
    os << "Radio OCGs... ";
    DumpRBGroups(os, rb);
    os << "\n";
    return os;
}

// Entries are read as they are printed, so if one raises an error, the heading and the entries
// before it are already in the stream.
std::ostream& DumpConfigs(std::ostream& os, const CPDF_OptContentConfigList& configs) {
    os << "\n******* CPDF_OptContentConfig Vector *********\n";
    for (size_t i = 0; i < configs.size(); ++i) os << "Entry: " << i << "\n" << configs[i];
    return os;
}

// Also prints the radio-button part of a single configuration. An empty list prints just the
// heading.
std::ostream& DumpRBGroups(std::ostream& os, const CPDF_OptContentGroupLists& lists) {
    os << "\n******* CPDF_OptContentRBGroup Vector *********\n";
    for (size_t i = 0; i < lists.size(); ++i) os << "Entry: " << i << lists[i];
    return os;
}
