#pragma once
// The "Core" table: raising errors, exception frames, atoms, callbacks, the
// lookup of other tables, configuration and the plug-in's file name.
//
// Exception frames: a host error is a C++ exception (HOST_Exception). A caller
// that wants the host's frame discipline pushes a frame before the call, pops
// it on every path out, and in its handler reads ASGetExceptionErrorCode; the
// restore procedure given to the push is kept but never called, since the
// exception itself unwinds to the handler.
#include <string>

#include "HOST/HOST_Table.h"

enum : ASUns32 {
    HOST_SEL_ASRaise = 1,
    HOST_SEL_ASPushExceptionFrame = 2,
    HOST_SEL_ASPopExceptionFrame = 3,
    HOST_SEL_ASGetExceptionErrorCode = 4,
    HOST_SEL_ASAtomFromString = 5,
    HOST_SEL_ASAtomExistsForString = 6,
    HOST_SEL_ASAtomGetString = 7,
    HOST_SEL_ASCallbackCreate = 8,
    HOST_SEL_ASCallbackDestroy = 9,
    HOST_SEL_ASExtensionMgrGetHFT = 10,
    HOST_SEL_ASGetConfiguration = 11,
    HOST_SEL_ASExtensionGetFileName = 13,
    HOST_CORE_COUNT = 15
};

constexpr ASUns32 HOST_CORE_VERSION = 0x50000;

typedef void (*HOST_PROC_ASRaise)(ASErrorCode code);
typedef void (*HOST_PROC_ASPushExceptionFrame)(void* environment, ASRestoreProc restore);
typedef void (*HOST_PROC_ASPopExceptionFrame)();
typedef ASErrorCode (*HOST_PROC_ASGetExceptionErrorCode)();
typedef ASAtom (*HOST_PROC_ASAtomFromString)(const char* text);
typedef ASBool (*HOST_PROC_ASAtomExistsForString)(const char* text, ASAtom* atom);
typedef const char* (*HOST_PROC_ASAtomGetString)(ASAtom atom);
typedef ASCallback (*HOST_PROC_ASCallbackCreate)(ASExtension extension, void* proc);
typedef void (*HOST_PROC_ASCallbackDestroy)(ASCallback callback);
typedef const HOST_Table* (*HOST_PROC_ASExtensionMgrGetHFT)(ASAtom name, ASUns32 version);
typedef ASUns32 (*HOST_PROC_ASGetConfiguration)(ASAtom key);
typedef ASInt32 (*HOST_PROC_ASExtensionGetFileName)(ASExtension extension, char* buffer, ASInt32 size);

class HOST_Core {
public:
    static const HOST_Table& GetTable();

    [[noreturn]] static void ASRaise(ASErrorCode code);
    static void ASPushExceptionFrame(void* environment, ASRestoreProc restore);
    static void ASPopExceptionFrame();
    static ASErrorCode ASGetExceptionErrorCode();
    static ASAtom ASAtomFromString(const char* text);
    static ASBool ASAtomExistsForString(const char* text, ASAtom* atom);
    static const char* ASAtomGetString(ASAtom atom);
    static ASCallback ASCallbackCreate(ASExtension extension, void* proc);
    static void ASCallbackDestroy(ASCallback callback);
    static const HOST_Table* ASExtensionMgrGetHFT(ASAtom name, ASUns32 version);
    static ASUns32 ASGetConfiguration(ASAtom key);
    static ASInt32 ASExtensionGetFileName(ASExtension extension, char* buffer, ASInt32 size);

    // Number of exception frames pushed and not yet popped.
    static int GetFrameDepth();

    // For the host's other parts: the atom of a PDF name as the document
    // holds it ("/" and the name's bytes). Atoms are texts without NUL bytes,
    // so a name holding one is refused (a Cos bad-object error) instead of
    // being cut at the NUL, which would make two different keys one.
    static ASAtom AtomFromName(const std::string& name);
};
