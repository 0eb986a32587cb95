/*
 * Reads the inline image data on ID; on EI requests its clearing and returns to the page state.
 */
#include "CPDF/iCPDF_CPImageState.h"

#include "CPDF/iCPDF_ContentParserState.h"

const char* iCPDF_CPImageState::StateName() const { return ContextName(kImage); }

void iCPDF_CPImageState::Op_ID() { Parse().ReadInlineImage(); }

void iCPDF_CPImageState::Op_EI() {
    Parse().SetPending(iCPDF_ContentParserState::kClearInlineImage);
    Parse().SetCurrentState(Parse().PageState());
}
