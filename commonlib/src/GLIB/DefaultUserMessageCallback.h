#pragma once
// The callback that receives user messages while no other is registered: it
// writes the localized text as a trace line at the level of the severity.
#include "GLIB/GLIB_UserMessageCallback.h"

class DefaultUserMessageCallback : public GLIB_UserMessageCallback {
public:
    ~DefaultUserMessageCallback() override;
    // Severity 0 traces at ERROR, 1 at WARNING, 2 at INFO; any other value is
    // a fatal trace ("Invalid user message severity").
    void OnUserMessage(const char* file, int line, int severity, int code,
                       const std::vector<std::wstring>& parameters) override;
};
