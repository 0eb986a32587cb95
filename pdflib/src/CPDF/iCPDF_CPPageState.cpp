/*
 * Handles operators between objects and opens the three kinds of object. BT, BI and the first of
 * m, re or h each prepare the parse data and switch the current state; the text, image and path
 * states switch back here when their object ends. Saved graphics states are shared with the path
 * states through m_stateStack.
 */
#include "CPDF/iCPDF_CPPageState.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/iCPDF_ContentParserState.h"

const char* iCPDF_CPPageState::StateName() const { return ContextName(kPage); }

void iCPDF_CPPageState::Op_q() { Parse().m_stateStack.Push(Parse().m_state); }

// Restoring with an empty stack changes nothing and raises no error. Top is assigned before Pop
// discards it.
void iCPDF_CPPageState::Op_Q() {
    iCPDF_ContentParserState& p = Parse();
    if (p.m_stateStack.IsEmpty()) return;
    p.m_state.Assign(p.m_stateStack.Top());
    p.m_stateStack.Pop();
}

void iCPDF_CPPageState::Op_BT() {
    iCPDF_ContentParserState& p = Parse();
    p.m_state.TextState().ResetMatrices();
    // A fresh marked content level for this text object; ET closes it with EndMarkedContentLevel.
    p.m_markedContentLevels.Push(0);
    p.SetCurrentState(p.TextState());
}

namespace {
// m, re and h begin a path object: the path state takes the operator.
void BeginPath(iCPDF_ContentParserState& p) {
    p.m_pathData.Clear();
    p.SetCurrentState(p.PathState());
    // Replays the operator with its operands untouched: for 10 20 m, a path state that builds
    // paths adds the move as its first segment.
    p.PathState()->Dispatch(p.m_currentOperator);
}
}  // namespace

void iCPDF_CPPageState::Op_m() { BeginPath(Parse()); }
void iCPDF_CPPageState::Op_re() { BeginPath(Parse()); }
void iCPDF_CPPageState::Op_h() { BeginPath(Parse()); }

// A painting operator without a path object: the path is cleared.
void iCPDF_CPPageState::Op_b() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_B() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_bStar() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_BStar() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_f() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_fStar() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_n() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_s() { Parse().m_pathData.Clear(); }
void iCPDF_CPPageState::Op_S() { Parse().m_pathData.Clear(); }

void iCPDF_CPPageState::Op_W() {}
void iCPDF_CPPageState::Op_WStar() {}
void iCPDF_CPPageState::Op_sh() { ExpectOperands(1); }

void iCPDF_CPPageState::Op_BI() {
    Parse().SetPending(iCPDF_ContentParserState::kPushDictionaryMark);
    Parse().SetCurrentState(Parse().ImageState());
}

void iCPDF_CPPageState::Op_d0() { ExpectOperands(2); }
void iCPDF_CPPageState::Op_d1() { ExpectOperands(6); }
void iCPDF_CPPageState::Op_PS() { ExpectOperands(1); }
