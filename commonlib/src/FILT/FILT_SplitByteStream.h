#pragma once
// Splits an interleaved byte stream into one byte stream per component,
// copying every byte or complementing it (255 - b). Samples may be wider
// than one byte; they are moved whole, byte by byte.
class FILT_FilterBuffer;

class FILT_SplitByteStream {
public:
    FILT_SplitByteStream() = default;
    ~FILT_SplitByteStream() = default;
    FILT_SplitByteStream(const FILT_SplitByteStream&) = delete;
    FILT_SplitByteStream& operator=(const FILT_SplitByteStream&) = delete;

    void Setup(int components, int bytesPerSample, bool complement);
    // Moves what the input holds into the outputs (one per component).
    void Process(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs);

    int GetMode() const { return m_mode; }
    bool IsFinished() const { return m_state == kEnd; }

private:
    enum State { kFast, kByteWise, kEnd };
    bool Complements() const { return (m_mode % 2) == 0; }
    bool RunFast(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs);
    bool RunByteWise(FILT_FilterBuffer& in, FILT_FilterBuffer* outputs);

    int m_components = 1;
    int m_bytesPerSample = 1;
    int m_bytesPerPixel = 1;
    int m_mode = 7;
    int m_component = 0;
    int m_missing = 0;
    State m_state = kFast;
};
