/*
 * Checks the two ways in which the framework handles window messages: a subclass object laid over
 * a window that already exists, and a window object that has a host window of its own. Tests send
 * messages with the Windows calls and compare what the recorders wrote down. The plain window's
 * procedure and the subclass write to one shared list, which shows their order; each
 * RecordingWindow keeps its own list.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "UI/UI_HostWindows.h"
#include "UI/UI_WinUser.h"
#include "XCHG/XCHG_AVWindowObj.h"
#include "XCHG/XCHG_WinWindowSubclass.h"
#include "XCHG_TestSupport.h"

namespace {

// A plain window procedure has no object to write to, hence the static list. It outlives a test,
// so SetUp has to empty it.
std::vector<std::string>& Received() {
    static std::vector<std::string> received;
    return received;
}

// A window procedure that records the messages it is given.
LRESULT RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The wParam serves as the number of the message, so that an entry can be matched to its
    // SendMessageA.
    if (message == WM_USER) Received().push_back("original " + std::to_string(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

// Messages above WM_USER throw, one an ordinary C++ exception and one the framework's own, to show
// how each leaves the window procedure.
class RecordingSubclass : public XCHG_WinWindowSubclass {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_USER) Received().push_back("subclass " + std::to_string(wParam));
        if (message == WM_USER + 1) throw std::runtime_error("not a framework exception");
        if (message == WM_USER + 2) throw XCHG_Exception(1155042, L"framework", __FILE__, __LINE__);
        // The base class passes the message on to the previous procedure, which is why "original
        // 1" follows "subclass 1" in the list.
        return XCHG_WinWindowSubclass::WindowProc(message, wParam, lParam);
    }
};

// A window object that records its operations.
class RecordingWindow : public XCHG_AVWindowObj {
public:
    std::vector<std::string> calls;
    // The answer WillClose gives the host; a test sets it to 0 to keep the window open.
    ASBool willClose = 1;

    void DidCreate() override { calls.push_back("DidCreate"); }
    void WillDestroy() override { calls.push_back("WillDestroy"); }
    ASBool WillClose(ASBool) override {
        calls.push_back("WillClose");
        return willClose;
    }
    void DidClose() override { calls.push_back("DidClose"); }
    void DidMove(const AVDevRect& f) override { calls.push_back("DidMove " + Text(f)); }
    void DidResize(const AVDevRect& f) override { calls.push_back("DidResize " + Text(f)); }
    void Draw(const AVDevRect& r) override { calls.push_back("Draw " + Text(r)); }
    void MouseDown(AVDevCoord x, AVDevCoord y, const AVPlatformEvent*) override {
        calls.push_back("MouseDown " + std::to_string(x) + "," + std::to_string(y));
    }
    void DidActivate() override { calls.push_back("DidActivate"); }
    void WillDeactivate() override { calls.push_back("WillDeactivate"); }

    static std::string Text(const AVDevRect& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
               std::to_string(r.bottom);
    }
    // Called between steps, so that the next comparison holds just what that step caused.
    void Forget() { calls.clear(); }
};

class XCHG_WindowsTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        Received().clear();
        UI_App::EnableDebugWindow(true);
        Start(m_plugin);
        m_window = CreateWindowExA(0, "VornWindow", "plain", WS_POPUP, 10, 10, 200, 100, 0, 0, 0, nullptr);
        // Gives the window a procedure the tests can recognise, which is the one a subclass must
        // save, call and put back.
        SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingProc));
    }
    void TearDown() override {
        // The window goes while host and plug-in are still there, as the base class's TearDown
        // resets them. A test may have destroyed it already.
        if (IsWindow(m_window)) DestroyWindow(m_window);
        XCHG_Fixture::TearDown();
    }
    static std::vector<std::string> DebugTexts() {
        std::vector<std::string> texts;
        for (const auto& line : UI_App::GetDebugLines()) texts.push_back(line.substr(13));
        return texts;
    }
    XCHG_TestPlugin m_plugin;
    HWND m_window = 0;
};

TEST_F(XCHG_WindowsTest, AttachingTwiceKeepsTheProcedureFromBeforeTheFirstAttach) {
    // A value that is not 0 shows whether Attach or Detach touches the user data.
    SetWindowLongPtrA(m_window, GWLP_USERDATA, 77);
    RecordingSubclass subclass;
    subclass.Attach(m_window, 0);
    // If the second Attach saved the current procedure, the subclass would have itself as the
    // previous one and pass messages to itself without end.
    subclass.Attach(m_window, 0);
    EXPECT_EQ(&RecordingProc, subclass.GetPreviousProc());
    EXPECT_EQ(77, GetWindowLongPtrA(m_window, GWLP_USERDATA)) << "user data 0 leaves the window's alone";
    // The value -1 stands for no user data saved, since the attach with 0 replaced none.
    EXPECT_EQ(-1, subclass.GetPreviousUserData());
    SendMessageA(m_window, WM_USER, 1, 0);
    EXPECT_EQ((std::vector<std::string>{"subclass 1", "original 1"}), Received());

    subclass.Detach();
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&RecordingProc), GetWindowLongPtrA(m_window, GWLP_WNDPROC));
    EXPECT_EQ(&subclass, GetPropA(m_window, XCHG_WinWindowSubclassProp)) << "the property stays after Detach";
    EXPECT_EQ(77, GetWindowLongPtrA(m_window, GWLP_USERDATA));

    // Given user data of its own, Attach saves the window's 77 and writes 5, and Detach puts the
    // 77 back.
    subclass.Attach(m_window, 5);
    EXPECT_EQ(77, subclass.GetPreviousUserData());
    EXPECT_EQ(5, GetWindowLongPtrA(m_window, GWLP_USERDATA));
    subclass.Detach();
    EXPECT_EQ(77, GetWindowLongPtrA(m_window, GWLP_USERDATA));
}

TEST_F(XCHG_WindowsTest, AWindowProcedureNeverOutlivesItsObject) {
    {
        RecordingSubclass subclass;
        // The object is destroyed while still attached. Its destructor must do more than Detach,
        // which leaves the property behind: a pointer to a dead object would otherwise stay on the
        // window.
        subclass.Attach(m_window, 9);
        SendMessageA(m_window, WM_USER, 1, 0);
    }
    // The object is gone: the window has its procedure, user data and no property back.
    EXPECT_EQ(reinterpret_cast<LONG_PTR>(&RecordingProc), GetWindowLongPtrA(m_window, GWLP_WNDPROC));
    EXPECT_EQ(0, GetWindowLongPtrA(m_window, GWLP_USERDATA));
    EXPECT_EQ(nullptr, GetPropA(m_window, XCHG_WinWindowSubclassProp));
    SendMessageA(m_window, WM_USER, 2, 0);
    EXPECT_EQ((std::vector<std::string>{"subclass 1", "original 1", "original 2"}), Received());
}

TEST_F(XCHG_WindowsTest, AWindowWithoutThePropertyGetsTheDefaultHandling) {
    SetWindowTextA(m_window, "four");
    // Nothing was attached, and the framework's procedure is called directly. Default handling
    // shows in the results: 4 for the length of "four", 0 for WM_USER.
    EXPECT_EQ(4, XCHG_WinWindowSubclassProc(m_window, WM_GETTEXTLENGTH, 0, 0));
    EXPECT_EQ(0, XCHG_WinWindowSubclassProc(m_window, WM_USER, 3, 0));
    EXPECT_TRUE(Received().empty()) << "not even the window's own procedure is looked for";
}

TEST_F(XCHG_WindowsTest, ExceptionsInTheWindowProcedureBecomeHostErrors) {
    RecordingSubclass subclass;
    subclass.Attach(m_window, 0);
    // A framework exception reaches the host with its own code and leaves no trace line.
    EXPECT_EQ(1155042, HostError([&] { SendMessageA(m_window, WM_USER + 2, 0, 0); }));
    EXPECT_TRUE(DebugTexts().empty());
    // An exception of another kind has no code to pass on, so the host gets 1 and the trace line
    // is the place to learn of it.
    EXPECT_EQ(1, HostError([&] { SendMessageA(m_window, WM_USER + 1, 0, 0); }));
    ASSERT_FALSE(DebugTexts().empty());
    EXPECT_NE(std::string::npos,
              DebugTexts().back().find("XCHG_WinWindowSubclass::WndProc caught an unknown exception"));
    subclass.Detach();
}

TEST_F(XCHG_WindowsTest, AMoveThatKeepsTheSizeIsAMoveAndAChangeOfSizeIsAResize) {
    RecordingWindow window;
    window.Create(0, 0);
    ASSERT_TRUE(window.IsCreated());
    // Create calls WillDestroy before DidCreate even on a new object, so an override must cope
    // with having nothing to destroy.
    EXPECT_EQ((std::vector<std::string>{"WillDestroy", "DidCreate"}), window.calls);
    window.Forget();
    HWND hwnd = window.GetPlatformWindow();
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The present size is read back so that the first SetWindowPos changes the position alone.
    int width = r.right - r.left, height = r.bottom - r.top;
    SetWindowPos(hwnd, 0, 40, 50, width, height, SWP_NOZORDER);
    EXPECT_EQ((std::vector<std::string>{"DidMove " + RecordingWindow::Text(AVDevRect{40, 50, 40 + width, 50 + height})}),
              window.calls);
    window.Forget();
    // Only the width changes, by 10, so the right edge moves from 40 + width to 50 + width and the
    // call is DidResize, without a DidMove.
    SetWindowPos(hwnd, 0, 40, 50, width + 10, height, SWP_NOZORDER);
    EXPECT_EQ(
        (std::vector<std::string>{"DidResize " + RecordingWindow::Text(AVDevRect{40, 50, 50 + width, 50 + height})}),
        window.calls);
    window.Forget();
    // Both cleared the stored frame: a bare WM_MOVE compares with a size of 0.
    SendMessageA(hwnd, WM_MOVE, 0, 0);
    ASSERT_EQ(1u, window.calls.size());
    EXPECT_EQ(0u, window.calls[0].rfind("DidResize", 0));
    window.Forget();
    // A minimising WM_SIZE does nothing; a restoring one is handled.
    SendMessageA(hwnd, WM_SIZE, SIZE_MINIMIZED, 0);
    EXPECT_TRUE(window.calls.empty());
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, 0);
    EXPECT_EQ(1u, window.calls.size());
}

TEST_F(XCHG_WindowsTest, ClosingIsRefusedWhenWillCloseSaysNo) {
    RecordingWindow window;
    window.Create(0, 0);
    HWND hwnd = window.GetPlatformWindow();
    window.willClose = 0;
    window.Forget();
    // The refusal ends the matter: no DidClose, no WillDestroy, and the window and the object stay
    // as they were.
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"WillClose"}), window.calls);
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(window.IsCreated());
    window.willClose = 1;
    window.Forget();
    SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(0u, window.GetPlatformWindow());
    // DidClose comes before WillDestroy, so the object has not yet been told of the destruction
    // when it learns that the close went through.
    EXPECT_EQ((std::vector<std::string>{"WillClose", "DidClose", "WillDestroy"}), window.calls);
}

TEST_F(XCHG_WindowsTest, DestroyPlatformThingDestroysOnlyTheObjectsOwnWindow) {
    RecordingWindow window;
    window.Create(0, 0);
    HWND hwnd = window.GetPlatformWindow();
    // A handle that is not the object's own is ignored, so neither window is harmed.
    window.DestroyPlatformThing(m_window);
    EXPECT_TRUE(IsWindow(m_window));
    EXPECT_TRUE(IsWindow(hwnd));
    window.DestroyPlatformThing(hwnd);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(0u, window.GetPlatformWindow());
}

TEST_F(XCHG_WindowsTest, AfterItsWindowIsDestroyedTheObjectStartsAfresh) {
    RecordingWindow window;
    window.Create(0, 0);
    AVWindow first = window.GetAVWindow();
    HWND hwnd = window.GetPlatformWindow();
    // Destroyed behind the object's back, not through Destroy. The object has to drop its handle
    // and the host its AVWindow, or the second Create would work on a dead window.
    DestroyWindow(hwnd);
    EXPECT_FALSE(window.IsCreated());
    EXPECT_EQ(0u, window.GetPlatformWindow());
    EXPECT_FALSE(UI_HostWindows::Exists(first));
    window.Forget();
    window.Create(0, 0);
    EXPECT_TRUE(window.IsCreated());
    EXPECT_NE(hwnd, window.GetPlatformWindow());
    EXPECT_EQ((std::vector<std::string>{"WillDestroy", "DidCreate"}), window.calls);
    window.Forget();
    // A click can come as a window message, with x in the low and y in the high word, or from the
    // host's Click; both must reach MouseDown with the same coordinates.
    SendMessageA(window.GetPlatformWindow(), WM_LBUTTONDOWN, 0, MAKELPARAM(3, 4));
    EXPECT_EQ((std::vector<std::string>{"MouseDown 3,4"}), window.calls);
    EXPECT_TRUE(UI_HostWindows::Click(window.GetAVWindow(), 5, 6));
    EXPECT_EQ("MouseDown 5,6", window.calls.back());
}

TEST_F(XCHG_WindowsTest, PaintingWithoutAnUpdateRectangleIsTracedAndValidated) {
    RecordingWindow window;
    window.Create(0, 0);
    HWND hwnd = window.GetPlatformWindow();
    window.Forget();
    // Sent by hand while no part of the window is invalid, so there is no rectangle to draw: Draw
    // is skipped and a warning traced.
    SendMessageA(hwnd, WM_PAINT, 0, 0);
    EXPECT_TRUE(window.calls.empty());
    ASSERT_FALSE(DebugTexts().empty());
    EXPECT_NE(std::string::npos, DebugTexts().back().find("GetUpdateRect failed"));
    EXPECT_EQ(0u, DebugTexts().back().rfind("Warning", 0));
    RECT area{1, 2, 30, 40};
    InvalidateRect(hwnd, &area, FALSE);
    // UpdateWindow sends WM_PAINT only if part of the window is invalid. The first call draws
    // exactly the area marked above; the second finds nothing left, so the count stays at 1.
    UpdateWindow(hwnd);
    EXPECT_EQ((std::vector<std::string>{"Draw 1,2,30,40"}), window.calls);
    RECT left{};
    EXPECT_FALSE(GetUpdateRect(hwnd, &left, FALSE)) << "the region is validated: no paint loop";
    UpdateWindow(hwnd);
    EXPECT_EQ(1u, window.calls.size());
}

TEST_F(XCHG_WindowsTest, ActivationAndTheWindowTimerGoTheirWays) {
    RecordingWindow window;
    window.Create(0, 0);
    HWND hwnd = window.GetPlatformWindow();
    window.Forget();
    // The wParam tells the two apart: 1 for a window being activated, 0 for one losing activation.
    SendMessageA(hwnd, WM_ACTIVATE, 1, 0);
    SendMessageA(hwnd, WM_ACTIVATE, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"DidActivate", "WillDeactivate"}), window.calls);
    // The window's timer runs on the virtual clock; its messages pass on.
    size_t timers = UI_CountTimers();
    EXPECT_GE(timers, 1u);
    UI_App::AdvanceClock(250);
    window.Destroy();
    EXPECT_EQ(timers - 1, UI_CountTimers()) << "the timer ends with the window";
}

}  // namespace
