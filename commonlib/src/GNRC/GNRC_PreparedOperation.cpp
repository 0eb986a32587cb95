/*
 * Sets the callback on construction and clears it on destruction, so the shared core does not keep
 * a pointer to it after the scope.
 */
#include "GNRC/GNRC_PreparedOperation.h"

GNRC_PreparedOperation::GNRC_PreparedOperation(const GNRC_Operation& operation, GNRC_CancelCallback* cancel,
                                               double reportInterval)
    : m_operation(operation) {
    if (!m_operation.IsEmpty()) m_operation.Prepare(cancel, reportInterval);
}

GNRC_PreparedOperation::~GNRC_PreparedOperation() {
    if (!m_operation.IsEmpty()) m_operation.Prepare(nullptr, 0.0);
}
