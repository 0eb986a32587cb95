/*
 * Carries a read position of a stream body, as a 64-bit number, together with the handle that the
 * base message keeps.
 */
#pragma once
#include <cstdint>

#include "GLOB/GLOB_StreamMessage.h"

class GLOB_StreamReadMessage : public GLOB_StreamMessage {
public:
    GLOB_StreamReadMessage(const GLOB_StreamData& stream, std::int64_t value) : GLOB_StreamMessage(stream), m_value(value) {}
    std::string Describe() const override { return "GLOB_StreamRead"; }
    std::int64_t GetRawPosition() const { return m_value; }

private:
    std::int64_t m_value;
};
