#include "CPDF/iCPDF_CPStateBase.h"

#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/iCPDF_ContentParserState.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

iCPDF_CPStateBase::~iCPDF_CPStateBase() = default;

void iCPDF_CPStateBase::Dispatch(int code) {
    switch (code) {
        case 13:
            Op_d();
            return;
        case 27:
            Op_gs();
            return;
        case 29:
            Op_i();
            return;
        case 31:
            Op_j();
            return;
        case 32:
            Op_J();
            return;
        case 37:
            Op_M();
            return;
        case 46:
            Op_ri();
            return;
        case 68:
            Op_w();
            return;
        case 10:
            Op_cm();
            return;
        case 41:
            Op_q();
            return;
        case 42:
            Op_Q();
            return;
        case 11:
            Op_cs();
            return;
        case 12:
            Op_CS();
            return;
        case 25:
            Op_g();
            return;
        case 26:
            Op_G();
            return;
        case 33:
            Op_k();
            return;
        case 34:
            Op_K();
            return;
        case 44:
            Op_rg();
            return;
        case 45:
            Op_RG();
            return;
        case 49:
            Op_sc();
            return;
        case 50:
            Op_SC();
            return;
        case 51:
            Op_scn();
            return;
        case 52:
            Op_SCN();
            return;
        case 54:
            Op_Tc();
            return;
        case 57:
            Op_Tf();
            return;
        case 60:
            Op_TL();
            return;
        case 62:
            Op_Tr();
            return;
        case 63:
            Op_Ts();
            return;
        case 64:
            Op_Tw();
            return;
        case 65:
            Op_Tz();
            return;
        case 7:
            Op_BT();
            return;
        case 20:
            Op_ET();
            return;
        case 58:
            Op_Tj();
            return;
        case 59:
            Op_TJ();
            return;
        case 72:
            Op_Quote();
            return;
        case 73:
            Op_DoubleQuote();
            return;
        case 55:
            Op_Td();
            return;
        case 56:
            Op_TD();
            return;
        case 61:
            Op_Tm();
            return;
        case 66:
            Op_TStar();
            return;
        case 9:
            Op_c();
            return;
        case 28:
            Op_h();
            return;
        case 35:
            Op_l();
            return;
        case 36:
            Op_m();
            return;
        case 43:
            Op_re();
            return;
        case 67:
            Op_v();
            return;
        case 71:
            Op_y();
            return;
        case 0:
            Op_b();
            return;
        case 1:
            Op_B();
            return;
        case 2:
            Op_bStar();
            return;
        case 3:
            Op_BStar();
            return;
        case 22:
        case 23:
            Op_f();
            return;
        case 24:
            Op_fStar();
            return;
        case 39:
            Op_n();
            return;
        case 47:
            Op_s();
            return;
        case 48:
            Op_S();
            return;
        case 69:
            Op_W();
            return;
        case 70:
            Op_WStar();
            return;
        case 4:
            Op_BDC();
            return;
        case 6:
            Op_BMC();
            return;
        case 17:
            Op_DP();
            return;
        case 19:
            Op_EMC();
            return;
        case 38:
            Op_MP();
            return;
        case 53:
            Op_sh();
            return;
        case 5:
            Op_BI();
            return;
        case 18:
            Op_EI();
            return;
        case 30:
            Op_ID();
            return;
        case 8:
            Op_BX();
            return;
        case 14:
            Op_d0();
            return;
        case 16:
            Op_Do();
            return;
        case 15:
            Op_d1();
            return;
        case 21:
            Op_EX();
            return;
        case 40:
            Op_PS();
            return;
        case 74:
            DumpGS();
            return;
        case 75:
            Print();
            return;
        default:
            UnknownOperator();
            return;
    }
}

const char* iCPDF_CPStateBase::ContextName(int context) {
    switch (context) {
        case kPage: return "Page Description";
        case kText: return "Text Object";
        case kPath: return "Path Object";
        case kImage: return "Inline Image Object";
        default: return "";
    }
}

void iCPDF_CPStateBase::RaiseError(const std::string& message) { m_parse.RaiseError(message); }

void iCPDF_CPStateBase::IllegalOperator(int contexts) {
    GLIB_OStringStream os;
    os << m_parse.m_operatorText << " is illegal within a " << StateName();
    if (contexts) {
        os << ", operator must occur within: ";
        bool first = true;
        for (int c : {kPage, kText, kPath, kImage}) {
            if (!(contexts & c)) continue;
            if (!first) os << ", ";
            os << ContextName(c);
            first = false;
        }
    }
    os << ".";
    RaiseError(os.str());
}

void iCPDF_CPStateBase::ExpectOperands(int n) {
    int found = m_parse.m_operands.GetCount();
    if (found >= n) return;
    GLIB_OStringStream os;
    os << m_parse.m_operatorText << " is expecting " << n << " operands, but found " << found << ": ";
    m_parse.m_operands.Dump(os);
    RaiseError(os.str());
}

// Operators refused unless a state accepts them.
void iCPDF_CPStateBase::Op_d() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_gs() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_i() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_j() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_J() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_M() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_ri() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_w() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_cm() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_q() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_Q() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_cs() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_CS() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_g() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_G() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_k() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_K() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_rg() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_RG() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_sc() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_SC() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_scn() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_SCN() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_Tc() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_Tf() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_TL() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_Tr() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_Ts() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_Tw() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_Tz() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_BT() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_ET() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_Tj() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_TJ() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_Quote() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_DoubleQuote() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_Td() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_TD() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_Tm() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_TStar() { IllegalOperator(kText); }
void iCPDF_CPStateBase::Op_c() { IllegalOperator(kPath); }
void iCPDF_CPStateBase::Op_h() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_l() { IllegalOperator(kPath); }
void iCPDF_CPStateBase::Op_m() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_re() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_v() { IllegalOperator(kPath); }
void iCPDF_CPStateBase::Op_y() { IllegalOperator(kPath); }
void iCPDF_CPStateBase::Op_b() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_B() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_bStar() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_BStar() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_f() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_fStar() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_n() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_s() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_S() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_W() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_WStar() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_BDC() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_BMC() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_DP() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_EMC() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_MP() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_sh() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_BI() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_EI() { IllegalOperator(kImage); }
void iCPDF_CPStateBase::Op_ID() { IllegalOperator(kImage); }
void iCPDF_CPStateBase::Op_d0() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_Do() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_d1() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_PS() { IllegalOperator(kPage); }

// Operators that behave alike in every state.
void iCPDF_CPStateBase::Op_BX() { ++m_parse.m_compatibilityDepth; }

void iCPDF_CPStateBase::Op_EX() {
    if (m_parse.m_compatibilityDepth == 0) RaiseError("EX encountered with no corrsponding BX");
    --m_parse.m_compatibilityDepth;
}

void iCPDF_CPStateBase::UnknownOperator() {
    if (m_parse.m_compatibilityDepth == 0) RaiseError("Unknown operator encountered");
}

void iCPDF_CPStateBase::DumpGS() {
    GLIB_OStringStream os;
    m_parse.m_state.Dump(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), "iCPDF_CPStateBase", 486);
}

void iCPDF_CPStateBase::Print() {
    ExpectOperands(1);
    GLIB_OStringStream os;
    m_parse.m_operands.Top().Dump(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), "iCPDF_CPStateBase", 495);
}
