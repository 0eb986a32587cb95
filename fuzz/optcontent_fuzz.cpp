// Reads fuzz input as a PDF file through the host (see FUZZ_HostDoc.h) and
// works its optional content as the system does: the catalog's
// /OCProperties with their checks, every group (name, intents, usage), the
// default configuration /D and the alternate /Configs (base state, ON, OFF,
// intents, application usages, /Order, list mode, radio-button groups,
// locked groups), readable dumps of all of them, the membership dictionaries
// and groups that the first pages' resources name under /Properties, and the
// copy of the properties and of those pages into a new document. Every
// run ends with answers or an error exception, never a crash, a hang or a
// fatal trace.
//
// Seeds: small real files with layers (TeX's ocg, cairo, Ghostscript pdfmark)
// and the project's own merged documents; see fuzz/seeds/make_host_seeds.sh.
#include <cstdint>
#include <sstream>
#include <string>

#include "CPDF/CPDF_OptContentConfig.h"
#include "CPDF/CPDF_OptContentCopy.h"
#include "CPDF/CPDF_OptContentGroup.h"
#include "CPDF/CPDF_OptContentMembership.h"
#include "CPDF/CPDF_OptContentProperties.h"
#include "CPDF/CPDF_OptContentUsage.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "FUZZ_HostDoc.h"

namespace {

constexpr int kMaxEntries = 64;
constexpr unsigned kMaxPages = 4;

void ReadUsage(const CPDF_OptContentUsage& u) {
    std::string message;
    FUZZ_Ask([&] { CPDF_OptContentUsage::Validate(u.GetObject(), message); });
    FUZZ_Ask([&] { u.GetCreatorInfoCreator(); });
    FUZZ_Ask([&] { u.GetLanguagePreferred(); });
    FUZZ_Ask([&] { u.GetExportState(); });
    FUZZ_Ask([&] { u.GetZoomMin(); });
    FUZZ_Ask([&] { u.GetZoomMax(); });
    FUZZ_Ask([&] { u.GetPrintState(); });
    FUZZ_Ask([&] { u.GetViewState(); });
    FUZZ_Ask([&] { u.GetUserNames(); });
    FUZZ_Ask([&] { u.GetUserType(); });
    FUZZ_Ask([&] { u.GetPageElementType(); });
}

void ReadGroup(const CPDF_OptContentGroup& g) {
    std::string message;
    FUZZ_Ask([&] { CPDF_OptContentGroup::Validate(g.GetObject(), message); });
    FUZZ_Ask([&] { g.GetName(); });
    FUZZ_Ask([&] { g.GetIntent(); });
    FUZZ_Ask([&] { g.HasViewIntent(); });
    FUZZ_Ask([&] {
        if (g.HasUsage()) ReadUsage(g.GetUsage());
    });
    FUZZ_Ask([&] {
        std::ostringstream os;
        os << g;
    });
}

void ReadConfig(const CPDF_OptContentConfig& c, bool isDefault) {
    // An absent /D gives a view without a document, which no reader accepts
    // (checking is the caller's business, as the system does it).
    if (c.GetObject().IsNullHandle()) return;
    std::string message;
    FUZZ_Ask([&] { CPDF_OptContentConfig::Validate(c.GetObject(), message); });
    if (isDefault) FUZZ_Ask([&] { CPDF_OptContentConfig::ValidateDefault(c.GetObject(), message); });
    FUZZ_Ask([&] { c.GetName(); });
    FUZZ_Ask([&] { c.GetCreator(); });
    FUZZ_Ask([&] { c.GetBaseState(); });
    FUZZ_Ask([&] { c.GetON(); });
    FUZZ_Ask([&] { c.GetOFF(); });
    FUZZ_Ask([&] { c.GetIntent(); });
    FUZZ_Ask([&] {
        int n = 0;
        for (const CPDF_OptContentAppUsage& a : c.GetAS()) {
            if (++n > kMaxEntries) break;
            FUZZ_Ask([&] { CPDF_OptContentAppUsage::Validate(a.GetObject(), message); });
            FUZZ_Ask([&] { a.GetEvent(); });
            FUZZ_Ask([&] { a.GetOCGs(); });
            FUZZ_Ask([&] { a.GetCategory(); });
        }
    });
    FUZZ_Ask([&] { c.GetOrder(); });
    FUZZ_Ask([&] { c.GetListMode(); });
    FUZZ_Ask([&] { c.GetRBGroups(); });
    FUZZ_Ask([&] { c.GetLocked(); });
    FUZZ_Ask([&] {
        std::ostringstream os;
        os << c;
    });
}

// A /Properties entry: a membership dictionary or a group.
void ReadReference(const GLOB_Object& entry) {
    if (entry.GetType() != GLOB_TypeDict) return;
    std::string message;
    if (entry.GetName("Type", std::string()) == "OCMD") {
        CPDF_OptContentMembership m(entry);
        FUZZ_Ask([&] { CPDF_OptContentMembership::Validate(entry, message); });
        FUZZ_Ask([&] { m.GetOCGs(); });
        FUZZ_Ask([&] { m.GetVisibilityPolicy(); });
        FUZZ_Ask([&] {
            std::ostringstream os;
            os << m;
        });
    } else {
        ReadGroup(CPDF_OptContentGroup(entry));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().Open(data, size, doc)) return 0;
    FUZZ_Ask([&] {
        FUZZ_Ask([&] {
            if (!doc.HasOCProperties()) return;
            CPDF_OptContentProperties props = CPDF_OptContentProperties::Get(doc);
            std::string message;
            FUZZ_Ask([&] { CPDF_OptContentProperties::Validate(props.GetObject(), message); });
            FUZZ_Ask([&] {
                int n = 0;
                for (const CPDF_OptContentGroup& g : props.GetOCGs())
                    if (++n <= kMaxEntries) ReadGroup(g);
            });
            FUZZ_Ask([&] { ReadConfig(props.GetDefaultConfig(), true); });
            FUZZ_Ask([&] {
                int n = 0;
                if (props.HasConfigs())
                    for (const CPDF_OptContentConfig& c : props.GetConfigs())
                        if (++n <= kMaxEntries) ReadConfig(c, false);
            });
            FUZZ_Ask([&] {
                if (props.GetDefaultConfig().GetObject().IsNullHandle()) return;
                std::ostringstream os;
                os << props;
            });
        });
        // The references of the first pages' resources.
        unsigned count = 0;
        FUZZ_Ask([&] { count = doc.GetPageCount(); });
        std::vector<CPDF_ResourcesDict> resources;
        for (unsigned i = 0; i < count && i < kMaxPages; ++i) {
            FUZZ_Ask([&] {
                CPDF_ResourcesDict rd = doc.GetPage(i).GetResources();
                resources.push_back(rd);
                FUZZ_Ask([&] { CPDF_UsesOptionalContent(rd); });
                GLOB_Object properties = rd.GetCategory("Properties");
                if (properties.GetType() != GLOB_TypeDict) return;
                GLOB_KeyList keys;
                properties.GetKeys(keys);
                int n = 0;
                for (const std::string& k : keys)
                    if (++n <= kMaxEntries) FUZZ_Ask([&] { ReadReference(properties.Get(k)); });
            });
        }
        // Into a new document as the merge does it: the properties when it
        // has none, then the first pages with their contents (which brings
        // their groups over, reusing equal ones), then the properties again.
        FUZZ_Ask([&] {
            CPDF_Doc copy = FUZZ_HostDoc::NewDoc();
            FUZZ_Ask([&] { CPDF_CopyOCPropertiesIfAbsent(doc, copy); });
            if (!resources.empty())
                FUZZ_Ask([&] { copy.CopyPages(doc, 0, static_cast<int>(resources.size()), 0, 0, false, true); });
            FUZZ_Ask([&] { copy.CopyOCProperties(doc); });
            FUZZ_HostDoc::Close(copy);
        });
    });
    FUZZ_HostDoc::Close(doc);
    return 0;
}
