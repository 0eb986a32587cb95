#pragma once
// The name cache of resource dictionary views: one name counter per resource
// category and the names of the resources by their identity word. Names
// recorded under the same word keep their recording order. Shared by the
// copies of a view; it only grows.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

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
    size_t Size() const { return m_names.size(); }

private:
    uint32_t m_counters[8];
    std::multimap<uint32_t, std::string> m_names;
};
