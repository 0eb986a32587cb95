#pragma once
#include <sstream>
#include <string>

// Narrow string stream on which message texts are assembled.
class GLIB_OStringStream : public std::ostringstream {
public:
    GLIB_OStringStream() : std::ostringstream(std::ios_base::out) {}
    ~GLIB_OStringStream() override = default;
};

// Wide string stream on which message texts are assembled.
class GLIB_WOStringStream : public std::wostringstream {
public:
    GLIB_WOStringStream() : std::wostringstream(std::ios_base::out) {}
    ~GLIB_WOStringStream() override = default;
};
