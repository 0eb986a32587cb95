/*
 * Checks the page view's geometry, its drawing and copying of images, and the text, rectangle and
 * colour helpers beside it. Most tests write a small document, open it in the simulated host, set
 * zoom and scroll, and then build an XCHG_PageView, which takes its values from the view at that
 * moment. The host's own transform serves as the reference for the matrices. Pixels, draw counts
 * and acquired ports are read back from the host to tell a redraw from a copy and to show that
 * ports are returned, and errors are read from the debug window's lines.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "HOST/HOST_QPDF.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Script.h"
#include "UI/UI_WinUser.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "XCHG/XCHG_CancelCallback.h"
#include "XCHG/XCHG_Drawing.h"
#include "XCHG/XCHG_PageView.h"
#include "XCHG_TestSupport.h"

namespace {

class XCHG_PageViewTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        // The debug window is switched on before Start because its table is looked up while the
        // plug-in is imported; later it would not be found, and DebugTexts would have nothing to
        // read.
        UI_App::EnableDebugWindow(true);
        Start(m_plugin);
    }
    void TearDown() override {
        // Character widths and injected failures are global to the Windows model and would
        // otherwise carry over into the next test.
        WIN32_ResetCharWidths();
        WIN32_ClearInjectedFailures();
        XCHG_Fixture::TearDown();
    }
    // A one-page document with the given boxes and rotation, shown.
    AVDoc Open(int rotate, const std::string& mediaBox, const std::string& cropBox = std::string()) {
        // The counter gives each document its own path, so the tests that open several in a loop
        // do not write over an earlier file.
        std::string path = Folder() + "/page" + std::to_string(++m_count) + ".pdf";
        QPDF q;
        q.emptyPDF();
        std::string dict = "<< /Type /Page /MediaBox " + mediaBox + " /Rotate " + std::to_string(rotate);
        if (!cropBox.empty()) dict += " /CropBox " + cropBox;
        dict += " >>";
        QPDFObjectHandle page = QPDFObjectHandle::parse(dict);
        page.replaceKey("/Contents", q.newStream(std::string()));
        q.addPage(q.makeIndirectObject(page), false);
        QPDFWriter w(q, path.c_str());
        w.write();
        std::string error;
        AVDoc doc = UI_Docs::Open(path, error);
        // A failed open is recorded but does not stop the test, so the caller gets a zero document
        // in that case.
        EXPECT_NE(0u, doc) << error;
        return doc;
    }
    std::vector<std::string> DebugTexts() {
        std::vector<std::string> texts;
        // The first 13 characters of a debug line are a prefix that the comparisons leave out. A
        // line shorter than that would make substr throw.
        for (const auto& line : UI_App::GetDebugLines()) texts.push_back(line.substr(13));
        return texts;
    }
    XCHG_TestPlugin m_plugin;
    int m_count = 0;
};

// The elements are in the order a to f, where a point is mapped by x' = a*x + c*y + e and y' = b*x
// + d*y + f.
void ExpectMatrix(const double (&expected)[6], const GRPH_Matrix& m) {
    EXPECT_NEAR(expected[0], m.a, 1e-6);
    EXPECT_NEAR(expected[1], m.b, 1e-6);
    EXPECT_NEAR(expected[2], m.c, 1e-6);
    EXPECT_NEAR(expected[3], m.d, 1e-6);
    EXPECT_NEAR(expected[4], m.e, 1e-6);
    EXPECT_NEAR(expected[5], m.f, 1e-6);
}

TEST_F(XCHG_PageViewTest, TheMatrixOfEveryRotationIsTheHostsAndPutsTheTopLeftCornerAtTheOffsets) {
    struct Case {
        int rotate;
        double topLeft[2];  // the corner of the visible box shown top left
    };
    // Visible box: crop 10 20 200 300 within media 0 0 612 792.
    const Case cases[] = {{0, {10, 300}}, {90, {10, 20}}, {180, {200, 20}}, {270, {200, 300}}};
    // Turned clockwise by 90 degrees, the page shows its lower left corner (10, 20) at the top
    // left, by 180 the lower right one (200, 20), and by 270 the upper right one (200, 300).
    for (const Case& c : cases) {
        SCOPED_TRACE("rotate " + std::to_string(c.rotate));
        AVDoc doc = Open(c.rotate, "[0 0 612 792]", "[10 20 200 300]");
        AVPageView view = UI_Docs::GetPageView(doc);
        // Zoom and scroll are set before the XCHG_PageView is built, as its matrix is worked out
        // from them.
        UI_Docs::SetZoom(view, 1.5);
        UI_Docs::SetScroll(view, 7, 11);
        XCHG_PageView pv(view);
        GRPH_Rect box = pv.GetVisiblePageBox();
        EXPECT_NEAR(10, box.x0, 1e-4);
        EXPECT_NEAR(20, box.y0, 1e-4);
        EXPECT_NEAR(200, box.x1, 1e-4);
        EXPECT_NEAR(300, box.y1, 1e-4);
        double host[6];
        ASSERT_TRUE(UI_Docs::GetPageToDevice(view, host));
        ExpectMatrix(host, pv.GetMatrix());
        const GRPH_Matrix& m = pv.GetMatrix();
        double x = c.topLeft[0], y = c.topLeft[1];
        // Scrolling by 7 and 11 moves the content left and up, so the top left corner lands at
        // (-7, -11). Unrotated at 1.5 the matrix has a = 1.5, d = -1.5, e = -22 and f = 439: 1.5 *
        // 10 - 22 = -7 and -1.5 * 300 + 439 = -11.
        EXPECT_NEAR(-7, m.a * x + m.c * y + m.e, 1e-6);
        EXPECT_NEAR(-11, m.b * x + m.d * y + m.f, 1e-6);
        XCHG_Scaling s = pv.GetScaling();
        EXPECT_NEAR(1.5, s.sx, 1e-6);
        EXPECT_NEAR(1.5, s.sy, 1e-6);
        // At this zoom nothing is clamped, so the correction factors kx and ky are exactly 1.
        EXPECT_EQ(1.0, s.kx);
        EXPECT_EQ(1.0, s.ky);
        // The draw parameters carry the matrix in fixed point, the flags 256 and the visible update rectangle.
        const PDDrawParamsRec* rec = pv.GetDrawParams().GetRecord();
        EXPECT_EQ(256u, rec->flags);
        // The record holds 16.16 fixed point, so dividing by 65536 gives the real value back. One
        // step is about 0.000015, well inside the tolerance.
        EXPECT_NEAR(m.e, rec->matrix[4] / 65536.0, 1e-4);
        GRPH_Rect update = pv.GetUpdateRect();
        EXPECT_GE(update.x0, box.x0 - 1e-6);
        EXPECT_LE(update.x1, box.x1 + 1e-6);
        EXPECT_GE(update.y0, box.y0 - 1e-6);
        EXPECT_LE(update.y1, box.y1 + 1e-6);
        UI_Docs::Close(doc);
    }
}

// The device transform of a click or a box is the host's own, in reals: a
// point past 32,767 points comes back where it is, on every rotation and
// with offsets of either sign.
TEST_F(XCHG_PageViewTest, DevicePointsComeBackToThePageInRealsPastFixedPoint) {
    struct Case {
        int rotate;
        const char* media;
        int xOrigin, yOrigin;
        double point[2];
    };
    const Case cases[] = {
        {0, "[0 0 612 792]", 7, 11, {100, 700}},      {90, "[0 0 612 792]", -5, -3, {600, 20}},
        {0, "[0 0 50000 800]", 0, 0, {45000, 250}},   {0, "[0 0 600 40000]", 3, 4, {112, 39810}},
        {270, "[0 0 600 40000]", -2, 9, {500, 39990}}, {180, "[-40000 0 0 600]", 0, 0, {-39000, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.media) + " rotate " + std::to_string(c.rotate));
        AVDoc doc = Open(c.rotate, c.media);
        AVPageView view = UI_Docs::GetPageView(doc);
        // At half size one device pixel covers two points, which the width limit at the end of the
        // loop relies on.
        UI_Docs::SetZoom(view, 0.5);
        UI_Docs::SetScroll(view, c.xOrigin, c.yOrigin);
        double host[6];
        ASSERT_TRUE(UI_Docs::GetPageToDevice(view, host));
        ExpectMatrix(host, XCHG_PageView::PageToDevice(view));
        double dx = 0, dy = 0;
        // The forward step uses the host's transform and the way back uses the class, so an error
        // in the class cannot cancel itself out.
        ASSERT_TRUE(UI_Docs::PageToDevice(view, c.point[0], c.point[1], dx, dy));
        const GRPH_Point back = XCHG_PageView::DevicePointToPage(view, dx, dy);
        EXPECT_NEAR(c.point[0], back.x, 1e-6);
        EXPECT_NEAR(c.point[1], back.y, 1e-6);
        // The rectangle is the pixel around the point widened by two on each side, at most 5
        // pixels across. At zoom 0.5 that is 10 points, under the limit of 20 checked below.
        const AVDevRect rect{static_cast<AVDevCoord>(std::floor(dx)) - 2, static_cast<AVDevCoord>(std::floor(dy)) - 2,
                             static_cast<AVDevCoord>(std::ceil(dx)) + 2, static_cast<AVDevCoord>(std::ceil(dy)) + 2};
        const GRPH_Rect box = XCHG_PageView::DeviceRectToPage(view, rect);
        // Device y grows downwards and page y upwards, and rotation swaps the axes, so this also
        // checks that the box comes back ordered, with x0 below x1 and y0 below y1.
        EXPECT_TRUE(box.x0 < c.point[0] && c.point[0] < box.x1 && box.y0 < c.point[1] && c.point[1] < box.y1)
            << box.x0 << " " << box.y0 << " " << box.x1 << " " << box.y1;
        EXPECT_LT(box.x1 - box.x0, 20.0);
        UI_Docs::Close(doc);
    }
}

TEST_F(XCHG_PageViewTest, AnUnrotatedLetterPageAtAHundredPercentAndAboveTheLimit) {
    AVDoc doc = Open(0, "[0 0 612 792]");
    AVPageView view = UI_Docs::GetPageView(doc);
    UI_Docs::SetZoom(view, 1.0);
    UI_Docs::SetScroll(view, 0, 0);
    XCHG_PageView pv(view);
    // One point is one pixel with y turned over: page y 792 is device row 0, and page y 0 is row
    // 792.
    ExpectMatrix({1, 0, 0, -1, 0, 792}, pv.GetMatrix());
    // Above 31968 / 792 the scales are clamped and kx, ky fall below 1.
    UI_Docs::SetZoom(view, 50.0);
    // A new object is needed, since pv keeps the draw parameters of zoom 1; that is also why the
    // two compare unequal although their handle is the same.
    XCHG_PageView big(view);
    XCHG_Scaling s = big.GetScaling();
    // 31968 / 792 is about 40.36. At zoom 50 the scale stops there and kx makes up the rest: 40.36
    // / 50 is about 0.807.
    double limit = 31968.0 / 792.0;
    EXPECT_NEAR(limit, s.sx, 1e-9);
    EXPECT_NEAR(limit, s.sy, 1e-9);
    EXPECT_NEAR(limit / 50.0, s.kx, 1e-6);
    EXPECT_LT(s.ky, 1.0);
    EXPECT_NEAR(limit * 792, big.GetMatrix().f, 1e-3) << "no device coordinate passes 31968";
    // Views are compared by handle and draw parameters.
    EXPECT_TRUE(big == XCHG_PageView(view));
    EXPECT_FALSE(big == pv);
    XCHG_PageView copy = big;
    XCHG_CancelCallback cancel;
    copy.SetCancelCallback(&cancel);
    // The cancel callback counts among the compared draw parameters, so setting one makes the copy
    // differ although view and matrix are the same.
    EXPECT_FALSE(copy == big);
    UI_Docs::Close(doc);
}

TEST_F(XCHG_PageViewTest, AnOverlayIsDrawnAndTakenAwayFromTheSavedBackground) {
    AVDoc doc = Open(0, "[0 0 200 200]");
    AVPageView view = UI_Docs::GetPageView(doc);
    // The view is given the overlay's size, 100 by 80, so that pixel positions in the one are
    // positions in the other.
    UI_Docs::SetViewSize(view, 100, 80);
    UI_Docs::SetZoom(view, 1.0);
    UI_Docs::SetScroll(view, 0, 0);
    UI_Docs::DrawNow(view);
    DWORD before = 0;
    ASSERT_TRUE(UI_Docs::GetPixel(view, 15, 15, before));
    // The overlay: the size of the view, white but for a red square at 10..20.
    PRND_Image overlay;
    overlay.Create(100, 80, 32);
    overlay.BeginDraw();
    std::uint8_t* bits = overlay.LockBits();
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 20; ++x) {
            // Rows lie GetStride bytes apart and each pixel takes four bytes in the order blue,
            // green, red, so 255 in the third byte gives the red 0xFF0000 expected below.
            std::uint8_t* p = bits + static_cast<size_t>(y) * overlay.GetStride() + static_cast<size_t>(x) * 4;
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
        }
    overlay.UnlockBits();
    AVDevRect rect{10, 10, 20, 20};
    // Kept to compare with the count after the capture; an equal number means that every port
    // acquired for drawing was released.
    int ports = UI_Docs::GetMachinePortsAcquired(view);

    XCHG_PageViewImage image;
    image.Capture(view, rect, overlay);
    DWORD pixel = 0;
    UI_Docs::GetPixel(view, 15, 15, pixel);
    EXPECT_EQ(0xFF0000u, pixel);
    UI_Docs::GetPixel(view, 25, 25, pixel);
    EXPECT_EQ(before, pixel) << "white overlay pixels are transparent";
    EXPECT_EQ(ports, UI_Docs::GetMachinePortsAcquired(view)) << "every port is given back";
    // The first restore always redraws the view.
    int draws = UI_Docs::GetDrawCount(view);
    // No background was saved by the first capture, so the old pixels can come back only through a
    // redraw. This restore switches saving on for the captures that follow, but leaves no valid
    // background behind yet.
    image.Restore();
    EXPECT_EQ(draws + 1, UI_Docs::GetDrawCount(view));
    UI_Docs::GetPixel(view, 15, 15, pixel);
    EXPECT_EQ(before, pixel);
    EXPECT_TRUE(image.IsBackgroundEnabled());
    EXPECT_FALSE(image.IsBackgroundValid());
    // From then on the background is saved and copied back without a redraw.
    image.Capture(view, rect, overlay);
    UI_Docs::GetPixel(view, 15, 15, pixel);
    EXPECT_EQ(0xFF0000u, pixel);
    // The saved aperture spans the whole view, whose width is 100. It is compared with the current
    // one to decide whether the saved pixels may be copied back.
    EXPECT_EQ(100, image.GetSavedAperture().right);
    draws = UI_Docs::GetDrawCount(view);
    image.Restore();
    EXPECT_EQ(draws, UI_Docs::GetDrawCount(view));
    UI_Docs::GetPixel(view, 15, 15, pixel);
    EXPECT_EQ(before, pixel);
    // A changed aperture falls back to a redraw.
    image.Capture(view, rect, overlay);
    // The width goes from 100 to 120 while a background is held, so the saved pixels no longer fit
    // the view and the restore below has to redraw.
    UI_Docs::SetViewSize(view, 120, 80);
    UI_Docs::DrawNow(view);
    draws = UI_Docs::GetDrawCount(view);
    image.Capture(view, rect, overlay);
    image.Restore();
    EXPECT_EQ(draws + 1, UI_Docs::GetDrawCount(view));
    UI_Docs::Close(doc);
}

TEST_F(XCHG_PageViewTest, CopyingAtTheViewsEdgeAndWithAnUnknownDrawMode) {
    AVDoc doc = Open(0, "[0 0 200 200]");
    AVPageView view = UI_Docs::GetPageView(doc);
    UI_Docs::SetViewSize(view, 50, 50);
    UI_Docs::SetZoom(view, 1.0);
    UI_Docs::DrawNow(view);
    XCHG_PageView pv(view);
    PRND_Image image;
    // left = 0 and top = 0 take 0 on both sides; the image is sized to the copy.
    XCHG_CopyPageViewToImage(pv, AVDevRect{0, 0, 30, 20}, image);
    EXPECT_EQ(30u, image.GetWidth());
    EXPECT_EQ(20u, image.GetHeight());
    // An unknown mode is a fatal error. The count below shows that the port is returned on this
    // way out as well.
    EXPECT_THROW(XCHG_CopyImageToPageView(pv, image, AVDevRect{0, 0, 5, 5}, 2), GLIB_FatalException);
    EXPECT_EQ(0, UI_Docs::GetMachinePortsAcquired(view)) << "the port is given back";
    EXPECT_NE(std::string::npos, DebugTexts().back().find("Unsupported drawMode in iXCHG_CopyPageViewImage2"));
    UI_Docs::Close(doc);
}

TEST_F(XCHG_PageViewTest, TextSizesAndPadding) {
    HWND window = UI_App::GetMainWindow();
    HDC dc = GetDC(window);
    XCHG_TextSize size = XCHG_GetTextSize("abc", dc);
    // Three characters at the model's default width of 6 make 18.
    EXPECT_EQ(18.0, size.width);
    EXPECT_EQ(13.0, size.height);
    ReleaseDC(window, dc);
    // Mode 2: a 10-pixel text, a 30-pixel target and a 3-pixel pad character: three on each side.
    WIN32_SetCharWidth('a', 5);
    WIN32_SetCharWidth('.', 3);
    EXPECT_EQ("...aa...", XCHG_PadText("aa", 30, window, '.', 2));
    EXPECT_EQ("aa......", XCHG_PadText("aa", 30, window, '.', 0));
    EXPECT_EQ("......aa", XCHG_PadText("aa", 30, window, '.', 1));
    EXPECT_EQ("aa", XCHG_PadText("aa", 11, window, '.', 0)) << "less than 2 pixels missing";
    EXPECT_EQ("aaaaaaaa", XCHG_PadText("aaaaaaaa", 30, window, '.', 0));
    EXPECT_THROW(XCHG_PadText("aa", 30, window, '.', 3), GLIB_FatalException);
    EXPECT_NE(std::string::npos, DebugTexts().back().find("Unexpected padding mode 3"));
    // A failure to measure is an ERROR trace and measures nothing.
    HDC other = GetDC(window);
    WIN32_InjectFailure(WIN32_Call::GetTextExtentPoint32);
    size = XCHG_GetTextSize("abc", other);
    EXPECT_EQ(0.0, size.width);
    EXPECT_EQ(0.0, size.height);
    EXPECT_NE(std::string::npos, DebugTexts().back().find("Error ::GetTextExtentPoint32() "));
    // A result of 0 from rfind with start 0 means that the line begins with "Error".
    EXPECT_EQ(0u, DebugTexts().back().rfind("Error", 0));
    WIN32_InjectFailure(WIN32_Call::GetTextMetrics);
    size = XCHG_GetTextSize("abc", other);
    EXPECT_EQ(0.0, size.width);
    EXPECT_NE(std::string::npos, DebugTexts().back().find("Error ::GetTextMetrics() "));
    ReleaseDC(window, other);
}

TEST_F(XCHG_PageViewTest, RectanglesAsTextHitTestsAndNearPoints) {
    char buffer[8];
    EXPECT_STREQ("(1, -2)-(300, 4)", XCHG_RectToText(AVDevRect{1, -2, 300, 4}, nullptr, 0));
    // Eight bytes hold the seven characters "(1, -2)" and the terminator. The caller's buffer gets
    // the cut text, while the returned text is complete.
    EXPECT_STREQ("(1, -2)-(300, 4)", XCHG_RectToText(AVDevRect{1, -2, 300, 4}, buffer, sizeof buffer));
    EXPECT_STREQ("(1, -2)", buffer);
    // The answer is a sum of edges: 1 top, 2 left, 4 bottom, 8 right. A corner gives two of them,
    // as (98, 99) gives 8 + 4 = 12, while 15 means inside but near no edge, and 0 outside. The
    // loose test reaches 3 pixels to either side of an edge, so x = 7 still hits the left edge at
    // 10.
    AVDevRect r{10, 10, 100, 100};
    EXPECT_EQ(2, XCHG_HitTestRectEdges(12, 50, r));
    EXPECT_EQ(15, XCHG_HitTestRectEdges(50, 50, r));
    EXPECT_EQ(12, XCHG_HitTestRectEdges(98, 99, r));
    EXPECT_EQ(0, XCHG_HitTestRectEdges(200, 50, r));
    EXPECT_EQ(3, XCHG_HitTestRectEdges(7, 13, r));
    EXPECT_EQ(1, XCHG_HitTestRectEdges(50, 8, r));
    // The strict test reaches 1 pixel: 11 is on the left edge, 12 is already inside and 8 is
    // outside.
    EXPECT_EQ(2, XCHG_HitTestRectEdgesStrict(11, 50, r));
    EXPECT_EQ(15, XCHG_HitTestRectEdgesStrict(12, 50, r));
    EXPECT_EQ(0, XCHG_HitTestRectEdgesStrict(8, 50, r));
    EXPECT_EQ(0, XCHG_HitTestRectEdgesStrict(50, 102, r));
    EXPECT_EQ(4, XCHG_HitTestRectEdgesStrict(50, 101, r));
    EXPECT_TRUE(XCHG_PointsNear(0, 0, 3, -3));
    EXPECT_FALSE(XCHG_PointsNear(0, 0, 4, 0));
}

TEST_F(XCHG_PageViewTest, TheColourChooserGivesSixteenBitChannels) {
    ASUns16 r = 0, g = 0, b = 0;
    UI_Script::Push("color", "10,20,30");
    EXPECT_TRUE(XCHG_ChooseColor(0x1234, 0x5678, 0x9ABC, UI_App::GetMainWindow(), r, g, b));
    // The chooser works with eight bits a channel, and each result is moved to the high byte: 10
    // becomes 0x0A00.
    EXPECT_EQ(0x0A00, r);
    EXPECT_EQ(0x1400, g);
    EXPECT_EQ(0x1E00, b);
    // The chooser starts from the high bytes of the inputs; cancelled, the outputs keep the inputs.
    UI_Script::Push("color", "cancel");
    // The variables still hold the first choice here, so finding the inputs in them shows that a
    // cancelled call writes its outputs too.
    EXPECT_FALSE(XCHG_ChooseColor(0x1234, 0x5678, 0x9ABC, UI_App::GetMainWindow(), r, g, b));
    EXPECT_EQ(0x1234, r);
    EXPECT_EQ(0x5678, g);
    EXPECT_EQ(0x9ABC, b);
    std::vector<std::string> colors = UI_Transcript::GetTexts("color");
    ASSERT_EQ(2u, colors.size());
    // The high bytes 0x12, 0x56 and 0x9A are 18, 86 and 154.
    EXPECT_EQ("18,86,154", colors[1]);
}

}  // namespace
