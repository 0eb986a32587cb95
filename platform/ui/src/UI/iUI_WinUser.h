#pragma once
// The window records of the model's window manager.
#include <map>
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
};

iUI_HWindow* iUI_FindHWindow(HWND hwnd);
void iUI_RegisterWindowClass(const std::string& name, WNDPROC procedure);
std::vector<HWND> iUI_AllWindows();
void iUI_DestroyAllWindows();
RECT iUI_ClientRectOnScreen(const iUI_HWindow& w);
// Called when a window is gone (the host forgets what referred to it).
void iUI_OnWindowDestroyed(HWND hwnd);
