/*
 * Forwards object and document calls to the host's Cos table through PDFL_CALL. A CosObj travels
 * by value, so copying one copies the identifying words and not the object behind them. The
 * wrappers keep no state and check no type, index or document; a caller that does not know an
 * object's type has to ask PDFL_CosObjGetType before it picks one of the value calls.
 */
#include "PDFL/PDFL_CosCalls7.h"

#include "PDFL/iPDFL_Call.h"

ASBool PDFL_CosObjEqual(CosObj a, CosObj b) {
    // Leaves the comparison to the host instead of comparing the words of the two values here.
    return PDFL_CALL(s_cos, CosObjEqual, a, b);
}

CosType PDFL_CosObjGetType(CosObj obj) {
    return PDFL_CALL(s_cos, CosObjGetType, obj);
}

ASBool PDFL_CosObjIsIndirect(CosObj obj) {
    return PDFL_CALL(s_cos, CosObjIsIndirect, obj);
}

ASBool PDFL_CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData) {
    // clientData is passed on untouched for proc, so what it points to must live until this call
    // returns.
    return PDFL_CALL(s_cos, CosObjEnum, obj, proc, clientData);
}

CosDoc PDFL_CosObjGetDoc(CosObj obj) {
    return PDFL_CALL(s_cos, CosObjGetDoc, obj);
}

CosObj PDFL_CosNewNull() {
    // Unlike the other CosNew wrappers, it takes neither a document nor an indirect flag.
    return PDFL_CALL(s_cos, CosNewNull);
}

CosObj PDFL_CosNewInteger(CosDoc doc, ASBool indirect, ASInt32 value) {
    return PDFL_CALL(s_cos, CosNewInteger, doc, indirect, value);
}

CosObj PDFL_CosNewFixed(CosDoc doc, ASBool indirect, ASFixed value) {
    // The value is in 16.16 form, as PDFL_ASFloatToFixed makes it: 2.5 is passed as 163840.
    return PDFL_CALL(s_cos, CosNewFixed, doc, indirect, value);
}

CosObj PDFL_CosNewBoolean(CosDoc doc, ASBool indirect, ASBool value) {
    return PDFL_CALL(s_cos, CosNewBoolean, doc, indirect, value);
}

CosObj PDFL_CosNewName(CosDoc doc, ASBool indirect, ASAtom name) {
    return PDFL_CALL(s_cos, CosNewName, doc, indirect, name);
}

CosObj PDFL_CosNewString(CosDoc doc, ASBool indirect, const char* bytes, ASInt32 count) {
    // The length is given by count, not by a terminator, so the bytes may include zeros.
    return PDFL_CALL(s_cos, CosNewString, doc, indirect, bytes, count);
}

CosObj PDFL_CosNewArray(CosDoc doc, ASBool indirect, ASInt32 size) {
    return PDFL_CALL(s_cos, CosNewArray, doc, indirect, size);
}

CosObj PDFL_CosNewDict(CosDoc doc, ASBool indirect, ASInt32 size) {
    return PDFL_CALL(s_cos, CosNewDict, doc, indirect, size);
}

CosObj PDFL_CosNewStream(CosDoc doc, ASBool indirect, ASStm source, ASInt32 start, ASBool sourceIsDecoded, CosObj attributes, CosObj encodeParams, ASInt32 length) {
    // start and length are 32-bit, so a caller that holds a 64-bit length must make sure it is at
    // most 2147483647 before the call.
    return PDFL_CALL(s_cos, CosNewStream, doc, indirect, source, start, sourceIsDecoded, attributes, encodeParams, length);
}

ASInt32 PDFL_CosIntegerValue(CosObj obj) {
    return PDFL_CALL(s_cos, CosIntegerValue, obj);
}

ASFixed PDFL_CosFixedValue(CosObj obj) {
    // The result needs PDFL_ASFixedToFloat to become an ordinary number: 163840 stands for 2.5.
    return PDFL_CALL(s_cos, CosFixedValue, obj);
}

ASBool PDFL_CosBooleanValue(CosObj obj) {
    return PDFL_CALL(s_cos, CosBooleanValue, obj);
}

ASAtom PDFL_CosNameValue(CosObj obj) {
    return PDFL_CALL(s_cos, CosNameValue, obj);
}

const char* PDFL_CosStringValue(CosObj obj, ASInt32* count) {
    // No copy is made here; the caller gets the host's pointer and has to go by count, since a
    // string may hold zero bytes.
    return PDFL_CALL(s_cos, CosStringValue, obj, count);
}

CosObj PDFL_CosDictGet(CosObj dict, ASAtom key) {
    return PDFL_CALL(s_cos, CosDictGet, dict, key);
}

void PDFL_CosDictPut(CosObj dict, ASAtom key, CosObj value) {
    return PDFL_CALL(s_cos, CosDictPut, dict, key, value);
}

void PDFL_CosDictRemove(CosObj dict, ASAtom key) {
    return PDFL_CALL(s_cos, CosDictRemove, dict, key);
}

ASBool PDFL_CosDictKnown(CosObj dict, ASAtom key) {
    return PDFL_CALL(s_cos, CosDictKnown, dict, key);
}

CosObj PDFL_CosArrayGet(CosObj array, ASInt32 index) {
    // Indexes start at 0, so the last element is at PDFL_CosArrayLength minus 1.
    return PDFL_CALL(s_cos, CosArrayGet, array, index);
}

void PDFL_CosArrayPut(CosObj array, ASInt32 index, CosObj value) {
    return PDFL_CALL(s_cos, CosArrayPut, array, index, value);
}

void PDFL_CosArrayInsert(CosObj array, ASInt32 position, CosObj value) {
    // Moves later elements up, where PDFL_CosArrayPut replaces: inserting at 1 in an array of
    // three makes four, and the old element 1 is then at 2.
    return PDFL_CALL(s_cos, CosArrayInsert, array, position, value);
}

ASInt32 PDFL_CosArrayLength(CosObj array) {
    return PDFL_CALL(s_cos, CosArrayLength, array);
}

ASInt32 PDFL_CosStreamLength(CosObj stream) {
    return PDFL_CALL(s_cos, CosStreamLength, stream);
}

CosObj PDFL_CosStreamDict(CosObj stream) {
    return PDFL_CALL(s_cos, CosStreamDict, stream);
}

ASStm PDFL_CosStreamOpenStm(CosObj stream, ASInt32 mode) {
    // The caller has to close the returned stream with PDFL_ASStmClose.
    return PDFL_CALL(s_cos, CosStreamOpenStm, stream, mode);
}

ASInt32 PDFL_CosStreamPos(CosObj stream) {
    return PDFL_CALL(s_cos, CosStreamPos, stream);
}

CosObj PDFL_CosDocGetRoot(CosDoc doc) {
    return PDFL_CALL(s_cos, CosDocGetRoot, doc);
}

CosObj PDFL_CosDocGetInfoDict(CosDoc doc) {
    return PDFL_CALL(s_cos, CosDocGetInfoDict, doc);
}

CosDoc PDFL_CosDocOpenWithParams(const CosDocOpenParamsRec* params) {
    return PDFL_CALL(s_cos, CosDocOpenWithParams, params);
}

void PDFL_CosDocClose(CosDoc doc) {
    // A CosObj identifies an object only within its document, so values obtained from doc must not
    // be used after this.
    return PDFL_CALL(s_cos, CosDocClose, doc);
}

CosDoc PDFL_CosDocCreate(ASUns32 flags) {
    return PDFL_CALL(s_cos, CosDocCreate, flags);
}

void PDFL_CosDocSaveToFile(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params) {
    return PDFL_CALL(s_cos, CosDocSaveToFile, doc, file, flags, params);
}

ASInt32 PDFL_CosObjGetID(CosObj obj) {
    // Object numbers belong to indirect objects, so test with PDFL_CosObjIsIndirect first; number
    // and generation together name the object.
    return PDFL_CALL(s_cos, CosObjGetID, obj);
}

ASUns16 PDFL_CosObjGetGeneration(CosObj obj) {
    return PDFL_CALL(s_cos, CosObjGetGeneration, obj);
}

void PDFL_CosDocSaveWithParams(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params) {
    // Has the same parameter list as PDFL_CosDocSaveToFile but calls another table entry, so
    // mixing up the two would still compile.
    return PDFL_CALL(s_cos, CosDocSaveWithParams, doc, file, flags, params);
}

void PDFL_CosArrayRemoveNth(CosObj array, ASInt32 index) {
    // Later elements move down by one, so a loop that removes several should run from the last
    // index to the first.
    return PDFL_CALL(s_cos, CosArrayRemoveNth, array, index);
}

CosObj PDFL_CosNewDouble(CosDoc doc, ASBool indirect, double value) {
    // 40000.25 can be passed here, while the fixed form ends just below 32768.
    return PDFL_CALL(s_cos, CosNewDouble, doc, indirect, value);
}

double PDFL_CosDoubleValue(CosObj obj) {
    return PDFL_CALL(s_cos, CosDoubleValue, obj);
}
