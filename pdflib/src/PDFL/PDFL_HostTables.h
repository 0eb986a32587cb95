#pragma once
// The host's function tables as this plug-in imported them: one pointer per
// table, filled once at start-up (the handshake fills them from the Core
// table it receives) and read by every call wrapper. The wrappers do not test
// the pointers; nothing runs a wrapper before the tables are set.
#include "HOST/HOST_Table.h"

class PDFL_HostTables {
public:
    static const HOST_Table* s_core;
    static const HOST_Table* s_acroSupport;
    static const HOST_Table* s_cos;
    static const HOST_Table* s_pdModel;
    static const HOST_Table* s_asExtra;
    // Optional: the host's per-document warnings; null when the host has none.
    static const HOST_Table* s_docWarnings;
    // The restore procedure registered with every exception frame.
    static ASRestoreProc s_restore;

    static void SetTables(const HOST_Table* core, const HOST_Table* acroSupport, const HOST_Table* cos,
                          const HOST_Table* pdModel, const HOST_Table* asExtra);
    static void SetRestoreProc(ASRestoreProc restore) { s_restore = restore; }

    // Imports the tables by name through the Core table, trying the versions
    // from the newest down (ASExtra is optional): "Core" 0x50000, 0x40000,
    // 0x20000; "AcroSupport", "Cos", "PDModel" 0x70000 to 0x20002; "ASExtra"
    // 0x70000 to 0x50000; "DocWarnings" 0x10000, optional too). False when a
    // required table is missing; the pointers are then left as they were.
    static bool ImportFrom(const HOST_Table* core);
    // Looks up the host's optional "DocWarnings" table (0x10000) through the
    // Core table; s_docWarnings stays null when the host offers none. The
    // handshake calls it after importing the tables it lists.
    static void ImportDocWarnings(const HOST_Table* core);

    // Core's exception operations, which have no wrappers.
    [[noreturn]] static void Raise(ASErrorCode code);
    static void PushFrame(void* environment);
    static void PopFrame();
    static ASErrorCode GetExceptionErrorCode();
};
