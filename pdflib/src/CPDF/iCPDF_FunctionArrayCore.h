#pragma once
// Shared state of a function array: the member functions besides the
// Domain (the first member's) and the Range (one interval per member).
#include <vector>

#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_FunctionCore.h"

class iCPDF_FunctionArrayCore : public CPDF_FunctionCore::SubCore {
public:
    std::vector<CPDF_Function> m_functions;
};
