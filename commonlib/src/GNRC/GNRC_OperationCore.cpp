/*
 * Holds the callback and interval that Prepare sets and routes progress, cancel checks and resets
 * to that callback. With no callback, ReportProgress returns false and the other two do nothing.
 */
#include "GNRC/GNRC_OperationCore.h"

GNRC_OperationCore::GNRC_OperationCore() = default;

GNRC_OperationCore::GNRC_OperationCore(const std::wstring& name, const std::wstring& text,
                                       GNRC_CancelCallback* cancel, double reportInterval)
    : m_name(name), m_text(text), m_cancel(cancel), m_interval(reportInterval) {}

GNRC_OperationCore::~GNRC_OperationCore() = default;

void GNRC_OperationCore::Prepare(GNRC_CancelCallback* cancel, double reportInterval) {
    m_cancel = cancel;
    m_interval = reportInterval;
}

// Each call goes straight to the callback; m_interval is not applied here.
bool GNRC_OperationCore::ReportProgress(double progress) {
    return m_cancel ? m_cancel->ReportProgress(progress) : false;
}

void GNRC_OperationCore::CheckCancel() {
    if (m_cancel) m_cancel->ReportProgress(m_cancel->GetProgress());
}

void GNRC_OperationCore::ResetCancel() {
    if (m_cancel) m_cancel->Reset();
}
