// A display list whose arrangement waits (BuildObjects) answers every query
// as the list built whole does: the objects in a box and their outlines
// before any arrangement, and after the first query that needs it the point
// queries, the borders, the classes and properties too. Real pages made by
// Ghostscript and cairo (marked as the workflow marks them), with fills,
// strokes, text, forms, images, masks, blends and spot colours.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "../TPDF/TPDF_TestUtil.h"
#include "TENG_TestMarker.h"
#include "TENG_TestPages.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_Path.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "GRPH/GRPH_Point.h"
#include "GRPH/GRPH_Rect.h"
#include "TENG/TENG_DisplayList.h"
#include "TENG/TENG_EngineState.h"
#include "TENG/TENG_PublicInterface.h"
#include "TENG/TENG_SpathSet.h"
#include "TENG/iTENG_DisplayListCore.h"
#include "TPDF/TPDF_BoundaryID.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_ObjectProperties.h"

namespace TENG_DeferredArrangementTest_cases {

class DeferredArrangementTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { TENG_Engine().Reset(); }
    void TearDown() override {
        if (TENG_RegisteredContext()) TENG_DestroyDisplayList(TENG_RegisteredContext());
        TENG_Engine().Reset();
    }
};

struct Page : TENG_TestPage {
    using TENG_TestPage::TENG_TestPage;
    // The list of the page, marked as the workflow marks a page without marks.
    void Build(TENG_DisplayList& list, bool deferred) const {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        int next = 1;
        parser.AddProcessor(TENG_TestMarker(&next));
        if (deferred)
            list.BuildObjects(parser, nullptr);
        else
            list.Build(parser, nullptr);
    }
};

std::string Text(const CPDF_Path& path) {
    std::ostringstream os;
    path.Dump(os);
    return os.str();
}

std::string Text(const std::vector<TPDF_BoundaryID>& ids) {
    std::ostringstream os;
    for (const TPDF_BoundaryID& id : ids) {
        std::vector<std::int32_t> first, second;
        id.ToObjects(&first, &second);
        for (std::int32_t k : first) os << k << " ";
        os << "|";
        for (std::int32_t k : second) os << " " << k;
        os << ";";
    }
    return os.str();
}

// What the objects in boxes and their outlines give: the answers a box
// selection and its highlight need.
std::vector<std::string> BoxAnswers(const TENG_DisplayList& list, const double box[4]) {
    std::vector<std::string> out;
    const double w = box[2] - box[0], h = box[3] - box[1];
    const GRPH_Rect boxes[] = {GRPH_Rect(-100000, -100000, 100000, 100000),
                               GRPH_Rect(box[0], box[1], box[0] + w / 2, box[1] + h / 2),
                               GRPH_Rect(box[0] + w / 3, box[1] + h / 4, box[2], box[3]),
                               GRPH_Rect(box[0] + w / 4, box[1] + h / 4, box[0] + w / 2, box[1] + h / 2)};
    std::vector<int> all;
    for (const GRPH_Rect& r : boxes) {
        std::vector<int> ids;
        list.ObjectsInBox(r, ids);
        std::ostringstream os;
        for (int id : ids) os << id << " ";
        out.push_back(os.str());
        if (all.empty()) all = ids;
    }
    for (int id : all) {
        CPDF_Path path;
        list.AppendObjectOutline(id, path);
        out.push_back(std::to_string(id) + ": " + Text(path));
    }
    CPDF_Path every;
    list.AppendObjectsOutline(all, every);
    out.push_back(Text(every));
    return out;
}

// What needs the arrangement: objects at points, the top object and the
// selection at points, selections in boxes, classes, properties and borders.
std::vector<std::string> ArrangedAnswers(const TENG_DisplayList& list, const double box[4]) {
    std::vector<std::string> out;
    const double w = box[2] - box[0], h = box[3] - box[1];
    for (double y = box[1] + h / 17; y < box[3]; y += h / 8.5)
        for (double x = box[0] + w / 21; x < box[2]; x += w / 10.5) {
            std::ostringstream os;
            os << x << "," << y << ":";
            std::vector<int> ids;
            list.HitTestObjects(GRPH_Point(x, y), ids);
            for (int id : ids) os << " " << id;
            os << " |";
            list.SelectObject(GRPH_Point(x, y), 0, ids);
            for (int id : ids) os << " " << id;
            int top = -1;
            os << " | " << (list.ObjectAtPoint(x, y, top) ? top : -1);
            out.push_back(os.str());
        }
    std::vector<int> ids;
    list.SelectObjects(GRPH_Rect(box[0], box[1], box[2], box[3]), 1, ids);
    std::ostringstream selected;
    for (int id : ids) selected << id << " ";
    out.push_back(selected.str());
    out.push_back(list.GetObjectClasses().to_string());
    list.ObjectsInBox(GRPH_Rect(-100000, -100000, 100000, 100000), ids);
    for (int id : ids) {
        TPDF_ObjectProperties p;
        list.GetObjectProperties(id, p);
        std::ostringstream os;
        os << id << ": " << p.elementClass << " " << p.engineKind << " " << p.partialPaint;
        for (const TPDF_TrapInk& ink : p.inks) os << " " << ink.tint << "/" << ink.flags << "/" << ink.role;
        out.push_back(os.str());
    }
    for (std::size_t i = 0; i < ids.size() && i < 3; ++i) {
        CPDF_Path visible;
        list.VisibleBoundsPath({ids[i]}, visible);
        out.push_back(Text(visible));
    }
    std::vector<TPDF_BoundaryID> registered, unregistered;
    const double engineBox[4] = {box[0], box[2], box[1], box[3]};
    list.BordersInBox(engineBox, registered, &unregistered);
    out.push_back(Text(registered) + " / " + Text(unregistered));
    return out;
}

}  // namespace TENG_DeferredArrangementTest_cases

using namespace TENG_DeferredArrangementTest_cases;

TEST_P(DeferredArrangementTest, AnswersAsTheListBuiltWhole) {
    const Page page(GetParam());
    std::vector<std::string> wholeBoxes, wholeArranged;
    {
        TENG_DisplayList whole(page.box, page.details, 1, 30.0);
        page.Build(whole, false);
        ASSERT_TRUE(whole.IsArranged());
        wholeBoxes = BoxAnswers(whole, page.box);
        wholeArranged = ArrangedAnswers(whole, page.box);
    }
    ASSERT_GT(wholeBoxes.size(), 6u) << "the page has objects";


    TENG_DisplayList deferred(page.box, page.details, 1, 30.0);
    page.Build(deferred, true);
    ASSERT_TRUE(deferred.IsBuilt());
    EXPECT_FALSE(deferred.IsArranged());
    // Boxes and outlines: answered without the arrangement, and the same.
    EXPECT_EQ(BoxAnswers(deferred, page.box), wholeBoxes);
    EXPECT_FALSE(deferred.IsArranged());
    // The first point query makes it; then everything answers as before.
    EXPECT_EQ(ArrangedAnswers(deferred, page.box), wholeArranged);
    EXPECT_TRUE(deferred.IsArranged());
    EXPECT_EQ(BoxAnswers(deferred, page.box), wholeBoxes);
}

// Every object's box is the box of the outline it was entered with (hulls
// of its cubics), whatever gave it: the text whose glyphs stand apart takes
// the box its glyphs were tested with, the rest the box of the copied or
// simplified outline.
TEST_P(DeferredArrangementTest, EveryObjectsBoxIsTheBoxOfItsOutline) {
    const Page page(GetParam());
    TENG_DisplayList list(page.box, page.details, 1, 30.0);
    page.Build(list, true);
    TENG_Context& c = list.GetCore()->Objects();
    ASSERT_GT(c.objects.count, 1) << "the page has objects";
    for (int d = 1; d < c.objects.count; ++d) {
        const TENG_Object& o = c.Obj(d);
        if (o.spath_count <= 0) continue;
        TENG_Box all;
        spaths_bounds(c, o.first_spath, o.first_spath + o.spath_count - 1, all, 1);
        const TENG_FBox want{static_cast<float>(all.xmin), static_cast<float>(all.xmax), static_cast<float>(all.ymin),
                             static_cast<float>(all.ymax)};
        EXPECT_EQ(0, std::memcmp(&want, &o.bounds, sizeof want)) << "object " << o.id;
    }
}

INSTANTIATE_TEST_SUITE_P(RealPages, DeferredArrangementTest,
                         ::testing::Values("teng_page.pdf", "teng_page_cairo.pdf", "teng_page_strokes.pdf",
                                           "teng_forms.pdf", "teng_images.pdf", "blend_page.pdf",
                                           "spot_colors.pdf", "teng_borders.pdf", "teng_cells.pdf", "teng_clipnear.pdf",
                                           "marked_pages.pdf", "teng_trap_60.pdf", "trap_entries.pdf"));

namespace TENG_DeferredArrangementTest_cases {
class CancelAt : public GNRC_CancelCallback {
public:
    explicit CancelAt(int at) : m_at(at) {}
    bool OnProgress(double) override { return ++m_calls >= m_at; }

private:
    int m_at;
    int m_calls = 0;
};
}  // namespace TENG_DeferredArrangementTest_cases

// An arrangement cancelled half-way leaves no half-arranged list to query:
// the list is no longer built and the next page's list can be made.
TEST_F(DeferredArrangementTest, ACancelledArrangementLeavesTheListNotBuilt) {
    const Page page("teng_cells.pdf");
    TENG_DisplayList list(page.box, page.details, 1, 30.0);
    page.Build(list, true);
    ASSERT_TRUE(list.IsBuilt());
    CancelAt cancel(2);
    const auto thrown = TPDF_Thrown([&] { list.Arrange(&cancel); });
    EXPECT_EQ(thrown.first, GNRC_CancelCallback::kCancelRequestedCode);
    EXPECT_FALSE(list.IsBuilt());
    EXPECT_FALSE(list.IsArranged());
    std::vector<int> ids;
    EXPECT_EQ(TPDF_Thrown([&] { list.ObjectsInBox(GRPH_Rect(0, 0, 100, 100), ids); }).first, 1227001);
    EXPECT_EQ(TENG_RegisteredContext(), nullptr);

    TENG_DisplayList next(page.box, page.details, 1, 30.0);
    page.Build(next, true);
    next.Arrange(nullptr);
    EXPECT_TRUE(next.IsArranged());
    // Nothing waits: arranging again does nothing.
    next.Arrange(&cancel);
    EXPECT_TRUE(next.IsArranged());
}
