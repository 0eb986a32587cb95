/*
 * Tests how a CPDF_Doc finds, inserts, moves, deletes and copies pages, and how it handles page
 * labels, named destinations, annotations and layer properties. The fixture builds page trees by
 * hand, with counts and links that may be wrong, and marks pages with integers that are read back
 * through the page walk after a change. The copy tests use a second document as the source and
 * also check what the copied pages refer to. Circular trees must end in an exception, not in an
 * endless walk.
 */
#include "CPDF/CPDF_Doc.h"

#include "CPDF/iCPDF_Util.h"
#include "TMPL/TMPL_RefCountCore.h"
#include "CPDF_TestUtil.h"

namespace NC = CPDF_NameConstants;

namespace {

struct CPDF_DocTest : CPDF_BackEndTest {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object Parse(const std::string& text) { return doc.ParseObject(text); }
    // Needed where a node is both a kid and a Parent: both links then lead to the one object.
    GLOB_Object Indirect(const std::string& text) { return doc.ParseObject(text, 1); }
    GLOB_Object Catalog() { return doc.GetRoot(); }
    // An intermediate node with the kids and the count given.
    GLOB_Object Node(std::vector<GLOB_Object> kids, int count) {
        GLOB_Object node = Indirect("<< /Type /Pages >>");
        GLOB_Object array = doc.NewArray(0, false);
        // The count is stored as given and not compared with the kids, so tests can make trees
        // whose counts are wrong. A kid that is a dictionary gets this node as its Parent, which
        // replaces an earlier one.
        for (size_t i = 0; i < kids.size(); ++i) {
            array.PutAt(static_cast<int>(i), kids[i]);
            if (kids[i].GetType() == GLOB_TypeDict) kids[i].PutKey("Parent", node);
        }
        node.PutKey("Kids", array);
        node.PutInteger("Count", count);
        return node;
    }
    GLOB_Object Leaf(int tag) {
        GLOB_Object page = Indirect("<< /Type /Page /MediaBox [0 0 10 10] >>");
        // Thumb holds a plain integer here, only as a mark that stays with the page when it is
        // moved or copied.
        page.PutInteger("Thumb", tag);
        return page;
    }
    int TagOf(unsigned index) { return doc.GetPage(index).GetObject().Get("Thumb").GetInteger(); }
};

}  // namespace

CPDF_INSTANTIATE_BACK_ENDS(CPDF_DocTest);

TEST_P(CPDF_DocTest, PageWalkSkipsSubtreesByCount) {
    // [ (0 1) 2 ( (3) 4 ) ]; the first subtree's kids are never read.
    GLOB_Object first = Node({Leaf(0), Leaf(1)}, 2);
    GLOB_Object inner = Node({Leaf(3)}, 1);
    GLOB_Object second = Node({inner, Leaf(4)}, 2);
    GLOB_Object root = Node({first, Leaf(2), second}, 5);
    Catalog().PutKey("Pages", root);
    EXPECT_EQ(doc.GetPageCount(), 5u);
    for (unsigned i = 0; i < 5; ++i) EXPECT_EQ(TagOf(i), static_cast<int>(i));
    // An integer in place of the Kids array would be an error if the walk went in. Pages 2 and 4
    // are still found, since the count of 2 alone lets the walk pass this subtree.
    first.PutInteger("Kids", 9);
    EXPECT_EQ(TagOf(2), 2);
    EXPECT_EQ(TagOf(4), 4);
    CPDF_EXPECT_THROW_MSG(doc.GetPage(5), 1128025, "Document is missing pages.");
    // A count that is too small makes the later pages unreachable.
    first.PutKey("Kids", doc.NewArray(0, false));
    // The counts below the root now add up to 2 + 1 + 1 = 4, so index 4 lies past the last node,
    // although its leaf is still in the tree and the root still says 5.
    second.PutInteger("Count", 1);
    CPDF_EXPECT_THROW_MSG(doc.GetPage(4), 1128025, "Document is missing pages.");
}

TEST_P(CPDF_DocTest, PageWalkErrors) {
    struct Case {
        std::string pages;  // the root node
        std::string message;
    };
    // Inside the tree a dictionary with either Kids or Count is taken for a node even without a
    // Type: the row with only Kids fails for the missing Count, the row with only Count for the
    // type of its value.
    const Case cases[] = {
        {"5", "Expecting Pages object to be a dictionary, found: 5"},
        {"<< /Count 1 /Kids 3 >>", "Expecting Kids of Pages object to be an array, found: 3"},
        {"<< /Count 1 /Kids [4] >>", "Expecting Page/Pages to be a dictionary, found: 4"},
        {"<< /Count 1 /Kids [<< /Kids [] >>] >>", "Pages object missing Count -dict- (1 keys: /Kids)"},
        {"<< /Count 1 /Kids [<< /Count /One >>] >>",
         "Expecting Pages object Count to be an integer, found: -dict- (1 keys: /Count)"},
        {"<< /Count 1 /Kids [] >>", "Document is missing pages."},
        {"<< /Count 1 /Kids [<< /Count 1 /Kids [7] >>] >>", "Expecting Page/Pages to be a dictionary, found: 7"},
    };
    for (const Case& c : cases) {
        Catalog().PutKey("Pages", Parse(c.pages));
        CPDF_EXPECT_THROW_MSG(doc.GetPage(0), 1128025, c.message);
    }
    CPDF_Doc unopened;
    EXPECT_EQ(unopened.GetPageCount(), 0u);
    CPDF_EXPECT_THROW_MSG(unopened.GetPage(0), 1128025, "Document missing catalog.");
}

TEST(CPDF_Doc, HandlesShareTheImplementation) {
    // impl is a plain pointer that adds no reference, so it may be read only while some handle
    // still holds the implementation.
    auto* impl = new CPDF_Memory_Impl();
    auto* first = new TMPL_RefCountCore<CPDF_Doc>(CPDF_Doc(new GLOB_Memory_Impl(), impl));
    {
        CPDF_Doc second = *first;
        EXPECT_EQ(impl->GetRefCount(), 2);
        second.NewDocument();
        EXPECT_EQ(impl->GetBackEnd(), first->GetImpl());
    }
    EXPECT_EQ(impl->GetRefCount(), 1);
    CPDF_Doc other = CPDF_NewTestDoc();
    other = *first;
    EXPECT_EQ(impl->GetRefCount(), 2);
    delete first;
    EXPECT_EQ(impl->GetRefCount(), 1);
    // Close lets go of the back end but not of the implementation, which is why impl can still be
    // read below.
    other.Close();
    EXPECT_EQ(impl->GetBackEnd(), nullptr);
}

TEST_P(CPDF_DocTest, PageCount) {
    Catalog().Remove("Pages");
    EXPECT_EQ(doc.GetPageCount(), 0u);
    const std::pair<const char*, const char*> bad[] = {
        {"<< /Count -1 >>", "Document has invalid page count: -1"},
        {"<< /Count 2.5 >>", "Document has invalid page count: 2.5"},
    };
    for (const auto& b : bad) {
        Catalog().PutKey("Pages", Parse(b.first));
        CPDF_EXPECT_THROW_MSG(doc.GetPageCount(), 1128025, b.second);
    }
    // The count is read from the root node alone: there are no Kids here and the answer is still
    // 3.
    Catalog().PutKey("Pages", Parse("<< /Count 3 >>"));
    EXPECT_EQ(doc.GetPageCount(), 3u);
    CPDF_Doc empty;
    EXPECT_EQ(empty.GetPageCount(), 0u);
    EXPECT_FALSE(empty.IsValid());
    EXPECT_TRUE(doc.IsValid());
}

TEST_P(CPDF_DocTest, CyclicPageTreeIsAnError) {
    GLOB_Object root = Node({}, 3);
    GLOB_Object kids = root.Get("Kids");
    kids.PutAt(0, root);  // the root is its own kid
    Catalog().PutKey("Pages", root);
    EXPECT_THROW(doc.GetPage(0), CPDF_Exception);
    // Two nodes that hold each other.
    GLOB_Object a = Node({}, 2), b = Node({a}, 2);
    // Closes the circle, as a is already the kid of b. Both nodes count 2, so index 1 seems to lie
    // inside whichever node is reached.
    a.Get("Kids").PutAt(0, b);
    Catalog().PutKey("Pages", a);
    EXPECT_THROW(doc.GetPage(1), CPDF_Exception);
    // A very deep chain of nodes is refused rather than followed.
    GLOB_Object deep = Node({Leaf(0)}, 1);
    // Each level is correct by itself, with one kid and a count of 1; only the depth of about 2000
    // makes the walk give up.
    for (int i = 0; i < 2000; ++i) deep = Node({deep}, 1);
    Catalog().PutKey("Pages", deep);
    EXPECT_THROW(doc.GetPage(0), CPDF_Exception);
}

TEST_P(CPDF_DocTest, InsertIntoPageTree) {
    GLOB_Object inner = Node({Leaf(0)}, 1);
    GLOB_Object root = Node({inner}, 1);
    Catalog().PutKey("Pages", root);
    // The new page goes to index 0 of inner, and the count is raised in inner and, through its
    // Parent, in the root.
    doc.InsertIntoPageTree(inner, Leaf(9), 0, 1);
    EXPECT_EQ(inner.Get("Count").GetInteger(), 2);
    EXPECT_EQ(root.Get("Count").GetInteger(), 2);
    EXPECT_EQ(TagOf(0), 9);
    EXPECT_TRUE(iCPDF_IsSameObject(doc.GetPage(0).GetObject().Get("Parent"), inner));
    CPDF_EXPECT_THROW_MSG(doc.InsertIntoPageTree(Parse("<< >>"), Leaf(1), 0, 1), 1128025,
                          "Pages object missing Kids array.");
    CPDF_EXPECT_THROW_MSG(doc.InsertIntoPageTree(Parse("<< /Kids [] >>"), Leaf(1), 0, 1), 1128025,
                          "Pages object missing Count.");
    CPDF_EXPECT_THROW_MSG(doc.InsertIntoPageTree(Parse("7"), Leaf(1), 0, 1), 1128025,
                          "Expecting Pages object to be a dictionary, found: 7");
    // Parents that lead round in a circle end the upward walk with an error.
    root.PutKey("Parent", inner);
    // inner already has root as its Parent, so raising the counts would go from inner to root and
    // back to inner without end.
    EXPECT_THROW(doc.InsertIntoPageTree(inner, Leaf(8), 0, 1), CPDF_Exception);
}

TEST_P(CPDF_DocTest, CreateDeleteAndMovePages) {
    CPDF_AddPages(doc, 3);
    for (unsigned i = 0; i < 3; ++i) doc.GetPage(i).GetObject().PutInteger("Thumb", static_cast<int32_t>(i));
    // The tags go from 0 1 2 to 10 0 1 2, then to 10 0 12 1 2; index 70 lies past the end, so 17
    // is appended.
    doc.CreatePage(0, GRPH_Rect(0, 0, 1, 1)).GetObject().PutInteger("Thumb", 10);
    doc.CreatePage(2, GRPH_Rect(0, 0, 1, 1)).GetObject().PutInteger("Thumb", 12);
    doc.CreatePage(70, GRPH_Rect(0, 0, 1, 1)).GetObject().PutInteger("Thumb", 17);
    std::vector<int> tags;
    for (unsigned i = 0; i < doc.GetPageCount(); ++i) tags.push_back(TagOf(i));
    EXPECT_EQ(tags, (std::vector<int>{10, 0, 12, 1, 2, 17}));
    EXPECT_EQ(doc.GetPage(0).GetObject().Get("Resources").CountKeys(), 0);
    // Takes out the pages tagged 0 and 12, which leaves 10 1 2 17. The two moves then give 17 10 1
    // 2 and again 10 1 2 17.
    doc.DeletePages(1, 2);
    doc.MovePage(3, 0);  // after = 0 puts the page in front
    doc.MovePage(0, 9);  // beyond the end: after the last page
    tags.clear();
    for (unsigned i = 0; i < doc.GetPageCount(); ++i) tags.push_back(TagOf(i));
    EXPECT_EQ(tags, (std::vector<int>{10, 1, 2, 17}));
    CPDF_Doc copy = doc;
    EXPECT_TRUE(copy.IsSameDocument(doc));
    EXPECT_FALSE(CPDF_NewTestDoc().IsSameDocument(doc));
}

TEST_P(CPDF_DocTest, PageLabels) {
    CPDF_AddPages(doc, 8);
    auto labels = [&] {
        std::vector<std::string> out;
        for (unsigned i = 0; i < doc.GetPageCount(); ++i) out.push_back(doc.GetPageLabel(i));
        return out;
    };
    EXPECT_EQ(labels(), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // Each range runs up to the start of the next. Index 4 is the second page of the range from 3,
    // so its number is 7 + 1 = 8. The range at 5 has no style, so its label is the prefix alone.
    // Number 27 is the first after Z and gives AA.
    doc.PutCatalogKey("PageLabels",
                      Parse("<< /Nums [0 << /S /r >> 3 << /P (A-) /S /D /St 7 >> 5 << /P /Name >> 6 << /S /A /St 27 "
                            ">> 7 << /S /R /St 4999 >>] >>"));
    EXPECT_EQ(labels(), (std::vector<std::string>{"i", "ii", "iii", "A-7", "A-8", "Name", "AA", "MMMMCMXCIX"}));
    // Number 53 is 2 * 26 + 1, so its letter is a, written three times. Pages 3 and 4 lie outside
    // both Limits and still continue the first range. Number 4999 above was still written in Roman
    // numerals, but 5000 leaves only the prefix.
    doc.PutCatalogKey("PageLabels",
                      Parse("<< /Kids [<< /Limits [0 2] /Nums [0 << /S /a /St 53 >>] >> << /Limits [5 5] /Nums [5 "
                            "<< /S /R /St 5000 /P (x) >>] >>] >>"));
    EXPECT_EQ(labels(), (std::vector<std::string>{"aaa", "bbb", "ccc", "ddd", "eee", "x", "x", "x"}));
    EXPECT_EQ(doc.GetPageLabel(8), "");
    // Bounded by the buffer and always terminated.
    doc.PutCatalogKey("PageLabels", Parse("<< /Nums [0 << /P (p) /S /A /St 2000000 >>] >>"));
    // 1999999 mod 26 is 1, so the letter is B, and the full label would have tens of thousands of
    // them. The result stops at 255 characters, with the prefix counted.
    EXPECT_EQ(doc.GetPageLabel(0), "p" + std::string(254, 'B'));
    char small[3] = {'?', '?', '?'};
    doc.PutCatalogKey("PageLabels", Parse("<< /Nums [0 << /P (Prefix) /S /D >>] >>"));
    doc.GetPageLabel(0, small, sizeof small);
    EXPECT_STREQ(small, "Pr");
    doc.RemovePageLabels();
    EXPECT_EQ(doc.GetPageLabel(7), "8");
}

TEST_P(CPDF_DocTest, CopyPagesRefusesTheSameDocument) {
    CPDF_AddPages(doc, 2);
    // Another handle with its own implementation object over the same back end: the refusal has to
    // compare the back ends, not the handles.
    CPDF_Doc same(doc.GetImpl(), new CPDF_Memory_Impl());
    CPDF_EXPECT_THROW_MSG(doc.CopyPages(same, 0, 1, 0, 1, false, true), 1128025,
                          "Copying pages from a document to itself not supported.");
    EXPECT_EQ(doc.GetPageCount(), 2u);
}

TEST_P(CPDF_DocTest, CopyPagesOnceEachAndOverwriting) {
    CPDF_Doc src = CPDF_NewTestDoc();
    GLOB_Object p = src.ParseObject("<< /Type /Page /Resources << >> /MediaBox [0 0 5 5] /Thumb 1 >>", 1);
    GLOB_Object root = src.GetPageTreeRoot();
    src.InsertIntoPageTree(root, p, 0, 1);
    src.InsertIntoPageTree(root, p, 1, 1);  // the same page object twice
    doc.CopyPages(src, 0, 2, 0, 0, false, true);
    EXPECT_EQ(doc.GetPageCount(), 1u);
    EXPECT_EQ(TagOf(0), 1);
    // An index below the count overwrites the page there.
    src.GetPage(0).GetObject().PutInteger("Thumb", 2);
    CPDF_Doc src2 = CPDF_NewTestDoc();
    src2.InsertIntoPageTree(src2.GetPageTreeRoot(), src2.ParseObject("<< /Type /Page /Resources << >> /MediaBox [0 0 5 5] /Thumb 3 >>", 1), 0, 1);
    // The count stays at 1 and the tag changes from 1 to 3: the page at index 0 is replaced,
    // unlike with CreatePage, which pushes later pages back.
    doc.InsertPageCopy(src2.GetPage(0), 0, true);
    EXPECT_EQ(doc.GetPageCount(), 1u);
    EXPECT_EQ(TagOf(0), 3);
}

namespace {

// A source of `n` pages tagged 0..n-1 whose pages 1..3 form one
// SeparationInfo group; page 5 has SeparationInfo without "Pages".
CPDF_Doc GroupSource(int n) {
    CPDF_Doc src = CPDF_NewTestDoc();
    CPDF_AddPages(src, n);
    GLOB_Object members = src.NewArray(3, true);
    for (int i = 0; i < n; ++i) src.GetPage(static_cast<unsigned>(i)).GetObject().PutInteger("Thumb", i);
    for (int j = 0; j < 3; ++j) {
        GLOB_Object page = src.GetPage(static_cast<unsigned>(1 + j)).GetObject();
        members.PutAt(j, page);
        GLOB_Object info = src.ParseObject("<< /DeviceColorant /Cyan >>");
        info.PutKey("Pages", members);
        page.PutKey("SeparationInfo", info);
    }
    // Needs n to be at least 6.
    src.GetPage(5).GetObject().PutKey("SeparationInfo", src.ParseObject("<< /DeviceColorant /Black >>"));
    src.PutCatalogKey("PageLabels", src.ParseObject("<< /Nums [0 << /S /r >>] >>"));
    return src;
}

}  // namespace

TEST_P(CPDF_DocTest, DirectPageObjectsAreCopiedEach) {
    CPDF_Doc src = CPDF_NewTestDoc();
    GLOB_Object root = src.GetPageTreeRoot();
    for (int i = 0; i < 2; ++i) {
        // A direct object has no identity of its own, so the rule that copies a page object only
        // once must not merge these two, although they differ only in the tag.
        GLOB_Object page = src.ParseObject("<< /Type /Page /Resources << >> /MediaBox [0 0 5 5] >>");
        page.PutInteger("Thumb", i);
        src.InsertIntoPageTree(root, page, i, 1);
    }
    doc.CopyPages(src, 0, 2, 0, 0, false, true);
    ASSERT_EQ(doc.GetPageCount(), 2u);
    EXPECT_EQ(TagOf(1), 1);
}

TEST_P(CPDF_DocTest, CopyPagesWithSeparationGroups) {
    CPDF_Doc src = GroupSource(6);
    // Only source page 2 is asked for, but its whole group, pages 1 to 3, arrives in source order
    // at index 0.
    doc.CopyPages(src, 2, 1, 0, 1, true, true);
    ASSERT_EQ(doc.GetPageCount(), 3u);
    GLOB_Object members = doc.GetPage(0).GetSeparationInfo().Get("Pages");
    ASSERT_EQ(members.Length(), 3);
    for (unsigned j = 0; j < 3; ++j) {
        EXPECT_EQ(TagOf(j), static_cast<int>(j) + 1);
        EXPECT_TRUE(iCPDF_IsSameObject(members.GetAt(static_cast<int>(j)), doc.GetPage(j).GetObject()));
        EXPECT_TRUE(iCPDF_IsSameObject(doc.GetPage(j).GetSeparationInfo().Get("Pages"), members));
    }
    EXPECT_EQ(doc.GetPageLabel(0), "ii");
    EXPECT_EQ(doc.GetPageLabel(2), "iv");
    // A page whose SeparationInfo has no "Pages" is copied as a page of its own.
    doc.CopyPages(src, 5, 1, 3, 1, true, true);
    ASSERT_EQ(doc.GetPageCount(), 4u);
    EXPECT_EQ(TagOf(3), 5);
    EXPECT_EQ(doc.GetPageLabel(3), "vi");
}

TEST_P(CPDF_DocTest, CopyingPagesOneByOneKeepsEachLabel) {
    CPDF_Doc src = CPDF_NewTestDoc();
    CPDF_AddPages(src, 4);
    src.PutCatalogKey("PageLabels", src.ParseObject("<< /Nums [0 << /S /r >> 2 << /P (B-) /S /D >>] >>"));
    // Target index i equals the page count at that moment, so each call appends. A call sees one
    // source page only, so the label and its number have to be worked out in the source: page 3
    // must arrive as B-2 and not begin again at B-1.
    for (int i = 0; i < 4; ++i) doc.CopyPages(src, i, 1, i, 1, false, false);
    std::vector<std::string> labels;
    for (unsigned i = 0; i < 4; ++i) labels.push_back(doc.GetPageLabel(i));
    EXPECT_EQ(labels, (std::vector<std::string>{"i", "ii", "B-1", "B-2"}));
    // A single copy into an empty document: one range at 0 with the full label.
    CPDF_Doc single = CPDF_NewTestDoc();
    single.CopyPages(src, 3, 1, 0, 1, false, true);
    GLOB_Object nums = single.GetRoot().Get("PageLabels").Get("Nums");
    ASSERT_EQ(nums.Length(), 2);
    EXPECT_EQ(nums.GetAt(0).GetInteger(), 0);
    EXPECT_EQ(nums.GetAt(1).Get("P").GetString(), "B-2");
}

// Links between copied pages lead to the copies; a link to a page that was
// not copied leads nowhere instead of bringing that page (and the source's
// page tree through its "Parent") along.
TEST_P(CPDF_DocTest, CopiedLinksLeadToTheCopiedPages) {
    CPDF_Doc src = CPDF_NewTestDoc();
    CPDF_AddPages(src, 3);
    // Page 0 links to page 1 through Dest; page 1 links to page 2 through an action, so both ways
    // to name a target are covered.
    for (int from : {0, 1}) {
        GLOB_Object dest = src.NewArray(2, false);
        dest.PutAt(0, src.GetPage(from == 0 ? 1 : 2).GetObject());
        dest.PutAt(1, src.NewName("Fit"));
        GLOB_Object link = src.ParseObject("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>");
        if (from == 0) {
            link.PutKey("Dest", dest);
        } else {
            GLOB_Object action = src.ParseObject("<< /S /GoTo >>");
            action.PutKey("D", dest);
            link.PutKey("A", action);
        }
        GLOB_Object annots = src.NewArray(1, false);
        annots.PutAt(0, link);
        src.GetPage(static_cast<unsigned>(from)).GetObject().PutKey("Annots", annots);
    }
    doc.CopyPages(src, 0, 2, 0, 0, false, true);  // pages 0 and 1, not 2
    ASSERT_EQ(doc.GetPageCount(), 2u);
    GLOB_Object toSecond = doc.GetPage(0).GetObject().Get("Annots").GetAt(0).Get("Dest");
    EXPECT_TRUE(toSecond.GetAt(0) == doc.GetPage(1).GetObject());
    EXPECT_EQ(toSecond.GetAt(1).GetName(), "Fit");
    GLOB_Object toThird = doc.GetPage(1).GetObject().Get("Annots").GetAt(0).Get("A").Get("D");
    // The link and its array stay, and only the page entry becomes null.
    EXPECT_EQ(toThird.GetAt(0).GetType(), GLOB_TypeNull);
}

TEST_P(CPDF_DocTest, CopiedLabelsLeaveTheOtherPagesAlone) {
    CPDF_AddPages(doc, 5);
    doc.PutCatalogKey("PageLabels", Parse("<< /Nums [0 << /S /R /St 10 >>] >>"));
    CPDF_Doc src = CPDF_NewTestDoc();
    CPDF_AddPages(src, 1);
    src.PutCatalogKey("PageLabels", src.ParseObject("<< /Nums [0 << /P (Cover) >>] >>"));
    // The copied label needs a range at 2 and another at 3 that goes on with number 13, or pages 3
    // and 4 would read Cover too.
    doc.CopyPages(src, 0, 1, 2, 1, false, true);  // overwrites page 2
    std::vector<std::string> labels;
    for (unsigned i = 0; i < 5; ++i) labels.push_back(doc.GetPageLabel(i));
    EXPECT_EQ(labels, (std::vector<std::string>{"X", "XI", "Cover", "XIII", "XIV"}));
}

TEST_P(CPDF_DocTest, NamedDestinations) {
    GLOB_Object out;
    CPDF_EXPECT_THROW_MSG(doc.LookupDestsEntry("A", out), 1128025,
                          ". Expecting Destination Dictionary, found: " + iCPDF_DumpText(GLOB_Object()));
    // A is a bare destination and B wraps one in D; both give the array. C and E exist but hold
    // neither form, which is an error, while the unknown Z is only a false result.
    Catalog().PutKey("Dests", Parse("<< /A [1 /Fit] /B << /D [2 /Fit] >> /C << /X 1 >> /E 5 >>"));
    EXPECT_TRUE(doc.LookupDestsEntry("A", out));
    EXPECT_EQ(out.GetAt(0).GetInteger(), 1);
    EXPECT_TRUE(doc.LookupDestsEntry("B", out));
    EXPECT_EQ(out.GetAt(0).GetInteger(), 2);
    EXPECT_FALSE(doc.LookupDestsEntry("Z", out));
    CPDF_EXPECT_THROW_MSG(doc.LookupDestsEntry("C", out), 1128025, ". Corrupt Root level Destination Dictionary.");
    CPDF_EXPECT_THROW_MSG(doc.LookupDestsEntry("E", out), 1128025, ". Corrupt Root level Destination Dictionary.");

    Catalog().PutKey("Names", Parse("<< /Dests 3 >>"));
    CPDF_EXPECT_THROW_MSG(doc.LookupNamedDestination("a", 0, out), 1128025,
                          ". Expecting Dests Dictionary, found: 3");
    GLOB_EXPECT_FATAL(doc.LookupNamedDestination("a", 1, out), "Names Lookup not yet support for requested tree type");
    // The integer kid 5 and the key 1 are passed over with warnings. The first c has the unusable
    // value 7, so the search goes on to the second c; z has no second entry, so it ends in an
    // error.
    Catalog().PutKey("Names", Parse("<< /Dests << /Kids [5 << /Names [1 [9 /Fit] (a) [3 /Fit] (b) << /D [4 /Fit] >> "
                                    "(c) 7 (c) [6 /Fit]] >> << /Kids [] >> << /Names [(z) << >>] >>] >> >>"));
    GLOB_TraceCapture capture;
    EXPECT_TRUE(doc.LookupNamedDestination("a", 0, out));
    EXPECT_EQ(out.GetAt(0).GetInteger(), 3);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "Kids element in Names Tree should be a Dict, but it is not."));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(
        GLIB_TRACE_WARNING, "Expecting key element in Names array of Names tree should be a String, found:.1"));
    EXPECT_TRUE(doc.LookupNamedDestination("b", 0, out));
    EXPECT_EQ(out.GetAt(0).GetInteger(), 4);
    EXPECT_TRUE(doc.LookupNamedDestination("c", 0, out));  // a bad value is passed over
    EXPECT_EQ(out.GetAt(0).GetInteger(), 6);
    CPDF_EXPECT_THROW_MSG(doc.LookupNamedDestination("z", 0, out), 1128025, ". Corrupt Root level Names Dictionary.");
    CPDF_EXPECT_THROW_MSG(doc.LookupNameTree(Parse("[1]"), "a", out), 1128025,
                          "Expecting a name tree node dictionary : found [ 1 ]");
    CPDF_EXPECT_THROW_MSG(doc.LookupNameTree(Parse("<< /Names 3 >>"), "a", out), 1128025,
                          ". Corrupt Root level Names Dictionary.");
}

TEST_P(CPDF_DocTest, CyclicNameTreeIsAnError) {
    GLOB_Object node = Indirect("<< >>");
    GLOB_Object kids = doc.NewArray(1, false);
    kids.PutAt(0, node);
    node.PutKey("Kids", kids);
    GLOB_Object out;
    EXPECT_THROW(doc.LookupNameTree(node, "a", out), CPDF_Exception);
    // The same leaf under two kids is no cycle.
    GLOB_Object leaf = Indirect("<< /Names [(a) [1 /Fit]] >>");
    GLOB_Object twice = Indirect("<< >>");
    GLOB_Object two = doc.NewArray(2, false);
    two.PutAt(0, Parse("<< /Names [] >>"));
    two.PutAt(1, leaf);
    two.PutAt(2, leaf);
    twice.PutKey("Kids", two);
    EXPECT_TRUE(doc.LookupNameTree(twice, "a", out));
    // Nodes shared by many ways are searched once: 2^60 ways end at once.
    GLOB_Object shared = Indirect("<< /Names [(x) [1 /Fit]] >>");
    for (int i = 0; i < 60; ++i) {
        GLOB_Object up = Indirect("<< >>");
        GLOB_Object k = doc.NewArray(2, false);
        k.PutAt(0, shared);
        k.PutAt(1, shared);
        up.PutKey("Kids", k);
        shared = up;
    }
    // The name is absent, so no early find can end the search; it finishes only because nodes
    // already searched are left out.
    EXPECT_FALSE(doc.LookupNameTree(shared, "a", out));
}

TEST_P(CPDF_DocTest, RemoveUnknownAnnotations) {
    CPDF_AddPages(doc, 1);
    GLOB_Object page = doc.GetPage(0).GetObject();
    // The Link, the Widget with F 2 and both 3D entries go; Text and the Widget with F 4 stay.
    page.PutKey("Annots", Parse("[<< /Subtype /Link >> << /Subtype /Widget /F 2 >> << /Subtype /3D >> << /Subtype /Text "
                                ">> << /Subtype /3D >> << /Subtype /Widget /F 4 >>]"));
    GLOB_TraceCapture capture;
    doc.RemoveUnknownAnnotations(0);
    GLOB_Object annots = page.Get("Annots");
    ASSERT_EQ(annots.Length(), 2);
    EXPECT_EQ(annots.GetAt(0).Get("Subtype").GetName(), "Text");
    int reports = 0;
    for (const auto& l : GLOB_TraceCapture::Lines())
        if (l.second.find("Annotation(s) with unknown subtype") != std::string::npos) {
            ++reports;
            EXPECT_EQ(l.second, "Annotation(s) with unknown subtype 3D have been removed from page: 0");
        }
    // Two 3D annotations give one line, and the removed Link and Widget give no such line.
    EXPECT_EQ(reports, 1);
    // When nothing is left the Annots key is removed too, not kept as an empty array.
    page.PutKey("Annots", Parse("[<< /Subtype /Link >>]"));
    doc.RemoveUnknownAnnotations(0);
    EXPECT_FALSE(page.Known("Annots"));
}

TEST_P(CPDF_DocTest, OptionalContentProperties) {
    EXPECT_FALSE(doc.HasOCProperties());
    // The answer is a new dictionary with an empty OCGs array that is not stored in the catalog,
    // so asking does not change the document.
    GLOB_Object fresh = doc.GetOCProperties();
    EXPECT_EQ(fresh.Get("OCGs").Length(), 0);
    EXPECT_FALSE(doc.HasOCProperties());
    CPDF_Doc src = CPDF_NewTestDoc();
    src.SetOCProperties(src.ParseObject("<< /OCGs [<< /Type /OCG /Name (L) >>] /D << >> >>"));
    doc.CopyOCProperties(src);
    EXPECT_EQ(doc.GetOCProperties().GetImpl(), doc.GetImpl());
    EXPECT_EQ(doc.GetOCProperties().Get("OCGs").Length(), 1);
    // A source without layer properties removes those of the target.
    doc.CopyOCProperties(CPDF_NewTestDoc());
    EXPECT_FALSE(doc.HasOCProperties());
}

TEST_P(CPDF_DocTest, CopiedPageSharesAnEqualLayerGroup) {
    doc.SetOCProperties(Parse("<< /OCGs [] /D << >> >>"));
    GLOB_Object group = Indirect("<< /Type /OCG /Name (Layer) >>");
    doc.GetOCProperties().Get("OCGs").PutAt(0, group);
    CPDF_Doc src = CPDF_NewTestDoc();
    CPDF_AddPages(src, 1);
    GLOB_Object srcGroup = src.ParseObject("<< /Type /OCG /Name (Layer) >>", 1);
    GLOB_Object res = src.ParseObject("<< /Properties << >> >>");
    res.Get("Properties").PutKey("MC0", srcGroup);
    src.GetPage(0).SetResources(res);
    // The copied page has to use the group that doc already has; a second equal group would be a
    // layer of its own, apart from the one in the OCGs list.
    CPDF_Page copy = doc.InsertPageCopy(src.GetPage(0), 0, true);
    EXPECT_TRUE(iCPDF_IsSameObject(copy.GetResources().GetProperties("MC0"), group));
}
