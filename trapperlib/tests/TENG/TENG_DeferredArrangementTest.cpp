// A display list whose arrangement waits (BuildObjects) answers every query
// as the list built whole does: the objects in a box and their outlines
// before any arrangement, and after the first query that needs it the point
// queries, the borders, the classes and properties too. So does one whose
// strings' outlines wait as well (lazyOutlines): the objects in boxes from
// the strings' listed boxes, and everything after the whole build. Real
// pages made by Ghostscript and cairo (marked as the workflow marks them),
// with fills, strokes, text, forms, images, masks, blends and spot colours.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "TENG/TENG_AllAna.h"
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
    void Build(TENG_DisplayList& list, bool deferred, bool lazyOutlines = false) const {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        int next = 1;
        parser.AddProcessor(TENG_TestMarker(&next));
        if (deferred)
            list.BuildObjects(parser, nullptr, lazyOutlines);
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

namespace TENG_DeferredArrangementTest_cases {
// Boxes over the page: the whole page and far around it, halves, quarters
// and thin bands in both directions (many of which cut through strings),
// and one around every object of the whole list and its box grown and
// shrunk by a little.
std::vector<GRPH_Rect> ProbeBoxes(const TENG_Context& whole, const double box[4]) {
    std::vector<GRPH_Rect> boxes = {GRPH_Rect(-100000, -100000, 100000, 100000),
                                    GRPH_Rect(box[0], box[1], box[2], box[3])};
    const double w = box[2] - box[0], h = box[3] - box[1];
    for (int k = 0; k < 8; ++k) {
        boxes.emplace_back(box[0] + w * k / 8, box[1], box[0] + w * (k + 1) / 8, box[3]);
        boxes.emplace_back(box[0], box[1] + h * k / 8, box[2], box[1] + h * (k + 1) / 8);
        boxes.emplace_back(box[0] + w * k / 16, box[1] + h * k / 16, box[0] + w * (k + 5) / 16, box[1] + h * (k + 9) / 16);
    }
    for (int i = 1; i < whole.objects.count; ++i) {
        const TENG_FBox& b = whole.Obj(i).bounds;
        for (double grow : {0.0, 0.01, -0.01, 0.5})
            boxes.emplace_back(b.xmin - grow, b.ymin - grow, b.xmax + grow, b.ymax + grow);
    }
    // Upside down: nothing lies in it.
    boxes.emplace_back(box[2], box[3], box[0], box[1]);
    return boxes;
}

// One object of a list in paint order: its id, its box and, for a string
// whose outline waits, whether its listed box is exact.
struct Listed {
    int id;
    TENG_FBox box;
    bool waits;
    bool exact;
};

// The objects of a context in paint order, with its waiting strings in their places.
std::vector<Listed> InPaintOrder(const TENG_Context& c) {
    std::vector<Listed> out;
    std::size_t k = 0;
    auto waiting = [&](int upTo) {
        for (; k < c.lazy_objects.size() && c.lazy_objects[k].before <= upTo; ++k) {
            const TENG_Box& b = c.lazy_objects[k].box;
            out.push_back({c.lazy_objects[k].id,
                           {static_cast<float>(b.xmin), static_cast<float>(b.xmax), static_cast<float>(b.ymin),
                            static_cast<float>(b.ymax)},
                           true, c.lazy_objects[k].exact});
        }
    };
    for (int i = 1; i < c.objects.count; ++i) {
        waiting(i);
        out.push_back({c.Obj(i).id, c.Obj(i).bounds, false, false});
    }
    waiting(c.objects.count);
    return out;
}
}  // namespace TENG_DeferredArrangementTest_cases

// A string left waiting stands where the whole build puts its object: the
// same ids in the same order; an exact listed box is the object's box, any
// other holds it (so a box that holds the listed box holds the object, and
// one that misses it misses the object).
TEST_P(DeferredArrangementTest, AWaitingStringsBoxHoldsItsObjectsBox) {
    const Page page(GetParam());
    TENG_DisplayList whole(page.box, page.details, 1, 30.0);
    page.Build(whole, true);
    const std::vector<Listed> want = InPaintOrder(whole.GetCore()->Objects());
    whole = TENG_DisplayList();

    TENG_DisplayList lazy(page.box, page.details, 1, 30.0);
    page.Build(lazy, true, true);
    ASSERT_TRUE(lazy.IsBuilt());
    const std::vector<Listed> got = InPaintOrder(*lazy.GetCore()->Context());
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        const TENG_FBox& g = got[i].box;
        const TENG_FBox& w = want[i].box;
        ASSERT_EQ(got[i].id, want[i].id) << "object " << i;
        if (!got[i].waits || got[i].exact) {
            EXPECT_EQ(0, std::memcmp(&g, &w, sizeof g)) << "object " << got[i].id;
        } else {
            EXPECT_TRUE(g.xmin <= w.xmin && w.xmax <= g.xmax && g.ymin <= w.ymin && w.ymax <= g.ymax)
                << "object " << got[i].id << ": " << w.xmin << " " << w.xmax << " " << w.ymin << " " << w.ymax
                << " not within " << g.xmin << " " << g.xmax << " " << g.ymin << " " << g.ymax;
        }
    }
}

// The objects in boxes of a list whose strings wait are those of the list
// built whole, in the same order; a box that no waiting string lies across
// is answered without the whole build, and after the whole build (made by a
// box across a string, or by any other query) every answer is the whole
// list's.
TEST_P(DeferredArrangementTest, AListWhoseStringsWaitAnswersAsTheListBuiltWhole) {
    const Page page(GetParam());
    std::vector<GRPH_Rect> boxes;
    std::vector<std::vector<int>> wantIds;
    std::vector<std::string> wholeBoxes, wholeArranged;
    {
        TENG_DisplayList whole(page.box, page.details, 1, 30.0);
        page.Build(whole, true);
        boxes = ProbeBoxes(whole.GetCore()->Objects(), page.box);
        for (const GRPH_Rect& r : boxes) {
            std::vector<int> ids;
            whole.ObjectsInBox(r, ids);
            wantIds.push_back(ids);
        }
        wholeBoxes = BoxAnswers(whole, page.box);
        wholeArranged = ArrangedAnswers(whole, page.box);
    }

    TENG_DisplayList lazy(page.box, page.details, 1, 30.0);
    page.Build(lazy, true, true);
    const bool waited = lazy.GetCore()->HasLazyOutlines();
    // Around everything: answered by the listed boxes.
    std::vector<int> ids;
    lazy.ObjectsInBox(boxes[0], ids);
    EXPECT_EQ(ids, wantIds[0]);
    EXPECT_EQ(lazy.GetCore()->HasLazyOutlines(), waited);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        // The box says beforehand whether it makes the whole build.
        const bool waits = lazy.GetCore()->HasLazyOutlines(), needs = lazy.BoxNeedsOutlines(boxes[i]);
        lazy.ObjectsInBox(boxes[i], ids);
        EXPECT_EQ(ids, wantIds[i]) << "box " << i;
        EXPECT_EQ(lazy.GetCore()->HasLazyOutlines(), waits && !needs) << "box " << i;
    }
    EXPECT_FALSE(lazy.IsArranged());
    EXPECT_EQ(BoxAnswers(lazy, page.box), wholeBoxes);
    EXPECT_FALSE(lazy.GetCore()->HasLazyOutlines());
    EXPECT_EQ(ArrangedAnswers(lazy, page.box), wholeArranged);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        lazy.ObjectsInBox(boxes[i], ids);
        EXPECT_EQ(ids, wantIds[i]) << "box " << i;
    }
}

// Which strings of the pages wait: those whose glyphs stand apart and those
// whose glyph boxes meet (italics, kerned and tightly set text), not those
// near or across the page's or a clip's edge, under a clip that is no
// rectangle, stroked, or of spaces only; a page without text keeps no
// elements.
TEST_F(DeferredArrangementTest, WhichStringsWait) {
    const struct {
        const char* file;
        long apart, meeting;  // strings waiting
    } cases[] = {{"teng_text_lazy.pdf", 3, 6}, {"teng_page.pdf", 2, 0}, {"teng_page_cairo.pdf", 2, 0},
                 {"teng_cells.pdf", 0, 0}};
    for (const auto& t : cases) {
        const Page page(t.file);
        TENG_DisplayList lazy(page.box, page.details, 1, 30.0);
        page.Build(lazy, true, true);
        const std::vector<TENG_Context::LazyObject>& waiting = lazy.GetCore()->Context()->lazy_objects;
        const long apart = std::count_if(waiting.begin(), waiting.end(), [](const auto& w) { return w.exact; });
        EXPECT_EQ(apart, t.apart) << t.file;
        EXPECT_EQ(static_cast<long>(waiting.size()) - apart, t.meeting) << t.file;
        EXPECT_EQ(lazy.GetCore()->HasLazyOutlines(), !waiting.empty()) << t.file;
    }
}

INSTANTIATE_TEST_SUITE_P(RealPages, DeferredArrangementTest,
                         ::testing::Values("teng_page.pdf", "teng_page_cairo.pdf", "teng_page_strokes.pdf",
                                           "teng_forms.pdf", "teng_images.pdf", "blend_page.pdf",
                                           "spot_colors.pdf", "teng_borders.pdf", "teng_cells.pdf", "teng_clipnear.pdf",
                                           "marked_pages.pdf", "teng_trap_60.pdf", "trap_entries.pdf",
                                           "teng_text_lazy.pdf"));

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
    // A list of shapes, and one whose strings wait (cancelled in their whole build).
    for (const char* file : {"teng_cells.pdf", "teng_page.pdf"}) {
        SCOPED_TRACE(file);
        const Page page(file);
        TENG_DisplayList list(page.box, page.details, 1, 30.0);
        page.Build(list, true, true);
        ASSERT_TRUE(list.IsBuilt());
        CancelAt cancel(2);
        const auto thrown = TPDF_Thrown([&] { list.Arrange(&cancel); });
        EXPECT_EQ(thrown.first, GNRC_CancelCallback::kCancelRequestedCode);
        EXPECT_FALSE(list.IsBuilt());
        EXPECT_FALSE(list.IsArranged());
        std::vector<int> ids;
        EXPECT_EQ(TPDF_Thrown([&] { list.ObjectsInBox(GRPH_Rect(0, 0, 100, 100), ids); }).first, 1227001);
        EXPECT_EQ(TENG_RegisteredContext(), nullptr);
        {
            // The strings' outlines alone, cancelled: the list is not built either.
            TENG_DisplayList waiting(page.box, page.details, 1, 30.0);
            page.Build(waiting, true, true);
            const bool waits = waiting.GetCore()->HasLazyOutlines();
            CancelAt first(1);
            const auto made = TPDF_Thrown([&] { waiting.MakeOutlines(&first); });
            EXPECT_EQ(made.first, waits ? GNRC_CancelCallback::kCancelRequestedCode : 0);
            EXPECT_EQ(waiting.IsBuilt(), !waits);
        }

        TENG_DisplayList next(page.box, page.details, 1, 30.0);
        page.Build(next, true);
        next.Arrange(nullptr);
        EXPECT_TRUE(next.IsArranged());
        // Nothing waits: arranging again does nothing.
        next.Arrange(&cancel);
        EXPECT_TRUE(next.IsArranged());
    }
}
