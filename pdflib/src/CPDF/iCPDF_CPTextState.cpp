/*
 * Shows and positions text. Each showing operator is checked first and then goes through ShowText,
 * which requests the advance and, in clipping render modes, collects glyph outlines in the pending
 * clip until ET. The positioning operators set the line matrix and give the text matrix the same
 * value.
 */
#include "CPDF/iCPDF_CPTextState.h"

#include "CPDF/CPDF_Utils.h"
#include "CPDF/iCPDF_ContentParserState.h"


const char* iCPDF_CPTextState::StateName() const { return ContextName(kText); }

void iCPDF_CPTextState::Op_ET() {
    iCPDF_ContentParserState& p = Parse();
    p.m_state.TextState().ResetMatrices();
    p.EndMarkedContentLevel();
    if (!p.m_pendingClip.IsEmpty()) p.SetPending(iCPDF_ContentParserState::kApplyPendingClip);
    p.SetCurrentState(p.PageState());
}

void iCPDF_CPTextState::ShowText() {
    iCPDF_ContentParserState& p = Parse();
    if (p.HasFailed()) return;
    // Requested before the render mode is looked at, so text that does not clip advances too.
    p.SetPending(iCPDF_ContentParserState::kAdvanceText);
    const CPDF_TextState& t = p.m_state.TextState();
    if (!CPDF_RenderModeClips(t.GetRenderMode()) || p.m_textString.IsType3Font()) return;
    // Text that clips: its glyph outlines, in default user space, join the
    // clip applied after ET.
    if (!p.m_textString.ToPath(p.m_pendingClip, true)) {
        // Both errors leave the function, so the steps after this block run only on success.
        const CPDF_Font& font = p.m_textString.State().TextState().GetFont();
        if (font.IsEmbedded())
            RaiseError("Failed to create clipping path from embedded font '" + font.GetBaseFont() + "'.");
        RaiseError("Failed to create clipping path from unembedded font '" + font.GetFontName() + "'.");
    }
    p.m_pendingClip.MakeUnique();
    p.m_pendingClip.SetFillRule(1);
}

void iCPDF_CPTextState::Op_Tj() {
    if (CheckTj()) ShowText();
}

void iCPDF_CPTextState::Op_TJ() {
    if (CheckTJ()) ShowText();
}

void iCPDF_CPTextState::Op_Quote() {
    if (CheckQuote()) ShowText();
}

void iCPDF_CPTextState::Op_DoubleQuote() {
    if (CheckDoubleQuote()) ShowText();
}

void iCPDF_CPTextState::TwoNumbers(double& tx, double& ty) {
    ExpectOperands(2);
    const GLOB_OperandStack& s = Parse().m_operands;
    // Counted from the top: of 9 5 -12 the last two give tx 5 and ty -12.
    const GLOB_Operand& x = s[s.GetCount() - 2];
    const GLOB_Operand& y = s[s.GetCount() - 1];
    if (!GLOB_IsNumber(x) || !GLOB_IsNumber(y)) RaiseError("2 numeric operands required");
    tx = GLOB_NumberOf(x);
    ty = GLOB_NumberOf(y);
}

void iCPDF_CPTextState::MoveToNextLine(double tx, double ty) {
    CPDF_TextState& t = Parse().m_state.TextState();
    t.ConcatLineMatrix(GRPH_Matrix(1, 0, 0, 1, tx, ty));
    // Text continues from the new line start; the advance of text already shown is dropped.
    t.SetTextMatrix(t.GetLineMatrix());
}

void iCPDF_CPTextState::Op_Td() {
    double tx = 0, ty = 0;
    TwoNumbers(tx, ty);
    MoveToNextLine(tx, ty);
}

void iCPDF_CPTextState::Op_TD() {
    double tx = 0, ty = 0;
    TwoNumbers(tx, ty);
    // 0 -14 TD sets the leading to 14, so a later T* moves by 0, -14 again.
    Parse().m_state.TextState().SetLeading(-ty);
    MoveToNextLine(tx, ty);
}

void iCPDF_CPTextState::Op_Tm() {
    ExpectOperands(6);
    const GLOB_OperandStack& s = Parse().m_operands;
    double v[6];
    for (int i = 0; i < 6; ++i) {
        const GLOB_Operand& op = s[s.GetCount() - 6 + i];
        if (!GLOB_IsNumber(op)) RaiseError("6 numeric operands required");
        v[i] = GLOB_NumberOf(op);
    }
    GRPH_Matrix m(v[0], v[1], v[2], v[3], v[4], v[5]);
    CPDF_TextState& t = Parse().m_state.TextState();
    // Tm replaces both matrices and does not concatenate, unlike Td.
    t.SetTextMatrix(m);
    t.SetLineMatrix(m);
}

void iCPDF_CPTextState::Op_TStar() { MoveToNextLine(0, -Parse().m_state.TextState().GetLeading()); }
