#pragma once
// The "Win" table: the host's services for the plug-ins' own Windows
// windows: registering a modeless dialog (so that the host passes it its
// keyboard messages) and the window to parent modal windows to.
#include "HOST/HOST_Table.h"
#include "UI/UI_Types.h"

enum : ASUns32 {
    HOST_SEL_WinAppRegisterModelessDialog = 1,
    HOST_SEL_WinAppGetModalParent = 4,
    HOST_WIN_COUNT = 7
};

constexpr ASUns32 HOST_WIN_VERSION = 0x50000;

typedef void (*HOST_PROC_WinAppRegisterModelessDialog)(HWND dialog);
typedef HWND (*HOST_PROC_WinAppGetModalParent)(AVDoc doc);

class UI_Win {
public:
    static const HOST_Table& GetTable();
    // The dialogs registered with WinAppRegisterModelessDialog that still exist.
    static std::size_t CountModelessDialogs();
};
