#include "GLIB/GLIB_UserMessageCallback.h"

#include <algorithm>

#include "GLIB/DefaultUserMessageCallback.h"
#include "GLIB/GLIB_Globals.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLIB/GLIB_UserMessageCallbackInstaller.h"

GLIB_UserMessageCallback::~GLIB_UserMessageCallback() = default;

void GLIB_UserMessageCallback::OnUserMessage(const char*, int, int, int, const std::vector<std::wstring>&) {}

DefaultUserMessageCallback::~DefaultUserMessageCallback() = default;

void DefaultUserMessageCallback::OnUserMessage(const char* file, int line, int severity, int code,
                                               const std::vector<std::wstring>& parameters) {
    int level;
    switch (severity) {
        case GLIB_USER_MESSAGE_ERROR: level = GLIB_TRACE_ERROR; break;
        case GLIB_USER_MESSAGE_WARNING: level = GLIB_TRACE_WARNING; break;
        case GLIB_USER_MESSAGE_INFORMATION: level = GLIB_TRACE_INFO; break;
        default:
            GLIB_Trace(GLIB_TRACE_FATAL, "Invalid user message severity", __FILE__, __LINE__);
            return;  // not reached: a fatal trace throws
    }
    std::string text = GLIB_ToNarrow(GLIB_GetLocalizedMessage(code, parameters));
    GLIB_Trace(level, text.c_str(), file, line);
}

void GLIB_SendUserMessage(const char* file, int line, int severity, int code,
                          const std::vector<std::wstring>& parameters) {
    GLIB_Globals* g = GLIB_Globals::Get();
    // The sequence is read once: callbacks added while the message is sent do
    // not receive it.
    const std::vector<GLIB_UserMessageCallback*> callbacks = g->GetUserMessageCallbacks();
    if (callbacks.empty()) {
        GLIB_GetDefaultUserMessageCallback()->Send(file, line, severity, code, parameters);
        return;
    }
    for (GLIB_UserMessageCallback* cb : callbacks) {
        // A callback removed meanwhile may already be destroyed: call only
        // those still registered.
        const auto& current = g->GetUserMessageCallbacks();
        if (std::find(current.begin(), current.end(), cb) == current.end()) continue;
        cb->Send(file, line, severity, code, parameters);
    }
}

void GLIB_SendUserMessage(const char* file, int line, int severity, int code) {
    GLIB_SendUserMessage(file, line, severity, code, std::vector<std::wstring>());
}

void GLIB_AddUserMessageCallback(GLIB_UserMessageCallback* callback) {
    GLIB_Globals::Get()->AddUserMessageCallback(callback);
}

void GLIB_RemoveUserMessageCallback(GLIB_UserMessageCallback* callback) {
    GLIB_Globals::Get()->RemoveUserMessageCallback(callback);
}

GLIB_UserMessageCallback* GLIB_GetDefaultUserMessageCallback() {
    static DefaultUserMessageCallback instance;
    return &instance;
}

GLIB_UserMessageCallbackInstaller::GLIB_UserMessageCallbackInstaller(GLIB_UserMessageCallback* callback)
    : m_callback(callback) {
    GLIB_AddUserMessageCallback(m_callback);
}

GLIB_UserMessageCallbackInstaller::~GLIB_UserMessageCallbackInstaller() {
    try {
        GLIB_RemoveUserMessageCallback(m_callback);
    } catch (...) {
        // The removal itself is done before the change is broadcast; an
        // observer failing on the broadcast must not end the process here.
    }
}
