#pragma once
// The compare button on the maker's shared toolbar: always enabled, marked
// while a compare command runs, and running the compare command when pressed.
#include "XCHG/XCHG_AVToolButtonObj.h"

class DCMP_CompareButtonObj : public XCHG_AVToolButtonObj {
public:
    ASBool ComputeEnabled() override { return 1; }
    ASBool ComputeMarked() override;
    void Execute() override;
};
