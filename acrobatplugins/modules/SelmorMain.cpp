// The compare plug-in module: its entry point hands the host the plug-in object.
#include "DCMP/DCMP_Plugin.h"
#include "XCHG/XCHG_StartUp.h"

XCHG_PLUGIN_MODULE(DCMP_GetPluginObject)
