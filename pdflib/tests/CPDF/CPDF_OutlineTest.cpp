/*
 * Verifies what happens to a document's outline when pages are copied into another document. Items
 * that lead to a copied page are kept together with their ancestors and are hung under a new
 * "Bookmarks" item in the target's outline. The first test drives CPDF_OutlineNode by hand through
 * its stages, while the others call CopyPages and look at the dictionaries it leaves behind. The
 * fixture supplies a source with six pages and an empty outline; Item and Children fill it with
 * whatever tree, sound or damaged, a test needs.
 */
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_OutlineNode.h"

#include "CPDF/iCPDF_Util.h"
#include "CPDF_TestUtil.h"

namespace {

struct CPDF_OutlineTest : CPDF_BackEndTest {
    CPDF_Doc src = CPDF_NewTestDoc();
    CPDF_Doc dst = CPDF_NewTestDoc();
    GLOB_Object outlines;

    void SetUp() override {
        CPDF_AddPages(src, 6);
        outlines = src.ParseObject("<< /Type /Outlines >>", 1);
        src.PutCatalogKey("Outlines", outlines);
    }
    // A new item titled `title` whose destination is page `page` of the source.
    GLOB_Object Item(const std::string& title, int page) {
        GLOB_Object item = src.ParseObject("<< >>", 1);
        item.PutString("Title", title);
        // A negative page makes an item without a destination, to which a test can add its own
        // Dest or A.
        if (page >= 0) {
            GLOB_Object dest = src.NewArray(2, false);
            dest.PutAt(0, src.GetPage(static_cast<unsigned>(page)).GetObject());
            dest.PutAt(1, src.NewName("Fit"));
            item.PutKey("Dest", dest);
        }
        return item;
    }
    // Links the items as the children of `parent`.
    void Children(GLOB_Object parent, const std::vector<GLOB_Object>& items) {
        for (size_t i = 0; i < items.size(); ++i) {
            // PutKey needs a non-const handle. The copy still refers to the same dictionary, so
            // the caller's item gets the links.
            GLOB_Object item = items[i];
            item.PutKey("Parent", parent);
            // The first item gets no Prev and the last no Next, because a walk along the chain
            // ends at the missing key.
            if (i > 0) item.PutKey("Prev", items[i - 1]);
            if (i + 1 < items.size()) item.PutKey("Next", items[i + 1]);
        }
        // The list must not be empty, as front() and back() are undefined then. Calling this again
        // for the same parent replaces First and Last, so the former children can no longer be
        // reached from it.
        parent.PutKey("First", items.front());
        parent.PutKey("Last", items.back());
    }
    std::string Title(const GLOB_Object& item) { return item.Get("Title").GetString(); }
};

}  // namespace

// A TEST_P body does not run until its suite is instantiated with parameters, which happens here.
CPDF_INSTANTIATE_BACK_ENDS(CPDF_OutlineTest);

// The node tree of an outline copy, step by step: Build keeps the items that
// lead to a copied page (A through its child A1, and B) in source order,
// RemapDestinations rebuilds their destinations, MakeItems makes the new
// items and WriteItems links them under "Bookmarks".
TEST_P(CPDF_OutlineTest, NodesBuildRemapMakeAndWrite) {
    GLOB_Object a = Item("A", 1), a1 = Item("A1", 5), b = Item("B", 5), c = Item("C", 2);
    Children(outlines, {a, b, c});
    Children(a, {a1});
    CPDF_AddPages(dst, 1);
    CPDF_PageMap map;
    // Source page 5 is the one mapped page, so A1 and B lead to a copied page while A and C do
    // not.
    map[src.GetPage(5).GetObject().GetObjectID()] = dst.GetPage(0).GetObject();
    using Node = CPDF_OutlineNode;
    // Each node has its own destination record, but all of them point to the one map, which has to
    // outlive the nodes.
    Node::Handle root(new Node(CPDF_OutlineDest(&map)));
    root->SetTopLevel();
    root->SetSourceItem(outlines);
    Node::Handle first(new Node(CPDF_OutlineDest(&map)));
    // The caller passes the node for the first item only; Build makes the nodes for the siblings
    // and children that it keeps.
    EXPECT_TRUE(Node::Build(src, a, root, first));
    EXPECT_TRUE(root->IsRetained());
    // A stays because of its child and B on its own account, while C is dropped, which leaves two
    // children.
    ASSERT_EQ(root->GetChildren().size(), 2u);
    EXPECT_TRUE(root->GetChildren()[0] == first);
    EXPECT_EQ(Title(root->GetChildren()[0]->GetSourceItem()), "A");
    EXPECT_EQ(Title(root->GetChildren()[1]->GetSourceItem()), "B");
    ASSERT_EQ(first->GetChildren().size(), 1u);
    Node::Handle nodeA1 = first->GetChildren()[0];
    EXPECT_EQ(Title(nodeA1->GetSourceItem()), "A1");
    EXPECT_FALSE(first->IsTopLevel());

    // The root stands for the outline as a whole and has no destination of its own, so the
    // remapping starts at its children. It descends by itself: nodeA1 is remapped through the call
    // for A.
    for (const Node::Handle& child : root->GetChildren()) Node::RemapDestinations(dst, child);
    EXPECT_TRUE(first->GetDest().GetNewDestination().IsNullHandle());  // page 1 was not copied
    EXPECT_TRUE(iCPDF_IsSameObject(nodeA1->GetDest().GetNewDestination().GetAt(0), dst.GetPage(0).GetObject()));
    // The items must exist before WriteItems can link them to one another, so this step cannot be
    // moved behind it.
    Node::MakeItems(dst, root);
    EXPECT_EQ(Title(nodeA1->GetNewItem()), "A1");
    // The null parent marks root as the item that goes directly under the target's Outlines
    // dictionary.
    Node::WriteItems(dst, Node::Handle(), root);
    GLOB_Object bookmarks = dst.GetRoot().Get("Outlines").Get("First");
    EXPECT_TRUE(iCPDF_IsSameObject(bookmarks, root->GetNewItem()));
    EXPECT_EQ(Title(bookmarks), "Bookmarks");
    // A negative Count marks a closed item. Its size covers A and B; A1 is not counted, because it
    // is hidden below A, which is closed too.
    EXPECT_EQ(bookmarks.Get("Count").GetInteger(), -2);
    EXPECT_TRUE(iCPDF_IsSameObject(bookmarks.Get("First"), first->GetNewItem()));
    EXPECT_TRUE(iCPDF_IsSameObject(first->GetNewItem().Get("First"), nodeA1->GetNewItem()));
    EXPECT_TRUE(iCPDF_IsSameObject(nodeA1->GetNewItem().Get("Parent"), first->GetNewItem()));

    // Without a parent the items are top-level and nobody's children.
    Node::Handle lone(new Node(CPDF_OutlineDest(&map)));
    EXPECT_TRUE(Node::Build(src, b, Node::Handle(), lone));
    EXPECT_TRUE(lone->IsTopLevel());
    // An item that is no dictionary cannot be read, so Build reports false.
    EXPECT_FALSE(Node::Build(src, src.NewInteger(3), Node::Handle(), lone));
}

TEST_P(CPDF_OutlineTest, RetainedItemsHangUnderBookmarks) {
    GLOB_Object a = Item("A", 1), a1 = Item("A1", 5), b = Item("B", 5), c = Item("C", 2);
    Children(outlines, {a, b, c});
    Children(a, {a1});
    // Copies source page 5 alone. The tree is the one from the node test, so the same items must
    // survive when CopyPages runs all the stages itself.
    dst.CopyPages(src, 5, 1, 0, 0, false, true);
    GLOB_Object copy = dst.GetPage(0).GetObject();

    GLOB_Object target = dst.GetRoot().Get("Outlines");
    ASSERT_EQ(target.GetType(), GLOB_TypeDict);
    EXPECT_TRUE(target.IsIndirect());
    EXPECT_EQ(target.Get("Type").GetName(), "Outlines");
    // The outline counts just the "Bookmarks" item, since everything below that is closed.
    EXPECT_EQ(target.Get("Count").GetInteger(), -1);
    GLOB_Object bookmarks = target.Get("First");
    EXPECT_TRUE(iCPDF_IsSameObject(bookmarks, target.Get("Last")));
    EXPECT_EQ(Title(bookmarks), "Bookmarks");
    EXPECT_EQ(bookmarks.Get("Count").GetInteger(), -2);
    EXPECT_TRUE(iCPDF_IsSameObject(bookmarks.Get("Parent"), target));

    GLOB_Object na = bookmarks.Get("First"), nb = bookmarks.Get("Last");
    EXPECT_EQ(Title(na), "A");
    EXPECT_EQ(Title(nb), "B");
    EXPECT_TRUE(iCPDF_IsSameObject(na.Get("Next"), nb));
    EXPECT_TRUE(iCPDF_IsSameObject(nb.Get("Prev"), na));
    EXPECT_FALSE(na.Known("Prev"));
    EXPECT_FALSE(nb.Known("Next"));
    EXPECT_TRUE(iCPDF_IsSameObject(na.Get("Parent"), bookmarks));
    EXPECT_EQ(na.Get("Count").GetInteger(), -1);
    // An item without children still gets a Count, with the value 0.
    EXPECT_EQ(nb.Get("Count").GetInteger(), 0);
    // A leads to a page that was not copied: its action has a null destination.
    EXPECT_EQ(na.Get("A").Get("S").GetName(), "GoTo");
    EXPECT_EQ(na.Get("A").Get("D").GetType(), GLOB_TypeNull);
    GLOB_Object na1 = na.Get("First");
    EXPECT_EQ(Title(na1), "A1");
    EXPECT_EQ(na1.Get("Count").GetInteger(), 0);
    EXPECT_TRUE(iCPDF_IsSameObject(na1.Get("Parent"), na));
    // Both items whose page was copied must point to the new page, and the destination array
    // itself must belong to the target document.
    for (const GLOB_Object& item : {na1, nb}) {
        GLOB_Object d = item.Get("A").Get("D");
        ASSERT_EQ(d.GetType(), GLOB_TypeArray);
        EXPECT_TRUE(iCPDF_IsSameObject(d.GetAt(0), copy));
        EXPECT_EQ(d.GetAt(1).GetName(), "Fit");
        EXPECT_EQ(d.GetImpl(), dst.GetImpl());
    }
}

TEST_P(CPDF_OutlineTest, NothingWrittenWhenNoItemLeadsToACopiedPage) {
    // Two items lead to pages outside the copied range and one leads nowhere. With nothing to
    // keep, not even an empty outline may be created.
    Children(outlines, {Item("A", 1), Item("B", 2), Item("None", -1)});
    dst.CopyPages(src, 5, 1, 0, 0, false, true);
    EXPECT_FALSE(dst.GetRoot().Known("Outlines"));
}

TEST_P(CPDF_OutlineTest, AppendsAfterExistingItems) {
    Children(outlines, {Item("A", 0)});
    // Each pair is the Count text of the existing outline and the value after the copy: a positive
    // 3 stays, -3 goes to -4 for the added closed item, and a missing Count becomes -1.
    const std::pair<const char*, int> counts[] = {{"3", 3}, {"-3", -4}, {nullptr, -1}};
    for (const auto& c : counts) {
        CPDF_Doc d = CPDF_NewTestDoc();
        GLOB_Object old = d.ParseObject("<< /Title (Old) >>", 1);
        GLOB_Object target = d.ParseObject("<< /Type /Outlines >>", 1);
        // The single old item is both First and Last, so appending has to move Last and leave
        // First alone.
        target.PutKey("First", old);
        target.PutKey("Last", old);
        if (c.first) target.PutKey("Count", d.ParseObject(c.first));
        d.PutCatalogKey("Outlines", target);
        d.CopyPages(src, 0, 1, 0, 0, false, true);
        // target was taken before the copy, so seeing the new value through it shows that the
        // existing dictionary was extended and not replaced.
        EXPECT_EQ(target.Get("Count").GetInteger(), c.second);
        GLOB_Object bookmarks = target.Get("Last");
        EXPECT_EQ(Title(bookmarks), "Bookmarks");
        EXPECT_TRUE(iCPDF_IsSameObject(target.Get("First"), old));
        EXPECT_TRUE(iCPDF_IsSameObject(old.Get("Next"), bookmarks));
        EXPECT_TRUE(iCPDF_IsSameObject(bookmarks.Get("Prev"), old));
    }
    // An "Outlines" entry that is no dictionary is replaced.
    CPDF_Doc broken = CPDF_NewTestDoc();
    broken.PutCatalogKey("Outlines", broken.NewInteger(5));
    broken.CopyPages(src, 0, 1, 0, 0, false, true);
    EXPECT_EQ(Title(broken.GetRoot().Get("Outlines").Get("First")), "Bookmarks");

    // Two copies of the same page in two calls make two "Bookmarks" items.
    dst.CopyPages(src, 0, 1, 0, 0, false, true);
    dst.CopyPages(src, 0, 1, 1, 0, false, true);
    GLOB_Object target = dst.GetRoot().Get("Outlines");
    // Each call appends one closed item, which takes the count from -1 to -2.
    EXPECT_EQ(target.Get("Count").GetInteger(), -2);
    EXPECT_EQ(Title(target.Get("First").Get("Next")), "Bookmarks");
}

TEST_P(CPDF_OutlineTest, NamedDestinationsAreResolved) {
    // The two ways of naming a destination are set up side by side: the Dests dictionary is keyed
    // by a name, the name tree under Names by a string. The keys "Three" and "three" differ in
    // case, so neither lookup can stand in for the other.
    GLOB_Object dests = src.ParseObject("<< >>");
    GLOB_Object d1 = src.NewArray(2, false);
    d1.PutAt(0, src.GetPage(3).GetObject());
    d1.PutAt(1, src.NewName("Fit"));
    dests.PutKey("Three", d1);
    src.PutCatalogKey("Dests", dests);
    GLOB_Object names = src.ParseObject("<< /Dests << /Names [(three) 0] >> >>");
    // The 0 in the parsed text just keeps the slot after its key free for the destination array.
    names.Get("Dests").Get("Names").PutAt(1, d1);
    src.PutCatalogKey("Names", names);
    GLOB_Object byName = Item("ByName", -1);
    byName.PutKey("Dest", src.NewName("Three"));
    GLOB_Object byString = Item("ByString", -1);
    byString.PutKey("A", src.ParseObject("<< /S /GoTo /D (three) >>"));
    GLOB_Object badFit = Item("BadFit", -1);
    GLOB_Object wrong = src.NewArray(3, false);
    wrong.PutAt(0, src.GetPage(3).GetObject());
    wrong.PutAt(1, src.NewName("Fit"));
    wrong.PutAt(2, src.NewInteger(0));  // "Fit" takes no operands
    badFit.PutKey("Dest", wrong);
    Children(outlines, {byName, byString, badFit});
    dst.CopyPages(src, 3, 1, 0, 0, false, true);
    GLOB_Object bookmarks = dst.GetRoot().Get("Outlines").Get("First");
    // BadFit is missing although its page was copied: an array with a wrong operand count does not
    // resolve, and the item is left out without failing the copy.
    EXPECT_EQ(bookmarks.Get("Count").GetInteger(), -2);
    EXPECT_EQ(Title(bookmarks.Get("First")), "ByName");
    EXPECT_EQ(Title(bookmarks.Get("Last")), "ByString");
    // A broken "Dests" fails the outline copy after the pages were copied.
    src.PutCatalogKey("Dests", src.NewInteger(4));
    CPDF_Doc other = CPDF_NewTestDoc();
    EXPECT_THROW(other.CopyPages(src, 3, 1, 0, 0, false, true), CPDF_Exception);
    // The page count of 1 shows that the exception does not roll back the copied page; a caller
    // that catches it has a changed document.
    EXPECT_EQ(other.GetPageCount(), 1u);
    EXPECT_FALSE(other.GetRoot().Known("Outlines"));
}

TEST_P(CPDF_OutlineTest, CyclesEndTheirChainsAndLongChainsNeedNoDeepStack) {
    // A damaged outline whose chains come back to an item read before: the
    // chain ends there (a warning in the trace) and the pages copy with the
    // items read so far.
    GLOB_Object a = Item("A", 1), b = Item("B", 2);
    Children(outlines, {a, b});
    // The last item now points back to the first, so a walk without a memory of visited items
    // would not end.
    b.PutKey("Next", a);
    {
        GLOB_TraceCapture traces;
        dst.CopyPages(src, 1, 1, 0, 0, false, true);
        EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "refer back to each other"));
    }
    GLOB_Object firstBookmarks = dst.GetRoot().Get("Outlines").Get("First");
    EXPECT_EQ(Title(firstBookmarks.Get("First")), "A");
    // B leads to page 2, which was not copied, so the closed item counts A alone. A second pass
    // round the loop would have added to it.
    EXPECT_EQ(firstBookmarks.Get("Count").GetInteger(), -1);
    // The sibling loop is taken out first, so that the next copy meets only the child chain that
    // leads back.
    b.Remove("Next");
    a.PutKey("First", outlines);  // a child chain that leads back to the top
    CPDF_Doc other = CPDF_NewTestDoc();
    {
        GLOB_TraceCapture traces;
        other.CopyPages(src, 1, 1, 0, 0, false, true);
    }
    EXPECT_EQ(Title(other.GetRoot().Get("Outlines").Get("First").Get("First")), "A");
    a.Remove("First");

    // Items nested deeper than any real outline are refused.
    GLOB_Object deep = Item("D", 1);
    Children(outlines, {deep});
    // Each pass hangs one item below the previous one, which puts the last item 300 levels under
    // the first. The copy must end with an exception here and not go on recursing.
    for (int i = 0; i < 300; ++i) {
        GLOB_Object child = Item("D", 1);
        Children(deep, {child});
        deep = child;
    }
    CPDF_Doc fourth = CPDF_NewTestDoc();
    EXPECT_THROW(fourth.CopyPages(src, 1, 1, 0, 0, false, true), CPDF_Exception);

    // A sibling chain of many items is read in a loop.
    std::vector<GLOB_Object> many;
    // Odd numbers lead to page 4 and even ones to page 0, so copying page 4 keeps 5000 of the
    // 10000 items, hence the Count of -5000. Recursing once per sibling would take 10000 nested
    // calls.
    for (int i = 0; i < 10000; ++i) many.push_back(Item("I", i % 2 ? 4 : 0));
    // Linking the new list replaces First and Last of the outline, so the deep chain is out of
    // reach and cannot make this copy throw.
    Children(outlines, many);
    CPDF_Doc third = CPDF_NewTestDoc();
    third.CopyPages(src, 4, 1, 0, 0, false, true);
    GLOB_Object bookmarks = third.GetRoot().Get("Outlines").Get("First");
    EXPECT_EQ(bookmarks.Get("Count").GetInteger(), -5000);
}
