/*
 * Checks the object handle against the in-memory back end: how handles keep a back end alive, how
 * values are fetched by key and by path, how objects are dumped as text, and how the two kinds of
 * equality differ. The larger cases make a fresh memory document, parse PDF syntax into it or put
 * entries by hand, and then compare results, or the code and exact text of the exception. The
 * lifetime case instead uses a counting back end without a document, so that the release of the
 * last handle can be observed.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB_TestUtil.h"

namespace {

// Collects the dump in a string so that a case can compare the whole text at once.
std::string DumpOf(const GLOB_Object& o) {
    std::ostringstream os;
    o.Dump(os);
    return os.str();
}

// A memory back end that counts the handle notifications it receives and
// tells when it is deleted.
class CountingImpl : public GLOB_Memory_Impl {
public:
    // The flag is borrowed and must outlive the back end, because the destructor writes through
    // it. A null pointer switches the report off.
    explicit CountingImpl(bool* deleted) : m_deleted(deleted) {}
    ~CountingImpl() override {
        if (m_deleted) *m_deleted = true;
    }
    // The counter only observes: the call still goes on to the base class, so its own handling of
    // handles stays in force.
    void AttachObject(const GLOB_Object& h) override {
        ++attaches;
        GLOB_Memory_Impl::AttachObject(h);
    }
    void DetachObject(const GLOB_Object& h) override {
        ++detaches;
        GLOB_Memory_Impl::DetachObject(h);
    }
    int attaches = 0;
    int detaches = 0;

private:
    bool* m_deleted;
};

}  // namespace

TEST(GLOB_Object, HandleLifetimeAndSelfAssignment) {
    bool deleted = false;
    // Made with new and not deleted here, because the release of its last handle destroys it. A
    // back end on the stack would be destroyed a second time at the end of the scope.
    auto* impl = new CountingImpl(&deleted);
    {
        GLOB_Object a = impl->NewInteger(5, false);
        EXPECT_EQ(impl->GetRefCount(), 1);
        // Taken as a baseline, so that the calls NewInteger may have caused do not count against
        // the assignment.
        int att = impl->attaches, det = impl->detaches;
        GLOB_Object& same = a;
        a = same;  // assigning a handle to itself makes no back-end call
        EXPECT_EQ(impl->attaches, att);
        EXPECT_EQ(impl->detaches, det);
        GLOB_Object b(a);
        EXPECT_EQ(impl->GetRefCount(), 2);
        // Overwriting b with a null handle gives up its hold: the count falls from 2 to 1, and a
        // still keeps the back end alive.
        b = GLOB_Object();
        EXPECT_EQ(impl->GetRefCount(), 1);
        EXPECT_FALSE(deleted);
    }
    // The last handle of a back end that no document holds deletes it.
    EXPECT_TRUE(deleted);
}

TEST(GLOB_Object, NullHandle) {
    GLOB_Object n;
    EXPECT_EQ(n.GetType(), GLOB_TypeNull);
    EXPECT_FALSE(n.IsComposite());
    EXPECT_EQ(DumpOf(n), "null");
    // A null handle answers with the factory's scratch document, which is a memory document, so
    // GetDoc has a result even here.
    EXPECT_EQ(n.GetDoc().GetImplTypeName(), "Memory");
    EXPECT_EQ(n.GetDoc().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    // On a null root a two-step path gives the default. On a dictionary root the like path
    // "/Missing/Deeper" throws, as the Paths case shows.
    EXPECT_EQ(n.GetInteger("/A/B", 7), 7);
    EXPECT_EQ(n.GetName("/Type", std::string("dflt")), "dflt");
    EXPECT_TRUE(n == GLOB_Object());
}

TEST(GLOB_Object, TypeNames) {
    // The position in this table is the type code, from 0 for Null to 10 for Reference, so the
    // order must follow the codes that TypeName takes.
    const char* names[] = {"Null", "Boolean", "Integer", "Real",  "Name",     "String",
                           "Array", "Dict",   "Stream",  "Mark",  "Reference"};
    for (int i = 0; i <= 10; ++i) {
        EXPECT_STREQ(GLOB_Object::TypeName(i), names[i]);
        EXPECT_EQ(GLIB_ToNarrow(GLOB_Object::TypeNameW(i)), names[i]);
    }
    EXPECT_EQ(GLOB_Object::TypeNameW(3), GLOB_Object::TypeNameW(3));
}

TEST(GLOB_Object, TypeAndSubtypeTests) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object d = doc.NewDict(2);
    d.PutName("Type", "XObject");
    d.PutName("Subtype", "Form");
    EXPECT_TRUE(d.IsType("XObject"));
    // One letter too few and one too many: a comparison that stopped at the shorter length would
    // wrongly accept one of these.
    EXPECT_FALSE(d.IsType("XObjec"));
    EXPECT_FALSE(d.IsType("XObjects"));
    EXPECT_TRUE(d.IsSubtype("Form"));
    EXPECT_TRUE(d.IsTypeAndSubtype("XObject", ""));
    EXPECT_TRUE(d.IsTypeAndSubtype("XObject", "Form"));
    EXPECT_FALSE(d.IsTypeAndSubtype("XObject", "Image"));
    d.PutString("Type", "XObject");  // a string is not a name
    EXPECT_FALSE(d.IsType("XObject"));
    // A constant finds an entry written from a literal, and the reverse.
    d.PutInteger(GLOB_KeyLength(), 3);
    EXPECT_EQ(d.GetInteger(std::string("Length")), 3);
    EXPECT_TRUE(d.Known(GLOB_KeySubtype()));
}

TEST(GLOB_Object, TypedGettersByKey) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object d = doc.NewDict(4);
    // Width is whole in value but stored as a real, and Height has the same value as an integer,
    // so the checks below depend on the stored type and not on the number.
    d.PutReal("Width", 3.0);
    d.PutInteger("Height", 3);
    d.PutInteger("Type", 1);
    d.PutBoolean("B", true);
    d.PutString("S", "abc");
    d.PutName("N", "Pages");

    // Reading as real widens an integer, so Height gives 3.0. The reverse is refused below:
    // GetInteger throws on Width although 3.0 is whole.
    EXPECT_DOUBLE_EQ(d.GetReal(std::string("Height")), 3.0);
    EXPECT_DOUBLE_EQ(d.GetReal(std::string("Width")), 3.0);
    EXPECT_TRUE(d.GetBoolean(std::string("B")));
    EXPECT_EQ(d.GetString(std::string("S")), "abc");
    EXPECT_EQ(d.GetName(std::string("N")), "Pages");
    EXPECT_EQ(d.GetName(std::string("Missing"), std::string("Dflt")), "Dflt");
    EXPECT_EQ(d.GetInteger(std::string("Missing"), 9), 9);

    // For the typed getters a std::string selects the lookup by key and a literal selects the path
    // form, which is why the keys are held in variables.
    const std::string width = "Width", type = "Type", missing = "Nope", s = "S";
    // The form without a default says "a Integer" and the form with one says "an integer". The
    // code is the same, and a default does not excuse a wrong type.
    GLOB_EXPECT_THROW_MSG(d.GetInteger(width), 1151007, "Expecting Width to be a Integer, found a Real");
    GLOB_EXPECT_THROW_MSG(d.GetInteger(width, 0), 1151007, "Expecting Width to be an integer, found a Real");
    GLOB_EXPECT_THROW_MSG(d.GetName(type, std::string("x")), 1151007, "Expecting Type to be a name, found a Integer");
    GLOB_EXPECT_THROW_MSG(d.GetName(type), 1151007, "Expecting Type to be a Name, found a Integer");
    GLOB_EXPECT_THROW_MSG(d.GetReal(s), 1151007, "Expecting S to be a Number, found a String");
    GLOB_EXPECT_THROW_MSG(d.GetReal(s, 1.0), 1151007, "Expecting S to be a real, found a String");
    GLOB_EXPECT_THROW_MSG(d.GetBoolean(s), 1151007, "Expecting S to be a boolean, found a String");
    GLOB_EXPECT_THROW_MSG(d.GetString(width), 1151007, "Expecting Width to be a String, found a Real");
    GLOB_EXPECT_THROW_MSG(d.GetString(width, ""), 1151007, "Expecting Width to be a string, found a Real");
    // A missing key throws when no default is given, with a code of its own. With a default, as
    // with the 9 above, it is no error.
    GLOB_EXPECT_THROW_MSG(d.GetInteger(missing), 1151008, "Unable to find Nope");
    // Path forms hold the path text in their messages.
    GLOB_EXPECT_THROW_MSG(d.GetInteger("/Nope"), 1151008, "Unable to find /Nope");
    GLOB_EXPECT_THROW_MSG(d.GetInteger("/Width"), 1151007, "Expecting /Width to be a Integer, found a Real");
}


TEST(GLOB_Object, Paths) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // K has five elements, so 4 is its last valid index. Kids puts a dictionary inside an array,
    // so that name steps and index steps alternate.
    GLOB_Object root = doc.ParseObject(
        "<< /A << /C 1 >> /K [1 2 3 4 5] /Kids [ << /MediaBox [0 0 612 792] >> ] /Resources << /Font << /F1 /Helv >> >> >>");
    GLOB_Object out;
    EXPECT_TRUE(root.FindByPath("/Resources/Font/F1", &out));
    EXPECT_EQ(out.GetName(), "Helv");
    // The steps run left to right: Kids, its element 0, MediaBox, then index 2 of [0 0 612 792],
    // which is 612. Indexes start at 0.
    EXPECT_EQ(root.GetByPath("/Kids[0]/MediaBox[2]").GetInteger(), 612);
    EXPECT_EQ(root.GetInteger("/Kids[0]/MediaBox[3]"), 792);
    EXPECT_TRUE(root.KnownByPath("/A/C"));
    EXPECT_FALSE(root.FindByPath("/A/B", &out));  // A exists but has no B
    // An index past the end or below 0 is a plain miss that returns false, not an error. A bracket
    // holding something other than a number throws, as "/K[x]" does below.
    EXPECT_FALSE(root.FindByPath("/K[5]", &out));
    EXPECT_FALSE(root.FindByPath("/K[-1]", &out));
    EXPECT_TRUE(root.FindByPath("/K[4]", &out));
    EXPECT_EQ(out.GetInteger(), 5);
    // A plain key is no path.
    EXPECT_TRUE(root.FindByPath("A", &out));
    EXPECT_EQ(out.GetType(), GLOB_TypeDict);
    EXPECT_EQ(root.GetInteger("/Missing", 3), 3);
    // A missing step does not end the walk: the next name step meets a null parent.
    GLOB_EXPECT_THROW_MSG(root.GetInteger("/Missing/Deeper", 3), 1151003,
                          "CosObj at 'Missing' has type 'Null' expecting Dict or Stream");

    GLOB_EXPECT_THROW_MSG(root.FindByPath("/Q/B", &out), 1151003,
                          "CosObj at 'Q' has type 'Null' expecting Dict or Stream");
    GLOB_EXPECT_THROW_MSG(root.FindByPath("/K[x]", &out), 1151003, "Error parsing '/K[x]' near 'x'");
    GLOB_EXPECT_THROW_MSG(root.FindByPath("/A[0]", &out), 1151003, "CosObj at 'A' has type 'Dict' expecting Array");
    // The message names the last name step, K, while the type belongs to the element reached: K[1]
    // is the integer 2, which cannot take the step to X.
    GLOB_EXPECT_THROW_MSG(root.FindByPath("/K[1]/X", &out), 1151003,
                          "CosObj at 'K' has type 'Integer' expecting Dict or Stream");
    // A long path is cut to the 511 characters of the message buffer.
    std::string longPath = "/K[x]" + std::string(600, ' ');
    // The path has 605 characters, so the message cannot fit and must come out at exactly 511.
    try {
        root.FindByPath(longPath.c_str(), &out);
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1151003);
        EXPECT_EQ(e.GetDeveloperMessageNarrow().size(), 511u);
    }

    // PutByPath at index 7 of a three-element array extends it with nulls.
    GLOB_Object kids = doc.ParseObject("<< /Kids [1 2 3] >>");
    kids.PutByPath("/Kids[7]", doc.NewName("X"));
    // Index 7 becomes the last element, so the length is 8, and indexes 3 to 6 hold nulls.
    EXPECT_EQ(kids.Get("Kids").Length(), 8);
    EXPECT_EQ(kids.GetByPath("/Kids[5]").GetType(), GLOB_TypeNull);
    EXPECT_EQ(kids.GetName("/Kids[7]"), "X");
    kids.PutByPath("/New", doc.NewInteger(1));
    EXPECT_EQ(kids.GetInteger(std::string("New")), 1);
    // Removal closes the gap: the old element 1, the value 2, moves to index 0, and the length
    // goes from 8 to 7.
    kids.RemoveByPath("/Kids[0]");
    EXPECT_EQ(kids.GetInteger("/Kids[0]"), 2);
    kids.RemoveByPath("/Kids[99]");  // missing: nothing
    EXPECT_EQ(kids.Get("Kids").Length(), 7);
    kids.RemoveByPath("/New");
    EXPECT_FALSE(kids.Known("New"));
}

TEST(GLOB_Object, Dump) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // A dump loses information: names in arrays lack their slash, reals show six significant
    // digits, a string ends at its first zero byte, and a dictionary lists its keys without their
    // values.
    struct Case {
        const char* text;
        const char* dump;
    } cases[] = {
        {"/Pages", "Pages"},
        {"true", "true"},
        {"false", "false"},
        {"-17", "-17"},
        {"3.1415927", "3.14159"},
        {"2.0", "2"},
        {"(ab\\000cd)", "(ab)"},
        {"[ ]", "[ ]"},
        {"[1 /x (s) [2]]", "[ 1 x (s) [ 2 ] ]"},
        {"<< >>", "-dict- (0 keys)"},
        {"<< /Type /Catalog /Pages 3 >>", "-dict- (2 keys: /Type /Pages)"},
        {"null", "null"},
    };
    for (const auto& c : cases) EXPECT_EQ(DumpOf(doc.ParseObject(c.text)), c.dump) << c.text;
    EXPECT_EQ(DumpOf(doc.NewMark()), "{mark}");
}

TEST(GLOB_Object, DumpEndsOnCycles) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object direct = doc.NewArray(2);
    direct.PutAt(0, doc.NewInteger(1));
    direct.PutAt(1, direct);  // a direct array shared into itself
    EXPECT_EQ(DumpOf(direct), "[ 1 [...] ]");
    // An indirect element is dumped as its reference, not entered, so this cycle ends without the
    // "[...]" mark that the direct array needs.
    GLOB_Object indirect = doc.NewArray(1, true);
    indirect.PutAt(0, indirect);
    GLOB_ObjectID id = indirect.GetObjectID();
    EXPECT_EQ(DumpOf(indirect), "[ -ref:" + std::to_string(id.GetNumber()) + ",0- ]");
    direct.PutAt(1, doc.NewNull());  // break the cycles so the records can go
    indirect.PutAt(0, doc.NewNull());
}

TEST(GLOB_Object, ShallowAndDeepEquality) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    // Integers and reals compare with a tolerance: 1 equals 1.00001 but not 1.0001. The order of
    // dictionary keys does not matter, the length of an array does, and a name differs from a
    // string with the same letters.
    struct Case {
        const char* a;
        const char* b;
        bool deep;
    } cases[] = {
        {"1", "1.00001", true},   {"1", "1.0001", false},     {"2", "2.00001", true},
        {"/A", "/A", true},       {"/A", "(A)", false},       {"(ab)", "(ab)", true},
        {"[1 2]", "[1 2.0]", true}, {"[1 2]", "[1 2 3]", false},
        {"<< /A 1 /B 2 >>", "<< /B 2 /A 1 >>", true}, {"<< /A 1 >>", "<< /A 2 >>", false},
        {"true", "false", false}, {"null", "null", true},
    };
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    // Both lines expect the same result, since deep equality goes by content and not by the
    // document that holds it.
    for (const auto& c : cases) {
        EXPECT_EQ(GLOB_Object::IsEqual(doc.ParseObject(c.a), doc.ParseObject(c.b)), c.deep) << c.a << " " << c.b;
        EXPECT_EQ(GLOB_Object::IsEqual(doc.ParseObject(c.a), other.ParseObject(c.b)), c.deep) << c.a << " " << c.b;
    }
    // Shallow equality: direct containers are equal only when they are the same.
    GLOB_Object a = doc.ParseObject("[1 2]");
    GLOB_Object b = doc.ParseObject("[1 2]");
    EXPECT_FALSE(a == b);
    GLOB_Object a2 = a;
    EXPECT_TRUE(a == a2);
    EXPECT_TRUE(doc.NewInteger(2) == doc.NewReal(2.00001));
    EXPECT_FALSE(doc.NewInteger(2) == doc.NewReal(2.0001));
    EXPECT_FALSE(doc.NewInteger(2) == other.NewInteger(2));  // different back ends
    GLOB_Object i1 = doc.NewInteger(2, true);
    // An indirect integer is not equal to a direct one of the same value; a copy of its own handle
    // is.
    EXPECT_FALSE(i1 == doc.NewInteger(2));
    EXPECT_TRUE(i1 == GLOB_Object(i1));
}
