#pragma once
#include <zlib.h>

#include "FILT/FILT_Filter.h"

// Inflates zlib-format data straight from the caller's input window into the
// caller's output window; nothing is buffered in the filter beyond zlib's own
// state, so output is produced window by window.
class FILT_FlateDecode : public FILT_Filter {
public:
    enum State { Initial = 0, Running = 1, Finished = 2, Error = 3 };

    FILT_FlateDecode();
    ~FILT_FlateDecode() override;
    const char* GetName() const override { return "FILT_FlateDecode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    int GetState() const { return m_state; }
    bool IsStreamOpen() const { return m_streamOpen; }

private:
    void EndStream();

    int m_state = Initial;
    bool m_streamOpen = false;
    z_stream m_stream;
};
