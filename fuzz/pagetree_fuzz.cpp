// Reads fuzz input as a PDF file through the host (see FUZZ_HostDoc.h) and
// works its page tree as the system does: counts the pages, finds the first
// ones and a few far ones by index (and past the last one), reads their boxes
// and rotation, finds each page's index again through the host, reads the
// page labels and counts the label tree's entries, and copies a page into a
// new document with its label. Every run ends with answers or an error
// exception, never a crash, a hang or a fatal trace.
//
// Seeds: small real files (Ghostscript, cairo, TeX) and damaged page trees
// (loops, a catalog listed as a kid, counts that cannot be true); see
// fuzz/seeds/make_host_seeds.sh.
#include <cstdint>
#include <string>

#include "CPDF/CPDF_NumberTree.h"
#include "CPDF/CPDF_Page.h"
#include "FUZZ_HostDoc.h"

namespace {

// Pages read from the front, and how far into the tree a far index may go.
constexpr unsigned kFrontPages = 24;

void ReadPage(const CPDF_Doc& doc, unsigned index) {
    FUZZ_Ask([&] {
        CPDF_Page page = doc.GetPage(index);
        FUZZ_Ask([&] { page.GetMediaBox(); });
        FUZZ_Ask([&] { page.GetCropBox(); });
        FUZZ_Ask([&] { page.GetTrimBox(); });
        FUZZ_Ask([&] { page.GetRotate(); });
        FUZZ_Ask([&] {
            PDDoc pdDoc = 0;
            ASInt32 found = -1;
            CPDF_PDFL_GetPDPage(page, pdDoc, found);
        });
    });
    FUZZ_Ask([&] { doc.GetPageLabel(index); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().Open(data, size, doc)) return 0;
    FUZZ_Ask([&] {
        unsigned count = doc.GetPageCount();
        unsigned front = count < kFrontPages ? count : kFrontPages;
        for (unsigned i = 0; i < front; ++i) ReadPage(doc, i);
        // A few far pages: the last one, the middle one, and one past the end.
        for (unsigned i : {count - 1, count / 2, count})
            if (i >= front) ReadPage(doc, i);
        FUZZ_Ask([&] { doc.GetPageTreeRoot(); });
        FUZZ_Ask([&] {
            GLOB_Object labels;
            if (doc.LookupCatalogKey("PageLabels", &labels)) CPDF_NumberTree::Count(labels);
        });
        FUZZ_Ask([&] { doc.GetWarnings(); });
        if (count == 0) return;
        // The merge operations copy one page per call, with its label.
        FUZZ_Ask([&] {
            CPDF_Doc copy = FUZZ_HostDoc::NewDoc();
            FUZZ_Ask([&] { copy.CopyPages(doc, static_cast<int>(count / 2), 1, 0, 1, false, size % 3 == 0); });
            FUZZ_Ask([&] { copy.GetPageLabel(0); });
            FUZZ_HostDoc::Close(copy);
        });
    });
    FUZZ_HostDoc::Close(doc);
    return 0;
}
