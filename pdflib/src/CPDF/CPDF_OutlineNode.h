#pragma once
// One item of the source outline during a page copy's outline copy: the
// items that lead to a copied page (themselves or through a descendant) are
// retained and rebuilt in the destination document, linked as they were,
// under one new top-level item "Bookmarks".
//
// Nodes are reference-counted records reached through handles; a node's
// children are the retained items below it, in source order. The source
// outline is read with an explicit stack (sibling chains in a loop, children
// one level deeper), so long sibling chains need no deeper native stack; a
// chain that comes back to an item met before ("Next" or "First" chains of a
// damaged outline) ends there, with a WARNING trace, and nesting deeper than
// any real outline is an error.
#include <vector>

#include "CPDF/CPDF_OutlineDest.h"
#include "GLOB/GLOB_Object.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class CPDF_Doc;

class CPDF_OutlineNode {
public:
    using Handle = TMPL_ReferenceCountPointer<CPDF_OutlineNode>;

    explicit CPDF_OutlineNode(const CPDF_OutlineDest& dest) : m_dest(dest) {}

    // Reads the item, its following siblings and everything below them into
    // nodes under parent (none: the nodes are top-level), node standing for
    // the item itself. A retained node gets its source item and is added to
    // its parent's children, which makes the parent retained. The result
    // tells whether node is retained; false when the item is no dictionary.
    static bool Build(const CPDF_Doc& source, const GLOB_Object& item, const Handle& parent, const Handle& node);
    // The node's destination and those of its descendants rebuilt in the
    // destination document.
    static void RemapDestinations(CPDF_Doc& target, const Handle& node);
    // The new item dictionaries of the node and its descendants.
    static void MakeItems(CPDF_Doc& target, const Handle& node);
    // Links the new items: siblings, first and last child, parent and count
    // (all copied items closed). The root (no parent) is hung after the last
    // item of the destination's "Outlines" as "Bookmarks".
    static void WriteItems(CPDF_Doc& target, const Handle& parent, const Handle& node);

    const std::vector<Handle>& GetChildren() const { return m_children; }
    GLOB_Object GetSourceItem() const { return m_sourceItem; }
    void SetSourceItem(const GLOB_Object& item) { m_sourceItem = item; }
    GLOB_Object GetNewItem() const { return m_newItem; }
    bool IsRetained() const { return m_retained; }
    bool IsTopLevel() const { return m_topLevel; }
    void SetTopLevel() { m_topLevel = true; }
    CPDF_OutlineDest& GetDest() { return m_dest; }

private:
    std::vector<Handle> m_children;  // retained children, in source order
    GLOB_Object m_sourceItem;        // set when the node is retained
    GLOB_Object m_newItem;
    bool m_retained = false;
    bool m_topLevel = false;
    CPDF_OutlineDest m_dest;
};
