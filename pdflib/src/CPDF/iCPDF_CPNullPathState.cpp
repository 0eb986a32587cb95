/*
 * Follows a path object without building it: construction and clipping operators do nothing, and a
 * painting operator only hands control back to the page state. Graphics state saves and restores
 * still work, through the stack in the parse data.
 */
#include "CPDF/iCPDF_CPNullPathState.h"

#include "CPDF/iCPDF_ContentParserState.h"

const char* iCPDF_CPNullPathState::StateName() const { return ContextName(kPath); }

void iCPDF_CPNullPathState::Op_q() { Parse().m_stateStack.Push(Parse().m_state); }

// Q with nothing saved is ignored. Otherwise the top entry is copied before Pop, which would
// remove the state being restored.
void iCPDF_CPNullPathState::Op_Q() {
    iCPDF_ContentParserState& p = Parse();
    if (p.m_stateStack.IsEmpty()) return;
    p.m_state.Assign(p.m_stateStack.Top());
    p.m_stateStack.Pop();
}

void iCPDF_CPNullPathState::Op_m() {}
void iCPDF_CPNullPathState::Op_re() {}
void iCPDF_CPNullPathState::Op_h() {}
void iCPDF_CPNullPathState::Op_c() {}
void iCPDF_CPNullPathState::Op_l() {}
void iCPDF_CPNullPathState::Op_v() {}
void iCPDF_CPNullPathState::Op_y() {}
// Ends the object as painting would, so later operators reach the page state.
void iCPDF_CPNullPathState::Op_b() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_B() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_bStar() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_BStar() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_f() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_fStar() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_n() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_s() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_S() { Parse().SetCurrentState(Parse().PageState()); }
void iCPDF_CPNullPathState::Op_W() {}
void iCPDF_CPNullPathState::Op_WStar() {}
