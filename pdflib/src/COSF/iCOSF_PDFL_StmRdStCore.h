#pragma once
// The state of one read of a Cos stream: the host stream that delivers the
// bytes, the mode it was opened in, and a 64 KB window that the state
// allocates on its first fill and keeps until it is reset.
#include <memory>

#include "GLOB/iGLOB_StreamReadStateCore.h"
#include "HOST/HOST_Types.h"

class iCOSF_PDFL_StmRdStCore : public iGLOB_StreamReadStateCore {
public:
    static constexpr int kWindowSize = 65536;

    iCOSF_PDFL_StmRdStCore() = default;
    ~iCOSF_PDFL_StmRdStCore() override;

    // Closes the host stream, drops the window, back to the start. The mode stays.
    void Reset();
    // Closes a host stream still held and keeps the new one.
    void SetStream(ASStm stream, ASInt32 mode);
    ASInt32 GetMode() const { return m_mode; }
    ASStm GetStream() const { return m_stream; }
    // Reads the next bytes (at most 64 KB) into the raw window; an empty
    // read marks the end of the data.
    FILT_FilterBuffer& Fill();

private:
    void CloseStream();

    std::unique_ptr<unsigned char[]> m_window;
    ASStm m_stream = 0;
    ASInt32 m_mode = 0;
};
