/*
 * Builds pipe handles: each constructor passes a new or given core to the base handle, which takes
 * ownership of it.
 */
#include "MATH/MATH_FunctionPipe.h"

#include "GLIB/GLIB_Exception.h"

MATH_FunctionPipe::MATH_FunctionPipe(std::vector<MATH_Function> stages)
    : MATH_Function(GLIB_NEW MATH_FunctionPipeCore(stages, 1.0 / 65535.0)) {}

MATH_FunctionPipe::MATH_FunctionPipe()
    : MATH_Function(GLIB_NEW MATH_FunctionPipeCore(std::vector<MATH_Function>(), 1.0 / 65535.0)) {}

MATH_FunctionPipe::MATH_FunctionPipe(MATH_FunctionPipeCore* core) : MATH_Function(core) {}
