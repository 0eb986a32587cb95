#pragma once
// The plug-in's start-up: PlugInMain keeps the module instance handle and the
// host's main window, imports the host's tables by name and version, and
// registers the framework's handshake procedure (XCHG_HandshakeCallback).
//
// Each plug-in module defines its PlugInMain once with XCHG_PLUGIN_MODULE,
// naming the function that returns its one plug-in object.
#include "HOST/HOST_Types.h"
#include "UI/UI_Types.h"

class XCHG_Plugin;
using XCHG_PluginGetter = XCHG_Plugin* (*)();

// Goes on only when the version and the record's first word are 0x20000:
// keeps the extension from the record, imports the tables in this order
// with ImportHostFunctionTable: "AcroSupport", "Core" (replacing the record's
// Core table), "Cos", "PDModel", "PDFEditWrite", "PDFEditRead", "PDSysFont",
// "PagePDEContent", "AcroView", "PDSWrite", "PDSRead", "Win", "ASExtra",
// "AcroViewSweetPea", "PDMetadata" (the first that fails makes this fail),
// then stores a callback handle of XCHG_HandshakeCallback in the record.
ASBool ImportHostFunctionTables(ASUns32 handshakeVersion, HOST_HandshakeRec* handshake);
// Tries up to five versions of the table, the newest first; a version of 0
// ends the search with success and no table (the table is optional).
ASBool ImportHostFunctionTable(int index, const char* name, const HOST_Table** table, ASUns32* version);
// The restore procedure of the binding's exception frames. The host's frames
// unwind with C++ exceptions and never call it; a call ends the process.
[[noreturn]] void RestoreHostFrame(void* environment);

// PlugInMain: caps the handshake version at 0x20000, keeps the Windows data
// and the getter, and imports the tables.
ASBool XCHG_PlugInMain(ASUns32 appHandshakeVersion, HOST_HandshakeRec* handshake, const UI_WindowsData* windows,
                       XCHG_PluginGetter getter);
// The getter of the module's plug-in object (null before PlugInMain).
XCHG_PluginGetter XCHG_GetPluginGetter();
void XCHG_SetPluginGetter(XCHG_PluginGetter getter);

#define XCHG_PLUGIN_MODULE(getter)                                                                       \
    extern "C" __attribute__((visibility("default"))) ASBool PlugInMain(                                 \
        ASUns32 appHandshakeVersion, HOST_HandshakeRec* handshake, const UI_WindowsData* windows) {       \
        return XCHG_PlugInMain(appHandshakeVersion, handshake, windows, &getter);                        \
    }
