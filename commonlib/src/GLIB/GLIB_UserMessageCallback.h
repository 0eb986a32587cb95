#pragma once
// Receivers of user messages: findings for the user (errors, warnings,
// information) raised inside an operation without stopping it.
#include <string>
#include <vector>

enum GLIB_UserMessageSeverity {
    GLIB_USER_MESSAGE_ERROR = 0,
    GLIB_USER_MESSAGE_WARNING = 1,
    GLIB_USER_MESSAGE_INFORMATION = 2,
};

class GLIB_UserMessageCallback {
public:
    GLIB_UserMessageCallback() = default;
    GLIB_UserMessageCallback(const GLIB_UserMessageCallback&) = default;
    GLIB_UserMessageCallback& operator=(const GLIB_UserMessageCallback&) = default;
    virtual ~GLIB_UserMessageCallback();

    // Does nothing in the base.
    virtual void OnUserMessage(const char* file, int line, int severity, int code,
                               const std::vector<std::wstring>& parameters);

    void Send(const char* file, int line, int severity, int code, const std::vector<std::wstring>& parameters) {
        OnUserMessage(file, line, severity, code, parameters);
    }
};

// Sends a user message to every registered callback, in registration order;
// with none registered, to the default callback. A callback added while the
// message is being sent does not receive it; one removed meanwhile is not
// called any more.
void GLIB_SendUserMessage(const char* file, int line, int severity, int code,
                          const std::vector<std::wstring>& parameters);
void GLIB_SendUserMessage(const char* file, int line, int severity, int code);

void GLIB_AddUserMessageCallback(GLIB_UserMessageCallback* callback);
void GLIB_RemoveUserMessageCallback(GLIB_UserMessageCallback* callback);
GLIB_UserMessageCallback* GLIB_GetDefaultUserMessageCallback();
