/*
 * Builds the operation around its own progress monitor: the base operation is given the monitor as
 * its callback, while the caller's callback goes to the monitor.
 */
#include "GLOB/GLOB_StreamReadOperation.h"

GLOB_StreamReadOperation::GLOB_StreamReadOperation() : m_monitor(nullptr, 0.5, 0, 1) {
    // Done in the body because the base is constructed before m_monitor; only here does the
    // monitor exist to be handed over.
    GNRC_OperationCore::Prepare(&m_monitor, 0.5);
}

GLOB_StreamReadOperation::GLOB_StreamReadOperation(const std::wstring& name, const std::wstring& text,
                                                   GNRC_CancelCallback* outer, double intervalSeconds)
    : GNRC_OperationCore(name, text, outer, intervalSeconds), m_monitor(outer, intervalSeconds, 0, 1) {
    GNRC_OperationCore::Prepare(&m_monitor, intervalSeconds);
}

GLOB_StreamReadOperation::~GLOB_StreamReadOperation() = default;

void GLOB_StreamReadOperation::Prepare(GNRC_CancelCallback* outer, double intervalSeconds) {
    GNRC_OperationCore::Prepare(&m_monitor, intervalSeconds);
    // Runs after the base's Prepare because GetInterval reads the interval back from the base.
    m_monitor.Prepare(outer, GetInterval());
}
