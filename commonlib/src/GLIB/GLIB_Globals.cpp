#include "GLIB/GLIB_Globals.h"

#include <algorithm>

#include "GLIB/GLIB_Trace.h"

GLIB_Globals* GLIB_Globals::Get() {
    static GLIB_Globals instance;
    return &instance;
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
    auto it = std::find(m_userMessageCallbacks.begin(), m_userMessageCallbacks.end(), cb);
    if (it == m_userMessageCallbacks.end()) return;
    m_userMessageCallbacks.erase(it);
    Broadcast();
}
void GLIB_Globals::Broadcast() {}
