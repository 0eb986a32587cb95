#pragma once
// An object writer whose tokens go to several streams at once or to one
// chosen stream. What all outputs share is written once; a change of the
// selected output first hands the bytes still buffered to the outputs
// selected before, so every token reaches the streams it was meant for.
#include <vector>

#include "GLOB/GLOB_ObjectWriterBase.h"
#include "GLOB/GLOB_StreamData.h"

class GLOB_ObjectMultiWriter : public GLOB_ObjectWriterBase {
public:
    static constexpr int AllOutputs = -1;

    GLOB_ObjectMultiWriter() = default;
    explicit GLOB_ObjectMultiWriter(const std::vector<GLOB_StreamData>& outputs);
    // Hands what is still buffered to the selected outputs (without finishing them).
    ~GLOB_ObjectMultiWriter() override;

    // True when there is an output and the first one is still being written.
    bool CanWrite() const override;
    // Writes the buffered bytes and finishes every output in list order.
    void Finish() override;
    void WriteBuffer(FILT_FilterBuffer& buffer) override;

    void SelectOutput(int index);
    int SelectedOutput() const { return m_selected; }
    int OutputCount() const { return static_cast<int>(m_outputs.size()); }
    const GLOB_StreamData& Output(int index) const { return m_outputs.at(static_cast<size_t>(index)); }

private:
    std::vector<GLOB_StreamData> m_outputs;
    int m_selected = AllOutputs;
};
