#pragma once
// The body of a PDF stream as a value: the bytes between "stream" and
// "endstream" with the Filter and DecodeParms entries that say how they are
// encoded. A body is written once (through an encoder chain, or unchanged)
// and then read any number of times, raw or decoded, through independent
// read states. Copies share the body and its observers. Every step of writing
// and reading broadcasts a message (GLOB_Stream*Message).
//
// Lengths and positions are 64-bit.
#include <cstdint>
#include <string>

#include "GFIL/GFIL_File.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLIB/GLIB_Observable.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamReadState.h"
#include "GLOB/GLOB_StreamSourceMode.h"
#include "GLOB/iGLOB_StreamDataCore.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class FILT_FilterBuffer;
class iGLOB_StreamData_Impl;


class GLOB_StreamData : public GLIB_Observable {
public:
    // The class-wide channel on which new streams and read starts are announced.
    class Dispatcher : public GLIB_Observable {
    public:
        static Dispatcher& Instance();
    };

    // A body to be written. Mode 1 encodes written bytes through the chain of
    // the Filter value; any other mode stores them unchanged.
    GLOB_StreamData();
    GLOB_StreamData(const GLOB_Object& filter, const GLOB_Object& decodeParms, int mode);
    // The same, the written bytes going to the given file (created anew).
    GLOB_StreamData(const GFIL_FileSpec& file, const GLOB_Object& filter, const GLOB_Object& decodeParms, int mode);
    // The same into a file the caller has already created and opened for
    // writing (a temporary file made in one exclusive step); the stream keeps
    // the open file.
    GLOB_StreamData(const GFIL_File& openFile, const GLOB_Object& filter, const GLOB_Object& decodeParms, int mode);
    // A finished body made from the caller's bytes (see GLOB_StreamSourceMode).
    GLOB_StreamData(const void* bytes, std::int64_t length, GLOB_StreamSourceMode mode, const GLOB_Object& filter,
                    const GLOB_Object& decodeParms, int bufferSize);
    GLOB_StreamData(const char* text, GLOB_StreamSourceMode mode, int bufferSize = 4096);
    // A finished, unfiltered body over a text of its own.
    explicit GLOB_StreamData(const std::string& text, int bufferSize = 4096);
    // A finished body holding `raw` unchanged, encoded as the two values say.
    GLOB_StreamData(const std::string& raw, const GLOB_Object& filter, const GLOB_Object& decodeParms = GLOB_Object());
    // A finished body over a file from offset to its end.
    GLOB_StreamData(const GFIL_FileSpec& file, std::int64_t offset, const GLOB_Object& filter,
                    const GLOB_Object& decodeParms);
    // A finished body over a file region; the file is not touched here.
    GLOB_StreamData(const GFIL_FileSpec& file, std::int64_t offset, std::int64_t length, const GLOB_Object& filter,
                    const GLOB_Object& decodeParms);
    // For derived classes: takes the storage (and a new core when none is given).
    GLOB_StreamData(iGLOB_StreamDataCore* core, iGLOB_StreamData_Impl* storage);
    GLOB_StreamData(const GLOB_StreamData& other);
    GLOB_StreamData& operator=(const GLOB_StreamData& other);
    ~GLOB_StreamData() override;

    // Writing.
    bool IsWriting() const;
    void Write(FILT_FilterBuffer& in);
    void Write(const void* bytes, std::int64_t count);
    void FinishWriting();

    // Reading: mode 0 decoded, 1 raw.
    GLOB_StreamReadState OpenRead(int mode) const;
    FILT_FilterBuffer& Read(const GLOB_StreamReadState& state) const;
    void Seek(const GLOB_StreamReadState& state, std::int64_t position) const;
    void CloseRead(const GLOB_StreamReadState& state) const;

    void GetFilters(GLOB_Object& filter, GLOB_Object& decodeParms) const;
    GLOB_Object GetFilter() const;
    GLOB_Object GetDecodeParms() const;
    bool IsDecodedLengthKnown() const;
    std::int64_t GetDecodedLength() const;
    std::int64_t GetRawLength() const;
    std::int64_t GetRawOffset() const;
    int GetBufferSize() const;
    void SetBufferSize(int size);

    bool IsSameStream(const GLOB_StreamData& other) const;
    bool IsSameData(const GLOB_StreamData& other) const { return IsSameStream(other); }
    bool IsSameCore(const GLOB_StreamData& other) const { return m_core == other.m_core; }
    bool IsDataEqual(const GLOB_StreamData& other) const;
    // Whether the decoded bodies are equal, however each is encoded.
    bool IsDecodedEqual(const GLOB_StreamData& other) const;
    GLOB_StreamData Clone(bool forceCopy = false) const;

    // The whole body in one text (raw or decoded); for small bodies and tests.
    std::string ReadRaw() const;
    std::string ReadDecoded() const;

    iGLOB_StreamData_Impl* GetStorage() const;
    // Gives the storage the dispatcher of the document it belongs to.
    void SetStorageDispatcher(const GLIB_MessageDispatcher* dispatcher);

private:
    void Announce();
    void DecodeStep(iGLOB_StreamReadStateCore& state) const;
    void ShareCoreOf(const GLOB_StreamData& other) { m_core = other.m_core; }
    iGLOB_StreamData_Impl& Storage() const;

    TMPL_ReferenceCountPointer<iGLOB_StreamDataCore> m_core;
};
