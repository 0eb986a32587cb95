/*
 * Exercises PostScript XObjects: how they are created, which objects the type test accepts, and
 * how their main and Level1 data are replaced. Objects are made in the scratch document or in a
 * given in-memory one, then read back through the wrapper and through plain object handles.
 * Handles taken before a data change serve to show what the change leaves alone.
 */
#include <gtest/gtest.h>

#include "CPDF/CPDF_PSXObject.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"

namespace {

TEST(CPDF_PSXObject, MakersAndTest) {
    GLOB_ObjectFactory factory;
    CPDF_PSXObject blank;
    EXPECT_EQ(blank.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(blank.GetData().ReadDecoded(), " ");
    EXPECT_EQ(blank.Get("Filter").GetName(), "FlateDecode");
    EXPECT_EQ(blank.Get("Length").GetInteger(), blank.GetData().GetRawLength());
    EXPECT_TRUE(blank.IsTypeAndSubtype("XObject", "PS"));
    EXPECT_FALSE(blank.HasLevel1());
    EXPECT_TRUE(CPDF_PSXObject::IsPSXObject(blank));

    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // The data is the same single byte in each case, so the dictionary alone decides the answer.
    auto stream = [&](const char* dict) { return doc.NewStream(GLOB_StreamData(std::string("x")), doc.ParseObject(dict)); };
    EXPECT_TRUE(CPDF_PSXObject::IsPSXObject(stream("<< /Subtype /PS >>")));
    // A missing Type is tolerated, as in the case above, but a different one is refused.
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(stream("<< /Type /Pattern /Subtype /PS >>")));
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(stream("<< /Subtype /Image >>")));
    // The same dictionary without stream data does not qualify.
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(doc.ParseObject("<< /Subtype /PS >>")));
    // Level1 is optional, but when present it has to be a stream, so the integer 3 disqualifies
    // the object.
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(stream("<< /Subtype /PS /Level1 3 >>")));
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(GLOB_Object()));
    GLOB_Object withLevel1 = stream("<< /Subtype /PS >>");
    withLevel1.PutKey("Level1", stream("<< >>"));
    EXPECT_TRUE(CPDF_PSXObject::IsPSXObject(withLevel1));
    // The handle constructor takes any object.
    EXPECT_EQ(CPDF_PSXObject(doc.NewInteger(3)).GetInteger(), 3);
}

TEST(CPDF_PSXObject, DataAndLevel1) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDF_PSXObject ps(GLOB_StreamData(std::string("old")), &doc);
    EXPECT_EQ(ps.GetImpl(), doc.GetImpl());
    ps.SetLevel1Data(GLOB_StreamData(std::string("first")));
    // A second call replaces the earlier Level1 data and does not add to it.
    ps.SetLevel1Data(GLOB_StreamData(std::string("level1")));
    EXPECT_EQ(ps.GetLevel1Data().ReadDecoded(), "level1");
    // Keeps a handle on the present stream. SetData moves ps to a new object in the same document,
    // so this handle still reads "old" afterwards.
    GLOB_Object old = ps;
    ps.SetData(GLOB_StreamData(std::string("new")));
    EXPECT_EQ(ps.GetData().ReadDecoded(), "new");
    EXPECT_EQ(ps.GetImpl(), doc.GetImpl());
    EXPECT_TRUE(ps.IsTypeAndSubtype("XObject", "PS"));
    EXPECT_EQ(ps.GetLevel1Data().ReadDecoded(), "level1");
    // The Level1 data is carried over as a stream of its own, not shared with the former object.
    EXPECT_NE(ps.Get("Level1").GetObjectID(), old.Get("Level1").GetObjectID());
    EXPECT_EQ(old.GetStreamData().ReadDecoded(), "old");
    CPDF_PSXObject plain(GLOB_StreamData(std::string("p")), &doc);
    // Replacing the data must not invent a Level1 entry where there was none.
    plain.SetData(GLOB_StreamData(std::string("q")));
    EXPECT_FALSE(plain.HasLevel1());
}

}  // namespace
