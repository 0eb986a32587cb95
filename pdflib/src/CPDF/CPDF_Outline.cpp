// The outline copy of the document: after a page copy, the part of the
// source's outline that leads to the copied pages is rebuilt in this
// document under one new top-level item "Bookmarks" (CPDF_OutlineNode).
#include <utility>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_OutlineNode.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

namespace NC = CPDF_NameConstants;

namespace {

bool IsOutlineDict(const GLOB_Object& o) { return o.GetType() == GLOB_TypeDict; }

using Handle = CPDF_OutlineNode::Handle;

Handle NewNode(const CPDF_OutlineDest& dest) { return Handle(new CPDF_OutlineNode(CPDF_OutlineDest(dest.GetPageMap()))); }

}  // namespace

bool CPDF_OutlineNode::Build(const CPDF_Doc& source, const GLOB_Object& item, const Handle& parent,
                             const Handle& node) {
    if (!IsOutlineDict(item)) return false;
    if (!parent) node->m_topLevel = true;

    // Every item is read once; the parent's own item (the "Outlines"
    // dictionary for the top-level chain) counts as read.
    iCPDF_VisitedObjects seen;
    if (parent && !parent->m_sourceItem.IsNullHandle()) seen.Insert(parent->m_sourceItem);

    struct Read {
        Handle node;
        GLOB_Object item;
    };
    struct Chain {
        GLOB_Object item;    // next item of the sibling chain to read
        Handle parent;       // the chain's parent node; none for top-level items
        GLOB_Object parentItem;  // the parent's item while it is read here
        std::vector<Read> read;  // nodes of this chain read so far
    };
    std::vector<Chain> stack;
    stack.push_back(Chain{item, parent, GLOB_Object(), {}});
    bool first = true;
    while (!stack.empty()) {
        Chain& chain = stack.back();
        if (!IsOutlineDict(chain.item)) {
            // The chain is done: its retained items get their source items
            // and go to the parent, which a retained child retains.
            Handle up = chain.parent;
            GLOB_Object upItem = chain.parentItem;
            std::vector<Read> read = std::move(chain.read);
            stack.pop_back();
            for (Read& r : read) {
                if (!r.node->m_retained) continue;
                r.node->m_sourceItem = r.item;
                if (r.node->m_topLevel || !up) continue;
                up->m_children.push_back(r.node);
                up->m_retained = true;
            }
            // A parent read here settles its own destination after its
            // children, whose chain has just ended.
            if (!upItem.IsNullHandle() && up->m_dest.IsOnCopiedPage(source, upItem)) up->m_retained = true;
            continue;
        }
        GLOB_Object current = chain.item;
        if (!seen.Insert(current)) {
            // A chain that leads back to an item already read (a damaged
            // outline) ends there; what was read so far stays.
            GLIB_TRACE(GLIB_TRACE_WARNING, "Outline items refer back to each other; the chain ends at the repeated item.");
            chain.item = GLOB_Object();
            continue;
        }
        if (stack.size() > static_cast<size_t>(iCPDF_MaxDepth))
            GLIB_THROW(CPDF_Exception, 1128025, "Outline items are nested too deeply.");
        // The first item is the given node; its siblings and children get
        // new nodes with a destination record on the same page map.
        Handle n = first ? node : NewNode(node->m_dest);
        first = false;
        if (!chain.parent) n->m_topLevel = true;
        chain.read.push_back(Read{n, current});
        chain.item = current.Get(NC::Outline::Next);
        GLOB_Object firstChild = current.Get(NC::Outline::First);
        if (IsOutlineDict(firstChild)) {
            stack.push_back(Chain{firstChild, n, current, {}});
        } else if (n->m_dest.IsOnCopiedPage(source, current)) {
            n->m_retained = true;
        }
    }
    return node->m_retained;
}

void CPDF_OutlineNode::RemapDestinations(CPDF_Doc& target, const Handle& node) {
    node->m_dest.Remap(target);
    for (const Handle& child : node->m_children) RemapDestinations(target, child);
}

void CPDF_OutlineNode::MakeItems(CPDF_Doc& target, const Handle& node) {
    node->m_newItem = node->m_dest.MakeItem(target, node->m_sourceItem);
    for (const Handle& child : node->m_children) MakeItems(target, child);
}

void CPDF_OutlineNode::WriteItems(CPDF_Doc& target, const Handle& parent, const Handle& node) {
    GLOB_Object item = node->m_newItem;
    if (!parent) {
        // The new top-level item follows the old last one. An "Outlines"
        // entry that is no dictionary cannot take items and is replaced like
        // a missing one.
        GLOB_Object outlines;
        if (!target.LookupCatalogKey(NC::Catalog::Outlines, &outlines) || !IsOutlineDict(outlines)) {
            outlines = target.NewDict(3, true);
            target.PutCatalogKey(NC::Catalog::Outlines, outlines);
            outlines.PutName(NC::Common::Type, NC::Catalog::Outlines);
        }
        item.PutKey(NC::Outline::Parent, outlines);
        GLOB_Object last;
        if (outlines.Lookup(NC::Outline::Last, last)) {
            item.PutKey(NC::Outline::Prev, last);
            if (IsOutlineDict(last)) last.PutKey(NC::Outline::Next, item);
        }
        outlines.PutKey(NC::Outline::Last, item);
        if (!outlines.Known(NC::Outline::First)) outlines.PutKey(NC::Outline::First, item);
        GLOB_Object count;
        if (outlines.Lookup(NC::Outline::Count, count)) {
            if (count.GetType() == GLOB_TypeInteger && count.GetInteger() < 0)
                outlines.PutInteger(NC::Outline::Count, count.GetInteger() - 1, false);
        } else {
            outlines.PutInteger(NC::Outline::Count, -1, false);
        }
        item.PutString(NC::Outline::Title, "Bookmarks");
    }
    const std::vector<Handle>& kids = node->m_children;
    const int n = static_cast<int>(kids.size());
    for (int k = 0; k + 1 < n; ++k) {
        kids[static_cast<size_t>(k)]->m_newItem.PutKey(NC::Outline::Next, kids[static_cast<size_t>(k) + 1]->m_newItem);
        kids[static_cast<size_t>(k) + 1]->m_newItem.PutKey(NC::Outline::Prev, kids[static_cast<size_t>(k)]->m_newItem);
    }
    item.PutInteger(NC::Outline::Count, -n, false);
    if (n > 0) {
        item.PutKey(NC::Outline::First, kids.front()->m_newItem);
        item.PutKey(NC::Outline::Last, kids.back()->m_newItem);
    }
    if (parent) item.PutKey(NC::Outline::Parent, parent->m_newItem);
    for (const Handle& child : kids) WriteItems(target, node, child);
}

void CPDF_Doc::CopyOutlines(const CPDF_Doc& source, const CPDF_PageMap& pageMap) {
    GLOB_Object outlines;
    if (!source.LookupCatalogKey(NC::Catalog::Outlines, &outlines) || pageMap.empty()) return;
    const CPDF_PageMap map = pageMap;
    Handle root(new CPDF_OutlineNode(CPDF_OutlineDest(&map)));
    if (!IsOutlineDict(outlines)) return;
    root->SetTopLevel();
    // The "Outlines" dictionary stands for the root while the outline is
    // read, so that an item leading back to it ends the read.
    root->SetSourceItem(outlines);
    GLOB_Object first = outlines.Get(NC::Outline::First);
    if (IsOutlineDict(first)) CPDF_OutlineNode::Build(source, first, root, NewNode(root->GetDest()));
    if (!root->IsRetained()) return;
    root->GetDest().Remap(*this);
    for (const Handle& child : root->GetChildren()) CPDF_OutlineNode::RemapDestinations(*this, child);
    CPDF_OutlineNode::MakeItems(*this, root);
    CPDF_OutlineNode::WriteItems(*this, Handle(), root);
}
