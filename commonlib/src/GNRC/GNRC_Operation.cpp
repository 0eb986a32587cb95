/*
 * Passes the calls on a handle to its operation core through Core(), the one place that stops an
 * empty handle. Handles copied from one another share the core, so Prepare on one of them changes
 * the callback that the others see.
 */
#include "GNRC/GNRC_Operation.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GNRC/GNRC_NullOperationCore.h"

// A default handle is not empty, so Run on it returns true instead of ending in the fatal trace.
GNRC_Operation::GNRC_Operation() : m_core(GLIB_NEW GNRC_NullOperationCore()) {}

GNRC_Operation::GNRC_Operation(GNRC_OperationCore* core) : m_core(core) {}

GNRC_OperationCore& GNRC_Operation::Core() const {
    if (m_core.IsNull()) GLIB_FATAL("GNRC_Operation: the handle holds no operation");
    return *m_core;
}

std::wstring GNRC_Operation::GetName() const { return Core().GetName(); }
std::wstring GNRC_Operation::GetText() const { return Core().GetText(); }
GNRC_CancelCallback* GNRC_Operation::GetCancelCallback() const { return Core().GetCancelCallback(); }
bool GNRC_Operation::Run(void* argument) { return Core().Run(argument); }
void GNRC_Operation::Prepare(GNRC_CancelCallback* cancel, double reportInterval) {
    Core().Prepare(cancel, reportInterval);
}
