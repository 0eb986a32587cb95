/*
 * Routes a window's messages to an object. Attach saves the old procedure, installs the shared
 * XCHG_WinWindowSubclassProc and stores the object in a window property, which that procedure
 * looks up for each message. Exceptions from WindowProc are caught there and raised as host
 * errors.
 */
#include "XCHG/XCHG_WinWindowSubclass.h"

#include <cstdio>

#include "GLIB/GLIB_Exception.h"
#include "PDFL/PDFL_HostTables.h"
#include "XCHG/XCHG_TraceLog.h"

const char* const XCHG_WinWindowSubclassProp = "XCHG_WinWindowSubclassProp";

// A previous user data of -1 means that Attach did not replace it, so Detach leaves it alone.
XCHG_WinWindowSubclass::XCHG_WinWindowSubclass() : m_window(0), m_previousProc(nullptr), m_previousUserData(-1) {}

XCHG_WinWindowSubclass::~XCHG_WinWindowSubclass() {
    // The window may have been destroyed, or its property may name another object by now; in both
    // cases it is not touched.
    if (m_window && IsWindow(m_window) && GetPropA(m_window, XCHG_WinWindowSubclassProp) == this) {
        // Copied because Detach clears m_window and the property must still be removed.
        HWND window = m_window;
        Detach();
        RemovePropA(window, XCHG_WinWindowSubclassProp);
    }
    m_window = 0;
}

LRESULT XCHG_WinWindowSubclass::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    return CallWindowProcA(m_previousProc, m_window, message, wParam, lParam);
}

void XCHG_WinWindowSubclass::Attach(HWND window, LONG_PTR userData) {
    // An object serves one window at a time, so the earlier one is given back first.
    if (m_window) Detach();
    m_window = window;
    m_previousUserData = -1;
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&XCHG_WinWindowSubclassProc)));
    SetPropA(window, XCHG_WinWindowSubclassProp, this);
    if (userData != 0) m_previousUserData = SetWindowLongPtrA(window, GWLP_USERDATA, userData);
}

void XCHG_WinWindowSubclass::Detach() {
    if (!m_window) return;
    SetWindowLongPtrA(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
    if (m_previousUserData != -1) {
        SetWindowLongPtrA(m_window, GWLP_USERDATA, m_previousUserData);
        m_previousUserData = -1;
    }
    m_window = 0;
}

LRESULT XCHG_WinWindowSubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* object = static_cast<XCHG_WinWindowSubclass*>(GetPropA(window, XCHG_WinWindowSubclassProp));
    // A window whose object is gone gets the default handling.
    if (!object) return DefWindowProcA(window, message, wParam, lParam);
    try {
        return object->WindowProc(message, wParam, lParam);
    } catch (const XCHG_Exception& e) {
        PDFL_HostTables::Raise(e.GetCode());
    } catch (...) {
        char text[260];
        std::snprintf(text, sizeof text, "%s::%s caught an unknown exception", "XCHG_WinWindowSubclass", "WndProc");
        XCHG_DebugPrintf("%s\n", text);
        PDFL_HostTables::Raise(1);
    }
}
