#pragma once
#include <zlib.h>

#include "FILT/FILT_Filter.h"

// Deflates at compression level 1 into zlib-format data, working straight on
// the caller's windows.
class FILT_FlateEncode : public FILT_Filter {
public:
    enum State { Initial = 0, Running = 1, Finished = 2, Error = 3 };

    FILT_FlateEncode();
    ~FILT_FlateEncode() override;
    const char* GetName() const override { return "FILT_FlateEncode"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    int GetState() const { return m_state; }

private:
    void EndStream();

    int m_state = Initial;
    bool m_streamOpen = false;
    z_stream m_stream;
    int m_level = 1;
};
