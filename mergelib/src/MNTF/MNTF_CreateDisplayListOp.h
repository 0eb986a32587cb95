#pragma once
// Builds the display list of one page of a merged document so that objects
// can be picked on it: the trap engine reads the page while the element
// property collector records each marked object's type, membership and
// colour. The engine enters the objects only; their arrangement, which a
// pick in a box and the outlines of a selection never need, is made when a
// pick at a point first asks for it (MNTF_ArrangeDisplayListOp makes it with
// a progress of its own).
#include <string>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "FONT/FONT_ResourceContext.h"
#include "GLOB/GLOB_StreamReadOperation.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_DisplayList.h"

class MNTF_CreateDisplayListOp : public GLOB_StreamReadOperation {
public:
    // The document is the merged document the page belongs to; the result
    // receives the new list. lazyOutlines: for a page nobody looks at, whose
    // list answers boxes first (TENG_DisplayList::BuildObjects).
    MNTF_CreateDisplayListOp(const std::wstring& title, const std::wstring& cancelLabel, const MNTF_Encoding& encoding,
                             const FONT_ResourceContext& context, const CPDF_Page& page, const CPDF_Doc& document,
                             MNTF_DisplayList* result, bool lazyOutlines = false);

    // True when the list was built, false when cancelled (the result then
    // holds the partly built list).
    bool Run(void* argument) override;

private:
    MNTF_Encoding m_encoding;
    FONT_ResourceContext m_context;
    CPDF_Page m_page;
    CPDF_Doc m_document;
    MNTF_DisplayList* m_result;
    bool m_lazyOutlines;
};

// Finishes the arrangement of a display list that the operation above
// built. True when done (also when nothing waited), false when cancelled:
// the list is then no longer built.
// With outlinesOnly, it makes only the outlines of the strings that wait
// (a box across one of them needs them), the arrangement still waiting.
class MNTF_ArrangeDisplayListOp : public GLOB_StreamReadOperation {
public:
    MNTF_ArrangeDisplayListOp(const std::wstring& title, const std::wstring& cancelLabel, const MNTF_DisplayList& list,
                              bool outlinesOnly = false);
    bool Run(void* argument) override;

private:
    MNTF_DisplayList m_list;
    bool m_outlinesOnly;
};
