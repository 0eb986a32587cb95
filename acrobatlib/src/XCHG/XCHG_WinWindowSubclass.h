#pragma once
// Takes over the window procedure of a Windows window, so that WindowProc
// sees every message first and can pass what it does not handle on to the
// window's previous procedure. The object is found from the window through
// the window property "XCHG_WinWindowSubclassProp".
#include "UI/UI_WinUser.h"

extern const char* const XCHG_WinWindowSubclassProp;

class XCHG_WinWindowSubclass {
public:
    XCHG_WinWindowSubclass();
    XCHG_WinWindowSubclass(const XCHG_WinWindowSubclass&) = delete;
    XCHG_WinWindowSubclass& operator=(const XCHG_WinWindowSubclass&) = delete;
    // A window still attached is given back (its previous procedure and user
    // data restored, the property removed), so that no window procedure
    // outlives the object.
    virtual ~XCHG_WinWindowSubclass();
    // Passes the message to the previous procedure.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Takes over the window; a user data of 0 leaves the window's user data alone.
    void Attach(HWND window, LONG_PTR userData);
    // Gives the window back; the property stays on the window.
    void Detach();

    HWND GetWindow() const { return m_window; }
    WNDPROC GetPreviousProc() const { return m_previousProc; }
    LONG_PTR GetPreviousUserData() const { return m_previousUserData; }

private:
    HWND m_window;
    WNDPROC m_previousProc;
    LONG_PTR m_previousUserData;
};

// The window procedure that Attach installs (one for all objects).
LRESULT XCHG_WinWindowSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
