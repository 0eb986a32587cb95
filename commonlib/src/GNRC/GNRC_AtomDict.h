#pragma once
// A dictionary from narrow names to atoms, ordered by the byte values of the
// names. Typed getters take a default for a missing key or another kind.
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "GNRC/GNRC_Atom.h"

class GNRC_AtomDict {
public:
    GNRC_AtomDict() = default;
    GNRC_AtomDict(const GNRC_AtomDict&) = default;
    GNRC_AtomDict& operator=(const GNRC_AtomDict&) = default;
    virtual ~GNRC_AtomDict();

    // Creates the entry when missing (an integer 0) and returns it for assignment.
    GNRC_Atom& operator[](const char* key) { return m_map[key ? key : ""]; }
    GNRC_Atom& operator[](const std::string& key) { return m_map[key]; }
    // Inserts or replaces.
    void Set(const std::string& key, const GNRC_Atom& value) { m_map[key] = value; }

    bool Contains(const std::string& key) const { return m_map.count(key) != 0; }
    void Remove(const std::string& key) { m_map.erase(key); }
    void Clear() { m_map.clear(); }
    void GetKeys(std::vector<std::string>& keys) const;
    std::size_t Size() const { return m_map.size(); }

    // Integer of a kind-0 entry, a kind-1 double truncated toward zero, else the default.
    int GetInt(const std::string& key, int defaultValue) const;
    // Double of a kind-1 entry, a kind-0 integer as a double, else the default.
    double GetDouble(const std::string& key, double defaultValue) const;
    bool GetBool(const std::string& key, bool defaultValue) const;
    // Text of a kind-3 entry (owned by the dictionary), else the default pointer.
    const char* GetString(const std::string& key, const char* defaultValue) const;
    void* GetPointer(const std::string& key, void* defaultValue) const;
    // A copy of the entry, or of the default when the key is missing.
    GNRC_Atom Get(const std::string& key, const GNRC_Atom& defaultValue) const;

    const std::map<std::string, GNRC_Atom>& GetMap() const { return m_map; }

private:
    const GNRC_Atom* Find(const std::string& key) const;

    std::map<std::string, GNRC_Atom> m_map;
};

// Each entry as: key " = " atom line feed, in key order.
std::ostream& operator<<(std::ostream& os, const GNRC_AtomDict& dict);
std::wostream& operator<<(std::wostream& os, const GNRC_AtomDict& dict);
