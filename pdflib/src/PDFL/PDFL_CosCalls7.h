#pragma once
// Call wrappers of the host's "Cos" table, one per selector that the
// system calls, in selector order. Each takes the host call's arguments and
// returns its result; a host error inside the call leaves it as an exception
// (see iPDFL_Call).
#include "HOST/HOST_Cos.h"

// The Cos object as the binding passes it: two words that identify an object
// within its Cos document.
using PDFL_CosObj = CosObj;

ASBool PDFL_CosObjEqual(CosObj a, CosObj b);
CosType PDFL_CosObjGetType(CosObj obj);
ASBool PDFL_CosObjIsIndirect(CosObj obj);
ASBool PDFL_CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData);
CosDoc PDFL_CosObjGetDoc(CosObj obj);
CosObj PDFL_CosNewNull();
CosObj PDFL_CosNewInteger(CosDoc doc, ASBool indirect, ASInt32 value);
CosObj PDFL_CosNewFixed(CosDoc doc, ASBool indirect, ASFixed value);
CosObj PDFL_CosNewBoolean(CosDoc doc, ASBool indirect, ASBool value);
CosObj PDFL_CosNewName(CosDoc doc, ASBool indirect, ASAtom name);
CosObj PDFL_CosNewString(CosDoc doc, ASBool indirect, const char* bytes, ASInt32 count);
CosObj PDFL_CosNewArray(CosDoc doc, ASBool indirect, ASInt32 size);
CosObj PDFL_CosNewDict(CosDoc doc, ASBool indirect, ASInt32 size);
CosObj PDFL_CosNewStream(CosDoc doc, ASBool indirect, ASStm source, ASInt32 start, ASBool sourceIsDecoded, CosObj attributes, CosObj encodeParams, ASInt32 length);
ASInt32 PDFL_CosIntegerValue(CosObj obj);
ASFixed PDFL_CosFixedValue(CosObj obj);
ASBool PDFL_CosBooleanValue(CosObj obj);
ASAtom PDFL_CosNameValue(CosObj obj);
const char* PDFL_CosStringValue(CosObj obj, ASInt32* count);
CosObj PDFL_CosDictGet(CosObj dict, ASAtom key);
void PDFL_CosDictPut(CosObj dict, ASAtom key, CosObj value);
void PDFL_CosDictRemove(CosObj dict, ASAtom key);
ASBool PDFL_CosDictKnown(CosObj dict, ASAtom key);
CosObj PDFL_CosArrayGet(CosObj array, ASInt32 index);
void PDFL_CosArrayPut(CosObj array, ASInt32 index, CosObj value);
void PDFL_CosArrayInsert(CosObj array, ASInt32 position, CosObj value);
ASInt32 PDFL_CosArrayLength(CosObj array);
ASInt32 PDFL_CosStreamLength(CosObj stream);
CosObj PDFL_CosStreamDict(CosObj stream);
ASStm PDFL_CosStreamOpenStm(CosObj stream, ASInt32 mode);
ASInt32 PDFL_CosStreamPos(CosObj stream);
CosObj PDFL_CosDocGetRoot(CosDoc doc);
CosObj PDFL_CosDocGetInfoDict(CosDoc doc);
CosDoc PDFL_CosDocOpenWithParams(const CosDocOpenParamsRec* params);
void PDFL_CosDocClose(CosDoc doc);
CosDoc PDFL_CosDocCreate(ASUns32 flags);
void PDFL_CosDocSaveToFile(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params);
ASInt32 PDFL_CosObjGetID(CosObj obj);
ASUns16 PDFL_CosObjGetGeneration(CosObj obj);
void PDFL_CosDocSaveWithParams(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params);
void PDFL_CosArrayRemoveNth(CosObj array, ASInt32 index);
// Numbers at full precision, beyond the 16.16 range of the fixed calls.
CosObj PDFL_CosNewDouble(CosDoc doc, ASBool indirect, double value);
double PDFL_CosDoubleValue(CosObj obj);
