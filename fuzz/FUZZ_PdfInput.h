#pragma once
// The first page of a PDF fuzz input, opened through the substitute host as
// FUZZ_HostDoc opens files (inputs over its size limit are not opened).
#include <cstddef>
#include <cstdint>

#include "FUZZ_HostDoc.h"
#include "FUZZ_Support.h"

// Runs f(doc, page) on the first page of the file the bytes make, when the
// host opens it and it has a page. An error exception is one of the answers.
template <class F>
void FUZZ_OnFirstPage(const std::uint8_t* data, std::size_t size, F f) {
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().Open(data, size, doc)) return;
    FUZZ_Ask([&] {
        if (doc.GetPageCount() > 0) f(doc, doc.GetPage(0));
    });
    FUZZ_HostDoc::Close(doc);
}
