// Work on a merged document as a user does it: the merge tool's clicks,
// boxes and context menu, the layer moves with undo and redo, the highlight
// and its colour, and Create Merge Output with its dialogs.
#include <algorithm>
#include <map>

#include "CPDF/CPDF_PDFL_Impl.h"
#include "DMRG/DMRG_DocHolder.h"
#include "DMRG/DMRG_OutputDialog.h"
#include "DMRG/DMRG_PixelToDrawTypeIndex.h"
#include "DMRG/DMRG_Render.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"
#include "DMRG_MergeFixture.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_App.h"
#include "XCHG/XCHG_AVCalls7.h"

namespace {

// These helpers take points of page space, while the host's mouse takes device pixels. Each call
// converts through the page view of the front document, so the page meant has to be the one on
// show when the helper is called.
class DMRG_Work : public DMRG_Merge {
protected:
    // Merges gs_b (s.pdf) into gs_a (t.pdf) and shows page index of the result.
    AVDoc MergeAndShow(int page) {
        // The first pair of names is the version merged in and the second the one it is merged
        // into, so the layer of B's discarded objects is named after s.pdf.
        MergeCopies("gs_b.pdf", "s.pdf", "gs_a.pdf", "t.pdf");
        AVDoc merged = UI_Docs::GetActive();
        // Page indices count from 0: MergeAndShow(1) shows page 2.
        EXPECT_TRUE(UI_Docs::GoToPage(UI_Docs::GetPageView(merged), page));
        // The page turn leaves drawing to be done. It is finished here, so a test starts from a
        // drawn view and can tell the drawing that its own steps cause.
        UI_Docs::DrawInvalid();
        return merged;
    }
    // The view answers in reals and the cast drops the fraction, so a point can land up to a pixel
    // from its exact place. Boxes and points in the tests therefore keep some distance from the
    // edges of their objects.
    static void Device(double x, double y, AVDevCoord& dx, AVDevCoord& dy) {
        double fx = 0, fy = 0;
        EXPECT_TRUE(UI_Docs::PageToDevice(UI_Docs::GetPageView(UI_Docs::GetActive()), x, y, fx, fy));
        dx = static_cast<AVDevCoord>(fx);
        dy = static_cast<AVDevCoord>(fy);
    }
    // A box dragged from one page point to another.
    static bool DragPage(double x0, double y0, double x1, double y1, AVFlagBits16 keys = 0) {
        AVDevCoord a, b, c, d;
        Device(x0, y0, a, b);
        Device(x1, y1, c, d);
        return UI_Tools::Drag(a, b, c, d, keys);
    }
    static bool ClickPage(double x, double y, AVFlagBits16 keys = 0) {
        AVDevCoord a, b;
        Device(x, y, a, b);
        return UI_Tools::Click(a, b, keys, 1);
    }
    // Looks each selected id up in the plug-in's present display list and gives the draw types in
    // the order of the selection. In these tests 5 stands for an object on a discarded layer and 0
    // for one on Output, so a move shows as a changed number while the object stays selected.
    static std::vector<int> Drawn(DMRG_Plugin& p) {
        std::vector<int> types;
        for (std::int32_t id : p.GetSelection().GetObjectIds()) types.push_back(p.GetDisplayList().GetEntry(id).GetDrawType());
        return types;
    }
};

constexpr char kAddMenu[] = "VORN_Merge:VORN:DMRG_MergeAddMenu";
constexpr char kDiscardMenu[] = "VORN_Merge:VORN:DMRG_MergeDiscardMenu";
constexpr char kUndoMenu[] = "VORN_Merge:VORN:DMRG_MergeUndoMenu";
constexpr char kRedoMenu[] = "VORN_Merge:VORN:DMRG_MergeRedoMenu";

// The box that version B adds on page 2 (140, 40 to 200, 100) lies on the
// Discarded layers of the merge; id of the display list.
constexpr double kBoxOfB[4] = {135, 35, 205, 105};

class DMRG_Selection : public DMRG_Work {
protected:
    // Both layers are switched on by name, and the drawing this calls for is done before the test
    // goes on. The document is handed back so that the call can wrap MergeAndShow.
    AVDoc ShowDiscarded(AVDoc merged) {
        std::string error;
        EXPECT_TRUE(UI_Docs::SetLayer(merged, "Discarded", true, error)) << error;
        EXPECT_TRUE(UI_Docs::SetLayer(merged, "Discarded from s.pdf", true, error)) << error;
        UI_Docs::DrawInvalid();
        return merged;
    }
    // Pixels of the front page view inside the page box in the colour.
    static int PixelsOf(DWORD rgb, const double box[4]) {
        AVDevCoord x0, y0, x1, y1;
        Device(box[0], box[1], x0, y0);
        Device(box[2], box[3], x1, y1);
        AVPageView view = UI_Docs::GetPageView(UI_Docs::GetActive());
        int n = 0;
        // Page y and device y may run in opposite directions, so the corner with the smaller page
        // y can have the larger device y. Taking the smaller and larger value of each pair keeps
        // the loops from being empty; both edges are counted.
        for (int y = std::min(y0, y1); y <= std::max(y0, y1); ++y)
            for (int x = std::min(x0, x1); x <= std::max(x0, x1); ++x) {
                DWORD pixel = 0;
                // The mask drops the top byte, so only red, green and blue are compared. A place
                // for which the view gives no pixel is not counted.
                if (UI_Docs::GetPixel(view, x, y, pixel) && (pixel & 0xFFFFFFu) == rgb) ++n;
            }
        return n;
    }
};

// The default highlight colour (red and green full, blue none) as the page view holds it.
constexpr DWORD kYellow = 0xFFFF00;

// One object goes from 5 to 0, back to 5 with undo and to 0 again with redo. After each step the
// test reads the draw type through the selection, so it also fails if a step loses the selection
// or selects another object.
TEST_F(DMRG_Selection, ABoxSelectsTheObjectsOfBAndTheyMoveToOutputWithUndoAndRedo) {
    ShowDiscarded(MergeAndShow(1));
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    ASSERT_EQ(std::vector<int>{5}, Drawn(*plugin)) << "the box of B, discarded";
    UI_Docs::DrawInvalid();
    EXPECT_GT(PixelsOf(kYellow, kBoxOfB), 100) << "the highlight is drawn";
    EXPECT_TRUE(UI_Menus::IsEnabled(kAddMenu));
    EXPECT_TRUE(UI_Menus::IsMarked(kDiscardMenu));
    // Selecting is not a move and leaves nothing to undo; the item becomes available only after
    // the Add below.
    EXPECT_FALSE(UI_Menus::IsEnabled(kUndoMenu));

    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kAddMenu));
    EXPECT_EQ(std::vector<int>{0}, Drawn(*plugin)) << "on Output now, still selected";
    EXPECT_TRUE(UI_Menus::IsMarked(kAddMenu));
    EXPECT_TRUE(UI_Menus::IsEnabled(kUndoMenu));
    // A fresh move has nothing after it in the history, so redo stays off until the undo.
    EXPECT_FALSE(UI_Menus::IsEnabled(kRedoMenu));
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kUndoMenu));
    EXPECT_EQ(std::vector<int>{5}, Drawn(*plugin)) << "undone, the same object selected";
    EXPECT_TRUE(UI_Menus::IsEnabled(kRedoMenu));
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kRedoMenu));
    EXPECT_EQ(std::vector<int>{0}, Drawn(*plugin));
    EXPECT_EQ(0u, Texts("box").size()) << "no alert";

    // Deselect All from the context menu takes the highlight away.
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "VORN:DMRG_CMDeselectAll"));
    EXPECT_EQ(0, plugin->GetSelection().Size());
    // The pending drawing is done before the pixels are counted, or the old highlight could still
    // be in the view.
    UI_Docs::DrawInvalid();
    EXPECT_EQ(0, PixelsOf(kYellow, kBoxOfB));
}

// While nobody watches the views (pdfhost's sub-commands) a selection's
// highlight is not drawn into the window: the view waits, and a look draws
// the page with the highlight over it.
TEST_F(DMRG_Selection, WhileNobodyWatchesTheHighlightIsDrawnWithThePageForALook) {
    ShowDiscarded(MergeAndShow(1));
    AVPageView view = UI_Docs::GetPageView(UI_Docs::GetActive());
    // An ASSERT that fails returns from the test at once, so the switch is set back by a
    // destructor. Otherwise the tests that follow in the same process would run with drawing held
    // back.
    struct Watched {
        ~Watched() { UI_Docs::SetDrawOnlyWhenLooked(false); }
    } watchedAgain;
    UI_Docs::SetDrawOnlyWhenLooked(true);
    EXPECT_FALSE(XCHG_AVWindowIsVisible(XCHG_AVDocGetAVWindow(UI_Docs::GetActive())));
    ASSERT_FALSE(UI_Docs::IsInvalid(view));
    // The count is taken before the drag, so the checks below can tell that the selection drew no
    // page and the look drew exactly one.
    const int pageDraws = UI_Docs::GetDrawCount(view);
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    ASSERT_EQ(std::vector<int>{5}, Drawn(*plugin));
    EXPECT_TRUE(UI_Docs::IsInvalid(view)) << "the highlight waits for a look";
    EXPECT_EQ(pageDraws, UI_Docs::GetDrawCount(view));
    // Counting reads thousands of pixels, yet the draw count below rises by one: the first read
    // draws the waiting page and the later ones find it valid.
    EXPECT_GT(PixelsOf(kYellow, kBoxOfB), 100) << "looked at: the page and its highlight";
    EXPECT_EQ(pageDraws + 1, UI_Docs::GetDrawCount(view));
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kAddMenu));
    EXPECT_EQ(std::vector<int>{0}, Drawn(*plugin)) << "moved and still selected";
    EXPECT_GT(PixelsOf(kYellow, kBoxOfB), 100) << "the highlight drawn again for the next look";
    // Set back here as well as by the guard, because the next check needs the watched state while
    // the test is still running.
    UI_Docs::SetDrawOnlyWhenLooked(false);
    EXPECT_TRUE(XCHG_AVWindowIsVisible(XCHG_AVDocGetAVWindow(UI_Docs::GetActive())));
}

TEST_F(DMRG_Selection, TheHighlightTakesTheChosenColourAndACancelledPickerKeepsIt) {
    constexpr char kColorMenu[] = "VORN_Merge:VORN:DMRG_MergeColorMenu";
    ShowDiscarded(MergeAndShow(1));
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    UI_Script::Push("color", "0,0,255");
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kColorMenu));
    // The script answers in bytes from 0 to 255, while the plug-in keeps 16-bit components: full
    // blue, 255, arrives as 65535, which is 255 * 257.
    EXPECT_EQ(65535, plugin->GetHighlightColor().blue);
    EXPECT_EQ(0, plugin->GetHighlightColor().red);
    UI_Docs::DrawInvalid();
    EXPECT_GT(PixelsOf(0x0000FF, kBoxOfB), 100) << "drawn again in blue";
    EXPECT_EQ(0, PixelsOf(kYellow, kBoxOfB));
    // Choosing a colour puts a new item in the place of the old one under the same name. A count
    // of 2 would mean that the old one had stayed in the menu.
    EXPECT_EQ(1u, UI_Menus::CountItemsNamed(kColorMenu)) << "the item was replaced, not added";
    UI_Script::Push("color", "cancel");
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kColorMenu));
    EXPECT_EQ(65535, plugin->GetHighlightColor().blue) << "a cancelled picker keeps the colour";
    // The two answers pushed above were for the first two openings, so this one runs with no
    // colour answer of its own. Only the item's being carried out is checked.
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kColorMenu)) << "the new item works as the old one";
}

TEST_F(DMRG_Selection, AClickSelectsTheFirstObjectAndShiftExtends) {
    ShowDiscarded(MergeAndShow(1));
    // This is the middle of B's box: (140 + 200) / 2 = 170 and (40 + 100) / 2 = 70.
    ASSERT_TRUE(ClickPage(170, 70));
    ASSERT_EQ(1, plugin->GetSelection().Size()) << "overlapping objects: only the first";
    ASSERT_TRUE(ClickPage(60, 50, AV_SHIFT));
    EXPECT_EQ(2, plugin->GetSelection().Size()) << "Shift adds";
    // The same point as the Shift click before it, so the fall from 2 to 1 comes from the missing
    // key and not from another object being hit.
    ASSERT_TRUE(ClickPage(60, 50));
    EXPECT_EQ(1, plugin->GetSelection().Size()) << "without Shift the selection is replaced";
    EXPECT_FALSE(UI_Menus::IsEnabled(kAddMenu) && UI_Menus::IsEnabled(kDiscardMenu) &&
                 UI_Menus::IsMarked(kAddMenu) && UI_Menus::IsMarked(kDiscardMenu));
}

// Pages larger than the host's fixed-point page coordinates reach (32,767
// points): the tool takes clicks and boxes to page space in reals, so that
// the far part of the page is selected where it is.
TEST_F(DMRG_Selection, ClicksAndBoxesReachObjectsPastFixedPointOnLargePages) {
    struct Case {
        const char* a;
        const char* b;
        double box[4];    // around an object of version A only
        double point[2];  // on it
        size_t objects;   // selected by the box
    };
    // The first point is the middle of its box: (44900 + 47100) / 2 = 46000 and (50 + 450) / 2 =
    // 250. In the first case it is x that passes 32,767, in the second it is y, so both axes are
    // covered.
    const Case cases[] = {
        // A green box at x = 45,000 on a page 50,000 points wide, which B deleted.
        {"wide_page_a.pdf", "wide_page_b.pdf", {44900, 50, 47100, 450}, {46000, 250}, 1},
        // A line of three words near the top of a page 40,000 points tall, which B moved up 30 points.
        {"tall_page_a.pdf", "tall_page_b.pdf", {90, 39785, 500, 39835}, {112, 39810}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a);
        // Version A takes the place of s.pdf here, which MergeAndShow gives to version B. The
        // layer that ShowDiscarded turns on by the name of s.pdf is therefore the one for A's
        // objects.
        MergeCopies(c.a, "s.pdf", c.b, "t.pdf");
        AVDoc merged = ShowDiscarded(UI_Docs::GetActive());
        std::string error;
        // With Output hidden, what the box finds is expected to be discarded objects alone. In the
        // tall case B's copy of the line stands only 30 points higher, close to the upper edge of
        // the box.
        ASSERT_TRUE(UI_Docs::SetLayer(merged, "Output", false, error)) << error;
        ASSERT_TRUE(DragPage(c.box[0], c.box[1], c.box[2], c.box[3]));
        // Round brackets make a vector of c.objects entries that are all 5, such as {5, 5, 5} for
        // the three words; braces would make the two entries 3 and 5. The click below uses braces
        // for a single 5.
        EXPECT_EQ(std::vector<int>(c.objects, 5), Drawn(*plugin)) << "the object of A, discarded";
        ASSERT_TRUE(ClickPage(c.point[0], c.point[1]));
        EXPECT_EQ(std::vector<int>{5}, Drawn(*plugin));
        // Both cases copy their files to the names s.pdf and t.pdf, so the documents of one are
        // closed before the next opens its own.
        for (AVDoc doc : UI_Docs::List()) UI_Docs::Close(doc);
    }
}

TEST_F(DMRG_Selection, TheContextMenuOffersTheObjectsUnderThePointerAndTheMoves) {
    ShowDiscarded(MergeAndShow(1));
    AVPageView view = UI_Docs::GetPageView(UI_Docs::GetActive());
    // Lists what the context menu offers at a page point. The pointer is placed first because the
    // candidates depend on it. The name "none" belongs to no item, so the menu is built and its
    // items are collected without one being carried out.
    auto items = [&](double x, double y) {
        AVDevCoord dx, dy;
        Device(x, y, dx, dy);
        UI_Docs::SetMousePosition(view, dx, dy);
        std::vector<std::string> available;
        UI_Menus::ChooseContextMenuItem("Page", "none", &available);
        return available;
    };
    EXPECT_EQ(std::vector<std::string>{"VORN:DMRG_CMDeselectAll"}, items(295, 195)) << "nothing there, nothing selected";
    const std::vector<std::string> overBox = items(170, 70);
    ASSERT_FALSE(overBox.empty());
    // A search backwards from position 0 can match only at the start, so the answer 0 means that
    // the first item begins with this name. The candidates carry a number after it, as in the #1
    // chosen below.
    EXPECT_EQ(0u, overBox.front().rfind("VORN:DMRG_CMSelectObject", 0));
    EXPECT_EQ("VORN:DMRG_CMDeselectAll", overBox.back());
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "VORN:DMRG_CMSelectObject#1"));
    ASSERT_EQ(std::vector<int>{5}, Drawn(*plugin)) << "the candidate of B";
    const std::vector<std::string> withSelection = items(170, 70);
    // The selected object is on a discarded layer, so the menu offers the move to Output and
    // leaves out the move to where it already is.
    EXPECT_NE(std::find(withSelection.begin(), withSelection.end(), "VORN:DMRG_CMAdd"), withSelection.end());
    EXPECT_EQ(std::find(withSelection.begin(), withSelection.end(), "VORN:DMRG_CMDiscard"), withSelection.end());
    ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::ChooseContextMenuItem("Page", "VORN:DMRG_CMAdd"));
    EXPECT_EQ(std::vector<int>{0}, Drawn(*plugin)) << "moved and still selected";
}

TEST_F(DMRG_Selection, TwentySixMovesLeaveTwentyFiveUndosAndAMoveAfterUndoDropsRedo) {
    ShowDiscarded(MergeAndShow(1));
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    // The && binds before the ?:, so even steps move to Output and odd ones to Discarded, as long
    // as something is selected. Each step thus changes the layer: step 0 ends on Output and step
    // 25, the last, on Discarded.
    for (int i = 0; i < 26; ++i) plugin->GetSelection().Size() && i % 2 == 0 ? plugin->MoveToOutput() : plugin->MoveToDiscarded();
    int undos = 0;
    // The limit of 30 ends the loop if undo never becomes unavailable, so such a failure shows as
    // a wrong count and not as a hang.
    while (UI_Menus::IsEnabled(kUndoMenu) && undos < 30) {
        ASSERT_EQ(UI_Menus::Result::Done, UI_Menus::Execute(kUndoMenu));
        ++undos;
    }
    // The history reaches back 25 moves. After 26 moves the first can no longer be undone: 26 - 25
    // leaves one move in effect, which put the box on Output, hence the 0 below.
    EXPECT_EQ(25, undos);
    EXPECT_EQ(std::vector<int>{0}, Drawn(*plugin)) << "the state after the first move";
    ASSERT_TRUE(UI_Menus::IsEnabled(kRedoMenu));
    // The box is on Output at this point, so this is a real change and is recorded. The 25 undone
    // moves that could still be redone give way to it.
    plugin->MoveToDiscarded();
    EXPECT_FALSE(UI_Menus::IsEnabled(kRedoMenu)) << "a move after an undo drops the redo tail";
}

// A document keeps every object made in it until it closes. A move makes
// the page's new content with its graphics state dictionaries, the
// membership dictionaries that the page lacked, and the undo history's
// copies of the page's properties and graphics states (for the base
// snapshot and after the move): nothing more, such as copies of the
// memberships it made, taken as coming from another document.
TEST_F(DMRG_Selection, AMoveMakesOnlyItsContentMembershipsAndUndoCopies) {
    AVDoc merged = ShowDiscarded(MergeAndShow(1));
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    CPDF_Doc doc;
    // The wrapper works on the document that the host has open, so objects the plug-in makes and
    // those the test makes take their numbers from one sequence.
    CPDF_PDFL_WrapPDDoc(doc, XCHG_AVDocGetPDDoc(merged));
    // The number the next new object gets counts the objects made since.
    auto next = [&doc] { return doc.NewDict(0, true).GetObjectID().GetNumber(); };
    // The page's resources of the category numbered above the mark.
    auto madeAfter = [&doc](const char* category, int mark) {
        int n = 0;
        GLOB_Object dict;
        if (!doc.GetPage(1).GetResources().GetObject().Lookup(category, dict)) return n;
        GLOB_KeyValueList entries;
        dict.GetKeyValues(entries, true);
        for (const auto& entry : entries) n += entry.second.GetObjectID().GetNumber() > mark;
        return n;
    };
    const int start = next();
    plugin->MoveToOutput();
    // Reading the number makes an object too, and the 1 takes off the one made by the second
    // reading. If start is 100 and the move makes 101 to 110, the next reading gives 111, and 111
    // - 100 - 1 = 10.
    const int made = next() - start - 1;
    ASSERT_EQ(std::vector<int>{0}, Drawn(*plugin));
    const int memberships = madeAfter("Properties", start);
    // Without this check the sum below could also hold for a move that made no membership at all.
    EXPECT_GT(memberships, 0);
    // The 1 is the page's new content. The 2 * 2 is the undo history's share: a copy of the
    // properties and one of the graphics states, for the base snapshot and again for the state
    // after the move. With 2 memberships and 1 graphics state the sum is 1 + 2 + 1 + 4 = 8.
    EXPECT_EQ(made, 1 + memberships + madeAfter("ExtGState", start) + 2 * 2);
}

TEST_F(DMRG_Selection, UndoAndRedoThatTheHostShowsDisabledDoNothing) {
    ShowDiscarded(MergeAndShow(1));
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    plugin->MoveToOutput();
    ASSERT_TRUE(plugin->CanUndo());
    const std::size_t cursor = plugin->GetUndoHistory().GetCursor();
    // Another tool in front disables both.
    XCHG_AVAppSetActiveTool(UI_Tools::GetDefault(), 1);
    ASSERT_FALSE(plugin->CanUndo());
    // Called directly and not through the menu, so the method itself has to refuse; a greyed item
    // would not stop this call. An unmoved cursor shows that no step was taken.
    plugin->Undo();
    EXPECT_EQ(cursor, plugin->GetUndoHistory().GetCursor());
    // So does another page: the history belongs to page 2.
    ASSERT_TRUE(UI_Tools::Activate("VORN:DMRG_Merge", false));
    // The merge tool is active again by now, so the page turn is the only reason left for undo to
    // be refused.
    ASSERT_TRUE(UI_Docs::GoToPage(UI_Docs::GetPageView(UI_Docs::GetActive()), 0));
    ASSERT_FALSE(plugin->CanUndo());
    plugin->Undo();
    plugin->Redo();
    EXPECT_EQ(cursor, plugin->GetUndoHistory().GetCursor()) << "nothing undone on a page that is not shown";
}

TEST_F(DMRG_Selection, RepeatedMergesRegisterEveryProcedureOnce) {
    MergeAndShow(0);
    const NSelector selectors[] = {AVPageViewDidChangeNSEL, AVAppFrontDocDidChangeNSEL, AVDocWillCloseNSEL,
                                   AVPageViewWillDestroyNSEL, AVPageViewAnnotDidPerformOpNSEL, PDDocOCChangedNSEL};
    for (NSelector s : selectors) EXPECT_EQ(1u, UI_App::CountNotifications(s)) << s;
    // The tool is already at work from the first merge, so these calls would add a second and
    // third registration if the plug-in did not keep track of them.
    plugin->DoMerge();
    plugin->DoMerge();
    for (NSelector s : selectors) EXPECT_EQ(1u, UI_App::CountNotifications(s)) << s;
    // One callback for each of two message classes makes 2, and 2 / 2 = 1. A whole second set
    // would make 4 / 2 = 2.
    EXPECT_EQ(1, plugin->GetMergeTool().GetCallbackCount() / 2) << "one callback per message class";
    // Putting the tool away has to take back everything it registered, the drawing procedure
    // included, or the host would go on calling the plug-in while another tool is in use.
    XCHG_AVAppSetActiveTool(UI_Tools::GetDefault(), 1);
    for (NSelector s : selectors) EXPECT_EQ(0u, UI_App::CountNotifications(s)) << s;
    EXPECT_FALSE(plugin->IsDrawProcRegistered());
}

// A script's command to go to the page shown (as each page of a --keep
// run gives it before every move) keeps the work on that page: its display
// list is not made again and its moves can still be undone.
TEST_F(DMRG_Selection, GoingToThePageShownKeepsItsDisplayListAndHistory) {
    AVDoc merged = ShowDiscarded(MergeAndShow(1));
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    ASSERT_EQ(1, plugin->GetSelection().Size());
    plugin->MoveToOutput();
    ASSERT_TRUE(plugin->CanUndo());
    const PDPage listed = plugin->GetListedPage();
    ASSERT_NE(0u, listed);
    // Index 1 is the page already on show, so the command changes nothing and must not be treated
    // as a page turn, which would empty the state.
    ASSERT_TRUE(UI_Docs::GoToPage(UI_Docs::GetPageView(merged), 1));
    EXPECT_TRUE(plugin->CanUndo());
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    EXPECT_EQ(listed, plugin->GetListedPage()) << "the display list was made again";
    EXPECT_EQ(std::vector<int>{0}, Drawn(*plugin)) << "the box, on Output since the move";
}

TEST_F(DMRG_Selection, TurningThePageOrClosingTheDocumentEmptiesTheState) {
    AVDoc merged = ShowDiscarded(MergeAndShow(1));
    ASSERT_TRUE(DragPage(kBoxOfB[0], kBoxOfB[1], kBoxOfB[2], kBoxOfB[3]));
    ASSERT_EQ(1, plugin->GetSelection().Size());
    ASSERT_TRUE(UI_Docs::GoToPage(UI_Docs::GetPageView(merged), 0));
    // A move with the selection of another page does nothing to this page.
    const std::size_t cursor = plugin->GetUndoHistory().GetCursor();
    // The cursor was read after the page turn, so whatever the turn did to the history is already
    // in it, and an equal value means that this call recorded nothing.
    plugin->MoveToOutput();
    EXPECT_EQ(cursor, plugin->GetUndoHistory().GetCursor());
    // The click makes the tool list the page now shown. The checks below compare the two pages,
    // since a list left from page 2 would select objects that are not here.
    ASSERT_TRUE(ClickPage(60, 50));
    EXPECT_NE(0u, plugin->GetShownPage());
    EXPECT_EQ(plugin->GetListedPage(), plugin->GetShownPage()) << "the new page's display list";
    UI_Docs::Close(merged);
    // Once the document is closed its page and object ids mean nothing, so both the listed page
    // and the selection have to be empty.
    EXPECT_EQ(0u, plugin->GetListedPage());
    EXPECT_EQ(0, plugin->GetSelection().Size());
}

// ---- the highlight's pixel classes -------------------------------------------------

TEST(DMRG_PixelClasses, ThreeClassesByTheRedByte) {
    // The red bytes are 0, 127, 128, 254, 255 and 255, so the classes change at 128 and at 255.
    // The fifth pixel has no green and full blue and still falls in class 2 with white: the other
    // two bytes do not count.
    DMRG_PixelToDrawTypeIndex index(3);
    const std::uint32_t pixels[] = {0x000000, 127u << 16, 128u << 16, 254u << 16, 255u << 16 | 0xFF, 0xFFFFFF};
    std::uint8_t classes[6] = {};
    index.MapPixels(pixels, 6, classes);
    EXPECT_EQ((std::vector<int>{0, 0, 1, 1, 2, 2}), std::vector<int>(classes, classes + 6));
    EXPECT_EQ(2, index.GetBackgroundClass());
    // Each gray is the middle of its half of the range: (0 + 0.5) / 2 = 0.25 and (0.5 + 1) / 2 =
    // 0.75. The last class is the background.
    EXPECT_DOUBLE_EQ(0.25, index.GetClassGray(0));
    EXPECT_DOUBLE_EQ(0.75, index.GetClassGray(1));
}

// ---- Create Merge Output ---------------------------------------------------------------

class DMRG_Output : public DMRG_Work {};

TEST_F(DMRG_Output, MessagesAreSummedUpAndWrittenOneALine) {
    EXPECT_EQ("1 error, 2 warnings", DMRG_OutputErrorDialog::Summary(1, 2));
    EXPECT_EQ("2 errors", DMRG_OutputErrorDialog::Summary(2, 0));
    EXPECT_EQ("1 warning", DMRG_OutputErrorDialog::Summary(0, 1));
    EXPECT_EQ("", DMRG_OutputErrorDialog::Summary(0, 0));
    // The fields are the severity, the code, the arguments and a page index from 0. The page
    // printed comes from the index, 2 + 1 = 3, and not from the first argument; a message further
    // down has "0" there and still prints page 1.
    MNTF_UserMessage created{2, 1566034, {L"3", L"1"}, 2};
    EXPECT_EQ(" page 3 : 1 new trap was created.", DMRG_OutputErrorDialog::FormatMessage(created));
    MNTF_UserMessage removed{1, 1566031, {L"1", L"4"}, 0};
    EXPECT_EQ(" page 1 : 4 traps are no longer valid and were removed.", DMRG_OutputErrorDialog::FormatMessage(removed));
    MNTF_UserMessage screen{2, 1566035, {L"1", L"/path/of/a/screen"}, 0};
    EXPECT_EQ(" page 1 : '/path/of/a/screen' used as Grainex page default Screen.",
              DMRG_OutputErrorDialog::FormatMessage(screen));
    // The messages of the output pass that the list names too.
    MNTF_UserMessage notRebuilt{1, MNTF_kTrapsNotRebuilt, {L"0", L"2"}, 0};
    EXPECT_EQ(" page 1 : 2 traps could not be rebuilt and were output as merged.",
              DMRG_OutputErrorDialog::FormatMessage(notRebuilt));
    MNTF_UserMessage noNewTraps{1, MNTF_kNewBordersNotTrapped, {L"1"}, 1};
    EXPECT_EQ(" page 2 : New borders were not trapped.", DMRG_OutputErrorDialog::FormatMessage(noNewTraps));
    MNTF_UserMessage refused{1, MNTF_kPageNotTrapped, {L"1", L"DeviceRGB colours"}, 1};
    EXPECT_EQ(" page 2 : The page was not trapped (DeviceRGB colours); its content and traps were output as shown.",
              DMRG_OutputErrorDialog::FormatMessage(refused));
    // A code with no text of its own still gives a line with its number, so no message is lost
    // from the list.
    MNTF_UserMessage other{0, 1566099, {}, 0};
    EXPECT_EQ(" page 1 : Unknown error code 1566099", DMRG_OutputErrorDialog::FormatMessage(other));
    EXPECT_EQ("I  page 3 : 1 new trap was created.\r\nE  page 1 : Unknown error code 1566099\r\n",
              DMRG_OutputErrorDialog::MessageList({created, other}));
}

// The messages dialog as it stands after each change of its bounds and when
// Close is pressed: where its items are, the icon it shows, its list and
// how the list answers the mouse and typing.
class ProbedMessagesDialog : public DMRG_OutputErrorDialog {
public:
    struct Seen {
        ADMRect local{};
        std::map<ASInt32, ADMRect> items;
        ASInt32 picture = 0;
        std::string summary, list, listType;
        ASInt32 minWidth = 0, minHeight = 0;
        // Both start as the opposite of what the test expects, so a snapshot in which they were
        // never set fails.
        bool typingTaken = true, clickTaken = false;
    };
    std::vector<Seen> seen;

    // After a change of bounds the base class lays the items out first, and only then is the new
    // layout worth recording. For other notifications, such as the press of Close, the look comes
    // first, before the base class can act on them and end the dialog.
    void Notify(ADMNotifierRef notifier) override {
        const bool resized = sADMNotifier->IsNotifierType(notifier, kADMBoundsChangedNotifier);
        if (!resized) Look();
        DMRG_OutputErrorDialog::Notify(notifier);
        if (resized) Look();
    }

private:
    void Look() {
        Seen s;
        sADMDialog->GetLocalRect(GetDialogRef(), &s.local);
        // An item that the dialog lacks is left out of the map; the test reads it with at(), which
        // then throws and fails the test.
        for (ASInt32 id : {kIcon, kSummary, kList, kClose, kADMSizeGripItemID})
            if (ADMItemRef item = GetItem(id)) sADMItem->GetBoundsRect(item, &s.items[id]);
        s.picture = UI_ADM::GetItemPictureID(GetItem(kIcon));
        s.summary = GetItemText(kSummary);
        s.list = GetItemText(kList);
        s.listType = sADMItem->GetItemType(GetItem(kList));
        s.minWidth = sADMDialog->GetMinWidth(GetDialogRef());
        s.minHeight = sADMDialog->GetMinHeight(GetDialogRef());
        // The list is sent one typed key and one mouse press, and each answer tells whether the
        // action was let through.
        s.typingTaken = UI_ADM::TrackItem(GetItem(kList), kADMTextTypedAction);
        s.clickTaken = UI_ADM::TrackItem(GetItem(kList), kADMButtonDownAction);
        seen.push_back(s);
    }
};

TEST_F(DMRG_Output, TheMessagesDialogShowsTheWorstSeverityIsLaidOutWhenResizedAndTakesNoTyping) {
    // Severity 0 is an error, 1 a warning and 2 information, so the lowest number decides the
    // icon: {2, 1} shows the warning's. Information is not counted in the summary, which is why
    // {2, 2} gives an empty one.
    struct Case {
        std::vector<int> severities;
        ASInt32 icon;
        const char* summary;
    } cases[] = {{{1, 0, 1, 2}, 1320, "1 error, 2 warnings"}, {{2, 1}, 1321, "1 warning"}, {{2, 2}, 1322, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.icon);
        MNTF_UserMessages messages;
        for (int severity : c.severities) messages.Report(__FILE__, __LINE__, severity, 1566034, {L"0", L"1"});
        ProbedMessagesDialog dialog;
        // Run does not return until the dialog is closed, so all its steps are queued beforehand
        // and are taken in this order. The last presses Close, without which the dialog would not
        // end.
        UI_Script::Push("dialog", "1300 set 1303=typed over");
        UI_Script::Push("dialog", "1300 size 900,400");
        UI_Script::Push("dialog", "1300 size 100,100");
        UI_Script::Push("dialog", "1300 press 1304");
        dialog.Run(messages);
        ASSERT_GE(dialog.seen.size(), 3u);
        for (const auto& s : dialog.seen) {
            EXPECT_EQ(c.icon, s.picture);
            EXPECT_EQ(c.summary, s.summary);
            EXPECT_EQ(kADMTextEditMultiLineReadOnlyType, s.listType);
            EXPECT_FALSE(s.typingTaken) << "typing into the list is swallowed";
            EXPECT_TRUE(s.clickTaken) << "the mouse works as usual";
            EXPECT_EQ(250, s.minWidth);
            EXPECT_EQ(200, s.minHeight);
            // Every size lays the items out the same way.
            const ASInt32 w = s.local.right, h = s.local.bottom;
            const ADMRect icon = s.items.at(1301), summary = s.items.at(1302), list = s.items.at(1303),
                          close = s.items.at(1304), grip = s.items.at(kADMSizeGripItemID);
            const ASInt32 iconW = icon.right - icon.left, iconH = icon.bottom - icon.top;
            EXPECT_EQ(5, icon.left);
            EXPECT_EQ(5, icon.top);
            // A margin of 5 before the icon and a gap of 5 after it: with an icon 32 wide the
            // summary starts at 42.
            EXPECT_EQ(iconW + 10, summary.left);
            EXPECT_EQ(w - 5, summary.right);
            // Centres the summary on the icon's height. With an icon 32 high and a summary 16 high
            // the top is 16 - 8 + 5 = 13.
            EXPECT_EQ(iconH / 2 - (summary.bottom - summary.top) / 2 + 5, summary.top);
            EXPECT_EQ(h - 5, close.bottom);
            // The two sides cannot be equal when the space left over is odd. A button 81 wide in a
            // width of 700 runs from 309 to 390, and 309 + 390 = 699 is one off.
            EXPECT_LE(std::abs((close.left + close.right) - w), 1) << "Close is centred";
            EXPECT_EQ(iconH + 10, list.top);
            EXPECT_EQ(5, list.left);
            EXPECT_EQ(w - 5, list.right);
            // Room for the button, the margin of 5 below it and a gap of 5 above it. At a height
            // of 300 with a button 20 high, the list ends at 270 and the button starts at 275.
            EXPECT_EQ(h - (close.bottom - close.top) - 10, list.bottom);
            EXPECT_EQ(w, grip.right);
            EXPECT_EQ(h, grip.bottom);
        }
        // Opened at 700 x 300, then 900 x 400, then no smaller than 250 x 200.
        std::vector<std::pair<ASInt32, ASInt32>> sizes;
        for (const auto& s : dialog.seen) sizes.emplace_back(s.local.right, s.local.bottom);
        EXPECT_EQ(std::make_pair(700, 300), sizes.front());
        EXPECT_NE(sizes.end(), std::find(sizes.begin(), sizes.end(), std::make_pair(900, 400)));
        // The last step asked for 100 x 100, so the size at the end shows that the minimum held.
        EXPECT_EQ(std::make_pair(250, 200), sizes.back());
        EXPECT_NE(std::string::npos, dialog.seen.back().list.find("I  page 1 : 1 new trap was created.\r\n"));
        EXPECT_TRUE(Shown("dialog", "1300 set 1303=typed over")) << "the step was tried";
        EXPECT_TRUE(Shown("dialog", "1300 sized 900 x 400")) << "the new layout is shown";
        // The next case searches the transcript for the same steps, and must not find those of
        // this one.
        UI_Transcript::Clear();
    }
}

TEST_F(DMRG_Output, AFileDestinationIsWrittenAsPdf13WithoutLayersOrNotesAndOpened) {
    for (bool retrap : {false, true}) {
        SCOPED_TRACE(retrap);
        UI_Docs::CloseAll();
        MergeAndShow(0);
        // Counted after the merge, so that the documents it opened are not taken for the output.
        const size_t before = UI_Docs::List().size();
        const std::string path = Folder() + (retrap ? "/out_retrap.pdf" : "/out_shown.pdf");
        ASSERT_EQ(UI_Menus::Result::Done, Output(path, retrap));
        const std::string bytes = DMRG_ReadFile(path);
        EXPECT_EQ(0u, bytes.rfind("%PDF-1.3", 0));
        // The layers of a PDF hang on this key of the catalog. A plain search of the bytes is
        // enough, since PDF 1.3 has no object streams that could hold the catalog in compressed
        // form.
        EXPECT_EQ(std::string::npos, bytes.find("OCProperties"));
        EXPECT_EQ(std::string::npos, bytes.find("Lumerant"));
        EXPECT_EQ(before + 1, UI_Docs::List().size()) << "the output is opened";
        EXPECT_EQ(path, UI_Docs::GetPath(UI_Docs::GetActive()));
        EXPECT_FALSE(Shown("box", "not made")) << "no failure";
    }
}

TEST_F(DMRG_Output, ACancelledRunLeavesAnExistingDestinationAsItWas) {
    MergeAndShow(0);
    const std::string path = Copy("pages_a.pdf", "existing.pdf", "out");
    const std::string before = DMRG_ReadFile(path);
    const size_t documents = UI_Docs::List().size();
    // Ctrl-C during the run, with the host's ticks moving with the clock of
    // the operations so that the progress dialog comes up and takes it.
    struct Moving {
        // Each reading of the clock moves both times on by 100 ms, so ten readings make a second.
        // The operation's clock and the host's ticks stay in step without the test having to act
        // during the run.
        static int64_t Read() {
            WIN32_AdvanceTickCount(100);
            return DMRG_TestClock::Now() += 100;
        }
    };
    GNRC_Clock::Source previous = GNRC_Clock::SetSource(&Moving::Read);
    UI_Script::Push("dialog", "1200 press 1202");
    UI_Script::Push("file", path);
    UI_Script::Push("dialog", "1200 press 1207");
    UI_Script::Push("dialog", "1300 press 1304");
    // The request is made before the command starts and waits until the progress dialog is up to
    // take it.
    UI_App::RequestCancel();
    UI_Menus::Execute(kOutputMenu);
    // Set back before the ASSERT below, which would leave the function on failure.
    GNRC_Clock::SetSource(previous);
    ASSERT_TRUE(Shown("dialog", "2000 press 2000")) << "the run was cancelled";
    // Comparing inside EXPECT_TRUE keeps a failure from printing both files in full.
    EXPECT_TRUE(before == DMRG_ReadFile(path)) << "the file is untouched";
    EXPECT_EQ(documents, UI_Docs::List().size()) << "nothing is opened";
    EXPECT_TRUE(Shown("box", "The merge output was not made"));
}

// A run that ends in an error (the merged page's content cannot be
// decoded) writes no destination file: an existing one stays as it was, a
// new one is not made.
TEST_F(DMRG_Output, ARunThatEndsInAnErrorWritesNoDestinationFile) {
    AVDoc merged = MergeAndShow(0);
    {
        CPDF_Doc doc;
        CPDF_PDFL_OpenPDDoc(doc, XCHG_AVDocGetPDDoc(merged));
        GLOB_Object dict = doc.NewDict(1, false);
        // The stream is said to be Flate data but holds plain text, so decoding it fails when the
        // output reads the page.
        dict.PutName("Filter", "FlateDecode");
        doc.GetPage(0).GetObject().PutKey("Contents",
                                          doc.NewStream(GLOB_StreamData(std::string("no Flate data")), dict));
    }
    const std::string existing = Copy("pages_a.pdf", "existing.pdf", "out");
    const std::string before = DMRG_ReadFile(existing);
    const std::string fresh = Folder() + "/out/fresh.pdf";
    const size_t documents = UI_Docs::List().size();
    for (const std::string& path : {existing, fresh}) {
        SCOPED_TRACE(path);
        // Both runs fail with the same text, so the box of the first must not count for the
        // second.
        UI_Transcript::Clear();
        UI_Docs::Activate(merged);
        // The result is not looked at: the box, the open documents and the files decide.
        Output(path, true);
        EXPECT_TRUE(Shown("box", "unexpected error")) << "the failure is shown";
        EXPECT_EQ(documents, UI_Docs::List().size()) << "nothing is opened";
    }
    EXPECT_TRUE(before == DMRG_ReadFile(existing)) << "the existing file is untouched";
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "no new file";
}

TEST_F(DMRG_Output, AnExistingFileThatIsNoPdfIsReplacedOnlyWhenTheUserSaysSo) {
    MergeAndShow(0);
    const std::string path = Folder() + "/notes.pdf";
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before the command looks at it.
    std::ofstream(path) << "not a PDF";
    UI_Script::Push("dialog", "1200 press 1202");
    UI_Script::Push("file", path);
    UI_Script::Push("dialog", "1200 press 1207");
    UI_Script::Push("box", "no");
    // A no leads back to the output dialog and not out of the command, so one more step is needed
    // to leave it.
    UI_Script::Push("dialog", "1200 press 1208");
    UI_Menus::Execute(kOutputMenu);
    EXPECT_EQ("not a PDF", DMRG_ReadFile(path)) << "refused: kept";
    EXPECT_TRUE(Shown("box", "exists but cannot be opened"));
    UI_Script::Push("dialog", "1200 press 1202");
    UI_Script::Push("file", path);
    UI_Script::Push("dialog", "1200 press 1207");
    UI_Script::Push("box", "yes");
    // After the yes the run goes through and ends with the messages dialog, which has to be
    // closed.
    UI_Script::Push("dialog", "1300 press 1304");
    UI_Menus::Execute(kOutputMenu);
    EXPECT_EQ(0u, DMRG_ReadFile(path).rfind("%PDF-1.3", 0)) << "replaced after a yes";
}

TEST_F(DMRG_Output, TheMergedDocumentItselfIsRefused) {
    AVDoc merged = MergeAndShow(0);
    const std::string path = Folder() + "/merged.pdf";
    std::string error;
    // Saving gives the merged document this path, so the destination chosen below is the file of
    // the document being output.
    ASSERT_TRUE(UI_Docs::SaveAs(merged, path, error)) << error;
    const std::string before = DMRG_ReadFile(path);
    UI_Script::Push("dialog", "1200 press 1202");
    UI_Script::Push("file", path);
    UI_Script::Push("dialog", "1200 press 1207");
    // The refusal returns to the output dialog, which this step leaves. No step for the messages
    // dialog is queued, since no run takes place.
    UI_Script::Push("dialog", "1200 press 1208");
    UI_Menus::Execute(kOutputMenu);
    EXPECT_TRUE(Shown("box", "cannot save over the currently active pdf"));
    EXPECT_TRUE(before == DMRG_ReadFile(path)) << "refused: nothing is written";
}

}  // namespace
