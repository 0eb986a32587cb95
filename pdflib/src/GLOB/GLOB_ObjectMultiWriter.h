#pragma once
// An object writer whose tokens go to several streams at once or to one
// chosen stream. What all outputs share is written once; a change of the
// selected output first hands the bytes still buffered to the outputs
// selected before, so every token reaches the streams it was meant for.
// Each output gathers its bytes and gets them in large pieces: a writer that
// changes its selection at every token (a separator writing one grey level
// to each ink) would else write to its streams a few bytes at a time.
#include <cstddef>
#include <string>
#include <vector>

#include "GLOB/GLOB_ObjectWriterBase.h"
#include "GLOB/GLOB_StreamData.h"

class GLOB_ObjectMultiWriter : public GLOB_ObjectWriterBase {
public:
    static constexpr int AllOutputs = -1;

    GLOB_ObjectMultiWriter() = default;
    explicit GLOB_ObjectMultiWriter(const std::vector<GLOB_StreamData>& outputs);
    // Hands what is still buffered and gathered to the outputs (without finishing them).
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
    // Adds bytes to what an output has gathered; hands them over once they are many.
    void Gather(std::size_t index, const char* bytes, std::size_t n);
    // Writes what an output has gathered to its stream.
    void Hand(std::size_t index);

    static constexpr std::size_t kHandOver = 1 << 16;
    std::vector<GLOB_StreamData> m_outputs;
    std::vector<std::string> m_gathered;  // per output, not yet written to its stream
    int m_selected = AllOutputs;
};
