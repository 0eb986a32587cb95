/*
 * Declares the numbered entry points through which callers reach Cos documents and objects. A call
 * takes three things that share one name: a selector for the slot number, a function pointer type
 * for the slot's signature, and a static method of HOST_Cos with that signature. GetTable hands
 * out the table, and CosDoc and CosObj handles then pass from call to call: a document comes from
 * CosDocOpenWithParams or CosDocCreate, its objects are read or built, it may be saved, and
 * CosDocClose comes last.
 */
#pragma once
// The "Cos" table: Cos documents and their objects, over qpdf.
//
// Dictionary calls accept a stream and then work on its dictionary. A key
// put with the null object stays known (CosDictKnown, CosObjEnum) until it is
// removed or replaced. Numbers: CosFixedValue of a number whose magnitude does
// not fit 16.16 saturates at the largest or smallest fixed value;
// CosDoubleValue gives the number the document holds at full precision, and
// CosNewDouble stores a real as the shortest decimal text that reads back as
// the same double (NaN as 0, infinities as the largest finite magnitude).
#include "HOST/HOST_Table.h"

// Each number is a contract with callers that hold it as a constant, so renumbering an entry sends
// such callers to a different function. The numbering has gaps, for instance 0, 15, 28 and 53 to
// 103. Do not close them up or assume that every number below the count has a method here.
enum : ASUns32 {
    HOST_SEL_CosObjEqual = 1,
    HOST_SEL_CosObjGetType = 2,
    HOST_SEL_CosObjIsIndirect = 3,
    HOST_SEL_CosObjEnum = 4,
    HOST_SEL_CosObjGetDoc = 5,
    HOST_SEL_CosNewNull = 6,
    HOST_SEL_CosNewInteger = 7,
    HOST_SEL_CosNewFixed = 8,
    HOST_SEL_CosNewBoolean = 9,
    HOST_SEL_CosNewName = 10,
    HOST_SEL_CosNewString = 11,
    HOST_SEL_CosNewArray = 12,
    HOST_SEL_CosNewDict = 13,
    HOST_SEL_CosNewStream = 14,
    HOST_SEL_CosIntegerValue = 16,
    HOST_SEL_CosFixedValue = 17,
    HOST_SEL_CosBooleanValue = 18,
    HOST_SEL_CosNameValue = 19,
    HOST_SEL_CosStringValue = 20,
    HOST_SEL_CosDictGet = 21,
    HOST_SEL_CosDictPut = 22,
    HOST_SEL_CosDictRemove = 23,
    HOST_SEL_CosDictKnown = 24,
    HOST_SEL_CosArrayGet = 25,
    HOST_SEL_CosArrayPut = 26,
    HOST_SEL_CosArrayInsert = 27,
    HOST_SEL_CosArrayLength = 29,
    HOST_SEL_CosStreamLength = 30,
    HOST_SEL_CosStreamDict = 31,
    HOST_SEL_CosStreamOpenStm = 32,
    HOST_SEL_CosStreamPos = 33,
    HOST_SEL_CosDocGetRoot = 34,
    HOST_SEL_CosDocGetInfoDict = 35,
    HOST_SEL_CosDocOpenWithParams = 38,
    HOST_SEL_CosDocClose = 39,
    HOST_SEL_CosDocCreate = 40,
    HOST_SEL_CosDocSaveToFile = 41,
    HOST_SEL_CosObjGetID = 43,
    HOST_SEL_CosObjGetGeneration = 44,
    HOST_SEL_CosDocSaveWithParams = 46,
    HOST_SEL_CosArrayRemoveNth = 52,
    // Entries of the substitute beyond the 16.16 calls: numbers at full
    // precision.
    HOST_SEL_CosNewDouble = 104,
    HOST_SEL_CosDoubleValue = 105,
    // One more than the highest selector, 105, so an array indexed directly by selector needs 106
    // entries even though far fewer are named. Adding a selector above 105 means raising this too,
    // or the new index falls past the end.
    HOST_COS_COUNT = 106
};

constexpr ASUns32 HOST_COS_VERSION = 0x70000;

// Each pointer type has to match the static method of the same name exactly. Calling a function
// through a pointer of a different type is undefined behaviour in C++, and once a pointer has been
// cast to a generic type the compiler no longer checks it. Change a signature in both places
// together.
typedef ASBool (*HOST_PROC_CosObjEqual)(CosObj a, CosObj b);
typedef CosType (*HOST_PROC_CosObjGetType)(CosObj obj);
typedef ASBool (*HOST_PROC_CosObjIsIndirect)(CosObj obj);
typedef ASBool (*HOST_PROC_CosObjEnum)(CosObj obj, CosObjEnumProc proc, void* clientData);
typedef CosDoc (*HOST_PROC_CosObjGetDoc)(CosObj obj);
// Unlike the other CosNew calls, this one takes neither a document nor an indirect flag, so the
// null object is made without naming an owner.
typedef CosObj (*HOST_PROC_CosNewNull)();
typedef CosObj (*HOST_PROC_CosNewInteger)(CosDoc doc, ASBool indirect, ASInt32 value);
typedef CosObj (*HOST_PROC_CosNewFixed)(CosDoc doc, ASBool indirect, ASFixed value);
typedef CosObj (*HOST_PROC_CosNewBoolean)(CosDoc doc, ASBool indirect, ASBool value);
typedef CosObj (*HOST_PROC_CosNewName)(CosDoc doc, ASBool indirect, ASAtom name);
typedef CosObj (*HOST_PROC_CosNewString)(CosDoc doc, ASBool indirect, const char* bytes, ASInt32 count);
typedef CosObj (*HOST_PROC_CosNewArray)(CosDoc doc, ASBool indirect, ASInt32 size);
typedef CosObj (*HOST_PROC_CosNewDict)(CosDoc doc, ASBool indirect, ASInt32 size);
typedef CosObj (*HOST_PROC_CosNewStream)(CosDoc doc, ASBool indirect, ASStm source, ASInt32 start,
                                         ASBool sourceIsDecoded, CosObj attributes, CosObj encodeParams,
                                         ASInt32 length);
typedef ASInt32 (*HOST_PROC_CosIntegerValue)(CosObj obj);
typedef ASFixed (*HOST_PROC_CosFixedValue)(CosObj obj);
typedef ASBool (*HOST_PROC_CosBooleanValue)(CosObj obj);
typedef ASAtom (*HOST_PROC_CosNameValue)(CosObj obj);
typedef const char* (*HOST_PROC_CosStringValue)(CosObj obj, ASInt32* count);
typedef CosObj (*HOST_PROC_CosDictGet)(CosObj dict, ASAtom key);
typedef void (*HOST_PROC_CosDictPut)(CosObj dict, ASAtom key, CosObj value);
typedef void (*HOST_PROC_CosDictRemove)(CosObj dict, ASAtom key);
typedef ASBool (*HOST_PROC_CosDictKnown)(CosObj dict, ASAtom key);
typedef CosObj (*HOST_PROC_CosArrayGet)(CosObj array, ASInt32 index);
// Has the same shape as CosArrayInsert below, so swapping the two selectors still compiles and
// shows up only as wrong array contents. The same goes for the two save calls and for the calls
// that take one CosObj and return an ASInt32.
typedef void (*HOST_PROC_CosArrayPut)(CosObj array, ASInt32 index, CosObj value);
typedef void (*HOST_PROC_CosArrayInsert)(CosObj array, ASInt32 position, CosObj value);
typedef ASInt32 (*HOST_PROC_CosArrayLength)(CosObj array);
typedef ASInt32 (*HOST_PROC_CosStreamLength)(CosObj stream);
typedef CosObj (*HOST_PROC_CosStreamDict)(CosObj stream);
typedef ASStm (*HOST_PROC_CosStreamOpenStm)(CosObj stream, ASInt32 mode);
typedef ASInt32 (*HOST_PROC_CosStreamPos)(CosObj stream);
typedef CosObj (*HOST_PROC_CosDocGetRoot)(CosDoc doc);
typedef CosObj (*HOST_PROC_CosDocGetInfoDict)(CosDoc doc);
typedef CosDoc (*HOST_PROC_CosDocOpenWithParams)(const CosDocOpenParamsRec* params);
typedef void (*HOST_PROC_CosDocClose)(CosDoc doc);
typedef CosDoc (*HOST_PROC_CosDocCreate)(ASUns32 flags);
typedef void (*HOST_PROC_CosDocSaveToFile)(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params);
typedef ASInt32 (*HOST_PROC_CosObjGetID)(CosObj obj);
typedef ASUns16 (*HOST_PROC_CosObjGetGeneration)(CosObj obj);
typedef void (*HOST_PROC_CosDocSaveWithParams)(CosDoc doc, ASFile file, ASUns32 flags,
                                               const CosDocSaveParamsRec* params);
typedef void (*HOST_PROC_CosArrayRemoveNth)(CosObj array, ASInt32 index);
typedef CosObj (*HOST_PROC_CosNewDouble)(CosDoc doc, ASBool indirect, double value);
typedef double (*HOST_PROC_CosDoubleValue)(CosObj obj);

// Holds only static methods, which have no hidden this argument, so their addresses are ordinary
// function pointers that fit the types above. No instance is needed.
class HOST_Cos {
public:
    // Returns a const reference, so callers share the table without copying it and cannot alter it
    // through this result.
    static const HOST_Table& GetTable();

    static ASBool CosObjEqual(CosObj a, CosObj b);
    static CosType CosObjGetType(CosObj obj);
    static ASBool CosObjIsIndirect(CosObj obj);
    static ASBool CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData);
    static CosDoc CosObjGetDoc(CosObj obj);
    static CosObj CosNewNull();
    static CosObj CosNewInteger(CosDoc doc, ASBool indirect, ASInt32 value);
    // The value is already scaled by 65536: 1.5 is passed as 98304. Steps are 1/65536 wide, so 0.1
    // can only be approximated, the nearest being 6554/65536, about 0.100006. Use CosNewDouble
    // where that matters.
    static CosObj CosNewFixed(CosDoc doc, ASBool indirect, ASFixed value);
    static CosObj CosNewBoolean(CosDoc doc, ASBool indirect, ASBool value);
    static CosObj CosNewName(CosDoc doc, ASBool indirect, ASAtom name);
    static CosObj CosNewString(CosDoc doc, ASBool indirect, const char* bytes, ASInt32 count);
    static CosObj CosNewArray(CosDoc doc, ASBool indirect, ASInt32 size);
    static CosObj CosNewDict(CosDoc doc, ASBool indirect, ASInt32 size);
    static CosObj CosNewStream(CosDoc doc, ASBool indirect, ASStm source, ASInt32 start, ASBool sourceIsDecoded,
                               CosObj attributes, CosObj encodeParams, ASInt32 length);
    static ASInt32 CosIntegerValue(CosObj obj);
    // The 16.16 range ends just below 32768, so a number such as 40000 comes back as the largest
    // fixed value, which looks like a valid result. CosDoubleValue returns 40000 for the same
    // object.
    static ASFixed CosFixedValue(CosObj obj);
    static ASBool CosBooleanValue(CosObj obj);
    static ASAtom CosNameValue(CosObj obj);
    // PDF strings may contain zero bytes, so the length has to be taken from count; strlen could
    // stop early.
    static const char* CosStringValue(CosObj obj, ASInt32* count);
    static CosObj CosDictGet(CosObj dict, ASAtom key);
    static void CosDictPut(CosObj dict, ASAtom key, CosObj value);
    static void CosDictRemove(CosObj dict, ASAtom key);
    // PDF itself treats an entry whose value is null as absent, so the rule that such a key stays
    // known has to be kept deliberately here and in CosObjEnum. To make a key unknown, call
    // CosDictRemove rather than putting null.
    static ASBool CosDictKnown(CosObj dict, ASAtom key);
    static CosObj CosArrayGet(CosObj array, ASInt32 index);
    static void CosArrayPut(CosObj array, ASInt32 index, CosObj value);
    static void CosArrayInsert(CosObj array, ASInt32 position, CosObj value);
    static ASInt32 CosArrayLength(CosObj array);
    // The signed 32-bit result cannot express a length above 2147483647.
    static ASInt32 CosStreamLength(CosObj stream);
    static CosObj CosStreamDict(CosObj stream);
    static ASStm CosStreamOpenStm(CosObj stream, ASInt32 mode);
    static ASInt32 CosStreamPos(CosObj stream);
    static CosObj CosDocGetRoot(CosDoc doc);
    static CosObj CosDocGetInfoDict(CosDoc doc);
    static CosDoc CosDocOpenWithParams(const CosDocOpenParamsRec* params);
    static void CosDocClose(CosDoc doc);
    static CosDoc CosDocCreate(ASUns32 flags);
    static void CosDocSaveToFile(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params);
    static ASInt32 CosObjGetID(CosObj obj);
    static ASUns16 CosObjGetGeneration(CosObj obj);
    static void CosDocSaveWithParams(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params);
    static void CosArrayRemoveNth(CosObj array, ASInt32 index);
    // PDF number syntax has no form for NaN, infinity or exponents, so each double must become
    // plain decimal digits. 0.1 is stored as 0.1, not as a long expansion, and CosDoubleValue
    // reads back the same double.
    static CosObj CosNewDouble(CosDoc doc, ASBool indirect, double value);
    static double CosDoubleValue(CosObj obj);

    // For tests and the host's other parts: the number of Cos documents open.
    static size_t CountOpenDocs();
};
