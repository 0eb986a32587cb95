/*
 * Declares the state that opens text objects, paths and inline images, and takes painting and
 * clipping operators that arrive without a path. The segment operators c, l, v and y are not
 * overridden: a path begins with m, re or h.
 */
#pragma once
// The page description: outside any path, text object or inline image.
#include "CPDF/iCPDF_CPTextStateBase.h"

class iCPDF_CPPageState : public iCPDF_CPTextStateBase {
public:
    using iCPDF_CPTextStateBase::iCPDF_CPTextStateBase;

    const char* StateName() const override;
    void Op_q() override;
    void Op_Q() override;
    void Op_BT() override;
    void Op_m() override;
    void Op_re() override;
    void Op_h() override;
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
    void Op_sh() override;
    void Op_BI() override;
    void Op_d0() override;
    void Op_d1() override;
    void Op_PS() override;
};
