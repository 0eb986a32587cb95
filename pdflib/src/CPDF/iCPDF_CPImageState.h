#pragma once
// The inline image between BI and EI: its key-value operands, ID that reads the data, and EI.
#include "CPDF/iCPDF_CPStateBase.h"

class iCPDF_CPImageState : public iCPDF_CPStateBase {
public:
    using iCPDF_CPStateBase::iCPDF_CPStateBase;

    const char* StateName() const override;
    void Op_ID() override;
    void Op_EI() override;
};
