/*
 * Checks the document kind that lives in memory: object numbering, dictionaries and arrays, type
 * tests in the getters, copying between documents, document info, refused file operations,
 * closing, record lifetime and stream dictionaries. Objects are reached through handles that share
 * one underlying object, so a change through one shows through the others. The lifetime test
 * relies on records being freed once no handle or container holds them, which it follows through
 * the record count.
 */
#include <gtest/gtest.h>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB_TestUtil.h"

namespace {
// The cast is unchecked, so pass only documents whose back end is a GLOB_Memory_Impl.
GLOB_Memory_Impl* MemOf(const GLOB_Doc& d) { return static_cast<GLOB_Memory_Impl*>(d.GetImpl()); }
}  // namespace

TEST(GLOB_Memory_Impl, NewDocumentAndNumbering) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    EXPECT_EQ(doc.GetImplType(), 11);
    EXPECT_EQ(doc.GetImplTypeName(), "Memory");
    EXPECT_TRUE(doc.IsOpen());
    EXPECT_EQ(doc.GetPermissions(), 0);
    EXPECT_EQ(doc.GetRoot().GetObjectID(), GLOB_ObjectID(2, 0));
    EXPECT_EQ(doc.GetInfoDict().GetObjectID(), GLOB_ObjectID(3, 0));
    EXPECT_EQ(doc.GetRoot().CountKeys(), 0);
    {
        // Root and info dictionary have taken 2 and 3, so the first new indirect object is 4. Its
        // handle dies with this block, yet the next object gets 5.
        GLOB_Object first = doc.NewInteger(1, true);
        EXPECT_EQ(first.GetObjectID(), GLOB_ObjectID(4, 0));
    }
    EXPECT_EQ(doc.NewDict(0, true).GetObjectID(), GLOB_ObjectID(5, 0));  // numbers are never reused
    EXPECT_EQ(doc.NewInteger(1).GetObjectID(), GLOB_ObjectID());         // direct
    EXPECT_TRUE(doc.HasFile());
    std::wstring path = iGLOB_SpecPath(doc.GetFileSpec());
    // The expected name is 18 characters long. A shorter path would make the unsigned subtraction
    // wrap, and substr would then throw.
    EXPECT_EQ(path.substr(path.size() - 18), L"MemoryDocument.pdf");
    EXPECT_FALSE(iGLOB_SpecExists(doc.GetFileSpec()));  // the name only names the document
}

TEST(GLOB_Memory_Impl, DictionaryOrder) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object d = doc.NewDict(2);
    d.PutInteger("A", 1);
    d.PutInteger("B", 2);
    // Writing an existing key replaces the value but keeps its place, so the insertion order is
    // still A, B.
    d.PutInteger("A", 3);
    GLOB_KeyList keys;
    d.GetKeys(keys, true);
    EXPECT_EQ(keys, (GLOB_KeyList{"A", "B"}));
    EXPECT_EQ(d.GetInteger(std::string("A")), 3);
    d.PutInteger("a", 0);
    d.PutInteger("AB", 0);
    // This byte is above 127: compared as signed characters it would sort first, as unsigned it
    // comes last.
    d.PutInteger(std::string("\xC0", 1), 0);
    d.GetKeys(keys, false);  // unsigned byte order, a key before its extensions
    EXPECT_EQ(keys, (GLOB_KeyList{"A", "AB", "B", "a", "\xC0"}));
    GLOB_KeyValueList kv;
    d.GetKeyValues(kv, true);
    EXPECT_EQ(kv.front().first, "A");
    GLOB_ObjectList values;
    doc.GetImpl()->GetValues(d, values);
    EXPECT_EQ(values.size(), 5u);
    d.Remove("A");
    // Removing a key that is not there does nothing.
    d.Remove("Missing");
    d.GetKeys(keys, true);
    EXPECT_EQ(keys.front(), "B");
    EXPECT_TRUE(d.Get("A").IsNullHandle());  // a missing key gives a null handle
    GLOB_Object out = doc.NewInteger(42);
    // Lookup reports a missing key by its result and leaves the output argument alone, unlike Get,
    // which returns a null handle.
    EXPECT_FALSE(d.Lookup("A", out));
    EXPECT_EQ(out.GetInteger(), 42);  // unchanged
}

TEST(GLOB_Memory_Impl, Arrays) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object a = doc.NewArray(0);
    // Writing past the end extends the array: the skipped places 0 to 2 are filled with null
    // objects and the length becomes 4.
    a.PutAt(3, doc.NewName("v"));
    ASSERT_EQ(a.Length(), 4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(a.GetAt(i).GetType(), GLOB_TypeNull);
    EXPECT_EQ(a.GetAt(3).GetName(), "v");
    GLOB_Object two = doc.ParseObject("[1 2]");
    // An insert position beyond the end appends, so [1 2] becomes [1 2 3]; the insert at 0 then
    // shifts everything up by one.
    two.Insert(10, doc.NewInteger(3));
    two.Insert(0, doc.NewInteger(0));
    EXPECT_TRUE(GLOB_Object::IsEqual(two, doc.ParseObject("[0 1 2 3]")));
    two.RemoveAt(1);
    two.RemoveAt(7);  // beyond the end: nothing
    EXPECT_TRUE(GLOB_Object::IsEqual(two, doc.ParseObject("[0 2 3]")));
    // Reading past the end or before the start gives a null handle, not a stray read.
    EXPECT_TRUE(two.GetAt(3).IsNullHandle());
    EXPECT_TRUE(two.GetAt(-1).IsNullHandle());
    // A negative index is an error when writing, whereas reading or removing is lenient about
    // places outside the array.
    GLOB_EXPECT_FATAL(two.PutAt(-1, doc.NewNull()), "Array index out of range: -1");
}

TEST(GLOB_Memory_Impl, SharingAndIndirectScalars) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object inner = doc.NewDict(0);
    GLOB_Object a1 = doc.NewArray(1);
    GLOB_Object a2 = doc.NewArray(1);
    a1.PutAt(0, inner);
    a2.PutAt(0, inner);
    // The change goes through the handle fetched from a1 and is read through a2, so containers
    // hold the object itself and not a copy.
    a1.GetAt(0).PutInteger("X", 1);
    EXPECT_EQ(a2.GetAt(0).GetInteger(std::string("X")), 1);  // one shared object
    GLOB_Object ir = doc.NewInteger(7, true);
    EXPECT_DOUBLE_EQ(ir.GetReal(), 7.0);
    EXPECT_EQ(ir.GetInteger(), 7);
    EXPECT_TRUE(doc.NewBoolean(true, true).GetBoolean());
    // A value narrowed to float on the way would come back as about 0.1000000015 and fail this
    // comparison.
    EXPECT_DOUBLE_EQ(doc.NewReal(0.1, true).GetReal(), 0.1);
    EXPECT_DOUBLE_EQ(doc.NewReal(0.1).GetReal(), 0.1);  // kept as given
}

TEST(GLOB_Memory_Impl, GettersTestTheType) {
    // Asking a value of the wrong type is reported, never read through a
    // stray pointer.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object i = doc.NewInteger(12345);
    GLOB_Object n = doc.NewName("N");
    // The number in the message is the type found, not the one wanted: 2 for the integer, 4 for
    // the name, 6 for the array.
    GLOB_EXPECT_FATAL(i.GetName(), "Unexpected object type: 2");
    GLOB_EXPECT_FATAL(i.GetString(), "Unexpected object type: 2");
    GLOB_EXPECT_FATAL(n.GetInteger(), "Unexpected object type: 4");
    GLOB_EXPECT_FATAL(n.GetBoolean(), "Unexpected object type: 4");
    // GetReal takes integers and reals, so its message speaks of a non-numeric type instead.
    GLOB_EXPECT_FATAL(n.GetReal(), "Unexpected non-numeric type: 4");
    GLOB_EXPECT_FATAL(i.Get("K"), "Unexpected object type: 2");
    GLOB_EXPECT_FATAL(i.Length(), "Unexpected object type: 2");
    GLOB_EXPECT_FATAL(n.GetStreamData(), "Unexpected object type: 4");
    GLOB_EXPECT_FATAL(doc.NewArray(0).CountKeys(), "Unexpected object type: 6");
}

TEST(GLOB_Memory_Impl, ForeignValuesAreCopiedIn) {
    // A value of another document put straight through the back end is
    // copied, not reinterpreted.
    GLOB_Doc a = GLOB_Memory_Impl::NewDoc();
    GLOB_Doc b = GLOB_Memory_Impl::NewDoc();
    GLOB_Object d = a.NewDict(1);
    d.PutByPath("/X", b.ParseObject("[1 (two)]"));
    // The array was parsed in b, but what d holds belongs to a, the document of the dictionary it
    // was put into.
    EXPECT_EQ(d.Get("X").GetImpl(), a.GetImpl());
    // The index in the path counts from 0, so [1] is the second element.
    EXPECT_EQ(d.GetString("/X[1]"), "two");
}

TEST(GLOB_Memory_Impl, InfoAndTrapped) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    doc.SetTrapped("");  // nothing to remove
    EXPECT_EQ(doc.GetInfoDict().CountKeys(), 0);
    doc.SetTrapped(GLOB_KeyTrue());
    EXPECT_EQ(doc.GetInfoDict().GetName(std::string("Trapped")), "True");
    // An empty string removes the entry instead of storing an empty name.
    doc.SetTrapped("");
    EXPECT_FALSE(doc.GetInfoDict().Known("Trapped"));
    doc.SetInfo("Title", "T");
    EXPECT_EQ(doc.GetInfoDict().GetString(std::string("Title")), "T");
}

TEST(GLOB_Memory_Impl, UnsupportedOperations) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_EXPECT_FATAL(doc.GetImpl()->Save(0, false), "Save() method is not supported for memory documents");
    GLOB_EXPECT_FATAL(doc.SaveAs(iGLOB_SpecFromPath(L"/tmp/x.pdf"), 0),
                      "SaveAs() method is not supported for memory documents");
    GLOB_EXPECT_FATAL(doc.SetDocSecurity("u", "o", 0, ""),
                      "SetDocSecurity() method is not supported for memory documents");
}

TEST(GLOB_Memory_Impl, CreateFlagsAndClose) {
    GLOB_Doc doc(new GLOB_Memory_Impl());
    // The header is the text up to the first line end, whether CR LF or LF, and the rest is left
    // out. With 0 as the second argument the document is read-only, with 2 it is not.
    doc.Create("%VornPrefs-1.0\r\nrest", 0);
    EXPECT_EQ(doc.GetHeader(), "%VornPrefs-1.0");
    EXPECT_TRUE(doc.IsReadOnly());
    EXPECT_TRUE(doc.IsSaved());
    // Create can run again on the same document and replaces the header and the read-only state.
    doc.Create("%PDF-1.4\n", 2);
    EXPECT_EQ(doc.GetHeader(), "%PDF-1.4");
    EXPECT_FALSE(doc.IsReadOnly());
    GLOB_Object keep = doc.NewDict(0, true);
    doc.Close();
    EXPECT_FALSE(doc.IsOpen());
    keep.PutInteger("A", 1);  // objects stay after Close
    EXPECT_EQ(keep.GetInteger(std::string("A")), 1);
}

TEST(GLOB_Memory_Impl, RecordsAreFreed) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Memory_Impl* mem = MemOf(doc);
    // The baseline is taken after creation, because the document already holds records of its own,
    // such as root and info.
    int base = mem->CountRecords();
    {
        GLOB_Object d = doc.ParseObject("<< /A [1 (x) << /B /N >>] /C 2 >>");
        EXPECT_GT(mem->CountRecords(), base);
        // Root now holds the dictionary, so its records outlive the handle d at the end of the
        // block.
        doc.GetRoot().PutKey("D", d);
    }
    EXPECT_GT(mem->CountRecords(), base);
    // Drops the last hold on the dictionary, which must free the nested array, string and inner
    // dictionary with it.
    doc.GetRoot().Remove("D");
    EXPECT_EQ(mem->CountRecords(), base);
    {
        // A deeply nested chain is freed without recursion.
        GLOB_Object outer = doc.NewArray(1);
        GLOB_Object cur = outer;
        for (int i = 0; i < 100000; ++i) {
            // Each array is held only by the one before it once cur moves on, so letting go of
            // outer releases all 100000 levels. Freeing them by nested calls could exhaust the
            // stack.
            GLOB_Object next = doc.NewArray(1);
            cur.PutAt(0, next);
            cur = next;
        }
    }
    EXPECT_EQ(mem->CountRecords(), base);
    // A cycle holds its records until the document goes (then they are freed
    // with it; the leak checker of the test run sees to that).
    GLOB_Object a = doc.NewArray(1);
    a.PutAt(0, a);
}

TEST(GLOB_Memory_Impl, StreamObjects) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // Length, F, FFilter and Filter describe data other than what is passed in, so NewStream must
    // not take them over: Length becomes 120 and the other three vanish. Unrelated keys such as
    // Keep stay.
    GLOB_Object given = doc.ParseObject("<< /Length 5 /F (file) /FFilter /FlateDecode /Filter /X /Keep 1 >>");
    GLOB_Object s = doc.NewStream(GLOB_StreamData(std::string(120, 'x')), given);
    // Streams are made indirect without being asked for.
    EXPECT_TRUE(s.IsIndirect());
    EXPECT_EQ(s.GetInteger(std::string("Length")), 120);
    EXPECT_FALSE(s.Known("F"));
    EXPECT_FALSE(s.Known("FFilter"));
    EXPECT_FALSE(s.Known("Filter"));
    EXPECT_EQ(s.GetInteger(std::string("Keep")), 1);
    EXPECT_EQ(doc.GetImpl()->GetStreamLength(s), 120);
    EXPECT_EQ(doc.GetImpl()->GetStreamPos(s), 0);
    // Key operations on a stream work on its dictionary, so both counts agree.
    EXPECT_EQ(s.GetStreamDict().CountKeys(), s.CountKeys());
    GLOB_KeyList keys;
    s.GetKeys(keys, false);
    EXPECT_EQ(keys, (GLOB_KeyList{"Keep", "Length"}));
}

// A stream's Filter and DecodeParms are those of its data, and only the
// entries the data has: no null stands in for an absent one.
TEST(GLOB_Memory_Impl, StreamFilterEntriesFollowTheData) {
    // Keys are listed in sorted order, as GetKeys(keys, false) returns them.
    struct Case {
        const char* filter;  // nullptr: no filter
        const char* parms;   // nullptr: no decode parameters
        GLOB_KeyList keys;
    };
    const Case cases[] = {
        {nullptr, nullptr, {"Length"}},
        {"/FlateDecode", nullptr, {"Filter", "Length"}},
        {"/FlateDecode", "<< /Predictor 12 /Columns 4 >>", {"DecodeParms", "Filter", "Length"}},
        {"[ /ASCIIHexDecode /FlateDecode ]", "[ null << /Predictor 12 >> ]", {"DecodeParms", "Filter", "Length"}},
    };
    for (const Case& c : cases) {
        GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
        GLOB_Object filter = c.filter ? doc.ParseObject(c.filter) : GLOB_Object();
        GLOB_Object parms = c.parms ? doc.ParseObject(c.parms) : GLOB_Object();
        // The dictionary passed in has null entries for both keys. They must disappear when the
        // data has no filter or parameters and be replaced when it has. The eight bytes are not
        // really encoded, which does not matter because nothing here decodes them.
        GLOB_Object s = doc.NewStream(GLOB_StreamData(std::string(8, 'x'), filter, parms),
                                      doc.ParseObject("<< /Filter null /DecodeParms null >>"));
        GLOB_KeyList keys;
        s.GetKeys(keys, false);
        EXPECT_EQ(keys, c.keys) << (c.filter ? c.filter : "no filter");
        if (c.filter) {
            EXPECT_TRUE(GLOB_Object::IsEqual(s.Get("Filter"), filter)) << c.filter;
        }
    }
}
