/*
 * Forwards calls to the host's AcroSupport table through PDFL_CALL and converts between floating
 * point and 16.16 fixed point. The wrappers pass arguments on in order and test neither them nor
 * the result, so a returned ASErrorCode is left for the caller to check.
 */
#include "PDFL/PDFL_ASCalls7.h"

#include "PDFL/iPDFL_Call.h"

void PDFL_ASfree(void* block) {
    // C++ allows returning a void expression from a void function, so wrappers with and without a
    // result share one form.
    return PDFL_CALL(s_acroSupport, ASfree, block);
}

const char* PDFL_ASGetErrorString(ASErrorCode code, char* buffer, ASInt32 size) {
    return PDFL_CALL(s_acroSupport, ASGetErrorString, code, buffer, size);
}

ASErrorCode PDFL_ASRegisterErrorString(ASInt32 severity, const char* text) {
    return PDFL_CALL(s_acroSupport, ASRegisterErrorString, severity, text);
}

ASFileSys PDFL_ASGetDefaultFileSys() {
    return PDFL_CALL(s_acroSupport, ASGetDefaultFileSys);
}

char* PDFL_ASFileSysDIPathFromPath(ASFileSys fileSys, ASPathName path, ASPathName relativeTo) {
    return PDFL_CALL(s_acroSupport, ASFileSysDIPathFromPath, fileSys, path, relativeTo);
}

ASPathName PDFL_ASFileSysPathFromDIPath(ASFileSys fileSys, const char* diPath, ASPathName relativeTo) {
    return PDFL_CALL(s_acroSupport, ASFileSysPathFromDIPath, fileSys, diPath, relativeTo);
}

void PDFL_ASFileSysReleasePath(ASFileSys fileSys, ASPathName path) {
    return PDFL_CALL(s_acroSupport, ASFileSysReleasePath, fileSys, path);
}

ASErrorCode PDFL_ASFileSysOpenFile(ASFileSys fileSys, ASPathName path, ASInt32 mode, ASFile* file) {
    // Failure can arrive in two ways, as the returned code or as an exception, and a caller has to
    // handle both.
    return PDFL_CALL(s_acroSupport, ASFileSysOpenFile, fileSys, path, mode, file);
}

ASErrorCode PDFL_ASFileClose(ASFile file) {
    return PDFL_CALL(s_acroSupport, ASFileClose, file);
}

void PDFL_ASFileSetEOF(ASFile file, ASInt32 position) {
    return PDFL_CALL(s_acroSupport, ASFileSetEOF, file, position);
}

ASPathName PDFL_ASFileAcquirePathName(ASFile file) {
    return PDFL_CALL(s_acroSupport, ASFileAcquirePathName, file);
}

ASFileSys PDFL_ASFileGetFileSys(ASFile file) {
    return PDFL_CALL(s_acroSupport, ASFileGetFileSys, file);
}

ASStm PDFL_ASProcStmRdOpen(ASStmProc proc, void* clientData) {
    return PDFL_CALL(s_acroSupport, ASProcStmRdOpen, proc, clientData);
}

ASInt32 PDFL_ASStmRead(char* buffer, ASInt32 itemSize, ASInt32 itemCount, ASStm stream) {
    // The request is itemSize times itemCount bytes, as with fread: 1 and 512 need a buffer of 512
    // bytes.
    return PDFL_CALL(s_acroSupport, ASStmRead, buffer, itemSize, itemCount, stream);
}

void PDFL_ASStmClose(ASStm stream) {
    return PDFL_CALL(s_acroSupport, ASStmClose, stream);
}

ASPathName PDFL_ASFileSysCreatePathName(ASFileSys fileSys, ASAtom pathSpecType, const void* pathSpec, const void* mustBeZero) {
    return PDFL_CALL(s_acroSupport, ASFileSysCreatePathName, fileSys, pathSpecType, pathSpec, mustBeZero);
}

ASErrorCode PDFL_ASFileSysGetItemProps(ASFileSys fileSys, ASPathName path, ASFileSysItemPropsRec* props) {
    return PDFL_CALL(s_acroSupport, ASFileSysGetItemProps, fileSys, path, props);
}
// The division is done in double, which holds every 32-bit value exactly, so only the last cast
// can round. 98304 gives 1.5 and -32768 gives -0.5.
float PDFL_ASFixedToFloat(ASFixed value) { return static_cast<float>(static_cast<double>(value) / 65536.0); }

ASFixed PDFL_ASFloatToFixed(double value) {
    // value × 65536 + 0.5 truncated toward zero; the low 32 bits are kept, so
    // values outside 16.16 wrap. Values that no 64-bit integer holds give 0.
    double scaled = value * 65536.0 + 0.5;
    // Written as a negated range test so that NaN, which fails both comparisons, also gives 0. The
    // bounds lie just inside the 64-bit range, as casting a larger double would be undefined.
    if (!(scaled > -9.2e18 && scaled < 9.2e18)) return 0;
    // For 1.5, scaled is 98304.5 and whole becomes 98304.
    long long whole = static_cast<long long>(scaled);
    // Masking in an unsigned type keeps the wrap well defined: 32768.0 gives 0x80000000, which
    // reads back as -32768.0.
    return static_cast<ASFixed>(static_cast<uint32_t>(static_cast<unsigned long long>(whole) & 0xFFFFFFFFu));
}
