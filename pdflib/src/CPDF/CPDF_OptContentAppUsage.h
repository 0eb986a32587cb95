#pragma once
// View of an application-usage dictionary of an optional-content
// configuration: the event, the groups concerned and the usage categories.
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "CPDF/CPDF_OptContentGroup.h"

enum CPDF_OptContentUsageCategory {
    CPDF_OCCategoryNone = 0,
    CPDF_OCCategoryView = 2,
    CPDF_OCCategoryPrint = 3,
    CPDF_OCCategoryExport = 4,
    CPDF_OCCategoryZoom = 5,
    CPDF_OCCategoryUser = 6,
    CPDF_OCCategoryLanguage = 7
};
// Category c is in the set when bit (1 << c) is set.
using CPDF_OptContentCategorySet = uint32_t;

std::string CPDF_UsageCategoryName(int category);
CPDF_OptContentUsageCategory CPDF_UsageCategoryFromName(const std::string& name);

class CPDF_OptContentAppUsage {
public:
    // A new dictionary: indirect in the document, direct in the scratch
    // document when none is given.
    CPDF_OptContentAppUsage(CPDF_OptContentUsageCategory event, CPDF_OptContentCategorySet categories,
                            const GLOB_Doc& doc);
    explicit CPDF_OptContentAppUsage(const GLOB_Object& obj) : m_obj(obj) {}

    GLOB_Object GetObject() const { return m_obj; }
    CPDF_OptContentUsageCategory GetEvent() const;
    void SetEvent(CPDF_OptContentUsageCategory event);
    bool HasOCGs() const { return m_obj.Known("OCGs"); }
    CPDF_OptContentGroupList GetOCGs() const;
    void SetOCGs(const CPDF_OptContentGroupList& groups);
    void RemoveOCGs() { m_obj.Remove("OCGs"); }
    CPDF_OptContentCategorySet GetCategory() const;
    void SetCategory(CPDF_OptContentCategorySet categories);

    static bool Validate(const GLOB_Object& obj, std::string& message);
    static bool ValidateCategory(const GLOB_Object& obj, std::string& message);

private:
    GLOB_Object m_obj;
};

using CPDF_OptContentAppUsageList = std::vector<CPDF_OptContentAppUsage>;

std::ostream& operator<<(std::ostream& os, const CPDF_OptContentAppUsage& usage);
std::ostream& operator<<(std::ostream& os, const CPDF_OptContentAppUsageList& list);
