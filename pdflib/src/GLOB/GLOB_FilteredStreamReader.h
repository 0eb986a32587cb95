#pragma once
// Reads a stream's decoded data through one more filter of the caller's
// choice (or none). Copies share the filter and start with an empty output
// buffer of their own.
#include <memory>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamReadState.h"

class GLOB_FilteredStreamReader : public GLOB_StreamData {
public:
    static constexpr int kBufferSize = 16384;

    GLOB_FilteredStreamReader() = default;
    // Takes ownership of the filter.
    GLOB_FilteredStreamReader(const GLOB_StreamData& stream, FILT_Filter* filter);
    GLOB_FilteredStreamReader(const GLOB_FilteredStreamReader& other);
    GLOB_FilteredStreamReader& operator=(const GLOB_FilteredStreamReader& other);
    ~GLOB_FilteredStreamReader() override;

    void SetFilter(FILT_Filter* filter);
    // The bytes to consume next; empty with end of data set at the end.
    FILT_FilterBuffer& Read();
    void Close();

private:
    bool m_open = false;
    GLOB_StreamReadState m_state;
    std::shared_ptr<FILT_Filter> m_filter;
    FILT_FilterBuffer m_output;
};
