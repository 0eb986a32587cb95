#pragma once
// Call wrappers of the host's "Win" table, one per selector that the system
// calls (see XCHG_AVCalls7 for how a wrapper treats host errors).
#include "UI/UI_Win.h"

void XCHG_WinAppRegisterModelessDialog(HWND dialog);
