#include <gtest/gtest.h>

#include <sstream>

#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB_TestUtil.h"

namespace {

std::string DumpOf(const GLOB_Object& o) {
    std::ostringstream os;
    o.Dump(os);
    return os.str();
}

// A memory back end that counts the handle notifications it receives and
// tells when it is deleted.
class CountingImpl : public GLOB_Memory_Impl {
public:
    explicit CountingImpl(bool* deleted) : m_deleted(deleted) {}
    ~CountingImpl() override {
        if (m_deleted) *m_deleted = true;
    }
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
    auto* impl = new CountingImpl(&deleted);
    {
        GLOB_Object a = impl->NewInteger(5, false);
        EXPECT_EQ(impl->GetRefCount(), 1);
        int att = impl->attaches, det = impl->detaches;
        GLOB_Object& same = a;
        a = same;  // assigning a handle to itself makes no back-end call
        EXPECT_EQ(impl->attaches, att);
        EXPECT_EQ(impl->detaches, det);
        GLOB_Object b(a);
        EXPECT_EQ(impl->GetRefCount(), 2);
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
    EXPECT_EQ(n.GetDoc().GetImplTypeName(), "Memory");
    EXPECT_EQ(n.GetDoc().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(n.GetInteger("/A/B", 7), 7);
    EXPECT_EQ(n.GetName("/Type", std::string("dflt")), "dflt");
    EXPECT_TRUE(n == GLOB_Object());
}

TEST(GLOB_Object, TypeNames) {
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
    d.PutReal("Width", 3.0);
    d.PutInteger("Height", 3);
    d.PutInteger("Type", 1);
    d.PutBoolean("B", true);
    d.PutString("S", "abc");
    d.PutName("N", "Pages");

    EXPECT_DOUBLE_EQ(d.GetReal(std::string("Height")), 3.0);
    EXPECT_DOUBLE_EQ(d.GetReal(std::string("Width")), 3.0);
    EXPECT_TRUE(d.GetBoolean(std::string("B")));
    EXPECT_EQ(d.GetString(std::string("S")), "abc");
    EXPECT_EQ(d.GetName(std::string("N")), "Pages");
    EXPECT_EQ(d.GetName(std::string("Missing"), std::string("Dflt")), "Dflt");
    EXPECT_EQ(d.GetInteger(std::string("Missing"), 9), 9);

    const std::string width = "Width", type = "Type", missing = "Nope", s = "S";
    GLOB_EXPECT_THROW_MSG(d.GetInteger(width), 1151007, "Expecting Width to be a Integer, found a Real");
    GLOB_EXPECT_THROW_MSG(d.GetInteger(width, 0), 1151007, "Expecting Width to be an integer, found a Real");
    GLOB_EXPECT_THROW_MSG(d.GetName(type, std::string("x")), 1151007, "Expecting Type to be a name, found a Integer");
    GLOB_EXPECT_THROW_MSG(d.GetName(type), 1151007, "Expecting Type to be a Name, found a Integer");
    GLOB_EXPECT_THROW_MSG(d.GetReal(s), 1151007, "Expecting S to be a Number, found a String");
    GLOB_EXPECT_THROW_MSG(d.GetReal(s, 1.0), 1151007, "Expecting S to be a real, found a String");
    GLOB_EXPECT_THROW_MSG(d.GetBoolean(s), 1151007, "Expecting S to be a boolean, found a String");
    GLOB_EXPECT_THROW_MSG(d.GetString(width), 1151007, "Expecting Width to be a String, found a Real");
    GLOB_EXPECT_THROW_MSG(d.GetString(width, ""), 1151007, "Expecting Width to be a string, found a Real");
    GLOB_EXPECT_THROW_MSG(d.GetInteger(missing), 1151008, "Unable to find Nope");
    // Path forms hold the path text in their messages.
    GLOB_EXPECT_THROW_MSG(d.GetInteger("/Nope"), 1151008, "Unable to find /Nope");
    GLOB_EXPECT_THROW_MSG(d.GetInteger("/Width"), 1151007, "Expecting /Width to be a Integer, found a Real");
}

