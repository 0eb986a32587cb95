/*
 * Rebuilds object trees from one memory document in another with MakeCosObj and checks content,
 * owner, and which parts become indirect. The flags, not the source objects, decide indirectness,
 * separately for the top object and nested ones and for dictionaries and arrays. Content is
 * compared with IsEqual, while == tells whether two handles mean the same object. The remaining
 * tests cover streams, cycles and a type that is refused.
 */
#include <gtest/gtest.h>

#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_OperatorParser.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB_TestUtil.h"

TEST(GLOB_MakeCosObj, RebuildsEveryTypeWithIndirectFlags) {
    GLOB_Doc src = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc dst = GLOB_Memory_Impl::NewDoc();
    GLOB_Object outer = src.ParseObject("<< /B true /I 7 /R 1.5 /N /Nm /S (x) /Z null /A [1 [2] << /K 3 >>] "
                                        "/D << /E << /F 4 >> >> >>");
    // An indirect dictionary entered under two keys, so the rebuilt tree shows what happens to
    // both sharing and indirectness.
    GLOB_Object shared = src.NewDict(0, true);
    outer.PutKey("Sh1", shared);
    outer.PutKey("Sh2", shared);

    GLOB_Object plain = dst.MakeCosObj(outer, 0);
    EXPECT_EQ(plain.GetImpl(), dst.GetImpl());
    EXPECT_FALSE(plain.IsIndirect());
    // IsEqual looks at content only: it holds although Sh1 is indirect in the source and direct in
    // the copy.
    EXPECT_TRUE(GLOB_Object::IsEqual(outer, plain));
    // No object map: a shared object is rebuilt each time it is met.
    EXPECT_FALSE(plain.Get("Sh1") == plain.Get("Sh2"));
    EXPECT_FALSE(plain.Get("Sh1").IsIndirect());
    // Scalars are always direct.
    EXPECT_FALSE(dst.MakeCosObj(src.NewInteger(3, true), 63).IsIndirect());
    // A null handle is accepted and becomes a null object.
    EXPECT_EQ(dst.MakeCosObj(GLOB_Object(), 0).GetType(), GLOB_TypeNull);

    // Expected indirectness per flag set. Flags can be combined, and one for nested containers
    // applies at every depth checked: D and the E inside it change together, as do A and the [2]
    // inside it.
    const struct {
        int flags;
        bool outerIndirect, nestedDictIndirect, arrayIndirect, nestedArrayIndirect;
    } cases[] = {
        {ParseTopDictIndirect, true, false, false, false},
        {ParseNestedDictIndirect, false, true, false, false},
        {ParseTopArrayIndirect, false, false, false, false},  // the top object is no array
        {ParseNestedArrayIndirect, false, false, true, true},
        {ParseTopDictIndirect | ParseNestedArrayIndirect, true, false, true, true},
    };
    for (const auto& c : cases) {
        GLOB_Object r = dst.MakeCosObj(outer, c.flags);
        EXPECT_EQ(r.IsIndirect(), c.outerIndirect) << c.flags;
        EXPECT_EQ(r.Get("D").IsIndirect(), c.nestedDictIndirect) << c.flags;
        EXPECT_EQ(r.Get("D").Get("E").IsIndirect(), c.nestedDictIndirect) << c.flags;
        EXPECT_EQ(r.Get("A").IsIndirect(), c.arrayIndirect) << c.flags;
        EXPECT_EQ(r.Get("A").GetAt(1).IsIndirect(), c.nestedArrayIndirect) << c.flags;
        EXPECT_TRUE(GLOB_Object::IsEqual(outer, r)) << c.flags;
    }
    // "Top" means the object passed in, so the same array that was nested before now answers to
    // ParseTopArrayIndirect, and its inner array stays direct.
    GLOB_Object arr = dst.MakeCosObj(outer.Get("A"), ParseTopArrayIndirect);
    EXPECT_TRUE(arr.IsIndirect());
    EXPECT_FALSE(arr.GetAt(1).IsIndirect());
}

TEST(GLOB_MakeCosObj, StreamsKeepTheirData) {
    GLOB_Doc src = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc dst = GLOB_Memory_Impl::NewDoc();
    GLOB_StreamData data;
    data.Write("hello", 5);
    // Writing is finished before the data goes into a stream object.
    data.FinishWriting();
    GLOB_Object dict = src.NewDict(1);
    dict.PutName("Type", "XObject");
    GLOB_Object stream = src.NewStream(data, dict);
    GLOB_Object r = dst.MakeCosObj(stream, 0);
    ASSERT_EQ(r.GetType(), GLOB_TypeStream);
    EXPECT_EQ(r.GetImpl(), dst.GetImpl());
    EXPECT_EQ(r.GetStreamDict().GetName("Type"), "XObject");
    // The source dictionary was given only Type; Length comes from the five bytes of data.
    EXPECT_EQ(r.GetStreamDict().GetInteger("Length"), 5);
    EXPECT_TRUE(GLOB_Object::IsEqual(stream, r));
}

TEST(GLOB_MakeCosObj, CyclesEndAndAreRebuilt) {
    GLOB_Doc src = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc dst = GLOB_Memory_Impl::NewDoc();
    GLOB_Object a = GLOB_MakeDirectCycle(src);
    GLOB_Object r = dst.MakeCosObj(a, 0);
    EXPECT_EQ(r.GetAt(0).GetInteger(), 7);
    // The copy's Back leads to the copy, not to the source. Shared objects are rebuilt each time,
    // but an object still being rebuilt is found again, or the cycle would never end.
    EXPECT_TRUE(r.GetAt(1).Get("Back") == r);
    EXPECT_TRUE(GLOB_Object::IsEqual(a, r));
    // An indirect dictionary that names itself, rebuilt within one document.
    GLOB_Object self = src.NewDict(1, true);
    self.PutKey("Me", self);
    GLOB_Object rs = src.MakeCosObj(self, ParseTopDictIndirect);
    // A new object is made even when source and target are the same document.
    EXPECT_FALSE(rs == self);
    EXPECT_TRUE(rs.Get("Me") == rs);
}

TEST(GLOB_MakeCosObj, MarkIsFatal) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The capture has to exist before the call, since the message is looked up in it afterwards.
    GLOB_TraceCapture capture;
    EXPECT_THROW(doc.MakeCosObj(doc.NewMark(), 0), GLIB_FatalException);
    EXPECT_TRUE(GLOB_TraceCapture::Contains(0, "MakeCosObj: Unrecognized type: 9"));
}
