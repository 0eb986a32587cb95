#include "CPDF/CPDF_NumberTree.h"

#include <cstdlib>
#include <limits>

#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"

namespace {

const char* const kNums = "Nums";
const char* const kKids = "Kids";
const char* const kLimits = "Limits";

// Nodes of the current descent; a tree whose kids lead back to an ancestor is
// refused instead of being walked without end.
class Path {
public:
    void Enter(const GLOB_Object& node) {
        if (m_depth >= iCPDF_MaxDepth || !m_seen.Insert(node))
            GLIB_THROW(CPDF_Exception, 1128015, "Number tree node is reached twice or nested too deeply");
        ++m_depth;
    }
    void Leave(const GLOB_Object& node) {
        m_seen.Erase(node);
        --m_depth;
    }

private:
    iCPDF_VisitedObjects m_seen;
    int m_depth = 0;
};

struct Scope {
    Path& path;
    GLOB_Object node;
    Scope(Path& p, const GLOB_Object& n) : path(p), node(n) { path.Enter(node); }
    ~Scope() { path.Leave(node); }
};

bool LookupIn(Path& path, const GLOB_Object& node, int32_t key, int32_t* outKey, GLOB_Object* outValue, int mode) {
    Scope scope(path, node);
    GLOB_Object kids;
    if (node.Lookup(kKids, kids)) {
        int n = kids.Length();
        for (int i = 0; i < n; ++i) {
            GLOB_Object limits = kids.GetAt(i).Get(kLimits);
            int32_t lo = limits.GetAt(0).GetInteger(), hi = limits.GetAt(1).GetInteger();
            if (lo <= key && key <= hi) {
                if (LookupIn(path, kids.GetAt(i), key, outKey, outValue, mode)) return true;
                break;
            }
        }
        if (mode == CPDF_NumberTreeExact) return false;
        int chosen = -1;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (int i = 0; i < n; ++i) {
            GLOB_Object limits = kids.GetAt(i).Get(kLimits);
            int64_t lo = limits.GetAt(0).GetInteger(), hi = limits.GetAt(1).GetInteger();
            int64_t d = -1;
            if (mode == CPDF_NumberTreeCeiling && lo > key) d = lo - key;
            if (mode == CPDF_NumberTreeFloor && hi < key) d = key - hi;
            if (d >= 0 && d < best) {
                best = d;
                chosen = i;
            }
        }
        if (chosen < 0) return false;
        return LookupIn(path, kids.GetAt(chosen), key, outKey, outValue, mode);
    }
    GLOB_Object nums;
    if (!node.Lookup(kNums, nums)) return false;
    int n = nums.Length();
    if (n == 0 || n % 2 != 0) return false;
    int at = -1;
    if (mode == CPDF_NumberTreeCeiling) {
        bool decided = false;
        for (int j = n - 2; j >= 0; j -= 2) {
            int32_t k = nums.GetAt(j).GetInteger();
            if (k == key) {
                at = j;
                decided = true;
                break;
            }
            if (k < key) {
                at = j + 2 < n ? j + 2 : -1;
                decided = true;
                break;
            }
        }
        if (!decided) at = 0;
    } else {
        bool decided = false;
        for (int j = 0; j < n; j += 2) {
            int32_t k = nums.GetAt(j).GetInteger();
            if (k == key) {
                at = j;
                decided = true;
                break;
            }
            if (k > key) {
                at = (mode == CPDF_NumberTreeFloor && j > 0) ? j - 2 : -1;
                decided = true;
                break;
            }
        }
        if (!decided) at = mode == CPDF_NumberTreeFloor ? n - 2 : -1;
    }
    if (at < 0) return false;
    if (outKey) *outKey = nums.GetAt(at).GetInteger();
    if (outValue) *outValue = nums.GetAt(at + 1);
    return true;
}

GLOB_Object NewArray(GLOB_Doc& doc, std::initializer_list<GLOB_Object> items) {
    GLOB_Object a = doc.NewArray(static_cast<int>(items.size()), true);
    int i = 0;
    for (const GLOB_Object& o : items) a.PutAt(i++, o);
    return a;
}

void Split(const GLOB_Object& node) {
    GLOB_Doc doc = node.GetDoc();
    GLOB_Object nums = node.Get(kNums);
    int n = nums.Length();
    int pairs = n / 2;
    int firstPairs = pairs / 2;
    GLOB_Object limits = NewArray(doc, {doc.NewInteger(nums.GetAt(0).GetInteger()),
                                        doc.NewInteger(nums.GetAt(n - 2).GetInteger())});
    GLOB_Object kids = doc.NewArray(2, true);
    for (int part = 0; part < 2; ++part) {
        int from = part == 0 ? 0 : firstPairs * 2;
        int to = part == 0 ? firstPairs * 2 : pairs * 2;
        GLOB_Object kid = doc.NewDict(2, true);
        GLOB_Object kidNums = doc.NewArray(to - from, true);
        for (int i = from; i < to; ++i) kidNums.PutAt(i - from, nums.GetAt(i));
        kid.PutKey(kNums, kidNums);
        int m = kidNums.Length();
        GLOB_Object kidLimits = m > 0 ? NewArray(doc, {doc.NewInteger(kidNums.GetAt(0).GetInteger()),
                                                       doc.NewInteger(kidNums.GetAt(m - 2).GetInteger())})
                                      : doc.NewArray(0, true);
        kid.PutKey(kLimits, kidLimits);
        kids.PutAt(part, kid);
    }
    GLOB_Object node2 = node;
    node2.PutKey(kKids, kids);
    node2.Remove(kNums);
    if (node2.Known(kLimits)) node2.PutKey(kLimits, limits);
}

void InsertIn(Path& path, const GLOB_Object& nodeIn, int32_t key, const GLOB_Object& value) {
    GLOB_Object node = nodeIn;
    Scope scope(path, node);
    GLOB_Doc doc = node.GetDoc();
    GLOB_Object kids;
    if (node.Lookup(kKids, kids)) {
        int n = kids.Length();
        int chosen = -1;
        int64_t best = std::numeric_limits<int64_t>::max();
        for (int i = 0; i < n; ++i) {
            GLOB_Object limits = kids.GetAt(i).Get(kLimits);
            int64_t lo = limits.GetAt(0).GetInteger(), hi = limits.GetAt(1).GetInteger();
            if (lo <= key && key <= hi) {
                chosen = i;
                break;
            }
            int64_t d = std::min(std::llabs(key - lo), std::llabs(key - hi));
            if (d < best) {
                best = d;
                chosen = i;
            }
        }
        if (chosen < 0) GLIB_THROW(CPDF_Exception, 1128015, "Number tree node has an empty Kids array");
        InsertIn(path, kids.GetAt(chosen), key, value);
        GLOB_Object limits;
        if (node.Lookup(kLimits, limits)) {
            if (key < limits.GetAt(0).GetInteger()) limits.PutAt(0, doc.NewInteger(key));
            if (limits.GetAt(1).GetInteger() < key) limits.PutAt(1, doc.NewInteger(key));
        }
        return;
    }
    GLOB_Object nums;
    if (!node.Lookup(kNums, nums)) {
        nums = doc.NewArray(0, true);
        node.PutKey(kNums, nums);
    }
    int n = nums.Length();
    if (n / 2 >= CPDF_NumberTree::kLeafCapacity) {
        Split(node);
        path.Leave(node);
        try {
            InsertIn(path, node, key, value);
        } catch (...) {
            path.Enter(node);
            throw;
        }
        path.Enter(node);
        return;
    }
    int j = 0;
    while (j < n && nums.GetAt(j).GetInteger() < key) j += 2;
    if (j < n && nums.GetAt(j).GetInteger() == key) {
        nums.PutAt(j + 1, value);
        return;
    }
    nums.Insert(j, doc.NewInteger(key));
    nums.Insert(j + 1, value);
    GLOB_Object limits;
    if (node.Lookup(kLimits, limits)) {
        if (j == 0) limits.PutAt(0, doc.NewInteger(key));
        if (j == n) limits.PutAt(1, doc.NewInteger(key));
    }
}

unsigned CountIn(Path& path, const GLOB_Object& node) {
    Scope scope(path, node);
    GLOB_Object kids, nums;
    if (node.Lookup(kKids, kids)) {
        unsigned sum = 0;
        for (int i = 0, n = kids.Length(); i < n; ++i) sum += CountIn(path, kids.GetAt(i));
        return sum;
    }
    if (node.Lookup(kNums, nums)) return static_cast<unsigned>(nums.Length() / 2);
    return 0;
}

}  // namespace

bool CPDF_NumberTree::Lookup(const GLOB_Object& node, int32_t key, int32_t* outKey, GLOB_Object* outValue,
                             int mode) {
    Path path;
    return LookupIn(path, node, key, outKey, outValue, mode);
}

void CPDF_NumberTree::Insert(const GLOB_Object& node, int32_t key, const GLOB_Object& value) {
    Path path;
    InsertIn(path, node, key, value);
}

unsigned CPDF_NumberTree::Count(const GLOB_Object& node) {
    Path path;
    return CountIn(path, node);
}
