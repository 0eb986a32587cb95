#include "GLOB/GLOB_ObjectMultiWriter.h"

#include "GLIB/GLIB_Exception.h"

GLOB_ObjectMultiWriter::GLOB_ObjectMultiWriter(const std::vector<GLOB_StreamData>& outputs) : m_outputs(outputs) {}

GLOB_ObjectMultiWriter::~GLOB_ObjectMultiWriter() {
    if (CanWrite()) FlushPendingQuietly();
}

bool GLOB_ObjectMultiWriter::CanWrite() const { return !m_outputs.empty() && m_outputs.front().IsWriting(); }

void GLOB_ObjectMultiWriter::WriteBuffer(FILT_FilterBuffer& buffer) {
    unsigned n = buffer.DataAvailable();
    if (n == 0) return;
    if (m_selected != AllOutputs) {
        if (m_selected < 0 || m_selected >= OutputCount())
            GLIB_THROW(GLIB_Exception, 1129002, "GLOB_ObjectMultiWriter: no output " << m_selected);
        m_outputs[static_cast<size_t>(m_selected)].Write(buffer);
        return;
    }
    for (auto& out : m_outputs) {
        // Each output reads the same bytes through a window of its own.
        FILT_FilterBuffer window(buffer.GetReadPosition(), static_cast<int>(n), false);
        window.Produce(n);
        out.Write(window);
    }
    buffer.Consume(n);
}

void GLOB_ObjectMultiWriter::SelectOutput(int index) {
    if (index != m_selected && Buffer().DataAvailable() > 0) FlushPending();
    m_selected = index;
}

void GLOB_ObjectMultiWriter::Finish() {
    if (!CanWrite()) return;
    FlushPending();
    for (auto& out : m_outputs)
        if (out.IsWriting()) out.FinishWriting();
}
