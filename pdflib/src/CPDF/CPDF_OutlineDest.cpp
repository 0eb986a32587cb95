/*
 * Finds where an outline item leads and rebuilds that destination for another document.
 * ResolveDestination takes the item's own destination or searches its actions, looks up names, and
 * accepts only an array that passes the page and fit checks. CPDF_OutlineDest keeps the result
 * between its steps: IsOnCopiedPage fills m_dest, Remap derives m_newDest from it, and MakeItem
 * writes the new item from both, so they have to run in that order.
 */
#include "CPDF/CPDF_OutlineDest.h"

#include <string>
#include <utility>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Outline.h"
#include "CPDF/iCPDF_OCUtil.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Trace.h"

namespace {

// Searches depth first and writes dest only on success. The seen set is shared by all branches, so
// an action reached by two routes is searched once.
bool GoToIn(GLOB_Object& dest, const GLOB_Object& action, iCPDF_VisitedObjects& seen, int depth) {
    // Action chains that lead back to themselves end here.
    if (depth > iCPDF_MaxDepth) return false;
    if (iCPDF_IsDict(action)) {
        if (!seen.Insert(action)) return false;
        GLOB_Object s = iCPDF_Get(action, "S"), d;
        // A GoTo action without a "D" entry does not end the search; it goes on through "Next"
        // like any other action.
        if (iCPDF_IsName(s) && s.GetName() == "GoTo" && action.Lookup("D", d)) {
            dest = d;
            return true;
        }
        GLOB_Object next;
        if (action.Lookup("Next", next)) return GoToIn(dest, next, seen, depth + 1);
        return false;
    }
    if (iCPDF_IsArray(action)) {
        if (!seen.Insert(action)) return false;
        for (int i = 0, n = action.Length(); i < n; ++i)
            if (GoToIn(dest, action.GetAt(i), seen, depth + 1)) return true;
    }
    return false;
}

}  // namespace

bool CPDF_Outline::FindGoToDestination(GLOB_Object& dest, const GLOB_Object& action) {
    iCPDF_VisitedObjects seen;
    return GoToIn(dest, action, seen, 0);
}

bool CPDF_Outline::ResolveDestination(GLOB_Object& dest, const CPDF_Doc& doc, const GLOB_Object& item) {
    GLOB_Object value;
    // "Dest" takes precedence: when it is present but turns out malformed, "A" is not tried.
    if (!item.Lookup("Dest", value)) {
        GLOB_Object action;
        if (!item.Lookup("A", action)) return false;
        if (!FindGoToDestination(value, action)) return false;
    }
    GLOB_Object array;
    int t = value.GetType();
    if (t == GLOB_TypeArray) {
        array = value;
    } else if (t == GLOB_TypeName) {
        if (!doc.LookupDestsEntry(value.GetName(), array)) return false;
    } else if (t == GLOB_TypeString) {
        if (!doc.LookupNamedDestination(value.GetString(), 0, array)) return false;
    } else {
        return false;
    }
    if (!iCPDF_IsArray(array)) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "An array was not found where a Named Destination Array was expected.");
        return false;
    }
    int n = array.Length();
    if (n < 2) return false;
    GLOB_Object page = array.GetAt(0);
    if (!iCPDF_IsDict(page)) {
        GLIB_TRACE(GLIB_TRACE_WARNING,
                   "First element in a named destination should be a Page object, but it is not even a Dict.");
        return false;
    }
    if (!page.Known("Parent")) {
        GLIB_TRACE(GLIB_TRACE_WARNING,
                   "First element in a named destination doesn't appear to be a page because it has no parent node.");
        return false;
    }
    GLOB_Object fit = array.GetAt(1);
    if (!iCPDF_IsName(fit)) return false;
    // The number is the full array length, counting the page and the fit name. XYZ needs 5, the
    // page, the name and three values, so a Fit array with an extra third element is refused.
    static const std::pair<const char*, int> kFits[] = {{"XYZ", 5},  {"Fit", 2},  {"FitH", 3},  {"FitV", 3},
                                                        {"FitR", 6}, {"FitB", 2}, {"FitBH", 3}, {"FitBV", 3}};
    std::string name = fit.GetName();
    for (const auto& f : kFits)
        if (name == f.first && n == f.second) {
            dest = array;
            return true;
        }
    GLIB_TRACE(GLIB_TRACE_WARNING, "Invalid GoTo action.");
    return false;
}

bool CPDF_OutlineDest::IsOnCopiedPage(const CPDF_Doc& source, const GLOB_Object& item) {
    GLOB_Object dest;
    if (!CPDF_Outline::ResolveDestination(dest, source, item)) {
        // Clears what an earlier call resolved, since MakeItem adds an action whenever m_dest is
        // set.
        m_dest = GLOB_Object();
        return false;
    }
    m_dest = dest;
    // m_dest stays set even when the page is not in the map, so false here does not mean that
    // nothing was resolved.
    return m_pageMap && m_pageMap->count(dest.GetAt(0).GetObjectID()) != 0;
}

void CPDF_OutlineDest::Remap(CPDF_Doc& target) {
    if (m_dest.IsNullHandle() || !m_pageMap) return;
    auto it = m_pageMap->find(m_dest.GetAt(0).GetObjectID());
    if (it == m_pageMap->end()) return;
    int n = m_dest.Length();
    GLOB_Object array = target.NewArray(n, false);
    // Only the page is exchanged: a FitH array of source page, name and 700 becomes copied page,
    // name and 700.
    iCPDF_PutAt(array, 0, it->second);
    for (int i = 1; i < n; ++i) iCPDF_PutAt(array, i, m_dest.GetAt(i));
    m_newDest = array;
}

GLOB_Object CPDF_OutlineDest::MakeItem(CPDF_Doc& target, const GLOB_Object& sourceItem) {
    GLOB_Object item = target.NewDict(0, true);
    if (!m_dest.IsNullHandle()) {
        GLOB_Object action = target.NewDict(2, true);
        action.PutName("S", "GoTo");
        // A resolved destination that Remap left without a copy still gets its action, with a null
        // "D".
        action.PutKey("D", m_newDest.IsNullHandle() ? target.NewNull() : m_newDest);
        item.PutKey("A", action);
    }
    GLOB_Object title;
    if (iCPDF_IsDict(sourceItem) && sourceItem.Lookup("Title", title)) item.PutKey("Title", title);
    return item;
}
