#pragma once
// Writes data into a stream through one more filter of the caller's choice
// (or none). Copies share the filter.
#include <memory>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_StreamData.h"

class GLOB_FilteredStreamWriter : public GLOB_StreamData {
public:
    GLOB_FilteredStreamWriter() = default;
    // Takes ownership of the filter.
    GLOB_FilteredStreamWriter(const GLOB_StreamData& stream, FILT_Filter* filter);
    GLOB_FilteredStreamWriter(const GLOB_FilteredStreamWriter& other) = default;
    GLOB_FilteredStreamWriter& operator=(const GLOB_FilteredStreamWriter& other) = default;
    ~GLOB_FilteredStreamWriter() override = default;

    void SetFilter(FILT_Filter* filter);
    // Writes every unread byte of the buffer through the filter.
    void Write(FILT_FilterBuffer& buffer);
    // Pushes the end of data through the filter and finishes the stream.
    GLOB_StreamData Finish();
    bool WasWritten() const { return m_written; }

private:
    bool m_written = false;
    std::shared_ptr<FILT_Filter> m_filter;
};
