#pragma once
// Process-wide settings of the base library: the handlers it calls back and
// the user-message callbacks. Every change is broadcast to the registered
// observers as a GLIB_GlobalsMessage.
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_GlobalsMessage.h"
#include "GLIB/GLIB_Observable.h"

class GLIB_UserMessageCallback;

class GLIB_Globals : public GLIB_Observable {
public:
    // The one instance, created on the first call. It is never destroyed, so
    // that traces and allocations made by other objects' destructors at
    // process exit still find their handlers.
    static GLIB_Globals* Get();
    ~GLIB_Globals() override;

    std::string GetTempVariableName() const { return m_tempVariableName; }
    GLIB_LocalizedMessageHandler GetLocalizedMessageHandler() const { return m_localizedMessageHandler; }
    GLIB_OutOfMemoryHandler GetOutOfMemoryHandler() const { return m_outOfMemoryHandler; }
    GLIB_TraceHandler GetTraceHandler() const { return m_traceHandler; }
    std::vector<GLIB_UserMessageCallback*>& GetUserMessageCallbacks() { return m_userMessageCallbacks; }
    const std::vector<GLIB_UserMessageCallback*>& GetUserMessageCallbacks() const { return m_userMessageCallbacks; }

    // Each setter stores its value as given (a null handler stays null; the
    // free functions map null to the defaults) and broadcasts.
    void SetTempVariableName(const std::string& name);
    void SetLocalizedMessageHandler(GLIB_LocalizedMessageHandler h);
    void SetOutOfMemoryHandler(GLIB_OutOfMemoryHandler h);
    void SetTraceHandler(GLIB_TraceHandler h);
    // A null pointer is ignored; a pointer already present is added again.
    void AddUserMessageCallback(GLIB_UserMessageCallback* cb);
    // Removes the first equal entry; a null or absent pointer is ignored.
    void RemoveUserMessageCallback(GLIB_UserMessageCallback* cb);
    // Takes all five settings from the message, then broadcasts.
    void CopyFrom(const GLIB_GlobalsMessage& message);

    // The current settings as a message.
    GLIB_GlobalsMessage MakeMessage() const;
    // Dispatches the current settings to the observers. A broadcast asked for
    // from inside a broadcast of the very same settings is dropped: it would
    // tell nothing new, and observers that copy the settings back (CopyFrom)
    // would otherwise recurse without end.
    void Broadcast();

private:
    GLIB_Globals();
    GLIB_Globals(const GLIB_Globals&) = delete;
    GLIB_Globals& operator=(const GLIB_Globals&) = delete;

    std::string m_tempVariableName;
    GLIB_LocalizedMessageHandler m_localizedMessageHandler;
    GLIB_OutOfMemoryHandler m_outOfMemoryHandler;
    GLIB_TraceHandler m_traceHandler;
    std::vector<GLIB_UserMessageCallback*> m_userMessageCallbacks;
    const GLIB_GlobalsMessage* m_broadcasting = nullptr;  // innermost broadcast in progress
};
