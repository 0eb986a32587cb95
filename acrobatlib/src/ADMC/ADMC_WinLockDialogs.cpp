/*
 * Counts open modal interfaces and registered modeless dialogs, and sends the dialogs a message
 * when the locked state changes. The instance is made on demand and can delete itself in
 * Unregister, so callers should fetch it through Instance each time and not keep the reference.
 */
#include "ADMC/ADMC_WinLockDialogs.h"

#include "ADMC/ADMC_DialogBase.h"
#include "GLIB/GLIB_Callback.h"

namespace {
ADMC_WinLockDialogs* g_instance = nullptr;
}

ADMC_WinLockDialogs& ADMC_WinLockDialogs::Instance() {
    if (!g_instance) g_instance = new ADMC_WinLockDialogs();
    return *g_instance;
}

bool ADMC_WinLockDialogs::Exists() { return g_instance != nullptr; }

void ADMC_WinLockDialogs::Register(ADMC_ModelessDialogBase* dialog) {
    if (!dialog) return;
    GLIB_Observable::Register(GLIB_NewCallback(dialog, &ADMC_ModelessDialogBase::OnLockDialogs));
    ++m_dialogCount;
}

void ADMC_WinLockDialogs::Unregister(ADMC_ModelessDialogBase* dialog) {
    if (m_dialogCount > 0) {
        if (dialog) GLIB_Observable::Unregister(dialog);
        --m_dialogCount;
    }
    // A lock still held keeps the object and its count alive for the matching Lock(false).
    if (m_lockCount <= 0 && m_dialogCount == 0 && g_instance == this) {
        g_instance = nullptr;
        delete this;
    }
}

void ADMC_WinLockDialogs::Lock(bool flag) {
    m_lockCount += flag ? 1 : -1;
    if (m_locked && flag) return;
    if (!flag && m_lockCount > 0) return;
    m_locked = flag;
    // The state is recorded even with no dialog to tell.
    if (m_dialogCount <= 0) return;
    ADMC_LockDialogsMsg message(flag);
    GetDispatcher().Dispatch(message);
}
