#pragma once
// Call wrappers of the host's "Core" table, one per selector that the
// system calls, in selector order. Each takes the host call's arguments and
// returns its result; a host error inside the call leaves it as an exception
// (see iPDFL_Call).
#include "HOST/HOST_Core.h"

ASAtom PDFL_ASAtomFromString(const char* text);
ASBool PDFL_ASAtomExistsForString(const char* text, ASAtom* atom);
const char* PDFL_ASAtomGetString(ASAtom atom);
ASCallback PDFL_ASCallbackCreate(ASExtension extension, void* proc);
void PDFL_ASCallbackDestroy(ASCallback callback);
const HOST_Table* PDFL_ASExtensionMgrGetHFT(ASAtom name, ASUns32 version);
ASUns32 PDFL_ASGetConfiguration(ASAtom key);
ASInt32 PDFL_ASExtensionGetFileName(ASExtension extension, char* buffer, ASInt32 size);
