#pragma once
// The substitute host's kernel: the registry of named, versioned function
// tables, the plug-ins (extensions) it knows, callbacks and configuration.
//
// How a plug-in uses the host:
// - The application makes an extension (NewExtension) and hands the plug-in
//   the record of MakeHandshakeRec; the plug-in finds every other table with
//   Core's ASAtomFromString and ASExtensionMgrGetHFT (name, version), and
//   calls entries by selector: table->GetAs<HOST_PROC_CosDictGet>(HOST_SEL_CosDictGet).
// - A failing entry throws HOST_Exception (its code: HOST_Errors). Frames are
//   bookkeeping: push before the call, pop on every way out, and in the
//   handler read ASGetExceptionErrorCode (or the exception's code).
// - A procedure that the host calls back (enumerations, stream reading,
//   authorisation) may throw anything or raise a code with ASRaise; the
//   exception leaves the entry that made the callback unchanged, after the
//   host has released what the call held.
// - Handles are 32-bit table indices; a handle of something closed or
//   released is refused with a host error (a handle carries its slot's
//   generation, so a stale copy does not reach the slot's next object).
// - Other parts of the host (views, windows) add their own tables with
//   RegisterTable; the plug-ins' handshake also asks for "AcroView" and
//   "Win", which it cannot do without.
#include <string>

#include "HOST/HOST_Table.h"

class HOST_Kernel {
public:
    // Registers the host's own tables (Core, AcroSupport, Cos, PDModel,
    // ASExtra, DocWarnings) once; later calls do nothing. Every lookup calls it.
    static void Initialize();

    // Adds a table under its name and version; a table of the same name and
    // version is replaced. The table must live as long as the process.
    static void RegisterTable(const HOST_Table* table);
    // Withdraws the table of that name and version (a host that stops
    // offering an optional table); nothing when there is none.
    static void UnregisterTable(const char* name, ASUns32 version);
    // The table of that name whose version is the lowest that is at least
    // the one asked for, or null.
    static const HOST_Table* FindTable(const char* name, ASUns32 version);

    // A plug-in module known to the host, by its file name ("Tarvik.api").
    static ASExtension NewExtension(const std::string& fileName);
    static std::string GetExtensionFileName(ASExtension extension);
    // The record a plug-in's handshake receives: version 0x20000, the
    // extension and the Core table.
    static HOST_HandshakeRec MakeHandshakeRec(ASExtension extension);

    // Callback handles (ASCallbackCreate, ASCallbackDestroy).
    static ASCallback AddCallback(void* proc);
    static void RemoveCallback(ASCallback callback);
    // The procedure of a callback handle (null for an unknown handle).
    static void* GetCallbackProc(ASCallback callback);
    static size_t CountCallbacks();

    // Configuration values of ASGetConfiguration; "CanEdit" is 1 unless set.
    static void SetConfiguration(const std::string& key, ASUns32 value);
    static ASUns32 GetConfiguration(const std::string& key);
};
