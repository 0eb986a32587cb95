#pragma once
// Call wrappers of the host's "AcroSupport" table, one per selector that the
// system calls, in selector order. Each takes the host call's arguments and
// returns its result; a host error inside the call leaves it as an exception
// (see iPDFL_Call).
#include "HOST/HOST_AcroSupport.h"

void PDFL_ASfree(void* block);
const char* PDFL_ASGetErrorString(ASErrorCode code, char* buffer, ASInt32 size);
ASErrorCode PDFL_ASRegisterErrorString(ASInt32 severity, const char* text);
ASFileSys PDFL_ASGetDefaultFileSys();
char* PDFL_ASFileSysDIPathFromPath(ASFileSys fileSys, ASPathName path, ASPathName relativeTo);
ASPathName PDFL_ASFileSysPathFromDIPath(ASFileSys fileSys, const char* diPath, ASPathName relativeTo);
void PDFL_ASFileSysReleasePath(ASFileSys fileSys, ASPathName path);
ASErrorCode PDFL_ASFileSysOpenFile(ASFileSys fileSys, ASPathName path, ASInt32 mode, ASFile* file);
ASErrorCode PDFL_ASFileClose(ASFile file);
void PDFL_ASFileSetEOF(ASFile file, ASInt32 position);
ASPathName PDFL_ASFileAcquirePathName(ASFile file);
ASFileSys PDFL_ASFileGetFileSys(ASFile file);
ASStm PDFL_ASProcStmRdOpen(ASStmProc proc, void* clientData);
ASInt32 PDFL_ASStmRead(char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream);
void PDFL_ASStmClose(ASStm stream);
ASPathName PDFL_ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathSpecType, const void* pathSpec, const void* mustBeZero);
ASErrorCode PDFL_ASFileSysGetItemProps(ASFileSys fileSys, ASPathName path, ASFileSysItemPropsRec* props);

// The fixed-point conversions are computed here; they call no table entry.
float PDFL_ASFixedToFloat(ASFixed value);
ASFixed PDFL_ASFloatToFixed(double value);
