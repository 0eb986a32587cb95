#pragma once
// The text object of a parser that does not process text: checks and records what is shown, positions nothing and clips nothing.
#include "CPDF/iCPDF_CPTextStateBase.h"

class iCPDF_CPNullTextState : public iCPDF_CPTextStateBase {
public:
    using iCPDF_CPTextStateBase::iCPDF_CPTextStateBase;

    const char* StateName() const override;
    void Op_ET() override;
    void Op_Tj() override;
    void Op_TJ() override;
    void Op_Quote() override;
    void Op_DoubleQuote() override;
    void Op_Td() override;
    void Op_TD() override;
    void Op_Tm() override;
    void Op_TStar() override;
};
