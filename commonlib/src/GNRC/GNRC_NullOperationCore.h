#pragma once
// An operation that does nothing and succeeds.
#include "GNRC/GNRC_OperationCore.h"

class GNRC_NullOperationCore : public GNRC_OperationCore {
public:
    GNRC_NullOperationCore() = default;
    GNRC_NullOperationCore(const std::wstring& name, const std::wstring& text)
        : GNRC_OperationCore(name, text, nullptr, 0.5) {}
    bool Run(void*) override { return true; }
};
