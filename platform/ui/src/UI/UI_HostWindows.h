#pragma once
// What the host does with its windows (AVWindow) as a user works with them:
// it calls the procedures of the window's handler record.
#include "UI/UI_Types.h"

class UI_HostWindows {
public:
    // A mouse press in the window (its mouse-down procedure); false without one.
    static bool Click(AVWindow window, AVDevCoord x, AVDevCoord y);
    // The user closes the window: will-close decides; then did-close, and the
    // host's own platform window is destroyed (by its destroy procedure when
    // it has one). False when the window stays.
    static bool Close(AVWindow window, bool quitting);
    static void Draw(AVWindow window, const AVDevRect& area);
    static void Activate(AVWindow window, bool active);
    // The user resizes the window: will-be-resized may change or refuse the
    // frame, then the platform window moves and did-resize follows.
    static bool Resize(AVWindow window, const AVDevRect& frame);
    static AVWindow FindByPlatformThing(HWND hwnd);
    static bool Exists(AVWindow window);
};
