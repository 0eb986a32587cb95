/*
 * Builds a host toolbar button or separator for a C++ object and sends the button's callbacks to
 * the object's virtual methods. Create registers three procedures with the object's address as
 * client data, and the free procedures at the end turn that address back into the object. Remove
 * undoes this in order: callbacks, button, icon. Placing the button on a toolbar is a separate
 * step that uses GetButton.
 */
#include "XCHG/XCHG_AVToolButtonObj.h"

#include "GLIB/GLIB_String.h"
#include "PDFL/PDFL_CorCalls7.h"
#include "XCHG/XCHG_CallbackGuard.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_Resources.h"

XCHG_AVToolButtonObj::XCHG_AVToolButtonObj()
    : m_button(0), m_icon(0), m_computeEnabled(0), m_computeMarked(0), m_execute(0) {}

XCHG_AVToolButtonObj::~XCHG_AVToolButtonObj() {
    // The host's button stays where it is; its procedures are withdrawn so
    // that the host cannot call into an object that is gone.
    for (ASCallback* c : {&m_computeEnabled, &m_computeMarked, &m_execute}) {
        if (!*c) continue;
        // Caught per callback, so that one failure does not keep the others from being withdrawn.
        try {
            PDFL_ASCallbackDestroy(*c);
        } catch (...) {
        }
        *c = 0;
    }
}

ASBool XCHG_AVToolButtonObj::ComputeEnabled() { return 1; }
ASBool XCHG_AVToolButtonObj::ComputeMarked() { return 0; }

void XCHG_AVToolButtonObj::Execute() {
    // Without a button, or with a name that has no string, the message shows an empty name.
    const char* name = m_button ? PDFL_ASAtomGetString(XCHG_AVToolButtonGetName(m_button)) : "";
    char message[256];
    GLIB_snprintf(message, sizeof message, "ToolButton: %s Execute callback invoked", name ? name : "");
    XCHG_AVAlert(ALERT_NOTE, message, "OK", nullptr, nullptr, 1);
}

void XCHG_AVToolButtonObj::Create(const char* name, unsigned iconId, unsigned tooltipId) {
    // Starts from an empty object, so calling Create again replaces the previous button instead of
    // adding a second one.
    Remove();
    ASAtom atom = PDFL_ASAtomFromString(name);
    m_icon = XCHG_LoadImage(iconId, true);
    m_button = XCHG_AVToolButtonNew(atom, m_icon, 0, 0);
    ASExtension extension = XCHG_GetExtensionID();
    m_computeEnabled = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_ToolButtonComputeEnabledProc));
    m_computeMarked = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_ToolButtonComputeMarkedProc));
    m_execute = PDFL_ASCallbackCreate(extension, reinterpret_cast<void*>(&XCHG_ToolButtonExecuteProc));
    // The address passed is that of the base class, the same type the procedures cast back to, so
    // derived objects are reached correctly through the virtual call.
    XCHG_AVToolButtonSetComputeEnabledProc(m_button, m_computeEnabled, this);
    XCHG_AVToolButtonSetComputeMarkedProc(m_button, m_computeMarked, this);
    XCHG_AVToolButtonSetExecuteProc(m_button, m_execute, this);
    // A tooltipId of 0 leaves the help text unset.
    if (tooltipId != 0) {
        char text[256];
        XCHG_LoadString(tooltipId, text, sizeof text);
        XCHG_AVToolButtonSetHelpText(m_button, text);
    }
}

// A separator has no icon and registers no callbacks. Remove has already cleared those fields, so
// a later Remove destroys just the button.
void XCHG_AVToolButtonObj::CreateSeparator(const char* name) {
    Remove();
    m_button = XCHG_AVToolButtonNew(PDFL_ASAtomFromString(name), 0, 0, 1);
}

void XCHG_AVToolButtonObj::Remove() {
    for (ASCallback* c : {&m_computeEnabled, &m_computeMarked, &m_execute}) {
        if (!*c) continue;
        ASCallback callback = *c;
        *c = 0;
        PDFL_ASCallbackDestroy(callback);
    }
    if (m_button) {
        AVToolButton button = m_button;
        m_button = 0;
        XCHG_AVToolButtonDestroy(button);
    }
    // Deleted after the button, which was created with this bitmap.
    if (m_icon) {
        HBITMAP icon = m_icon;
        m_icon = 0;
        XCHG_DeleteImage(icon, true);
    }
}

ASBool XCHG_ToolButtonComputeEnabledProc(void* clientData) {
    return XCHG_Guard("XCHG_AVToolButtonObj", "ComputeEnabled", [&] {
        return static_cast<XCHG_AVToolButtonObj*>(clientData)->ComputeEnabled();
    });
}

ASBool XCHG_ToolButtonComputeMarkedProc(void* clientData) {
    return XCHG_Guard("XCHG_AVToolButtonObj", "ComputeMarked", [&] {
        return static_cast<XCHG_AVToolButtonObj*>(clientData)->ComputeMarked();
    });
}

void XCHG_ToolButtonExecuteProc(void* clientData) {
    XCHG_Guard("XCHG_AVToolButtonObj", "Execute",
                                 [&] { static_cast<XCHG_AVToolButtonObj*>(clientData)->Execute(); });
}
