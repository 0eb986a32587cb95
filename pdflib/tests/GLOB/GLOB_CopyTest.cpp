#include <gtest/gtest.h>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "GLOB_TestUtil.h"

namespace {

// Every type, with a reference cycle through an indirect dictionary and an
// indirect array shared twice.
GLOB_Object BuildGraph(GLOB_Doc& doc) {
    GLOB_Object page = doc.NewDict(4, true);
    page.PutName("Type", "Page");
    GLOB_Object kids = doc.NewArray(1, true);
    kids.PutAt(0, page);
    GLOB_Object pages = doc.NewDict(3, true);
    pages.PutName("Type", "Pages");
    pages.PutKey("Kids", kids);
    pages.PutInteger("Count", 1);
    page.PutKey("Parent", pages);  // cycle: pages -> kids -> page -> pages
    GLOB_Object box = doc.ParseObject("[0 0 612.5 792]", 16);
    page.PutKey("MediaBox", box);
    page.PutKey("CropBox", box);  // the same indirect array twice
    page.PutBoolean("B", true);
    page.PutString("S", std::string("a\0b", 3));
    page.PutReal("R", 0.25, true);
    page.PutKey("N", doc.NewNull());
    page.PutKey("M", doc.NewMark());
    page.PutKey("Contents", doc.NewStream(GLOB_StreamData("0 0 m 1 1 l S"), doc.ParseObject("<< /X 1 >>")));
    return pages;
}

}  // namespace

TEST(GLOB_Copy, EveryTypeBetweenDocumentsWithCycles) {
    GLOB_Doc src = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc dst = GLOB_Memory_Impl::NewDoc();
    GLOB_Object pages = BuildGraph(src);
    GLOB_Object copy = dst.Copy(pages, 0);  // another document: always deep
    EXPECT_EQ(copy.GetImpl(), dst.GetImpl());
    EXPECT_TRUE(copy.IsIndirect());
    EXPECT_TRUE(GLOB_Object::IsEqual(pages, copy));

    GLOB_Object page = copy.Get("Kids").GetAt(0);
    // The cycle is kept: the copied page's parent is the copied Pages.
    EXPECT_TRUE(page.Get("Parent") == copy);
    // The shared indirect array is copied once.
    EXPECT_TRUE(page.Get("MediaBox") == page.Get("CropBox"));
    EXPECT_TRUE(page.Get("MediaBox").IsIndirect());
    EXPECT_EQ(page.GetString(std::string("S")), std::string("a\0b", 3));
    EXPECT_TRUE(page.Get("R").IsIndirect());
    EXPECT_EQ(page.Get("M").GetType(), GLOB_TypeMark);
    GLOB_Object contents = page.Get("Contents");
    EXPECT_EQ(contents.GetType(), GLOB_TypeStream);
    EXPECT_EQ(contents.GetStreamData().ReadRaw(), "0 0 m 1 1 l S");
    EXPECT_EQ(contents.GetInteger(std::string("X")), 1);

    // A change to the copy does not reach the source.
    page.PutInteger("Rotate", 90);
    EXPECT_FALSE(pages.Get("Kids").GetAt(0).Known("Rotate"));
    EXPECT_FALSE(GLOB_Object::IsEqual(pages, copy));

    // Break the cycles so that the records go with their documents.
    page.Remove("Parent");
    pages.Get("Kids").GetAt(0).Remove("Parent");
}

TEST(GLOB_Copy, WithinOneDocument) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object ind = doc.ParseObject("<< /A 1 >>", 1);
    EXPECT_TRUE(ind.IsIndirect());
    GLOB_Object shallow = doc.Copy(ind, 0);
    EXPECT_EQ(shallow.GetObjectID(), ind.GetObjectID());
    GLOB_Object deep = doc.Copy(ind, 1);
    EXPECT_TRUE(deep.IsIndirect());
    EXPECT_NE(deep.GetObjectID(), ind.GetObjectID());
    // A direct container holding an indirect one: deep 0 shares the element.
    GLOB_Object holder = doc.NewArray(1);
    holder.PutAt(0, ind);
    GLOB_Object h2 = doc.Copy(holder, 0);
    EXPECT_FALSE(h2 == holder);
    EXPECT_TRUE(h2.GetAt(0) == ind);
}

TEST(GLOB_Copy, SeedMapRedirectsReferences) {
    GLOB_Doc src = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc dst = GLOB_Memory_Impl::NewDoc();
    GLOB_Object page = src.NewDict(2, true);
    GLOB_Object annot = src.NewDict(2, true);
    annot.PutKey("P", page);
    GLOB_Object existing = dst.NewDict(1, true);
    GLOB_ObjectMap seed;
    seed[page.GetObjectID()] = existing;
    GLOB_Object copy = dst.Copy(annot, seed, 1);
    EXPECT_TRUE(copy.Get("P") == existing);
    EXPECT_EQ(seed.size(), 1u);  // the caller's map is not changed
}

TEST(GLOB_Copy, DirectCyclesEnd) {
    // Direct containers shared into themselves form a cycle without any
    // indirect object; copying and comparing must still end.
    GLOB_Doc src = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc dst = GLOB_Memory_Impl::NewDoc();
    GLOB_Object a = GLOB_MakeDirectCycle(src);
    GLOB_Object c = dst.Copy(a, 0);
    EXPECT_EQ(c.GetAt(0).GetInteger(), 7);
    EXPECT_TRUE(c.GetAt(1).Get("Back") == c);  // the cycle is rebuilt
    EXPECT_TRUE(GLOB_Object::IsEqual(a, c));
    c.GetAt(1).PutInteger("Extra", 1);
    EXPECT_FALSE(GLOB_Object::IsEqual(a, c));
    // Acyclic sharing stays as it was: two separate copies.
    GLOB_Object shared = src.NewDict(0);
    GLOB_Object twice = src.NewArray(2);
    twice.PutAt(0, shared);
    twice.PutAt(1, shared);
    GLOB_Object tc = dst.Copy(twice, 0);
    EXPECT_FALSE(tc.GetAt(0) == tc.GetAt(1));
    // A cycle through an indirect object ends at that object's copy; the
    // direct array met again inside it is copied once more.
    GLOB_Object outer = src.NewArray(1);
    GLOB_Object inner = src.NewDict(1, true);
    outer.PutAt(0, inner);
    inner.PutKey("Back", outer);
    GLOB_Object oc = dst.Copy(outer, 1);
    ASSERT_TRUE(oc.GetAt(0).IsIndirect());
    GLOB_Object back = oc.GetAt(0).Get("Back");
    ASSERT_EQ(back.GetType(), GLOB_TypeArray);
    EXPECT_TRUE(back.GetAt(0) == oc.GetAt(0));
    inner.Remove("Back");  // break the cycle so the records go with their document
    oc.GetAt(0).Remove("Back");
}

TEST(GLOB_Copy, DeepEqualityOfCopiedCyclesAcrossDocuments) {
    GLOB_Doc a = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc b = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc c = GLOB_Memory_Impl::NewDoc();
    GLOB_Object self = a.NewDict(1, true);
    self.PutKey("Me", self);
    GLOB_Object cb = b.Copy(self, 0);
    GLOB_Object cc = c.Copy(self, 0);
    // One new indirect dictionary that refers to itself.
    EXPECT_TRUE(cb.Get("Me") == cb);
    GLOB_VisitedSet visited;
    EXPECT_TRUE(GLOB_Object::IsDeepEqual(cb, cc, visited));
    EXPECT_FALSE(visited.m_indirect.empty());
}

TEST(GLOB_Copy, StreamsCompareByDecodedBytesWhenOnlyFilterKeysDiffer) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object s1 = doc.NewStream(GLOB_StreamData("abc"), doc.ParseObject("<< /Type /X >>"));
    GLOB_Object s2 = doc.NewStream(GLOB_StreamData("abc"), doc.ParseObject("<< /Type /X /Length 99 >>"));
    GLOB_Object s3 = doc.NewStream(GLOB_StreamData("abd"), doc.ParseObject("<< /Type /X >>"));
    GLOB_Object s4 = doc.NewStream(GLOB_StreamData("abc"), doc.ParseObject("<< /Type /Y >>"));
    EXPECT_TRUE(GLOB_Object::IsEqual(s1, s2));
    EXPECT_FALSE(GLOB_Object::IsEqual(s1, s3));
    EXPECT_FALSE(GLOB_Object::IsEqual(s1, s4));
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    EXPECT_TRUE(GLOB_Object::IsEqual(s1, other.Copy(s1, 0)));
}

TEST(GLOB_Copy, DuplicateCopyKeyMakeArray) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object ind = doc.NewInteger(5, true);
    GLOB_Object arr = doc.NewArray(2);
    arr.PutAt(0, ind);
    arr.PutAt(1, doc.NewName("n"));
    GLOB_Object dup = GLOB_Object::Duplicate(arr, true);
    EXPECT_TRUE(dup.IsIndirect());
    EXPECT_TRUE(dup.GetAt(0) == ind);  // indirect elements are shared
    EXPECT_TRUE(GLOB_Object::IsEqual(dup, arr));
    GLOB_Object dict = doc.ParseObject("<< /A 1 /B [2] >>");
    GLOB_Object ddup = GLOB_Object::Duplicate(dict, false);
    EXPECT_TRUE(GLOB_Object::IsEqual(ddup, dict));
    EXPECT_FALSE(ddup.Get("B") == dict.Get("B"));  // direct values are copies
    EXPECT_TRUE(GLOB_Object::Duplicate(doc.NewInteger(1), false).IsNullHandle());

    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    GLOB_Object to = other.NewDict(1);
    GLOB_Object::CopyKey("B", dict, to);
    EXPECT_EQ(to.Get("B").GetImpl(), other.GetImpl());
    EXPECT_EQ(to.GetInteger("/B[0]"), 2);

    GLOB_ObjectList list{doc.NewInteger(1), other.NewName("x")};
    GLOB_Object made = GLOB_Object::MakeArray(list, &other, true);
    EXPECT_TRUE(made.IsIndirect());
    EXPECT_EQ(made.GetImpl(), other.GetImpl());
    EXPECT_EQ(made.GetAt(1).GetName(), "x");
    GLOB_Object scratch = GLOB_Object::MakeArray(list, nullptr, true);
    EXPECT_FALSE(scratch.IsIndirect());
    EXPECT_EQ(scratch.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());

    GLOB_Object cs = dict.CopyToScratchDoc();
    EXPECT_EQ(cs.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_TRUE(GLOB_Object::IsEqual(cs, dict));
}
