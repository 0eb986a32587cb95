/*
 * Checks how documents are opened, mapped to device points, drawn, layered, saved and pictured, on
 * small PDF files made for each test. A test writes a file, opens it through UI_Docs and gets from
 * it a document handle and a page view. Changes mark the view invalid, and a later draw call or a
 * look at its pixels paints it and runs the registered drawing procedures. Callbacks report
 * through globals that a test clears first, and pixels, transcript lines and written files show
 * the outcome.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>

#include "../../../host/tests/HOST/HOST_MaskCalls.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_PDModel.h"
#include "UI/UI_Docs.h"
#include "UI/UI_WinUser.h"
#include "UI_TestPng.h"
#include "UI_TestSupport.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace UI_DocsTest_cases {

namespace {

class UI_DocsTest : public UI_Fixture {
protected:
    // Writes the pages to the next numbered file and opens it. Tests rely on the names: the first
    // call makes doc1.pdf, the second doc2.pdf. A failed open is reported but does not stop the
    // test, and the handle returned is then 0.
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

// The assertion leaves only this helper when it fails; the calling test goes on with its next
// step.
void ExpectMaps(AVPageView view, double x, double y, double dx, double dy) {
    double ux = 0, uy = 0;
    ASSERT_TRUE(UI_Docs::PageToDevice(view, x, y, ux, uy));
    EXPECT_NEAR(dx, ux, 1e-9) << "page point " << x << "," << y;
    EXPECT_NEAR(dy, uy, 1e-9) << "page point " << x << "," << y;
}

// Corners are scaled by the zoom and then moved back by the scroll offset. Unrotated, page point
// (200, 0) lies 400 right of and 600 below the top left corner, so with scroll 10, 20 it lands on
// (390, 580). At 90 and 270 degrees the sides swap, and the extent is 600 by 400.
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
        // ASFixed holds 16 fraction bits, so dividing by 65536 gives page units. One step is about
        // 0.000015, well within the tolerance used.
        AV(AVPageViewDevicePointToPage, view, -10, -20, &p);
        EXPECT_NEAR(c.topLeft[0], p.h / 65536.0, 1e-4);
        EXPECT_NEAR(c.topLeft[1], p.v / 65536.0, 1e-4);
        // This rectangle covers the whole page, so the result must be 0 0 200 300 for each
        // rotation, with left below right and bottom below top even where the corners trade
        // places.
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

// The crop box 50 50 150 400 is cut to the media box at 300, which leaves 50 50 150 300. Its top
// left corner maps to (0, 0), and its far corner to (100, 250) at zoom 1.
TEST_F(UI_DocsTest, TheShownBoxIsTheCropBoxWithinTheMediaBox) {
    UI_TestPage page;
    page.cropBox = "[50 50 150 400]";  // reaches past the media box at the top
    AVDoc doc = OpenPages({page});
    AVPageView view = UI_Docs::GetPageView(doc);
    ExpectMaps(view, 50, 300, 0, 0);
    ExpectMaps(view, 150, 50, 100, 250);
    AVDocViewDefRec def{};
    // The record carries its own size, filled in before the call.
    def.size = sizeof def;
    UI_Docs::SetScroll(view, 7, 9);
    AV(AVDocGetViewDef, doc, &def);
    EXPECT_EQ(7, def.xOrigin);
    EXPECT_EQ(9, def.yOrigin);
    // Read before SetZoom below, so the view still has the zoom it was opened with.
    EXPECT_EQ(ASFixedOne, def.zoom);
    float sx = 0, sy = 0;
    UI_Docs::SetZoom(view, 1.5);
    AV(AVPageViewGetPageToDevScaling, view, &sx, &sy);
    EXPECT_FLOAT_EQ(1.5f, sx);
    EXPECT_FLOAT_EQ(1.5f, sy);
}

int g_draws = 0;
AVDevRect g_update{};
// Keeps the count of calls and the last update rectangle, so a test can tell both whether drawing
// happened and for which part.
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
    // A new view starts out wholly invalid, so the first draw covers its full width of 800.
    AV(AVPageViewDrawNow, view);
    EXPECT_EQ(1, g_draws);
    EXPECT_EQ(800, g_update.right);
    DWORD rgb = 0;
    // Turned a quarter, the square at the page's origin stands at the view's top left.
    ASSERT_TRUE(UI_Docs::GetPixel(view, 50, 50, rgb));
    EXPECT_EQ(0x0000FFu, rgb);
    // The square fills device 0 to 100 both ways, so (250, 150) lies outside it and shows the
    // white page.
    ASSERT_TRUE(UI_Docs::GetPixel(view, 250, 150, rgb));
    EXPECT_EQ(0xFFFFFFu, rgb);
    // Nothing invalid: nothing drawn.
    AV(AVPageViewDrawNow, view);
    EXPECT_EQ(1, g_draws);
    // Only this part is invalid now, and the drawing procedure must get just this rectangle, not
    // the whole view.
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
    // The port was given back on the line before; releasing it a second time raises an error.
    EXPECT_NE(0, HostError([&] { AV(AVPageViewReleaseMachinePort, view, port); }));
    AV(AVAppUnregisterForPageViewDrawing, UI_Callback(&DrawProc));  // another handle: nothing happens
}

// Device y runs down from the top: (30, 260) is page point (30, 40), inside the square's 10 to 60,
// while (100, 100) is page point (100, 200), where nothing lies. The second annotation has a
// rectangle of three numbers, and the search must get past it.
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

// One shared trace for the three callbacks below, so that the order between different
// notifications can be checked too.
std::vector<std::string> g_notes;
void DocChanged(AVDoc doc, void*) { g_notes.push_back("front " + UI_Docs::GetTitle(doc)); }
void DocClosing(AVDoc doc, void*) { g_notes.push_back("closing " + UI_Docs::GetTitle(doc)); }
void ViewChanged(AVPageView view, ASInt16, void*) {
    g_notes.push_back("page " + std::to_string(AV(AVPageViewGetPageNum, view)));
}
// Returning 1 keeps the enumeration going; returning 0 would end it after the first document.
ASBool CountDocs(AVDoc, void* data) {
    ++*static_cast<int*>(data);
    return 1;
}

// Opening a document brings it to the front and says so. Closing the front one first announces the
// close, then the document that takes its place. Turning a page in the document behind sends a
// page change but no front change.
TEST_F(UI_DocsTest, DocumentsNotifyAsTheyComeAndGo) {
    g_notes.clear();
    // Registered before the first open, because opening already sends a front change.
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
    // Pages count from 0, so 2 is past the end of a two-page document. The call is refused, and
    // the list below shows no note for it.
    EXPECT_FALSE(UI_Docs::GoToPage(UI_Docs::GetPageView(a), 2));
    UI_Docs::Close(b);
    EXPECT_EQ(a, AV(AVAppGetActiveDoc));
    EXPECT_EQ((std::vector<std::string>{"front doc1.pdf", "front doc2.pdf", "page 1", "closing doc2.pdf",
                                        "front doc1.pdf"}),
              g_notes);
    // AVDocCheck answers for a closed handle with 0, where other calls such as AVDocGetPDDoc raise
    // an error.
    EXPECT_EQ(1, AV(AVDocCheck, a));
    EXPECT_EQ(0, AV(AVDocCheck, b));
    EXPECT_NE(0, HostError([&] { AV(AVDocGetPDDoc, b); }));
    std::string error;
    EXPECT_EQ(0u, UI_Docs::Open(m_folder.File("missing.pdf"), error));
    EXPECT_FALSE(error.empty());
}

// Going to the page the view shows keeps the page it holds (what a plug-in
// made for that page handle stays good), draws it again and tells the
// change; another page, or another page object moved to that number, is
// taken anew.
TEST_F(UI_DocsTest, GoingToThePageShownKeepsItsPage) {
    g_notes.clear();
    AV(AVAppRegisterNotification, AVPageViewDidChangeNSEL, 0, UI_Callback(&ViewChanged), nullptr);
    AVDoc doc = OpenPages({UI_TestPage{}, UI_TestPage{}});
    AVPageView view = UI_Docs::GetPageView(doc);
    ASSERT_TRUE(UI_Docs::GoToPage(view, 1));
    const PDPage shown = AV(AVPageViewGetPage, view);
    // Clears the invalid state, so that the one seen below can come only from going to the page
    // again.
    UI_Docs::DrawNow(view);
    ASSERT_TRUE(UI_Docs::GoToPage(view, 1));
    EXPECT_EQ(shown, AV(AVPageViewGetPage, view));
    EXPECT_TRUE(UI_Docs::IsInvalid(view));
    // Both visits are told, although the second left the page object as it was.
    EXPECT_EQ((std::vector<std::string>{"page 1", "page 1"}), g_notes);
    ASSERT_TRUE(UI_Docs::GoToPage(view, 0));
    EXPECT_NE(shown, AV(AVPageViewGetPage, view));
    ASSERT_TRUE(UI_Docs::GoToPage(view, 1));
    const PDPage again = AV(AVPageViewGetPage, view);
    // Taken before the move: it stands for the page object that has number 1 now, to be compared
    // with the one that has it afterwards.
    const CosObj second = HOST_PDModel::PDPageGetCosObj(again);
    // The first page moves behind the second: page number 1 is another page.
    HOST_PDModel::PDDocMovePage(AV(AVDocGetPDDoc, doc), 1, 0);
    ASSERT_TRUE(UI_Docs::GoToPage(view, 1));
    EXPECT_NE(again, AV(AVPageViewGetPage, view));
    // Compares the page objects themselves, since a new handle alone could still stand for the
    // same page.
    EXPECT_FALSE(HOST_Cos::CosObjEqual(second, HOST_PDModel::PDPageGetCosObj(AV(AVPageViewGetPage, view))));
}

// A one-page document whose page paints a red square in the layer "Red",
// a blue one in the layer "Blue", and one more in a second layer of the
// name "Blue" (both hidden), each group named in a text of its own form.
std::string MakeLayeredPDF(const std::string& path) {
    QPDF q;
    q.emptyPDF();
    // The groups are indirect objects, so that the group list, the OFF list and the page's
    // properties all refer to the same one and not to copies.
    QPDFObjectHandle red = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Red) >>"));
    // The leading FEFF marks the text as UTF-16BE, while the other two names are plain text. Both
    // forms have to come out as readable names in the layer list.
    QPDFObjectHandle blue = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name <FEFF0042006C00750065> >>"));
    QPDFObjectHandle blue2 = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Blue) >>"));
    QPDFObjectHandle groups = QPDFObjectHandle::newArray({red, blue, blue2, red});  // red twice: listed once
    QPDFObjectHandle config = QPDFObjectHandle::parse("<< >>");
    // Only blue2 is listed as off, so the document opens with the first two layers shown and the
    // third hidden.
    config.replaceKey("/OFF", QPDFObjectHandle::newArray({blue2}));
    QPDFObjectHandle properties = QPDFObjectHandle::parse("<< >>");
    properties.replaceKey("/OCGs", groups);
    properties.replaceKey("/D", config);
    q.getRoot().replaceKey("/OCProperties", properties);
    QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] >>");
    QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Properties << >> >>");
    // The names R, B and C are what the BDC operators in the contents use to pick a group; without
    // these entries the marked content would belong to no layer.
    resources.getKey("/Properties").replaceKey("/R", red);
    resources.getKey("/Properties").replaceKey("/B", blue);
    resources.getKey("/Properties").replaceKey("/C", blue2);
    page.replaceKey("/Resources", resources);
    // On a page 300 high, at zoom 1, the red square appears at device y 200 to 300 on the left,
    // the blue one beside it, and the green one of the second "Blue" layer at the top left.
    page.replaceKey("/Contents", q.newStream("/OC /R BDC 1 0 0 rg 0 0 100 100 re f EMC "
                                             "/OC /B BDC 0 0 1 rg 100 0 100 100 re f EMC "
                                             "/OC /C BDC 0 1 0 rg 0 200 100 100 re f EMC"));
    q.addPage(q.makeIndirectObject(page), false);
    QPDFWriter w(q, path.c_str());
    // Gives the file a fixed ID instead of one that differs from run to run.
    w.setStaticID(true);
    w.write();
    return path;
}

std::vector<std::string> g_layerNotes;
// The flag tells a change of the whole document from one of a single layer; switching one layer
// must send the latter.
void LayersChanged(PDDoc, ASBool whole, void*) { g_layerNotes.push_back(whole ? "whole" : "one"); }

// Switches layers by name and follows each change through the invalid state, the pixels, the
// notification and the transcript. A layer's number after # counts only among layers of the same
// name, in list order.
TEST_F(UI_DocsTest, LayersAreShownAndHiddenAsAUserDoes) {
    std::string error;
    AVDoc doc = UI_Docs::Open(MakeLayeredPDF(m_folder.File("layers.pdf")), error);
    ASSERT_NE(0u, doc) << error;
    AVPageView view = UI_Docs::GetPageView(doc);
    std::vector<UI_Docs::Layer> layers = UI_Docs::GetLayers(doc);
    // Four entries stand in the file's group list, but red is there twice and counts once.
    ASSERT_EQ(3u, layers.size());
    EXPECT_EQ("Red", layers[0].name);
    EXPECT_EQ("Blue", layers[1].name) << "a UTF-16 name";
    EXPECT_TRUE(layers[0].on && layers[1].on && !layers[2].on);
    g_layerNotes.clear();
    AV(AVAppRegisterNotification, PDDocOCChangedNSEL, 0, UI_Callback(&LayersChanged), nullptr);
    // Painted first, so that the view is valid and a later invalid state is the work of SetLayer.
    UI_Docs::DrawInvalid();
    EXPECT_FALSE(UI_Docs::IsInvalid(view));
    DWORD rgb = 0;
    // Device (50, 250) is page point (50, 50), inside the red square.
    ASSERT_TRUE(UI_Docs::GetPixel(view, 50, 250, rgb));
    EXPECT_EQ(0xFF0000u, rgb);
    // Hidden, the square is gone once the view is drawn again; the change is
    // one layer's, not the whole document's.
    ASSERT_TRUE(UI_Docs::SetLayer(doc, "Red", false, error)) << error;
    EXPECT_TRUE(UI_Docs::IsInvalid(view));
    UI_Docs::DrawInvalid();
    ASSERT_TRUE(UI_Docs::GetPixel(view, 50, 250, rgb));
    EXPECT_EQ(0xFFFFFFu, rgb);
    EXPECT_EQ((std::vector<std::string>{"one"}), g_layerNotes);
    // Already hidden: nothing changes, nothing is sent.
    ASSERT_TRUE(UI_Docs::SetLayer(doc, "Red", false, error));
    EXPECT_EQ(1u, g_layerNotes.size());
    // The second of the two named "Blue" by its place.
    ASSERT_TRUE(UI_Docs::SetLayer(doc, "Blue#2", true, error)) << error;
    UI_Docs::DrawInvalid();
    // Device (50, 50) is page point (50, 250), inside the green square, which was hidden until
    // now.
    ASSERT_TRUE(UI_Docs::GetPixel(view, 50, 50, rgb));
    EXPECT_EQ(0x00FF00u, rgb);
    EXPECT_TRUE(UI_Docs::GetLayers(doc)[2].on);
    // An unknown name fails, and the error lists the layers there are. "Blue#3" fails as well, as
    // only two layers bear that name.
    EXPECT_FALSE(UI_Docs::SetLayer(doc, "Green", true, error));
    EXPECT_NE(std::string::npos, error.find("its layers: \"Red\", \"Blue\", \"Blue\"")) << error;
    EXPECT_FALSE(UI_Docs::SetLayer(doc, "Blue#3", true, error));
    // One line per successful call, in the words used to ask, including the second "Red" that
    // changed nothing. The two failed calls left none.
    EXPECT_EQ(std::vector<std::string>({"Red", "Red", "Blue#2"}), UI_Transcript::GetTexts("layer"));
}

TEST_F(UI_DocsTest, ThePageChangedCallRedrawsTheViewsOfThatPage) {
    AVDoc one = OpenPages({UI_TestPage{}, UI_TestPage{}});
    AVDoc other = OpenPages({UI_TestPage{}});
    // Makes the views valid, as fresh ones are invalid and would hide the effect of the calls
    // below.
    UI_Docs::DrawInvalid();
    AVPageView view = UI_Docs::GetPageView(one);
    ASSERT_FALSE(UI_Docs::IsInvalid(view));
    // Fetched from the table by its selector, the way a plug-in reaches it. The second argument of
    // the call says whether to redraw.
    auto changed = HOST_PDModel::GetTable().GetAs<HOST_PROC_PDPageLayersChanged>(HOST_SEL_PDPageLayersChanged);
    ASSERT_NE(nullptr, changed);
    PDDoc pdDoc = UI_Docs::GetPDDoc(one);
    PDPage second = HOST_PDModel::PDDocAcquirePage(pdDoc, 1);
    PDPage first = HOST_PDModel::PDDocAcquirePage(pdDoc, 0);
    // Two effects are kept apart here: the change count rises even for a page no view shows, while
    // a view turns invalid only if it shows that page and a redraw is asked for.
    ASUns32 before = HOST_PDModel::GetChangeCount(pdDoc);
    changed(second, 1);
    EXPECT_FALSE(UI_Docs::IsInvalid(view)) << "the view shows the first page";
    EXPECT_GT(HOST_PDModel::GetChangeCount(pdDoc), before) << "the drawing is made anew";
    changed(first, 0);
    EXPECT_FALSE(UI_Docs::IsInvalid(view)) << "no redraw asked";
    changed(first, 1);
    EXPECT_TRUE(UI_Docs::IsInvalid(view));
    EXPECT_FALSE(UI_Docs::IsInvalid(UI_Docs::GetPageView(other)));
    // Changed layers alone must not make the document ask to be saved.
    EXPECT_EQ(0, HOST_PDModel::PDDocGetFlags(pdDoc) & PDDocNeedsSave) << "the file is unchanged";
    // Pages that were acquired have to be released by the one who acquired them.
    HOST_PDModel::PDPageRelease(first);
    HOST_PDModel::PDPageRelease(second);
}

TEST_F(UI_DocsTest, TheHostDrawsWhatWaitsToBeDrawn) {
    AVDoc a = OpenPages({UI_TestPage{}});
    AVDoc b = OpenPages({UI_TestPage{}});
    AV(AVAppRegisterForPageViewDrawing, UI_Callback(&DrawProc), nullptr);
    // Both views are still undrawn here, so each adds one call in the first round.
    g_draws = 0;
    UI_Docs::DrawInvalid();
    EXPECT_EQ(2, g_draws) << "both new views";
    UI_Docs::DrawInvalid();
    EXPECT_EQ(2, g_draws) << "nothing waits";
    // A null rectangle stands for the whole view. Only this view waits now, so the count rises by
    // one and not by two.
    AV(AVPageViewInvalidateRect, UI_Docs::GetPageView(a), nullptr);
    UI_Docs::DrawInvalid();
    EXPECT_EQ(3, g_draws);
    EXPECT_FALSE(UI_Docs::IsInvalid(UI_Docs::GetPageView(b)));
}

// Two counts are followed: g_draws counts calls of the plug-in's drawing procedure, GetDrawCount
// counts paintings of the page itself. In this mode an explicit draw request runs the first
// without the second, and the view stays invalid until its pixels are read or a snapshot is taken.
TEST_F(UI_DocsTest, ViewsNobodyWatchesAreDrawnOnlyWhenLookedAt) {
    AVDoc a = OpenPages({UI_TestPage{}});
    AVDoc b = OpenPages({UI_TestPage{}});
    AVPageView viewA = UI_Docs::GetPageView(a), viewB = UI_Docs::GetPageView(b);
    AV(AVAppRegisterForPageViewDrawing, UI_Callback(&DrawProc), nullptr);
    g_draws = 0;
    EXPECT_TRUE(AV(AVWindowIsVisible, AV(AVDocGetAVWindow, a)));
    UI_Docs::SetDrawOnlyWhenLooked(true);
    EXPECT_FALSE(AV(AVWindowIsVisible, AV(AVDocGetAVWindow, a))) << "a document's window shows nobody anything";
    UI_Docs::DrawInvalid();
    EXPECT_EQ(0, g_draws) << "nothing is drawn for a screen nobody watches";
    EXPECT_TRUE(UI_Docs::IsInvalid(viewA) && UI_Docs::IsInvalid(viewB));
    DWORD rgb = 0;
    ASSERT_TRUE(UI_Docs::GetPixel(viewA, 10, 10, rgb));
    EXPECT_EQ(1, g_draws) << "reading a pixel looks at the view";
    EXPECT_EQ(0xFFFFFFu, rgb);
    EXPECT_FALSE(UI_Docs::IsInvalid(viewA));
    ASSERT_TRUE(UI_Docs::GetPixel(viewA, 20, 20, rgb));
    EXPECT_EQ(1, g_draws) << "drawn already";
    // Taken before the request, so that the checks below measure the difference and do not depend
    // on a fixed starting number.
    const int pageDrawsB = UI_Docs::GetDrawCount(viewB);
    AV(AVPageViewDrawNow, viewB);
    EXPECT_EQ(2, g_draws) << "a plug-in that asks gets its drawing";
    EXPECT_EQ(pageDrawsB, UI_Docs::GetDrawCount(viewB)) << "the page waits for a look";
    EXPECT_TRUE(UI_Docs::IsInvalid(viewB));
    // The look paints the page and then runs the drawing procedure again, because the fresh page
    // covers what was drawn earlier: g_draws goes from 2 to 3.
    ASSERT_TRUE(UI_Docs::GetPixel(viewB, 10, 10, rgb));
    EXPECT_EQ(pageDrawsB + 1, UI_Docs::GetDrawCount(viewB));
    EXPECT_EQ(3, g_draws) << "the page drawn at last, with the plug-ins' drawing over it";
    EXPECT_EQ(0xFFFFFFu, rgb);
    AV(AVPageViewDrawNow, viewB);
    EXPECT_EQ(3, g_draws) << "nothing waits";
    std::string error;
    // View a was valid after its pixels were read, so it is made invalid again to give the
    // snapshot something to draw.
    AV(AVPageViewInvalidateRect, viewA, nullptr);
    ASSERT_TRUE(UI_Docs::Snapshot(a, m_folder.File("looked.png"), error)) << error;
    EXPECT_EQ(4, g_draws) << "a snapshot looks at the view";
    // A reset brings back a host that draws what waits.
    UI_App::Reset();
    // A new document is opened, since the views of the earlier ones are no use after the reset.
    AVDoc c = OpenPages({UI_TestPage{}});
    UI_Docs::DrawInvalid();
    EXPECT_FALSE(UI_Docs::IsInvalid(UI_Docs::GetPageView(c)));
}

TEST_F(UI_DocsTest, SaveAsWritesTheWholeDocumentAndNeverReplacesAnInput) {
    AVDoc a = OpenPages({UI_TestPage{}, UI_TestPage{}});
    AVDoc b = OpenPages({UI_TestPage{}});
    std::string inputA = m_folder.File("doc1.pdf"), inputB = m_folder.File("doc2.pdf");
    // The bytes are kept, so that the check after the saves shows the input itself unchanged and
    // not merely still there.
    std::string before = UI_TestReadFile(inputA);
    std::string error;
    // Covers the document's own input, the input of another open document, and that same file
    // under a different spelling: the /./ shows that comparing path texts would not be enough.
    for (const std::string& target : {inputA, inputB, m_folder.Path() + "/./doc2.pdf"}) {
        EXPECT_FALSE(UI_Docs::SaveAs(a, target, error)) << target;
        EXPECT_NE(std::string::npos, error.find("is not replaced")) << error;
    }
    ASSERT_TRUE(UI_Docs::SaveAs(a, m_folder.File("out.pdf"), error)) << error;
    EXPECT_EQ("out.pdf", UI_Docs::GetTitle(a));
    EXPECT_EQ(m_folder.File("out.pdf"), UI_Docs::GetPath(a));
    EXPECT_EQ(before, UI_TestReadFile(inputA));
    // Read back with qpdf and not through the host, so the check does not rest on the code under
    // test.
    QPDF saved;
    saved.processFile(m_folder.File("out.pdf").c_str());
    EXPECT_EQ(2u, saved.getAllPages().size());
    // The document is now that file; its input stays protected.
    EXPECT_FALSE(UI_Docs::SaveAs(a, inputA, error));
    EXPECT_FALSE(UI_Docs::SaveAs(b, m_folder.File("out.pdf"), error)) << "the file of another open document";
    EXPECT_FALSE(UI_Docs::SaveAs(a, m_folder.File("no/such/folder/x.pdf"), error));
    EXPECT_FALSE(error.empty());
    // A file read as a document and closed again (an input a plug-in read)
    // stays protected, from a snapshot too.
    AVDoc c = OpenPages({UI_TestPage{}});
    // The third document opened in this test, hence doc3.pdf.
    const std::string inputC = m_folder.File("doc3.pdf"), bytesC = UI_TestReadFile(inputC);
    ASSERT_TRUE(UI_Docs::Close(c));
    EXPECT_FALSE(UI_Docs::SaveAs(a, inputC, error));
    EXPECT_NE(std::string::npos, error.find("was read as a document in this session; it is not replaced")) << error;
    EXPECT_FALSE(UI_Docs::Snapshot(a, inputC, error));
    EXPECT_EQ(bytesC, UI_TestReadFile(inputC));
}

// A save asks the host's cancel procedure while it writes (as Ctrl-C asks
// for it): a cancel answered part way leaves no file, and says so.
TEST_F(UI_DocsTest, ASaveAsksForCancelWhileItWrites) {
    // Enough pages for the writer to ask several times before it is done; a short document might
    // be finished before the cancel is answered.
    AVDoc doc = OpenPages(std::vector<UI_TestPage>(400));
    std::string error;
    // Three polls are answered with false and the fourth with true, which gives the 4 expected
    // below.
    UI_App::SetCancelAfterPolls(3);
    EXPECT_FALSE(UI_Docs::SaveAs(doc, m_folder.File("cancelled.pdf"), error));
    EXPECT_EQ(4, UI_App::GetCancelPolls()) << "asked until cancelled, then no more";
    EXPECT_NE(std::string::npos, error.find("cancelled")) << error;
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("cancelled.pdf")));
}

// Pictures of the view are made with the mode every new file gets, without
// changing the process's mask (its calls are counted).
TEST_F(UI_DocsTest, ASnapshotIsMadeWithTheModeOfANewFileWithoutChangingTheMask) {
    AVDoc doc = OpenPages({UI_TestPage{}});
    // With mask 027 a new file asked for with 0666 gets 0640, the mode expected at the end.
    const mode_t before = HOST_SetMask(027);
    // Set to zero after the test's own change of the mask, so that only calls made during the
    // snapshot count.
    HOST_MaskCalls() = 0;
    std::string error;
    const bool made = UI_Docs::Snapshot(doc, m_folder.File("view.png"), error);
    // Read before the mask is put back, and the mask is put back before the first assertion that
    // can leave the test. A failure then cannot leave 027 set for later tests.
    const int calls = HOST_MaskCalls();
    HOST_SetMask(before);
    ASSERT_TRUE(made) << error;
    EXPECT_EQ(0, calls);
    struct stat info {};
    ASSERT_EQ(0, ::stat(m_folder.File("view.png").c_str(), &info));
    // The 07777 keeps the permission bits and drops the file type that st_mode also holds.
    EXPECT_EQ(0640u, info.st_mode & 07777);
}

// The picture has the size of the view, not of the page. At zoom 1 the square fills device 0 to
// 100 both ways, so (10, 10) is blue and (110, 80), right of it, is white.
TEST_F(UI_DocsTest, ASnapshotIsWhatTheViewShowsDrawingsIncluded) {
    UI_TestPage page;
    page.contents = "0 0 1 rg 0 200 100 100 re f";
    AVDoc doc = OpenPages({page});
    UI_Docs::SetViewSize(UI_Docs::GetPageView(doc), 120, 90);
    std::string error;
    ASSERT_TRUE(UI_Docs::Snapshot(doc, m_folder.File("view.png"), error)) << error;
    UI_TestImage image;
    ASSERT_TRUE(UI_ReadTestPng(UI_TestReadFile(m_folder.File("view.png")), image));
    EXPECT_EQ(120, image.width);
    EXPECT_EQ(90, image.height);
    EXPECT_EQ(0x0000FFu, image.Pixel(10, 10)) << "the page's square";
    EXPECT_EQ(0xFFFFFFu, image.Pixel(110, 80));
    EXPECT_EQ(1u, UI_Transcript::Count("snapshot"));
    EXPECT_FALSE(UI_Docs::Snapshot(doc, m_folder.File("doc1.pdf"), error)) << "an input is never replaced";
    // A folder that does not exist makes the snapshot fail; it is not created.
    EXPECT_FALSE(UI_Docs::Snapshot(doc, m_folder.File("none/view.png"), error));
}

// Both the user and the owner password open the file; no password or a wrong one gives 0 and an
// error. Neither error text nor transcript may carry a password.
TEST_F(UI_DocsTest, DocumentsAreFoundByTitleAndOpenedWithTheirPassword) {
    std::string path = m_folder.File("plain.pdf");
    UI_MakePDF(path, {UI_TestPage{}});
    std::string locked = m_folder.File("locked.pdf");
    {
        QPDF q;
        q.processFile(path.c_str());
        QPDFWriter w(q, locked.c_str());
        // The user password is not empty, so opening without one has to fail.
        w.setR6EncryptionParameters("user pw", "owner pw", true, true, true, true, true, true, qpdf_r3p_full, true);
        w.write();
    }
    std::string error;
    EXPECT_EQ(0u, UI_Docs::Open(locked, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(0u, UI_Docs::Open(locked, "wrong", error));
    EXPECT_EQ(std::string::npos, error.find("wrong")) << "the password is never shown";
    AVDoc first = UI_Docs::Open(locked, "user pw", error);
    ASSERT_NE(0u, first) << error;
    AVDoc second = UI_Docs::Open(locked, "owner pw", error);
    ASSERT_NE(0u, second) << error;
    AVDoc plain = UI_Docs::Open(path, error);
    // The plain document was opened last and is in front, but only documents of the asked title
    // count. Among these the front one is number 1, so the later opened second comes before first.
    EXPECT_EQ(second, UI_Docs::FindByTitle("locked.pdf")) << "the front one of that title";
    EXPECT_EQ(second, UI_Docs::FindByTitle("locked.pdf#1"));
    EXPECT_EQ(first, UI_Docs::FindByTitle("locked.pdf#2"));
    EXPECT_EQ(0u, UI_Docs::FindByTitle("locked.pdf#3"));
    EXPECT_EQ(plain, UI_Docs::FindByTitle("plain.pdf"));
    EXPECT_EQ(0u, UI_Docs::FindByTitle("other.pdf"));
    // Both passwords contain "pw", so one search covers them.
    for (const auto& line : UI_Transcript::GetLines()) EXPECT_EQ(std::string::npos, line.detail.find("pw"));
}

// A page of a document at a resolution, the size of the page: the second
// page, turned a quarter, at 36 dpi; the view shows what it did before.
TEST_F(UI_DocsTest, APageIsWrittenAsAnImageAtAResolution) {
    UI_TestPage first, second;
    second.rotate = 90;
    second.contents = "0 0 1 rg 0 200 100 100 re f";
    AVDoc doc = OpenPages({first, second});
    AVPageView view = UI_Docs::GetPageView(doc);
    std::string error;
    // At 36 dpi a point becomes half a pixel: 200 by 300 is 100 by 150, and turned a quarter 150
    // by 100. The square then covers x 100 to 150 and y 0 to 50, so (140, 10) is blue.
    ASSERT_TRUE(UI_Docs::SnapshotPage(doc, 1, 36, m_folder.File("page2.png"), error)) << error;
    UI_TestImage image;
    ASSERT_TRUE(UI_ReadTestPng(UI_TestReadFile(m_folder.File("page2.png")), image));
    EXPECT_EQ(150, image.width);
    EXPECT_EQ(100, image.height);
    // Turned clockwise, the page's top-left square stands at the top right.
    EXPECT_EQ(0x0000FFu, image.Pixel(140, 10));
    EXPECT_EQ(0xFFFFFFu, image.Pixel(10, 90));
    // The second page was written, yet the view must still show the first.
    EXPECT_EQ(0, AV(AVPageViewGetPageNum, view));
    UI_Docs::DrawInvalid();
    DWORD rgb = 0;
    // The last pixel of an 800 by 600 view; it could not be read if the view had been left at the
    // image's size.
    EXPECT_TRUE(UI_Docs::GetPixel(view, 799, 599, rgb)) << "the view keeps its size";
    // Refused in turn: a page number past the end, a resolution of 0, and one of 2400 dpi, which
    // would need about 6667 by 10000 pixels for this page.
    EXPECT_FALSE(UI_Docs::SnapshotPage(doc, 2, 36, m_folder.File("page3.png"), error));
    EXPECT_FALSE(UI_Docs::SnapshotPage(doc, 0, 0, m_folder.File("page1.png"), error));
    EXPECT_FALSE(UI_Docs::SnapshotPage(doc, 0, 2400, m_folder.File("page1.png"), error)) << "too many pixels";
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("page1.png")));
}

// Which layers mark content: named by the page's resources, or through a
// membership dictionary by those of a form the page draws; not one that
// nothing names.
TEST_F(UI_DocsTest, TheLayersInUseAreThoseThePagesNameAsProperties) {
    const std::string path = m_folder.File("used.pdf");
    {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle onPage = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Page) >>"));
        QPDFObjectHandle inForm = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Form) >>"));
        QPDFObjectHandle unused = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (None) >>"));
        // The empty configuration turns no layer off. Use is thus told apart from being shown: the
        // third layer is on and still not in use.
        QPDFObjectHandle properties = QPDFObjectHandle::parse("<< /D << >> >>");
        properties.replaceKey("/OCGs", QPDFObjectHandle::newArray({onPage, inForm, unused}));
        q.getRoot().replaceKey("/OCProperties", properties);
        // The form's content names /M in the form's own resources, so the search has to go into
        // those and not stop at the page's.
        QPDFObjectHandle form = q.newStream("/OC /M BDC 0 0 10 10 re f EMC");
        QPDFObjectHandle formDict = form.getDict();
        formDict.replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
        formDict.replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
        // The membership dictionary sits between the name and the group. The layer is found only
        // if the /OCGs inside it are followed.
        QPDFObjectHandle membership = QPDFObjectHandle::parse("<< /Type /OCMD >>");
        membership.replaceKey("/OCGs", QPDFObjectHandle::newArray({inForm}));
        QPDFObjectHandle formResources = QPDFObjectHandle::parse("<< /Properties << >> >>");
        formResources.getKey("/Properties").replaceKey("/M", membership);
        formDict.replaceKey("/Resources", formResources);
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] >>");
        QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Properties << >> /XObject << >> >>");
        resources.getKey("/Properties").replaceKey("/P", onPage);
        resources.getKey("/XObject").replaceKey("/F", form);
        page.replaceKey("/Resources", resources);
        // Marks content with /P directly and draws the form with Do, so one layer is reached from
        // the page and the other through the form.
        page.replaceKey("/Contents", q.newStream("/OC /P BDC 0 0 1 1 re f EMC /F Do"));
        q.addPage(q.makeIndirectObject(page), false);
        QPDFWriter w(q, path.c_str());
        w.setStaticID(true);
        w.write();
    }
    std::string error;
    AVDoc doc = UI_Docs::Open(path, error);
    ASSERT_NE(0u, doc) << error;
    ASSERT_EQ(3u, UI_Docs::GetLayers(doc).size());
    // The answers stand in the order of GetLayers: the one on the page, the one in the form, the
    // one nothing names.
    EXPECT_EQ((std::vector<bool>{true, true, false}), UI_Docs::GetLayersInUse(doc));
    // A handle of 0 gives an empty list and raises no error.
    EXPECT_TRUE(UI_Docs::GetLayersInUse(0).empty());
}

}  // namespace

}  // namespace UI_DocsTest_cases
