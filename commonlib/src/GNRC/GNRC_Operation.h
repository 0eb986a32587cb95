#pragma once
// A counted handle on an operation core; the last handle deletes the core.
#include <cstdint>
#include <string>

#include "GNRC/GNRC_OperationCore.h"

class GNRC_Operation {
public:
    // Holds a new GNRC_NullOperationCore.
    GNRC_Operation();
    // Takes ownership of core; a null core gives an empty handle.
    explicit GNRC_Operation(GNRC_OperationCore* core);
    GNRC_Operation(const GNRC_Operation& other);
    GNRC_Operation& operator=(const GNRC_Operation& other);
    ~GNRC_Operation();

    bool IsEmpty() const { return m_block == nullptr; }
    GNRC_OperationCore* GetCore() const { return m_block ? m_block->core : nullptr; }
    uint32_t GetShareCount() const { return m_block ? m_block->count : 0; }

    // Forwarded to the core; an empty handle is a programming error (fatal trace).
    std::wstring GetName() const;
    std::wstring GetText() const;
    GNRC_CancelCallback* GetCancelCallback() const;
    bool Run(void* argument = nullptr);
    void Prepare(GNRC_CancelCallback* cancel, double reportInterval);

private:
    struct Block {
        uint32_t count;  // widened from 16 bits: a long operation list must not wrap it
        GNRC_OperationCore* core;
    };
    GNRC_OperationCore& Core() const;
    void Release();

    Block* m_block = nullptr;
};
