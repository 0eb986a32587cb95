/*
 * Forwards the registration of a modeless dialog to the host's table.
 */
#include "XCHG/XCHG_WinCalls7.h"

#include "XCHG/XCHG_HostTables.h"
#include "XCHG/iXCHG_Call.h"

void XCHG_WinAppRegisterModelessDialog(HWND dialog) {
    return XCHG_CALL(s_win, WinAppRegisterModelessDialog, dialog);
}
