/*
 * Carries the position of a seek in a stream body, as a 64-bit number, with the handle that the
 * base message keeps.
 */
#pragma once
#include <cstdint>

#include "GLOB/GLOB_StreamMessage.h"

class GLOB_StreamSeekMessage : public GLOB_StreamMessage {
public:
    GLOB_StreamSeekMessage(const GLOB_StreamData& stream, std::int64_t value) : GLOB_StreamMessage(stream), m_value(value) {}
    std::string Describe() const override { return "GLOB_StreamSeekMessage"; }
    std::int64_t GetPosition() const { return m_value; }

private:
    std::int64_t m_value;
};
