/*
 * Wraps one optional-content configuration dictionary in typed accessors. The class holds a single
 * handle and caches nothing, so the inline presence tests, setters and removers act on the
 * dictionary itself and a change shows at the next read. States, intents and list modes travel as
 * small integer codes and go into the dictionary as PDF names through the conversion functions.
 * Layer lists are written by the shared group-array helper, and the order tree is handed over as a
 * raw object.
 */
#pragma once
// View of an optional-content configuration dictionary: which layers show
// when the document opens (base state, ON and OFF lists), how a viewer lists
// them (order, list mode), which behave as radio buttons and which are
// locked, with checks of any configuration and of a default one.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_OptContentAppUsage.h"
#include "CPDF/CPDF_OptContentGroup.h"

// Zero stands apart from the three real states, so a zero-initialised value is not taken for ON.
enum CPDF_OptContentBaseState { CPDF_OCBaseStateInvalid = 0, CPDF_OCBaseStateON = 1, CPDF_OCBaseStateOFF = 2,
                                CPDF_OCBaseStateUnchanged = 3 };
// These codes serve as shift counts in the set type below: View is bit 4, Design bit 8 and All bit
// 16, so a set of View and Design is 12.
enum CPDF_OptContentIntent { CPDF_OCIntentInvalid = 0, CPDF_OCIntentView = 2, CPDF_OCIntentDesign = 3,
                             CPDF_OCIntentAll = 4 };
// Intent code c is the bit 1 << c.
using CPDF_OptContentIntentSet = uint32_t;
enum CPDF_OptContentListMode { CPDF_OCListAllPages = 1, CPDF_OCListVisiblePages = 2 };

using CPDF_OptContentGroupLists = std::vector<CPDF_OptContentGroupList>;

CPDF_OptContentBaseState CPDF_BaseStateFromName(const std::string& name);
std::string CPDF_BaseStateName(int state);
// Optional-content intents (the plain names belong to rendering intents).
CPDF_OptContentIntent CPDF_OCIntentFromName(const std::string& name);
std::string CPDF_OCIntentName(int intent);
std::string CPDF_IntentSetNames(CPDF_OptContentIntentSet set);
std::string CPDF_ListModeName(int mode);

// Copying a configuration copies the handle, so both copies edit the same dictionary.
class CPDF_OptContentConfig {
public:
    // A new, empty indirect dictionary in the document (scratch for none).
    explicit CPDF_OptContentConfig(const GLOB_Doc& doc);
    // Takes the object as it is, with no type check; an object of unknown origin can go through
    // Validate first.
    explicit CPDF_OptContentConfig(const GLOB_Object& obj) : m_obj(obj) {}

    GLOB_Object GetObject() const { return m_obj; }

    bool HasName() const { return m_obj.Known("Name"); }
    std::string GetName() const;
    void SetName(const std::string& name) { m_obj.PutString("Name", name); }
    void RemoveName() { m_obj.Remove("Name"); }

    bool HasCreator() const { return m_obj.Known("Creator"); }
    std::string GetCreator() const;
    void SetCreator(const std::string& creator) { m_obj.PutString("Creator", creator); }
    void RemoveCreator() { m_obj.Remove("Creator"); }

    bool HasBaseState() const { return m_obj.Known("BaseState"); }
    CPDF_OptContentBaseState GetBaseState() const;
    void SetBaseState(int state) { m_obj.PutName("BaseState", CPDF_BaseStateName(state)); }
    void RemoveBaseState() { m_obj.Remove("BaseState"); }

    // ON and OFF are exceptions to the base state: with BaseState OFF, the groups listed in /ON
    // are the ones that start visible.
    bool HasON() const { return m_obj.Known("ON"); }
    CPDF_OptContentGroupList GetON() const;
    // An empty list removes /ON instead of storing an empty array, and HasON is false afterwards;
    // OFF and Locked behave alike.
    void SetON(const CPDF_OptContentGroupList& groups) { CPDF_WriteGroupArray(groups, m_obj, "ON"); }
    void RemoveON() { m_obj.Remove("ON"); }

    bool HasOFF() const { return m_obj.Known("OFF"); }
    CPDF_OptContentGroupList GetOFF() const;
    void SetOFF(const CPDF_OptContentGroupList& groups) { CPDF_WriteGroupArray(groups, m_obj, "OFF"); }
    void RemoveOFF() { m_obj.Remove("OFF"); }

    bool HasIntent() const { return m_obj.Known("Intent"); }
    // The result is a bit set, not an intent code: test for View with set & (1u <<
    // CPDF_OCIntentView), not by comparing with the enum value.
    CPDF_OptContentIntentSet GetIntent() const;
    void SetIntent(CPDF_OptContentIntentSet set);
    void RemoveIntent() { m_obj.Remove("Intent"); }

    bool HasAS() const { return m_obj.Known("AS"); }
    CPDF_OptContentAppUsageList GetAS() const;
    void SetAS(const CPDF_OptContentAppUsageList& list);
    void RemoveAS() { m_obj.Remove("AS"); }

    bool HasOrder() const { return m_obj.Known("Order"); }
    // Returned raw because /Order can nest arrays and text labels among the groups, which a flat
    // group list could not hold.
    GLOB_Object GetOrder() const;
    void SetOrder(const GLOB_Object& order);
    void RemoveOrder() { m_obj.Remove("Order"); }

    bool HasListMode() const { return m_obj.Known("ListMode"); }
    CPDF_OptContentListMode GetListMode() const;
    void SetListMode(int mode);
    void RemoveListMode() { m_obj.Remove("ListMode"); }

    bool HasRBGroups() const { return m_obj.Known("RBGroups"); }
    // Each inner list is one radio-button set, in which at most one group is meant to be on at a
    // time.
    CPDF_OptContentGroupLists GetRBGroups() const;
    void SetRBGroups(const CPDF_OptContentGroupLists& lists);
    void RemoveRBGroups() { m_obj.Remove("RBGroups"); }

    // Locked groups (/Locked), which a viewer does not let the user switch.
    bool HasLocked() const { return m_obj.Known("Locked"); }
    CPDF_OptContentGroupList GetLocked() const;
    void SetLocked(const CPDF_OptContentGroupList& groups) { CPDF_WriteGroupArray(groups, m_obj, "Locked"); }
    void RemoveLocked() { m_obj.Remove("Locked"); }

    static bool Validate(const GLOB_Object& obj, std::string& message);
    // PDF allows no base state but ON in the default configuration, so a dictionary fit as an
    // alternate configuration need not be fit as the default.
    static bool ValidateDefault(const GLOB_Object& obj, std::string& message);

private:
    GLOB_Object m_obj;
};

using CPDF_OptContentConfigList = std::vector<CPDF_OptContentConfig>;

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentConfig& config);
std::ostream& DumpConfigs(std::ostream& os, const CPDF_OptContentConfigList& configs);
std::ostream& DumpRBGroups(std::ostream& os, const CPDF_OptContentGroupLists& lists);
