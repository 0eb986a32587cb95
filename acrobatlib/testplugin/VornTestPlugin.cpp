// A small plug-in built from the framework, to prove the whole path: the
// handshake and start-up, preferences kept between runs, menu items in the
// maker's shared tools submenu, a toolbar with buttons, a tool that takes
// clicks and drags, error reports, the about box, dialog-manager dialogs
// answered from the host's script (one with a list, a file chooser and a
// colour swatch tracked as the mouse presses it), a page-view drawing
// procedure, context-menu items, notifications of closing documents and of
// layer changes, layers changed from a command, and hooks of the mouse and
// the keyboard. Built twice, with two names, so that two plug-ins share the
// submenu.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "ADMC/ADMC_DialogBase.h"
#include "ADMC/ADMC_ItemBase.h"
#include "ADMC/ADMC_Utils.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Object.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "UI/UI_WinUser.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_System.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVToolButtonObj.h"
#include "XCHG/XCHG_AVToolObj.h"
#include "XCHG/XCHG_AboutMenuItem.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_FreebieAboutDialog.h"
#include "XCHG/XCHG_HelpMenuItem.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_MenuItem.h"
#include "XCHG/XCHG_Paths.h"
#include "XCHG/XCHG_Plugin.h"
#include "XCHG/XCHG_PluginPreferences.h"
#include "XCHG/XCHG_Report.h"
#include "XCHG/XCHG_Resources.h"
#include "XCHG/XCHG_StartUp.h"
#include "XCHG/XCHG_ToolBar.h"
#include "XCHG/XCHG_ToolButtonTool.h"

#ifndef VORN_TEST_NAME
// The name goes into the names of the toolbar, the tool and the buttons, so a second build with
// another name does not clash with the first.
#define VORN_TEST_NAME "VORN_TestA"
#endif
#ifndef VORN_TEST_PREFS
// Set apart from the plug-in's name: a second build that changes only the name would load its
// preferences under the same name as the first.
#define VORN_TEST_PREFS "TestAPrefs"
#endif

namespace {

const std::string kName = VORN_TEST_NAME;
// Must stay below kName, since the constants of one source file are initialised in the order of
// their definition. The default name gives "VORN:VORN_TestAToolBar".
const std::string kToolBarName = "VORN:" + kName + "ToolBar";

void Note(const std::string& text) { XCHG_AVAlertNote(text.c_str()); }

// Rounds to one decimal, so that small differences of the conversion do not show in the notes:
// 72.04 gives "72.0".
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Each word brings its own leading space, so callers append the result straight to "keys": "keys
// shift ctrl", or "keys none" when no flag is set.
std::string Keys(AVFlagBits16 flags) {
    std::string keys;
    if (flags & AV_SHIFT) keys += " shift";
    if (flags & AV_CONTROL) keys += " ctrl";
    if (flags & AV_OPTION) keys += " alt";
    return keys.empty() ? " none" : keys;
}

// Where the test tool was last clicked, in device space, for the marker that
// the drawing procedure paints there (none before the first click).
struct Marker {
    bool set = false;
    AVDevCoord x = 0;
    AVDevCoord y = 0;
};

// One marker serves the whole plug-in, whichever view was clicked: TestTool::DoClick writes it and
// TestPlugin::OnDraw reads it.
Marker& TheMarker() {
    static Marker marker;
    return marker;
}

class TestTool : public XCHG_AVToolObj {
public:
    ASAtom GetType() override { return PDFL_ASAtomFromString(("VORN:" + kName + "Tool").c_str()); }
    ASBool DoClick(AVPageView view, AVDevCoord x, AVDevCoord y, AVFlagBits16 flags, ASInt16 clicks) override {
        // The mouse is let go where the rectangle ends: a click when it is no bigger than 2 x 2.
        AVDevRect r{x, y, x, y};
        XCHG_AVPageViewDragOutNewRect(view, x, y, &r);
        // A rectangle from (100, 100) to (102, 101) still counts as a click; one that ends at
        // (103, 100) is a drag, because 3 is more than 2.
        if (r.right - r.left <= 2 && r.bottom - r.top <= 2) {
            char format[256];
            XCHG_LoadString(10021, format, sizeof format);
            Note(XCHG_FormatText(format, {static_cast<int>(x), static_cast<int>(y)}, 512));
            ASFixedPoint p{};
            XCHG_AVPageViewDevicePointToPage(view, x, y, &p);
            // Page coordinates are 16.16 fixed-point numbers, so dividing by 65536 gives points:
            // 4718592 becomes 72.0.
            Note("Page point (" + Number(p.h / 65536.0) + ", " + Number(p.v / 65536.0) + "), keys" + Keys(flags) + ".");
            // Set before the view is invalidated, so that the redraw calls OnDraw with the new
            // place. The null rectangle covers the whole view, which also clears the square
            // painted at the old place.
            TheMarker() = Marker{true, x, y};
            XCHG_AVPageViewInvalidateRect(view, nullptr);
        } else {
            ASFixedRect page{};
            XCHG_AVPageViewDeviceRectToPage(view, &r, &page);
            Note("The test tool dragged from (" + std::to_string(r.left) + ", " + std::to_string(r.top) + ") to (" +
                 std::to_string(r.right) + ", " + std::to_string(r.bottom) + "): page rectangle " +
                 Number(page.left / 65536.0) + " " + Number(page.bottom / 65536.0) + " " + Number(page.right / 65536.0) +
                 " " + Number(page.top / 65536.0) + ", keys" + Keys(flags) + ".");
        }
        return 1;
    }
    ASBool AdjustCursor(AVPageView, AVDevCoord, AVDevCoord) override {
        XCHG_AVSysSetCursor(XCHG_AVSysGetStandardCursor(2));
        return 1;
    }
};

// Dialog 3000: a text to type, OK and Cancel; its placement is kept in the
// preferences under "TestDialog".
class TextDialog : public ADMC_ModalDialogBase {
public:
    explicit TextDialog(XCHG_PluginPreferences* preferences) : ADMC_ModalDialogBase(0, preferences) {}
    std::string text;

    ADMErr Initialize() override {
        // Shows whatever the caller put into text before Run, so the member serves as both the
        // initial value and the answer.
        SetItemTextAndRedraw(3001, text);
        return kADMNoErr;
    }
    void Notify(ADMNotifierRef notifier) override {
        ADMItemRef item = sADMNotifier->GetItem(notifier);
        // A notifier without an item gets the ID 0, which matches no case below and goes to the
        // base class.
        ASInt32 id = item ? sADMItem->GetID(item) : 0;
        if (id == 3002) {
            // Read before the dialog ends, while its items can still be asked. Cancel skips this,
            // so text then keeps the value it had before.
            text = GetItemText(3001);
            EndDialog(3002, false);
        } else if (id == 3003) {
            EndDialog(3003, true);
        } else {
            ADMC_ModalDialogBase::Notify(notifier);
        }
    }
    std::string GetPrefsKey() override { return "TestDialog"; }
};

// A colour swatch: an item that tracks the mouse, is notified when the mouse
// button is let go over it, and then asks for a colour with the host's picker.
class Swatch : public ADMC_ItemBase {
public:
    explicit Swatch(ADMItemRef item) : ADMC_ItemBase(item, NotifyFlag | TrackFlag) {
        // Limits the tracking to the press and the release, the two actions that Track looks at.
        sADMItem->SetMask(item, ADMActionMask(kADMButtonDownAction) | ADMActionMask(kADMButtonUpAction));
    }
    ADMRGBColor color{0xFFFF, 0, 0};
    // A release counts only when the press was seen here too: down sets m_pressed, and the
    // following up clears it and returns true. An up without an earlier down, as when the mouse
    // was pressed elsewhere, returns false.
    bool Track(ADMTrackerRef tracker) override {
        ADMAction action = sADMTracker->GetAction(tracker);
        if (action == kADMButtonDownAction) m_pressed = true;
        bool released = action == kADMButtonUpAction && m_pressed;
        if (released) m_pressed = false;
        return released;
    }
    void Notify(ADMNotifierRef notifier) override {
        if (!sADMNotifier->IsNotifierType(notifier, kADMUserChangedNotifier)) return;
        // The picker writes into a copy, so color changes only when the choice was accepted.
        ADMRGBColor chosen = color;
        if (sADMBasic->ChooseColor(nullptr, &color, &chosen)) color = chosen;
    }

private:
    bool m_pressed = false;
};

// Dialog 3100 ("VORN:ChooseDialog"): one of the open documents from a list,
// or a file chosen with Browse (the first entry then names it), and a colour.
class ChooseDialog : public ADMC_ModalDialogBase {
public:
    explicit ChooseDialog(XCHG_PluginPreferences* preferences) : ADMC_ModalDialogBase(0, preferences) {}
    // Filled by the caller before Run, because Initialize builds the list from it. List entry i +
    // 1 stands for docs[i], and entry 0 for the file chosen with Browse.
    std::vector<AVDoc> docs;
    std::string chosen;
    std::string browsed;
    ADMRGBColor color{0xFFFF, 0, 0};

    ADMErr Initialize() override {
        ADMListRef list = sADMItem->GetList(GetItem(3101));
        ADMEntryRef first = sADMList->InsertEntry(list, 0);
        sADMEntry->SetText(first, "<Browse for a file>");
        // Entry 0 cannot be picked until Browse has given it a file; Notify enables it then.
        sADMEntry->Enable(first, 0);
        for (size_t i = 0; i < docs.size(); ++i)
            sADMEntry->SetText(sADMList->InsertEntry(list, static_cast<ASInt32>(i + 1)),
                               XCHG_GetDocFileName(docs[i]).c_str());
        // Preselects the first open document when there is one, otherwise the entry for browsing.
        SelectListEntry(3101, docs.empty() ? 0 : 1);
        // Made here and not in the constructor, because the dialog's item must exist before the
        // swatch can attach to it.
        m_swatch = std::make_unique<Swatch>(GetItem(3104));
        return kADMNoErr;
    }
    void Notify(ADMNotifierRef notifier) override {
        ADMItemRef item = sADMNotifier->GetItem(notifier);
        ASInt32 id = item ? sADMItem->GetID(item) : 0;
        if (id == 3102) {
            char path[300];
            if (sADMBasic->ChooseFileToOpen("Choose a Document", "PDF Files (*.pdf)", nullptr, "*.pdf", path,
                                            sizeof path)) {
                browsed = path;
                ADMListRef list = sADMItem->GetList(GetItem(3101));
                ADMEntryRef first = sADMList->IndexEntry(list, 0);
                // Shows the part after the last slash: "/docs/a.pdf" gives "a.pdf". Without a
                // slash rfind returns npos, and npos + 1 wraps to 0, so the whole name is shown.
                sADMEntry->SetText(first, browsed.substr(browsed.rfind('/') + 1).c_str());
                sADMEntry->Enable(first, 1);
                SelectListEntry(3101, 0);
            }
        } else if (id == 3105) {
            ASInt32 index = GetSelectedListEntry(3101);
            // Undoes the shift by one made in Initialize: index 2 is docs[1]. An index that is not
            // above 0 takes the browsed path, which is empty when no file was chosen.
            chosen = index > 0 ? XCHG_GetDocFileName(docs[static_cast<size_t>(index - 1)]) : browsed;
            // Copied into the dialog's own member, because the caller reads the colour from there
            // after Run has returned.
            color = m_swatch->color;
            EndDialog(3105, false);
        } else if (id == 3106) {
            EndDialog(3106, true);
        } else {
            ADMC_ModalDialogBase::Notify(notifier);
        }
    }

private:
    std::unique_ptr<Swatch> m_swatch;
};

class HelloButton : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
};

// The data pointer is the vector that TestPlugin::Choose passes in. Returning 1 keeps the
// enumeration going to the next document.
ASBool CollectDoc(AVDoc doc, void* data) {
    static_cast<std::vector<AVDoc>*>(data)->push_back(doc);
    return 1;
}

// The hooks of the "Hook" command: the mouse hook swallows every click and counts it.
struct Hooks {
    HHOOK mouse = 0;
    HHOOK keyboard = 0;
    int swallowed = 0;
};

// A hook procedure gets no pointer to data of its own, so the handles and the counter must be
// reachable from a plain function.
Hooks& TheHooks() {
    static Hooks hooks;
    return hooks;
}

LRESULT MouseHook(int code, WPARAM wParam, LPARAM lParam) {
    // The rules for Windows hooks demand that a negative code is passed on unhandled. For the
    // others the result 1 keeps the message from its window.
    if (code < 0) return CallNextHookEx(TheHooks().mouse, code, wParam, lParam);
    ++TheHooks().swallowed;
    return 1;
}

LRESULT KeyboardHook(int code, WPARAM wParam, LPARAM lParam) {
    // Passes everything on, so keys work as before while the hook is installed.
    return CallNextHookEx(TheHooks().keyboard, code, wParam, lParam);
}

class TestPlugin : public XCHG_Plugin {
public:
    const char* GetName() override { return kName.c_str(); }
    ASInt32 GetRequiredAcrobatVersion() override { return 0x60000; }

    ASBool Initialize() override {
        // Checked before anything is created or registered, so that a host that cannot edit
        // refuses the plug-in with nothing to undo.
        if (!PDFL_ASGetConfiguration(PDFL_ASAtomFromString("CanEdit"))) return 0;
        m_preferences.Load(nullptr, VORN_TEST_PREFS);
        // The type is checked before the value is read as an integer, so a missing entry or one of
        // another type starts the count at 0.
        m_runs = m_preferences.Get("Runs", GLOB_Object()).GetType() == 2 ? m_preferences.Get("Runs", GLOB_Object()).GetInteger() : 0;
        m_help.Create(10001, "VornTestHelp.pdf");
        m_about.Create(10002, &m_aboutDialog);
        AVToolBarPositionRec position{};
        // The host expects the structure's own size in this field.
        position.size = sizeof position;
        position.stackNum = 1;
        position.offset = 2147483647;
        position.order = 2147483647;
        m_toolBar.Create(kToolBarName.c_str(), ("Test " + kName).c_str(), position);
        m_tool.Register();
        m_toolButton.Create(&m_tool, ("VORN:" + kName + "ToolButton").c_str(), 1001, 10015);
        m_helloButton.Create(("VORN:" + kName + "HelloButton").c_str(), 1002, 10014);
        // Room is asked for both buttons at once, so they are added together or not at all.
        if (m_toolBar.HasRoom(2, 0)) {
            m_toolBar.AddButton(m_helloButton, "endToolsGroup");
            m_toolBar.AddButton(m_toolButton, "endToolsGroup");
        }
        ASExtension extension = XCHG_GetExtensionID();
        // Wraps a static member function as a host callback. The cast drops the function's type,
        // so the compiler cannot check it: each function's signature must match what the host
        // calls for that registration.
        auto make = [&](auto proc) { return PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(proc)); };
        m_willClose = make(&TestPlugin::OnWillClose);
        XCHG_AVAppRegisterNotification(AVDocWillCloseNSEL, extension, m_willClose, this);
        m_layers = make(&TestPlugin::OnLayersChanged);
        XCHG_AVAppRegisterNotification(PDDocOCChangedNSEL, extension, m_layers, this);
        m_draw = make(&TestPlugin::OnDraw);
        XCHG_AVAppRegisterForPageViewDrawing(m_draw, this);
        // Made before the context-menu callback is registered, because OnContextMenu gives this
        // callback to every item it adds.
        m_contextExecute = make(&TestPlugin::OnContextItem);
        m_contextAddition = make(&TestPlugin::OnContextMenu);
        XCHG_AVAppRegisterForContextMenuAddition(PDFL_ASAtomFromString("Page"), m_contextAddition, this);
        return 1;
    }

    void InitializeFinished() override {
        m_hello.Create(10010, "Hello", 0, 0, 1003);
        m_fail.Create(10011, "Fail", 0, 0, 0);
        m_count.Create(10012, "Count", 0, 0, 0);
        m_assert.Create(10013, "Assert", 0, 0, 0);
        m_dialog.Create(10016, "Dialog", 0, 0, 0);
        m_throw.Create(10030, "Throw", 0, 0, 0);
        m_choose.Create(10031, "Choose", 0, 0, 0);
        m_draws.Create(10032, "Draws", 0, 0, 0);
        m_hideLayer.Create(10033, "HideLayer", 0, 0, 0);
        m_hook.Create(10034, "Hook", 0, 0, 0);
        m_unhook.Create(10035, "Unhook", 0, 0, 0);
        // AddMenuItem inserts at the top each time, so the items end up in the reverse of the
        // order of Items(). On a host from version 7, the first item may create the shared
        // submenu, and the others then find it by name.
        for (XCHG_AVMenuItemObj* item : Items()) m_toolBar.AddMenuItem(kToolBarName.c_str(), *item);
    }

    void AppWillQuit() override {
        // The counter is stored only here, so the runs counted in a session are kept when the host
        // quits in the normal way. The value must be put in before Save, and Close comes last.
        m_preferences.PutInteger("Runs", m_runs);
        m_preferences.Save();
        m_preferences.Close();
    }

    ASBool Unload() override {
        m_helloButton.Remove();
        m_toolButton.Remove();
        for (XCHG_AVMenuItemObj* item : Items()) item->Remove();
        m_help.Remove();
        m_about.Remove();
        m_tool.Unregister();
        // What it registered goes with it: nothing reaches an unloaded plug-in.
        ASExtension extension = XCHG_GetExtensionID();
        // The selector, extension, callback and data pointer must be the same as at the
        // registration, or the host does not find the entry. This is why the callbacks are kept in
        // members.
        XCHG_AVAppUnregisterNotification(AVDocWillCloseNSEL, extension, m_willClose, this);
        XCHG_AVAppUnregisterNotification(PDDocOCChangedNSEL, extension, m_layers, this);
        XCHG_AVAppUnregisterForPageViewDrawing(m_draw);
        return 1;
    }

    // Reached from the menu item and, through HelloButton::Execute, from the toolbar button.
    void SayHello() {
        char format[256];
        XCHG_LoadString(10020, format, sizeof format);
        std::string text = XCHG_FormatText(format, {kName}, 512);
        XCHG_AVAlertNote(text.c_str());
        GLIB_TRACE(GLIB_TRACE_INFO, "said hello");
    }
    // This and ThrowOnPurpose leave a command by two different ways: the framework's own exception
    // with an error code, and a standard exception that has none.
    void FailOnPurpose() { GLIB_THROW(GLIB_Exception, 1151001, "The test command failed on purpose"); }
    void ThrowOnPurpose() { throw std::runtime_error("The test command threw a standard exception"); }
    void CountRun() { ++m_runs; }
    // The count normally starts at 0 and only grows, so the condition is false and the assertion
    // fails.
    void AssertOnPurpose() { GLIB_ASSERT(m_runs < 0); }
    // The count is kept between runs, so the item can be marked at start-up before it was chosen
    // in this session.
    ASBool IsCountMarked() { return m_runs > 0 ? 1 : 0; }
    void AskText() {
        TextDialog dialog(&m_preferences);
        // Run gives back the ID that was passed to EndDialog; any result but that of the OK button
        // is reported as a cancelled dialog.
        if (dialog.Run("VORN:TestDialog", 3000, ADMC_DialogBase::NotifyFlag, 0) == 3002)
            ADMC_AlertNote(ADMC_FormatString(10022, dialog.text));
        else
            ADMC_AlertNote(ADMC_LoadString(10023));
    }
    void Choose() {
        ChooseDialog dialog(&m_preferences);
        // Must come before Run, whose Initialize turns the documents into list entries.
        XCHG_AVAppEnumDocs(&CollectDoc, &dialog.docs);
        if (dialog.Run("VORN:ChooseDialog", 3100, ADMC_DialogBase::NotifyFlag, 0) != 3105) {
            Note("Nothing was chosen.");
            return;
        }
        // The colour channels have 16 bits, and the shift keeps the upper 8: 0xFFFF becomes 255,
        // so the untouched swatch is reported as 255,0,0.
        Note("Chosen: " + (dialog.chosen.empty() ? std::string("nothing") : dialog.chosen) + ", colour " +
             std::to_string(dialog.color.red >> 8) + "," + std::to_string(dialog.color.green >> 8) + "," +
             std::to_string(dialog.color.blue >> 8) + ".");
    }
    void ReportDraws() { Note("Draw count: " + std::to_string(m_drawn) + "."); }
    // Hides the front document's first layer as a layer move does: the state
    // in the layer context, then the page-changed call, which redraws the views.
    void HideLayer() {
        AVDoc doc = XCHG_AVAppGetActiveDoc();
        if (!doc) return;
        PDDoc pdDoc = XCHG_AVDocGetPDDoc(doc);
        std::vector<PDOCG> groups;
        // The lambda captures nothing, so that it converts to the plain function pointer the call
        // takes; the vector reaches it through data. All groups are collected, although only the
        // first is used.
        PDFL_PDDocEnumOCGs(
            pdDoc,
            [](PDOCG ocg, void* data) -> ASBool {
                static_cast<std::vector<PDOCG>*>(data)->push_back(ocg);
                return 1;
            },
            &groups);
        if (groups.empty()) {
            Note("The document has no layers.");
            return;
        }
        PDFL_PDOCGSetCurrentState(groups[0], PDFL_PDDocGetOCContext(pdDoc), 0);
        PDFL_PDPageLayersChanged(XCHG_AVPageViewGetPage(XCHG_AVDocGetPageView(doc)), 1);
        Note("The first layer was hidden.");
    }
    void Hook() {
        Hooks& h = TheHooks();
        // Both hooks are set for the current thread only, so the input of other threads is not
        // affected.
        h.mouse = SetWindowsHookExA(WH_MOUSE, &MouseHook, 0, GetCurrentThreadId());
        h.keyboard = SetWindowsHookExA(WH_KEYBOARD, &KeyboardHook, 0, GetCurrentThreadId());
        h.swallowed = 0;
        Note(h.mouse && h.keyboard ? "The hooks are installed." : "A hook cannot be installed.");
    }
    void Unhook() {
        Hooks& h = TheHooks();
        bool done = UnhookWindowsHookEx(h.mouse) && UnhookWindowsHookEx(h.keyboard);
        h.mouse = h.keyboard = 0;
        Note(std::string(done ? "The hooks are removed" : "The hooks cannot be removed") + "; the mouse hook swallowed " +
             std::to_string(h.swallowed) + " clicks.");
    }

    static void OnWillClose(AVDoc doc, void* data) {
        // The host calls this function directly, so its body runs inside XCHG_Guard, as do those
        // of the other callbacks below.
        XCHG_Guard("TestPlugin", "OnWillClose", [&] { Note(kName + " sees " + XCHG_GetDocFileName(doc) + " close."); });
    }
    static void OnLayersChanged(PDDoc, ASBool wholeDocument, void*) {
        XCHG_Guard("TestPlugin", "OnLayersChanged", [&] {
            Note(kName + " sees the layers change" + (wholeDocument ? " in the whole document." : "."));
        });
    }
    // Paints the marker, an 8 x 8 green square, where the test tool was last clicked.
    static void OnDraw(AVPageView view, const AVDevRect*, void* data) {
        XCHG_Guard("TestPlugin", "OnDraw", [&] {
            // Counted before the test for a marker, so the "Draws" command also reports drawings
            // that painted nothing.
            ++static_cast<TestPlugin*>(data)->m_drawn;
            const Marker& m = TheMarker();
            if (!m.set) return;
            BITMAPINFO info{};
            info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            info.bmiHeader.biWidth = 8;
            // A negative height makes the first row of the bitmap the top one.
            info.bmiHeader.biHeight = -8;
            info.bmiHeader.biPlanes = 1;
            info.bmiHeader.biBitCount = 32;
            info.bmiHeader.biCompression = BI_RGB;
            void* bits = nullptr;
            HBITMAP green = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
            if (!green || !bits) return;
            // 8 x 8 pixels make 64 values of 32 bits each, laid out as 0x00RRGGBB: red 0, green
            // 0xC0 (192), blue 0.
            for (int i = 0; i < 64; ++i) static_cast<unsigned*>(bits)[i] = 0x0000C000;
            HDC source = CreateCompatibleDC(0);
            HGDIOBJ before = SelectObject(source, green);
            WinPort port = XCHG_AVPageViewAcquireMachinePort(view);
            // Moved by half its size to centre the square: a click at (100, 50) covers 96 to 103
            // across and 46 to 53 down.
            BitBlt(port.hDC, m.x - 4, m.y - 4, 8, 8, source, 0, 0, SRCCOPY);
            XCHG_AVPageViewReleaseMachinePort(view, port);
            // The green bitmap must be out of the device context before it is deleted, since GDI
            // does not delete a bitmap that is still selected.
            SelectObject(source, before);
            DeleteDC(source);
            DeleteObject(green);
        });
    }
    // Two items of one name and a third: the host tells them apart by their place.
    static void OnContextMenu(ASAtom, AVMenu menu, void*, void* data) {
        XCHG_Guard("TestPlugin", "OnContextMenu", [&] {
            auto* plugin = static_cast<TestPlugin*>(data);
            const char* names[] = {"VORN:TestContextItem", "VORN:TestContextItem", "VORN:TestContextOther"};
            for (std::uintptr_t i = 0; i < 3; ++i) {
                AVMenuItem item = XCHG_AVMenuItemNew(("Context item " + std::to_string(i + 1)).c_str(), names[i], 0, 0,
                                                     0, 0, 0, XCHG_GetExtensionID());
                // The item's number, 1 to 3, travels in the data pointer itself. It tells
                // OnContextItem which item was chosen, even though two of them share a name and
                // all share one callback.
                XCHG_AVMenuItemSetExecuteProc(item, plugin->m_contextExecute, reinterpret_cast<void*>(i + 1));
                XCHG_AVMenuAddMenuItem(menu, item, APPEND_MENUITEM);
                // Gives up only the reference made here; the menu keeps its own.
                XCHG_AVMenuItemRelease(item);
            }
        });
    }
    static void OnContextItem(void* data) {
        XCHG_Guard("TestPlugin", "OnContextItem", [&] {
            // The pointer is a number from OnContextMenu and must not be dereferenced.
            Note("Context item " + std::to_string(reinterpret_cast<std::uintptr_t>(data)) + " was chosen, keys" +
                 Keys(XCHG_AVSysGetModifiers()) + ".");
        });
    }

private:
    // Listed from the bottom of the menu to the top, because each item is inserted above the one
    // before. A new command must be added here as well, or it is neither shown in the menu nor
    // removed by Unload.
    std::vector<XCHG_AVMenuItemObj*> Items() {
        return {&m_unhook, &m_hook, &m_hideLayer, &m_draws, &m_choose, &m_throw,
                &m_dialog, &m_assert, &m_count, &m_fail, &m_hello};
    }

    XCHG_PluginPreferences m_preferences;
    int m_runs = 0;
    // Counts the drawings of this session only; unlike m_runs it is not stored.
    int m_drawn = 0;
    XCHG_HelpMenuItem m_help;
    XCHG_AboutMenuItem m_about;
    XCHG_FreebieAboutDialog m_aboutDialog;
    XCHG_ToolBar m_toolBar;
    TestTool m_tool;
    XCHG_ToolButtonTool m_toolButton;
    HelloButton m_helloButton;
    ASCallback m_willClose = 0;
    ASCallback m_layers = 0;
    ASCallback m_draw = 0;
    ASCallback m_contextAddition = 0;
    ASCallback m_contextExecute = 0;
    XCHG_MenuItem<TestPlugin> m_hello{this, &TestPlugin::SayHello};
    XCHG_MenuItem<TestPlugin> m_fail{this, &TestPlugin::FailOnPurpose};
    XCHG_MenuItem<TestPlugin> m_count{this, &TestPlugin::CountRun, nullptr, &TestPlugin::IsCountMarked};
    XCHG_MenuItem<TestPlugin> m_assert{this, &TestPlugin::AssertOnPurpose};
    XCHG_MenuItem<TestPlugin> m_dialog{this, &TestPlugin::AskText};
    XCHG_MenuItem<TestPlugin> m_throw{this, &TestPlugin::ThrowOnPurpose};
    XCHG_MenuItem<TestPlugin> m_choose{this, &TestPlugin::Choose};
    XCHG_MenuItem<TestPlugin> m_draws{this, &TestPlugin::ReportDraws};
    XCHG_MenuItem<TestPlugin> m_hideLayer{this, &TestPlugin::HideLayer};
    XCHG_MenuItem<TestPlugin> m_hook{this, &TestPlugin::Hook};
    XCHG_MenuItem<TestPlugin> m_unhook{this, &TestPlugin::Unhook};
};

// The module entry and HelloButton both come through here and so share one plug-in object, which
// is built at the first call.
XCHG_Plugin* GetTestPlugin() {
    static TestPlugin plugin;
    return &plugin;
}

// Defined after TestPlugin because it needs the complete class. The cast holds because
// GetTestPlugin returns the address of a TestPlugin.
void HelloButton::Execute() { static_cast<TestPlugin*>(GetTestPlugin())->SayHello(); }

}  // namespace

XCHG_PLUGIN_MODULE(GetTestPlugin)
