#pragma once
// Where the raw bytes of a stream body live: memory, a file region, a text,
// or another back end's stream. Reads are positioned through read states.
#include <cstdint>

#include "GLOB/GLOB_Object.h"

class GLIB_Message;
class GLIB_MessageDispatcher;
class iGLOB_StreamReadStateCore;

class iGLOB_StreamData_Impl {
public:
    iGLOB_StreamData_Impl() = default;
    iGLOB_StreamData_Impl(const iGLOB_StreamData_Impl&) = delete;
    iGLOB_StreamData_Impl& operator=(const iGLOB_StreamData_Impl&) = delete;
    virtual ~iGLOB_StreamData_Impl();

    virtual bool IsSameData(const iGLOB_StreamData_Impl& other) const = 0;
    virtual std::int64_t GetRawOffset() const = 0;
    virtual std::int64_t GetRawLength() const = 0;
    virtual bool IsShareable() const = 0;
    virtual bool CanSeek() const = 0;
    // A new read state at position 0; mode 0 decodes with the two values.
    virtual iGLOB_StreamReadStateCore* OpenRead(int mode, const GLOB_Object& filter, const GLOB_Object& decodeParms) = 0;
    virtual void Rewind(iGLOB_StreamReadStateCore& state) = 0;
    // Delivers the next raw bytes into the state's raw buffer.
    virtual void Read(iGLOB_StreamReadStateCore& state) = 0;
    virtual void Seek(iGLOB_StreamReadStateCore& state, std::int64_t position) = 0;
    virtual void CloseRead(iGLOB_StreamReadStateCore& state) = 0;

    // The first call wins.
    void SetDecodedLength(std::int64_t length);
    bool IsDecodedLengthKnown() const { return m_decodedLengthKnown; }
    std::int64_t GetDecodedLength() const { return m_decodedLength; }
    void SetDispatcher(const GLIB_MessageDispatcher* dispatcher);
    const GLIB_MessageDispatcher* GetDispatcher() const { return m_dispatcher; }
    void Dispatch(GLIB_Message& message);

protected:
    // The common part of OpenRead: a state for mode and values; the decoded
    // length of an unfiltered body is its raw length.
    void PrepareState(iGLOB_StreamReadStateCore& state, int mode, const GLOB_Object& filter,
                      const GLOB_Object& decodeParms);

private:
    bool m_decodedLengthKnown = false;
    std::int64_t m_decodedLength = 0;
    GLIB_MessageDispatcher* m_dispatcher = nullptr;
};
