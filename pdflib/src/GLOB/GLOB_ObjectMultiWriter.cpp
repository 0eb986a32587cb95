/*
 * Spreads one run of tokens over several streams. The base writer's buffer comes in through
 * WriteBuffer, is copied into the gathered text of the selected output or of every output, and
 * goes on to a stream once that text reaches 65536 bytes. Finish and the destructor pass on the
 * remainder, base buffer first.
 */
#include "GLOB/GLOB_ObjectMultiWriter.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"

GLOB_ObjectMultiWriter::GLOB_ObjectMultiWriter(const std::vector<GLOB_StreamData>& outputs)
    : m_outputs(outputs), m_gathered(outputs.size()) {}

GLOB_ObjectMultiWriter::~GLOB_ObjectMultiWriter() {
    if (!CanWrite()) return;
    FlushPendingQuietly();
    // No exception may leave a destructor, so a failed write is only traced.
    try {
        for (std::size_t i = 0; i < m_outputs.size(); ++i) Hand(i);
    } catch (...) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Object writer: gathered bytes could not be written");
    }
}

bool GLOB_ObjectMultiWriter::CanWrite() const { return !m_outputs.empty() && m_outputs.front().IsWriting(); }

void GLOB_ObjectMultiWriter::Gather(std::size_t index, const char* bytes, std::size_t n) {
    std::string& gathered = m_gathered[index];
    gathered.append(bytes, n);
    if (gathered.size() >= kHandOver) Hand(index);
}

void GLOB_ObjectMultiWriter::Hand(std::size_t index) {
    std::string& gathered = m_gathered[index];
    if (gathered.empty()) return;
    m_outputs[index].Write(gathered.data(), static_cast<std::int64_t>(gathered.size()));
    gathered.clear();
}

void GLOB_ObjectMultiWriter::WriteBuffer(FILT_FilterBuffer& buffer) {
    unsigned n = buffer.DataAvailable();
    if (n == 0) return;
    // The index is checked here, not when it is selected, and before anything is consumed; an
    // empty buffer passes with any selection.
    if (m_selected != AllOutputs && (m_selected < 0 || m_selected >= OutputCount()))
        GLIB_THROW(GLIB_Exception, 1129002, "GLOB_ObjectMultiWriter: no output " << m_selected);
    const char* bytes = reinterpret_cast<const char*>(buffer.GetReadPosition());
    if (m_selected != AllOutputs) {
        Gather(static_cast<std::size_t>(m_selected), bytes, n);
    } else {
        // Each output gets the same bytes.
        for (std::size_t i = 0; i < m_outputs.size(); ++i) Gather(i, bytes, n);
    }
    buffer.Consume(n);
}

void GLOB_ObjectMultiWriter::SelectOutput(int index) {
    // Flushing must come before the assignment, because WriteBuffer sends the old bytes to
    // whatever m_selected then holds.
    if (index != m_selected && Buffer().DataAvailable() > 0) FlushPending();
    m_selected = index;
}

void GLOB_ObjectMultiWriter::Finish() {
    if (!CanWrite()) return;
    FlushPending();
    for (std::size_t i = 0; i < m_outputs.size(); ++i) Hand(i);
    for (auto& out : m_outputs)
        if (out.IsWriting()) out.FinishWriting();
}
