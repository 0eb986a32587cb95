#pragma once
// The path object of a parser that builds paths: construction operators add segments, W and W* record the clip, a painting operator ends the object.
#include "CPDF/iCPDF_CPTextStateBase.h"

class iCPDF_CPPathState : public iCPDF_CPTextStateBase {
public:
    using iCPDF_CPTextStateBase::iCPDF_CPTextStateBase;

    const char* StateName() const override;
    void Op_q() override;
    void Op_Q() override;
    void Op_m() override;
    void Op_re() override;
    void Op_h() override;
    void Op_c() override;
    void Op_l() override;
    void Op_v() override;
    void Op_y() override;
    void Op_b() override;
    void Op_B() override;
    void Op_bStar() override;
    void Op_BStar() override;
    void Op_f() override;
    void Op_fStar() override;
    void Op_n() override;
    void Op_s() override;
    void Op_S() override;
    void Op_W() override;
    void Op_WStar() override;
};
