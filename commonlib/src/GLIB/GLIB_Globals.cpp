/*
 * Keeps the process-wide settings in one object and announces changes to them. The setters store a
 * value and call Broadcast, which dispatches a snapshot of all settings as a message. CopyFrom
 * takes over the settings of such a message in one step and broadcasts in turn.
 */
#include "GLIB/GLIB_Globals.h"

#include <algorithm>

#include "GLIB/GLIB_Trace.h"

// The object is never deleted, so it stays usable while static objects are being destroyed at
// exit.
GLIB_Globals* GLIB_Globals::Get() {
    // Plain new: the tracking allocation itself asks this object for the
    // out-of-memory handler.
    static GLIB_Globals* instance = new GLIB_Globals;
    return instance;
}

GLIB_Globals::GLIB_Globals()
    : m_tempVariableName("TEMP"),
      m_localizedMessageHandler(GLIB_DefaultLocalizedMessageHandler),
      m_outOfMemoryHandler(GLIB_DefaultOutOfMemoryHandler),
      m_traceHandler(GLIB_DefaultTraceHandler) {}

GLIB_Globals::~GLIB_Globals() = default;

void GLIB_Globals::SetTempVariableName(const std::string& name) {
    m_tempVariableName = name;
    Broadcast();
}
void GLIB_Globals::SetLocalizedMessageHandler(GLIB_LocalizedMessageHandler h) {
    m_localizedMessageHandler = h;
    Broadcast();
}
void GLIB_Globals::SetOutOfMemoryHandler(GLIB_OutOfMemoryHandler h) {
    m_outOfMemoryHandler = h;
    Broadcast();
}
void GLIB_Globals::SetTraceHandler(GLIB_TraceHandler h) {
    m_traceHandler = h;
    Broadcast();
}
void GLIB_Globals::AddUserMessageCallback(GLIB_UserMessageCallback* cb) {
    if (!cb) return;
    m_userMessageCallbacks.push_back(cb);
    Broadcast();
}
void GLIB_Globals::RemoveUserMessageCallback(GLIB_UserMessageCallback* cb) {
    if (!cb) return;
    // A callback added twice is in the list twice, and one call removes only its first entry. An
    // unknown callback changes nothing and is not broadcast.
    auto it = std::find(m_userMessageCallbacks.begin(), m_userMessageCallbacks.end(), cb);
    if (it == m_userMessageCallbacks.end()) return;
    m_userMessageCallbacks.erase(it);
    Broadcast();
}

void GLIB_Globals::CopyFrom(const GLIB_GlobalsMessage& message) {
    // Copy first: the message may be one that this object is broadcasting.
    std::vector<GLIB_UserMessageCallback*> callbacks = message.GetUserMessageCallbacks();
    m_tempVariableName = message.GetTempVariableName();
    m_localizedMessageHandler = message.GetLocalizedMessageHandler();
    m_outOfMemoryHandler = message.GetOutOfMemoryHandler();
    m_traceHandler = message.GetTraceHandler();
    m_userMessageCallbacks.swap(callbacks);
    Broadcast();
}

GLIB_GlobalsMessage GLIB_Globals::MakeMessage() const {
    return GLIB_GlobalsMessage(m_tempVariableName, m_localizedMessageHandler, m_outOfMemoryHandler, m_traceHandler,
                               m_userMessageCallbacks);
}

void GLIB_Globals::Broadcast() {
    GLIB_GlobalsMessage message = MakeMessage();
    // Stops an endless echo: a receiver that copies the message back through CopyFrom arrives here
    // with equal settings. A receiver that changes something starts a nested round instead.
    if (m_broadcasting && m_broadcasting->HasSameSettings(message)) return;
    const GLIB_GlobalsMessage* outer = m_broadcasting;
    // Points at a local message, so the outer pointer must be restored on both ways out, by return
    // and by exception, or it would dangle.
    m_broadcasting = &message;
    try {
        GetDispatcher().Dispatch(message);
    } catch (...) {
        m_broadcasting = outer;
        throw;
    }
    m_broadcasting = outer;
}
