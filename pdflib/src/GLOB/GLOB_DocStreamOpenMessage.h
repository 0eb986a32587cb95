#pragma once
// Sent when a read of a stream starts: on the stream itself, on the
// process-wide stream channel and on the stream's document.
#include <string>

#include "GLIB/GLIB_Message.h"
#include "GLOB/GLOB_StreamData.h"

class GLOB_DocStreamOpenMessage : public GLIB_Message {
public:
    GLOB_DocStreamOpenMessage() = default;
    explicit GLOB_DocStreamOpenMessage(const GLOB_StreamData& stream) : m_stream(stream) {}
    std::string Describe() const override { return "GLOB_DocStreamOpenMessage"; }
    const GLOB_StreamData& GetStream() const { return m_stream; }
    GLOB_StreamData& GetStream() { return m_stream; }

private:
    GLOB_StreamData m_stream;
};
