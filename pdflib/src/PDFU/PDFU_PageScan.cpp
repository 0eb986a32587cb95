#include "PDFU/PDFU_PageScan.h"

#include <map>
#include <string>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_SeparationInfo.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"

namespace NC = CPDF_NameConstants;

namespace {

// Groups the pages into printed pages; reading is the page being read.
void ScanPages(PDFU_PageScan& scan, const CPDF_Doc& pages, const std::map<iCPDF_ObjectKey, int32_t>& pageIndex,
               unsigned& reading) {
    const unsigned count = static_cast<unsigned>(scan.pageCount);
    std::map<iCPDF_ObjectKey, int32_t> printedPageOf;
    for (unsigned f = 0; f < count; ++f) {
        reading = f;
        GLOB_Object page = pages.GetPage(f).GetObject();
        iCPDF_ObjectKey key(page);
        if (printedPageOf.count(key)) continue;
        int32_t g = static_cast<int32_t>(scan.groups.size());
        printedPageOf[key] = g;
        std::vector<int32_t> group;
        if (page.Known(NC::Page::SeparationInfo)) {
            scan.hasSeparationSets = true;
            scan.kinds.push_back(PDFU_PageScan::kSeparationSet);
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
            scan.hasSinglePages = true;
            scan.kinds.push_back(PDFU_PageScan::kSinglePage);
            group.push_back(static_cast<int32_t>(f));
        }
        scan.groups.push_back(std::move(group));
    }
}

}  // namespace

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
    // A page that cannot be read is named in the error ("page 2: ...").
    unsigned reading = 0;
    try {
        std::map<iCPDF_ObjectKey, int32_t> pageIndex;
        for (reading = 0; reading < count; ++reading)
            pageIndex.emplace(iCPDF_ObjectKey(pages.GetPage(reading).GetObject()), static_cast<int32_t>(reading));
        ScanPages(*this, pages, pageIndex, reading);
    } catch (GLIB_Exception& e) {
        e.SetDeveloperMessage(("page " + std::to_string(reading + 1) + ": " + e.GetDeveloperMessageNarrow()).c_str());
        throw;
    }
    scanned = true;
}

int32_t PDFU_PageScan::FindGroup(int32_t pageIndex) const {
    for (size_t g = 0; g < groups.size(); ++g)
        for (int32_t index : groups[g])
            if (index == pageIndex) return static_cast<int32_t>(g);
    return -1;
}
