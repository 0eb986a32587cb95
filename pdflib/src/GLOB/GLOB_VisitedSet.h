#pragma once
// Bookkeeping of a deep comparison: the pairs of indirect containers already
// compared (with their result) and the pairs of direct containers whose
// comparison is under way. Direct containers can be shared between
// containers of a memory document and so can form cycles without any
// indirect object; a pair met again while it is being compared counts as
// equal, as an indirect cycle does.
#include <cstdint>
#include <map>
#include <set>
#include <tuple>

#include "GLOB/GLOB_ObjectID.h"

class GLOB_Impl;

class GLOB_VisitedSet {
public:
    struct Key {
        int32_t leftNumber, leftGeneration, rightNumber, rightGeneration;
        friend bool operator<(const Key& a, const Key& b) {
            return std::tie(a.leftNumber, a.leftGeneration, a.rightNumber, a.rightGeneration) <
                   std::tie(b.leftNumber, b.leftGeneration, b.rightNumber, b.rightGeneration);
        }
    };
    // A direct container named by its back end and its three identity words.
    struct DirectKey {
        const GLOB_Impl* leftImpl;
        uint32_t left[3];
        const GLOB_Impl* rightImpl;
        uint32_t right[3];
        friend bool operator<(const DirectKey& a, const DirectKey& b) {
            return std::tie(a.leftImpl, a.left[0], a.left[1], a.left[2], a.rightImpl, a.right[0], a.right[1],
                            a.right[2]) < std::tie(b.leftImpl, b.left[0], b.left[1], b.left[2], b.rightImpl,
                                                   b.right[0], b.right[1], b.right[2]);
        }
    };

    static Key MakeKey(const GLOB_ObjectID& a, const GLOB_ObjectID& b) {
        return Key{a.GetNumber(), a.GetGeneration(), b.GetNumber(), b.GetGeneration()};
    }

    std::map<Key, bool> m_indirect;
    std::set<DirectKey> m_directInProgress;
};
