// The merge plug-in module: its entry point hands the host the plug-in object.
#include "DMRG/DMRG_Plugin.h"
#include "XCHG/XCHG_StartUp.h"

XCHG_PLUGIN_MODULE(DMRG_GetPluginObject)
