#pragma once
// Handle of a function pipe: a chain of functions evaluated one after the
// other (see MATH_FunctionPipeCore).
#include <vector>

#include "MATH/MATH_Function.h"
#include "MATH/MATH_FunctionPipeCore.h"

class MATH_FunctionPipe : public MATH_Function {
public:
    // Joints are checked with the tolerance 1/65535.
    explicit MATH_FunctionPipe(std::vector<MATH_Function> stages);
    // A pipe without stages; it evaluates nothing.
    MATH_FunctionPipe();
    // Takes ownership of core.
    explicit MATH_FunctionPipe(MATH_FunctionPipeCore* core);
    ~MATH_FunctionPipe() override = default;
};
