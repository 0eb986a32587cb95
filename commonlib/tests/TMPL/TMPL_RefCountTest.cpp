/*
 * Exercises two ways of sharing an object by reference count: a handle that points to a shared
 * object, and a value class whose copies share one record until one of them is written. The handle
 * tests pass local counters into their objects and read them after each handle change, which shows
 * exactly when an object dies. The value tests compare record identity and counts before and after
 * a write. The last test covers records with virtual functions and the bare counted core.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "TMPL/TMPL_RefCountCore.h"
#include "TMPL/TMPL_RefCountPrivateBase.h"
#include "TMPL/TMPL_ReferenceCountPointer.h"

namespace {

// Reports its destruction through a reference, so the counter must outlive the handles; the tests
// declare it outside the inner block for that reason.
struct Base {
    explicit Base(int& destroyed) : m_destroyed(destroyed) {}
    virtual ~Base() { ++m_destroyed; }
    int& m_destroyed;
};
struct Derived : Base {
    Derived(int& destroyed, int& derivedDestroyed) : Base(destroyed), m_derivedDestroyed(derivedDestroyed) {}
    // The base destructor runs after this one, so the end of a Derived raises both counters.
    ~Derived() override { ++m_derivedDestroyed; }
    int& m_derivedDestroyed;
};

TEST(TMPL_ReferenceCountPointer, EmptyHandles) {
    TMPL_ReferenceCountPointer<int> a(nullptr);
    TMPL_ReferenceCountPointer<int> b(a);
    TMPL_ReferenceCountPointer<int> c;
    EXPECT_EQ(a.Get(), nullptr);
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a == c);
    // An empty handle has no count to read and reports 0.
    EXPECT_EQ(b.GetRefCount(), 0u);
    TMPL_ReferenceCountPointer<int> d(GLIB_NEW int(3));
    EXPECT_TRUE(a != d);
    d.Release();
    d.Release();  // the second release finds no block
    EXPECT_TRUE(d.IsNull());
}

TEST(TMPL_ReferenceCountPointer, SharingAssignmentAndVirtualDestruction) {
    int baseDestroyed = 0, derivedDestroyed = 0;
    {
        // Held as Base but created as Derived: derivedDestroyed reaches 1 only if destruction goes
        // through the virtual destructor.
        TMPL_ReferenceCountPointer<Base> p(GLIB_NEW Derived(baseDestroyed, derivedDestroyed));
        TMPL_ReferenceCountPointer<Base> q(p);
        EXPECT_EQ(p.GetRefCount(), 2u);
        EXPECT_TRUE(p == q);
        // Self-assignment must leave the count as it was, whatever order the share is taken and
        // given up in.
        q = q;
        EXPECT_EQ(q.GetRefCount(), 2u);
        TMPL_ReferenceCountPointer<Base> other(GLIB_NEW Base(baseDestroyed));
        q = other;  // q's share of p moves to other's object
        EXPECT_EQ(p.GetRefCount(), 1u);
        EXPECT_EQ(other.GetRefCount(), 2u);
        EXPECT_EQ(baseDestroyed, 0);
        // other leaves the plain Base to q alone and joins p on the Derived, so the reset of q
        // destroys the plain Base and the Derived ends with two holders.
        other = p;
        q.Reset();
        EXPECT_EQ(baseDestroyed, 1);  // the plain Base is gone
        EXPECT_EQ(p.GetRefCount(), 2u);
    }
    EXPECT_EQ(derivedDestroyed, 1);
    EXPECT_EQ(baseDestroyed, 2);
}

// An object made together with its count: shared and destroyed through the
// base like any other, and nothing leaks when its constructor throws.
struct Throws : Base {
    // The Base part is complete when the throw happens, so its destructor runs and is counted.
    explicit Throws(int& destroyed) : Base(destroyed) { throw 7; }
};

TEST(TMPL_ReferenceCountPointer, MadeTogetherWithItsCount) {
    int baseDestroyed = 0, derivedDestroyed = 0;
    {
        auto p = TMPL_ReferenceCountPointer<Base>::MakeTogether<Derived>(baseDestroyed, derivedDestroyed);
        TMPL_ReferenceCountPointer<Base> q(p);
        EXPECT_EQ(p.GetRefCount(), 2u);
        EXPECT_TRUE(p == q);
        // p gives up its share here, but q still holds the Derived, which lives until q is
        // assigned below.
        p.Reset(GLIB_NEW Base(baseDestroyed));  // a separately made object beside it
        EXPECT_EQ(q.GetRefCount(), 1u);
        EXPECT_EQ(derivedDestroyed, 0);
        q = p;
        EXPECT_EQ(derivedDestroyed, 1);
        EXPECT_EQ(baseDestroyed, 1);
    }
    EXPECT_EQ(baseDestroyed, 2);
    EXPECT_THROW(TMPL_ReferenceCountPointer<Base>::MakeTogether<Throws>(baseDestroyed), int);
    EXPECT_EQ(baseDestroyed, 3);  // only its base part, undone by the throw; the memory is freed
}

TEST(TMPL_ReferenceCountPointer, CountIsNotLimitedTo16Bits) {
    int destroyed = 0;
    TMPL_ReferenceCountPointer<Base> p(GLIB_NEW Base(destroyed));
    {
        // 70000 copies plus p make 70001; a 16-bit count would have wrapped to 70001 - 65536 =
        // 4465.
        std::vector<TMPL_ReferenceCountPointer<Base>> copies(70000, p);
        EXPECT_EQ(p.GetRefCount(), 70001u);
    }
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(p.GetRefCount(), 1u);
    p.Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(TMPL_ReferenceCountPointer, ContainerPayload) {
    TMPL_ReferenceCountPointer<std::map<int, std::string>> m(GLIB_NEW std::map<int, std::string>);
    (*m)[1] = "one";
    auto copy = m;
    EXPECT_EQ(copy->at(1), "one");
}

struct Fields {
    int a = 0;
    std::string text;
};

// A copy-on-write value class as modules build them.
class Value : public TMPL_RefCountPrivateBase<Fields> {
public:
    int GetA() const { return Read().a; }
    const std::string& GetText() const { return Read().text; }
    // Write() separates this value from other holders of its record before handing it out for
    // change; Read() leaves the sharing alone.
    void SetA(int a) { Write().a = a; }
    void SetText(const std::string& t) { Write().text = t; }
    void Clear() {
        // When shared, a fresh record saves copying fields that would be overwritten at once, and
        // the other holders keep theirs. A sole holder resets its record in place.
        if (GetRefCount() >= 2) {
            TakeNewRecord();
        } else {
            Write() = Fields();
        }
    }
    // The address serves only as an identity, to tell whether two moments or two values use the
    // same record.
    const void* RecordId() const { return GetRecord(); }
    void Unique() { MakeUnique(); }
};

TEST(TMPL_RefCountPrivateBase, CopyOnWrite) {
    Value v;
    v.SetA(1);
    v.SetText("x");
    EXPECT_EQ(v.GetRefCount(), 1);
    const void* before = v.RecordId();
    v.Unique();  // not shared: same record
    EXPECT_EQ(v.RecordId(), before);

    Value w(v);
    EXPECT_TRUE(w.SharesRecordWith(v));
    EXPECT_EQ(v.GetRefCount(), 2);
    // The first write to a shared record copies it whole, so w keeps the text "x" although only
    // the number changes.
    w.SetA(2);
    EXPECT_FALSE(w.SharesRecordWith(v));
    EXPECT_EQ(v.GetA(), 1);
    EXPECT_EQ(w.GetA(), 2);
    EXPECT_EQ(w.GetText(), "x");
    EXPECT_EQ(v.GetRefCount(), 1);
    EXPECT_EQ(w.GetRefCount(), 1);

    Value z;
    z = v;
    z = z;
    EXPECT_EQ(v.GetRefCount(), 2);
    z.Clear();  // shared: a new default record, v keeps its value
    EXPECT_EQ(z.GetA(), 0);
    EXPECT_EQ(z.GetText(), "");
    EXPECT_EQ(v.GetText(), "x");
    EXPECT_EQ(v.GetRefCount(), 1);
    // z has left the record, so v is its sole holder and takes the in-place branch of Clear.
    v.Clear();
    EXPECT_EQ(v.GetA(), 0);
}

struct Shape {
    Shape() = default;
    // Copy-on-write needs to copy the record when a shared one is written.
    Shape(const Shape&) = default;
    virtual ~Shape() { ++destroyed; }
    virtual int Sides() const { return sides; }
    int sides = 3;
    static int destroyed;
};
int Shape::destroyed = 0;

class ShapeValue : public TMPL_RefCountPrivateBase<Shape> {
public:
    void SetSides(int n) { Write().sides = n; }
    int Sides() const { return Read().Sides(); }
};

TEST(TMPL_RefCountCore, PolymorphicRecord) {
    // The counter is static and outlives a test run, so it is reset before counting.
    Shape::destroyed = 0;
    {
        ShapeValue a;
        ShapeValue b(a);
        // This write gives b a record of its own, so two records exist and two destructions follow
        // when the block ends.
        b.SetSides(4);
        EXPECT_EQ(a.Sides(), 3);
        EXPECT_EQ(b.Sides(), 4);
    }
    EXPECT_EQ(Shape::destroyed, 2);

    TMPL_RefCountCore<Shape> core;
    // A bare core starts at 0, so a holder has to add itself; ReleaseRef returns the number of
    // holders left.
    core.AddRef();
    TMPL_RefCountCore<Shape> copy(core);  // a copy starts unshared
    EXPECT_EQ(copy.GetRefCount(), 0);
    EXPECT_EQ(core.ReleaseRef(), 0);
}

}  // namespace
