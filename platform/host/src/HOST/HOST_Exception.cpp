/*
 * Builds the message once in the constructor, so what() can stay noexcept and return a pointer
 * that lives as long as the exception.
 */
#include "HOST/HOST_Exception.h"

#include <cstdio>

HOST_Exception::HOST_Exception(ASErrorCode code, std::string detail) : m_code(code), m_detail(std::move(detail)) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "host error 0x%08X", static_cast<unsigned>(code));
    m_what = buffer;
    // Code 0x1F without detail reads "host error 0x0000001F"; a detail follows after a colon.
    if (!m_detail.empty()) m_what += ": " + m_detail;
}

HOST_Exception::~HOST_Exception() = default;

const char* HOST_Exception::what() const noexcept { return m_what.c_str(); }
