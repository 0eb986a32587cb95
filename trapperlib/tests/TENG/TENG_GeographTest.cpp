// The geometry debug aids: a plot goes only to the file the caller names and
// reports a file it cannot write instead of ending anything; the markers;
// the text dumps.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "../TPDF/TPDF_TestUtil.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "GLOB/GLOB_StreamData.h"
#include "TENG/TENG_Context.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_Geograph.h"
#include "TENG/TENG_PublicInterface.h"
#include "TPDF/TPDF_EngineRecords.h"

namespace {

struct GeoSet : TENG_SpathSet {
    GeoSet() : TENG_SpathSet(TENG_SpathSetSizes{40, 200, 200, 200, 100, 200, 100, 100, 1000, 100, 100, 100}) {}
};

void Square(TENG_SpathSet& s, double x0, double y0, double d) {
    add_box_spath({x0, x0 + d, y0, y0 + d}, s);
    s.nclip = 0;
}

std::string ScratchDir() {
    const char* t = std::getenv("TMPDIR");
    std::string templ = std::string(t && *t ? t : "/tmp") + "/teng_geograph_XXXXXX";
    char* made = mkdtemp(templ.data());
    return made ? std::string(made) : std::string();
}

}  // namespace

TEST(GeographTest, PlotsGoOnlyWhereTheCallerSays) {
    TPDF_OpenPDF(TPDF_TestData("teng_page.pdf"));  // starts the substitute host
    GeoSet set;
    Square(set, 10, 10, 50);
    Square(set, 40, 40, 50);
    const std::string dir = ScratchDir();
    ASSERT_FALSE(dir.empty());

    // No file name: nothing is written.
    TENG_PlotSettings none(1, 1, 1, 1, 0, 1);
    EXPECT_FALSE(plot_spaths(set, none));

    // A named file: one page with the outlines.
    TENG_PlotSettings s(1, 1, 0, 0, 0, 1);
    s.file = dir + "/plot.pdf";
    s.emphasised = {1};
    std::ostringstream out, err;
    s.out = &out;
    s.err = &err;
    ASSERT_TRUE(plot_spaths(set, s));
    EXPECT_NE(out.str().find("Creating PDF document '" + s.file + "'..."), std::string::npos);
    EXPECT_NE(out.str().find("Adding page to '" + s.file + "'..."), std::string::npos);
    {
        CPDF_Doc doc = TPDF_OpenPDF(s.file);
        EXPECT_EQ(doc.GetPageCount(), 1u);
        const GRPH_Rect box = doc.GetPage(0).GetMediaBox();
        EXPECT_NEAR(box.x0, 5, 1e-6);
        EXPECT_NEAR(box.x1, 95, 1e-6);
    }

    // A file that cannot be made: a message, false, and the caller goes on.
    TENG_PlotSettings bad(1, 0, 0, 0, 0, 0);
    bad.file = dir + "/no/such/folder/plot.pdf";
    bad.err = &err;
    EXPECT_FALSE(plot_spaths(set, bad));
    EXPECT_NE(err.str().find("Unable to create file '" + bad.file + "': "), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(GeographTest, MarkersAndDumps) {
    GeoSet m;
    add_cross_marker(m, {10, 10}, 3);
    add_square_marker(m, {10, 10}, 3);
    add_arrow_marker(m, {10, 10}, {1, 0}, 3);
    ASSERT_EQ(m.nspaths, 4);
    EXPECT_EQ(m.Spath(0).nsegs, 1);
    EXPECT_EQ(m.Spath(2).nsegs, 4);
    EXPECT_EQ(m.Spath(3).nsegs, 3);
    for (int s = 0; s < 4; ++s) EXPECT_EQ(m.Spath(s).open, 1);
    // The arrow head opens backwards from its point by 20 degrees.
    const TENG_LinePart& l = m.Line(m.Seg(m.Spath(3).first_seg).part);
    EXPECT_NEAR(l.x1, 10 - 3 * std::cos(10 * 3.14159265358979 / 180), 1e-9);

    std::ostringstream os;
    print_pair_list(os, {{1, 2}, {3, 4}});
    EXPECT_EQ(os.str(), "1 , 2\n3 , 4\n");
}

TEST(GeographTest, ObjectDumpsAndDebugSpathsOfAContext) {
    TENG_Engine().Reset();
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    CPDE_ElementParser parser(GLOB_StreamData(std::string("/VORN_o5 BMC 1 0 0 0 k 10 10 20 20 re f EMC\n")),
                              doc.NewDict(4, true), CPDF_ContentParser::kAll);
    TENG_InkSetup inks;
    inks.colorantNames = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int i = 0; i < 4; ++i) {
        TENG_InkEntry e;
        e.colorantType = 1;
        e.trapOrder = i;
        inks.inks.push_back(e);
        inks.colorSpaces.push_back(CPDF_ColorSpace::DeviceCMYK());
    }
    const double box[4] = {0, 0, 100, 100};
    TENG_Context& c = *TENG_CreateDisplayList(box, inks, parser, nullptr);
    ASSERT_EQ(c.objects.count, 2);
    std::ostringstream os;
    dump_object(os, c, 1, "SA");
    EXPECT_EQ(os.str().rfind(" PATH # 1 ID # 5\n ======================== \nSPATH # ", 0), 0u) << os.str();
    EXPECT_NE(os.str().find(" ------------------------ "), std::string::npos);
    // Debug spaths go after the objects' spaths; the first call remembers where.
    const int before = c.nspaths;
    GeoSet extra;
    Square(extra, 50, 50, 5);
    append_debug_spaths(c, extra, 0, 1);
    append_debug_spaths(c, extra, 0, 1);
    EXPECT_EQ(first_debug_spath(c), before);
    EXPECT_EQ(c.nspaths, before + 2);
    TENG_DestroyDisplayList(&c);
    TENG_Engine().Reset();
}
