/*
 * Ties a toolbar button to a tool object that it points to but does not delete. ComputeEnabled is
 * the common gate: ComputeMarked and Execute both ask it first, which is why they use m_tool
 * without a null check of their own. Until Create sets m_tool, the button reports itself disabled.
 */
#include "XCHG/XCHG_ToolButtonTool.h"

#include "PDFL/PDFL_PDCalls7.h"
#include "XCHG/XCHG_AVCalls7.h"
#include "XCHG/XCHG_AVToolObj.h"

XCHG_ToolButtonTool::XCHG_ToolButtonTool() : m_tool(nullptr) {}
XCHG_ToolButtonTool::~XCHG_ToolButtonTool() { m_tool = nullptr; }

void XCHG_ToolButtonTool::Create(XCHG_AVToolObj* tool, const char* name, unsigned iconId, unsigned tooltipId) {
    XCHG_AVToolButtonObj::Create(name, iconId, tooltipId);
    m_tool = tool;
}

ASBool XCHG_ToolButtonTool::ComputeEnabled() {
    if (!m_tool) return 0;
    AVDoc doc = XCHG_AVAppGetActiveDoc();
    if (!doc) return 0;
    return (PDFL_PDDocGetPermissions(XCHG_AVDocGetPDDoc(doc)) & 0x08) ? 1 : 0;
}

ASBool XCHG_ToolButtonTool::ComputeMarked() {
    if (!ComputeEnabled()) return 0;
    return XCHG_AVAppGetActiveTool() == m_tool->GetTool() ? 1 : 0;
}

void XCHG_ToolButtonTool::Execute() {
    if (!ComputeEnabled()) return;
    AVTool tool = m_tool->GetTool();
    bool persistent = (XCHG_AVSysGetModifiers() & 0x08) != 0 || XCHG_AVToolIsPersistent(tool) != 0;
    XCHG_AVAppSetActiveTool(tool, persistent ? 1 : 0);
}
