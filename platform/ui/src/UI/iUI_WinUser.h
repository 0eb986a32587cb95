#pragma once
// The window records of the model's window manager.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "UI/UI_WinUser.h"

struct iUI_HWindow {
    std::string className;
    std::string text;
    HWND parent = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    RECT rect{};            // on the screen
    bool visible = false;
    bool enabled = true;
    WNDPROC procedure = nullptr;
    LONG_PTR userData = 0;
    int id = 0;
    HINSTANCE instance = 0;
    std::map<std::string, void*> properties;
    std::vector<HWND> children;
    bool hasUpdate = false;
    RECT update{};          // client coordinates
    bool destroying = false;
    bool destroyed = false;
    // controls
    std::set<std::string> styles;  // the template item's style words
    int checked = 0;
    HANDLE image = 0;
    WPARAM imageType = 0;
    int selStart = 0;
    int selEnd = 0;
    std::vector<std::string> strings;   // combo and list boxes
    std::vector<LPARAM> itemData;
    std::vector<bool> selected;         // list boxes
    int current = -1;                   // combo and list boxes
    // dialogs
    DLGPROC dialogProcedure = nullptr;
    int templateId = 0;
    bool ended = false;
    LRESULT endResult = 0;
};

iUI_HWindow* iUI_FindHWindow(HWND hwnd);
void iUI_RegisterWindowClass(const std::string& name, WNDPROC procedure);
std::vector<HWND> iUI_AllWindows();
void iUI_DestroyAllWindows();
RECT iUI_ClientRectOnScreen(const iUI_HWindow& w);
// Called when a window is gone (the host forgets what referred to it).
void iUI_OnWindowDestroyed(HWND hwnd);

// The dialog manager's window procedures (dialogs and controls).
void iUI_RegisterDialogClasses();
// Applies one scripted step to a Windows dialog; false when the step is not understood.
bool iUI_ApplyWindowsDialogStep(HWND dialog, const std::string& step);
// Splits a "dialog" answer into its target (a dialog id or name) and the step.
bool iUI_SplitDialogAnswer(const std::string& answer, std::string& target, std::string& step);
// The next "dialog" answer addressed to the target (by id or name); false when none is queued.
bool iUI_TakeDialogStep(int id, const std::string& name, std::string& step);
void iUI_ForgetTimers(HWND window);
// Input that the host delivers, through the hooks of its kind; true when a
// hook swallowed it.
bool iUI_MouseThroughHooks(UINT message, HWND window, int x, int y);
bool iUI_KeyThroughHooks(WPARAM key, bool up);
void iUI_ResetTimers();
