/*
 * Keeps a host procedure together with its client data, both fetched once at construction by
 * default, and passes that data back on each query.
 */
#include "XCHG/XCHG_CancelCallback.h"

#include "XCHG/XCHG_AVCalls7.h"

XCHG_CancelCallback::XCHG_CancelCallback() : m_procedure(nullptr), m_clientData(nullptr) {
    m_procedure = XCHG_AVAppGetCancelProc(&m_clientData);
}

XCHG_CancelCallback::XCHG_CancelCallback(ASCancelProc procedure, void* clientData)
    : m_procedure(procedure), m_clientData(clientData) {}

XCHG_CancelCallback::~XCHG_CancelCallback() = default;

bool XCHG_CancelCallback::IsCancelRequested() { return m_procedure && m_procedure(m_clientData) != 0; }
