/*
 * Helpers that build a page dictionary, set or take back the catalog entries for opening with the
 * layer panel, and read trap settings from a page. They share no state and work straight on the
 * document or page they are given.
 */
#include "MNTF/MNTF_Utils.h"

#include "CPDF/CPDF_NameConstants.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

bool IsDict(const GLOB_Object& o) { return !o.IsNullHandle() && o.GetType() == GLOB_TypeDict; }

}  // namespace

// Parent is a new empty dictionary, not a node of the document's page tree, so this call alone
// does not make the page part of the document.
CPDF_Page MNTF_NewPageDict(const GRPH_Rect& box, CPDF_Doc& document) {
    GLOB_Object page = document.NewDict(4, true);
    page.PutName("Type", "Page");
    page.PutKey("Parent", document.NewDict(0, true));
    page.PutKey("MediaBox", GLOB_MakeRectArray(box, &document));
    page.PutKey("Resources", document.NewDict(0, true));
    return CPDF_Page(page);
}

void MNTF_ShowLayersOnOpen(CPDF_Doc& document, bool on) {
    GLOB_Object root = document.GetRoot();
    if (on) {
        root.PutName("PageMode", "UseOC");
        GLOB_Object dest = document.NewArray(2, false);
        // The destination points at the first page's object, so the document needs a page before
        // this is switched on.
        dest.Insert(0, document.GetPage(0).GetObject());
        dest.Insert(1, document.NewName("Fit"));
        GLOB_Object action = document.NewDict(2, false);
        action.PutKey("D", dest);
        action.PutName("S", "GoTo");
        root.PutKey("OpenAction", action);
        return;
    }
    GLOB_Object mode = root.Get("PageMode");
    // Switching off takes back only what switching on writes: with any other PageMode both entries
    // stay untouched.
    if (mode.IsNullHandle() || mode.GetType() != GLOB_TypeName || mode.GetName() != "UseOC") return;
    root.Remove("PageMode");
    GLOB_Object action = root.Get("OpenAction");
    if (!IsDict(action)) return;
    GLOB_Object dest = action.Get("D");
    GLOB_Object s = action.Get("S");
    // The open action goes only if it is a GoTo with a two-element Fit destination; a five-element
    // one such as [page /XYZ 0 0 1] stays. The target page is not compared.
    if (dest.IsNullHandle() || dest.GetType() != GLOB_TypeArray || dest.Length() != 2) return;
    GLOB_Object fit = dest.GetAt(1);
    if (fit.GetType() != GLOB_TypeName || fit.GetName() != "Fit") return;
    if (s.IsNullHandle() || s.GetType() != GLOB_TypeName || s.GetName() != "GoTo") return;
    root.Remove("OpenAction");
}

void MNTF_GetPageTrapSettings(const CPDF_Page& page, bool& hasTraps, bool& patternFlattening,
                              std::int32_t& textGrouping) {
    const TPDF_PageTrapInfo view(page);
    // Set in every case, while the other two outputs change only when a parameter set is found, so
    // the caller must give them defaults first.
    hasTraps = view.HasTraps();
    if (!view.HasTrapInfo()) return;
    try {
        TPDF_TrappingInfo trapping = view.GetTrapInfo();
        // The order is the priority: JTPPARAMS is read only when TRAPPARAMS is absent.
        for (const char* set : {"TRAPPARAMS", "JTPPARAMS"}) {
            if (!trapping.HasTrappingParameters(set)) continue;
            TPDF_TrappingParameters parameters = trapping.GetTrappingParameters(set);
            patternFlattening = parameters.GetTrapTilingPattern();
            textGrouping = parameters.GetTextGrouping();
            return;
        }
    } catch (const GLIB_Exception&) {
        // Unreadable trap settings leave the caller's values.
    }
}
