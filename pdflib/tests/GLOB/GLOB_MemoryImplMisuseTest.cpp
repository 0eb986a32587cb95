/*
 * Crosses a list of object makers with a list of operations and checks how each pair ends. An
 * operation must succeed on the types it names and be refused with an exception on the others; for
 * indices outside an array, both endings are accepted. Each pair gets a new object, so one
 * operation's changes cannot affect the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB_TestUtil.h"

namespace {

// Runs an operation and tells whether it ended normally or with one of the
// system's exceptions; anything else (a crash, a stray read) fails the test
// under the sanitizers.
enum class Outcome { Done, Refused };
// Both exception types count as a refusal, since errors are reported through either. Any other
// exception passes through and fails the test.
Outcome RunOp(const std::function<void()>& op) {
    try {
        op();
        return Outcome::Done;
    } catch (const GLIB_Exception&) {
        return Outcome::Refused;
    } catch (const GLIB_FatalException&) {
        return Outcome::Refused;
    }
}

}  // namespace

// Every getter and setter of the memory back end asked of every object type,
// and array operations at indices outside the array, end in a value or a
// reported error, never in a read through a pointer of another type.
TEST(GLOB_Memory_Impl, EveryOperationOnEveryTypeIsChecked) {
    GLOB_TraceCapture quiet;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_StreamData data(std::string("abc"));
    // Holds a maker rather than an object, because operations such as RemoveAt and PutKey change
    // what they run on. The last two entries repeat integer and dictionary as indirect objects,
    // which must behave like the direct ones.
    struct Typed {
        int type;
        std::function<GLOB_Object()> make;
    } objects[] = {
        {GLOB_TypeNull, [&] { return doc.NewNull(); }},
        {GLOB_TypeBoolean, [&] { return doc.NewBoolean(true); }},
        {GLOB_TypeInteger, [&] { return doc.NewInteger(7); }},
        {GLOB_TypeReal, [&] { return doc.NewReal(1.5); }},
        {GLOB_TypeName, [&] { return doc.NewName("N"); }},
        {GLOB_TypeString, [&] { return doc.NewString("s"); }},
        {GLOB_TypeArray, [&] { return doc.ParseObject("[1 2]"); }},
        {GLOB_TypeDict, [&] { return doc.ParseObject("<< /K 1 >>"); }},
        {GLOB_TypeStream, [&] { return doc.NewStream(data, GLOB_Object()); }},
        {GLOB_TypeMark, [&] { return doc.NewMark(); }},
        {GLOB_TypeInteger, [&] { return doc.NewInteger(7, true); }},
        {GLOB_TypeDict, [&] { return doc.ParseObject("<< /K 1 >>", 1); }},
    };
    // The operations capture this by reference and put it into many objects, so it has to outlive
    // the table.
    GLOB_Object value = doc.NewInteger(1);
    // GetReal also accepts integers, and the key operations accept streams, working on the
    // stream's dictionary. Entries with an index in brackets leave validFor empty.
    struct Op {
        const char* name;
        std::vector<int> validFor;  // types on which it must succeed
        std::function<void(GLOB_Object&)> run;
    } ops[] = {
        {"GetBoolean", {GLOB_TypeBoolean}, [](GLOB_Object& o) { (void)o.GetBoolean(); }},
        {"GetInteger", {GLOB_TypeInteger}, [](GLOB_Object& o) { (void)o.GetInteger(); }},
        {"GetReal", {GLOB_TypeInteger, GLOB_TypeReal}, [](GLOB_Object& o) { (void)o.GetReal(); }},
        {"GetName", {GLOB_TypeName}, [](GLOB_Object& o) { (void)o.GetName(); }},
        {"GetString", {GLOB_TypeString}, [](GLOB_Object& o) { (void)o.GetString(); }},
        {"Get", {GLOB_TypeDict, GLOB_TypeStream}, [](GLOB_Object& o) { (void)o.Get("K"); }},
        {"Known", {GLOB_TypeDict, GLOB_TypeStream}, [](GLOB_Object& o) { (void)o.Known("K"); }},
        {"PutKey", {GLOB_TypeDict, GLOB_TypeStream}, [&](GLOB_Object& o) { o.PutKey("P", value); }},
        {"Remove", {GLOB_TypeDict, GLOB_TypeStream}, [](GLOB_Object& o) { o.Remove("K"); }},
        {"GetKeys", {GLOB_TypeDict, GLOB_TypeStream}, [](GLOB_Object& o) {
             GLOB_KeyList k;
             o.GetKeys(k);
         }},
        {"CountKeys", {GLOB_TypeDict, GLOB_TypeStream}, [](GLOB_Object& o) { (void)o.CountKeys(); }},
        {"GetAt", {GLOB_TypeArray}, [](GLOB_Object& o) { (void)o.GetAt(0); }},
        {"Length", {GLOB_TypeArray}, [](GLOB_Object& o) { (void)o.Length(); }},
        {"PutAt", {GLOB_TypeArray}, [&](GLOB_Object& o) { o.PutAt(0, value); }},
        {"Insert", {GLOB_TypeArray}, [&](GLOB_Object& o) { o.Insert(0, value); }},
        {"RemoveAt", {GLOB_TypeArray}, [](GLOB_Object& o) { o.RemoveAt(0); }},
        {"GetStreamData", {GLOB_TypeStream}, [](GLOB_Object& o) { (void)o.GetStreamData(); }},
        {"GetStreamDict", {GLOB_TypeStream}, [](GLOB_Object& o) { (void)o.GetStreamDict(); }},
        // Indices outside the array.
        {"GetAt(-1)", {}, [](GLOB_Object& o) { (void)o.GetAt(-1); }},
        {"RemoveAt(5)", {}, [](GLOB_Object& o) { o.RemoveAt(5); }},
        {"RemoveAt(-1)", {}, [](GLOB_Object& o) { o.RemoveAt(-1); }},
        {"Insert(-3)", {}, [&](GLOB_Object& o) { o.Insert(-3, value); }},
        {"PutAt(-1)", {}, [&](GLOB_Object& o) { o.PutAt(-1, value); }},
    };
    for (const Typed& t : objects) {
        for (const Op& op : ops) {
            GLOB_Object o = t.make();
            // Checks the maker itself; a wrong type here would make the expectations below
            // meaningless.
            ASSERT_EQ(o.GetType(), t.type);
            bool valid = false;
            // An empty list leaves valid false, so bracketed entries never demand success.
            for (int v : op.validFor) valid = valid || v == t.type;
            Outcome r = RunOp([&] { op.run(o); });
            if (valid) {
                EXPECT_EQ(r, Outcome::Done) << op.name << " on type " << t.type;
            } else if (std::string(op.name).find('(') == std::string::npos) {
                EXPECT_EQ(r, Outcome::Refused) << op.name << " on type " << t.type;
            }
        }
    }
}
