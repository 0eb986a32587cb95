// The merge state: what the plug-in keeps of the merged document that the
// merge tool works on (the display list of the page shown, the selection and
// its highlight), how it follows the host (notifications and the page-view
// drawing procedure), and how a click, a dragged box or a context-menu
// choice becomes a selection.
#include "ADMC/ADMC_Utils.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DMRG/DMRG_LayerSet.h"
#include "DMRG/DMRG_Plugin.h"
#include "DMRG/DMRG_Render.h"
#include "GLIB/GLIB_Callback.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_HostTables.h"

namespace {

// The notifications that the merge state follows, in the order of the
// stored procedures.
const NSelector kNotifications[5] = {AVPageViewDidChangeNSEL, AVAppFrontDocDidChangeNSEL, AVDocWillCloseNSEL,
                                     AVPageViewWillDestroyNSEL, AVPageViewAnnotDidPerformOpNSEL};

// The layer-state notification: registered without data, the plug-in is
// reached through its getter.
void DMRG_LayerStatesProc(PDDoc, ASBool wholeDocument, void*) {
    DMRG_GetPlugin()->FilterSelectionByLayers(wholeDocument);
}

// This and the four procedures below share one shape: data is the plug-in that StartMergeState
// passed at registration, and the two strings tell the guard which class and notification it is
// running for.
void PageViewDidChangeProc(AVPageView view, ASInt16 how, void* data) {
    XCHG_Guard("DMRG_Plugin", "Notification_AVPageViewDidChange",
               [&] { static_cast<DMRG_Plugin*>(data)->PageViewDidChange(view, how); });
}
void FrontDocDidChangeProc(AVDoc doc, void* data) {
    XCHG_Guard("DMRG_Plugin", "Notification_AVAppFrontDocDidChange",
               [&] { static_cast<DMRG_Plugin*>(data)->FrontDocDidChange(doc); });
}
void DocWillCloseProc(AVDoc doc, void* data) {
    XCHG_Guard("DMRG_Plugin", "Notification_AVDocWillClose",
               [&] { static_cast<DMRG_Plugin*>(data)->DocWillClose(doc); });
}
void PageViewWillDestroyProc(AVPageView view, void* data) {
    XCHG_Guard("DMRG_Plugin", "Notification_AVPageViewWillDestroy",
               [&] { static_cast<DMRG_Plugin*>(data)->PageViewWillDestroy(view); });
}
void AnnotDidPerformOpProc(AVPageView, PDAnnot, ASInt32, void* data) {
    XCHG_Guard("DMRG_Plugin", "Notification_AVPageViewAnnotDidPerformOp",
               [&] { static_cast<DMRG_Plugin*>(data)->PageViewAnnotDidPerformOp(); });
}

// The one procedure here that gets the plug-in as data but has no guard around it: ShowPage
// catches what its drawing throws and takes this procedure out of the host. Without an update
// rectangle there is nothing to draw.
void DrawProc(AVPageView view, const AVDevRect* update, void* data) {
    if (!update) return;
    static_cast<DMRG_Plugin*>(data)->ShowPage(view, *update);
}

// Must keep the order of kNotifications: StartMergeState and EndMergeState pair both arrays with
// m_notifications by index, so a procedure moved here alone would be called with another
// notification's arguments.
void* const kNotificationProcs[5] = {reinterpret_cast<void*>(&PageViewDidChangeProc),
                                     reinterpret_cast<void*>(&FrontDocDidChangeProc),
                                     reinterpret_cast<void*>(&DocWillCloseProc),
                                     reinterpret_cast<void*>(&PageViewWillDestroyProc),
                                     reinterpret_cast<void*>(&AnnotDidPerformOpProc)};

// The wait cursor for the length of a scope; the cursor before it comes back.
class WaitCursor {
public:
    // The cursor is read before the wait cursor replaces it; the other way round the wait cursor
    // would be saved and would stay.
    WaitCursor() : m_saved(XCHG_AVSysGetCursor()) { XCHG_AVSysSetWaitCursor(1, 0); }
    // A copy would put the saved cursor back a second time, perhaps long after the scope ended.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
    ~WaitCursor() {
        // Wait mode ends first and the saved cursor is set after it. Scopes nest, as when
        // OnSelectByPosition reaches EnsureArrangement through HitTest: the inner one puts back
        // what it found, and the outer one the cursor from before the command.
        XCHG_AVSysSetWaitCursor(0, 0);
        XCHG_AVSysSetCursor(m_saved);
    }

private:
    AVCursor m_saved;
};

AVPageView FrontPageView() {
    AVDoc doc = XCHG_AVAppGetActiveDoc();
    return doc ? XCHG_AVDocGetPageView(doc) : 0;
}

// Asked afresh for each selection, since the user can switch layers between two clicks. With no
// front document the layer set is empty.
std::uint16_t VisibleDrawTypes() { return DMRG_LayerSetOfDoc(XCHG_AVAppGetActiveDoc()).GetVisibleDrawTypes(); }

}  // namespace

// The caller's handle is cleared before the host is called, so a second call finds 0 and does
// nothing. The host lets go of the callback before it is destroyed, and plugin must be the same
// data pointer that was given at registration.
void DMRG_UnregisterNotification(ASCallback& callback, NSelector selector, DMRG_Plugin* plugin) {
    if (!callback) return;
    ASCallback proc = callback;
    callback = 0;
    XCHG_AVAppUnregisterNotification(selector, XCHG_GetExtensionID(), proc, plugin);
    PDFL_ASCallbackDestroy(proc);
}

void DMRG_Plugin::StartMergeState(AVDoc started) {
    // A merge while the state is already hooked up (a second merge, or the
    // merge tool chosen again) keeps the registrations it has: nothing is
    // registered twice.
    if (!GetMergeTool().IsRegistered(this)) {
        m_mergeTool.GLIB_MessageDispatcher::Register(GLIB_NewCallback(this, &DMRG_Plugin::OnSelectByPosition));
        m_mergeTool.GLIB_MessageDispatcher::Register(GLIB_NewCallback(this, &DMRG_Plugin::OnContextMenuAction));
    }
    // Creation and registration are tracked apart, by handle and by flag, so that EndMergeState
    // can undo each one only if it was done.
    if (!m_layerStatesProc)
        m_layerStatesProc = PDFL_ASCallbackCreate(XCHG_GetExtensionID(), reinterpret_cast<void*>(&DMRG_LayerStatesProc));
    if (!m_layerStatesRegistered) {
        XCHG_AVAppRegisterNotification(PDDocOCChangedNSEL, XCHG_GetExtensionID(), m_layerStatesProc, nullptr);
        m_layerStatesRegistered = true;
    }
    for (int i = 0; i < 5; ++i) {
        // Each slot is tested by itself, so filled ones are kept and empty ones are still hooked
        // up.
        if (m_notifications[i]) continue;
        m_notifications[i] = PDFL_ASCallbackCreate(XCHG_GetExtensionID(), kNotificationProcs[i]);
        XCHG_AVAppRegisterNotification(kNotifications[i], XCHG_GetExtensionID(), m_notifications[i], this);
    }
    RegisterDrawProc();
    // Draws at once instead of waiting for the host's next redraw. ShowPage returns early when
    // nothing is selected or when the view is not the one the display list was made for.
    if (AVPageView view = started ? XCHG_AVDocGetPageView(started) : 0) {
        AVDevRect aperture{};
        XCHG_AVPageViewGetAperture(view, &aperture);
        ShowPage(view, aperture);
    }
    DMRG_RefreshLayerDisplay(DMRG_FrontPage());
}

void DMRG_Plugin::EndMergeState() {
    // Has to come before ForgetPageView, which drops the view that the picture would be put back
    // into.
    m_pageViewImage.Restore();
    // Out of the merge state the plug-in no longer hears that a view goes
    // (its notifications are unregistered below): the view is forgotten,
    // so that nothing is drawn back into one closed meanwhile.
    m_pageViewImage.ForgetPageView();
    // Unregistering comes before the callback is destroyed below, so the host never holds a dead
    // one. The display list and the selection are not touched by this method; emptying them is the
    // work of ResetMergeState.
    if (m_layerStatesRegistered) {
        m_layerStatesRegistered = false;
        XCHG_AVAppUnregisterNotification(PDDocOCChangedNSEL, XCHG_GetExtensionID(), m_layerStatesProc, nullptr);
    }
    if (m_layerStatesProc) {
        ASCallback proc = m_layerStatesProc;
        m_layerStatesProc = 0;
        PDFL_ASCallbackDestroy(proc);
    }
    UnregisterDrawProc();
    for (int i = 0; i < 5; ++i) DMRG_UnregisterNotification(m_notifications[i], kNotifications[i], this);
    m_mergeTool.GLIB_MessageDispatcher::Unregister(this);
}

void DMRG_Plugin::ResetMergeState() {
    m_displayList = MNTF_DisplayList();
    // A fresh empty list and not a null pointer: ShowPage calls Size() on it without a test.
    m_selection = std::make_shared<MNTF_SelectionList>();
    m_waitingHighlight.reset();
    m_pageViewImage.Restore();
    // Begins the undo history on the list just emptied, so it must follow that assignment; steps
    // kept from the old page would refer to objects that are gone.
    m_undo.Begin(0, m_displayList);
    m_listedPage = 0;
    m_shownPageView = 0;
}

// Makes the display list fit the page in front. The list is kept as long as the page handle stays
// the same, so repeated clicks on one page build it once. It returns false when no page is shown
// or the build fails.
bool DMRG_Plugin::EnsureDisplayList() {
    WaitCursor wait;
    AVDoc doc = XCHG_AVAppGetActiveDoc();
    AVPageView view = doc ? XCHG_AVDocGetPageView(doc) : 0;
    PDPage page = view ? XCHG_AVPageViewGetPage(view) : 0;
    if (!page) return false;
    // Set even when the list is kept, because ShowPage draws only into this view.
    m_shownPageView = view;
    if (page == m_listedPage) return true;
    ResetMergeState();
    // ResetMergeState has just cleared the view and the listed page, so both are set again after
    // it. If the build fails, the reset at the end clears them once more and the next call tries
    // anew.
    m_shownPageView = view;
    m_listedPage = page;
    m_shownPage = page;
    CPDF_Doc merged;
    CPDF_PDFL_WrapPDDoc(merged, XCHG_AVDocGetPDDoc(doc));
    const CPDF_Page listed = merged.GetPage(static_cast<unsigned>(XCHG_AVPageViewGetPageNum(view)));
    // The list of a page in a window nobody sees answers boxes before it
    // makes the outlines of strings (a selection's highlight waits until the
    // page is looked at).
    AVWindow window = XCHG_AVDocGetAVWindow(doc);
    const bool unwatched = window && !XCHG_AVWindowIsVisible(window);
    if (RunOperations(m_factory.CreateDisplayListOp(listed, merged, &m_displayList, unwatched), false) == kSuccess)
        return true;
    ResetMergeState();
    return false;
}

// Arranges the list on first need, for point hits. A failed or incomplete run drops the whole
// state, so that no half-arranged list is left to answer later clicks.
bool DMRG_Plugin::EnsureArrangement() {
    if (m_displayList.IsArranged()) return true;
    WaitCursor wait;
    if (RunOperations(m_factory.CreateArrangeDisplayListOp(m_displayList), false) == kSuccess &&
        m_displayList.IsArranged())
        return true;
    ResetMergeState();
    return false;
}

bool DMRG_Plugin::EnsureOutlinesFor(const GRPH_Rect& box) {
    // The list itself tells whether this box can be answered without outlines; only if not does
    // the longer run follow, after which the list must report itself built.
    if (!m_displayList.BoxNeedsOutlines(box)) return true;
    WaitCursor wait;
    if (RunOperations(m_factory.CreateArrangeDisplayListOp(m_displayList, true), false) == kSuccess &&
        m_displayList.IsBuilt())
        return true;
    ResetMergeState();
    return false;
}

void DMRG_Plugin::HitTest(const GRPH_Point& point, std::vector<int>& ids) {
    ADMC_AutoResourceContextGuard guard;
    // Cleared first, so a failure below reads as nothing hit and not as the caller's old ids.
    ids.clear();
    // The order matters: EnsureDisplayList may replace the list, and it is the new one that has to
    // be arranged.
    if (EnsureDisplayList() && EnsureArrangement()) m_displayList.HitTest(point, VisibleDrawTypes(), ids);
}

void DMRG_Plugin::OnSelectByPosition(DMRG_SelectByPositionMsg* message) {
    RunReported([&] {
        if (!EnsureDisplayList()) return;
        WaitCursor wait;
        // A selectionType of 0 starts a new selection, any other value adds to the old one. It is
        // emptied before the hit test, so a click on an empty spot deselects: ids stays empty and
        // Refresh returns at once.
        if (!message->selectionType) m_selection = std::make_shared<MNTF_SelectionList>();
        m_pageViewImage.Restore();
        std::vector<int> ids;
        if (message->mouseAction == DMRG_SelectByPositionMsg::kPoint) {
            HitTest(GRPH_Point(message->x, message->y), ids);
            // A click takes only the first hit: ids of {12, 7, 3} become {12}.
            if (ids.size() > 1) ids.resize(1);
        } else if (message->mouseAction == DMRG_SelectByPositionMsg::kRegion) {
            const GRPH_Rect box(message->left, message->bottom, message->right, message->top);
            if (!EnsureOutlinesFor(box)) return;
            m_displayList.ObjectsInBox(box, VisibleDrawTypes(), ids);
        } else {
            return;
        }
        Refresh(ids);
    });
}

void DMRG_Plugin::OnContextMenuAction(DMRG_ContextMenuActionMsg* message) {
    RunReported([&] {
        if (!EnsureDisplayList()) return;
        WaitCursor wait;
        // With flag at 0 the selection is emptied before the switch is reached, and that holds for
        // the two move actions as well.
        if (!message->flag || message->action == DMRG_ContextMenuActionMsg::kDeselectAll)
            m_selection = std::make_shared<MNTF_SelectionList>();
        m_pageViewImage.Restore();
        std::vector<int> ids;
        switch (message->action) {
            case DMRG_ContextMenuActionMsg::kSelectObject:
                ids.push_back(message->objectId);
                break;
            case DMRG_ContextMenuActionMsg::kToOutput:
                MoveToOutput();
                break;
            case DMRG_ContextMenuActionMsg::kToDiscarded:
                MoveToDiscarded();
                break;
            case DMRG_ContextMenuActionMsg::kDeselectAll:
                break;
            default:
                return;
        }
        // Only kSelectObject has put an id in the list; after the other actions Refresh finds it
        // empty and returns.
        Refresh(ids);
    });
}

void DMRG_Plugin::Refresh(const std::vector<int>& ids) {
    if (ids.empty()) return;
    AVPageView view = FrontPageView();
    if (!view) return;
    // Renewed for each selection so that no earlier highlight remains on the page. Renewal also
    // resets m_waitingHighlight, so it must come before that is filled below.
    CPDF_Page scratch = GetScratchPage(view, true);
    // A window that nobody sees gets the highlight from the drawing
    // procedure when its page is drawn for a look: its outlines are drawn
    // then, from the list and the selection as they are now.
    AVDoc doc = XCHG_AVPageViewGetAVDoc(view);
    AVWindow window = doc ? XCHG_AVDocGetAVWindow(doc) : 0;
    const bool unwatched = window && !XCHG_AVWindowIsVisible(window);
    GLOB_StreamData highlight;
    const DMRG_Render& render = DMRG_Render::Get();
    // The operation adds ids to m_selection and writes the highlight for the whole selection; a
    // null stream leaves out the highlight, which DrawWaitingHighlight makes later.
    std::vector<GNRC_Operation> operations =
        m_factory.CreateSelectObjectsOp(ids, m_displayList, VisibleDrawTypes(), render.GetOutlineGray(),
                                        render.GetFillGray(), m_selection.get(), unwatched ? nullptr : &highlight);
    if (RunOperations(operations, false) == kSuccess) {
        if (unwatched)
            m_waitingHighlight =
                WaitingHighlight{m_displayList, *m_selection, render.GetOutlineGray(), render.GetFillGray()};
        else
            scratch.SetContents(m_scratch.NewStream(highlight, m_scratch.NewDict(0, false)));
    } else {
        // The operation works on m_selection directly and may have stopped halfway, so the
        // selection is dropped and not kept in part.
        m_selection = std::make_shared<MNTF_SelectionList>();
        m_pageViewImage.Restore();
    }
    AVDevRect aperture{};
    XCHG_AVPageViewGetAperture(view, &aperture);
    if (unwatched) {
        // Asks the host for a redraw, which leads through DrawProc and ShowPage to
        // DrawWaitingHighlight.
        XCHG_AVPageViewInvalidateRect(view, &aperture);
        return;
    }
    ShowPage(view, aperture);
}

// True means that the scratch page is ready to be rendered, also when nothing was waiting; false
// means that the operation failed and the selection is gone.
bool DMRG_Plugin::DrawWaitingHighlight(CPDF_Page& scratch) {
    if (!m_waitingHighlight) return true;
    // Taken out before the operation runs, so a failure is not repeated at each redraw.
    WaitingHighlight waiting = std::move(*m_waitingHighlight);
    m_waitingHighlight.reset();
    GLOB_StreamData highlight;
    // The selection is the one Refresh kept (its draw types already
    // filtered): the operation adds nothing and keeps every draw type.
    const std::vector<GNRC_Operation> operations = m_factory.CreateSelectObjectsOp(
        {}, waiting.list, -1, waiting.strokeLevel, waiting.fillLevel, &waiting.selection, &highlight);
    if (RunOperations(operations, false) != kSuccess) {
        m_selection = std::make_shared<MNTF_SelectionList>();
        m_pageViewImage.Restore();
        return false;
    }
    scratch.SetContents(m_scratch.NewStream(highlight, m_scratch.NewDict(0, false)));
    return true;
}

// The scratch document has a single page that carries nothing but the highlight. It is made when
// missing or when renew is set, and otherwise the page of the last selection is returned.
CPDF_Page DMRG_Plugin::GetScratchPage(AVPageView view, bool renew) {
    if (!m_scratch.IsValid() || !m_scratch.IsOpen() || renew) {
        if (m_scratch.IsValid() && m_scratch.IsOpen()) m_scratch.Close();
        CPDF_Doc scratch;
        CPDF_PDFL_NewDoc(scratch);
        scratch.NewDocument();
        PDPage shown = view ? XCHG_AVPageViewGetPage(view) : 0;
        // The page gets the media box of the page shown, so that the highlight's coordinates fit
        // it. Without a page it falls back to 612 x 792 points, which at 72 to the inch is 8.5 x
        // 11 inches.
        const GRPH_Rect box = shown ? DMRG_PageObjectOf(shown).GetMediaBox() : GRPH_Rect(0, 0, 612, 792);
        scratch.CreatePage(0, box);
        m_scratch = scratch;
        // The highlight that waited belongs to the page before.
        m_waitingHighlight.reset();
        // A new scratch page may reuse the handles of the one before.
        DMRG_Render::Get().Forget();
    }
    return m_scratch.GetPage(0);
}

void DMRG_Plugin::ShowPage(AVPageView view, const AVDevRect& aperture) {
    // The page is compared as well as the view: a view that has moved on to another page keeps its
    // handle, and the highlight would land on the wrong page.
    if (m_selection->Size() == 0 || !view || view != m_shownPageView || XCHG_AVPageViewGetPage(view) != m_listedPage)
        return;
    try {
        XCHG_PageView pageView(view);
        pageView.SetCancelCallback(&m_cancel);
        CPDF_Page scratch = GetScratchPage(view, false);
        if (!DrawWaitingHighlight(scratch)) return;
        PRND_Image image;
        DMRG_Render::Get().RenderHighlight(image, scratch, pageView, m_highlight);
        m_pageViewImage.Capture(view, aperture, image);
    } catch (const GLIB_Exception& e) {
        // The host calls this at each redraw, so a lasting error would be reported over and over;
        // with the procedure removed it is reported once. StartMergeState registers it again.
        UnregisterDrawProc();
        ReportException(e);
    } catch (...) {
        UnregisterDrawProc();
        ReportException(GLIB_Exception());
    }
}

void DMRG_Plugin::RegisterDrawProc() {
    // Lets StartMergeState call this each time without a second registration, which would draw the
    // highlight twice.
    if (m_drawProc) return;
    m_drawProc = PDFL_ASCallbackCreate(XCHG_GetExtensionID(), reinterpret_cast<void*>(&DrawProc));
    XCHG_AVAppRegisterForPageViewDrawing(m_drawProc, this);
}

void DMRG_Plugin::UnregisterDrawProc() {
    if (!m_drawProc) return;
    ASCallback proc = m_drawProc;
    m_drawProc = 0;
    XCHG_AVAppUnregisterForPageViewDrawing(proc);
    PDFL_ASCallbackDestroy(proc);
}

// ---- the host's notifications ----------------------------------------------------

void DMRG_Plugin::PageViewDidChange(AVPageView view, ASInt16 how) {
    m_pageViewImage.ClearCaptureFlag();
    PDPage page = XCHG_AVPageViewGetPage(view);
    // A change that leaves the page the same ends here. After a turn of the page the display list
    // stays as it was until EnsureDisplayList sees that the page differs from m_listedPage.
    if (page == m_shownPage) return;
    m_shownPage = page;
    // Put back only if the picture was taken from this view and bit 0 of how is clear: a how of 2
    // restores, a how of 3 does not.
    if (!(how & 1) && view == m_pageViewImage.GetPageView()) m_pageViewImage.Restore();
}

void DMRG_Plugin::FrontDocDidChange(AVDoc doc) {
    // No front document at all is let pass; only one without merge layers gives up the merge tool.
    if (doc && !DMRG_HasMergeLayers(doc)) RestoreTool();
}

void DMRG_Plugin::DocWillClose(AVDoc doc) {
    if (!doc || !m_listedPage) return;
    AVPageView view = XCHG_AVDocGetPageView(doc);
    // Other documents may close without effect. For the listed one the state must go now, as a
    // later page could get the same handle and be taken for the page already listed.
    if (view && XCHG_AVPageViewGetPage(view) == m_listedPage) ResetMergeState();
}

void DMRG_Plugin::PageViewWillDestroy(AVPageView view) {
    // Forgotten without a restore, since the view is about to go and must not be drawn into any
    // more.
    if (view && view == m_pageViewImage.GetPageView()) m_pageViewImage.ForgetPageView();
}

void DMRG_Plugin::PageViewAnnotDidPerformOp() { m_pageViewImage.ClearCaptureFlag(); }
