/*
 * Connects C++ dialog objects with the dialogs of the ADM dialog manager. The object's address
 * travels as the dialog's user data; a callback turns it back into an object through the set of
 * live addresses and then calls a virtual operation. InitProc binds the reference, installs the
 * callbacks and restores the placement before Initialize runs. The modal base adds a host modal
 * state that must be ended once, and the modeless base registers with the dialog lock and destroys
 * its dialog in its destructor.
 */
#include "ADMC/ADMC_DialogBase.h"

#include <algorithm>
#include <cstdlib>
#include <set>

#include "ADMC/ADMC_CallbackGuard.h"
#include "ADMC/ADMC_Utils.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "UI/UI_ADM.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_PluginPreferences.h"

namespace {

// Holds the address of each object between its constructor and destructor. The function-local
// static is built at first use, so it does not depend on the order of static initialisation.
std::set<const void*>& LiveDialogs() {
    static std::set<const void*> live;
    return live;
}

// Gives null for a null dialog, before the dialog suite was acquired, and for user data that is
// not a live object; the callbacks then do nothing.
ADMC_DialogBase* ObjectOf(ADMDialogRef dialog) {
    if (!dialog || !sADMDialog) return nullptr;
    return ADMC_DialogBase::FromUserData(sADMDialog->GetUserData(dialog));
}

// Runs a step that reads or writes the saved placement: a failure is traced
// and the placement is left as it is.
template <class Work>
void PlacementStep(const char* what, Work&& work) {
    try {
        work();
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "The dialog's saved placement could not be " << what << " (code " << e.GetCode()
                                                                                  << "); it is ignored");
    } catch (const std::bad_alloc&) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "The dialog's saved placement could not be " << what << " (out of memory)");
    } catch (...) {
        GLIB_TRACE(GLIB_TRACE_WARNING, "The dialog's saved placement could not be " << what << "; it is ignored");
    }
}

}  // namespace

struct iADMC_DialogCallbacks {
    static void NotifyProc(ADMDialogRef dialog, ADMNotifierRef notifier) {
        ADMC_GuardVoid("ADMC_DialogBase", "Notify", [&] {
            ADMC_DialogBase* object = ObjectOf(dialog);
            // InitProc installs this procedure whatever the flags are, so the flag is tested here;
            // without it not even DefaultNotify runs.
            if (!object || !(object->m_callbackFlags & ADMC_DialogBase::NotifyFlag)) return;
            ADMC_AutoResourceContextGuard guard;
            object->Notify(notifier);
        });
    }
    static ASBool TrackProc(ADMDialogRef dialog, ADMTrackerRef tracker) {
        return ADMC_Guard<ASBool>("ADMC_DialogBase", "Track", 0, [&]() -> ASBool {
            ADMC_DialogBase* object = ObjectOf(dialog);
            if (!object) return 0;
            ADMC_AutoResourceContextGuard guard;
            return object->Track(tracker) ? 1 : 0;
        });
    }
    static void DrawProc(ADMDialogRef dialog, ADMDrawerRef drawer) {
        ADMC_GuardVoid("ADMC_DialogBase", "Draw", [&] {
            ADMC_DialogBase* object = ObjectOf(dialog);
            if (!object) return;
            ADMC_AutoResourceContextGuard guard;
            object->Draw(drawer);
        });
    }
    static void DestroyProc(ADMDialogRef dialog) {
        ADMC_GuardVoid("ADMC_DialogBase", "OnDestroy", [&] {
            ADMC_DialogBase* object = ObjectOf(dialog);
            if (!object) return;
            // The reference is cleared after OnDestroy, so a DestroyDialog that comes later
            // returns at once instead of destroying the dialog twice.
            object->OnDestroy();
            object->fDialog = 0;
        });
    }
};

// ---- ADMC_DialogBase --------------------------------------------------------------

ADMC_DialogBase::ADMC_DialogBase(ADMDialogStyle style, XCHG_PluginPreferences* preferences)
    : m_style(style), m_preferences(preferences), m_callbackFlags(0), m_lastEventTick(0) {
    // The suites come first because every later operation goes through their global pointers; the
    // destructor gives this acquisition back.
    ADMC_AcquireSuites();
    LiveDialogs().insert(this);
}

ADMC_DialogBase::~ADMC_DialogBase() {
    // Once the address is gone from the set, a late callback finds no object instead of a dead
    // one.
    LiveDialogs().erase(this);
    ADMC_ReleaseSuites();
}

// The value is looked up by address and not dereferenced, so a stale or foreign pointer is
// harmless here. The set holds ADMC_DialogBase addresses; user data must therefore be cast to that
// type before it becomes void*, as Run and Create do, since a class with several bases may start
// at another address.
ADMC_DialogBase* ADMC_DialogBase::FromUserData(void* userData) {
    return LiveDialogs().count(userData) ? static_cast<ADMC_DialogBase*>(userData) : nullptr;
}

// Runs inside the dialog manager's Modal or Create call. An unknown object answers kADMNoErr and
// leaves the dialog alone, while an exception from any step except the placement answers
// ADMC_InitFailedErr.
ADMErr ADMC_DialogBase::InitProc(ADMDialogRef dialog) {
    return ADMC_Guard<ADMErr>("ADMC_DialogBase", "Initialize", ADMC_InitFailedErr, [&]() -> ADMErr {
        ADMC_DialogBase* object = ObjectOf(dialog);
        if (!object) return kADMNoErr;
        object->fDialog = dialog;
        // The reference must be set by now: the modal override asks it for the platform window.
        object->OnDialogCreated();
        sADMDialog->SetNotifyProc(dialog, &iADMC_DialogCallbacks::NotifyProc);
        if (object->m_callbackFlags & TrackFlag) sADMDialog->SetTrackProc(dialog, &iADMC_DialogCallbacks::TrackProc);
        if (object->m_callbackFlags & DrawFlag) sADMDialog->SetDrawProc(dialog, &iADMC_DialogCallbacks::DrawProc);
        if (object->m_callbackFlags & DestroyFlag)
            sADMDialog->SetDestroyProc(dialog, &iADMC_DialogCallbacks::DestroyProc);
        // Comes before Initialize, so that Initialize already sees the restored bounds. Null
        // selects the object's own preferences.
        PlacementStep("read", [&] { object->RestorePlacement(nullptr); });
        return object->Initialize();
    });
}

void ADMC_DialogBase::Notify(ADMNotifierRef notifier) { sADMDialog->DefaultNotify(fDialog, notifier); }
bool ADMC_DialogBase::Track(ADMTrackerRef tracker) { return sADMDialog->DefaultTrack(fDialog, tracker) != 0; }
void ADMC_DialogBase::Draw(ADMDrawerRef drawer) { sADMDialog->DefaultDraw(fDialog, drawer); }
void ADMC_DialogBase::OnDestroy() {}

// Lets the host process dialog events, but only when more than 5 ticks have passed since the last
// time. With a last tick of 1000, a call at 1005 returns and one at 1006 goes on. The first call
// just records the time. Taking the larger value minus the smaller keeps the unsigned difference
// right when the counter has wrapped to a lower value.
void ADMC_DialogBase::ProcessEvents() {
    ASUns32 now = ADMC_GetTicks();
    if (m_lastEventTick == 0) m_lastEventTick = now;
    ASUns32 difference = now >= m_lastEventTick ? now - m_lastEventTick : m_lastEventTick - now;
    if (difference <= 5) return;
    HWND window = fDialog ? sADMDialog->GetWindowRef(fDialog) : 0;
    const HOST_Table* table = XCHG_HostTables::s_sweetPea;
    if (auto process = table ? table->GetAs<HOST_PROC_AVSweetPeaProcessADMEvent>(HOST_SEL_AVSweetPeaProcessADMEvent) : nullptr) {
        process(window);
        process(window);
    }
    m_lastEventTick = now;
}

std::string ADMC_DialogBase::GetPrefsKey() { return std::string(); }

// Stores the size as width and height, not as the right and bottom edges: bounds from 100 to 400
// across give PosX 100 and SizeX 300. LoadPrefs relies on this form.
void ADMC_DialogBase::SavePrefs(GLOB_Object& dict) {
    if (!fDialog) return;
    ADMRect bounds{0, 0, 0, 0};
    sADMDialog->GetBoundsRect(fDialog, &bounds);
    dict.PutInteger("PosX", bounds.left);
    dict.PutInteger("PosY", bounds.top);
    dict.PutInteger("SizeX", bounds.right - bounds.left);
    dict.PutInteger("SizeY", bounds.bottom - bounds.top);
}

// Does nothing unless both position keys exist. Otherwise it builds a rectangle, fits it to the
// screen found for the saved position, and applies it to the dialog.
void ADMC_DialogBase::LoadPrefs(const GLOB_Object& dict) {
    if (!dict.Known("PosX") || !dict.Known("PosY")) return;
    // The saved numbers may be anything a file holds: the placement is
    // worked out in 64 bits and ends wholly on the screen, where every
    // coordinate fits the dialog manager's.
    using Wide = long long;
    const Wide posX = dict.GetInteger("PosX"), posY = dict.GetInteger("PosY");
    const Wide sizeX = dict.GetInteger("SizeX"), sizeY = dict.GetInteger("SizeY");
    Wide left = posX, top = posY, right = posX, bottom = posY;
    // Without a usable saved size the rectangle to be fitted is the dialog's present one, or all
    // zeros when there is no dialog.
    if (sizeX < 1 || sizeY < 1) {
        ADMRect current{0, 0, 0, 0};
        if (fDialog) sADMDialog->GetBoundsRect(fDialog, &current);
        left = current.left;
        top = current.top;
        right = current.right;
        bottom = current.bottom;
    } else {
        Wide width = sizeX, height = sizeY;
        if (fDialog) {
            // A saved size below the dialog's minimum is raised to it before the edges are worked
            // out.
            width = std::max<Wide>(width, sADMDialog->GetMinWidth(fDialog));
            height = std::max<Wide>(height, sADMDialog->GetMinHeight(fDialog));
        }
        right = left + width;
        bottom = top + height;
    }
    ADMPoint point{static_cast<ASInt32>(posX), static_cast<ASInt32>(posY)};
    ADMRect screen{0, 0, 0, 0};
    sADMBasic->GetScreenDimensions(&point, &screen);
    const bool inside = left >= screen.left && top >= screen.top && right <= screen.right && bottom <= screen.bottom;
    if (!inside) {
        Wide width = right - left, height = bottom - top;
        const Wide screenWidth = Wide(screen.right) - screen.left, screenHeight = Wide(screen.bottom) - screen.top;
        // An oversized dialog is made 80 units smaller than the screen, and at least 1: a width of
        // 1500 on a screen 1280 wide becomes 1200. A size that fits is kept.
        if (screenWidth < width) width = std::max<Wide>(1, screenWidth - 80);
        if (screenHeight < height) height = std::max<Wide>(1, screenHeight - 80);
        right = left + width;
        bottom = top + height;
        // Shifts without resizing. On a screen from 0 to 1920, a dialog from 1800 to 2200 moves to
        // 1520 to 1920.
        if (right > screen.right) {
            left -= right - screen.right;
            right = screen.right;
        }
        if (bottom > screen.bottom) {
            top -= bottom - screen.bottom;
            bottom = screen.bottom;
        }
        // The left and top edges are corrected last and so take precedence. As the size no longer
        // exceeds a non-empty screen, this shift cannot push the opposite edge out again: -50 to
        // 250 becomes 0 to 300.
        if (left < screen.left) {
            right += screen.left - left;
            left = screen.left;
        }
        if (top < screen.top) {
            bottom += screen.top - top;
            top = screen.top;
        }
    }
    if (!fDialog) return;
    ADMRect target{static_cast<ASInt32>(left), static_cast<ASInt32>(top), static_cast<ASInt32>(right),
                   static_cast<ASInt32>(bottom)};
    // Only the resizing styles take the saved size; the others are moved and keep the size they
    // have.
    if (m_style == kADMResizingFloatingDialogStyle || m_style == kADMTabbedResizingFloatingDialogStyle ||
        m_style == kADMResizingModalDialogStyle)
        sADMDialog->SetBoundsRect(fDialog, &target);
    else
        sADMDialog->Move(fDialog, target.left, target.top);
}

void ADMC_DialogBase::ApplyObject(const GLOB_Object&) {}
void ADMC_DialogBase::OnDialogCreated() {}

// An empty key or the lack of any preferences means nothing is saved. A given preferences object
// goes before the one from the constructor. The dictionary is filled by the virtual SavePrefs, so
// a derived class can add its own keys, and is then put back under the same key.
void ADMC_DialogBase::SavePlacement(XCHG_PluginPreferences* preferences) {
    std::string key = GetPrefsKey();
    if (key.empty()) return;
    XCHG_PluginPreferences* p = preferences ? preferences : m_preferences;
    if (!p) return;
    GLOB_Object dict = p->Get(key.c_str(), p->NewDict(0, false));
    SavePrefs(dict);
    p->Put(key.c_str(), dict);
}

void ADMC_DialogBase::RestorePlacement(XCHG_PluginPreferences* preferences) {
    std::string key = GetPrefsKey();
    if (key.empty()) return;
    // Given preferences that are not valid fall back to the object's own, which are checked in
    // turn.
    XCHG_PluginPreferences* p = preferences && preferences->IsValid() ? preferences : m_preferences;
    if (!p || !p->IsValid()) return;
    GLOB_Object dict = p->Get(key.c_str(), p->NewDict(0, false));
    LoadPrefs(dict);
}

// The reference is cleared before the call, so a nested DestroyDialog returns at once. An
// OnDestroy override reached from here therefore sees a null dialog reference.
void ADMC_DialogBase::DestroyDialog() {
    if (!fDialog) return;
    ADMDialogRef dialog = fDialog;
    fDialog = 0;
    sADMDialog->Destroy(dialog);
}

// Looks the item up anew each time. Neither this nor the shorthand operations check the dialog
// reference, so they belong between the dialog's creation and its end.
ADMItemRef ADMC_DialogBase::GetItem(ASInt32 id) const { return sADMDialog->GetItem(fDialog, id); }
void ADMC_DialogBase::SetItemVisible(ASInt32 id, bool show) { sADMItem->Show(GetItem(id), show ? 1 : 0); }
void ADMC_DialogBase::SetItemTextAndRedraw(ASInt32 id, const std::string& text) {
    ADMItemRef item = GetItem(id);
    sADMItem->SetText(item, text.c_str());
    sADMItem->Update(item);
}
// Returns at most 255 bytes of text. The buffer starts empty and its last byte is forced to zero,
// so the string ends inside it whatever GetText writes.
std::string ADMC_DialogBase::GetItemText(ASInt32 id) const {
    char text[256];
    text[0] = '\0';
    sADMItem->GetText(GetItem(id), text, static_cast<ASInt32>(sizeof text));
    text[sizeof text - 1] = '\0';
    return text;
}
void ADMC_DialogBase::SetItemBoolean(ASInt32 id, bool value) { sADMItem->SetBooleanValue(GetItem(id), value ? 1 : 0); }
bool ADMC_DialogBase::GetItemBoolean(ASInt32 id) const { return sADMItem->GetBooleanValue(GetItem(id)) != 0; }
void ADMC_DialogBase::SetItemInteger(ASInt32 id, ASInt32 value) { sADMItem->SetIntValue(GetItem(id), value); }
ASInt32 ADMC_DialogBase::GetItemInteger(ASInt32 id) const { return sADMItem->GetIntValue(GetItem(id)); }
void ADMC_DialogBase::SetItemFloat(ASInt32 id, float value) { sADMItem->SetFloatValue(GetItem(id), value); }
float ADMC_DialogBase::GetItemFloat(ASInt32 id) const { return sADMItem->GetFloatValue(GetItem(id)); }

// With percent, the limits are given as fractions and scaled: 0.25 to 1.0 becomes 25 to 100.
// SetItemFloat and GetItemFloat do not scale, so their values are then in percent.
void ADMC_DialogBase::SetItemRange(ASInt32 id, float minimum, float maximum, ASInt32 precision, bool percent) {
    ADMItemRef item = GetItem(id);
    float factor = 1.0f;
    if (percent) {
        sADMItem->SetUnits(item, kADMPercentUnits);
        factor = 100.0f;
    }
    sADMItem->SetMinFloatValue(item, minimum * factor);
    sADMItem->SetMaxFloatValue(item, maximum * factor);
    sADMItem->SetPrecision(item, precision);
}

ASInt32 ADMC_DialogBase::GetSelectedListEntry(ASInt32 id) const {
    ADMListRef list = sADMItem->GetList(GetItem(id));
    ADMEntryRef entry = list ? sADMList->GetActiveEntry(list) : 0;
    return entry ? sADMEntry->GetIndex(entry) : -1;
}

void ADMC_DialogBase::MoveItem(ASInt32 id, ASInt32 x, ASInt32 y) { ADMC_MoveItem(GetItem(id), x, y); }
void ADMC_DialogBase::SetItemUnits(ASInt32 id) { sADMItem->SetUnits(GetItem(id), ADMC_GetAppUnitsId()); }

// Hands ApplyObject a copy in the scratch document, so an override does not work on the caller's
// object. The copy is declared after the release guard and is thus destroyed before the factory is
// released, even when ApplyObject throws.
void ADMC_DialogBase::ApplyObjectCopy(const GLOB_Object& object) {
    GLOB_ObjectFactory::Acquire();
    struct Release {
        ~Release() { GLOB_ObjectFactory::Release(); }
    } release;
    GLOB_Object copy = GLOB_ObjectFactory::GetScratchDoc().Copy(object, 1);
    ApplyObject(copy);
}

// Accepts fewer styles than GetWindowKind: 1, 6, 8, 9 and 0x10000 end in GLIB_FATAL here. The
// modal OnDialogCreated calls this, so a modal dialog needs a style listed below.
AVFlagBits32 ADMC_DialogBase::GetAVWindowFlags() const {
    switch (m_style) {
        case 0:
        case 10: return 0x8A000000u;
        case 2:
        case 3: return 0x5A000000u;
        case 4:
        case 5: return 0xDA000000u;
        case 7: return 0x1A000000u;
        default: GLIB_FATAL("Unhandled window style " << m_style);
    }
}

int ADMC_DialogBase::GetWindowKind() const {
    switch (m_style) {
        case 0:
        case 1:
        case 6:
        case 8:
        case 9:
        case 10:
        case 0x10000: return 3;
        case 2:
        case 3:
        case 4:
        case 5:
        case 7: return 2;
        default: GLIB_FATAL("Unhandled window style " << m_style);
    }
}

// ---- ADMC_ModalDialogBase -----------------------------------------------------------

ADMC_ModalDialogBase::ADMC_ModalDialogBase(ADMDialogStyle style, XCHG_PluginPreferences* preferences)
    : ADMC_DialogBase(style, preferences), m_cancelled(false), m_window(0) {}

ADMC_ModalDialogBase::~ADMC_ModalDialogBase() = default;

// Wraps the platform window as a host window and starts the host's modal state. m_window is set
// first, because a non-null value is what tells EndHostModal that there is something to undo.
void ADMC_ModalDialogBase::OnDialogCreated() {
    HWND platformWindow = sADMDialog->GetWindowRef(GetDialogRef());
    AVFlagBits32 flags = GetAVWindowFlags();
    m_window = XCHG_AVWindowNewFromPlatformThing(3, flags, nullptr, XCHG_GetExtensionID(), platformWindow);
    XCHG_AVAppBeginModal(m_window);
}

ASInt32 ADMC_ModalDialogBase::Run(const char* name, ASInt32 dialogId, ASUns32 callbackFlags, ASInt32 options) {
    SetCallbackFlags(callbackFlags);
    // Unlocks in its destructor, so the other dialogs are released even if Modal throws.
    struct Locked {
        Locked() { ADMC_WinLockDialogs::Instance().Lock(true); }
        ~Locked() { ADMC_WinLockDialogs::Instance().Lock(false); }
    } locked;
    ASInt32 result = sADMDialog->Modal(sADMPluginRef, name, dialogId, GetStyle(), &ADMC_DialogBase::InitProc,
                                        static_cast<ADMC_DialogBase*>(this), options);
    // A run that ended without EndDialog (the dialog manager ended it, or the
    // initialisation failed after the dialog became a host modal window)
    // still leaves the host's modal state.
    EndHostModal();
    ClearDialogRef();
    return result;
}

// May be called twice, as EndDialog and then Run do: m_window is cleared before anything else, so
// the second call returns at once.
void ADMC_ModalDialogBase::EndHostModal() {
    if (!m_window) return;
    AVWindow window = m_window;
    m_window = 0;
    XCHG_AVAppEndModal();
    try {
        XCHG_AVWindowDestroy(window);
    } catch (...) {
        // The host forgot the window with its platform window.
    }
}

// The placement is saved first, while the dialog still exists to give its bounds; a failure there
// is traced and does not keep the dialog open.
void ADMC_ModalDialogBase::EndDialog(ASInt32 result, bool cancel) {
    PlacementStep("saved", [&] { SavePlacement(nullptr); });
    m_cancelled = cancel;
    sADMDialog->EndModal(GetDialogRef(), result, cancel ? 1 : 0);
    EndHostModal();
}

void ADMC_ModalDialogBase::EnableItem(ASInt32 id, bool enable, bool redraw) {
    ADMItemRef item = GetItem(id);
    sADMItem->Enable(item, enable ? 1 : 0);
    if (redraw) {
        sADMItem->Invalidate(item);
        sADMItem->Update(item);
    }
}

// An item without a list, or an index without an entry, is ignored.
void ADMC_ModalDialogBase::SelectListEntry(ASInt32 id, ASInt32 index) {
    ADMListRef list = sADMItem->GetList(GetItem(id));
    if (!list) return;
    ADMEntryRef entry = sADMList->IndexEntry(list, index);
    if (entry) sADMEntry->Select(entry, 1);
}

// ---- ADMC_ModelessDialogBase --------------------------------------------------------

ADMC_ModelessDialogBase::ADMC_ModelessDialogBase(ADMDialogStyle style)
    : ADMC_DialogBase(style, nullptr), m_locked(false) {
    ADMC_WinLockDialogs::Instance().Register(this);
}

// No exception may leave a destructor, hence the catch. Virtual calls made from here no longer
// reach a further derived class, so one that needs its OnDestroy override must call DestroyDialog
// in its own destructor.
ADMC_ModelessDialogBase::~ADMC_ModelessDialogBase() {
    try {
        DestroyDialog();
    } catch (...) {
        // The dialog manager forgot the dialog already.
    }
    ADMC_WinLockDialogs::Instance().Unregister(this);
}

// The flags are set first because InitProc reads them. InitProc, not the returned value, sets the
// object's dialog reference.
ADMDialogRef ADMC_ModelessDialogBase::Create(const char* name, ASInt32 dialogId, ASUns32 callbackFlags, ASInt32 options) {
    SetCallbackFlags(callbackFlags);
    return sADMDialog->Create(sADMPluginRef, name, dialogId, GetStyle(), &ADMC_DialogBase::InitProc,
                              static_cast<ADMC_DialogBase*>(this), options);
}
