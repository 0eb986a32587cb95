#pragma once
// The shared identity function object: a type 2 function dictionary with
// /Domain [0 1], /C0 [0], /C1 [1] and /N 1, made once in the scratch
// document on first use and handed out as a handle on that one object, so
// that code can recognise it by identity (transfer functions /Identity and
// /Default, the graphics state's default transfer, black generation and
// undercolour removal).
#include "GLOB/GLOB_Object.h"

GLOB_Object iCPDF_SharedIdentityFunction();
