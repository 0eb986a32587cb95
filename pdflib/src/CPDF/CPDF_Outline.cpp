// The outline copy of the document: after a page copy, the part of the
// source's outline that leads to the copied pages is rebuilt in this
// document under one new top-level item "Bookmarks".
//
// The source outline is read into a flat list of nodes with an explicit
// stack (sibling chains in a loop, children one level deeper), so that long
// sibling chains and deep outlines need no deeper native stack, and an item
// met a second time (a "Next" or "First" chain that comes back) is an error.
#include <map>
#include <memory>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"

namespace NC = CPDF_NameConstants;

namespace {

bool IsDict(const GLOB_Object& o) { return o.GetType() == GLOB_TypeDict; }

// The destination of one outline item: resolved in the source, then rebuilt
// for this document.
struct OutlineDest {
    const CPDF_PageMap* pageMap = nullptr;
    GLOB_Object dest;
    GLOB_Object newDest;

    // Resolves the item's destination ("Dest", or the "D" of a GoTo action
    // under "A"; names and strings through the named destinations) and tells
    // whether it leads to a copied page.
    bool IsOnCopiedPage(const CPDF_Doc& source, const GLOB_Object& item) {
        GLOB_Object d;
        if (!item.Lookup(NC::Outline::Dest, d)) {
            GLOB_Object action = item.Get(NC::Outline::A);
            if (!IsDict(action)) return false;
            GLOB_Object s = action.Get(NC::Action::S);
            if (s.GetType() != GLOB_TypeName || s.GetName() != NC::Action::GoTo) return false;
            d = action.Get(NC::Action::D);
        }
        GLOB_Object array;
        if (d.GetType() == GLOB_TypeName) {
            if (!source.LookupDestsEntry(d.GetName(), array)) return false;
        } else if (d.GetType() == GLOB_TypeString) {
            if (!source.LookupNamedDestination(d.GetString(), 0, array)) return false;
        } else if (d.GetType() == GLOB_TypeArray) {
            array = d;
        } else {
            return false;
        }
        if (!IsValidDestination(array)) return false;
        dest = array;
        return pageMap->count(array.GetAt(0).GetObjectID()) != 0;
    }

    static bool IsValidDestination(const GLOB_Object& array) {
        if (array.GetType() != GLOB_TypeArray || array.Length() <= 1) return false;
        GLOB_Object page = array.GetAt(0);
        if (!IsDict(page) || !page.Known(NC::Page::Parent)) return false;
        GLOB_Object fit = array.GetAt(1);
        if (fit.GetType() != GLOB_TypeName) return false;
        static const std::pair<const std::string*, int> kFits[] = {
            {&NC::Destination::XYZ, 5},  {&NC::Destination::Fit, 2},   {&NC::Destination::FitH, 3},
            {&NC::Destination::FitV, 3}, {&NC::Destination::FitR, 6},  {&NC::Destination::FitB, 2},
            {&NC::Destination::FitBH, 3}, {&NC::Destination::FitBV, 3},
        };
        std::string name = fit.GetName();
        for (const auto& f : kFits)
            if (*f.first == name) return array.Length() == f.second;
        return false;
    }

    void Remap(CPDF_Doc& doc) {
        if (dest.IsNullHandle()) return;
        auto it = pageMap->find(dest.GetAt(0).GetObjectID());
        if (it == pageMap->end()) return;
        int n = dest.Length();
        newDest = doc.NewArray(n, false);
        newDest.PutAt(0, it->second);
        for (int i = 1; i < n; ++i) newDest.PutAt(i, doc.Copy(dest.GetAt(i), 0));
    }

    GLOB_Object MakeItem(CPDF_Doc& doc, const GLOB_Object& sourceItem) {
        GLOB_Object item = doc.NewDict(4, true);
        if (!dest.IsNullHandle()) {
            GLOB_Object action = doc.NewDict(2, true);
            action.PutName(NC::Action::S, NC::Action::GoTo);
            action.PutKey(NC::Action::D, newDest.IsNullHandle() ? doc.NewNull() : newDest);
            item.PutKey(NC::Outline::A, action);
        }
        GLOB_Object title;
        if (IsDict(sourceItem) && sourceItem.Lookup(NC::Outline::Title, title)) item.PutKey(NC::Outline::Title, doc.Copy(title, 0));
        return item;
    }
};

struct OutlineNode {
    GLOB_Object sourceItem;
    GLOB_Object newItem;
    bool retained = false;
    int parent = -1;            // index of the parent node, -1 for the root
    std::vector<int> children;  // retained children, in source order
    OutlineDest dest;
};

}  // namespace

void CPDF_Doc::CopyOutlines(const CPDF_Doc& source, const CPDF_PageMap& pageMap) {
    GLOB_Object outlines;
    if (!source.LookupCatalogKey(NC::Catalog::Outlines, &outlines) || pageMap.empty()) return;
    const CPDF_PageMap map = pageMap;
    std::vector<OutlineNode> nodes(1);
    nodes[0].dest.pageMap = &map;
    if (!IsDict(outlines)) return;

    // Reads the outline: every item gets a node; a retained node is listed
    // with its parent, which then counts as retained too.
    iCPDF_VisitedObjects seen;
    seen.Insert(outlines);
    struct Chain {
        GLOB_Object item;  // next item of the sibling chain to read
        int parent;
        std::vector<int> read;  // nodes of this chain read so far
    };
    std::vector<Chain> stack;
    stack.push_back(Chain{outlines.Get(NC::Outline::First), 0, {}});
    while (!stack.empty()) {
        Chain& chain = stack.back();
        if (!IsDict(chain.item)) {
            // The chain is done: its retained items go to the parent, and a
            // parent with a retained child is retained itself.
            int parent = chain.parent;
            std::vector<int> read = std::move(chain.read);
            stack.pop_back();
            for (int n : read) {
                if (!nodes[n].retained) continue;
                nodes[parent].children.push_back(n);
                nodes[parent].retained = true;
            }
            if (parent != 0) {
                OutlineNode& p = nodes[parent];
                if (p.dest.IsOnCopiedPage(source, p.sourceItem)) p.retained = true;
            }
            continue;
        }
        GLOB_Object item = chain.item;
        if (!seen.Insert(item))
            GLIB_THROW(CPDF_Exception, 1128025, "Outline items refer back to each other.");
        if (stack.size() > static_cast<size_t>(iCPDF_MaxDepth))
            GLIB_THROW(CPDF_Exception, 1128025, "Outline items are nested too deeply.");
        int index = static_cast<int>(nodes.size());
        nodes.emplace_back();
        nodes[index].sourceItem = item;
        nodes[index].parent = chain.parent;
        nodes[index].dest.pageMap = &map;
        chain.read.push_back(index);
        chain.item = item.Get(NC::Outline::Next);
        // The item's own destination is resolved after its children, as the
        // children are read first; an item without children is settled now.
        GLOB_Object first = item.Get(NC::Outline::First);
        if (IsDict(first)) {
            stack.push_back(Chain{first, index, {}});
        } else if (nodes[index].dest.IsOnCopiedPage(source, item)) {
            nodes[index].retained = true;
        }
    }
    if (!nodes[0].retained) return;
    nodes[0].sourceItem = outlines;

    for (OutlineNode& node : nodes) {
        if (!node.retained) continue;
        node.dest.Remap(*this);
        node.newItem = node.dest.MakeItem(*this, node.sourceItem);
    }

    // The new top-level item follows the old last one.
    GLOB_Object target;
    // An "Outlines" entry that is no dictionary cannot take items and is
    // replaced like a missing one.
    if (!LookupCatalogKey(NC::Catalog::Outlines, &target) || !IsDict(target)) {
        target = NewDict(3, true);
        PutCatalogKey(NC::Catalog::Outlines, target);
        target.PutName(NC::Common::Type, NC::Catalog::Outlines);
    }
    GLOB_Object root = nodes[0].newItem;
    root.PutKey(NC::Outline::Parent, target);
    GLOB_Object last;
    if (target.Lookup(NC::Outline::Last, last)) {
        root.PutKey(NC::Outline::Prev, last);
        if (IsDict(last)) last.PutKey(NC::Outline::Next, root);
    }
    target.PutKey(NC::Outline::Last, root);
    if (!target.Known(NC::Outline::First)) target.PutKey(NC::Outline::First, root);
    GLOB_Object count;
    if (target.Lookup(NC::Outline::Count, count)) {
        if (count.GetType() == GLOB_TypeInteger && count.GetInteger() < 0)
            target.PutInteger(NC::Outline::Count, count.GetInteger() - 1, false);
    } else {
        target.PutInteger(NC::Outline::Count, -1, false);
    }
    root.PutString(NC::Outline::Title, "Bookmarks");

    for (size_t i = 0; i < nodes.size(); ++i) {
        OutlineNode& node = nodes[i];
        if (!node.retained) continue;
        const std::vector<int>& kids = node.children;
        int n = static_cast<int>(kids.size());
        for (int k = 0; k + 1 < n; ++k) {
            nodes[kids[k]].newItem.PutKey(NC::Outline::Next, nodes[kids[k + 1]].newItem);
            nodes[kids[k + 1]].newItem.PutKey(NC::Outline::Prev, nodes[kids[k]].newItem);
        }
        node.newItem.PutInteger(NC::Outline::Count, -n, false);
        if (n > 0) {
            node.newItem.PutKey(NC::Outline::First, nodes[kids.front()].newItem);
            node.newItem.PutKey(NC::Outline::Last, nodes[kids.back()].newItem);
        }
        if (i != 0) node.newItem.PutKey(NC::Outline::Parent, nodes[node.parent].newItem);
    }
}
