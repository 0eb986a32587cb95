#pragma once
// A toolbar button that selects a tool and shows itself pressed while that
// tool is the host's active tool. Enabled only with a tool, an active
// document and a document that allows editing.
#include "XCHG/XCHG_AVToolButtonObj.h"

class XCHG_AVToolObj;

class XCHG_ToolButtonTool : public XCHG_AVToolButtonObj {
public:
    XCHG_ToolButtonTool();
    ~XCHG_ToolButtonTool() override;

    ASBool ComputeEnabled() override;
    ASBool ComputeMarked() override;
    // Makes the tool active; persistent when the modifier 0x08 is held or the
    // tool says it is persistent.
    void Execute() override;

    void Create(XCHG_AVToolObj* tool, const char* name, unsigned iconId, unsigned tooltipId);
    XCHG_AVToolObj* GetTool() const { return m_tool; }

private:
    XCHG_AVToolObj* m_tool;
};
