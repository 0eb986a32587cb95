#pragma once
// Prepares an operation with a cancel callback for the life of the scope and
// takes the callback back from it at the end.
#include "GNRC/GNRC_Operation.h"

class GNRC_PreparedOperation {
public:
    GNRC_PreparedOperation(const GNRC_Operation& operation, GNRC_CancelCallback* cancel, double reportInterval);
    GNRC_PreparedOperation(const GNRC_PreparedOperation&) = delete;
    GNRC_PreparedOperation& operator=(const GNRC_PreparedOperation&) = delete;
    ~GNRC_PreparedOperation();

    GNRC_Operation& GetOperation() { return m_operation; }

private:
    GNRC_Operation m_operation;
};
