#pragma once
// The exception by which the host raises an error: it carries the 32-bit host
// error code. The host's exception frames are C++ exception handlers: a host
// call that fails throws a HOST_Exception out of the table entry, and callers
// that want the code catch it (or read ASGetExceptionErrorCode in the handler).
#include <exception>
#include <string>

#include "HOST/HOST_Types.h"

class HOST_Exception : public std::exception {
public:
    explicit HOST_Exception(ASErrorCode code, std::string detail = std::string());
    ~HOST_Exception() override;

    ASErrorCode GetCode() const { return m_code; }
    const std::string& GetDetail() const { return m_detail; }
    const char* what() const noexcept override;

private:
    ASErrorCode m_code;
    std::string m_detail;
    std::string m_what;
};
