#pragma once
// The body of a PDF stream as a value: the stored bytes together with the
// stream's Filter and DecodeParms objects. Copies share one body.
//
// This is the minimal form the object layer's core needs (stream objects in
// memory documents, copying and comparing them); filter chains, incremental
// reading and writing and the stream messages build on it.
#include <memory>
#include <string>

#include "GLOB/GLOB_Object.h"

class FILT_FilterBuffer;

class GLOB_StreamData {
public:
    // A body being written: bytes go in with Write until FinishWriting.
    GLOB_StreamData();
    // A body whose stored bytes are `raw`, encoded as the filter and
    // decode-parameter objects say (null objects: not encoded).
    explicit GLOB_StreamData(const std::string& raw, const GLOB_Object& filter = GLOB_Object(),
                             const GLOB_Object& decodeParms = GLOB_Object());
    GLOB_StreamData(const GLOB_StreamData&) = default;
    GLOB_StreamData& operator=(const GLOB_StreamData&) = default;
    virtual ~GLOB_StreamData();

    // Writing: the unread bytes of the buffer are taken and consumed.
    bool IsWriting() const;
    void Write(FILT_FilterBuffer& buffer);
    void Write(const void* bytes, int count);
    void FinishWriting();

    GLOB_Object GetFilter() const;
    GLOB_Object GetDecodeParms() const;
    int GetRawLength() const;
    bool IsDecodedLengthKnown() const;
    int GetDecodedLength() const;
    // The stored bytes.
    std::string ReadRaw() const;
    // The decoded bytes; only unencoded bodies can be decoded here.
    std::string ReadDecoded() const;
    // An independent copy of the body.
    GLOB_StreamData Clone() const;
    bool IsSameData(const GLOB_StreamData& other) const { return m_core == other.m_core; }

private:
    struct Core;
    std::shared_ptr<Core> m_core;
};
