/*
 * Forwards the host's cancel query to the callback object passed as client data.
 */
#include "PRND/PRND_CancelCallbackBase.h"

PRND_CancelCallbackBase::~PRND_CancelCallbackBase() = default;

ASBool PRND_CancelProc(void* clientData) {
    if (!clientData) return 0;
    return static_cast<PRND_CancelCallbackBase*>(clientData)->IsCancelRequested() ? 1 : 0;
}
