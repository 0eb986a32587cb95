#pragma once
// The dialog lock: tells every open modeless dialog when modal user
// interface (a modal dialog or a message box) comes up and when the last of
// it has gone, so that the modeless dialog can refuse input meanwhile.
#include <string>

#include "GLIB/GLIB_Message.h"
#include "GLIB/GLIB_Observable.h"

class ADMC_ModelessDialogBase;

class ADMC_LockDialogsMsg : public GLIB_Message {
public:
    explicit ADMC_LockDialogsMsg(bool locked) : m_locked(locked) {}
    std::string Describe() const override { return m_locked ? "ADMC_LockDialogsMsg(locked)" : "ADMC_LockDialogsMsg(unlocked)"; }
    bool IsLocked() const { return m_locked; }

private:
    bool m_locked;
};

class ADMC_WinLockDialogs : public GLIB_Observable {
public:
    // The process-wide instance, created when there is none.
    static ADMC_WinLockDialogs& Instance();
    // Whether the instance exists now (for tests).
    static bool Exists();

    void Register(ADMC_ModelessDialogBase* dialog);
    // Deletes the instance when nothing is locked and no dialog is left.
    void Unregister(ADMC_ModelessDialogBase* dialog);
    // True before modal user interface comes up, false after it has gone;
    // calls must pair. Registered dialogs receive one message when the first
    // lock begins and one when the last lock ends.
    void Lock(bool flag);

    int GetLockCount() const { return m_lockCount; }
    int GetDialogCount() const { return m_dialogCount; }
    bool IsLocked() const { return m_locked; }

private:
    ADMC_WinLockDialogs() : m_lockCount(0), m_dialogCount(0), m_locked(false) {}
    ~ADMC_WinLockDialogs() override = default;

    int m_lockCount;
    int m_dialogCount;
    bool m_locked;
};
