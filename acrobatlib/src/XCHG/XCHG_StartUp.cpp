#include "XCHG/XCHG_StartUp.h"

#include <cstdio>
#include <cstdlib>

#include "COSF/COSF_PDFL_Library.h"
#include "HOST/HOST_Core.h"
#include "PDFL/PDFL_HostTables.h"
#include "XCHG/XCHG_HostTables.h"
#include "XCHG/XCHG_Plugin.h"

namespace {

XCHG_PluginGetter& Getter() {
    static XCHG_PluginGetter getter = nullptr;
    return getter;
}

// Versions tried for each table, newest first; 0 makes the table optional.
constexpr ASUns32 kVersions[XCHG_HostTables::Count][5] = {
    {0x70000, 0x60000, 0x50000, 0x40000, 0x20002},  // AcroSupport
    {0x50000, 0x50000, 0x40000, 0x40000, 0x20000},  // Core
    {0x70000, 0x60000, 0x50000, 0x40000, 0x20002},  // Cos
    {0x70000, 0x60000, 0x50000, 0x40000, 0x20002},  // PDModel
    {0x70000, 0x60000, 0x50000, 0x40000, 0},        // PDFEditWrite
    {0x60000, 0x60000, 0x50000, 0x40000, 0},        // PDFEditRead
    {0x40000, 0x40000, 0x40000, 0x40000, 0},        // PDSysFont
    {0x60000, 0x60000, 0x40000, 0x40000, 0},        // PagePDEContent
    {0x70000, 0x60000, 0x50000, 0x40000, 0x20002},  // AcroView
    {0x70000, 0x60000, 0x50000, 0, 0},              // PDSWrite
    {0x70000, 0x60000, 0x50000, 0, 0},              // PDSRead
    {0x50000, 0x50000, 0x50000, 0x40000, 0x20000},  // Win
    {0x70000, 0x60000, 0x50000, 0, 0},              // ASExtra
    {0x50000, 0x50000, 0x50000, 0, 0},              // AcroViewSweetPea
    {0x70000, 0x60000, 0x50000, 0, 0},              // PDMetadata
};

constexpr const char* kNames[XCHG_HostTables::Count] = {
    "AcroSupport", "Core", "Cos", "PDModel", "PDFEditWrite", "PDFEditRead", "PDSysFont", "PagePDEContent",
    "AcroView", "PDSWrite", "PDSRead", "Win", "ASExtra", "AcroViewSweetPea", "PDMetadata"};

// The Core table the lookups go through: the record's until Core is imported.
const HOST_Table*& LookupCore() {
    static const HOST_Table* core = nullptr;
    return core;
}

}  // namespace

ASBool ImportHostFunctionTable(int index, const char* name, const HOST_Table** table, ASUns32* version) {
    if (index < 0 || index >= XCHG_HostTables::Count || !table || !version) return 0;
    const HOST_Table* core = LookupCore();
    if (!core) return 0;
    auto atomOf = core->GetAs<HOST_PROC_ASAtomFromString>(HOST_SEL_ASAtomFromString);
    auto getHFT = core->GetAs<HOST_PROC_ASExtensionMgrGetHFT>(HOST_SEL_ASExtensionMgrGetHFT);
    if (!atomOf || !getHFT) return 0;
    for (ASUns32 v : kVersions[index]) {
        *version = v;
        if (v == 0) {
            *table = nullptr;
            return 1;
        }
        *table = getHFT(atomOf(name), v);
        if (*table) return 1;
    }
    return 0;
}

ASBool ImportHostFunctionTables(ASUns32 handshakeVersion, HOST_HandshakeRec* handshake) {
    if (handshakeVersion != 0x20000 || !handshake || handshake->handshakeVersion != 0x20000) return 0;
    XCHG_SetExtensionID(handshake->extensionID);
    LookupCore() = handshake->coreTable;
    XCHG_HostTables::Set(XCHG_HostTables::Core, handshake->coreTable, 0x20000);
    for (int i = 0; i < XCHG_HostTables::Count; ++i) {
        const HOST_Table* table = nullptr;
        ASUns32 version = 0;
        if (!ImportHostFunctionTable(i, kNames[i], &table, &version)) return 0;
        XCHG_HostTables::Set(static_cast<XCHG_HostTables::Index>(i), table, version);
        if (i == XCHG_HostTables::Core) LookupCore() = table;
    }
    using T = XCHG_HostTables;
    PDFL_HostTables::SetTables(T::Get(T::Core), T::Get(T::AcroSupport), T::Get(T::Cos), T::Get(T::PDModel),
                               T::Get(T::ASExtra));
    // The host's warnings about documents' files, when it offers them.
    PDFL_HostTables::ImportDocWarnings(T::Get(T::Core));
    PDFL_HostTables::SetRestoreProc(&RestoreHostFrame);
    // The binding's error raiser is installed as soon as the tables are there
    // (a module that loads with its tables imported at once would do it when
    // its first unit loads), so that host errors reach the plug-in's code as
    // the system's exceptions from the first call on.
    COSF_PDFL_Library::Initialize(false);
    auto create = LookupCore()->GetAs<HOST_PROC_ASCallbackCreate>(HOST_SEL_ASCallbackCreate);
    if (!create) return 0;
    handshake->handshakeCallback =
        create(handshake->extensionID, reinterpret_cast<void*>(&XCHG_HandshakeCallback));
    return handshake->handshakeCallback != 0;
}

void RestoreHostFrame(void* environment) {
    std::fputs("RestoreHostFrame: the host's exception frames do not return through restore procedures\n", stderr);
    std::abort();
}

ASBool XCHG_PlugInMain(ASUns32 appHandshakeVersion, HOST_HandshakeRec* handshake, const UI_WindowsData* windows,
                       XCHG_PluginGetter getter) {
    if (windows && windows->size >= sizeof(UI_WindowsData)) {
        XCHG_SetModuleInstance(windows->instance);
        XCHG_SetMainWindow(windows->mainWindow);
    }
    Getter() = getter;
    ASUns32 version = appHandshakeVersion < 0x20000 ? appHandshakeVersion : 0x20000;
    return ImportHostFunctionTables(version, handshake);
}

XCHG_PluginGetter XCHG_GetPluginGetter() { return Getter(); }
void XCHG_SetPluginGetter(XCHG_PluginGetter getter) { Getter() = getter; }
