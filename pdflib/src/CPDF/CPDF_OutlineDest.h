#pragma once
// Carries one outline item over to a target document during a page copy:
// tells whether the item leads to a copied page, rewrites its destination
// for the target and builds the new item, which reaches its page through a
// GoTo action.
#include "CPDF/CPDF_PageMap.h"
#include "GLOB/GLOB_Object.h"

class CPDF_Doc;

class CPDF_OutlineDestMapper {
public:
    explicit CPDF_OutlineDestMapper(const CPDF_PageMap* pageMap = nullptr) : m_pageMap(pageMap) {}

    bool TargetsMappedPage(const CPDF_Doc& doc, const GLOB_Object& item);
    void RemapDestination(CPDF_Doc& target);
    GLOB_Object BuildItem(CPDF_Doc& target, const GLOB_Object& sourceItem);

    GLOB_Object GetDestination() const { return m_dest; }
    GLOB_Object GetRemappedDestination() const { return m_remapped; }

private:
    const CPDF_PageMap* m_pageMap;
    GLOB_Object m_dest;
    GLOB_Object m_remapped;
};
