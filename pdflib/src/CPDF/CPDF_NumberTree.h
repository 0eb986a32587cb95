#pragma once
// A PDF number tree read and written in place: lookups of the exact key, of
// the greatest key not above it (floor) and of the least key not below it
// (ceiling), inserts that keep leaves at fewer than 20 pairs and nodes at
// fewer than 20 kids by splitting a full one into two (a B-tree: filled in
// any order, its depth grows with the logarithm of its entries), and the
// count of entries. A view holds only the root node's handle.
#include <cstdint>

#include "GLOB/GLOB_Object.h"

enum CPDF_NumberTreeLookup { CPDF_NumberTreeFloor = 0, CPDF_NumberTreeCeiling = 1, CPDF_NumberTreeExact = 2 };

class CPDF_NumberTree {
public:
    CPDF_NumberTree() = default;
    explicit CPDF_NumberTree(const GLOB_Object& root) : m_root(root) {}

    GLOB_Object GetRoot() const { return m_root; }

    // Searches the subtree of `node`; found entries go to whichever outs are given.
    static bool Lookup(const GLOB_Object& node, int32_t key, int32_t* outKey, GLOB_Object* outValue, int mode);
    // Puts the entry into the subtree of `node`, replacing the value of an
    // equal key; the value object itself is stored.
    static void Insert(const GLOB_Object& node, int32_t key, const GLOB_Object& value);
    static unsigned Count(const GLOB_Object& node);

    bool Lookup(int32_t key, int32_t* outKey, GLOB_Object* outValue, int mode) const {
        return Lookup(m_root, key, outKey, outValue, mode);
    }
    void Insert(int32_t key, const GLOB_Object& value) const { Insert(m_root, key, value); }
    unsigned Count() const { return Count(m_root); }

    // A leaf holding this many pairs, or a node this many kids, is split
    // before anything goes into it.
    static constexpr int kLeafCapacity = 20;

private:
    GLOB_Object m_root;
};
