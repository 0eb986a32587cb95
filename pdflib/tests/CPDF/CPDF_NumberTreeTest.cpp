/*
 * Tests lookup, insertion and counting in PDF number trees, where a leaf holds sorted key and
 * value pairs in /Nums and an inner node holds /Kids with /Limits. Small parsed trees pin down the
 * floor, ceiling and exact modes, while trees grown by inserts show when a full leaf splits and
 * how limits follow. The tree object works directly on the root dictionary it is given, so the
 * tests insert through it and then inspect that same root. Larger fills check that depth stays
 * small, and a tree that contains itself must end in an error.
 */
#include "CPDF/CPDF_NumberTree.h"

#include <algorithm>
#include <functional>

#include "CPDF_ViewTestUtil.h"

namespace {

struct CPDF_NumberTreeTest : ::testing::Test {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object Parse(const std::string& text, int flags = 1) { return doc.ParseObject(text, flags); }
    // The keys of a leaf's /Nums.
    static std::vector<int> Keys(const GLOB_Object& node) {
        std::vector<int> keys;
        GLOB_Object nums = node.Get("Nums");
        // /Nums alternates keys and values, so a step of 2 visits the keys alone: [0 (a) 5 (b)]
        // gives 0 and 5.
        for (int i = 0; i < nums.Length(); i += 2) keys.push_back(nums.GetAt(i).GetInteger());
        return keys;
    }
    static std::vector<int> Range(int from, int to) {
        std::vector<int> v;
        for (int i = from; i <= to; ++i) v.push_back(i);
        return v;
    }
};

TEST_F(CPDF_NumberTreeTest, LeafLookupsFloorCeilingExact) {
    GLOB_Object root = Parse("<< /Nums [0 (a) 5 (b) 9 (c)] >>");
    // Where found is false, foundKey and value are fillers that the loop does not compare. Key 7
    // lies between 5 and 9, so floor gives 5, ceiling gives 9 and exact finds nothing.
    struct Case {
        int key, mode;
        bool found;
        int foundKey;
        const char* value;
    } cases[] = {
        {7, CPDF_NumberTreeFloor, true, 5, "b"},     {7, CPDF_NumberTreeCeiling, true, 9, "c"},
        {7, CPDF_NumberTreeExact, false, 0, ""},     {12, CPDF_NumberTreeFloor, true, 9, "c"},
        {12, CPDF_NumberTreeCeiling, false, 0, ""},  {-3, CPDF_NumberTreeFloor, false, 0, ""},
        {-3, CPDF_NumberTreeCeiling, true, 0, "a"},  {5, CPDF_NumberTreeExact, true, 5, "b"},
        {5, CPDF_NumberTreeCeiling, true, 5, "b"},   {0, CPDF_NumberTreeFloor, true, 0, "a"},
    };
    for (const Case& c : cases) {
        // No key in the table is -100, so a lookup that reports success without setting the key
        // fails the comparison below.
        int32_t key = -100;
        GLOB_Object value;
        EXPECT_EQ(CPDF_NumberTree::Lookup(root, c.key, &key, &value, c.mode), c.found) << c.key << " " << c.mode;
        if (c.found) {
            EXPECT_EQ(key, c.foundKey);
            EXPECT_EQ(value.GetString(), c.value);
        }
    }
    // Empty, odd-length and key-less leaves find nothing.
    for (const char* text : {"<< /Nums [] >>", "<< /Nums [1 (a) 2] >>", "<< >>"})
        EXPECT_FALSE(CPDF_NumberTree::Lookup(Parse(text), 1, nullptr, nullptr, CPDF_NumberTreeFloor)) << text;
}

TEST_F(CPDF_NumberTreeTest, InsertReplacesEqualKey) {
    GLOB_Object root = Parse("<< /Nums [0 (a) 5 (b) 9 (c)] >>");
    CPDF_NumberTree tree(root);
    tree.Insert(5, doc.NewString("B"));
    // Still three pairs, hence six entries: an equal key has its value replaced and gets no second
    // pair. The new key 3 further down is placed between 0 and 5, which keeps the leaf sorted.
    EXPECT_EQ(root.Get("Nums").Length(), 6);
    GLOB_Object v;
    ASSERT_TRUE(tree.Lookup(5, nullptr, &v, CPDF_NumberTreeExact));
    EXPECT_EQ(v.GetString(), "B");
    tree.Insert(3, doc.NewString("x"));
    EXPECT_EQ(Keys(root), (std::vector<int>{0, 3, 5, 9}));
}

TEST_F(CPDF_NumberTreeTest, AscendingInsertsSplitTheFullRoot) {
    GLOB_Object root = Parse("<< >>");
    CPDF_NumberTree tree(root);
    // Twenty pairs, or 40 array entries, still fit into a root that is a leaf.
    for (int k = 0; k < 20; ++k) tree.Insert(k, doc.NewInteger(k * 10));
    EXPECT_EQ(root.Get("Nums").Length(), 40);
    EXPECT_FALSE(root.Known("Kids"));
    // The 21st key splits the root: pairs 0 to 9 go to the left kid, 10 to 19 to the right one,
    // and 20 then joins the right. The root keeps only /Kids, since a root carries no /Limits.
    tree.Insert(20, doc.NewInteger(200));
    EXPECT_FALSE(root.Known("Nums"));
    EXPECT_FALSE(root.Known("Limits"));
    GLOB_Object kids = root.Get("Kids");
    ASSERT_EQ(kids.Length(), 2);
    EXPECT_EQ(Keys(kids.GetAt(0)), Range(0, 9));
    EXPECT_EQ(Keys(kids.GetAt(1)), Range(10, 20));
    EXPECT_EQ(CPDF_Text(kids.GetAt(0).Get("Limits")), "[ 0 9 ]");
    EXPECT_EQ(CPDF_Text(kids.GetAt(1).Get("Limits")), "[ 10 20 ]");
    EXPECT_EQ(tree.Count(), 21u);

    int32_t key = -1;
    GLOB_Object v;
    ASSERT_TRUE(tree.Lookup(2, &key, &v, CPDF_NumberTreeFloor));
    EXPECT_EQ(key, 2);
    EXPECT_EQ(v.GetInteger(), 20);
    // Keys outside the limits of every kid still resolve: -1 has its ceiling in the first key, 0,
    // and 25 has its floor in the last, 20.
    ASSERT_TRUE(tree.Lookup(-1, &key, &v, CPDF_NumberTreeCeiling));
    EXPECT_EQ(key, 0);
    ASSERT_TRUE(tree.Lookup(25, &key, nullptr, CPDF_NumberTreeFloor));
    EXPECT_EQ(key, 20);
    EXPECT_FALSE(tree.Lookup(25, &key, nullptr, CPDF_NumberTreeExact));

    // Ten more ascending keys split the full right kid into two kids of the root.
    for (int k = 21; k < 31; ++k) tree.Insert(k, doc.NewInteger(k * 10));
    // Keys 21 to 29 fill the right kid up to 20 pairs, 10 to 29. Key 30 then splits it into 10 to
    // 19 and 20 to 29 and lands in the last. The new kid sits beside the old one, so the tree
    // gains no level.
    kids = root.Get("Kids");
    ASSERT_EQ(kids.Length(), 3);
    EXPECT_FALSE(kids.GetAt(1).Known("Kids"));
    EXPECT_EQ(Keys(kids.GetAt(1)), Range(10, 19));
    EXPECT_EQ(Keys(kids.GetAt(2)), Range(20, 30));
    EXPECT_EQ(CPDF_Text(kids.GetAt(2).Get("Limits")), "[ 20 30 ]");
    EXPECT_EQ(tree.Count(), 31u);
    for (int k = 0; k < 31; ++k) {
        ASSERT_TRUE(tree.Lookup(k, nullptr, &v, CPDF_NumberTreeExact)) << k;
        EXPECT_EQ(v.GetInteger(), k * 10);
    }
}

// The depth of a tree: 1 for a leaf.
int Depth(const GLOB_Object& node) {
    // A node without /Kids ends the recursion. Nothing here stops a loop, so the tree passed in
    // must be free of cycles.
    GLOB_Object kids;
    if (!node.Lookup("Kids", kids)) return 1;
    int deepest = 0;
    for (int i = 0; i < kids.Length(); ++i) deepest = std::max(deepest, Depth(kids.GetAt(i)));
    return deepest + 1;
}

// Trees of a long document's page labels are filled in ascending, in
// descending and in mixed order: each stays a balanced tree of a few levels
// (a right edge one level deeper per ten keys went past the nesting that
// the walks accept after 2,560 keys), and every key is found.
TEST_F(CPDF_NumberTreeTest, TreesFilledInAnyOrderStayShallow) {
    // The mixed order visits every key once because 1237 and 3000 share no factor; it begins 0,
    // 1237, 2474, 711. A multiplier sharing a factor with kKeys would repeat keys, and the count
    // check would fail.
    constexpr int kKeys = 3000;
    const std::vector<std::pair<const char*, std::function<int(int)>>> orders = {
        {"ascending", [](int i) { return i; }},
        {"descending", [](int i) { return kKeys - 1 - i; }},
        {"mixed", [](int i) { return static_cast<int>((static_cast<long long>(i) * 1237) % kKeys); }},
    };
    for (const auto& [name, order] : orders) {
        GLOB_Object root = Parse("<< >>");
        CPDF_NumberTree tree(root);
        for (int i = 0; i < kKeys; ++i) tree.Insert(order(i), doc.NewInteger(order(i) * 2));
        EXPECT_EQ(tree.Count(), static_cast<unsigned>(kKeys)) << name;
        // Four levels, the root and the leaves included, must hold all 3000 keys whatever the
        // order of filling.
        EXPECT_LE(Depth(root), 4) << name;
        for (int k = 0; k < kKeys; k += 7) {
            GLOB_Object v;
            int32_t found = -1;
            ASSERT_TRUE(tree.Lookup(k, &found, &v, CPDF_NumberTreeExact)) << name << " " << k;
            EXPECT_EQ(v.GetInteger(), k * 2) << name;
        }
        // A floor lookup past the end has to follow the right edge down to the largest key, 2999.
        int32_t found = -1;
        ASSERT_TRUE(tree.Lookup(kKeys + 5, &found, nullptr, CPDF_NumberTreeFloor)) << name;
        EXPECT_EQ(found, kKeys - 1) << name;
    }
}

TEST_F(CPDF_NumberTreeTest, OverfullLeafFromAFileIsSplitKeepingPairs) {
    // Builds 21 pairs with the even keys 0 to 40, one more than inserts leave in a leaf. Each
    // value spells its key, so a pair torn apart by the split shows up in the loop at the end.
    std::string nums;
    for (int k = 0; k < 21; ++k) nums += std::to_string(k * 2) + " (v" + std::to_string(k * 2) + ") ";
    GLOB_Object root = Parse("<< /Nums [" + nums + "] >>");
    CPDF_NumberTree::Insert(root, 7, doc.NewString("v7"));
    GLOB_Object kids = root.Get("Kids");
    ASSERT_EQ(kids.Length(), 2);
    // The 21 pairs split into 10 and 11. Key 7 belongs among 0 to 18, so the left kid grows to 11
    // pairs as well.
    EXPECT_EQ(kids.GetAt(0).Get("Nums").Length(), 2 * 10 + 2);  // 10 pairs plus the new one
    EXPECT_EQ(kids.GetAt(1).Get("Nums").Length(), 2 * 11);
    EXPECT_EQ(CPDF_NumberTree::Count(root), 22u);
    for (int k = 0; k < 42; k += 2) {
        GLOB_Object v;
        ASSERT_TRUE(CPDF_NumberTree::Lookup(root, k, nullptr, &v, CPDF_NumberTreeExact));
        EXPECT_EQ(v.GetString(), "v" + std::to_string(k));
    }
}

TEST_F(CPDF_NumberTreeTest, InnerNodeFallsBackToNearestKid) {
    GLOB_Object root = Parse(
        "<< /Kids [<< /Limits [10 20] /Nums [10 (a) 20 (b)] >> << /Limits [40 50] /Nums [40 (c) 50 (d)] >>] >>", 0);
    // Key 30 lies in the gap between the limits [10 20] and [40 50]. Floor must take the last key
    // of the kid before the gap, ceiling the first key of the kid after it, and exact must fail.
    int32_t key = 0;
    ASSERT_TRUE(CPDF_NumberTree::Lookup(root, 30, &key, nullptr, CPDF_NumberTreeFloor));
    EXPECT_EQ(key, 20);
    ASSERT_TRUE(CPDF_NumberTree::Lookup(root, 30, &key, nullptr, CPDF_NumberTreeCeiling));
    EXPECT_EQ(key, 40);
    EXPECT_FALSE(CPDF_NumberTree::Lookup(root, 30, &key, nullptr, CPDF_NumberTreeExact));
    EXPECT_FALSE(CPDF_NumberTree::Lookup(root, 60, &key, nullptr, CPDF_NumberTreeCeiling));
    // An insert below every kid goes into the nearest one and widens its limits.
    CPDF_NumberTree::Insert(root, 5, doc.NewString("z"));
    EXPECT_EQ(CPDF_Text(root.Get("Kids").GetAt(0).Get("Limits")), "[ 5 20 ]");
    // The distance is 7 to 40 but 13 to 20, so the second kid takes the key and its lower limit
    // drops to 33.
    CPDF_NumberTree::Insert(root, 33, doc.NewString("y"));  // nearer to 40 than to 20
    EXPECT_EQ(CPDF_Text(root.Get("Kids").GetAt(1).Get("Limits")), "[ 33 50 ]");
    EXPECT_EQ(CPDF_NumberTree::Count(root), 6u);
}

TEST_F(CPDF_NumberTreeTest, KidsLeadingBackToAnAncestorEndInAnError) {
    GLOB_Object root = Parse("<< /Limits [0 100] >>");
    // The root becomes its own only kid. Its limits [0 100] include 5, so lookup and insert are
    // led into the loop just as the count is.
    GLOB_Object kids = doc.NewArray(1, true);
    kids.PutAt(0, root);
    root.PutKey("Kids", kids);
    CPDF_EXPECT_THROW_MSG(CPDF_NumberTree::Count(root), 1128015, "Number tree node is reached twice or nested too deeply");
    CPDF_EXPECT_THROW_MSG(CPDF_NumberTree::Lookup(root, 5, nullptr, nullptr, CPDF_NumberTreeFloor), 1128015,
                          "Number tree node is reached twice or nested too deeply");
    CPDF_EXPECT_THROW_MSG(CPDF_NumberTree::Insert(root, 5, doc.NewNull()), 1128015,
                          "Number tree node is reached twice or nested too deeply");
}

}  // namespace
