/*
 * Checks how the destination of an outline item is found and how it is carried over to another
 * document. ResolveDestination reads the item's Dest, or searches its A action through Next links
 * and arrays for a GoTo, and then requires a page and a view with the right number of operands.
 * CPDF_OutlineDest builds on that: IsOnCopiedPage resolves the item and looks its page up in a
 * map, Remap swaps in the target page, and MakeItem writes the new item. The calls depend on each
 * other in this order, because each one uses what the record kept from the one before.
 */
#include "CPDF/CPDF_Outline.h"
#include "CPDF/CPDF_OutlineDest.h"
#include "CPDF/iCPDF_Util.h"
#include "CPDF_ViewTestUtil.h"

namespace {

struct CPDF_OutlineDestTest : ::testing::Test {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object page;
    void SetUp() override {
        CPDF_AddPages(doc, 2);
        page = doc.GetPage(0).GetObject();
    }
    // An item whose /Dest is [page view...] with the given tail.
    GLOB_Object Item(const std::string& tail) {
        // The null holds slot 0 open for the page, which is a live object and cannot be written as
        // text. An empty tail leaves an array with the page alone.
        GLOB_Object dest = doc.ParseObject("[null " + tail + "]", 0);
        dest.PutAt(0, page);
        GLOB_Object item = doc.ParseObject("<< /Title (T) >>", 1);
        item.PutKey("Dest", dest);
        return item;
    }
    bool Resolves(const GLOB_Object& item) {
        GLOB_Object d;
        return CPDF_Outline::ResolveDestination(d, doc, item);
    }
};

TEST_F(CPDF_OutlineDestTest, ViewKindsAndLengths) {
    // XYZ needs three operands, FitR four, FitBH one, and Fit and FitB none. A known view with too
    // few operands warns; a missing view or a non-name fails silently, which a null warning stands
    // for.
    struct Case {
        const char* tail;
        bool ok;
        const char* warning;
    } cases[] = {
        {"/XYZ 0 792 0", true, nullptr},          {"/XYZ 0 792", false, "Invalid GoTo action."},
        {"/Fit", true, nullptr},                  {"/FitB", true, nullptr},
        {"/FitR 0 0 100", false, "Invalid GoTo action."}, {"/FitR 0 0 100 100", true, nullptr},
        {"/FitBH 3", true, nullptr},              {"", false, nullptr},
        {"5", false, nullptr},
    };
    for (const Case& c : cases) {
        // The capture belongs inside the loop: a warning left over from an earlier case would
        // break the check for an empty trace in a later one.
        GLOB_TraceCapture capture;
        EXPECT_EQ(Resolves(Item(c.tail)), c.ok) << c.tail;
        if (c.warning)
            EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, c.warning)) << c.tail;
        else
            EXPECT_TRUE(GLOB_TraceCapture::Lines().empty()) << c.tail;
    }
}

TEST_F(CPDF_OutlineDestTest, MalformedPagesWarn) {
    GLOB_TraceCapture capture;
    EXPECT_FALSE(Resolves(doc.ParseObject("<< /Dest [3 /Fit] >>", 1)));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "it is not even a Dict."));
    // A Type of Page is not enough: without a Parent the dictionary belongs to no page tree and
    // cannot be a destination.
    EXPECT_FALSE(Resolves(doc.ParseObject("<< /Dest [<< /Type /Page >> /Fit] >>", 1)));
    EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "because it has no parent node."));
    EXPECT_FALSE(Resolves(doc.ParseObject("<< /Dest 5 >>", 1)));
    // Drops the earlier warnings, so that the next check shows an item with neither Dest nor A to
    // be an ordinary case that fails without a trace.
    GLOB_TraceCapture::Lines().clear();
    EXPECT_FALSE(Resolves(doc.ParseObject("<< /Title (none) >>", 1)));
    EXPECT_TRUE(GLOB_TraceCapture::Lines().empty());
}

TEST_F(CPDF_OutlineDestTest, GoToActionsThroughNextAndArrays) {
    GLOB_Object dest = doc.ParseObject("[null /Fit]", 0);
    dest.PutAt(0, page);
    GLOB_Object goTo = doc.ParseObject("<< /S /GoTo >>", 1);
    goTo.PutKey("D", dest);
    GLOB_Object uri = doc.ParseObject("<< /S /URI /URI (x) >>", 1);
    // A URI action gives no destination, so the search has to go on to its Next entry.
    uri.PutKey("Next", goTo);
    GLOB_Object item = doc.ParseObject("<< >>", 1);
    item.PutKey("A", uri);
    GLOB_Object out;
    ASSERT_TRUE(CPDF_Outline::ResolveDestination(out, doc, item));
    EXPECT_TRUE(iCPDF_IsSameObject(out, dest));

    GLOB_Object list = doc.NewArray(2, true);
    // This first entry has no Next, so the search must move on to the second array element.
    list.PutAt(0, doc.ParseObject("<< /S /URI >>", 1));
    list.PutAt(1, goTo);
    item.PutKey("A", list);
    ASSERT_TRUE(CPDF_Outline::ResolveDestination(out, doc, item));
    EXPECT_TRUE(iCPDF_IsSameObject(out, dest));

    // A /Next chain that comes back to itself ends without an answer.
    GLOB_Object loop = doc.ParseObject("<< /S /URI >>", 1);
    loop.PutKey("Next", loop);
    EXPECT_FALSE(CPDF_Outline::FindGoToDestination(out, loop));
}

TEST_F(CPDF_OutlineDestTest, RecordRemapsAndMakesItems) {
    CPDF_Doc target = CPDF_NewTestDoc();
    CPDF_AddPages(target, 1);
    CPDF_PageMap map;
    // The key is the object ID of the source page and the value is the page object in the target.
    map[page.GetObjectID()] = target.GetPage(0).GetObject();
    CPDF_OutlineDest record(&map);
    GLOB_Object item = Item("/XYZ 0 792 0");
    ASSERT_TRUE(record.IsOnCopiedPage(doc, item));
    record.Remap(target);
    GLOB_Object remapped = record.GetNewDestination();
    // Five entries: the page, the view name and three operands, which puts 792 at index 3.
    ASSERT_EQ(remapped.Length(), 5);
    EXPECT_TRUE(iCPDF_IsSameObject(remapped.GetAt(0), target.GetPage(0).GetObject()));
    EXPECT_EQ(remapped.GetAt(3).GetInteger(), 792);
    EXPECT_TRUE(iCPDF_IsSameObject(item.Get("Dest").GetAt(0), page));  // the source stays
    // The new item carries its destination in a GoTo action, even though the source item used
    // Dest.
    GLOB_Object built = record.MakeItem(target, item);
    EXPECT_EQ(built.Get("Title").GetString(), "T");
    EXPECT_EQ(built.Get("A").Get("S").GetName(), "GoTo");
    EXPECT_FALSE(built.Known("Dest"));

    CPDF_OutlineDest other(&map);
    GLOB_Object second = Item("/Fit");
    // Page 1 has no entry in the map, so the lookup fails although the destination itself is
    // valid.
    second.Get("Dest").PutAt(0, doc.GetPage(1).GetObject());
    EXPECT_FALSE(other.IsOnCopiedPage(doc, second));
    GLOB_Object bare = other.MakeItem(target, doc.ParseObject("<< >>", 1));
    EXPECT_TRUE(bare.Known("A"));  // resolved, though not to a copied page
    // This record never resolved an item, so MakeItem has no action to write, and the source has
    // no title either.
    CPDF_OutlineDest none(&map);
    EXPECT_EQ(none.MakeItem(target, doc.ParseObject("<< >>", 1)).CountKeys(), 0);
}

}  // namespace
