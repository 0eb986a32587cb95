#pragma once
// The bases of the dialogs built from dialog-manager (ADM) dialog resources:
// one object per ADM dialog, the dialog manager's callbacks routed to
// virtual operations, the dialog's position and size kept in the plug-in's
// preferences, and shorthand operations on the dialog's items.
//
// Every callback from the dialog manager catches every exception: it is
// reported, and the callback then answers as if nothing had been done (an
// initialisation answers an error, so that the dialog manager gives up the
// dialog). A saved placement that cannot be read is traced and ignored: the
// dialog stays where the dialog manager placed it.
#include <string>

#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_WinLockDialogs.h"
#include "GLIB/GLIB_MessageTarget.h"
#include "GLIB/GLIB_Observable.h"
#include "GLOB/GLOB_Object.h"

class XCHG_PluginPreferences;

// The wrapper of an ADM dialog reference.
class IADMDialog {
public:
    explicit IADMDialog(ADMDialogRef dialog = 0) : fDialog(dialog) {}
    ADMDialogRef GetDialogRef() const { return fDialog; }

protected:
    ADMDialogRef fDialog;
};

// The error an initialisation answers when it ended by an exception.
constexpr ADMErr ADMC_InitFailedErr = 0x21494E54;  // '!INT'

class ADMC_DialogBase : public GLIB_Observable, public IADMDialog {
public:
    // Callback flags.
    enum : ASUns32 { NotifyFlag = 1, TrackFlag = 2, DrawFlag = 4, DestroyFlag = 8 };

    ADMC_DialogBase(ADMDialogStyle style, XCHG_PluginPreferences* preferences);
    ~ADMC_DialogBase() override;
    ADMC_DialogBase(const ADMC_DialogBase&) = delete;
    ADMC_DialogBase& operator=(const ADMC_DialogBase&) = delete;

    virtual ADMErr Initialize() = 0;
    virtual void Notify(ADMNotifierRef notifier);
    virtual bool Track(ADMTrackerRef tracker);
    virtual void Draw(ADMDrawerRef drawer);
    virtual void OnDestroy();
    virtual void ProcessEvents();
    // The name of the placement dictionary; empty: no placement is stored.
    virtual std::string GetPrefsKey();
    virtual void SavePrefs(GLOB_Object& dict);
    virtual void LoadPrefs(const GLOB_Object& dict);
    virtual void ApplyObject(const GLOB_Object& object);
    virtual void OnDialogCreated();

    void SavePlacement(XCHG_PluginPreferences* preferences);
    void RestorePlacement(XCHG_PluginPreferences* preferences);
    void DestroyDialog();

    ADMItemRef GetItem(ASInt32 id) const;
    void SetItemVisible(ASInt32 id, bool show);
    void SetItemTextAndRedraw(ASInt32 id, const std::string& text);
    std::string GetItemText(ASInt32 id) const;
    void SetItemBoolean(ASInt32 id, bool value);
    bool GetItemBoolean(ASInt32 id) const;
    void SetItemInteger(ASInt32 id, ASInt32 value);
    ASInt32 GetItemInteger(ASInt32 id) const;
    void SetItemFloat(ASInt32 id, float value);
    float GetItemFloat(ASInt32 id) const;
    void SetItemRange(ASInt32 id, float minimum, float maximum, ASInt32 precision, bool percent);
    // The index of the active entry of the item's list (-1 without one).
    ASInt32 GetSelectedListEntry(ASInt32 id) const;
    void MoveItem(ASInt32 id, ASInt32 x, ASInt32 y);
    void SetItemUnits(ASInt32 id);

    void ApplyObjectCopy(const GLOB_Object& object);
    AVFlagBits32 GetAVWindowFlags() const;
    int GetWindowKind() const;

    ADMDialogStyle GetStyle() const { return m_style; }
    XCHG_PluginPreferences* GetPreferences() const { return m_preferences; }
    ASUns32 GetCallbackFlags() const { return m_callbackFlags; }
    ASUns32 GetLastEventTick() const { return m_lastEventTick; }

    // The live dialog object behind an ADM user-data value, or null.
    static ADMC_DialogBase* FromUserData(void* userData);
    // The initialisation callback given to the dialog manager.
    static ADMErr InitProc(ADMDialogRef dialog);

protected:
    void SetCallbackFlags(ASUns32 flags) { m_callbackFlags = flags; }
    void ClearDialogRef() { fDialog = 0; }

private:
    friend struct iADMC_DialogCallbacks;
    ADMDialogStyle m_style;
    XCHG_PluginPreferences* m_preferences;
    ASUns32 m_callbackFlags;
    ASUns32 m_lastEventTick;
};

class ADMC_ModalDialogBase : public ADMC_DialogBase {
public:
    ADMC_ModalDialogBase(ADMDialogStyle style, XCHG_PluginPreferences* preferences);
    ~ADMC_ModalDialogBase() override;
    void OnDialogCreated() override;

    // Runs the dialog; returns the number of the item that ended it.
    ASInt32 Run(const char* name, ASInt32 dialogId, ASUns32 callbackFlags, ASInt32 options);
    void EndDialog(ASInt32 result, bool cancel);
    void EnableItem(ASInt32 id, bool enable, bool redraw);
    void SelectListEntry(ASInt32 id, ASInt32 index);

    bool IsCancelled() const { return m_cancelled; }
    AVWindow GetAVWindow() const { return m_window; }

private:
    void EndHostModal();

    bool m_cancelled;
    AVWindow m_window;
};

class ADMC_ModelessDialogBase : public ADMC_DialogBase, public GLIB_MessageTarget {
public:
    explicit ADMC_ModelessDialogBase(ADMDialogStyle style);
    ~ADMC_ModelessDialogBase() override;

    virtual void OnLockDialogs(ADMC_LockDialogsMsg* message) = 0;

    ADMDialogRef Create(const char* name, ASInt32 dialogId, ASUns32 callbackFlags, ASInt32 options);
    bool IsLocked() const { return m_locked; }
    void SetLocked(bool locked) { m_locked = locked; }

private:
    bool m_locked;
};
