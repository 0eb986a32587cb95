#pragma once
// A counted handle on an operation core; the last handle deletes the core.
#include <cstdint>
#include <string>

#include "GNRC/GNRC_OperationCore.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

class GNRC_Operation {
public:
    // Holds a new GNRC_NullOperationCore.
    GNRC_Operation();
    // Takes ownership of core; a null core gives an empty handle.
    explicit GNRC_Operation(GNRC_OperationCore* core);
    GNRC_Operation(const GNRC_Operation& other) = default;
    GNRC_Operation& operator=(const GNRC_Operation& other) = default;
    ~GNRC_Operation() = default;

    bool IsEmpty() const { return m_core.IsNull(); }
    GNRC_OperationCore* GetCore() const { return m_core.Get(); }
    uint32_t GetShareCount() const { return m_core.GetRefCount(); }

    // Forwarded to the core; an empty handle is a programming error (fatal trace).
    std::wstring GetName() const;
    std::wstring GetText() const;
    GNRC_CancelCallback* GetCancelCallback() const;
    bool Run(void* argument = nullptr);
    void Prepare(GNRC_CancelCallback* cancel, double reportInterval);

private:
    GNRC_OperationCore& Core() const;

    TMPL_ReferenceCountPointer<GNRC_OperationCore> m_core;
};
