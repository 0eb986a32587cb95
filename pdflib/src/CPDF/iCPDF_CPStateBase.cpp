/*
 * Routes content operators to virtual operations and supplies the default answers, which for most
 * are parse errors. An operator code enters through Dispatch; a derived state overrides the
 * operations it accepts, and the refused ones end in IllegalOperator with the contexts where the
 * operator belongs. Operands, operator text, compatibility depth and graphics state live in the
 * shared parse data, so a switch of state loses none of them. RaiseError does not return, which
 * lets an operation check first and then use its operands without testing again.
 */
#include "CPDF/iCPDF_CPStateBase.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/iCPDF_ContentParserState.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"

iCPDF_CPStateBase::~iCPDF_CPStateBase() = default;

// The switch is not virtual, only the operations are. Nothing runs after the call, so an operation
// may change the parser's current state or, as the page state does for m, re and h, dispatch the
// same code again to another state. A new operator needs a case here, an operation in the header
// and a default below; without a case it counts as unknown.
void iCPDF_CPStateBase::Dispatch(int code) {
    switch (code) {
        case CPDF_Op_d:
            Op_d();
            return;
        case CPDF_Op_gs:
            Op_gs();
            return;
        case CPDF_Op_i:
            Op_i();
            return;
        case CPDF_Op_j:
            Op_j();
            return;
        case CPDF_Op_J:
            Op_J();
            return;
        case CPDF_Op_M:
            Op_M();
            return;
        case CPDF_Op_ri:
            Op_ri();
            return;
        case CPDF_Op_w:
            Op_w();
            return;
        case CPDF_Op_cm:
            Op_cm();
            return;
        case CPDF_Op_q:
            Op_q();
            return;
        case CPDF_Op_Q:
            Op_Q();
            return;
        case CPDF_Op_cs:
            Op_cs();
            return;
        case CPDF_Op_CS:
            Op_CS();
            return;
        case CPDF_Op_g:
            Op_g();
            return;
        case CPDF_Op_G:
            Op_G();
            return;
        case CPDF_Op_k:
            Op_k();
            return;
        case CPDF_Op_K:
            Op_K();
            return;
        case CPDF_Op_rg:
            Op_rg();
            return;
        case CPDF_Op_RG:
            Op_RG();
            return;
        case CPDF_Op_sc:
            Op_sc();
            return;
        case CPDF_Op_SC:
            Op_SC();
            return;
        case CPDF_Op_scn:
            Op_scn();
            return;
        case CPDF_Op_SCN:
            Op_SCN();
            return;
        case CPDF_Op_Tc:
            Op_Tc();
            return;
        case CPDF_Op_Tf:
            Op_Tf();
            return;
        case CPDF_Op_TL:
            Op_TL();
            return;
        case CPDF_Op_Tr:
            Op_Tr();
            return;
        case CPDF_Op_Ts:
            Op_Ts();
            return;
        case CPDF_Op_Tw:
            Op_Tw();
            return;
        case CPDF_Op_Tz:
            Op_Tz();
            return;
        case CPDF_Op_BT:
            Op_BT();
            return;
        case CPDF_Op_ET:
            Op_ET();
            return;
        case CPDF_Op_Tj:
            Op_Tj();
            return;
        case CPDF_Op_TJ:
            Op_TJ();
            return;
        case CPDF_Op_Quote:
            Op_Quote();
            return;
        case CPDF_Op_DoubleQuote:
            Op_DoubleQuote();
            return;
        case CPDF_Op_Td:
            Op_Td();
            return;
        case CPDF_Op_TD:
            Op_TD();
            return;
        case CPDF_Op_Tm:
            Op_Tm();
            return;
        case CPDF_Op_TStar:
            Op_TStar();
            return;
        case CPDF_Op_c:
            Op_c();
            return;
        case CPDF_Op_h:
            Op_h();
            return;
        case CPDF_Op_l:
            Op_l();
            return;
        case CPDF_Op_m:
            Op_m();
            return;
        case CPDF_Op_re:
            Op_re();
            return;
        case CPDF_Op_v:
            Op_v();
            return;
        case CPDF_Op_y:
            Op_y();
            return;
        case CPDF_Op_b:
            Op_b();
            return;
        case CPDF_Op_B:
            Op_B();
            return;
        case CPDF_Op_bStar:
            Op_bStar();
            return;
        case CPDF_Op_BStar:
            Op_BStar();
            return;
        case CPDF_Op_f:
        // F is the older PDF spelling of f, so both share one operation.
        case CPDF_Op_F:
            Op_f();
            return;
        case CPDF_Op_fStar:
            Op_fStar();
            return;
        case CPDF_Op_n:
            Op_n();
            return;
        case CPDF_Op_s:
            Op_s();
            return;
        case CPDF_Op_S:
            Op_S();
            return;
        case CPDF_Op_W:
            Op_W();
            return;
        case CPDF_Op_WStar:
            Op_WStar();
            return;
        case CPDF_Op_BDC:
            Op_BDC();
            return;
        case CPDF_Op_BMC:
            Op_BMC();
            return;
        case CPDF_Op_DP:
            Op_DP();
            return;
        case CPDF_Op_EMC:
            Op_EMC();
            return;
        case CPDF_Op_MP:
            Op_MP();
            return;
        case CPDF_Op_sh:
            Op_sh();
            return;
        case CPDF_Op_BI:
            Op_BI();
            return;
        case CPDF_Op_EI:
            Op_EI();
            return;
        case CPDF_Op_ID:
            Op_ID();
            return;
        case CPDF_Op_BX:
            Op_BX();
            return;
        case CPDF_Op_d0:
            Op_d0();
            return;
        case CPDF_Op_Do:
            Op_Do();
            return;
        case CPDF_Op_d1:
            Op_d1();
            return;
        case CPDF_Op_EX:
            Op_EX();
            return;
        case CPDF_Op_PS:
            Op_PS();
            return;
        // DumpGS and Print are not part of the PDF operator set; they write to the trace output.
        case CPDF_Op_DumpGS:
            DumpGS();
            return;
        case CPDF_Op_Print:
            Print();
            return;
        // Codes outside the table are an error or ignored, depending on the BX depth.
        default:
            UnknownOperator();
            return;
    }
}

// Takes exactly one flag. A combination such as kPage | kPath, which is 5, matches no case and
// gives an empty string, so IllegalOperator asks for one flag at a time.
const char* iCPDF_CPStateBase::ContextName(int context) {
    switch (context) {
        case kPage: return "Page Description";
        case kText: return "Text Object";
        case kPath: return "Path Object";
        case kImage: return "Inline Image Object";
        default: return "";
    }
}

// Forwards to the parse data, which raises the error; control does not come back, as the header
// declares.
void iCPDF_CPStateBase::RaiseError(const std::string& message) { m_parse.RaiseError(message); }

// Does not return. StateName is virtual, so the message names the state that refused the operator.
// For Td refused in the page description with contexts kText, it reads: Td is illegal within a
// Page Description, operator must occur within: Text Object.
void iCPDF_CPStateBase::IllegalOperator(int contexts) {
    GLIB_OStringStream os;
    os << m_parse.m_operatorText << " is illegal within a " << StateName();
    // With contexts 0 the list is left out and the sentence ends after the state name.
    if (contexts) {
        os << ", operator must occur within: ";
        bool first = true;
        // The flags are tried in a fixed order, so kPage | kPath, 5, skips 2 and 8 and gives Page
        // Description, Path Object.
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

// Only a minimum is enforced: extra operands pass. With n 6 and 4 operands on the stack, d1 is
// reported as expecting 6 but finding 4, followed by a dump of the stack. Once this returns, the
// caller can index the top n operands.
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
// The three flags leave out kImage: graphics state operators cannot stand between BI and EI.
void iCPDF_CPStateBase::Op_gs() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_i() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_j() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_J() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_M() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_ri() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_w() { IllegalOperator(kPage | kText | kPath); }
void iCPDF_CPStateBase::Op_cm() { IllegalOperator(kPage | kText | kPath); }
// Text is missing from the contexts of q and Q: saving and restoring the graphics state is not
// allowed between BT and ET.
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
// BT belongs to the page alone, so text objects do not nest, and ET needs an open one.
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
// c, l, v and y extend a path from its current point, so they need one already open; h, m and re
// may also begin it from the page.
void iCPDF_CPStateBase::Op_c() { IllegalOperator(kPath); }
void iCPDF_CPStateBase::Op_h() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_l() { IllegalOperator(kPath); }
void iCPDF_CPStateBase::Op_m() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_re() { IllegalOperator(kPage | kPath); }
void iCPDF_CPStateBase::Op_v() { IllegalOperator(kPath); }
void iCPDF_CPStateBase::Op_y() { IllegalOperator(kPath); }
// Painting and clipping operators list the page as well, because the page state accepts them
// without an open path.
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
// sh, BI, d0, d1, Do and PS name the page only: no object may be open when they occur.
void iCPDF_CPStateBase::Op_sh() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_BI() { IllegalOperator(kPage); }
// The image state overrides just these two, so between BI and EI the other operators end in this
// class, as errors unless they behave alike in every state.
void iCPDF_CPStateBase::Op_EI() { IllegalOperator(kImage); }
void iCPDF_CPStateBase::Op_ID() { IllegalOperator(kImage); }
void iCPDF_CPStateBase::Op_d0() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_Do() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_d1() { IllegalOperator(kPage); }
void iCPDF_CPStateBase::Op_PS() { IllegalOperator(kPage); }

// Operators that behave alike in every state.
void iCPDF_CPStateBase::Op_BX() { ++m_parse.m_compatibilityDepth; }

// Since the error does not return, the decrement runs only at depth 1 or more and cannot take the
// depth below zero. BX BX EX goes 1, 2, 1, so unknown operators are still tolerated until a second
// EX.
void iCPDF_CPStateBase::Op_EX() {
    if (m_parse.m_compatibilityDepth == 0) RaiseError("EX encountered with no corrsponding BX");
    --m_parse.m_compatibilityDepth;
}

// Inside at least one BX section an unknown operator is passed over silently.
void iCPDF_CPStateBase::UnknownOperator() {
    if (m_parse.m_compatibilityDepth == 0) RaiseError("Unknown operator encountered");
}

// Traces the current graphics state without reading or removing operands.
void iCPDF_CPStateBase::DumpGS() {
    GLIB_OStringStream os;
    m_parse.m_state.Dump(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), "iCPDF_CPStateBase", 486);
}

// The check comes first because Top needs an operand to read. The operand is dumped here, not
// popped.
void iCPDF_CPStateBase::Print() {
    ExpectOperands(1);
    GLIB_OStringStream os;
    m_parse.m_operands.Top().Dump(os);
    GLIB_Trace(GLIB_TRACE_INFO, os.str().c_str(), "iCPDF_CPStateBase", 495);
}
