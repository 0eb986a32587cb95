#pragma once
// View of a document's optional-content properties (/OCProperties in the
// catalog): the list of every group, the default configuration and the
// alternate ones; with operations that find, fetch, store and remove it.
#include <ostream>
#include <string>

#include "CPDF/CPDF_OptContentConfig.h"
#include "CPDF/CPDF_OptContentGroup.h"

class CPDF_OptContentProperties {
public:
    // A new dictionary in the document (scratch for none) with /OCGs and /D.
    CPDF_OptContentProperties(const CPDF_OptContentGroupList& groups, const CPDF_OptContentConfig& defaultConfig,
                              const GLOB_Doc& doc);
    explicit CPDF_OptContentProperties(const GLOB_Object& obj) : m_obj(obj) {}

    static bool IsPresent(const GLOB_Doc& doc);
    // The catalog's properties, or new unattached ones in the scratch document.
    static CPDF_OptContentProperties Get(const GLOB_Doc& doc);
    static void Store(const CPDF_OptContentProperties& props, const GLOB_Doc& doc);
    static void Remove(const GLOB_Doc& doc);

    GLOB_Object GetObject() const { return m_obj; }
    CPDF_OptContentGroupList GetOCGs() const;
    CPDF_OptContentGroup GetOCG(int index) const;
    void SetOCGs(const CPDF_OptContentGroupList& groups);
    CPDF_OptContentConfig GetDefaultConfig() const;
    void SetDefaultConfig(const CPDF_OptContentConfig& config);
    bool HasConfigs() const { return m_obj.Known("Configs"); }
    CPDF_OptContentConfigList GetConfigs() const;
    void SetConfigs(const CPDF_OptContentConfigList& configs);
    void RemoveConfigs() { m_obj.Remove("Configs"); }

    static bool Validate(const GLOB_Object& obj, std::string& message);

private:
    GLOB_Object m_obj;
};

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentProperties& props);
