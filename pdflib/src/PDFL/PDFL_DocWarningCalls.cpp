/*
 * Forwards the two document-warning calls; the wrappers themselves do not test whether the
 * optional table is present.
 */
#include "PDFL/PDFL_DocWarningCalls.h"

#include "PDFL/iPDFL_Call.h"

ASInt32 PDFL_CosDocGetWarningCount(CosDoc doc) {
    return PDFL_CALL(s_docWarnings, CosDocGetWarningCount, doc);
}

ASInt32 PDFL_CosDocGetWarning(CosDoc doc, ASInt32 index, char* buffer, ASInt32 size) {
    return PDFL_CALL(s_docWarnings, CosDocGetWarning, doc, index, buffer, size);
}
