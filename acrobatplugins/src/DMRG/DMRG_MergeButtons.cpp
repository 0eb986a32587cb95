/*
 * Passes each press and each enabled or pressed query on to the one plug-in object, so the buttons
 * hold no state of their own and the answers follow whatever the plug-in holds at that moment.
 */
#include "DMRG/DMRG_MergeButtons.h"

#include "DMRG/DMRG_Plugin.h"

void DMRG_MergeButtonObj::Execute() {
    if (DMRG_GetPlugin()->IsMergeToolActive()) return;
    // The press itself is the base class's work; the test above only decides whether it runs.
    XCHG_ToolButtonTool::Execute();
}

ASBool DMRG_OutputButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->IsOutputEnabled(); }
ASBool DMRG_AddButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanChangeLayer(); }
ASBool DMRG_AddButtonObj::ComputeMarked() { return DMRG_GetPlugin()->IsSelectionAllOutput(); }
ASBool DMRG_DiscardButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanChangeLayer(); }
ASBool DMRG_DiscardButtonObj::ComputeMarked() { return DMRG_GetPlugin()->IsSelectionAllDiscarded(); }
ASBool DMRG_UndoButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanUndo(); }
ASBool DMRG_RedoButtonObj::ComputeEnabled() { return DMRG_GetPlugin()->CanRedo(); }

void DMRG_OutputButtonObj::Execute() { DMRG_GetPlugin()->CreateMergeOutput(); }
void DMRG_AddButtonObj::Execute() { DMRG_GetPlugin()->MoveToOutput(); }
void DMRG_DiscardButtonObj::Execute() { DMRG_GetPlugin()->MoveToDiscarded(); }
void DMRG_UndoButtonObj::Execute() { DMRG_GetPlugin()->Undo(); }
void DMRG_RedoButtonObj::Execute() { DMRG_GetPlugin()->Redo(); }
void DMRG_ColorButtonObj::Execute() { DMRG_GetPlugin()->ChooseHighlightColor(); }
