/*
 * Carries a snapshot of the five settings from a sender to its receivers. The values are taken at
 * construction and read through getters, so a receiver sees one consistent set even when the
 * settings change while the message is under way. The message owns its name text, while the
 * handlers and callbacks are borrowed pointers.
 */
#pragma once
// Broadcast by GLIB_Globals after every change of a setting: a copy of all
// five settings.
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Message.h"

class GLIB_UserMessageCallback;

using GLIB_TraceHandler = void (*)(int level, const wchar_t* text, const char* file, int line);

class GLIB_GlobalsMessage : public GLIB_Message {
public:
    GLIB_GlobalsMessage(std::string tempVariableName, GLIB_LocalizedMessageHandler localizedMessageHandler,
                        GLIB_OutOfMemoryHandler outOfMemoryHandler, GLIB_TraceHandler traceHandler,
                        std::vector<GLIB_UserMessageCallback*> userMessageCallbacks);
    GLIB_GlobalsMessage(const GLIB_GlobalsMessage&) = default;
    GLIB_GlobalsMessage& operator=(const GLIB_GlobalsMessage&) = default;
    ~GLIB_GlobalsMessage() override;

    std::string Describe() const override;

    // The reference lasts only as long as the message; a receiver that keeps the name must copy
    // it.
    const std::string& GetTempVariableName() const { return m_tempVariableName; }
    GLIB_LocalizedMessageHandler GetLocalizedMessageHandler() const { return m_localizedMessageHandler; }
    GLIB_OutOfMemoryHandler GetOutOfMemoryHandler() const { return m_outOfMemoryHandler; }
    GLIB_TraceHandler GetTraceHandler() const { return m_traceHandler; }
    const std::vector<GLIB_UserMessageCallback*>& GetUserMessageCallbacks() const { return m_userMessageCallbacks; }

    // True when both messages carry the same five settings.
    bool HasSameSettings(const GLIB_GlobalsMessage& other) const;

private:
    std::string m_tempVariableName;
    GLIB_LocalizedMessageHandler m_localizedMessageHandler;
    GLIB_OutOfMemoryHandler m_outOfMemoryHandler;
    GLIB_TraceHandler m_traceHandler;
    // Copying a message copies these pointers, not the objects, and the destructor deletes none of
    // them.
    std::vector<GLIB_UserMessageCallback*> m_userMessageCallbacks;
};
