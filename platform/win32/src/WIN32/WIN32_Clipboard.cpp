/*
 * Keeps one handle per format in the shared model state, under its recursive mutex. A caller opens
 * the clipboard, then empties, sets or reads it, then closes it; outside an open and close pair
 * those calls fail with ERROR_CLIPBOARD_NOT_OPEN. Replaced and emptied handles go to DeleteObject,
 * which takes the same mutex again.
 */
#include "WIN32/WIN32_Clipboard.h"

#include "WIN32/WIN32_Gdi.h"
#include "WIN32/WIN32_System.h"
#include "WIN32/iWIN32_State.h"

namespace {
using Lock = std::lock_guard<std::recursive_mutex>;

void ReleaseData(HANDLE h) {
    if (h) DeleteObject(h);
}
}  // namespace

BOOL OpenClipboard(HWND owner) {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    if (iWIN32_ShouldFail(WIN32_Call::OpenClipboard)) return FALSE;
    if (s.clipboardOpen) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    s.clipboardOpen = true;
    return TRUE;
}

BOOL EmptyClipboard() {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    if (iWIN32_ShouldFail(WIN32_Call::EmptyClipboard)) return FALSE;
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    // The entries are moved out first because DeleteObject itself walks clipboardData to zero
    // matching handles.
    auto data = std::move(s.clipboardData);
    s.clipboardData.clear();
    for (auto& entry : data) ReleaseData(entry.second);
    return TRUE;
}

HANDLE SetClipboardData(UINT format, HANDLE data) {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    if (iWIN32_ShouldFail(WIN32_Call::SetClipboardData)) return 0;
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    // The model keeps bitmaps only.
    BITMAP desc;
    if (format != CF_BITMAP || GetObjectA(data, sizeof desc, &desc) == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    HANDLE& slot = s.clipboardData[format];
    // Setting the handle that is already stored must not delete it, or the slot would end up
    // holding a dead handle.
    if (slot && slot != data) ReleaseData(slot);
    slot = data;
    return data;
}

HANDLE GetClipboardData(UINT format) {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return 0;
    }
    auto it = s.clipboardData.find(format);
    // DeleteObject zeroes the entry of a bitmap that is deleted while on the clipboard, so a null
    // handle counts as no data.
    if (it == s.clipboardData.end() || !it->second) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return it->second;
}

BOOL CloseClipboard() {
    iWIN32_State& s = iWIN32_GetState();
    Lock lock(s.mutex);
    if (!s.clipboardOpen) {
        SetLastError(ERROR_CLIPBOARD_NOT_OPEN);
        return FALSE;
    }
    s.clipboardOpen = false;
    return TRUE;
}
