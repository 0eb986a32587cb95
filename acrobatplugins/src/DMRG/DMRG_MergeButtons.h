#pragma once
// The seven buttons of the merge plug-in's toolbar. The merge button makes
// the merge tool active; the others ask the plug-in object (through its
// getter) whether their command is enabled and shown pressed, so that a
// button and the menu item of the same command always agree.
#include "XCHG/XCHG_AVToolButtonObj.h"
#include "XCHG/XCHG_ToolButtonTool.h"

class DMRG_MergeButtonObj : public XCHG_ToolButtonTool {
public:
    // Does nothing while the merge tool is already the front document's tool,
    // so that a second press does not start a second merge.
    void Execute() override;
};

class DMRG_OutputButtonObj : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
    ASBool ComputeEnabled() override;
    ASBool ComputeMarked() override { return 0; }
};

class DMRG_AddButtonObj : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
    ASBool ComputeEnabled() override;
    ASBool ComputeMarked() override;
};

class DMRG_DiscardButtonObj : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
    ASBool ComputeEnabled() override;
    ASBool ComputeMarked() override;
};

class DMRG_UndoButtonObj : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
    ASBool ComputeEnabled() override;
    ASBool ComputeMarked() override { return 0; }
};

class DMRG_RedoButtonObj : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
    ASBool ComputeEnabled() override;
    ASBool ComputeMarked() override { return 0; }
};

class DMRG_ColorButtonObj : public XCHG_AVToolButtonObj {
public:
    void Execute() override;
    ASBool ComputeEnabled() override { return 1; }
    ASBool ComputeMarked() override { return 0; }
};
