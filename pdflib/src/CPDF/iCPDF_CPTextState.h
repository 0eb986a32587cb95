#pragma once
// The text object of a parser that processes text: positions text, records every string shown and collects the outlines of text that clips.
#include "CPDF/iCPDF_CPTextStateBase.h"

class iCPDF_CPTextState : public iCPDF_CPTextStateBase {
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

private:
    void ShowText();
    void MoveToNextLine(double tx, double ty);
    // Two numbers below the top: tx (second from top), ty (topmost).
    void TwoNumbers(double& tx, double& ty);
};
