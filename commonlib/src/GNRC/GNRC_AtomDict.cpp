/*
 * Looks up named atoms and reads them as a requested type. The getters go through Find, which,
 * unlike operator[], never creates an entry, so reading leaves the dictionary unchanged. In the
 * typed getters only integers and doubles convert into each other; any other mismatch of kinds
 * gives the caller's default.
 */
#include "GNRC/GNRC_AtomDict.h"

#include <cmath>
#include <limits>
#include <ostream>

#include "GLIB/GLIB_String.h"

GNRC_AtomDict::~GNRC_AtomDict() = default;

const GNRC_Atom* GNRC_AtomDict::Find(const std::string& key) const {
    auto it = m_map.find(key);
    // Points into the map, so it is good only until the entry is removed.
    return it == m_map.end() ? nullptr : &it->second;
}

void GNRC_AtomDict::GetKeys(std::vector<std::string>& keys) const {
    keys.clear();
    for (const auto& entry : m_map) keys.push_back(entry.first);
}

int GNRC_AtomDict::GetInt(const std::string& key, int defaultValue) const {
    const GNRC_Atom* a = Find(key);
    if (!a) return defaultValue;
    if (a->GetKind() == GNRC_Atom::kInteger) return a->GetInt();
    if (a->GetKind() == GNRC_Atom::kDouble) {
        // Truncation toward zero; a double outside the integer range (or NaN)
        // has no integer value and gives the default.
        double d = std::trunc(a->GetDouble());
        // Truncating first lets 2147483647.7 through as 2147483647. The test is negated because
        // NaN fails both comparisons.
        if (!(d >= std::numeric_limits<int>::min() && d <= std::numeric_limits<int>::max())) return defaultValue;
        return static_cast<int>(d);
    }
    return defaultValue;
}

double GNRC_AtomDict::GetDouble(const std::string& key, double defaultValue) const {
    const GNRC_Atom* a = Find(key);
    if (!a) return defaultValue;
    if (a->GetKind() == GNRC_Atom::kDouble) return a->GetDouble();
    if (a->GetKind() == GNRC_Atom::kInteger) return a->GetInt();
    return defaultValue;
}

bool GNRC_AtomDict::GetBool(const std::string& key, bool defaultValue) const {
    const GNRC_Atom* a = Find(key);
    // An integer 1 is not taken as true; it gives the default.
    return a && a->GetKind() == GNRC_Atom::kBoolean ? a->GetBool() : defaultValue;
}

const char* GNRC_AtomDict::GetString(const std::string& key, const char* defaultValue) const {
    const GNRC_Atom* a = Find(key);
    // A stored null text is returned as null, not replaced by the default; a wide text counts as
    // another kind.
    return a && a->GetKind() == GNRC_Atom::kString ? a->GetString() : defaultValue;
}

void* GNRC_AtomDict::GetPointer(const std::string& key, void* defaultValue) const {
    const GNRC_Atom* a = Find(key);
    return a && a->GetKind() == GNRC_Atom::kPointer ? a->GetPointer() : defaultValue;
}

GNRC_Atom GNRC_AtomDict::Get(const std::string& key, const GNRC_Atom& defaultValue) const {
    const GNRC_Atom* a = Find(key);
    // The copy owns its text, so later changes to the dictionary do not affect it.
    return a ? *a : defaultValue;
}

std::ostream& operator<<(std::ostream& os, const GNRC_AtomDict& dict) {
    for (const auto& entry : dict.GetMap()) {
        GLIB_WriteString(os, entry.first);
        os << " = " << entry.second << '\n';
    }
    return os;
}

std::wostream& operator<<(std::wostream& os, const GNRC_AtomDict& dict) {
    for (const auto& entry : dict.GetMap()) os << entry.first << L" = " << entry.second << L'\n';
    return os;
}
