/*
 * Builds the current path in m_pathData, one segment per construction operator, taking coordinates
 * from the operand stack. W and W* record a transformed path as the pending clip and the object
 * goes on; a painting operator then finishes the path, requests the clip if there is one and
 * returns to the page state.
 */
#include "CPDF/iCPDF_CPPathState.h"

#include "CPDF/CPDF_ContentOperator.h"
#include "CPDF/iCPDF_ContentParserState.h"
#include "GRPH/GRPH_PathOperator.h"

const char* iCPDF_CPPathState::StateName() const { return ContextName(kPath); }

void iCPDF_CPPathState::Op_q() { Parse().m_stateStack.Push(Parse().m_state); }

// An empty stack makes Q a no-op. The saved state is copied before Pop removes it.
void iCPDF_CPPathState::Op_Q() {
    iCPDF_ContentParserState& p = Parse();
    if (p.m_stateStack.IsEmpty()) return;
    p.m_state.Assign(p.m_stateStack.Top());
    p.m_stateStack.Pop();
}

void iCPDF_CPPathState::Op_m() { Parse().m_pathData.AddOperator(GRPH_OpMoveTo, Parse().m_operands); }
void iCPDF_CPPathState::Op_re() { Parse().m_pathData.AddOperator(GRPH_OpRect, Parse().m_operands); }
// Closing takes no operands, so the GRPH_Path overload without them is named explicitly.
void iCPDF_CPPathState::Op_h() { Parse().m_pathData.GRPH_Path::AddOperator(GRPH_OpClosePath); }
void iCPDF_CPPathState::Op_c() { Parse().m_pathData.AddOperator(GRPH_OpCurveTo, Parse().m_operands); }
void iCPDF_CPPathState::Op_l() { Parse().m_pathData.AddOperator(GRPH_OpLineTo, Parse().m_operands); }
void iCPDF_CPPathState::Op_v() { Parse().m_pathData.AddOperator(GRPH_OpCurveToV, Parse().m_operands); }
void iCPDF_CPPathState::Op_y() { Parse().m_pathData.AddOperator(GRPH_OpCurveToY, Parse().m_operands); }

namespace {
// Ends the path object: the closing segment, the fill rule, the recorded
// clip for the next operator, and back to the page description.
void Paint(iCPDF_ContentParserState& p, bool close, int rule) {
    if (close) p.m_pathData.GRPH_Path::AddOperator(GRPH_OpClosePath);
    // Rule 0, passed by n, s and S, keeps the path's fill rule as it was; b* passes 2 and also
    // closes the path.
    if (rule != 0) p.m_pathData.SetFillRule(rule);
    if (!p.m_pendingClip.IsEmpty()) p.SetPending(iCPDF_ContentParserState::kApplyPendingClip);
    p.SetCurrentState(p.PageState());
}

// The CTM is applied now, at W, so a change of matrix before the painting operator has no effect
// on the clip. A second W replaces the first.
void RecordClip(iCPDF_ContentParserState& p, int rule) {
    CPDF_Path clip = p.m_pathData;
    clip.Transform(p.m_state.GetCTM());
    clip.SetFillRule(rule);
    p.m_pendingClip = clip;
}
}  // namespace

void iCPDF_CPPathState::Op_b() { Paint(Parse(), true, 1); }
void iCPDF_CPPathState::Op_B() { Paint(Parse(), false, 1); }
void iCPDF_CPPathState::Op_bStar() { Paint(Parse(), true, 2); }
void iCPDF_CPPathState::Op_BStar() { Paint(Parse(), false, 2); }
void iCPDF_CPPathState::Op_f() { Paint(Parse(), false, 1); }
void iCPDF_CPPathState::Op_fStar() { Paint(Parse(), false, 2); }
void iCPDF_CPPathState::Op_n() { Paint(Parse(), false, 0); }
void iCPDF_CPPathState::Op_s() { Paint(Parse(), true, 0); }
void iCPDF_CPPathState::Op_S() { Paint(Parse(), false, 0); }
void iCPDF_CPPathState::Op_W() { RecordClip(Parse(), 1); }
void iCPDF_CPPathState::Op_WStar() { RecordClip(Parse(), 2); }
