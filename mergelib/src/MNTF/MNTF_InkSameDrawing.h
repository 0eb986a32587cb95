#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <set>

#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "MNTF/MNTF_SameScalar.h"

// Whether two objects, usually of two documents, draw the same: of one
// type, numbers exactly equal, names, strings and booleans equal, arrays and
// dictionaries with the same keys and equal items, streams with equal
// dictionaries and equal decoded data (how a stream is encoded, and so its
// Length, Filter and DecodeParms, changes nothing drawn: a document written
// again by another program often compresses its streams anew). A pair of
// indirect objects met again while it is being compared counts as equal;
// deeper nesting than the renderer meets in practice counts as different,
// so that such an ink is drawn.
class MNTF_InkSameDrawing {
public:
    bool Same(const GLOB_Object& a, const GLOB_Object& b, int depth = 0) {
        if (a.IsNullHandle() || b.IsNullHandle()) return a.IsNullHandle() && b.IsNullHandle();
        if (depth > kMaxDepth) return false;
        const int type = a.GetType();
        if (type != b.GetType()) return false;
        if (const std::optional<bool> same = MNTF_SameScalar(a, b, type)) return *same;
        if (type != GLOB_TypeArray && type != GLOB_TypeDict && type != GLOB_TypeStream) return false;
        if (a.IsIndirect() && b.IsIndirect()) {
            const GLOB_ObjectID ia = a.GetObjectID(), ib = b.GetObjectID();
            if (!m_pairs.insert({ia.GetNumber(), ia.GetGeneration(), ib.GetNumber(), ib.GetGeneration()}).second)
                return true;
        }
        if (type == GLOB_TypeArray) {
            const int n = a.Length();
            if (n != b.Length()) return false;
            for (int i = 0; i < n; ++i)
                if (!Same(a.GetAt(i), b.GetAt(i), depth + 1)) return false;
            return true;
        }
        GLOB_KeyValueList la, lb;
        a.GetKeyValues(la, false);
        b.GetKeyValues(lb, false);
        if (type == GLOB_TypeStream) {
            Unencoded(la);
            Unencoded(lb);
        }
        if (la.size() != lb.size()) return false;
        for (std::size_t i = 0; i < la.size(); ++i)
            if (la[i].first != lb[i].first || !Same(la[i].second, lb[i].second, depth + 1)) return false;
        if (type != GLOB_TypeStream) return true;
        const GLOB_StreamData da = a.GetStreamData(), db = b.GetStreamData();
        return da.IsDataEqual(db) || da.IsDecodedEqual(db);
    }

private:
    // A stream dictionary's entries without those that only say how its
    // data is stored.
    static void Unencoded(GLOB_KeyValueList& entries) {
        entries.erase(std::remove_if(entries.begin(), entries.end(),
                                     [](const auto& e) {
                                         return e.first == "Length" || e.first == "Filter" || e.first == "DecodeParms";
                                     }),
                      entries.end());
    }

    static constexpr int kMaxDepth = 64;
    std::set<std::array<std::int32_t, 4>> m_pairs;
};
