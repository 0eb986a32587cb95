#pragma once
// The destination record of one outline item during a page copy: it
// resolves the item's destination, tells whether it leads to a copied page,
// rebuilds it for the destination document with the copied page, and makes
// the new item, which reaches its page through a GoTo action. Copied by
// value; every record of one outline copy points to the same page map.
#include "CPDF/CPDF_PageMap.h"
#include "GLOB/GLOB_Object.h"

class CPDF_Doc;

class CPDF_OutlineDest {
public:
    explicit CPDF_OutlineDest(const CPDF_PageMap* pageMap = nullptr) : m_pageMap(pageMap) {}

    // Resolves the item's destination into the record; true when the page
    // its first element names is in the page map.
    bool IsOnCopiedPage(const CPDF_Doc& source, const GLOB_Object& item);
    // The resolved destination rebuilt in the destination document with the
    // copied page as element 0; stays null when the page was not copied.
    void Remap(CPDF_Doc& target);
    // A new indirect item dictionary: the source item's "Title", and for a
    // resolved destination an "A" GoTo action to the new destination.
    GLOB_Object MakeItem(CPDF_Doc& target, const GLOB_Object& sourceItem);

    const CPDF_PageMap* GetPageMap() const { return m_pageMap; }
    GLOB_Object GetDestination() const { return m_dest; }
    GLOB_Object GetNewDestination() const { return m_newDest; }

private:
    const CPDF_PageMap* m_pageMap;
    GLOB_Object m_dest;
    GLOB_Object m_newDest;
};
