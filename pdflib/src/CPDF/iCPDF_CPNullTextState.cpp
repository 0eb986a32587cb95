/*
 * Checks text that is shown and ignores the positioning operators; ET closes the marked content
 * level that BT opened and returns to the page state.
 */
#include "CPDF/iCPDF_CPNullTextState.h"

#include "CPDF/iCPDF_ContentParserState.h"

const char* iCPDF_CPNullTextState::StateName() const { return ContextName(kText); }

void iCPDF_CPNullTextState::Op_ET() {
    Parse().EndMarkedContentLevel();
    Parse().SetCurrentState(Parse().PageState());
}

// The result is ignored: no text advance or clip follows.
void iCPDF_CPNullTextState::Op_Tj() { CheckTj(); }
void iCPDF_CPNullTextState::Op_TJ() { CheckTJ(); }
void iCPDF_CPNullTextState::Op_Quote() { CheckQuote(); }
void iCPDF_CPNullTextState::Op_DoubleQuote() { CheckDoubleQuote(); }
void iCPDF_CPNullTextState::Op_Td() {}
void iCPDF_CPNullTextState::Op_TD() {}
void iCPDF_CPNullTextState::Op_Tm() {}
void iCPDF_CPNullTextState::Op_TStar() {}
