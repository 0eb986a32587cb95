#include <gtest/gtest.h>

#include <limits>

#include "CPDE/CPDE_SegmentCrossing.h"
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
    auto stream = [&](const char* dict) { return doc.NewStream(GLOB_StreamData(std::string("x")), doc.ParseObject(dict)); };
    EXPECT_TRUE(CPDF_PSXObject::IsPSXObject(stream("<< /Subtype /PS >>")));
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(stream("<< /Type /Pattern /Subtype /PS >>")));
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(stream("<< /Subtype /Image >>")));
    EXPECT_FALSE(CPDF_PSXObject::IsPSXObject(doc.ParseObject("<< /Subtype /PS >>")));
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
    ps.SetLevel1Data(GLOB_StreamData(std::string("level1")));
    EXPECT_EQ(ps.GetLevel1Data().ReadDecoded(), "level1");
    GLOB_Object old = ps;
    ps.SetData(GLOB_StreamData(std::string("new")));
    EXPECT_EQ(ps.GetData().ReadDecoded(), "new");
    EXPECT_EQ(ps.GetImpl(), doc.GetImpl());
    EXPECT_TRUE(ps.IsTypeAndSubtype("XObject", "PS"));
    EXPECT_EQ(ps.GetLevel1Data().ReadDecoded(), "level1");
    EXPECT_NE(ps.Get("Level1").GetObjectID(), old.Get("Level1").GetObjectID());
    EXPECT_EQ(old.GetStreamData().ReadDecoded(), "old");
    CPDF_PSXObject plain(GLOB_StreamData(std::string("p")), &doc);
    plain.SetData(GLOB_StreamData(std::string("q")));
    EXPECT_FALSE(plain.HasLevel1());
}

TEST(CPDE_SegmentCrossing, Ranges) {
    const double empty = std::numeric_limits<double>::max();
    struct Case {
        bool horizontal;
        double x0, y0, x1, y1, c;
        double low, high;  // after starting from the empty range
    } cases[] = {
        {true, 0, 0, 10, 10, 5, 5, 5},
        {true, 0, 0, 10, 4, 5, empty, -empty},
        {true, 0, 5, 10, 10, 5, 0, 0},
        {true, 10, 10, 0, 5, 5, 0, 0},
        {true, 0, 0, 10, 0, 0, 0, 10},
        {true, 0, 0, 10, 0, 0.00001, 0, 10},
        {true, 0, 0, 10, 0, 0.0001, empty, -empty},
        {true, 0, 0, 10, 0.00001, 0, 0, 10},
        {false, 3, 0, 3, 8, 3, 0, 8},
        {false, 0, 0, 6, 6, 3, 3, 3},
    };
    for (const Case& c : cases) {
        double low = empty, high = -empty;
        GRPH_Line line(c.x0, c.y0, c.x1, c.y1);
        if (c.horizontal)
            CPDE_SegmentCrossingHorizontal(line, c.c, low, high);
        else
            CPDE_SegmentCrossingVertical(line, c.c, low, high);
        EXPECT_NEAR(low, c.low, 1e-9) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1 << " c=" << c.c;
        EXPECT_NEAR(high, c.high, 1e-9);
    }
}

}  // namespace
