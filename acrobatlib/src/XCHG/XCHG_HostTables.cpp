/*
 * Keeps the host's imported tables and handshake values in one process-wide record behind plain
 * getters and setters. Three tables are also mirrored in static pointers for direct access. Set is
 * the place that updates both copies, so writing a mirror directly would let them disagree.
 */
#include "XCHG/XCHG_HostTables.h"

const HOST_Table* XCHG_HostTables::s_acroView = nullptr;
const HOST_Table* XCHG_HostTables::s_win = nullptr;
const HOST_Table* XCHG_HostTables::s_sweetPea = nullptr;

namespace {
struct Imported {
    const HOST_Table* table[XCHG_HostTables::Count] = {};
    ASUns32 version[XCHG_HostTables::Count] = {};
    ASExtension extension = 0;
    HINSTANCE instance = 0;
    HWND mainWindow = 0;
};

Imported& TheImported() {
    // Built on first use, so it is ready even for calls made during static initialisation.
    static Imported imported;
    return imported;
}
}  // namespace

const HOST_Table* XCHG_HostTables::Get(Index index) { return index < Count ? TheImported().table[index] : nullptr; }
ASUns32 XCHG_HostTables::GetVersion(Index index) { return index < Count ? TheImported().version[index] : 0; }

void XCHG_HostTables::Set(Index index, const HOST_Table* table, ASUns32 version) {
    if (index >= Count) return;
    TheImported().table[index] = table;
    TheImported().version[index] = version;
    if (index == AcroView) s_acroView = table;
    if (index == Win) s_win = table;
    if (index == AcroViewSweetPea) s_sweetPea = table;
}

void XCHG_HostTables::Clear() {
    // Going through Set also nulls the three mirrors; the extension, instance and main window keep
    // their values.
    for (int i = 0; i < Count; ++i) Set(static_cast<Index>(i), nullptr, 0);
}

ASExtension XCHG_GetExtensionID() { return TheImported().extension; }
void XCHG_SetExtensionID(ASExtension extension) { TheImported().extension = extension; }
HINSTANCE XCHG_GetModuleInstance() { return TheImported().instance; }
void XCHG_SetModuleInstance(HINSTANCE instance) { TheImported().instance = instance; }
HWND XCHG_GetMainWindow() { return TheImported().mainWindow; }
void XCHG_SetMainWindow(HWND window) { TheImported().mainWindow = window; }
