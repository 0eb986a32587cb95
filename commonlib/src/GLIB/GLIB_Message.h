#pragma once
// Base of all typed messages sent through a GLIB_MessageDispatcher.
#include <string>

class GLIB_Message {
public:
    GLIB_Message() = default;
    GLIB_Message(const GLIB_Message&) = default;
    GLIB_Message& operator=(const GLIB_Message&) = default;
    virtual ~GLIB_Message();

    // A text that names the message for diagnostics.
    virtual std::string Describe() const = 0;
};
