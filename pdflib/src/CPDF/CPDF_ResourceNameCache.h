#pragma once
// The name cache of resource dictionary views: one name counter per resource
// category and the names of the resources by their identity word. Names
// recorded under the same word keep their recording order. Shared by the
// copies of a view; it only grows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "GLOB/GLOB_Object.h"

class CPDF_ResourceNameCache {
public:
    CPDF_ResourceNameCache() : m_counters{} {}

    uint32_t& Counter(int category) { return m_counters[category]; }
    void Record(uint32_t word, const std::string& name) { m_names.emplace(word, name); }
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

    // Properties objects recently named, each stored under its name as this
    // very object (not an equal copy), with the flags of the view that named
    // it. A content stream names the same few groups over and over.
    struct NamedProperties {
        GLOB_Object object;
        std::string name;
        uint32_t flags = 0;
    };
    static constexpr size_t kNamedPropertiesKept = 8;
    std::vector<NamedProperties>& RecentProperties() { return m_recentProperties; }
    // Forgets the recent properties: an entry may have been replaced.
    void ForgetRecentProperties() { m_recentProperties.clear(); }

    // Colour spaces of any document recently named, each by the object its
    // space was read from, with the flags of the view that named it: every
    // element written in a space other than a device space names its space
    // again, and naming it anew copies it into the document first.
    struct NamedColorSpace {
        GLOB_Object source;
        std::string name;
        uint32_t flags = 0;
    };
    static constexpr size_t kNamedColorSpacesKept = 8;
    std::vector<NamedColorSpace>& RecentColorSpaces() { return m_recentColorSpaces; }
    // Forgets what was recently named: an entry may have been put since.
    void ForgetRecent() {
        m_recentProperties.clear();
        m_recentColorSpaces.clear();
    }

private:
    uint32_t m_counters[8];
    std::multimap<uint32_t, std::string> m_names;
    std::vector<NamedProperties> m_recentProperties;
    std::vector<NamedColorSpace> m_recentColorSpaces;
};
