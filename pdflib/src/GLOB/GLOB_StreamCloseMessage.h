/*
 * Message that GLOB_StreamData::CloseRead dispatches for a stream before its storage closes the
 * read.
 */
#pragma once
#include <cstdint>

#include "GLOB/GLOB_StreamMessage.h"

class GLOB_StreamCloseMessage : public GLOB_StreamMessage {
public:
    explicit GLOB_StreamCloseMessage(const GLOB_StreamData& stream) : GLOB_StreamMessage(stream) {}
    std::string Describe() const override { return "GLOB_StreamClose"; }
};
