#include "DMRG/DMRG_MergeButtons.h"

#include "DMRG/DMRG_Plugin.h"

void DMRG_MergeButtonObj::Execute() {
    if (DMRG_GetPlugin()->IsMergeToolActive()) return;
    XCHG_ToolButtonTool::Execute();
}

ASBool DMRG_OutputButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->IsOutputEnabled(); }
ASBool DMRG_AddButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanChangeLayer(); }
ASBool DMRG_AddButtonObj::ComputeMarked() { return DMRG_GetPlugin()->IsSelectionAllOutput(); }
ASBool DMRG_DiscardButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanChangeLayer(); }
ASBool DMRG_DiscardButtonObj::ComputeMarked() { return DMRG_GetPlugin()->IsSelectionAllDiscarded(); }
ASBool DMRG_UndoButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanUndo(); }
ASBool DMRG_RedoButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanRedo(); }
