/*
 * Forwards the ASText calls to the host's ASExtra table, leaving callers to pair each new text
 * with a destroy.
 */
#include "PDFL/PDFL_ASExtraCalls7.h"

#include "PDFL/iPDFL_Call.h"

ASText PDFL_ASTextNew() {
    return PDFL_CALL(s_asExtra, ASTextNew);
}

void PDFL_ASTextDestroy(ASText text) {
    return PDFL_CALL(s_asExtra, ASTextDestroy, text);
}

const char* PDFL_ASTextGetEncoded(ASText text, ASUns32 encoding) {
    return PDFL_CALL(s_asExtra, ASTextGetEncoded, text, encoding);
}
