/*
 * Builds the plug-in's toolbar, menu items and merge tool, keeps the highlight colour in the
 * preferences, and gives the commands a common way to run and to fail. Initialize creates the tool
 * and buttons, InitializeFinished adds the menu items, AppWillQuit stores the colour, and Unload
 * takes down what the first two set up. Commands hand their operations to RunOperations, which
 * also feeds the undo history, while RunReported turns escaping exceptions into an alert and a
 * change of tool. The predicates read the same selection, display list and active tool that the
 * commands work on.
 */
#include "DMRG/DMRG_Plugin.h"

#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_Utils.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DMRG/DMRG_LayerSet.h"
#include "DMRG/DMRG_ProgressMonitorDialog.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_AtomDict.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "UWIN/UWIN_Utils.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_Resources.h"

namespace {

const char kToolBarName[] = "VORN:DMRG_MergeToolBar";

// One row serves both the toolbar button and the menu item of a command, so the two share their
// icon and title ids.
struct ButtonText {
    const char* button;
    const char* menu;
    unsigned icon;
    unsigned title;
};

// Merge, output, add, discard, undo, redo, colour.
const ButtonText kCommands[7] = {
    {"VORN:DMRG_MergeToolButton", "VORN:DMRG_MergeToolMenu", 1010, 10007},
    {"VORN:DMRG_MergeOutputButton", "VORN:DMRG_MergeOutputMenu", 1011, 10008},
    {"VORN:DMRG_MergeAddButton", "VORN:DMRG_MergeAddMenu", 1013, 10009},
    {"VORN:DMRG_MergeDiscardButton", "VORN:DMRG_MergeDiscardMenu", 1014, 10010},
    {"VORN:DMRG_MergeUndoButton", "VORN:DMRG_MergeUndoMenu", 1026, 10011},
    {"VORN:DMRG_MergeRedoButton", "VORN:DMRG_MergeRedoMenu", 1027, 10012},
    {"VORN:DMRG_MergeColorButton", "VORN:DMRG_MergeColorMenu", 1012, 10013},
};
constexpr unsigned kColorIconId = 1012;

// The progress texts of the operation kinds: kind, title, cancel label.
const int kProgressTexts[8][3] = {{0, 10054, 10055}, {2, 10056, 10057}, {1, 10058, 10059}, {3, 10060, 10061},
                                  {4, 10062, 10063}, {5, 10064, 10065}, {6, 10066, 10067}, {7, 10068, 10069}};

// The pointer lives inside a function so that it is initialized on first use, whatever the order
// in which other static objects are constructed.
DMRG_Plugin*& PluginOverride() {
    static DMRG_Plugin* plugin = nullptr;
    return plugin;
}

}  // namespace

void DMRG_SetPluginForTests(DMRG_Plugin* plugin) { PluginOverride() = plugin; }

DMRG_Plugin* DMRG_GetPlugin() {
    // The override is asked first, so a test that sets its own object early enough never causes
    // the real one to be constructed.
    if (DMRG_Plugin* plugin = PluginOverride()) return plugin;
    static DMRG_Plugin plugin;
    return &plugin;
}

XCHG_Plugin* DMRG_GetPluginObject() { return DMRG_GetPlugin(); }

HBITMAP DMRG_MakeColorIcon(const DMRG_Color& color) {
    HBITMAP bitmap = static_cast<HBITMAP>(XCHG_LoadImage(kColorIconId, true));
    if (!bitmap) return 0;
    // Keeps the upper byte of a 16-bit channel: 65535 becomes 255 and 32768 becomes 128.
    auto high = [](std::uint16_t v) { return static_cast<BYTE>(v >> 8); };
    HBITMAP painted = UWIN_ReplaceColor(bitmap, RGB(255, 255, 255), RGB(high(color.red), high(color.green), high(color.blue)));
    // The source bitmap is deleted only when the painting produced another one; otherwise the
    // caller would receive a deleted handle.
    if (painted != bitmap) XCHG_DeleteImage(bitmap, true);
    return painted;
}

// ---- life cycle ------------------------------------------------------------------

DMRG_Plugin::DMRG_Plugin()
    : m_factory(GLOB_Object(), GLOB_Object(), GLOB_Object(), FONT_ResourceContext()),
      m_selection(std::make_shared<MNTF_SelectionList>()) {
    if (HMODULE module = XCHG_GetLocaleModule().GetInstance()) XCHG_SetModuleInstance(module);
    ADMC_AcquireSuites();
}

// The menu objects are dropped by hand because members are otherwise destroyed after this body has
// run, which would be after the locale module is freed.
DMRG_Plugin::~DMRG_Plugin() {
    m_mergeTool.SetPlugin(nullptr);
    m_helpSubmenu.reset();
    m_helpSubmenuItem.reset();
    m_menuItems.clear();
    XCHG_GetLocaleModule().Free();
}

ASBool DMRG_Plugin::Initialize() {
    ADMC_AutoResourceContextGuard guard;
    // This check comes before anything is created, so a refused start leaves no menus, tool or
    // buttons behind.
    if (!PDFL_ASGetConfiguration(PDFL_ASAtomFromString("CanEdit"))) {
        ADMC_AlertErrorId(1001);
        return 0;
    }
    try {
        m_preferences.Load(nullptr, "MergePrefs");
    } catch (const GLIB_Exception& e) {
        // Unreadable preferences are reported but do not stop the start.
        ADMC_AlertErrorFormat(10006, e.GetDeveloperMessageNarrow().c_str());
    }

    m_helpSubmenu = std::make_unique<XCHG_AVMenuObj>();
    m_helpSubmenu->Create(10001, "HelpSubMenu");
    m_helpSubmenuItem = std::make_unique<XCHG_AVMenuItemObj>();
    // The item is attached to the submenu's menu, so the submenu has to be created first.
    m_helpSubmenuItem->CreateInSubmenu(10001, "HelpSubMenuItem", m_helpSubmenu->GetMenu());
    m_help.Create(10001, "LumerantHelp.pdf");

    m_aboutBox.SetTitleId(10005);
    m_aboutBox.SetBitmapId(20015);
    m_about.Create(10002, &m_aboutBox);

    AVToolBarPositionRec position{};
    position.size = sizeof position;
    position.stackNum = 1;
    position.offset = 2147483647;
    position.order = 2147483647;
    m_toolBar.Create(kToolBarName, ADMC_LoadString(10000).c_str(), position);

    // The tool is registered before the merge button is created with it. The qualified call picks
    // the base class's Register, whatever the tool class itself declares under that name.
    m_mergeTool.XCHG_AVToolObj::Register();
    m_mergeTool.SetPlugin(this);

    m_mergeButton.Create(&m_mergeTool, kCommands[0].button, kCommands[0].icon, kCommands[0].title);
    XCHG_AVToolButtonObj* others[6] = {&m_outputButton, &m_addButton, &m_discardButton,
                                       &m_undoButton,   &m_redoButton, &m_colorButton};
    // Row 0 belongs to the merge button made above, hence i + 1; the array has to follow the order
    // of kCommands, or buttons get each other's names and icons.
    for (int i = 0; i < 6; ++i) others[i]->Create(kCommands[i + 1].button, kCommands[i + 1].icon, kCommands[i + 1].title);

    if (m_toolBar.HasRoom(5, 1)) {
        // The buttons are added in the reverse of the kCommands order, just as InitializeFinished
        // adds the menu items from last to first.
        XCHG_AVToolButtonObj* order[7] = {&m_colorButton,   &m_redoButton,   &m_undoButton, &m_discardButton,
                                          &m_addButton,     &m_outputButton, &m_mergeButton};
        for (XCHG_AVToolButtonObj* button : order) m_toolBar.AddButton(*button, "endToolsGroup");
        // The colour has to be read before the icon is made, since the icon is painted from
        // m_highlight.
        ReadHighlightColor();
        UpdateColorIcon();
        XCHG_AVToolBarUpdateButtonStates(m_toolBar.GetToolBar());
    } else {
        // Without room the buttons exist but are not put on the toolbar; the start still succeeds,
        // and the menu items are made later all the same.
        ADMC_AlertErrorId(10014);
    }

    // The operation kind is taken from the row's first number, not from its position: the second
    // row is kind 2 and the third is kind 1.
    for (const auto& row : kProgressTexts)
        m_factory.SetTitle(row[0], GLIB_ToWide(ADMC_LoadString(row[1])), GLIB_ToWide(ADMC_LoadString(row[2])));
    return 1;
}

void DMRG_Plugin::ReadHighlightColor() {
    GLOB_Object user = m_preferences.Get("User", GLOB_Object());
    // A missing dictionary or key is the normal state before a colour was ever saved, so the
    // default stays without a trace message.
    if (user.IsNullHandle() || user.GetType() != GLOB_TypeDict || !user.Known("HighlightColor")) return;
    GLOB_Object stored = user.Get("HighlightColor");
    // Anything but an array of at least three integers leaves the default.
    bool usable = stored.GetType() == GLOB_TypeArray && stored.Length() >= 3;
    for (int i = 0; usable && i < 3; ++i) usable = stored.GetAt(i).GetType() == GLOB_TypeInteger;
    if (!usable) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "The stored HighlightColor is not an array of three integers; the default is used");
        return;
    }
    // The order red, green, blue must match the one AppWillQuit writes.
    m_highlight.red = static_cast<std::uint16_t>(stored.GetAt(0).GetInteger());
    m_highlight.green = static_cast<std::uint16_t>(stored.GetAt(1).GetInteger());
    m_highlight.blue = static_cast<std::uint16_t>(stored.GetAt(2).GetInteger());
}

void DMRG_Plugin::UpdateColorIcon() {
    HBITMAP icon = DMRG_MakeColorIcon(m_highlight);
    // The button gets the new icon before the old one is deleted, so it is not left showing a
    // deleted image.
    if (m_colorButton.GetButton()) XCHG_AVToolButtonSetIcon(m_colorButton.GetButton(), icon);
    if (m_colorIcon) XCHG_DeleteImage(m_colorIcon, true);
    m_colorIcon = icon;
}

void DMRG_Plugin::InitializeFinished() {
    ADMC_AutoResourceContextGuard guard;
    using Item = XCHG_MenuItem<DMRG_Plugin>;
    m_menuItems.clear();
    // The items must be pushed in the order of kCommands, because the loop below pairs them by
    // index. The optional third method answers whether the item is marked.
    m_menuItems.push_back(std::make_unique<Item>(this, &DMRG_Plugin::ActivateMergeTool, &DMRG_Plugin::HasActiveDocument,
                                                 &DMRG_Plugin::IsMergeToolActive));
    m_menuItems.push_back(std::make_unique<Item>(this, &DMRG_Plugin::CreateMergeOutput, &DMRG_Plugin::IsOutputEnabled));
    m_menuItems.push_back(std::make_unique<Item>(this, &DMRG_Plugin::MoveToOutput, &DMRG_Plugin::CanChangeLayer,
                                                 &DMRG_Plugin::IsSelectionAllOutput));
    m_menuItems.push_back(std::make_unique<Item>(this, &DMRG_Plugin::MoveToDiscarded, &DMRG_Plugin::CanChangeLayer,
                                                 &DMRG_Plugin::IsSelectionAllDiscarded));
    m_menuItems.push_back(std::make_unique<Item>(this, &DMRG_Plugin::Undo, &DMRG_Plugin::CanUndo));
    m_menuItems.push_back(std::make_unique<Item>(this, &DMRG_Plugin::Redo, &DMRG_Plugin::CanRedo));
    m_menuItems.push_back(
        std::make_unique<Item>(this, &DMRG_Plugin::ChooseHighlightColor, &DMRG_Plugin::IsAlwaysEnabled));
    // Stops one short of the end: the first six items load their icons by id, while the colour
    // item needs a painted bitmap.
    for (size_t i = 0; i + 1 < m_menuItems.size(); ++i)
        m_menuItems[i]->Create(kCommands[i].title, kCommands[i].menu, 0, 0, kCommands[i].icon);
    // This makes a bitmap of its own instead of passing m_colorIcon, which UpdateColorIcon deletes
    // whenever the colour changes.
    m_menuItems[6]->CreateWithIcon(kCommands[6].title, kCommands[6].menu, 0, 0, DMRG_MakeColorIcon(m_highlight));
    // Testing before decrementing lets the unsigned index run from 6 down to 0 and stop without
    // wrapping around.
    for (size_t i = m_menuItems.size(); i-- > 0;) m_toolBar.AddMenuItem(kToolBarName, *m_menuItems[i]);
}

void DMRG_Plugin::AppWillQuit() {
    GLOB_Object user = m_preferences.Get("User", GLOB_Object());
    // An existing dictionary is reused so that its other keys survive; a new one is made only when
    // there is none or the entry has another type.
    if (user.IsNullHandle() || user.GetType() != GLOB_TypeDict) user = m_preferences.NewDict(0, false);
    GLOB_Object color = m_preferences.NewArray(3, false);
    color.PutAt(0, m_preferences.NewInteger(m_highlight.red));
    color.PutAt(1, m_preferences.NewInteger(m_highlight.green));
    color.PutAt(2, m_preferences.NewInteger(m_highlight.blue));
    user.PutKey("HighlightColor", color);
    // The dictionary is put back before saving because it may be a new one that the preferences do
    // not hold yet.
    m_preferences.Put("User", user);
    m_preferences.Save();
    m_preferences.Close();
}

ASBool DMRG_Plugin::Unload() {
    m_mergeButton.Remove();
    m_outputButton.Remove();
    m_addButton.Remove();
    m_discardButton.Remove();
    m_undoButton.Remove();
    m_redoButton.Remove();
    m_colorButton.Remove();
    // The item goes before the submenu that contains it, the reverse of the order of creation.
    if (m_helpSubmenuItem) m_helpSubmenuItem->Remove();
    if (m_helpSubmenu) m_helpSubmenu->Remove();
    for (auto& item : m_menuItems)
        if (item) item->Remove();
    m_help.Remove();
    m_about.Remove();
    // The tool is unregistered only after the button created with it has been removed.
    m_mergeTool.XCHG_AVToolObj::Unregister();
    EndMergeState();
    // The scratch document of the highlight belongs to the host: it goes
    // before the host does.
    try {
        if (m_scratch.IsValid() && m_scratch.IsOpen()) m_scratch.Close();
    } catch (const GLIB_Exception& e) {
        // A failed close is only traced, so the rest of the unloading still takes place.
        GLIB_TRACE(GLIB_TRACE_WARNING, "The highlight's scratch document could not be closed: " << e.GetDeveloperMessageNarrow());
    }
    if (m_colorIcon) {
        XCHG_DeleteImage(m_colorIcon, true);
        // Clearing the handle keeps a later UpdateColorIcon or a second Unload from deleting the
        // image again.
        m_colorIcon = 0;
    }
    return 1;
}

// ---- commands and predicates ----------------------------------------------------

void DMRG_Plugin::ActivateMergeTool() {
    if (AVDoc doc = XCHG_AVAppGetActiveDoc()) XCHG_AVDocSetActiveTool(doc, m_mergeTool.GetTool(), 1);
}

ASBool DMRG_Plugin::HasActiveDocument() { return XCHG_AVAppGetActiveDoc() ? 1 : 0; }

ASBool DMRG_Plugin::IsMergeToolActive() {
    AVDoc doc = XCHG_AVAppGetActiveDoc();
    // The tool handle is tested first, so that a tool not yet registered does not match a document
    // that reports no active tool.
    return doc && m_mergeTool.GetTool() && XCHG_AVDocGetActiveTool(doc) == m_mergeTool.GetTool() ? 1 : 0;
}

ASBool DMRG_Plugin::IsOutputEnabled() { return DMRG_HasMergeLayers(XCHG_AVAppGetActiveDoc()) ? 1 : 0; }

ASBool DMRG_Plugin::CanChangeLayer() {
    return m_selection->Size() > 0 && m_mergeTool.GetTool() && XCHG_AVAppGetActiveTool() == m_mergeTool.GetTool() ? 1 : 0;
}

ASBool DMRG_Plugin::IsSelectionAllOutput() {
    // An empty selection would pass the loop below and show the item as marked, so it is answered
    // here.
    if (m_selection->Size() == 0) return 0;
    // Looks for a counterexample: one discarded object is enough to answer no. A draw type that is
    // neither kind does not count against either this predicate or its counterpart.
    for (std::int32_t id : m_selection->GetObjectIds())
        if (MNTF_IsDiscardDrawType(m_displayList.GetEntry(id).GetDrawType())) return 0;
    return 1;
}

ASBool DMRG_Plugin::IsSelectionAllDiscarded() {
    if (m_selection->Size() == 0) return 0;
    for (std::int32_t id : m_selection->GetObjectIds())
        if (MNTF_IsOutputDrawType(m_displayList.GetEntry(id).GetDrawType())) return 0;
    return 1;
}

PDPage DMRG_FrontPage() {
    AVDoc doc = XCHG_AVAppGetActiveDoc();
    AVPageView view = doc ? XCHG_AVDocGetPageView(doc) : 0;
    return view ? XCHG_AVPageViewGetPage(view) : 0;
}

// The history is asked about the page in front, so the answer can change when the user turns to
// another page.
ASBool DMRG_Plugin::CanUndo() { return IsMergeToolActive() && m_undo.CanUndo(DMRG_FrontPage()) ? 1 : 0; }
ASBool DMRG_Plugin::CanRedo() { return IsMergeToolActive() && m_undo.CanRedo(DMRG_FrontPage()) ? 1 : 0; }

// ---- the operation runner and the error path of the commands --------------------

std::int32_t DMRG_Plugin::RunOperations(const std::vector<GNRC_Operation>& operations, bool startUndoForPage) {
    // The history is started before the operations run, while the display list still describes the
    // page as it was.
    if (startUndoForPage) m_undo.Begin(DMRG_FrontPage(), m_displayList);
    DMRG_ProgressMonitorDialog dialog;
    dialog.Create();
    GNRC_AtomDict result;
    bool cancelled = false;
    std::int32_t code = dialog.Run(operations, result, cancelled);
    // An undoable result is kept whatever the run's result.
    if (result.GetBool("IsUndoable", false)) m_undo.Record(result, m_displayList);
    // A cancelled run gets no alert, since the user ended it; the caller still sees a code other
    // than kSuccess if that is what the run returned.
    if (code != kSuccess && !cancelled) {
        // The cursor is remembered here because the wait cursor replaces it while the alert is up.
        AVCursor saved = XCHG_AVSysGetCursor();
        XCHG_AVSysSetWaitCursor(0, 0);
        ADMC_AlertErrorId(10026);
        XCHG_AVSysSetCursor(saved);
    }
    return code;
}

void DMRG_Plugin::ReportException(const GLIB_Exception& e) {
    std::string text = e.GetCode() != 0
                           ? ADMC_FormatString(10037, e.GetDeveloperMessageNarrow())
                           : ADMC_LoadString(10036);
    GLIB_TRACE(GLIB_TRACE_ERROR, text);
    ADMC_AlertError(text);
    RestoreTool();
}

void DMRG_Plugin::RunReported(const std::function<void()>& work) {
    ADMC_AutoResourceContextGuard guard;
    try {
        work();
    } catch (const GLIB_Exception& e) {
        ReportException(e);
    } catch (...) {
        // An empty exception sends unknown errors down the same path, so they too end with an
        // alert and RestoreTool.
        ReportException(GLIB_Exception());
    }
}

void DMRG_Plugin::RestoreTool() {
    AVTool merge = m_mergeTool.GetTool();
    // If another tool is active already, the user's choice is left alone.
    if (!merge || XCHG_AVAppGetActiveTool() != merge) return;
    AVTool last = XCHG_AVAppGetLastActiveTool();
    // The last tool is taken up again only if it is persistent and not the merge tool itself; in
    // other cases the host's default tool is used.
    if (last && last != merge && XCHG_AVToolIsPersistent(last))
        XCHG_AVAppSetActiveTool(last, 1);
    else
        XCHG_AVAppSetActiveTool(XCHG_AVAppGetDefaultTool(), 1);
}

// ---- the merge state ------------------------------------------------------------------

bool DMRG_HasMergeLayers(AVDoc doc) {
    if (!doc) return false;
    try {
        CPDF_Doc wrapped;
        CPDF_PDFL_WrapPDDoc(wrapped, XCHG_AVDocGetPDDoc(doc));
        // An exception counts as no merge layers. IsOutputEnabled relies on this, as a menu
        // predicate has nowhere to report an error.
        return MNTF_MergeLayers(wrapped).IsMergeDocument();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "GLIB_Exception while validating for merge layers : " << e.GetDeveloperMessageNarrow());
        return false;
    }
}

bool DMRG_Plugin::IsMergeDocument(AVDoc doc) {
    if (!doc || !DMRG_HasMergeLayers(doc)) return false;
    CPDF_Doc wrapped;
    CPDF_PDFL_WrapPDDoc(wrapped, XCHG_AVDocGetPDDoc(doc));
    std::string reasons;
    // Only a document that has the merge layers gets this far, so the alert with the reasons
    // appears for damaged merge documents and not for ordinary ones. Exceptions from the
    // validation pass on to the caller.
    if (MNTF_MergeLayers(wrapped).ValidateOCProperties(&reasons)) return true;
    std::string text = ADMC_FormatString(10041, reasons);
    GLIB_TRACE(GLIB_TRACE_ERROR, text);
    ADMC_AlertError(text);
    return false;
}

void DMRG_Plugin::FilterSelectionByLayers(ASBool wholeDocument) {
    if (wholeDocument) return;
    XCHG_Guard("DMRG_Plugin", "FilterSelectionByLayers", [&] {
        DMRG_LayerSet layers = DMRG_LayerSetOfDoc(XCHG_AVAppGetActiveDoc());
        // Objects on layers that are now hidden leave the selection, so a later move cannot touch
        // what the user no longer sees.
        m_selection->KeepDrawTypes(layers.GetVisibleDrawTypes());
        m_pageViewImage.ClearCaptureFlag();
    });
}

void DMRG_RefreshLayerDisplay(PDPage page) {
    if (!page) return;
    PDDoc doc = PDFL_PDPageGetDoc(page);
    if (PDOCConfig config = PDFL_PDDocGetOCConfig(doc)) {
        CosObj order{};
        // The order is written back unchanged: the act of setting it is what matters, not its
        // value.
        if (PDFL_PDOCConfigGetOCGOrder(config, &order)) PDFL_PDOCConfigSetOCGOrder(config, order);
    }
    std::vector<PDOCG> groups = DMRG_CollectOCGs(doc);
    // The second step needs the third group; with fewer groups only the order has been set again.
    if (groups.size() < 3) return;
    PDOCContext context = PDFL_PDDocGetOCContext(doc);
    // Sets the group's state to the one it already has, so no layer is switched on or off.
    PDFL_PDOCGSetCurrentState(groups[2], context, PDFL_PDOCGGetCurrentState(groups[2], context));
}

