/*
 * Carries the byte count of a write to a stream body, as a 64-bit number, with the handle that the
 * base keeps.
 */
#pragma once
#include <cstdint>

#include "GLOB/GLOB_StreamMessage.h"

class GLOB_StreamWriteMessage : public GLOB_StreamMessage {
public:
    GLOB_StreamWriteMessage(const GLOB_StreamData& stream, std::int64_t value) : GLOB_StreamMessage(stream), m_value(value) {}
    std::string Describe() const override { return "GLOB_StreamWrite"; }
    std::int64_t GetByteCount() const { return m_value; }

private:
    std::int64_t m_value;
};
