#pragma once
// The debug-window table that the host offers when asked (UI_App::
// EnableDebugWindow): one entry, print, that takes one text. What is printed
// is gathered into lines and kept in the transcript as "debug" lines.
#include "HOST/HOST_Table.h"

#define UI_DEBUGWINDOW_NAME "ADBE:DebugWindow"
constexpr ASUns32 UI_DEBUGWINDOW_VERSION = 1;
enum : ASUns32 {
    UI_SEL_DebugWindowPrint = 3,
    UI_DEBUGWINDOW_COUNT = 4
};
typedef void (*UI_PROC_DebugWindowPrint)(const char* text);

class UI_DebugWindow {
public:
    static const HOST_Table& GetTable();
};
