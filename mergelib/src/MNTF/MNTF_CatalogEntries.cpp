#include "MNTF/MNTF_CatalogEntries.h"

#include <algorithm>

#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_Impl.h"
#include "GLOB/GLOB_ObjectType.h"

namespace {

const char* const kCatalogOutputIntents = "OutputIntents";
const char* const kCatalogAcroForm = "AcroForm";

bool IsIndirectDictionary(const GLOB_Object& o) {
    return !o.IsNullHandle() && o.GetType() == GLOB_TypeDict && o.IsIndirect();
}

// The annotation array of a page, or a null handle.
GLOB_Object PageAnnotArray(const CPDF_Page& page) {
    GLOB_Object annots = page.GetObject().Get("Annots");
    return !annots.IsNullHandle() && annots.GetType() == GLOB_TypeArray ? annots : GLOB_Object();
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
    for (unsigned i = 0, n = source.GetPageCount(); i < n; ++i) {
        const GLOB_Object page = source.GetPage(i).GetObject();
        if (page.IsIndirect()) seed[page.GetObjectID()] = target.NewNull();
    }
    for (const auto& [from, to] : copiedPages) {
        const CPDF_Page sourcePage = source.GetPage(from);
        const CPDF_Page targetPage = target.GetPage(to);
        seed[sourcePage.GetObject().GetObjectID()] = targetPage.GetObject();
        const GLOB_Object a = PageAnnotArray(sourcePage), b = PageAnnotArray(targetPage);
        if (a.IsNullHandle() || b.IsNullHandle()) continue;
        // The page copy keeps the order of the annotations: a widget and its
        // copy stand at the same place, and so do the fields above them.
        for (int k = 0, count = std::min(a.Length(), b.Length()); k < count; ++k) {
            GLOB_Object widget = a.GetAt(k), copy = b.GetAt(k);
            for (int depth = 0; depth < 32 && IsIndirectDictionary(widget) && IsIndirectDictionary(copy); ++depth) {
                if (!seed.emplace(widget.GetObjectID(), copy).second) break;
                widget = widget.Get("Parent");
                copy = copy.Get("Parent");
            }
        }
    }
    GLOB_Object root = target.GetRoot();
    root.PutKey(kCatalogAcroForm, target.Copy(form, seed, 0));
}
