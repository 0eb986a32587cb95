/*
 * Carries two catalog entries from one document to another. The output intents are a plain copy;
 * the form is copied with a seed map from source object IDs to objects already in the target, so
 * that the copy refers to those instead of duplicating them. The target's pages must therefore
 * exist before the form is copied.
 */
#include "MNTF/MNTF_CatalogEntries.h"

#include <algorithm>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Impl.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

const char* const kCatalogOutputIntents = "OutputIntents";
const char* const kCatalogAcroForm = "AcroForm";

// Only an indirect object has an ID under which it can be entered in the seed map.
bool IsIndirectDictionary(const GLOB_Object& o) {
    return !o.IsNullHandle() && o.GetType() == GLOB_TypeDict && o.IsIndirect();
}

// The widgets of a page, in the order of its /Annots.
std::vector<GLOB_Object> PageWidgets(const CPDF_Page& page) {
    std::vector<GLOB_Object> widgets;
    const GLOB_Object annots = page.GetObject().Get("Annots");
    if (annots.IsNullHandle() || annots.GetType() != GLOB_TypeArray) return widgets;
    for (int i = 0, n = annots.Length(); i < n; ++i) {
        const GLOB_Object a = annots.GetAt(i);
        if (!IsIndirectDictionary(a)) continue;
        const GLOB_Object subtype = a.Get("Subtype");
        if (!subtype.IsNullHandle() && subtype.GetType() == GLOB_TypeName && subtype.GetName() == "Widget")
            widgets.push_back(a);
    }
    return widgets;
}

}  // namespace

bool MNTF_HasOutputIntents(const CPDF_Doc& document) {
    const GLOB_Object intents = document.GetRoot().Get(kCatalogOutputIntents);
    return !intents.IsNullHandle() && intents.GetType() == GLOB_TypeArray;
}

void MNTF_CopyOutputIntents(const CPDF_Doc& source, CPDF_Doc& target) {
    if (!MNTF_HasOutputIntents(source)) return;
    GLOB_Object root = target.GetRoot();
    root.PutKey(kCatalogOutputIntents, target.Copy(source.GetRoot().Get(kCatalogOutputIntents), 0));
}

void MNTF_CopyAcroForm(const CPDF_Doc& source, CPDF_Doc& target,
                       const std::vector<std::pair<unsigned, unsigned>>& copiedPages) {
    const GLOB_Object form = source.GetRoot().Get(kCatalogAcroForm);
    if (form.IsNullHandle() || form.GetType() != GLOB_TypeDict) return;
    GLOB_ObjectMap seed;
    // Fields lead to widgets and these can refer to their pages, so without the nulls the form
    // copy could bring whole source pages along.
    for (unsigned i = 0, n = source.GetPageCount(); i < n; ++i) {
        const GLOB_Object page = source.GetPage(i).GetObject();
        if (page.IsIndirect()) seed[page.GetObjectID()] = target.NewNull();
    }
    for (const auto& [from, to] : copiedPages) {
        const CPDF_Page sourcePage = source.GetPage(from);
        const CPDF_Page targetPage = target.GetPage(to);
        // This must assign and not emplace: the loop above has already put a null under the page's
        // ID.
        seed[sourcePage.GetObject().GetObjectID()] = targetPage.GetObject();
        // The page copy keeps the order of the annotations, and the widgets
        // stay on the page whatever else leaves it: a widget and its copy
        // stand at the same place among the widgets, and so do the fields
        // above them.
        const std::vector<GLOB_Object> a = PageWidgets(sourcePage), b = PageWidgets(targetPage);
        for (std::size_t k = 0, count = std::min(a.size(), b.size()); k < count; ++k) {
            GLOB_Object widget = a[k], copy = b[k];
            // Climbs from the widget to its topmost field in both documents in step. With widgets
            // W1 and W2 under field F, W1 enters itself and F, and W2 enters itself and stops at
            // F, whose ancestors are already known. That stop and the depth limit also end a
            // /Parent chain that loops.
            for (int depth = 0; depth < 32 && IsIndirectDictionary(widget) && IsIndirectDictionary(copy); ++depth) {
                if (!seed.emplace(widget.GetObjectID(), copy).second) break;
                widget = widget.Get("Parent");
                copy = copy.Get("Parent");
            }
        }
    }
    GLOB_Object root = target.GetRoot();
    // Must come after the seeding, since an object missing from the map is copied anew.
    root.PutKey(kCatalogAcroForm, target.Copy(form, seed, 0));
}
