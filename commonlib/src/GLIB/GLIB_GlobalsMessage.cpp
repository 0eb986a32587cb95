/*
 * Builds, names and compares snapshots of the five global settings. The name and the callback list
 * arrive by value and are moved into the members, so a caller's temporaries are not copied a
 * second time.
 */
#include "GLIB/GLIB_GlobalsMessage.h"

#include <utility>

GLIB_GlobalsMessage::GLIB_GlobalsMessage(std::string tempVariableName,
                                         GLIB_LocalizedMessageHandler localizedMessageHandler,
                                         GLIB_OutOfMemoryHandler outOfMemoryHandler, GLIB_TraceHandler traceHandler,
                                         std::vector<GLIB_UserMessageCallback*> userMessageCallbacks)
    : m_tempVariableName(std::move(tempVariableName)),
      m_localizedMessageHandler(localizedMessageHandler),
      m_outOfMemoryHandler(outOfMemoryHandler),
      m_traceHandler(traceHandler),
      m_userMessageCallbacks(std::move(userMessageCallbacks)) {}

GLIB_GlobalsMessage::~GLIB_GlobalsMessage() = default;

std::string GLIB_GlobalsMessage::Describe() const { return "GLIB_GlobalsMessage"; }

bool GLIB_GlobalsMessage::HasSameSettings(const GLIB_GlobalsMessage& other) const {
    // Handlers compare by address and callback lists by pointer, element by element, so the same
    // callbacks in another order, or one entered twice, make the messages differ.
    return m_tempVariableName == other.m_tempVariableName &&
           m_localizedMessageHandler == other.m_localizedMessageHandler &&
           m_outOfMemoryHandler == other.m_outOfMemoryHandler && m_traceHandler == other.m_traceHandler &&
           m_userMessageCallbacks == other.m_userMessageCallbacks;
}
