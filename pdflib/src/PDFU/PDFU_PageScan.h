#pragma once
// Groups a document's pages into printed pages. A prepress document holds a
// printed page either as one composite page or as a set of separated pages,
// one per ink, tied together by each page's /SeparationInfo whose /Pages
// array lists the whole set. Every separation set is one printed page, and
// every page without /SeparationInfo a printed page of its own. Printed pages
// are numbered from 0 in the order in which their first page occurs.
#include <cstdint>
#include <vector>

#include "GLOB/GLOB_Doc.h"

class PDFU_PageScan {
public:
    enum Kind : int32_t { kSinglePage = 0, kSeparationSet = 1 };

    PDFU_PageScan();
    explicit PDFU_PageScan(const GLOB_Doc& doc);

    // Scans the document again from scratch. An invalid page tree or
    // /SeparationInfo throws, its message starting with the page that could
    // not be read ("page 2: "); the scan is then incomplete and not scanned.
    void Scan(const GLOB_Doc& doc);
    void Clear();
    // The first printed page whose group holds the page index; -1 when none.
    int32_t FindGroup(int32_t pageIndex) const;

    bool scanned;
    bool hasSinglePages;
    bool hasSeparationSets;
    // One per printed page: kSeparationSet or kSinglePage.
    std::vector<int32_t> kinds;
    // One per printed page: the 0-based indices of its pages.
    std::vector<std::vector<int32_t>> groups;
    // The document's page count at the last scan.
    int32_t pageCount;
};
