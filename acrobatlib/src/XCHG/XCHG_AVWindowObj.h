#pragma once
// An object that owns one host window (AVWindow) with its Windows window: it
// receives the host's window callbacks (each through the callback guard with
// the class name "XCHG_AVWindowObj") and the Windows messages of the window
// (through the subclass), and turns both into one set of virtual operations.
//
// The host's resource context is not needed around the drawing, mouse and key
// operations on this system (it has no effect on Windows either).
#include "UI/UI_Types.h"
#include "UI/UI_WinUser.h"
#include "XCHG/XCHG_WinWindowSubclass.h"

class XCHG_AVWindowObj : public XCHG_WinWindowSubclass {
public:
    XCHG_AVWindowObj();
    ~XCHG_AVWindowObj() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual HMODULE GetResourceModule();
    // Shows the window (WillShow first when it is hidden); the about box shows
    // itself modally and answers its result.
    virtual LRESULT Show();
    virtual void DidCreate();
    virtual void WillDestroy();
    virtual void MouseDown(AVDevCoord x, AVDevCoord y, const AVPlatformEvent* event);
    virtual ASBool WillClose(ASBool quitting);
    virtual void DidActivate();
    virtual void DidBecomeKey();
    virtual void DidClose();
    virtual void DidMove(const AVDevRect& frame);
    virtual void Unused12();
    virtual void KeyDown(ASUns16 key, const AVPlatformEvent* event);
    virtual void WillResignKey();
    virtual void WillShow();
    virtual void WillDeactivate();
    virtual void Draw(const AVDevRect& update);
    virtual ASBool WillBeResized(AVDevRect& frame);
    virtual void PerformEditOp(ASAtom operation);
    virtual ASBool CanPerformEditOp(ASAtom operation);
    virtual void AdjustCursor(AVDevCoord x, AVDevCoord y);
    virtual void DidResize(const AVDevRect& frame);
    virtual void DestroyPlatformThing(HWND platformWindow);

    void Create(ASInt32 layer, AVFlagBits32 flags);
    void CreateFromPlatformWindow(HWND window, ASInt32 layer, AVFlagBits32 flags);
    void Destroy();
    static XCHG_AVWindowObj* FromAVWindow(AVWindow window);
    bool IsCreated() const { return m_window != 0; }
    AVDevRect GetFrame() const;
    void GetPosition(AVDevCoord& x, AVDevCoord& y) const;
    void GetInteriorSize(AVDevCoord& width, AVDevCoord& height) const;
    void SetClientSize(const AVDevRect& rect);
    void SetInteriorSize(AVDevCoord width, AVDevCoord height);
    void MoveTo(AVDevCoord x, AVDevCoord y);
    std::string GetTitle() const;

    AVWindow GetAVWindow() const { return m_window; }
    HWND GetPlatformWindow() const { return m_platformWindow; }
    const AVWindowHandlerRec& GetHandler() const { return m_handler; }

    // The steps of the host's window callbacks and of the messages.
    void ClosingSteps();
    void ResizeSteps(AVDevRect& frame);
    void MovedOrResizedSteps(const AVDevRect& frame);
    // The message dispatch of WindowProc (also used by the dialogs).
    LRESULT Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

private:
    void MakeCallbacks();
    void DestroyCallbacks();
    void Live(AVWindow window, HWND platformWindow);

    AVWindow m_window;
    AVWindowHandlerRec m_handler;
    AVDevRect m_frameBeforeResizing;
    HWND m_platformWindow;
};

// The timer every host window runs (interval 100 ms, handled by the previous procedure).
constexpr std::uintptr_t XCHG_WindowTimerId = 0xFFFFFFFFu;
