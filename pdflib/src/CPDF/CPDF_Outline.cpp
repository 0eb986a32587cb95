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
#include "CPDF/CPDF_OutlineDestMapper.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"

namespace NC = CPDF_NameConstants;

namespace {

bool IsDict(const GLOB_Object& o) { return o.GetType() == GLOB_TypeDict; }

struct OutlineNode {
    GLOB_Object sourceItem;
    GLOB_Object newItem;
    bool retained = false;
    size_t parent = 0;             // index of the parent node (none for the root, node 0)
    std::vector<size_t> children;  // retained children, in source order
    CPDF_OutlineDestMapper dest;
};

}  // namespace

void CPDF_Doc::CopyOutlines(const CPDF_Doc& source, const CPDF_PageMap& pageMap) {
    GLOB_Object outlines;
    if (!source.LookupCatalogKey(NC::Catalog::Outlines, &outlines) || pageMap.empty()) return;
    const CPDF_PageMap map = pageMap;
    std::vector<OutlineNode> nodes(1);
    nodes[0].dest = CPDF_OutlineDestMapper(&map);
    if (!IsDict(outlines)) return;

    // Reads the outline: every item gets a node; a retained node is listed
    // with its parent, which then counts as retained too.
    iCPDF_VisitedObjects seen;
    seen.Insert(outlines);
    struct Chain {
        GLOB_Object item;  // next item of the sibling chain to read
        size_t parent;
        std::vector<size_t> read;  // nodes of this chain read so far
    };
    std::vector<Chain> stack;
    stack.push_back(Chain{outlines.Get(NC::Outline::First), 0, {}});
    while (!stack.empty()) {
        Chain& chain = stack.back();
        if (!IsDict(chain.item)) {
            // The chain is done: its retained items go to the parent, and a
            // parent with a retained child is retained itself.
            size_t parent = chain.parent;
            std::vector<size_t> read = std::move(chain.read);
            stack.pop_back();
            for (size_t n : read) {
                if (!nodes[n].retained) continue;
                nodes[parent].children.push_back(n);
                nodes[parent].retained = true;
            }
            if (parent != 0) {
                OutlineNode& p = nodes[parent];
                if (p.dest.TargetsMappedPage(source, p.sourceItem)) p.retained = true;
            }
            continue;
        }
        GLOB_Object item = chain.item;
        if (!seen.Insert(item))
            GLIB_THROW(CPDF_Exception, 1128025, "Outline items refer back to each other.");
        if (stack.size() > static_cast<size_t>(iCPDF_MaxDepth))
            GLIB_THROW(CPDF_Exception, 1128025, "Outline items are nested too deeply.");
        size_t index = nodes.size();
        nodes.emplace_back();
        nodes[index].sourceItem = item;
        nodes[index].parent = chain.parent;
        nodes[index].dest = CPDF_OutlineDestMapper(&map);
        chain.read.push_back(index);
        chain.item = item.Get(NC::Outline::Next);
        // The item's own destination is resolved after its children, as the
        // children are read first; an item without children is settled now.
        GLOB_Object first = item.Get(NC::Outline::First);
        if (IsDict(first)) {
            stack.push_back(Chain{first, index, {}});
        } else if (nodes[index].dest.TargetsMappedPage(source, item)) {
            nodes[index].retained = true;
        }
    }
    if (!nodes[0].retained) return;
    nodes[0].sourceItem = outlines;

    for (OutlineNode& node : nodes) {
        if (!node.retained) continue;
        node.dest.RemapDestination(*this);
        node.newItem = node.dest.BuildItem(*this, node.sourceItem);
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
        const std::vector<size_t>& kids = node.children;
        const size_t n = kids.size();
        for (size_t k = 0; k + 1 < n; ++k) {
            nodes[kids[k]].newItem.PutKey(NC::Outline::Next, nodes[kids[k + 1]].newItem);
            nodes[kids[k + 1]].newItem.PutKey(NC::Outline::Prev, nodes[kids[k]].newItem);
        }
        node.newItem.PutInteger(NC::Outline::Count, -static_cast<int32_t>(n), false);
        if (n > 0) {
            node.newItem.PutKey(NC::Outline::First, nodes[kids.front()].newItem);
            node.newItem.PutKey(NC::Outline::Last, nodes[kids.back()].newItem);
        }
        if (i != 0) node.newItem.PutKey(NC::Outline::Parent, nodes[node.parent].newItem);
    }
}
