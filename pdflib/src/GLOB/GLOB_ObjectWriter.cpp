/*
 * Passes the base writer's buffered tokens to one stream body, which Finish closes.
 */
#include "GLOB/GLOB_ObjectWriter.h"

GLOB_ObjectWriter::GLOB_ObjectWriter(const GLOB_StreamData& stream) : m_stream(stream) {}

// Flushes here because the base destructor can no longer reach this class's WriteBuffer.
GLOB_ObjectWriter::~GLOB_ObjectWriter() {
    if (CanWrite()) FlushPendingQuietly();
}

bool GLOB_ObjectWriter::CanWrite() const { return m_stream.IsWriting(); }

void GLOB_ObjectWriter::Finish() {
    if (!CanWrite()) return;
    FlushPending();
    m_stream.FinishWriting();
}

void GLOB_ObjectWriter::WriteBuffer(FILT_FilterBuffer& buffer) { m_stream.Write(buffer); }
