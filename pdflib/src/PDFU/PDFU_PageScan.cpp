#include "PDFU/PDFU_PageScan.h"

#include <map>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "CPDF/iCPDF_Util.h"

namespace NC = CPDF_NameConstants;

PDFU_PageScan::PDFU_PageScan()
    : scanned(false), hasSinglePages(false), hasSeparationSets(false), pageCount(0) {}

PDFU_PageScan::PDFU_PageScan(const GLOB_Doc& doc) : PDFU_PageScan() { Scan(doc); }

void PDFU_PageScan::Clear() {
    scanned = false;
    hasSinglePages = false;
    hasSeparationSets = false;
    kinds.clear();
    groups.clear();
    pageCount = 0;
}

void PDFU_PageScan::Scan(const GLOB_Doc& doc) {
    Clear();
    // Only the page tree is read, so a view without a page implementation will do.
    CPDF_Doc pages(doc.GetImpl(), nullptr);
    unsigned count = pages.GetPageCount();
    pageCount = static_cast<int32_t>(count);

    // Pages are told apart by object identity. Direct page objects (which a
    // damaged file may have) all share one object number, so the key also
    // looks at the handle for them; each is then a page of its own.
    std::map<iCPDF_ObjectKey, int32_t> pageIndex;
    for (unsigned i = 0; i < count; ++i) pageIndex.emplace(iCPDF_ObjectKey(pages.GetPage(i).GetObject()), static_cast<int32_t>(i));

    std::map<iCPDF_ObjectKey, int32_t> printedPageOf;
    for (unsigned f = 0; f < count; ++f) {
        GLOB_Object page = pages.GetPage(f).GetObject();
        iCPDF_ObjectKey key(page);
        if (printedPageOf.count(key)) continue;
        int32_t g = static_cast<int32_t>(groups.size());
        printedPageOf[key] = g;
        std::vector<int32_t> group;
        if (page.Known(NC::Page::SeparationInfo)) {
            hasSeparationSets = true;
            kinds.push_back(kSeparationSet);
            CPDF_SeparationInfo info(pages.GetPage(f).GetSeparationInfo());
            GLOB_Object list = info.GetPages();
            for (int j = 0, n = list.Length(); j < n; ++j) {
                iCPDF_ObjectKey entry(list.GetAt(j));
                printedPageOf[entry] = g;
                // An entry that is none of this document's pages belongs to no
                // printed page of it; it is left out rather than taken for page 0.
                auto found = pageIndex.find(entry);
                if (found != pageIndex.end()) group.push_back(found->second);
            }
        } else {
            hasSinglePages = true;
            kinds.push_back(kSinglePage);
            group.push_back(static_cast<int32_t>(f));
        }
        groups.push_back(std::move(group));
    }
    scanned = true;
}

int32_t PDFU_PageScan::FindGroup(int32_t pageIndex) const {
    for (size_t g = 0; g < groups.size(); ++g)
        for (int32_t index : groups[g])
            if (index == pageIndex) return static_cast<int32_t>(g);
    return -1;
}
