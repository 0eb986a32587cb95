#pragma once
// Serves the body of any GLOB_StreamData to the host as a host stream that
// the host reads through a procedure: the bytes as the body holds them, still
// encoded by its filters. Used while the host makes a new Cos stream.
#include "GLOB/GLOB_StreamData.h"
#include "HOST/HOST_Types.h"

class iCOSF_PDFL_StreamProc {
public:
    explicit iCOSF_PDFL_StreamProc(const GLOB_StreamData& data) : m_data(data) {}
    iCOSF_PDFL_StreamProc(const iCOSF_PDFL_StreamProc&) = delete;
    iCOSF_PDFL_StreamProc& operator=(const iCOSF_PDFL_StreamProc&) = delete;
    ~iCOSF_PDFL_StreamProc();

    // The host stream, opened (with the body's read) on the first call.
    ASStm Open();
    // Copies the next bytes into the buffer; a full buffer whenever the body
    // has that many bytes left, 0 at the end.
    ASInt32 Fill(char* buffer, ASInt32 size);
    // The procedure the host calls; guarded.
    static ASInt32 ProcStreamRead(char* buffer, ASInt32 size, void* clientData);

private:
    ASStm m_stream = 0;
    GLOB_StreamData m_data;
    GLOB_StreamReadState m_state;
};
