#pragma once
// What the targets that take a pair of documents share: both documents
// opened from one input (see FUZZ_DocInput.h), the compare plug-in's
// operation factory, and the page pairs a run compares (the first).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_PagePair.h"
#include "FUZZ_DocInput.h"
#include "FUZZ_HostDoc.h"
#include "FUZZ_Support.h"

inline const MNTF_CompareOpFactory& FUZZ_CompareFactory() {
    static const MNTF_CompareOpFactory factory{GLOB_Object(), GLOB_Object(), GLOB_Object(), FONT_ResourceContext()};
    return factory;
}

// The first pair of pages as the plug-in pairs them; two documents it
// refuses to pair give their first pages.
inline std::vector<MNTF_PagePair> FUZZ_FirstPagePair(const CPDF_Doc& a, const CPDF_Doc& b) {
    std::vector<MNTF_PagePair> pairs;
    try {
        MNTF_MatchPages(a, b, pairs);
    } catch (const GLIB_Exception&) {
        pairs.clear();
        if (a.GetPageCount() > 0 && b.GetPageCount() > 0) pairs.emplace_back(0, 0);
    }
    if (pairs.size() > 1) pairs.resize(1);
    return pairs;
}

// Opens the input's two documents and hands them to run(input, a, b).
template <class Run>
int FUZZ_RunOnPair(const std::uint8_t* data, std::size_t size, Run run) {
    FUZZ_DocInput in(data, size);
    in.SplitPair();
    CPDF_Doc a, b;
    if (!FUZZ_HostDoc::Get().OpenAs(0, in.first.data, in.first.size, a, "")) return 0;
    if (FUZZ_HostDoc::Get().OpenAs(1, in.second.data, in.second.size, b, "")) {
        FUZZ_Ask([&] { run(in, a, b); });
        FUZZ_HostDoc::Close(b);
    }
    FUZZ_HostDoc::Close(a);
    return 0;
}
