#include <gtest/gtest.h>

#include <cmath>

#include "UI/UI_Docs.h"
#include "UI/UI_WinUser.h"
#include "UI_TestSupport.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace UI_DocsTest_cases {

namespace {

class UI_DocsTest : public UI_Fixture {
protected:
    AVDoc OpenPages(const std::vector<UI_TestPage>& pages) {
        std::string path = m_folder.File("doc" + std::to_string(++m_count) + ".pdf");
        UI_MakePDF(path, pages);
        std::string error;
        AVDoc doc = UI_Docs::Open(path, error);
        EXPECT_NE(0u, doc) << error;
        return doc;
    }
    UI_TestFolder m_folder;
    int m_count = 0;
};

void ExpectMaps(AVPageView view, double x, double y, double dx, double dy) {
    double ux = 0, uy = 0;
    ASSERT_TRUE(UI_Docs::PageToDevice(view, x, y, ux, uy));
    EXPECT_NEAR(dx, ux, 1e-9) << "page point " << x << "," << y;
    EXPECT_NEAR(dy, uy, 1e-9) << "page point " << x << "," << y;
}

TEST_F(UI_DocsTest, PageToDeviceForEveryRotationPutsTheTopLeftCornerAtTheScrollOffset) {
    struct Case {
        int rotate;
        double topLeft[2];     // the page corner shown top left
        double bottomRight[2]; // and bottom right
        double width, height;  // device extent at zoom 2
    };
    // Page box 0 0 200 300.
    const Case cases[] = {
        {0, {0, 300}, {200, 0}, 400, 600},
        {90, {0, 0}, {200, 300}, 600, 400},
        {180, {200, 0}, {0, 300}, 400, 600},
        {270, {200, 300}, {0, 0}, 600, 400},
    };
    for (const Case& c : cases) {
        UI_TestPage page;
        page.rotate = c.rotate;
        AVDoc doc = OpenPages({page});
        AVPageView view = UI_Docs::GetPageView(doc);
        UI_Docs::SetZoom(view, 2.0);
        UI_Docs::SetScroll(view, 10, 20);
        SCOPED_TRACE("rotate " + std::to_string(c.rotate));
        ExpectMaps(view, c.topLeft[0], c.topLeft[1], -10, -20);
        ExpectMaps(view, c.bottomRight[0], c.bottomRight[1], -10 + c.width, -20 + c.height);
        // Device to page undoes it, also through the host's entries.
        ASFixedPoint p{};
        AV(AVPageViewDevicePointToPage, view, -10, -20, &p);
        EXPECT_NEAR(c.topLeft[0], p.h / 65536.0, 1e-4);
        EXPECT_NEAR(c.topLeft[1], p.v / 65536.0, 1e-4);
        AVDevRect all{-10, -20, static_cast<int>(-10 + c.width), static_cast<int>(-20 + c.height)};
        ASFixedRect r{};
        AV(AVPageViewDeviceRectToPage, view, &all, &r);
        EXPECT_NEAR(0, r.left / 65536.0, 1e-4);
        EXPECT_NEAR(0, r.bottom / 65536.0, 1e-4);
        EXPECT_NEAR(200, r.right / 65536.0, 1e-4);
        EXPECT_NEAR(300, r.top / 65536.0, 1e-4);
        UI_Docs::Close(doc);
    }
}

TEST_F(UI_DocsTest, TheShownBoxIsTheCropBoxWithinTheMediaBox) {
    UI_TestPage page;
    page.cropBox = "[50 50 150 400]";  // reaches past the media box at the top
    AVDoc doc = OpenPages({page});
    AVPageView view = UI_Docs::GetPageView(doc);
    ExpectMaps(view, 50, 300, 0, 0);
    ExpectMaps(view, 150, 50, 100, 250);
    AVDocViewDefRec def{};
    def.size = sizeof def;
    UI_Docs::SetScroll(view, 7, 9);
    AV(AVDocGetViewDef, doc, &def);
    EXPECT_EQ(7, def.xOrigin);
    EXPECT_EQ(9, def.yOrigin);
    EXPECT_EQ(ASFixedOne, def.zoom);
    float sx = 0, sy = 0;
    UI_Docs::SetZoom(view, 1.5);
    AV(AVPageViewGetPageToDevScaling, view, &sx, &sy);
    EXPECT_FLOAT_EQ(1.5f, sx);
    EXPECT_FLOAT_EQ(1.5f, sy);
}

int g_draws = 0;
AVDevRect g_update{};
void DrawProc(AVPageView, const AVDevRect* update, void*) {
    ++g_draws;
    g_update = *update;
}

TEST_F(UI_DocsTest, DrawNowPaintsTheInvalidPartAndCallsTheDrawingProcedures) {
    UI_TestPage page;
    page.contents = "0 0 1 rg 0 0 100 100 re f";
    page.rotate = 90;
    AVDoc doc = OpenPages({page});
    AVPageView view = AV(AVDocGetPageView, doc);
    AV(AVAppRegisterForPageViewDrawing, UI_Callback(&DrawProc), nullptr);
    g_draws = 0;
    AV(AVPageViewDrawNow, view);
    EXPECT_EQ(1, g_draws);
    EXPECT_EQ(800, g_update.right);
    DWORD rgb = 0;
    // Turned a quarter, the square at the page's origin stands at the view's top left.
    ASSERT_TRUE(UI_Docs::GetPixel(view, 50, 50, rgb));
    EXPECT_EQ(0x0000FFu, rgb);
    ASSERT_TRUE(UI_Docs::GetPixel(view, 250, 150, rgb));
    EXPECT_EQ(0xFFFFFFu, rgb);
    // Nothing invalid: nothing drawn.
    AV(AVPageViewDrawNow, view);
    EXPECT_EQ(1, g_draws);
    AVDevRect part{10, 10, 20, 20};
    AV(AVPageViewInvalidateRect, view, &part);
    AV(AVPageViewDrawNow, view);
    EXPECT_EQ(2, g_draws);
    EXPECT_EQ(10, g_update.left);
    EXPECT_EQ(20, g_update.bottom);
    // The machine port is the view's window and its 32-bit surface.
    WinPort port = AV(AVPageViewAcquireMachinePort, view);
    EXPECT_TRUE(IsWindow(port.hWnd));
    EXPECT_NE(0u, port.hDC);
    AV(AVPageViewReleaseMachinePort, view, port);
    EXPECT_NE(0, HostError([&] { AV(AVPageViewReleaseMachinePort, view, port); }));
    AV(AVAppUnregisterForPageViewDrawing, UI_Callback(&DrawProc));  // another handle: nothing happens
}

TEST_F(UI_DocsTest, AnnotationsAreFoundAtDevicePoints) {
    UI_TestPage page;
    page.annots = "[<< /Type /Annot /Subtype /Square /Rect [10 10 60 60] >> << /Subtype /Text /Rect [1 2 3] >>]";
    AVDoc doc = OpenPages({page});
    AVPageView view = UI_Docs::GetPageView(doc);
    PDAnnot annot{};
    EXPECT_TRUE(AV(AVPageViewIsAnnotAtPoint, view, 30, 260, &annot));
    EXPECT_NE(0u, annot.a + annot.b);
    EXPECT_FALSE(AV(AVPageViewIsAnnotAtPoint, view, 100, 100, &annot));
    EXPECT_TRUE(AV(AVPageViewSetFocusAnnot, view, annot, nullptr));
    EXPECT_TRUE(AV(AVPageViewIsFocusAnnot, view, annot));
    EXPECT_TRUE(AV(AVPageViewFocusAnnotPerformOp, view, 2));
    EXPECT_EQ(1u, UI_Transcript::Count("annotation"));
}

std::vector<std::string> g_notes;
void DocChanged(AVDoc doc, void*) { g_notes.push_back("front " + UI_Docs::GetTitle(doc)); }
void DocClosing(AVDoc doc, void*) { g_notes.push_back("closing " + UI_Docs::GetTitle(doc)); }
void ViewChanged(AVPageView view, ASInt16, void*) {
    g_notes.push_back("page " + std::to_string(AV(AVPageViewGetPageNum, view)));
}
ASBool CountDocs(AVDoc, void* data) {
    ++*static_cast<int*>(data);
    return 1;
}

TEST_F(UI_DocsTest, DocumentsNotifyAsTheyComeAndGo) {
    g_notes.clear();
    AV(AVAppRegisterNotification, AVAppFrontDocDidChangeNSEL, 0, UI_Callback(&DocChanged), nullptr);
    AV(AVAppRegisterNotification, AVDocWillCloseNSEL, 0, UI_Callback(&DocClosing), nullptr);
    AV(AVAppRegisterNotification, AVPageViewDidChangeNSEL, 0, UI_Callback(&ViewChanged), nullptr);
    AVDoc a = OpenPages({UI_TestPage{}, UI_TestPage{}});
    AVDoc b = OpenPages({UI_TestPage{}});
    EXPECT_EQ(b, AV(AVAppGetActiveDoc));
    int count = 0;
    AV(AVAppEnumDocs, &CountDocs, &count);
    EXPECT_EQ(2, count);
    EXPECT_TRUE(UI_Docs::GoToPage(UI_Docs::GetPageView(a), 1));
    EXPECT_FALSE(UI_Docs::GoToPage(UI_Docs::GetPageView(a), 2));
    UI_Docs::Close(b);
    EXPECT_EQ(a, AV(AVAppGetActiveDoc));
    EXPECT_EQ((std::vector<std::string>{"front doc1.pdf", "front doc2.pdf", "page 1", "closing doc2.pdf",
                                        "front doc1.pdf"}),
              g_notes);
    EXPECT_EQ(1, AV(AVDocCheck, a));
    EXPECT_EQ(0, AV(AVDocCheck, b));
    EXPECT_NE(0, HostError([&] { AV(AVDocGetPDDoc, b); }));
    std::string error;
    EXPECT_EQ(0u, UI_Docs::Open(m_folder.File("missing.pdf"), error));
    EXPECT_FALSE(error.empty());
}

}  // namespace

}  // namespace UI_DocsTest_cases
