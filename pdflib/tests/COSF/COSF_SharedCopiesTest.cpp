// Copies into a document that share what they copy while a scope is open on
// it, between documents of the substitute host's Cos back end.
#include <string>

#include "../GLOB/GLOB_TestUtil.h"
#include "COSF_TestSupport.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_SharedCopies.h"

namespace {

class COSF_SharedCopiesTest : public COSF_Test {
protected:
    static GLOB_Doc NewHostDoc() {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Create("%PDF-1.4", 0);
        return doc;
    }
    // A font as a page's resources hold it: an indirect dictionary whose
    // descriptor holds the font program.
    static GLOB_Object NewFont(GLOB_Doc& doc) {
        GLOB_Object program = doc.NewStream(GLOB_StreamData("font program bytes"), doc.NewDict(0, false));
        GLOB_Object descriptor = doc.NewDict(2, true);
        descriptor.PutName("Type", "FontDescriptor");
        descriptor.PutKey("FontFile3", program);
        GLOB_Object font = doc.NewDict(3, true);
        font.PutName("Type", "Font");
        font.PutName("BaseFont", "Times-Roman");
        font.PutKey("FontDescriptor", descriptor);
        return font;
    }
    static bool Same(const GLOB_Object& a, const GLOB_Object& b) {
        return a.IsIndirect() && b.IsIndirect() && a.GetObjectID() == b.GetObjectID();
    }
};

}  // namespace

TEST_F(COSF_SharedCopiesTest, AnObjectMetAgainInTheScopeIsCopiedOnce) {
    GLOB_Doc source = NewHostDoc(), target = NewHostDoc();
    GLOB_Object font = NewFont(source);
    // Two pages' font categories: direct dictionaries naming the one font.
    GLOB_Object fonts1 = source.NewDict(1, false), fonts2 = source.NewDict(1, false);
    fonts1.PutKey("F1", font);
    fonts2.PutKey("F7", font);

    GLOB_Object first, again, inFirst, inSecond;
    {
        GLOB_SharedCopies shared(target);
        EXPECT_EQ(GLOB_SharedCopies::Of(target.GetImpl()), &shared);
        first = GLOB_CopyShared(target, font, 0);
        again = GLOB_CopyShared(target, font, 1);
        GLOB_Object copy1 = GLOB_CopyShared(target, fonts1, 0), copy2 = GLOB_CopyShared(target, fonts2, 0);
        inFirst = copy1.Get("F1");
        inSecond = copy2.Get("F7");
        // The direct containers are copied each time, what they refer to once.
        EXPECT_FALSE(copy1.IsIndirect());
        EXPECT_EQ(shared.CopiedCount(), 3u);  // font, descriptor, program
    }
    EXPECT_EQ(first.GetImpl(), target.GetImpl());
    EXPECT_TRUE(Same(first, again));
    EXPECT_TRUE(Same(first, inFirst));
    EXPECT_TRUE(Same(first, inSecond));
    EXPECT_EQ(first.Get("FontDescriptor").Get("FontFile3").GetStreamData().ReadDecoded(), "font program bytes");
    EXPECT_EQ(GLOB_SharedCopies::Of(target.GetImpl()), nullptr);

    // Without a scope every copy is a copy of its own, as Copy makes it.
    GLOB_Object later = GLOB_CopyShared(target, font, 0);
    EXPECT_FALSE(Same(later, first));
    EXPECT_FALSE(Same(GLOB_CopyShared(target, font, 0), later));
    EXPECT_FALSE(Same(later.Get("FontDescriptor"), first.Get("FontDescriptor")));
}

TEST_F(COSF_SharedCopiesTest, WhatIsNotSharedIsCopiedAsBefore) {
    GLOB_Doc source = NewHostDoc(), target = NewHostDoc();
    GLOB_Doc memory = GLOB_Memory_Impl::NewDoc();
    GLOB_SharedCopies shared(target);
    // Objects of memory documents are built and changed as the program runs:
    // each copy is a fresh one.
    GLOB_Object built = memory.ParseObject("<< /A 1 >>", 1);
    GLOB_Object m1 = GLOB_CopyShared(target, built, 0);
    built.PutInteger("A", 2);
    GLOB_Object m2 = GLOB_CopyShared(target, built, 0);
    EXPECT_FALSE(Same(m1, m2));
    EXPECT_EQ(m2.GetInteger(std::string("A")), 2);
    // Within the target document: shared with deep 0, a new object with 1.
    GLOB_Object own = target.ParseObject("<< /B 1 >>", 1);
    EXPECT_TRUE(Same(GLOB_CopyShared(target, own, 0), own));
    EXPECT_FALSE(Same(GLOB_CopyShared(target, own, 1), own));
    // A scope opened inside another one on the same document uses the
    // outer one's copies and leaves them open when it ends.
    GLOB_Object font = NewFont(source);
    GLOB_Object outer = GLOB_CopyShared(target, font, 0);
    {
        GLOB_SharedCopies inner(target);
        EXPECT_EQ(GLOB_SharedCopies::Of(target.GetImpl()), &shared);
        EXPECT_TRUE(Same(GLOB_CopyShared(target, font, 0), outer));
    }
    EXPECT_EQ(GLOB_SharedCopies::Of(target.GetImpl()), &shared);
    EXPECT_TRUE(Same(GLOB_CopyShared(target, font, 0), outer));
    // Another target document keeps copies of its own.
    GLOB_Doc other = NewHostDoc();
    EXPECT_EQ(GLOB_SharedCopies::Of(other.GetImpl()), nullptr);
    EXPECT_EQ(GLOB_CopyShared(other, font, 0).GetImpl(), other.GetImpl());
}

// A copy that fails half-way (objects nested too deeply) shares nothing of
// what it began: a later copy of an object inside it is made whole.
TEST_F(COSF_SharedCopiesTest, AFailedCopyLeavesNoHalfMadeCopies) {
    GLOB_Doc source = NewHostDoc(), target = NewHostDoc();
    const int n = 2100;  // deeper than a copy descends
    std::vector<GLOB_Object> chain;
    for (int i = 0; i < n; ++i) chain.push_back(source.NewArray(1, true));
    for (int i = 0; i + 1 < n; ++i) chain[static_cast<size_t>(i)].PutAt(0, chain[static_cast<size_t>(i) + 1]);
    chain.back().PutAt(0, source.NewInteger(7));

    GLOB_SharedCopies shared(target);
    EXPECT_EQ(ThrownCode([&] { GLOB_CopyShared(target, chain.front(), 0); }), 1151001);
    EXPECT_EQ(shared.CopiedCount(), 0u);
    const int from = 1000;
    GLOB_Object copy = GLOB_CopyShared(target, chain[from], 0);
    int depth = 0;
    while (copy.GetType() == GLOB_TypeArray) {
        copy = copy.GetAt(0);
        ++depth;
    }
    EXPECT_EQ(depth, n - from);
    EXPECT_EQ(copy.GetInteger(), 7);
    EXPECT_EQ(shared.CopiedCount(), static_cast<size_t>(n - from));
}
