#pragma once
// Scoped registration of a user-message callback: adds it on construction and
// removes exactly that one registration on destruction.
#include "GLIB/GLIB_UserMessageCallback.h"

class GLIB_UserMessageCallbackInstaller {
public:
    explicit GLIB_UserMessageCallbackInstaller(GLIB_UserMessageCallback* callback);
    GLIB_UserMessageCallbackInstaller(const GLIB_UserMessageCallbackInstaller&) = delete;
    GLIB_UserMessageCallbackInstaller& operator=(const GLIB_UserMessageCallbackInstaller&) = delete;
    ~GLIB_UserMessageCallbackInstaller();

private:
    GLIB_UserMessageCallback* m_callback;
};
