/*
 * Ties the toolbar button to the plug-in object's command and busy flag.
 */
#include "DCMP/DCMP_CompareButtonObj.h"

#include "DCMP/DCMP_Plugin.h"

ASBool DCMP_CompareButtonObj::ComputeMarked() { return DCMP_GetPlugin()->IsBusy(); }

void DCMP_CompareButtonObj::Execute() { DCMP_GetPlugin()->RunCompareCommand(); }
