#pragma once
// The one plug-in object of the merge plug-in (deliverable Tarvik): its
// toolbar with seven buttons, the merge tool, seven items in the maker's
// tools submenu, the help and About items, the preferences ("MergePrefs")
// with the selection highlight colour, the operation factory through which
// every merge operation is made, the runner that runs those operations under
// the progress dialog, and the merge command.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Page.h"
#include "DMRG/DMRG_ContextMenuActionMsg.h"
#include "DMRG/DMRG_MergeButtons.h"
#include "DMRG/DMRG_MergeTool.h"
#include "DMRG/DMRG_SelectByPositionMsg.h"
#include "DMRG/DMRG_UndoHistory.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_MessageTarget.h"
#include "GNRC/GNRC_Operation.h"
#include "MNTF/MNTF_DisplayList.h"
#include "MNTF/MNTF_LayerNameSet.h"
#include "MNTF/MNTF_MergeOpFactory.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_SelectionList.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"
#include "XCHG/XCHG_AVMenuObj.h"
#include "XCHG/XCHG_AboutMenuItem.h"
#include "XCHG/XCHG_CancelCallback.h"
#include "XCHG/XCHG_FreebieAboutDialog.h"
#include "XCHG/XCHG_HelpMenuItem.h"
#include "XCHG/XCHG_MenuItem.h"
#include "XCHG/XCHG_PageView.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_PluginPreferences.h"
#include "XCHG/XCHG_ToolBar.h"

class DMRG_DocHolder;

// The highlight colour: 16-bit red, green and blue.
struct DMRG_Color {
    std::uint16_t red = 65535;
    std::uint16_t green = 65535;
    std::uint16_t blue = 0;
};

class DMRG_Plugin : public XCHG_Plugin, public GLIB_MessageTarget {
public:
    // The result of a merge run in which every operation succeeded.
    static constexpr std::int32_t kSuccess = 1560001;

    DMRG_Plugin();
    ~DMRG_Plugin() override;

    const char* GetName() override { return "VORN_Merge"; }
    ASInt32 GetRequiredAcrobatVersion() override { return 0x60000; }
    ASBool ImportReplaceAndRegister() override { return 1; }
    ASBool Initialize() override;
    void InitializeFinished() override;
    void AppWillQuit() override;
    ASBool Unload() override;
    // The ids of the objects of the front page under a page point whose draw
    // types the front document's layers show.
    virtual void HitTest(const GRPH_Point& point, std::vector<int>& ids);

    // Commands and their predicates.
    void ActivateMergeTool();
    ASBool HasActiveDocument();
    ASBool IsMergeToolActive();
    ASBool IsOutputEnabled();
    ASBool CanChangeLayer();
    ASBool IsSelectionAllOutput();
    ASBool IsSelectionAllDiscarded();
    ASBool CanUndo();
    ASBool CanRedo();
    ASBool IsAlwaysEnabled() { return 1; }

    // The merge command: a merge into the front document (the merge state of
    // a merged front document at once).
    void DoMerge();
    bool RunMerge(DMRG_DocHolder& source, DMRG_DocHolder& target, const std::vector<MNTF_PagePair>& pairs,
                  const MNTF_LayerNameSet& names);

    // Runs the operations under the progress dialog; the run's result.
    std::int32_t RunOperations(const std::vector<GNRC_Operation>& operations, bool startUndoForPage);
    // An alert for the exception (10037 with its developer message, 10036 for
    // code 0), then the tool before the merge tool.
    void ReportException(const GLIB_Exception& e);
    // Runs a command's work with the plug-in's resource context; an exception
    // that escapes it is reported (a GLIB_Exception by its code, any other
    // one with the generic text).
    void RunReported(const std::function<void()>& work);
    void RestoreTool();

    // The merge state.
    bool IsMergeDocument(AVDoc doc);
    void ResetMergeState();
    // Hooks the plug-in up for the merged document that the merge tool works
    // on: the tool's messages, the host's notifications and the page-view
    // drawing procedure. What is hooked up already stays as it is, so that
    // repeated merges register nothing twice. started is the document that
    // was in front when the merge command began.
    void StartMergeState(AVDoc started);
    // Undoes StartMergeState (the merge tool is no longer the active tool).
    void EndMergeState();
    // The reaction to a change of the layers shown: the selection keeps what
    // the front document's layers still show.
    void FilterSelectionByLayers(ASBool wholeDocument);
    // Builds the display list of the page in the front page view unless it
    // is the listed page already; false when that failed or was cancelled.
    bool EnsureDisplayList();
    // The display list's arrangement, which picks at a point need, made now
    // with a progress of its own when it waits; false when cancelled or
    // failed (the list is dropped then).
    bool EnsureArrangement();
    // The outlines of the list's waiting strings, made now with a progress
    // of their own when the box needs them; false when cancelled or failed
    // (the list is dropped then).
    bool EnsureOutlinesFor(const GRPH_Rect& box);
    // The tool's messages.
    void OnSelectByPosition(DMRG_SelectByPositionMsg* message);
    void OnContextMenuAction(DMRG_ContextMenuActionMsg* message);
    // Adds the objects to the selection and draws the highlight.
    void Refresh(const std::vector<int>& ids);
    // The first page of the one-page scratch document that receives the
    // highlight, made anew (with the box of the view's page) on request.
    CPDF_Page GetScratchPage(AVPageView view, bool renew);
    // Draws the highlight that a selection left waiting while nobody
    // watched into the scratch page; false when that failed (the selection
    // is dropped then, as after a failed selection).
    bool DrawWaitingHighlight(CPDF_Page& scratch);
    // Draws the highlight of the selection over the page view.
    void ShowPage(AVPageView view, const AVDevRect& aperture);
    void RegisterDrawProc();
    void UnregisterDrawProc();

    // The host's notifications while a merged document is worked on.
    void PageViewDidChange(AVPageView view, ASInt16 how);
    void FrontDocDidChange(AVDoc doc);
    void DocWillClose(AVDoc doc);
    void PageViewWillDestroy(AVPageView view);
    void PageViewAnnotDidPerformOp();

    // The layer moves, their undo and the highlight colour.
    void CreateMergeOutput();
    void MoveToOutput();
    void MoveToDiscarded();
    void Undo();
    void Redo();
    void ChooseHighlightColor();

    // Parts for tests and for the tool and buttons.
    MNTF_MergeOpFactory& GetFactory() { return m_factory; }
    DMRG_MergeTool& GetMergeTool() { return m_mergeTool; }
    XCHG_ToolBar& GetToolBar() { return m_toolBar; }
    XCHG_PluginPreferences& GetPreferences() { return m_preferences; }
    const DMRG_Color& GetHighlightColor() const { return m_highlight; }
    void SetHighlightColor(const DMRG_Color& color) { m_highlight = color; }
    MNTF_DisplayList& GetDisplayList() { return m_displayList; }
    MNTF_SelectionList& GetSelection() { return *m_selection; }
    DMRG_UndoHistory& GetUndoHistory() { return m_undo; }
    XCHG_PageViewImage& GetPageViewImage() { return m_pageViewImage; }
    HBITMAP GetColorIcon() const { return m_colorIcon; }
    bool IsMergeStateStarted() const { return m_layerStatesRegistered; }
    PDPage GetListedPage() const { return m_listedPage; }
    PDPage GetShownPage() const { return m_shownPage; }
    AVPageView GetShownPageView() const { return m_shownPageView; }
    const CPDF_Doc& GetScratchDoc() const { return m_scratch; }
    bool IsDrawProcRegistered() const { return m_drawProc != 0; }

private:
    void CreateMenuItems();
    void ReadHighlightColor();
    void UpdateColorIcon();
    // The colour item of the tools submenu made anew with the colour's icon,
    // in the same place.
    void ReplaceColorMenuItem();
    // The move of the selection to the Output (true) or Discarded side.
    void MoveSelection(bool toOutput);
    // Undo (true) or redo, when the command is enabled.
    void StepHistory(bool back);
    // After the page changed under the selection: the page is drawn again
    // and the ids are selected again with their highlight.
    void ReselectAfterChange(PDPage page, const std::vector<int>& ids);

    MNTF_MergeOpFactory m_factory;
    XCHG_ToolBar m_toolBar;
    DMRG_MergeTool m_mergeTool;
    DMRG_MergeButtonObj m_mergeButton;
    DMRG_OutputButtonObj m_outputButton;
    DMRG_AddButtonObj m_addButton;
    DMRG_DiscardButtonObj m_discardButton;
    DMRG_UndoButtonObj m_undoButton;
    DMRG_RedoButtonObj m_redoButton;
    DMRG_ColorButtonObj m_colorButton;
    // Merge, output, add, discard, undo, redo, colour.
    std::vector<std::unique_ptr<XCHG_MenuItem<DMRG_Plugin>>> m_menuItems;
    std::unique_ptr<XCHG_MenuItem<DMRG_Plugin>> m_retiredColorItem;
    std::unique_ptr<XCHG_AVMenuObj> m_helpSubmenu;
    std::unique_ptr<XCHG_AVMenuItemObj> m_helpSubmenuItem;
    XCHG_HelpMenuItem m_help;
    XCHG_AboutMenuItem m_about;
    XCHG_FreebieAboutDialog m_aboutBox;
    XCHG_PluginPreferences m_preferences;
    DMRG_Color m_highlight;
    CPDF_Doc m_scratch;
    MNTF_DisplayList m_displayList;
    std::shared_ptr<MNTF_SelectionList> m_selection;
    PDPage m_shownPage = 0;
    PDPage m_listedPage = 0;
    AVPageView m_shownPageView = 0;
    ASCallback m_layerStatesProc = 0;
    bool m_layerStatesRegistered = false;
    // Page view did change, front document did change, document will close,
    // page view will be destroyed, annotation operation done.
    ASCallback m_notifications[5] = {0, 0, 0, 0, 0};
    ASCallback m_drawProc = 0;
    XCHG_CancelCallback m_cancel;
    DMRG_UndoHistory m_undo;
    XCHG_PageViewImage m_pageViewImage;
    // The highlight of the last selection made while nobody watched the
    // view: the list, the selection and the greys as they were then, drawn
    // into the scratch page when the page is first drawn for a look.
    struct WaitingHighlight {
        MNTF_DisplayList list;
        MNTF_SelectionList selection;
        double strokeLevel;
        double fillLevel;
    };
    std::optional<WaitingHighlight> m_waitingHighlight;
    HBITMAP m_colorIcon = 0;
};

// The plug-in object: constructed on the first call, destroyed at exit.
DMRG_Plugin* DMRG_GetPlugin();
// The same as the framework's plug-in getter type.
XCHG_Plugin* DMRG_GetPluginObject();
// Makes the getter answer another object (null: its own again); for tests.
void DMRG_SetPluginForTests(DMRG_Plugin* plugin);

// The host documents offered as merge sources: those the host's document
// query selects, in the host's order, less the front document.
std::vector<AVDoc> DMRG_ListOpenDocuments();
// The host's text for the modification date of the file at path.
std::string DMRG_GetFileDateText(const std::string& path);
// Makes the host show the layers of the page's document afresh.
void DMRG_RefreshLayerDisplay(PDPage page);
// Whether the document carries the merge layers (no alert).
bool DMRG_HasMergeLayers(AVDoc doc);
// Bitmap 1012 with its white pixels painted in the colour (owned by the caller).
HBITMAP DMRG_MakeColorIcon(const DMRG_Color& color);
// Unregisters a stored notification procedure and destroys it; the handle
// becomes null. Nothing for a null handle.
void DMRG_UnregisterNotification(ASCallback& callback, NSelector selector, DMRG_Plugin* plugin);
// The page shown in the front document's page view (0 without one).
PDPage DMRG_FrontPage();
// Makes the host draw the page again after its content changed.
void DMRG_RefreshPage(PDPage page);
