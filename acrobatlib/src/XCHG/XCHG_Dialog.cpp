/*
 * Runs a Windows dialog as a window object and reaches its controls by their ids. CreateModeless
 * builds the dialog from a template; XCHG_DialogProc receives the object with WM_INITDIALOG,
 * attaches it, and afterwards finds it through a window property to pass commands on to OnCommand.
 * The values of list items are kept in m_listData, by control id and item index, not in the
 * control, so list changes must go through the methods here to keep both in step.
 */
#include "XCHG/XCHG_Dialog.h"

#include <cstdio>
#include <new>

#include "GLIB/GLIB_Exception.h"
#include "PDFL/PDFL_HostTables.h"
#include "WIN32/WIN32_Resources.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_LocaleModule.h"
#include "XCHG/XCHG_TraceLog.h"
#include "XCHG/XCHG_WinCalls7.h"

XCHG_Dialog::XCHG_Dialog() : m_modeless(0), m_resourceModule(0) {}
XCHG_Dialog::~XCHG_Dialog() { m_listData.clear(); }

// Only window state messages go to Dispatch. Painting, keys and mouse buttons go straight on to
// the previous procedure, because Dispatch would end them and the dialog would lose its standard
// handling.
LRESULT XCHG_Dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_DESTROY:
        case WM_MOVE:
        case WM_SIZE:
        case WM_ACTIVATE:
        case WM_SETFOCUS:
        case WM_KILLFOCUS:
        case WM_CLOSE:
        case WM_WINDOWPOSCHANGING:
        case WM_WINDOWPOSCHANGED:
        case WM_TIMER:
        case WM_SIZING:
        case WM_MOVING:
            return Dispatch(message, wParam, lParam);
        default:
            return XCHG_WinWindowSubclass::WindowProc(message, wParam, lParam);
    }
}

HMODULE XCHG_Dialog::GetResourceModule() { return m_resourceModule; }
void XCHG_Dialog::DidCreate() {}
void XCHG_Dialog::WillDestroy() {}
void XCHG_Dialog::DidBecomeKey() {}
void XCHG_Dialog::WillResignKey() {}
void XCHG_Dialog::MouseDown(AVDevCoord, AVDevCoord, const AVPlatformEvent*) {}
void XCHG_Dialog::DidMove(const AVDevRect&) {}
void XCHG_Dialog::KeyDown(ASUns16, const AVPlatformEvent*) {}
void XCHG_Dialog::Draw(const AVDevRect&) {}
void XCHG_Dialog::DidActivate() { XCHG_AVWindowBecomeKey(GetAVWindow()); }
// Overrides the destruction of the Windows window, so the host's request for it leaves the dialog
// standing.
void XCHG_Dialog::DestroyPlatformThing(HWND) {}

UINT XCHG_Dialog::GetItemText(int id, char* buffer, int size) { return GetDlgItemTextA(GetPlatformWindow(), id, buffer, size); }
// TRUE makes the number signed, so -5 survives the cast to UINT and is shown as -5.
void XCHG_Dialog::SetItemInt(int id, int value) { SetDlgItemInt(GetPlatformWindow(), id, static_cast<UINT>(value), TRUE); }
void XCHG_Dialog::MoveItem(int id, int x, int y, int width, int height) {
    MoveWindow(GetItem(id), x, y, width, height, TRUE);
}
void XCHG_Dialog::SetButtonImage(int id, HANDLE image, bool isBitmap) {
    SendDlgItemMessageA(GetPlatformWindow(), id, BM_SETIMAGE, isBitmap ? IMAGE_BITMAP : IMAGE_ICON,
                        static_cast<LPARAM>(image));
}
void XCHG_Dialog::SetItemText(int id, const char* text) { SetDlgItemTextA(GetPlatformWindow(), id, text); }
void XCHG_Dialog::OnCommand(int, int) {}
void XCHG_Dialog::DoIdle() {}

bool XCHG_Dialog::HandleDialogMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COMMAND) return false;
    WORD code = HIWORD(wParam);
    // Code 0 is a button click or menu choice; 1 is an accelerator and also the selection change
    // of a list or combo box. A wParam of 0x00010005 thus gives OnCommand(5, 0). Other
    // notifications, such as edit changes, count as handled without a call.
    if (code == 0 || code == 1) OnCommand(LOWORD(wParam), 0);
    return true;
}

void XCHG_Dialog::CreateModeless(int templateId, int, unsigned char flag, int) {
    m_modeless = flag;
    if (flag) return;
    XCHG_LocaleModule& locale = XCHG_GetLocaleModule();
    m_resourceModule = locale.GetResourceModule();
    const char* name = MAKEINTRESOURCEA(static_cast<unsigned>(templateId));
    // WM_INITDIALOG arrives before this call returns, so the object is already attached by then.
    // The pointer must be passed as an XCHG_Dialog, the type that XCHG_DialogProc casts back to.
    HWND dialog = CreateDialogParamA(m_resourceModule, name, XCHG_GetMainWindow(), &XCHG_DialogProc,
                                     reinterpret_cast<LPARAM>(this));
    if (!dialog) {
        // The template could not be opened from the locale's module, so the fallback module is
        // tried and remembered as the resource module.
        m_resourceModule = locale.GetFallbackModule();
        dialog = CreateDialogParamA(m_resourceModule, name, XCHG_GetMainWindow(), &XCHG_DialogProc,
                                    reinterpret_cast<LPARAM>(this));
    }
    XCHG_WinAppRegisterModelessDialog(dialog);
}

HWND XCHG_Dialog::GetItem(int id) const { return GetDlgItem(GetPlatformWindow(), id); }
int XCHG_Dialog::GetItemInt(int id) const {
    // No success flag is asked for, so 0 can mean the number 0 or a text that is no number.
    return static_cast<int>(GetDlgItemInt(GetPlatformWindow(), id, nullptr, TRUE));
}
void XCHG_Dialog::EnableItem(int id) { EnableWindow(GetItem(id), TRUE); }
void XCHG_Dialog::DisableItem(int id) { EnableWindow(GetItem(id), FALSE); }
void XCHG_Dialog::ShowItem(int id) { ShowWindow(GetItem(id), SW_SHOW); }
void XCHG_Dialog::HideItem(int id) { ShowWindow(GetItem(id), SW_HIDE); }
void XCHG_Dialog::SelectText(int id, int start, int end) {
    // By the rule of EM_SETSEL, 0 and -1 select the whole text, and a start of -1 removes the
    // selection.
    SendDlgItemMessageA(GetPlatformWindow(), id, EM_SETSEL, static_cast<WPARAM>(start), end);
}
bool XCHG_Dialog::IsChecked(int id) const { return SendDlgItemMessageA(GetPlatformWindow(), id, BM_GETCHECK, 0, 0) != 0; }
void XCHG_Dialog::SetChecked(int id, bool checked) {
    SendDlgItemMessageA(GetPlatformWindow(), id, BM_SETCHECK, checked ? 1 : 0, 0);
}
bool XCHG_Dialog::ToggleChecked(int id) {
    // The third state of a check box, 2, counts as checked, so toggling it clears the box.
    bool state = !IsChecked(id);
    SetChecked(id, state);
    return state;
}
int XCHG_Dialog::ComboGetSelection(int id) const {
    return static_cast<int>(SendDlgItemMessageA(GetPlatformWindow(), id, CB_GETCURSEL, 0, 0));
}
void XCHG_Dialog::ComboSetSelection(int id, int index) {
    // The index is cut to 16 bits: -1 goes out as 65535, which lies beyond the items of a shorter
    // list.
    SendDlgItemMessageA(GetPlatformWindow(), id, CB_SETCURSEL, static_cast<WPARAM>(static_cast<WORD>(index)), 0);
}
int XCHG_Dialog::ComboGetText(int id, int index, char* buffer, int size) const {
    WPARAM at = static_cast<WORD>(index);
    // The length leaves out the terminator: "Letter" gives 6 and needs a buffer of 7. A bad index
    // gives a negative value, which is returned as it is.
    int length = static_cast<int>(SendDlgItemMessageA(GetPlatformWindow(), id, CB_GETLBTEXTLEN, at, 0));
    if (length < 0) return length;
    // The text and its terminator must fit; otherwise only the length comes back.
    if (!buffer || size < length + 1) return length;
    return static_cast<int>(SendDlgItemMessageA(GetPlatformWindow(), id, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(buffer)));
}
void XCHG_Dialog::ComboAppend(int id, const char* text) {
    LRESULT count = SendDlgItemMessageA(GetPlatformWindow(), id, CB_GETCOUNT, 0, 0);
    // Inserting at the count puts the text last even in a sorted box, where CB_ADDSTRING would
    // sort it in.
    SendDlgItemMessageA(GetPlatformWindow(), id, CB_INSERTSTRING, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(text));
}
void XCHG_Dialog::ComboDelete(int id, int index) {
    SendDlgItemMessageA(GetPlatformWindow(), id, CB_DELETESTRING, static_cast<WORD>(index), 0);
}
void XCHG_Dialog::ComboReset(int id) { SendDlgItemMessageA(GetPlatformWindow(), id, CB_RESETCONTENT, 0, 0); }
LPARAM XCHG_Dialog::ComboGetData(int id, int index) const {
    return SendDlgItemMessageA(GetPlatformWindow(), id, CB_GETITEMDATA, static_cast<WORD>(index), 0);
}
void XCHG_Dialog::ComboSetData(int id, int index, LPARAM value) {
    SendDlgItemMessageA(GetPlatformWindow(), id, CB_SETITEMDATA, static_cast<WORD>(index), value);
}
void XCHG_Dialog::ListSelect(int id, int index) {
    SendDlgItemMessageA(GetPlatformWindow(), id, LB_SETSEL, TRUE, static_cast<WORD>(index));
}
int XCHG_Dialog::ListGetCount(int id) const {
    return static_cast<int>(SendDlgItemMessageA(GetPlatformWindow(), id, LB_GETCOUNT, 0, 0));
}
int XCHG_Dialog::ListGetSelection(int id) const {
    return static_cast<int>(SendDlgItemMessageA(GetPlatformWindow(), id, LB_GETCURSEL, 0, 0));
}
bool XCHG_Dialog::ListIsSelected(int id, int index) const {
    // An invalid index answers -1, which must not pass for selected.
    return SendDlgItemMessageA(GetPlatformWindow(), id, LB_GETSEL, static_cast<WORD>(index), 0) > 0;
}
int XCHG_Dialog::ListGetSelectionCount(int id) const {
    return static_cast<int>(SendDlgItemMessageA(GetPlatformWindow(), id, LB_GETSELCOUNT, 0, 0));
}
int XCHG_Dialog::ListGetSelectedItems(int id, int maximum, int* items) const {
    return static_cast<int>(SendDlgItemMessageA(GetPlatformWindow(), id, LB_GETSELITEMS,
                                                static_cast<WPARAM>(maximum), reinterpret_cast<LPARAM>(items)));
}

void XCHG_Dialog::ListAdd(int id, const char* text) {
    LRESULT at = SendDlgItemMessageA(GetPlatformWindow(), id, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    // A failed addition answers a negative value and leaves the data untouched.
    if (at >= 0) ListSetData(id, static_cast<int>(at), 0);
}

void XCHG_Dialog::ListInsert(int id, int index, const char* text) {
    // The control is changed first, as it decides the final position, and the data follows.
    LRESULT at = SendDlgItemMessageA(GetPlatformWindow(), id, LB_INSERTSTRING, static_cast<WORD>(index),
                                     reinterpret_cast<LPARAM>(text));
    if (at < 0) return;
    auto control = static_cast<size_t>(static_cast<WORD>(id));
    if (m_listData.size() <= control) m_listData.resize(control + 1);
    auto& row = m_listData[control];
    auto place = static_cast<size_t>(at);
    // Items without stored data leave the row short, so it is filled up with zeros to the
    // insertion point. A row 7, 9 with an insertion at 1 becomes 7, 0, 9; with one at 4 it becomes
    // 7, 9, 0, 0, 0.
    if (row.size() < place) row.resize(place, 0);
    row.insert(row.begin() + static_cast<std::ptrdiff_t>(place), 0);
}

void XCHG_Dialog::ListDelete(int id, int index) {
    auto control = static_cast<size_t>(static_cast<WORD>(id));
    auto place = static_cast<size_t>(static_cast<WORD>(index));
    // Removing the value moves the later ones down by one, as the control does with its items. An
    // item without a stored value is deleted in the control alone.
    if (control < m_listData.size() && place < m_listData[control].size())
        m_listData[control].erase(m_listData[control].begin() + static_cast<std::ptrdiff_t>(place));
    SendDlgItemMessageA(GetPlatformWindow(), id, LB_DELETESTRING, place, 0);
}

void XCHG_Dialog::ListReset(int id) {
    auto control = static_cast<size_t>(static_cast<WORD>(id));
    if (control < m_listData.size()) m_listData[control].clear();
    SendDlgItemMessageA(GetPlatformWindow(), id, LB_RESETCONTENT, 0, 0);
}

ASUns32 XCHG_Dialog::ListGetData(int id, int index) const {
    auto control = static_cast<size_t>(static_cast<WORD>(id));
    auto place = static_cast<size_t>(static_cast<WORD>(index));
    // An item without a stored value reads as 0, the same as one whose value is 0.
    if (control >= m_listData.size() || place >= m_listData[control].size()) return 0;
    return m_listData[control][place];
}

void XCHG_Dialog::ListSetData(int id, int index, ASUns32 value) {
    auto control = static_cast<size_t>(static_cast<WORD>(id));
    auto place = static_cast<size_t>(static_cast<WORD>(index));
    // Rows are indexed directly by control id, so a first value for id 1005 grows the table to
    // 1006 rows, the others empty.
    if (m_listData.size() <= control) m_listData.resize(control + 1);
    auto& row = m_listData[control];
    if (row.size() <= place) row.resize(place + 1, 0);
    row[place] = value;
}

LRESULT XCHG_DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    try {
        if (message == WM_INITDIALOG) {
            auto* object = reinterpret_cast<XCHG_Dialog*>(lParam);
            // Attaches the object to the dialog. TRUE then lets Windows give the focus to the
            // first control.
            if (object) object->CreateFromPlatformWindow(dialog, 0, 0);
            return TRUE;
        }
        // The property is read back as the subclass base; the dynamic cast then makes sure that it
        // belongs to a dialog.
        auto* subclass = static_cast<XCHG_WinWindowSubclass*>(GetPropA(dialog, XCHG_WinWindowSubclassProp));
        auto* object = dynamic_cast<XCHG_Dialog*>(subclass);
        // Messages sent before WM_INITDIALOG find no object yet and get the standard handling.
        if (!object) return FALSE;
        return object->HandleDialogMessage(message, wParam, lParam) ? TRUE : FALSE;
    } catch (const GLIB_Exception& e) {
        PDFL_HostTables::Raise(e.GetCode());
    } catch (const std::bad_alloc&) {
        PDFL_HostTables::Raise(static_cast<ASErrorCode>(0x40000001));
    } catch (...) {
        XCHG_DebugPrintf("%s::%s caught an unknown exception\n", "XCHG_Dialog", "DlgProc");
        PDFL_HostTables::Raise(static_cast<ASErrorCode>(0x40000001));
    }
}

void XCHG_DialogIdleProc(void* clientData) {
    XCHG_Guard("XCHG_Dialog", "DoIdle", [&] {
        // The client data must have been registered as an XCHG_Dialog pointer, since a cast from
        // void* adjusts nothing; null is passed over.
        if (auto* dialog = static_cast<XCHG_Dialog*>(clientData)) dialog->DoIdle();
    });
}
