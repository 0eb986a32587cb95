#pragma once
// A view of a CIDSystemInfo dictionary: Registry, Ordering, Supplement.
#include <cstdint>
#include <ostream>
#include <string>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Object.h"

class CPDF_CIDSystemInfo {
public:
    explicit CPDF_CIDSystemInfo(const GLOB_Object& object) : m_object(object) {}
    // A new direct dictionary in the document (the scratch document when none).
    CPDF_CIDSystemInfo(const std::string& registry, const std::string& ordering, std::int32_t supplement,
                       const GLOB_Doc* doc);

    static bool Validate(const GLOB_Object& object, std::string* message);

    std::string GetRegistry() const { return m_object.GetString(std::string("Registry")); }
    std::string GetOrdering() const { return m_object.GetString(std::string("Ordering")); }
    std::int32_t GetSupplement() const { return m_object.GetInteger(std::string("Supplement")); }
    const GLOB_Object& GetObject() const { return m_object; }

    std::ostream& Write(std::ostream& os) const;
    void Trace() const;

private:
    GLOB_Object m_object;
};
