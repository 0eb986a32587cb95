#pragma once
#include <vector>

#include "FILT/FILT_Filter.h"

class FILT_FilterBuffer;

// A chain of filters that is itself a filter. Stage i reads buffer entry i
// and writes entry i + 1; entry 0 is the caller's input and entry n the
// caller's output (set only while ProcessBytes runs), the entries between are
// intermediate buffers owned by the pipe. The pipe owns its filters.
class FILT_FilterPipe : public FILT_Filter {
public:
    static constexpr int DEFAULT_BUFFER_SIZE = 16384;

    explicit FILT_FilterPipe(int bufferSize = DEFAULT_BUFFER_SIZE);
    ~FILT_FilterPipe() override;

    bool Insert(int index, FILT_Filter* filter);
    bool AddFirst(FILT_Filter* filter) { return Insert(0, filter); }
    bool AddLast(FILT_Filter* filter) { return Insert(GetFilterCount(), filter); }

    const char* GetName() const override { return "FILT_FilterPipe"; }
    void ProcessBytes(FILT_FilterBuffer& in, FILT_FilterBuffer& out) override;

    int GetFilterCount() const { return static_cast<int>(m_filters.size()); }
    FILT_Filter* GetFilter(int index) const { return m_filters[static_cast<std::size_t>(index)]; }
    int GetBufferSize() const { return m_bufferSize; }
    int GetCurrentStage() const { return m_currentStage; }
    // Intermediate buffer i (1 ... n - 1); entries 0 and n are null outside ProcessBytes.
    FILT_FilterBuffer* GetBuffer(int index) const { return m_buffers[static_cast<std::size_t>(index)]; }

private:
    static constexpr int kIdleAtEndLimit = 16;
    [[noreturn]] void ThrowStalled(int stage);

    std::vector<FILT_FilterBuffer*> m_buffers;
    int m_bufferSize;
    std::vector<FILT_Filter*> m_filters;
    int m_currentStage = 0;
    // Consecutive stage calls that made no progress over an exhausted input
    // at end of data; guards against filters that never finish.
    int m_idleAtEnd = 0;
};
