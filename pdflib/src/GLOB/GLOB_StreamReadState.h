#pragma once
// The handle that callers hold on an open read of a stream body.
#include "GLOB/iGLOB_StreamReadStateCore.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

using GLOB_StreamReadState = TMPL_ReferenceCountPointer<iGLOB_StreamReadStateCore>;
