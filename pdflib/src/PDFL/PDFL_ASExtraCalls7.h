#pragma once
// Call wrappers of the host's "ASExtra" table, one per selector that the
// system calls, in selector order. Each takes the host call's arguments and
// returns its result; a host error inside the call leaves it as an exception
// (see iPDFL_Call).
#include "HOST/HOST_ASExtra.h"

ASText PDFL_ASTextNew();
void PDFL_ASTextDestroy(ASText text);
const char* PDFL_ASTextGetEncoded(ASText text, ASUns32 encoding);
