#pragma once
// The parser-state base of every state but the inline-image one: the
// operators that only change the graphics state (general state, colour,
// text state), marked content and Do.
#include "CPDF/iCPDF_CPStateBase.h"

class CPDF_Color;

class iCPDF_CPTextStateBase : public iCPDF_CPStateBase {
public:
    using iCPDF_CPStateBase::iCPDF_CPStateBase;

    void Op_d() override;
    void Op_gs() override;
    void Op_i() override;
    void Op_j() override;
    void Op_J() override;
    void Op_M() override;
    void Op_ri() override;
    void Op_w() override;
    void Op_cm() override;
    void Op_cs() override;
    void Op_CS() override;
    void Op_g() override;
    void Op_G() override;
    void Op_k() override;
    void Op_K() override;
    void Op_rg() override;
    void Op_RG() override;
    void Op_sc() override;
    void Op_SC() override;
    void Op_scn() override;
    void Op_SCN() override;
    void Op_Tc() override;
    void Op_Tf() override;
    void Op_TL() override;
    void Op_Tr() override;
    void Op_Ts() override;
    void Op_Tw() override;
    void Op_Tz() override;
    void Op_BDC() override;
    void Op_BMC() override;
    void Op_DP() override;
    void Op_EMC() override;
    void Op_MP() override;
    void Op_Do() override;

protected:
    // The topmost operand as a number, or the parse error with `message`.
    double NumberOperand(const char* message);
    // Checks of the text-showing operators, which leave the parser's text string.
    bool CheckTj();
    bool CheckTJ();
    bool CheckQuote();
    bool CheckDoubleQuote();

private:
    void ColorSpaceByName(bool stroke);
    // g G k K rg RG sc SC: n numbers into the side's colour.
    void ColorFromNumbers(bool stroke, int n, int deviceFamily);
    // True when the fill (or stroke) space is already the device family's own
    // space, named by its family and without a pattern.
    bool IsCurrentDeviceSpace(bool stroke, int deviceFamily);
    void ColorOrPattern(bool stroke);
    void ReadComponents(bool stroke, int n, int below);
    void RecordText(int code);
};
