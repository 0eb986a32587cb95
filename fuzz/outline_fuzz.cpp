// Reads fuzz input as a PDF file through the host (see FUZZ_HostDoc.h) and
// works its outline and destinations as the system does: walks the outline
// items (siblings and children, a bounded number, each once), resolves each
// item's destination (/Dest, GoTo actions, named destinations through /Dests
// and the /Names tree), looks up the names the document defines, and copies
// pages into a new document, which copies the outline items that lead to
// them. Every run ends with answers or an error exception, never a crash, a
// hang or a fatal trace.
//
// Seeds: small real files with outlines and named destinations (Ghostscript,
// TeX) and damaged outlines (loops); see fuzz/seeds/make_host_seeds.sh.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "CPDF/CPDF_Outline.h"
#include "FUZZ_HostDoc.h"

namespace {

constexpr int kMaxItems = 200;
constexpr int kMaxNames = 32;

// The string keys of a name tree's leaves, at most kMaxNames, each node once.
void CollectTreeNames(const GLOB_Object& root, std::vector<std::string>& names) {
    std::vector<GLOB_Object> todo{root};
    std::set<GLOB_ObjectID> seen;
    int nodes = 0;
    while (!todo.empty() && ++nodes < kMaxItems && static_cast<int>(names.size()) < kMaxNames) {
        GLOB_Object node = todo.back();
        todo.pop_back();
        if (node.GetType() != GLOB_TypeDict) continue;
        if (node.IsIndirect() && !seen.insert(node.GetObjectID()).second) continue;
        GLOB_Object kids = node.Get("Kids");
        if (kids.GetType() == GLOB_TypeArray)
            for (int i = 0; i < kids.Length() && i < kMaxItems; ++i) todo.push_back(kids.GetAt(i));
        GLOB_Object pairs = node.Get("Names");
        if (pairs.GetType() == GLOB_TypeArray)
            for (int i = 0; i < pairs.Length() && static_cast<int>(names.size()) < kMaxNames; i += 2)
                if (pairs.GetAt(i).GetType() == GLOB_TypeString) names.push_back(pairs.GetAt(i).GetString());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CPDF_Doc doc;
    if (!FUZZ_HostDoc::Get().Open(data, size, doc)) return 0;
    FUZZ_Ask([&] {
        // The outline items, depth first, each once.
        GLOB_Object outlines;
        doc.LookupCatalogKey("Outlines", &outlines);
        std::vector<GLOB_Object> todo;
        if (outlines.GetType() == GLOB_TypeDict) todo.push_back(outlines.Get("First"));
        std::set<GLOB_ObjectID> seen;
        int items = 0;
        while (!todo.empty() && items < kMaxItems) {
            GLOB_Object item = todo.back();
            todo.pop_back();
            FUZZ_Ask([&] {
                if (item.GetType() != GLOB_TypeDict) return;
                if (item.IsIndirect() && !seen.insert(item.GetObjectID()).second) return;
                ++items;
                FUZZ_Ask([&] {
                    GLOB_Object dest;
                    CPDF_Outline::ResolveDestination(dest, doc, item);
                });
                FUZZ_Ask([&] {
                    GLOB_Object dest;
                    CPDF_Outline::FindGoToDestination(dest, item.Get("A"));
                });
                todo.push_back(item.Get("Next"));
                todo.push_back(item.Get("First"));
            });
        }
        // Named destinations: the /Dests dictionary's names and the strings of
        // the /Names /Dests tree, each looked up both ways.
        std::vector<std::string> names{"", "Missing"};
        FUZZ_Ask([&] {
            GLOB_Object dests;
            if (doc.LookupCatalogKey("Dests", &dests) && dests.GetType() == GLOB_TypeDict) {
                GLOB_KeyList keys;
                dests.GetKeys(keys);
                for (const std::string& k : keys)
                    if (static_cast<int>(names.size()) < kMaxNames) names.push_back(k);
            }
        });
        FUZZ_Ask([&] {
            GLOB_Object tree;
            if (doc.LookupCatalogKey("Names", &tree) && tree.GetType() == GLOB_TypeDict)
                CollectTreeNames(tree.Get("Dests"), names);
        });
        for (const std::string& name : names) {
            GLOB_Object out;
            FUZZ_Ask([&] { doc.LookupDestsEntry(name, out); });
            FUZZ_Ask([&] { doc.LookupNamedDestination(name, 0, out); });
        }
        // Copying pages copies the outline items that lead to them.
        unsigned count = doc.GetPageCount();
        if (count == 0) return;
        FUZZ_Ask([&] {
            CPDF_Doc copy = FUZZ_HostDoc::NewDoc();
            int n = count < 3 ? static_cast<int>(count) : 3;
            FUZZ_Ask([&] { copy.CopyPages(doc, 0, n, 0, 1, false, false); });
            FUZZ_HostDoc::Close(copy);
        });
    });
    FUZZ_HostDoc::Close(doc);
    return 0;
}
