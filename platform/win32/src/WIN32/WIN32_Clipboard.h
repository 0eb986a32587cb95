#pragma once
// The clipboard of the in-memory model. It owns the data set on it: a bitmap
// given to SetClipboardData is deleted when the clipboard is emptied or the
// same format is set again.
#include "WIN32/WIN32_Types.h"

BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
HANDLE SetClipboardData(UINT format, HANDLE data);
HANDLE GetClipboardData(UINT format);
BOOL CloseClipboard();
