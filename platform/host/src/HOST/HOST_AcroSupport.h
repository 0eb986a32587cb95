/*
 * Gives the selectors, function pointer types and static functions that make up the table. A
 * selector is an index into the entry array, and the pointer type of the same name gives the
 * signature behind that entry. The three must agree, as the array holds entries of one common type
 * and cannot show a mismatch. A new call therefore needs a selector below the count, a pointer
 * type, a static function and an assignment in GetTable.
 */
#pragma once
// The "AcroSupport" table: memory, error texts, file systems, paths, files
// and byte streams. The fixed-point conversions are the caller's own and have
// no entries.
#include "HOST/HOST_Table.h"

// The numbers are positions callers index by, so they stay put when calls are added; the gaps are
// entries without a function.
enum : ASUns32 {
    HOST_SEL_ASfree = 3,
    HOST_SEL_ASGetErrorString = 4,
    HOST_SEL_ASRegisterErrorString = 5,
    HOST_SEL_ASGetDefaultFileSys = 21,
    HOST_SEL_ASFileSysDIPathFromPath = 22,
    HOST_SEL_ASFileSysPathFromDIPath = 23,
    HOST_SEL_ASFileSysReleasePath = 25,
    HOST_SEL_ASFileSysOpenFile = 26,
    HOST_SEL_ASFileClose = 29,
    HOST_SEL_ASFileSetEOF = 32,
    HOST_SEL_ASFileAcquirePathName = 37,
    HOST_SEL_ASFileGetFileSys = 38,
    HOST_SEL_ASProcStmRdOpen = 42,
    HOST_SEL_ASStmRead = 43,
    HOST_SEL_ASStmClose = 45,
    HOST_SEL_ASFileSysCreatePathName = 52,
    HOST_SEL_ASFileSysGetItemProps = 58,
    // Size of the entry array, not the number of functions: indexes run from 0 to 119.
    HOST_ACROSUPPORT_COUNT = 120
};

constexpr ASUns32 HOST_ACROSUPPORT_VERSION = 0x70000;

// Each type must change together with the static function of the same name below.
typedef void (*HOST_PROC_ASfree)(void* block);
typedef const char* (*HOST_PROC_ASGetErrorString)(ASErrorCode code, char* buffer, ASInt32 size);
typedef ASErrorCode (*HOST_PROC_ASRegisterErrorString)(ASInt32 severity, const char* text);
typedef ASFileSys (*HOST_PROC_ASGetDefaultFileSys)();
typedef char* (*HOST_PROC_ASFileSysDIPathFromPath)(ASFileSys fileSys, ASPathName path, ASPathName relativeTo);
typedef ASPathName (*HOST_PROC_ASFileSysPathFromDIPath)(ASFileSys fileSys, const char* diPath, ASPathName relativeTo);
typedef void (*HOST_PROC_ASFileSysReleasePath)(ASFileSys fileSys, ASPathName path);
typedef ASErrorCode (*HOST_PROC_ASFileSysOpenFile)(ASFileSys fileSys, ASPathName path, ASInt32 mode, ASFile* file);
typedef ASErrorCode (*HOST_PROC_ASFileClose)(ASFile file);
typedef void (*HOST_PROC_ASFileSetEOF)(ASFile file, ASInt32 position);
typedef ASPathName (*HOST_PROC_ASFileAcquirePathName)(ASFile file);
typedef ASFileSys (*HOST_PROC_ASFileGetFileSys)(ASFile file);
typedef ASStm (*HOST_PROC_ASProcStmRdOpen)(ASStmProc proc, void* clientData);
typedef ASInt32 (*HOST_PROC_ASStmRead)(char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream);
typedef void (*HOST_PROC_ASStmClose)(ASStm stream);
typedef ASPathName (*HOST_PROC_ASFileSysCreatePathName)(ASFileSys fileSys, ASAtom pathSpecType, const void* pathSpec,
                                                        const void* mustBeZero);
typedef ASErrorCode (*HOST_PROC_ASFileSysGetItemProps)(ASFileSys fileSys, ASPathName path, ASFileSysItemPropsRec* props);

class HOST_AcroSupport {
public:
    // The table is a static object, so the reference holds for the rest of the program.
    static const HOST_Table& GetTable();

    static void ASfree(void* block);
    // Returns the caller's own buffer, so the text lasts as long as that does.
    static const char* ASGetErrorString(ASErrorCode code, char* buffer, ASInt32 size);
    static ASErrorCode ASRegisterErrorString(ASInt32 severity, const char* text);
    static ASFileSys ASGetDefaultFileSys();
    static char* ASFileSysDIPathFromPath(ASFileSys fileSys, ASPathName path, ASPathName relativeTo);
    static ASPathName ASFileSysPathFromDIPath(ASFileSys fileSys, const char* diPath, ASPathName relativeTo);
    static void ASFileSysReleasePath(ASFileSys fileSys, ASPathName path);
    // Returns 0 on success. When an error code comes back, the file handle has been set to 0.
    static ASErrorCode ASFileSysOpenFile(ASFileSys fileSys, ASPathName path, ASInt32 mode, ASFile* file);
    static ASErrorCode ASFileClose(ASFile file);
    static void ASFileSetEOF(ASFile file, ASInt32 position);
    static ASPathName ASFileAcquirePathName(ASFile file);
    static ASFileSys ASFileGetFileSys(ASFile file);
    static ASStm ASProcStmRdOpen(ASStmProc proc, void* clientData);
    // The result counts items, not bytes.
    static ASInt32 ASStmRead(char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream);
    static void ASStmClose(ASStm stream);
    static ASPathName ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathSpecType, const void* pathSpec,
                                              const void* mustBeZero);
    // The caller sets the record's size before the call; a smaller size than the record raises.
    static ASErrorCode ASFileSysGetItemProps(ASFileSys fileSys, ASPathName path, ASFileSysItemPropsRec* props);
};
