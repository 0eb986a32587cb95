/*
 * Exercises the host's Cos object layer on live documents: values, containers, identity of
 * handles, streams, and saving and reopening files. The fixture gives its tests an empty document,
 * and objects made in a document stop being usable once it is closed. Failing calls run inside
 * ErrorOf and are compared with an expected E(...) pair, so the tests pin down which error is
 * raised, not just that one is. EnumLog with LogEntry and Source with ReadSource serve as
 * callbacks: the host hands back the pointer it was given, and the test then inspects or controls
 * that state. The file tests at the end manage documents of their own.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_FileTables.h"
#include "HOST_TestErrors.h"
#include "HOST_TestFiles.h"

using host_test::A;
using host_test::E;
using host_test::ErrorOf;

namespace {

// Gives each test a fresh document, so slots and objects of one test cannot show up in another.
// Zero stands for no document, which is why TearDown checks it. A test that creates a further
// document has to close that one itself.
class HOST_CosTest : public ::testing::Test {
protected:
    void SetUp() override { m_doc = HOST_Cos::CosDocCreate(0); }
    void TearDown() override {
        if (m_doc) HOST_Cos::CosDocClose(m_doc);
    }
    CosDoc m_doc = 0;
};

TEST_F(HOST_CosTest, ObjectsOfEveryTypeKeepTheirValues) {
    CosObj i = HOST_Cos::CosNewInteger(m_doc, 0, -42);
    CosObj b = HOST_Cos::CosNewBoolean(m_doc, 0, 1);
    CosObj n = HOST_Cos::CosNewName(m_doc, 0, A("Some Name"));
    // A NUL in the middle and a byte above 0x7F show that strings are counted bytes, not C text.
    // That is why the length 4 is passed in, read back through count and used with memcmp.
    const char bytes[] = {'a', '\0', 'b', '\xff'};
    CosObj s = HOST_Cos::CosNewString(m_doc, 0, bytes, 4);
    // The second argument asks for an indirect object: a is made with 1 and has an ID above 0,
    // while d is made with 0 and is direct, yet still knows its document.
    CosObj a = HOST_Cos::CosNewArray(m_doc, 1, 4);
    CosObj d = HOST_Cos::CosNewDict(m_doc, 0, 4);
    EXPECT_EQ(HOST_Cos::CosObjGetType(HOST_Cos::CosNewNull()), CosNull);
    EXPECT_EQ(HOST_Cos::CosObjGetType(i), CosInteger);
    EXPECT_EQ(HOST_Cos::CosObjGetType(b), CosBoolean);
    EXPECT_EQ(HOST_Cos::CosObjGetType(n), CosName);
    EXPECT_EQ(HOST_Cos::CosObjGetType(s), CosString);
    EXPECT_EQ(HOST_Cos::CosObjGetType(a), CosArray);
    EXPECT_EQ(HOST_Cos::CosObjGetType(d), CosDict);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(i), -42);
    EXPECT_EQ(HOST_Cos::CosBooleanValue(b), 1);
    EXPECT_STREQ(HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(n)), "Some Name");
    ASInt32 count = 0;
    const char* got = HOST_Cos::CosStringValue(s, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::memcmp(got, bytes, 4), 0);
    for (int k = 0; k < 100; ++k) HOST_Cos::CosNewInteger(m_doc, 0, k);  // more objects: the bytes stay in place
    EXPECT_EQ(std::memcmp(got, bytes, 4), 0);
    EXPECT_TRUE(HOST_Cos::CosObjIsIndirect(a));
    EXPECT_FALSE(HOST_Cos::CosObjIsIndirect(d));
    EXPECT_GT(HOST_Cos::CosObjGetID(a), 0);
    EXPECT_EQ(HOST_Cos::CosObjGetDoc(d), m_doc);
    EXPECT_EQ(HOST_Cos::CosObjGetDoc(HOST_Cos::CosNewNull()), 0u);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosIntegerValue(n); }), E(1, 2));
}

TEST_F(HOST_CosTest, FixedValuesRoundAndSaturate) {
    struct Case {
        // The value is the stored number divided by 65536: 0x8000 is 0.5, 0x10000 is 1.0, 1 is the
        // smallest step above zero and 123456789 is about 1883.80. Both ends of the range are
        // included because a conversion could lose a unit there.
        ASFixed stored;
    } cases[] = {{0x8000}, {-0x8000}, {1}, {-1}, {0x10000}, {ASFixedMax}, {ASFixedMin}, {123456789}};
    for (const Case& c : cases) {
        CosObj f = HOST_Cos::CosNewFixed(m_doc, 0, c.stored);
        EXPECT_EQ(HOST_Cos::CosObjGetType(f), CosFixed);
        EXPECT_EQ(HOST_Cos::CosFixedValue(f), c.stored) << c.stored;
    }
    // Integers read as fixed, and magnitudes beyond 16.16 saturate instead of wrapping.
    EXPECT_EQ(HOST_Cos::CosFixedValue(HOST_Cos::CosNewInteger(m_doc, 0, 3)), 3 * 65536);
    // 40000 * 65536 is 2621440000, above the 32-bit maximum of 2147483647; a wrapped product would
    // come out negative.
    EXPECT_EQ(HOST_Cos::CosFixedValue(HOST_Cos::CosNewInteger(m_doc, 0, 40000)), ASFixedMax);
    EXPECT_EQ(HOST_Cos::CosFixedValue(HOST_Cos::CosNewInteger(m_doc, 0, -40000)), ASFixedMin);
    CosObj big = HOST_Cos::CosNewFixed(m_doc, 0, ASFixedMax);
    // The largest fixed value lies just below 32768, and reading it as an integer drops the
    // fraction rather than rounding up.
    EXPECT_EQ(HOST_Cos::CosIntegerValue(big), 32767);
}

// The double entries hold numbers at full precision, where the fixed ones
// clamp at ±32768 and round to 1/65536.
TEST_F(HOST_CosTest, DoubleValuesKeepFullPrecision) {
    // All but 0.0 would change if they passed through 16.16: 32768.0 is already out of its range,
    // -1e-7 is smaller than one step, and 0.1 would be rounded. The comparison below is therefore
    // exact, with no tolerance.
    const double cases[] = {100000.5, -40000.25, 32768.0, 0.1, 1.0 / 3.0, 1e15 + 0.5, 123456789.0123, -1e-7, 0.0};
    for (double v : cases) {
        CosObj d = HOST_Cos::CosNewDouble(m_doc, 0, v);
        // Doubles report the same type as fixed numbers, so the type does not tell a caller
        // whether CosFixedValue would clamp.
        EXPECT_EQ(HOST_Cos::CosObjGetType(d), CosFixed);
        EXPECT_EQ(HOST_Cos::CosDoubleValue(d), v) << v;
    }
    // Integers read as doubles exactly; the fixed entry still saturates.
    EXPECT_EQ(HOST_Cos::CosDoubleValue(HOST_Cos::CosNewInteger(m_doc, 0, 40000)), 40000.0);
    // The smallest 32-bit integer is spelled as a difference because 2147483648 does not fit an
    // int before the minus is applied.
    EXPECT_EQ(HOST_Cos::CosDoubleValue(HOST_Cos::CosNewInteger(m_doc, 0, -2147483647 - 1)), -2147483648.0);
    EXPECT_EQ(HOST_Cos::CosFixedValue(HOST_Cos::CosNewDouble(m_doc, 0, 100000.5)), ASFixedMax);
    EXPECT_EQ(HOST_Cos::CosDoubleValue(HOST_Cos::CosNewFixed(m_doc, 0, 0x18000)), 1.5);
    // NaN is stored as 0 and infinities as the largest finite magnitude, so the text stays a number.
    EXPECT_EQ(HOST_Cos::CosDoubleValue(HOST_Cos::CosNewDouble(m_doc, 0, std::nan(""))), 0.0);
    EXPECT_EQ(HOST_Cos::CosDoubleValue(HOST_Cos::CosNewDouble(m_doc, 0, HUGE_VAL)), DBL_MAX);
    EXPECT_EQ(HOST_Cos::CosDoubleValue(HOST_Cos::CosNewDouble(m_doc, 0, -HUGE_VAL)), -DBL_MAX);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosDoubleValue(HOST_Cos::CosNewName(m_doc, 0, A("N"))); }), E(1, 2));
}

TEST_F(HOST_CosTest, WordsStayTheSameForTheSameObject) {
    CosObj root = HOST_Cos::CosDocGetRoot(m_doc);
    ASSERT_EQ(HOST_Cos::CosObjGetType(root), CosDict);
    CosObj inner = HOST_Cos::CosNewDict(m_doc, 0, 0);
    HOST_Cos::CosDictPut(root, A("Inner"), inner);
    HOST_Cos::CosDictPut(inner, A("N"), HOST_Cos::CosNewInteger(m_doc, 0, 7));
    CosObj first = HOST_Cos::CosDictGet(root, A("Inner"));
    CosObj second = HOST_Cos::CosDictGet(root, A("Inner"));
    EXPECT_EQ(first, second);
    // The lookup gives back the very handle that was put, so the dictionary refers to the object
    // and takes no copy. The entry N, added after the put, is reachable through it for the same
    // reason.
    EXPECT_EQ(first, inner);
    EXPECT_EQ(HOST_Cos::CosDictGet(first, A("N")), HOST_Cos::CosDictGet(second, A("N")));
    EXPECT_TRUE(HOST_Cos::CosObjEqual(HOST_Cos::CosDocGetRoot(m_doc), root));
    EXPECT_FALSE(HOST_Cos::CosObjEqual(root, inner));
    // Changes through one handle show through the other.
    HOST_Cos::CosDictPut(second, A("M"), HOST_Cos::CosNewInteger(m_doc, 0, 8));
    EXPECT_TRUE(HOST_Cos::CosDictKnown(first, A("M")));
}

TEST_F(HOST_CosTest, DirectScalarsOfOneValueAreOneObjectOfTheDocument) {
    // A long run makes the same numbers and names again and again; each
    // value takes one object and slot of the document, however often it is
    // made and wherever it is put, and reads back in every place.
    struct Case {
        const char* what;
        // Makes a direct object for 0 and an indirect one for 1, so each case covers both rules:
        // direct ones are shared, indirect ones are not.
        std::function<CosObj(ASBool indirect)> make;
        std::function<bool(CosObj)> holds;
    } cases[] = {
        {"integer", [&](ASBool ind) { return HOST_Cos::CosNewInteger(m_doc, ind, 7); },
         [](CosObj o) { return HOST_Cos::CosIntegerValue(o) == 7; }},
        {"boolean", [&](ASBool ind) { return HOST_Cos::CosNewBoolean(m_doc, ind, 1); },
         [](CosObj o) { return HOST_Cos::CosBooleanValue(o) == 1; }},
        {"name", [&](ASBool ind) { return HOST_Cos::CosNewName(m_doc, ind, A("Cyan")); },
         [](CosObj o) { return HOST_Cos::CosNameValue(o) == A("Cyan"); }},
        {"fixed", [&](ASBool ind) { return HOST_Cos::CosNewFixed(m_doc, ind, 0x8000); },
         [](CosObj o) { return HOST_Cos::CosFixedValue(o) == 0x8000; }},
        {"double", [&](ASBool ind) { return HOST_Cos::CosNewDouble(m_doc, ind, 0.61); },
         [](CosObj o) { return HOST_Cos::CosDoubleValue(o) == 0.61; }},
    };
    for (const Case& c : cases) {
        CosObj array = HOST_Cos::CosNewArray(m_doc, 0, 0);
        CosObj dict = HOST_Cos::CosNewDict(m_doc, 0, 0);
        // Counted after the array and dictionary exist, so their own slots are not charged to the
        // scalar. From here, making the value 502 times may add at most one slot.
        const ASUns32 before = HOST_DocStore::GetCosDoc(m_doc).slots.Count();
        CosObj first = c.make(0);
        for (int k = 0; k < 500; ++k) {
            CosObj again = c.make(0);
            EXPECT_EQ(again, first) << c.what;
            // k equals the current length on each pass, so the inserts append.
            HOST_Cos::CosArrayInsert(array, k, again);
        }
        HOST_Cos::CosDictPut(dict, A("V"), c.make(0));
        EXPECT_LE(HOST_DocStore::GetCosDoc(m_doc).slots.Count(), before + 1) << c.what;
        EXPECT_TRUE(c.holds(HOST_Cos::CosArrayGet(array, 0))) << c.what;
        EXPECT_TRUE(c.holds(HOST_Cos::CosArrayGet(array, 499))) << c.what;
        EXPECT_TRUE(c.holds(HOST_Cos::CosDictGet(dict, A("V")))) << c.what;
        EXPECT_FALSE(HOST_Cos::CosObjIsIndirect(first)) << c.what;
        // Indirect objects stay objects of their own, with numbers of their own.
        CosObj a = c.make(1), b = c.make(1);
        EXPECT_NE(a, b) << c.what;
        EXPECT_NE(HOST_Cos::CosObjGetID(a), HOST_Cos::CosObjGetID(b)) << c.what;
        EXPECT_TRUE(c.holds(a) && c.holds(b)) << c.what;
    }
    // Many different values: each still reads back as made.
    std::vector<CosObj> made;
    for (ASInt32 v = 0; v < 20000; ++v) made.push_back(HOST_Cos::CosNewInteger(m_doc, 0, v));
    // Steps of 997 sample 21 values, from 0 to 19940. The last one made, 19999, falls outside the
    // steps and is checked on its own below.
    for (ASInt32 v = 0; v < 20000; v += 997) EXPECT_EQ(HOST_Cos::CosIntegerValue(made[static_cast<size_t>(v)]), v);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(made.back()), 19999);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosNewInteger(m_doc, 0, 19999)), 19999);
}

TEST_F(HOST_CosTest, NullValuedKeysStayKnownAndAbsentKeysGiveNull) {
    CosObj d = HOST_Cos::CosNewDict(m_doc, 1, 0);
    CosObj got = HOST_Cos::CosDictGet(d, A("Missing"));
    EXPECT_EQ(HOST_Cos::CosObjGetType(got), CosNull);
    EXPECT_FALSE(HOST_Cos::CosDictKnown(d, A("Missing")));
    // A null value and a missing key read the same through CosDictGet, so CosDictKnown is what
    // tells them apart.
    HOST_Cos::CosDictPut(d, A("Nothing"), HOST_Cos::CosNewNull());
    EXPECT_TRUE(HOST_Cos::CosDictKnown(d, A("Nothing")));
    EXPECT_EQ(HOST_Cos::CosObjGetType(HOST_Cos::CosDictGet(d, A("Nothing"))), CosNull);
    HOST_Cos::CosDictPut(d, A("Nothing"), HOST_Cos::CosNewInteger(m_doc, 0, 1));
    HOST_Cos::CosDictPut(d, A("Nothing"), HOST_Cos::CosNewNull());
    HOST_Cos::CosDictRemove(d, A("Nothing"));
    EXPECT_FALSE(HOST_Cos::CosDictKnown(d, A("Nothing")));
}

// Record and controls for LogEntry. throwAt is compared with the number of keys before the current
// one is logged, stopAt with the number after; the default -1 matches neither, since a count is
// not negative.
struct EnumLog {
    std::vector<std::string> keys;
    int throwAt = -1;
    int stopAt = -1;
};

// Enumeration callback; data must point to a live EnumLog. A key that is not a name is read as an
// integer and logged in decimal. Returning false asks the host to stop. Errors are not caught here
// and travel on into the enumeration.
ASBool LogEntry(CosObj key, CosObj value, void* data) {
    auto* log = static_cast<EnumLog*>(data);
    if (static_cast<int>(log->keys.size()) == log->throwAt) throw std::runtime_error("from the callback");
    log->keys.push_back(HOST_Cos::CosObjGetType(key) == CosName
                            ? HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(key))
                            : std::to_string(HOST_Cos::CosIntegerValue(key)));
    return static_cast<int>(log->keys.size()) != log->stopAt;
}

TEST_F(HOST_CosTest, EnumerationVisitsEveryEntryAndLetsCallbackExceptionsThrough) {
    CosObj d = HOST_Cos::CosNewDict(m_doc, 1, 0);
    EnumLog empty;
    EXPECT_TRUE(HOST_Cos::CosObjEnum(d, &LogEntry, &empty));
    EXPECT_TRUE(empty.keys.empty());
    for (const char* k : {"b", "a", "ab"}) HOST_Cos::CosDictPut(d, A(k), HOST_Cos::CosNewInteger(m_doc, 0, 1));
    HOST_Cos::CosDictPut(d, A("z"), HOST_Cos::CosNewNull());
    EnumLog all;
    EXPECT_TRUE(HOST_Cos::CosObjEnum(d, &LogEntry, &all));
    // The keys were put as b, a, ab, z but come out in name order, and z is visited although its
    // value is null.
    EXPECT_EQ(all.keys, (std::vector<std::string>{"a", "ab", "b", "z"}));

    EnumLog stopped;
    // The second call logs its key, finds the size equal to 2 and returns false; CosObjEnum passes
    // that on as its own result.
    stopped.stopAt = 2;
    EXPECT_FALSE(HOST_Cos::CosObjEnum(d, &LogEntry, &stopped));
    EXPECT_EQ(stopped.keys.size(), 2u);

    EnumLog throwing;
    // The first call logs a; the second finds one key logged and throws before adding its own.
    throwing.throwAt = 1;
    EXPECT_THROW(HOST_Cos::CosObjEnum(d, &LogEntry, &throwing), std::runtime_error);
    EXPECT_EQ(throwing.keys.size(), 1u);

    // A host error raised by the callback leaves as that host error.
    auto raising = [](CosObj, CosObj, void*) -> ASBool { HOST_Core::ASRaise(HOST_Errors::Error(3, 40)); };
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosObjEnum(d, raising, nullptr); }), E(3, 40));
}

// A name holding a NUL byte (written #00) cannot be an atom: atoms are texts,
// and cutting it would make /A#00B the key /A. The host refuses it where it
// would hand it out as an atom, instead of meeting another key.
TEST_F(HOST_CosTest, NamesHoldingANulByteAreRefusedNotCut) {
    CosObj d = HOST_Cos::CosNewDict(m_doc, 1, 2);
    // A is present first, so cutting the longer name at the NUL would land on this entry; the last
    // check expects its 1 unchanged.
    HOST_Cos::CosDictPut(d, A("A"), HOST_Cos::CosNewInteger(m_doc, 0, 1));
    // The entry goes in through the qpdf object behind the handle, because CosDictPut takes its
    // key as an atom. qpdf handles share their object, so replaceKey changes what d refers to.
    QPDFObjectHandle dict = HOST_DocStore::Resolve(d);
    // The length 4 covers slash, A, NUL and B. Built from the literal alone, the string would end
    // at the NUL.
    const std::string nul("/A\0B", 4);
    dict.replaceKey(nul, QPDFObjectHandle::newInteger(2));
    CosObj name = HOST_DocStore::Wrap(m_doc, QPDFObjectHandle::newName(nul));
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosNameValue(name); }), E(HOST_ErrSysCos, HOST_ErrCosBadObject));
    EnumLog log;
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosObjEnum(d, &LogEntry, &log); }), E(HOST_ErrSysCos, HOST_ErrCosBadObject));
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(d, A("A"))), 1);
}

TEST_F(HOST_CosTest, ArraysPutInsertAndRemove) {
    CosObj a = HOST_Cos::CosNewArray(m_doc, 0, 0);
    HOST_Cos::CosArrayPut(a, 0, HOST_Cos::CosNewInteger(m_doc, 0, 1));  // at the length: appends
    // The array grows from [1] to [0, 1] to [0, 1, null]; inserting at 2 works because 2 is the
    // length at that point. After the removal it is [1, null], so index 2 is one past the end.
    HOST_Cos::CosArrayInsert(a, 0, HOST_Cos::CosNewInteger(m_doc, 0, 0));
    HOST_Cos::CosArrayInsert(a, 2, HOST_Cos::CosNewNull());
    ASSERT_EQ(HOST_Cos::CosArrayLength(a), 3);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosArrayGet(a, 0)), 0);
    EXPECT_EQ(HOST_Cos::CosObjGetType(HOST_Cos::CosArrayGet(a, 2)), CosNull);
    HOST_Cos::CosArrayRemoveNth(a, 0);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosArrayGet(a, 0)), 1);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosArrayGet(a, 2); }), E(1, HOST_ErrCosBadIndex));
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosArrayGet(a, -1); }), E(1, HOST_ErrCosBadIndex));
}

TEST_F(HOST_CosTest, DirectCyclesAreRefusedAndObjectsOfOtherDocumentsToo) {
    CosObj d = HOST_Cos::CosNewDict(m_doc, 0, 0);
    CosObj a = HOST_Cos::CosNewArray(m_doc, 0, 0);
    // With a inside d, putting d into a would close a loop of direct objects. Direct objects are
    // written out in place, so such a loop has no finite text; the host refuses it at the put.
    HOST_Cos::CosDictPut(d, A("A"), a);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosArrayPut(a, 0, d); }), E(1, HOST_ErrCosBadObject));
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosDictPut(d, A("Self"), d); }), E(1, HOST_ErrCosBadObject));
    // Indirect objects may refer to themselves.
    CosObj ind = HOST_Cos::CosNewDict(m_doc, 1, 0);
    HOST_Cos::CosDictPut(ind, A("Self"), ind);

    CosDoc other = HOST_Cos::CosDocCreate(0);
    CosObj foreign = HOST_Cos::CosNewDict(other, 1, 0);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosDictPut(d, A("F"), foreign); }), E(1, HOST_ErrCosBadDoc));
    HOST_Cos::CosDictPut(d, A("I"), HOST_Cos::CosNewInteger(other, 0, 5));  // direct scalars are copied
    // Closing the other document before reading shows that d holds its own 5. The indirect foreign
    // object ends with its document, and its handle raises afterwards.
    HOST_Cos::CosDocClose(other);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(HOST_Cos::CosDictGet(d, A("I"))), 5);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosObjGetType(foreign); }), E(1, HOST_ErrCosBadObject));
}

// Object calls find their document through the one found last; calls that
// alternate between documents, and a closed document whose place in the
// table a new one took, must still find each object's own document or none.
TEST_F(HOST_CosTest, ObjectCallsFindTheirOwnDocumentAndNoneOnceItIsClosed) {
    CosDoc other = HOST_Cos::CosDocCreate(0);
    CosObj mine = HOST_Cos::CosNewInteger(m_doc, 0, 1);
    CosObj theirs = HOST_Cos::CosNewInteger(other, 0, 2);
    ASSERT_EQ(mine.b, theirs.b);  // the same slot in each document
    // The calls alternate strictly, also from one pass to the next, so the document found last is
    // the wrong one whenever the object changes.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(HOST_Cos::CosIntegerValue(mine), 1);
        EXPECT_EQ(HOST_Cos::CosIntegerValue(theirs), 2);
        EXPECT_EQ(HOST_Cos::CosObjGetDoc(mine), m_doc);
        EXPECT_EQ(HOST_Cos::CosObjGetDoc(theirs), other);
    }
    HOST_Cos::CosDocClose(other);  // the document found last
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosIntegerValue(theirs); }), E(1, HOST_ErrCosBadObject));
    CosDoc again = HOST_Cos::CosDocCreate(0);
    // If the new document got the closed one's handle, theirs, still held here, would read objects
    // of the new document.
    ASSERT_NE(again, other);
    CosObj fresh = HOST_Cos::CosNewInteger(again, 0, 3);
    EXPECT_EQ(fresh.b, theirs.b);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(fresh), 3);
    // Asked right after fresh was read, so the document found last is the new one, and the old
    // handle must not be answered from it.
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosIntegerValue(theirs); }), E(1, HOST_ErrCosBadObject));
    EXPECT_EQ(HOST_Cos::CosIntegerValue(mine), 1);
    EXPECT_EQ(HOST_Cos::CosIntegerValue(fresh), 3);
    HOST_Cos::CosDocClose(again);
    EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosIntegerValue(fresh); }), E(1, HOST_ErrCosBadObject));
    EXPECT_EQ(HOST_Cos::CosIntegerValue(mine), 1);
}

// State behind a stream opened with ASProcStmRdOpen; it has to stay alive until that stream is
// closed.
struct Source {
    std::string data;
    size_t pos = 0;
    int calls = 0;
    bool fail = false;
};

// Copies the smaller of the requested size and what remains, and returns 0 at the end of the data.
// The subtraction is unsigned and would wrap if pos lay beyond the data, so data must not be
// shortened while the stream is still read.
ASInt32 ReadSource(char* buffer, ASInt32 size, void* data) {
    auto* s = static_cast<Source*>(data);
    ++s->calls;
    if (s->fail) throw std::runtime_error("source failed");
    size_t n = std::min(static_cast<size_t>(size), s->data.size() - s->pos);
    std::memcpy(buffer, s->data.data() + s->pos, n);
    s->pos += n;
    return static_cast<ASInt32>(n);
}


// Raw and decoded reads and the raw length of streams stored with a filter
// the host decodes, with none, and with one it does not know (no decoded
// read: an error, never the raw bytes in its place). The bodies are larger
// than any single buffer step of the reads.
TEST_F(HOST_CosTest, StreamBytesAreReadRawOrDecodedAndTheRawLengthCounted) {
    std::string text;
    // A fixed pattern: i = 13 gives (91 + 1) % 26 = 14, the letter o. It is the same on each run
    // and regular enough for Flate to shrink it, which the size check relies on.
    for (int i = 0; i < 70000; ++i) text += static_cast<char>('a' + (i * 7 + i / 13) % 26);
    struct Case {
        const char* name;
        const char* filter;  // nullptr: none
        // With 1 the source delivers plain data and the host encodes it with the named filter;
        // with 0 the bytes are stored as they come, whatever the filter entry says.
        ASBool sourceIsDecoded;
        bool decodable;
    };
    const Case cases[] = {
        {"flate, encoded by the host", "FlateDecode", 1, true},
        {"no filter", nullptr, 0, true},
        {"unknown filter, stored as given", "VornUnknownDecode", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Source src;
        src.data = text;
        ASStm stm = HOST_AcroSupport::ASProcStmRdOpen(&ReadSource, &src);
        CosObj attrs = HOST_Cos::CosNewDict(m_doc, 0, 0);
        if (c.filter) HOST_Cos::CosDictPut(attrs, A("Filter"), HOST_Cos::CosNewName(m_doc, 0, A(c.filter)));
        CosObj s = HOST_Cos::CosNewStream(m_doc, 1, stm, -1, c.sourceIsDecoded, attrs, HOST_Cos::CosNewNull(), -1);
        HOST_AcroSupport::ASStmClose(stm);

        const std::string raw = HOST_ReadStm(HOST_Cos::CosStreamOpenStm(s, CosStreamUnfiltered));
        // The length counts stored bytes: fewer than the text for the Flate case, the same number
        // for the other two.
        EXPECT_EQ(HOST_Cos::CosStreamLength(s), static_cast<ASInt32>(raw.size()));
        if (c.sourceIsDecoded) {
            EXPECT_LT(raw.size(), text.size());
        } else {
            EXPECT_EQ(raw, text);
        }
        if (c.decodable) {
            EXPECT_EQ(HOST_ReadStm(HOST_Cos::CosStreamOpenStm(s, CosStreamDecoded)), text);
        } else {
            EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosStreamOpenStm(s, CosStreamDecoded); }),
                      E(HOST_ErrSysCos, HOST_ErrCosStreamData));
        }
    }
}

TEST_F(HOST_CosTest, NewStreamsTakeTheirDataDuringTheCall) {
    Source src;
    for (int i = 0; i < 20000; ++i) src.data += static_cast<char>('a' + i % 26);
    ASStm stm = HOST_AcroSupport::ASProcStmRdOpen(&ReadSource, &src);
    CosObj attrs = HOST_Cos::CosNewDict(m_doc, 0, 0);
    HOST_Cos::CosDictPut(attrs, A("Filter"), HOST_Cos::CosNewName(m_doc, 0, A("FlateDecode")));
    CosObj s = HOST_Cos::CosNewStream(m_doc, 1, stm, -1, 1, attrs, HOST_Cos::CosNewNull(), -1);
    HOST_AcroSupport::ASStmClose(stm);
    // The source stream is closed and its data gone, so the 20000 bytes read back below must have
    // been taken in by CosNewStream.
    src.data.clear();
    EXPECT_EQ(HOST_Cos::CosObjGetType(s), CosStream);
    EXPECT_EQ(HOST_ReadStm(HOST_Cos::CosStreamOpenStm(s, CosStreamDecoded)).size(), 20000u);
    std::string encoded = HOST_ReadStm(HOST_Cos::CosStreamOpenStm(s, CosStreamUnfiltered));
    EXPECT_LT(encoded.size(), 20000u);
    EXPECT_EQ(HOST_Cos::CosStreamLength(s), static_cast<ASInt32>(encoded.size()));
    // Dictionary calls work on the stream's dictionary.
    EXPECT_TRUE(HOST_Cos::CosDictKnown(s, A("Filter")));
    HOST_Cos::CosDictPut(s, A("Extra"), HOST_Cos::CosNewInteger(m_doc, 0, 1));
    EXPECT_TRUE(HOST_Cos::CosDictKnown(HOST_Cos::CosStreamDict(s), A("Extra")));

    // An exception of the source leaves CosNewStream unchanged.
    Source bad;
    bad.fail = true;
    ASStm badStm = HOST_AcroSupport::ASProcStmRdOpen(&ReadSource, &bad);
    EXPECT_THROW(HOST_Cos::CosNewStream(m_doc, 1, badStm, -1, 1, HOST_Cos::CosNewNull(), HOST_Cos::CosNewNull(), -1),
                 std::runtime_error);
    HOST_AcroSupport::ASStmClose(badStm);

    // A source that closes the document while the host reads it.
    CosDoc doomed = HOST_Cos::CosDocCreate(0);
    ASStm closing = HOST_AcroSupport::ASProcStmRdOpen(
        [](char*, ASInt32, void* data) -> ASInt32 {
            // Closes the document being worked on and then reports the end of the data, so the
            // host gets control back with a handle that is no longer valid. It has to notice this
            // and raise. The test does not close doomed again for the same reason.
            HOST_Cos::CosDocClose(*static_cast<CosDoc*>(data));
            return 0;
        },
        &doomed);
    EXPECT_THROW(HOST_Cos::CosNewStream(doomed, 1, closing, -1, 1, HOST_Cos::CosNewNull(), HOST_Cos::CosNewNull(), -1),
                 HOST_Exception);
    HOST_AcroSupport::ASStmClose(closing);
}

TEST(HOST_CosFiles, BareDocumentsKeepTheirHeaderAndNullKeysOnSaveAndReopen) {
    HOST_TestFolder folder;
    for (std::string header : {"%VornPrefs-1.0", "%VornTrapParams-1.0", "%A-1"}) {
        // Keeps the text up to and including the dash: %VornPrefs-1.0 gives %VornPrefs-, and saved
        // becomes %VornPrefs-1.3. The header lengths 14, 19 and 4 differ, so the file names below
        // do too.
        std::string prefix = header.substr(0, header.find('-') + 1);
        std::string saved = prefix + "1.3";
        std::string path = folder.File("doc" + std::to_string(header.size()));
        CosDoc doc = HOST_Cos::CosDocCreate(0);
        CosObj root = HOST_Cos::CosDocGetRoot(doc);
        CosObj prefs = HOST_Cos::CosNewDict(doc, 0, 0);
        HOST_Cos::CosDictPut(root, A("VORN_Preferences"), prefs);
        HOST_Cos::CosDictPut(prefs, A("Real"), HOST_Cos::CosNewFixed(doc, 0, 0x18000));
        // Parentheses and the backslash are special in PDF string syntax, and the NUL would end C
        // text after 10 bytes. sizeof text - 1 is 15: it counts the NUL inside and leaves out the
        // terminator.
        const char text[] = "(paren) \\ \0 end";
        HOST_Cos::CosDictPut(prefs, A("Text"), HOST_Cos::CosNewString(doc, 0, text, sizeof text - 1));
        HOST_Cos::CosDictPut(prefs, A("Empty"), HOST_Cos::CosNewNull());
        // Indirect and put in two places, so the file has to keep it as one object with two
        // references; after reopening, both lookups must give equal objects.
        CosObj shared = HOST_Cos::CosNewArray(doc, 1, 0);
        HOST_Cos::CosArrayPut(shared, 0, HOST_Cos::CosNewName(doc, 0, A("With Space")));
        HOST_Cos::CosDictPut(prefs, A("Shared"), shared);
        HOST_Cos::CosDictPut(root, A("AlsoShared"), shared);

        ASFile file = 0;
        ASPathName p = HOST_FileTables::NewPath(path);
        ASSERT_EQ(HOST_AcroSupport::ASFileSysOpenFile(0, p, 7, &file), 0);
        HOST_AcroSupport::ASFileSetEOF(file, 0);
        CosDocSaveParamsRec save{sizeof(CosDocSaveParamsRec), saved.c_str()};
        HOST_Cos::CosDocSaveToFile(doc, file, 11, &save);
        HOST_AcroSupport::ASFileClose(file);
        // Closed before reopening, so the values checked below have to come from the file.
        HOST_Cos::CosDocClose(doc);
        std::string bytes = HOST_ReadBytes(path);
        EXPECT_EQ(bytes.substr(0, saved.size() + 1), saved + "\n");

        // The open names only the prefix, so a header with version 1.3 matches it; the other
        // prefix tried further down is refused.
        CosDocOpenParamsRec open{sizeof(CosDocOpenParamsRec), 0, 0, p, prefix.c_str()};
        CosDoc again = HOST_Cos::CosDocOpenWithParams(&open);
        CosObj p2 = HOST_Cos::CosDictGet(HOST_Cos::CosDocGetRoot(again), A("VORN_Preferences"));
        EXPECT_EQ(HOST_Cos::CosFixedValue(HOST_Cos::CosDictGet(p2, A("Real"))), 0x18000);
        ASInt32 n = 0;
        const char* got = HOST_Cos::CosStringValue(HOST_Cos::CosDictGet(p2, A("Text")), &n);
        EXPECT_EQ(std::string(got, static_cast<size_t>(n)), std::string(text, sizeof text - 1));
        EXPECT_TRUE(HOST_Cos::CosDictKnown(p2, A("Empty")));
        CosObj s1 = HOST_Cos::CosDictGet(p2, A("Shared"));
        EXPECT_TRUE(HOST_Cos::CosObjEqual(s1, HOST_Cos::CosDictGet(HOST_Cos::CosDocGetRoot(again), A("AlsoShared"))));
        EXPECT_STREQ(HOST_Core::ASAtomGetString(HOST_Cos::CosNameValue(HOST_Cos::CosArrayGet(s1, 0))), "With Space");

        // Saving again without a file writes to the file it came from, with a new header.
        std::string header15 = prefix + "1.5";
        CosDocSaveParamsRec save2{sizeof(CosDocSaveParamsRec), header15.c_str()};
        HOST_Cos::CosDocSaveWithParams(again, 0, 11, &save2);
        HOST_Cos::CosDocClose(again);
        EXPECT_EQ(HOST_ReadBytes(path).substr(0, prefix.size() + 3), prefix + "1.5");

        CosDocOpenParamsRec wrong{sizeof(CosDocOpenParamsRec), 0, 0, p, "%Other-"};
        EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosDocOpenWithParams(&wrong); }), E(1, HOST_ErrCosBadHeader));
        HOST_AcroSupport::ASFileSysReleasePath(0, p);
    }
    // Each round opens two documents and has one open refused, and none may be left over. A
    // document leaked by an earlier test in the same process would show here too.
    EXPECT_EQ(HOST_Cos::CountOpenDocs(), 0u);
}

TEST(HOST_CosFiles, AFailedSaveLeavesTheTargetAsItWas) {
    HOST_TestFolder folder;
    std::string path = folder.File("keep.prefs");
    HOST_WriteBytes(path, "%VornPrefs-1.0\nold content\n");
    CosDoc doc = HOST_Cos::CosDocCreate(0);
    // A cycle of direct objects cannot be made, so a failure is made with a header
    // the writer refuses; then with a folder that cannot be written.
    ASPathName p = HOST_FileTables::NewPath(path);
    ASFile file = 0;
    ASSERT_EQ(HOST_AcroSupport::ASFileSysOpenFile(0, p, 7, &file), 0);
    // The file is cut to zero length through its handle, yet the checks below still expect the old
    // content. The cut must therefore not reach the disk by itself; only a successful save may
    // replace the content.
    HOST_AcroSupport::ASFileSetEOF(file, 0);
    CosDocSaveParamsRec bad{sizeof(CosDocSaveParamsRec), "no percent"};
    EXPECT_THROW(HOST_Cos::CosDocSaveToFile(doc, file, 11, &bad), HOST_Exception);
    EXPECT_EQ(HOST_ReadBytes(path), "%VornPrefs-1.0\nold content\n");

    ::chmod(folder.Path().c_str(), 0500);
    // Without write permission on the folder no file can be created or renamed in it, though
    // keep.prefs itself stays writable.
    CosDocSaveParamsRec good{sizeof(CosDocSaveParamsRec), "%VornPrefs-1.3"};
    if (::access(folder.Path().c_str(), W_OK) != 0) {  // not when running as root
        EXPECT_EQ(ErrorOf([&] { HOST_Cos::CosDocSaveToFile(doc, file, 11, &good); }),
                  E(1, HOST_ErrCosWriteFailed));
        EXPECT_EQ(HOST_ReadBytes(path), "%VornPrefs-1.0\nold content\n");
    }
    ::chmod(folder.Path().c_str(), 0700);
    // The handle that went through the failed saves must still work once the folder is writable
    // again.
    HOST_Cos::CosDocSaveToFile(doc, file, 11, &good);
    HOST_AcroSupport::ASFileClose(file);
    EXPECT_EQ(HOST_ReadBytes(path).substr(0, 15), "%VornPrefs-1.3\n");

    // Saving through a symbolic link replaces the file it names; the link stays.
    std::string link = folder.File("link.prefs");
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ASPathName lp = HOST_FileTables::NewPath(link);
    ASSERT_EQ(HOST_AcroSupport::ASFileSysOpenFile(0, lp, 7, &file), 0);
    CosDocSaveParamsRec other{sizeof(CosDocSaveParamsRec), "%VornPrefs-1.5"};
    HOST_Cos::CosDocSaveToFile(doc, file, 11, &other);
    HOST_AcroSupport::ASFileClose(file);
    struct stat st;
    // lstat looks at the link itself; stat would follow it and report the regular file even with
    // the link intact.
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(HOST_ReadBytes(path).substr(0, 15), "%VornPrefs-1.5\n");
    HOST_AcroSupport::ASFileSysReleasePath(0, lp);
    HOST_Cos::CosDocClose(doc);
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
}

}  // namespace
