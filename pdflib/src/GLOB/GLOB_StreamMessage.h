#pragma once
// Base of the messages that a stream body sends about itself; each carries a
// handle on the stream.
#include <string>

#include "GLIB/GLIB_Message.h"
#include "GLOB/GLOB_StreamData.h"

class GLOB_StreamMessage : public GLIB_Message {
public:
    explicit GLOB_StreamMessage(const GLOB_StreamData& stream) : m_stream(stream) {}
    const GLOB_StreamData& GetStream() const { return m_stream; }
    GLOB_StreamData& GetStream() { return m_stream; }

private:
    GLOB_StreamData m_stream;
};
