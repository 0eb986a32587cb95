/*
 * Checks the window manager that stands behind the Windows API calls: positions, timers, painting,
 * keys, dialogs, the colour chooser and the tie between a host window and its platform window.
 * Most tests act on one window whose procedure logs chosen messages, and compare the log with the
 * exact order expected. Time moves only when a test advances the application's clock, and modal
 * dialogs and the colour chooser take their answers from UI_Script, so the answers must be pushed
 * before the call.
 */
#include <gtest/gtest.h>

#include "UI/UI_HostWindows.h"
#include "UI/UI_Script.h"
#include "UI/UI_WinUser.h"
#include "UI_TestSupport.h"
#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_Model.h"
#include "WIN32/WIN32_Resources.h"
#include "WIN32/WIN32_System.h"

namespace {

// One log for both LoggingProc and TimerProc, so a test can check the order of window messages and
// timer procedures among each other.
std::vector<std::string>& Log() {
    static std::vector<std::string> log;
    return log;
}

// Records a message before handing it on, so messages that the default procedure sends in turn
// come later in the log. Passing everything to DefWindowProcA matters: it turns
// WM_WINDOWPOSCHANGED into WM_MOVE and WM_SIZE and validates the update region on WM_PAINT.
LRESULT LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_MOVE: Log().push_back("WM_MOVE"); break;
        case WM_SIZE: Log().push_back("WM_SIZE " + std::to_string(wParam)); break;
        case WM_WINDOWPOSCHANGING: Log().push_back("WM_WINDOWPOSCHANGING"); break;
        case WM_WINDOWPOSCHANGED: Log().push_back("WM_WINDOWPOSCHANGED"); break;
        case WM_TIMER: Log().push_back("WM_TIMER " + std::to_string(wParam)); break;
        case WM_PAINT: Log().push_back("WM_PAINT"); break;
        case WM_DESTROY: Log().push_back("WM_DESTROY"); break;
        default: break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void TimerProc(HWND, UINT, std::uintptr_t id, DWORD) { Log().push_back("proc " + std::to_string(id)); }

class UI_WindowManagerTest : public UI_Fixture {
protected:
    void SetUp() override {
        UI_Fixture::SetUp();
        Log().clear();
        m_window = CreateWindowExA(0, "VornWindow", "w", WS_POPUP | WS_CAPTION, 10, 20, 200, 100, 0, 0, 0, nullptr);
        // The logging procedure is put in only after creation, so the messages sent while the
        // window is made do not reach the log.
        SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LoggingProc));
    }
    void TearDown() override {
        // Some tests destroy the window themselves, hence the check. The real tick count is put
        // back because one test replaces it.
        if (IsWindow(m_window)) DestroyWindow(m_window);
        WIN32_UseRealTickCount();
        UI_Fixture::TearDown();
    }
    HWND m_window = 0;
};

// A dialog procedure that handles nothing but the initialisation.
LRESULT PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(UI_WindowManagerTest, MovingAndSizingSendThePositionMessagesThenMoveAndSize) {
    // The window was created at 10,20 with size 200 by 100. Only the position changes here, so
    // WM_MOVE comes without WM_SIZE.
    SetWindowPos(m_window, 0, 30, 40, 200, 100, SWP_NOZORDER);
    EXPECT_EQ((std::vector<std::string>{"WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED", "WM_MOVE"}), Log());
    Log().clear();
    // Same position, new width: WM_SIZE comes without WM_MOVE. Its wParam 0 is SIZE_RESTORED.
    MoveWindow(m_window, 30, 40, 250, 100, TRUE);
    EXPECT_EQ((std::vector<std::string>{"WM_WINDOWPOSCHANGING", "WM_WINDOWPOSCHANGED", "WM_SIZE 0"}), Log());
    RECT r{};
    GetWindowRect(m_window, &r);
    // Left edge 30 plus width 250.
    EXPECT_EQ(280, r.right);
    RECT client{};
    GetClientRect(m_window, &client);
    // The client area loses the border on both sides, and in height the caption as well.
    EXPECT_EQ(250 - 2 * WIN_BORDER, client.right);
    EXPECT_EQ(100 - 2 * WIN_BORDER - WIN_CAPTION, client.bottom);
}

TEST_F(UI_WindowManagerTest, TimersRunOnTheVirtualClock) {
    EXPECT_EQ(1u, SetTimer(m_window, 7, 100, nullptr));
    // Without a window the id passed in is not used: the host chooses one, returns it and hands it
    // to TimerProc.
    std::uintptr_t free = SetTimer(0, 0, 250, &TimerProc);
    EXPECT_NE(0u, free);
    UI_App::AdvanceClock(99);
    EXPECT_TRUE(Log().empty());
    UI_App::AdvanceClock(1);
    EXPECT_EQ((std::vector<std::string>{"WM_TIMER 7"}), Log());
    // The clock goes from 100 to 300 in one step, yet the timers run in the order they fall due:
    // the window's at 200, the free one at 250, the window's again at 300.
    UI_App::AdvanceClock(200);
    EXPECT_EQ((std::vector<std::string>{"WM_TIMER 7", "WM_TIMER 7", "proc " + std::to_string(free), "WM_TIMER 7"}),
              Log());
    EXPECT_TRUE(KillTimer(0, free));
    EXPECT_FALSE(KillTimer(0, free));
    // A window's timers end with it.
    size_t timers = UI_CountTimers();
    // The free timer is already killed, so the count drops by one for timer 7 alone.
    DestroyWindow(m_window);
    EXPECT_EQ(timers - 1, UI_CountTimers());
}

TEST_F(UI_WindowManagerTest, TheUpdateRegionIsPaintedOnceAndValidatedByTheProcedure) {
    RECT none{};
    EXPECT_FALSE(GetUpdateRect(m_window, &none, FALSE));
    // The update rectangle is the bounding box of both: 0,0 to 20,30.
    RECT a{0, 0, 10, 10}, b{5, 5, 20, 30};
    InvalidateRect(m_window, &a, FALSE);
    InvalidateRect(m_window, &b, FALSE);
    RECT u{};
    ASSERT_TRUE(GetUpdateRect(m_window, &u, FALSE));
    EXPECT_EQ(20, u.right);
    EXPECT_EQ(30, u.bottom);
    // The default procedure validates the region, as Windows' does: one paint message.
    UpdateWindow(m_window);
    UpdateWindow(m_window);
    EXPECT_EQ((std::vector<std::string>{"WM_PAINT"}), Log());
    EXPECT_FALSE(GetUpdateRect(m_window, &u, FALSE));
    InvalidateRect(m_window, &b, FALSE);
    // This does not cover the invalid rectangle from 5,5 to 20,30, so the region stays. A null
    // rectangle validates the whole window.
    RECT small{0, 0, 5, 5};
    ValidateRect(m_window, &small);
    EXPECT_TRUE(GetUpdateRect(m_window, &u, FALSE)) << "a smaller rectangle leaves the region";
    ValidateRect(m_window, nullptr);
    EXPECT_FALSE(GetUpdateRect(m_window, &u, FALSE));
    Log().clear();
    UpdateWindow(m_window);
    EXPECT_TRUE(Log().empty());
}

TEST_F(UI_WindowManagerTest, KeysDeviceContextsAndTheTickCount) {
    UI_App::SetModifiers(AV_SHIFT | AV_SPACE);
    // The high bit of the result means that the key is down; keys not among the modifiers give
    // plain 0.
    EXPECT_NE(0, GetAsyncKeyState(VK_SHIFT) & 0x8000);
    EXPECT_NE(0, GetAsyncKeyState(VK_SPACE) & 0x8000);
    EXPECT_EQ(0, GetAsyncKeyState(VK_CONTROL));
    EXPECT_EQ(0, GetAsyncKeyState(VK_MENU));
    UI_App::SetModifiers(0);
    HDC dc = GetDC(m_window);
    ASSERT_NE(0u, dc);
    SIZE size{};
    EXPECT_TRUE(GetTextExtentPoint32A(dc, "abc", 3, &size));
    EXPECT_EQ(1, ReleaseDC(m_window, dc));
    DestroyWindow(m_window);
    EXPECT_EQ(0u, GetDC(m_window));
    // From a set value the tick count follows the virtual clock: 5000 plus 40.
    WIN32_SetTickCount(5000);
    UI_App::AdvanceClock(40);
    EXPECT_EQ(5040u, GetTickCount());
}

TEST_F(UI_WindowManagerTest, DialogsFromTemplatesRunOnScriptedSteps) {
    std::string error;
    // The module's resources are given as text: dialog 40 with controls 41 to 43 and a default
    // button whose id 1 is IDOK.
    HMODULE module = WIN32_RegisterModule(L"/tmp/uiwm/Dialogs.api",
                                          "DIALOG 40 0 0 100 60 caption\n"
                                          "  TITLE \"Pick\"\n"
                                          "  ITEM 41 combobox 5 5 80 40\n"
                                          "  ITEM 42 edit 5 20 80 12 \"text\"\n"
                                          "  ITEM 43 button 5 35 80 12 \"Tick\" checkbox\n"
                                          "  ITEM 1 button 5 45 40 12 \"OK\" default\n"
                                          "END\n",
                                          &error);
    ASSERT_NE(0u, module) << error;
    HWND modeless = CreateDialogParamA(module, MAKEINTRESOURCEA(40), 0, &PlainDialogProc, 0);
    ASSERT_NE(0u, modeless);
    HWND combo = GetDlgItem(modeless, 41);
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("one"));
    SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("two"));
    EXPECT_EQ(2, SendMessageA(combo, CB_GETCOUNT, 0, 0));
    // Index 1 is "two", three characters long; index 2 is past the end and gives CB_ERR.
    EXPECT_EQ(3, SendMessageA(combo, CB_GETLBTEXTLEN, 1, 0));
    EXPECT_EQ(CB_ERR, SendMessageA(combo, CB_GETLBTEXTLEN, 2, 0));
    char text[16];
    // The length returned leaves out the terminating null.
    EXPECT_EQ(4u, GetDlgItemTextA(modeless, 42, text, sizeof text));
    EXPECT_EQ(0u, GetDlgItem(modeless, 99));
    DestroyWindow(modeless);
    EXPECT_FALSE(IsWindow(combo)) << "controls go with their dialog";

    // Modal: the steps come from the script, by control id or text; the default presses OK.
    UI_Script::Push("dialog", "40 check Tick");
    UI_Script::Push("dialog", "40 set 42=new");
    UI_Script::Push("dialog", "40 end 7");
    // The call returns only once the dialog has ended, so all steps are queued beforehand. The
    // last one ends it, and its 7 becomes the return value.
    EXPECT_EQ(7, DialogBoxParamA(module, MAKEINTRESOURCEA(40), 0, &PlainDialogProc, 0));
    // 41 is a control in the template, not a dialog, so no dialog can be created and the result is
    // -1.
    EXPECT_EQ(-1, DialogBoxParamA(module, MAKEINTRESOURCEA(41), 0, &PlainDialogProc, 0));
    // Without steps: OK, a click, the close box (a cancel command), then the end with IDCANCEL.
    EXPECT_EQ(IDCANCEL, DialogBoxParamA(module, MAKEINTRESOURCEA(40), 0, &PlainDialogProc, 0));
    std::vector<std::string> steps = UI_Transcript::GetTexts("dialog");
    // PlainDialogProc never ends the dialog, so neither OK nor the cancel command closes it and
    // the host ends it itself; 2 is IDCANCEL.
    EXPECT_NE(steps.end(), std::find(steps.begin(), steps.end(), "40 end 2"));
    WIN32_UnregisterModule(module);
}

TEST_F(UI_WindowManagerTest, TheColourChooserAndAHostWindowWhosePlatformWindowDies) {
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof choose;
    choose.rgbResult = RGB(1, 2, 3);
    // A colour channel goes up to 255, so 300 is refused and rgbResult keeps its earlier value.
    UI_Script::Push("color", "300,2,3");
    EXPECT_FALSE(ChooseColorA(&choose)) << "not a colour";
    EXPECT_EQ(RGB(1, 2, 3), choose.rgbResult);
    UI_Script::Push("color", "4,5,6");
    EXPECT_TRUE(ChooseColorA(&choose));
    EXPECT_EQ(RGB(4, 5, 6), choose.rgbResult);
    // A structure size that does not match is refused too.
    choose.lStructSize = 4;
    EXPECT_FALSE(ChooseColorA(&choose));

    AVWindow window = AV(AVWindowNewFromPlatformThing, 0, 0, nullptr, 0, m_window);
    EXPECT_TRUE(UI_HostWindows::Exists(window));
    EXPECT_EQ(window, UI_HostWindows::FindByPlatformThing(m_window));
    // The host window is dropped along with its platform window, without a separate call to close
    // it. TearDown then finds no window left to destroy.
    DestroyWindow(m_window);
    EXPECT_FALSE(UI_HostWindows::Exists(window)) << "the host forgets a window whose platform window died";
}

}  // namespace
