/*
 * Combines the owner's answer to each progress report with a stored cancel flag, which stays set
 * until Reset or SetCancelled clears it.
 */
#include "GNRC/GNRC_CancelCallback.h"

#include "GLIB/GLIB_Exception.h"

GNRC_CancelCallback::~GNRC_CancelCallback() = default;

void GNRC_CancelCallback::Reset() {
    m_cancelled = false;
    m_progress = 0.0;
}

bool GNRC_CancelCallback::IsCancelled() const { return m_cancelled; }

void GNRC_CancelCallback::SetCancelled(bool cancelled) { m_cancelled = cancelled; }

bool GNRC_CancelCallback::ReportProgress(double progress) {
    const bool wasCancelled = m_cancelled;
    if (progress > m_progress) m_progress = progress;
    // The flag is read after OnProgress, so a SetCancelled made inside that call counts too.
    const bool cancel = OnProgress(m_progress) || m_cancelled;
    // Stored before the throw, so later reports return true without throwing again.
    m_cancelled = cancel;
    if (cancel && !wasCancelled) throw GNRC_Exception(kCancelRequestedCode, "Cancel requested", __FILE__, __LINE__);
    return m_cancelled;
}
