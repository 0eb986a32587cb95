#pragma once
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"

class GLIB_UserMessageCallback;

using GLIB_TraceHandler = void (*)(int level, const wchar_t* text, const char* file, int line);

// Process-wide settings of the base library: the handlers it calls back and
// the user-message callbacks.
class GLIB_Globals {
public:
    static GLIB_Globals* Get();
    virtual ~GLIB_Globals();

    std::string GetTempVariableName() const { return m_tempVariableName; }
    GLIB_LocalizedMessageHandler GetLocalizedMessageHandler() const { return m_localizedMessageHandler; }
    GLIB_OutOfMemoryHandler GetOutOfMemoryHandler() const { return m_outOfMemoryHandler; }
    GLIB_TraceHandler GetTraceHandler() const { return m_traceHandler; }
    std::vector<GLIB_UserMessageCallback*>& GetUserMessageCallbacks() { return m_userMessageCallbacks; }

    void SetTempVariableName(const std::string& name);
    void SetLocalizedMessageHandler(GLIB_LocalizedMessageHandler h);
    void SetOutOfMemoryHandler(GLIB_OutOfMemoryHandler h);
    void SetTraceHandler(GLIB_TraceHandler h);
    void AddUserMessageCallback(GLIB_UserMessageCallback* cb);
    void RemoveUserMessageCallback(GLIB_UserMessageCallback* cb);
    void Broadcast();

private:
    GLIB_Globals();
    std::string m_tempVariableName;
    GLIB_LocalizedMessageHandler m_localizedMessageHandler;
    GLIB_OutOfMemoryHandler m_outOfMemoryHandler;
    GLIB_TraceHandler m_traceHandler;
    std::vector<GLIB_UserMessageCallback*> m_userMessageCallbacks;
};
