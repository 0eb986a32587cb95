#pragma once
// A cancel callback over a procedure of the host's cancel-procedure type:
// asks the host whether the user wants to cancel.
#include "HOST/HOST_Types.h"
#include "PRND/PRND_CancelCallbackBase.h"

class XCHG_CancelCallback : public PRND_CancelCallbackBase {
public:
    // The host's application cancel procedure and its client data.
    XCHG_CancelCallback();
    XCHG_CancelCallback(ASCancelProc procedure, void* clientData);
    ~XCHG_CancelCallback() override;

    // True exactly when the procedure answers nonzero; false without one.
    bool IsCancelRequested() override;

    bool operator==(const XCHG_CancelCallback& other) const {
        return m_procedure == other.m_procedure && m_clientData == other.m_clientData;
    }
    bool operator!=(const XCHG_CancelCallback& other) const { return !(*this == other); }

    ASCancelProc GetProcedure() const { return m_procedure; }
    void* GetClientData() const { return m_clientData; }

private:
    ASCancelProc m_procedure;
    void* m_clientData;
};
