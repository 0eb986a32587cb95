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

// The limits of a node made of the entries (Nums pairs, or Kids) from
// index `from` to `to` of `items`.
GLOB_Object LimitsOf(GLOB_Doc& doc, const GLOB_Object& items, bool leaf, int from, int to) {
    if (to <= from) return doc.NewArray(0, true);
    if (leaf)
        return NewArray(doc, {doc.NewInteger(items.GetAt(from).GetInteger()),
                              doc.NewInteger(items.GetAt(to - 2).GetInteger())});
    return NewArray(doc, {doc.NewInteger(items.GetAt(from).Get(kLimits).GetAt(0).GetInteger()),
                          doc.NewInteger(items.GetAt(to - 1).Get(kLimits).GetAt(1).GetInteger())});
}

// Gives the node the entries from `from` to `to` of `items` (pairs of a
// leaf's Nums, or Kids) and their limits.
void Fill(GLOB_Object node, GLOB_Doc& doc, const GLOB_Object& items, bool leaf, int from, int to) {
    GLOB_Object part = doc.NewArray(to - from, true);
    for (int i = from; i < to; ++i) part.PutAt(i - from, items.GetAt(i));
    GLOB_Object limits = LimitsOf(doc, items, leaf, from, to);
    node.PutKey(leaf ? kNums : kKids, part);
    node.PutKey(kLimits, limits);
}

GLOB_Object NewNode(GLOB_Doc& doc, const GLOB_Object& items, bool leaf, int from, int to) {
    GLOB_Object node = doc.NewDict(2, true);
    Fill(node, doc, items, leaf, from, to);
    return node;
}

// Where a full node's entries are divided: the first half of its pairs (a
// leaf) or of its kids.
int SplitPoint(const GLOB_Object& items, bool leaf) {
    int n = items.Length();
    return leaf ? (n / 2) / 2 * 2 : n / 2;
}

// A node is full when it holds kLeafCapacity pairs (a leaf) or kids.
bool IsFull(const GLOB_Object& node) {
    GLOB_Object kids, nums;
    if (node.Lookup(kKids, kids)) return kids.Length() >= CPDF_NumberTree::kLeafCapacity;
    return node.Lookup(kNums, nums) && nums.Length() / 2 >= CPDF_NumberTree::kLeafCapacity;
}

// Splits the full root in place: its entries go to two new kids, so the
// root keeps its identity and the tree grows one level.
void SplitRoot(const GLOB_Object& node) {
    GLOB_Doc doc = node.GetDoc();
    GLOB_Object items;
    const bool leaf = !node.Lookup(kKids, items);
    if (leaf) items = node.Get(kNums);
    const int n = items.Length(), half = SplitPoint(items, leaf);
    const int end = leaf ? n / 2 * 2 : n;
    GLOB_Object limits = LimitsOf(doc, items, leaf, 0, end);
    GLOB_Object kids = doc.NewArray(2, true);
    kids.PutAt(0, NewNode(doc, items, leaf, 0, half));
    kids.PutAt(1, NewNode(doc, items, leaf, half, end));
    GLOB_Object node2 = node;
    node2.PutKey(kKids, kids);
    if (leaf) node2.Remove(kNums);
    if (node2.Known(kLimits)) node2.PutKey(kLimits, limits);
}

// Splits the full kid `index` of a node into two kids side by side: the
// kid keeps the first half of its entries, a new kid after it the rest.
void SplitKid(GLOB_Object kids, int index) {
    GLOB_Object kid = kids.GetAt(index);
    GLOB_Doc doc = kid.GetDoc();
    GLOB_Object items;
    const bool leaf = !kid.Lookup(kKids, items);
    if (leaf) items = kid.Get(kNums);
    const int n = items.Length(), half = SplitPoint(items, leaf);
    const int end = leaf ? n / 2 * 2 : n;
    GLOB_Object second = NewNode(doc, items, leaf, half, end);
    Fill(kid, doc, items, leaf, 0, half);
    kids.Insert(index + 1, second);
}

// The kid of a node whose subtree takes the key: the one whose limits hold
// it, else the nearest.
int ChooseKid(const GLOB_Object& kids, int32_t key) {
    int n = kids.Length();
    int chosen = -1;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (int i = 0; i < n; ++i) {
        GLOB_Object limits = kids.GetAt(i).Get(kLimits);
        int64_t lo = limits.GetAt(0).GetInteger(), hi = limits.GetAt(1).GetInteger();
        if (lo <= key && key <= hi) return i;
        int64_t d = std::min(std::llabs(key - lo), std::llabs(key - hi));
        if (d < best) {
            best = d;
            chosen = i;
        }
    }
    if (chosen < 0) GLIB_THROW(CPDF_Exception, 1128015, "Number tree node has an empty Kids array");
    return chosen;
}

// Inserts into the subtree of a node that is not full. A full kid on the
// way down is split first (into two kids of the node), so a tree filled
// in any order stays balanced: its depth grows with the logarithm of its
// entries, one level each time the root itself is split.
void InsertIn(Path& path, const GLOB_Object& nodeIn, int32_t key, const GLOB_Object& value) {
    GLOB_Object node = nodeIn;
    Scope scope(path, node);
    GLOB_Doc doc = node.GetDoc();
    GLOB_Object kids;
    if (node.Lookup(kKids, kids)) {
        int chosen = ChooseKid(kids, key);
        if (IsFull(kids.GetAt(chosen))) {
            SplitKid(kids, chosen);
            chosen = ChooseKid(kids, key);
        }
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
    {
        Scope scope(path, node);
        if (IsFull(node)) SplitRoot(node);
    }
    InsertIn(path, node, key, value);
}

unsigned CPDF_NumberTree::Count(const GLOB_Object& node) {
    Path path;
    return CountIn(path, node);
}
