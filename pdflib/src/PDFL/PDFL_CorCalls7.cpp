/*
 * Forwards atom, callback, extension and configuration calls to the host's Core table through
 * PDFL_CALL, with arguments and results unchanged.
 */
#include "PDFL/PDFL_CorCalls7.h"

#include "PDFL/iPDFL_Call.h"

ASAtom PDFL_ASAtomFromString(const char* text) {
    return PDFL_CALL(s_core, ASAtomFromString, text);
}

ASBool PDFL_ASAtomExistsForString(const char* text, ASAtom* atom) {
    // Asks only whether the atom exists, so a probe adds no new atom, unlike
    // PDFL_ASAtomFromString.
    return PDFL_CALL(s_core, ASAtomExistsForString, text, atom);
}

const char* PDFL_ASAtomGetString(ASAtom atom) {
    return PDFL_CALL(s_core, ASAtomGetString, atom);
}

ASCallback PDFL_ASCallbackCreate(ASExtension extension, void* proc) {
    return PDFL_CALL(s_core, ASCallbackCreate, extension, proc);
}

void PDFL_ASCallbackDestroy(ASCallback callback) {
    return PDFL_CALL(s_core, ASCallbackDestroy, callback);
}

const HOST_Table* PDFL_ASExtensionMgrGetHFT(ASAtom name, ASUns32 version) {
    // The table pointer comes back untested, so a caller must be ready for a host that lacks the
    // table.
    return PDFL_CALL(s_core, ASExtensionMgrGetHFT, name, version);
}

ASUns32 PDFL_ASGetConfiguration(ASAtom key) {
    return PDFL_CALL(s_core, ASGetConfiguration, key);
}

ASInt32 PDFL_ASExtensionGetFileName(ASExtension extension, char* buffer, ASInt32 size) {
    return PDFL_CALL(s_core, ASExtensionGetFileName, extension, buffer, size);
}
