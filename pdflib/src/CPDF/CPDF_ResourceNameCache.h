#pragma once
// The name cache of resource dictionary views: one name counter per resource
// category and the names of the resources by their identity word. Names
// recorded under the same word keep their recording order. Shared by the
// copies of a view; it only grows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CPDF/iCPDF_Util.h"
#include "GLOB/GLOB_Object.h"

class CPDF_ResourceNameCache {
public:
    CPDF_ResourceNameCache() : m_counters{} {}

    uint32_t& Counter(int category) { return m_counters[category]; }
    void Record(uint32_t word, const std::string& name) {
        m_names.emplace(word, name);
        // A name recorded may be a font's candidate now.
        m_recentFonts.Clear();
    }
    // The names recorded with the word, in recording order.
    std::vector<std::string> Names(uint32_t word) const {
        std::vector<std::string> out;
        auto range = m_names.equal_range(word);
        for (auto it = range.first; it != range.second; ++it) out.push_back(it->second);
        return out;
    }
    // Visits the names recorded with the word, in recording order, until
    // the visitor returns true; returns that name, null when none.
    template <class Visitor>
    const std::string* FindName(uint32_t word, Visitor&& visit) const {
        auto range = m_names.equal_range(word);
        for (auto it = range.first; it != range.second; ++it)
            if (visit(it->second)) return &it->second;
        return nullptr;
    }
    size_t Size() const { return m_names.size(); }

    // Names recently given to objects, each under the object it was named
    // for (not an equal copy), with the flags of the view that named it: a
    // content stream names the same few groups and colour spaces over and
    // over. The oldest of more than eight goes.
    class RecentNames {
    public:
        const std::string* Find(const GLOB_Object& object, uint32_t flags) const {
            for (const auto& r : m_entries)
                if (r.flags == flags && iCPDF_IsSameObject(r.object, object)) return &r.name;
            return nullptr;
        }
        void Remember(const GLOB_Object& object, const std::string& name, uint32_t flags) {
            if (m_entries.size() >= 8) m_entries.erase(m_entries.begin());
            m_entries.push_back({object, name, flags});
        }
        void Clear() { m_entries.clear(); }

    private:
        struct Entry {
            GLOB_Object object;
            std::string name;
            uint32_t flags = 0;
        };
        std::vector<Entry> m_entries;
    };
    // Properties objects, stored under their names as this very object.
    RecentNames& RecentProperties() { return m_recentProperties; }
    // Colour spaces of any document, by the object each space was read from.
    RecentNames& RecentColorSpaces() { return m_recentColorSpaces; }
    // Font dictionaries of any document, by the dictionary itself.
    RecentNames& RecentFonts() { return m_recentFonts; }
    // Forgets what was recently named in the categories an entry was put
    // into since. An entry of another category leaves the names alone: the
    // words of colour spaces, properties and graphics states are no word of
    // any other category, so that such an entry is never a candidate of
    // their look-up. The recent fonts go whatever the entry is.
    void ForgetRecent(bool colorSpaces, bool properties, bool states) {
        m_recentFonts.Clear();
        if (properties) m_recentProperties.Clear();
        if (colorSpaces) m_recentColorSpaces.Clear();
        if (states) m_recentStates.clear();
    }
    // Names recently given to graphics state dictionaries made anew, by the
    // text of their entries: a content stream sets the same few states over
    // and over (a trap's overprint).
    const std::string* RecentState(const std::string& entries) const {
        auto it = m_recentStates.find(entries);
        return it == m_recentStates.end() ? nullptr : &it->second;
    }
    void RememberState(const std::string& entries, const std::string& name) {
        if (m_recentStates.size() >= 64) m_recentStates.clear();
        m_recentStates[entries] = name;
    }

private:
    uint32_t m_counters[8];
    std::multimap<uint32_t, std::string> m_names;
    RecentNames m_recentProperties;
    RecentNames m_recentColorSpaces;
    RecentNames m_recentFonts;
    std::map<std::string, std::string> m_recentStates;
};
