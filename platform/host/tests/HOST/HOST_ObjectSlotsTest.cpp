/*
 * Tests the store that gives each PDF object a number, its slot, and finds the object again from
 * it. Direct objects are told apart by identity, indirect ones by number and generation, and key
 * names by their atom. Slot 0 stands for no object. A slot, once given, must stay the same however
 * many objects follow.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "HOST/HOST_ObjectSlots.h"
#include "HOST/HOST_QPDF.h"

namespace {

TEST(HOST_ObjectSlots, AnObjectKeepsItsSlotAndEqualValuesDoNotShareOne) {
    QPDF q;
    q.emptyPDF();
    HOST_ObjectSlots slots;
    // An uninitialized handle and a direct null both get slot 0, for which Find has nothing to
    // return.
    EXPECT_EQ(slots.SlotOf(QPDFObjectHandle()), 0u);
    EXPECT_EQ(slots.SlotOf(QPDFObjectHandle::newNull()), 0u);
    EXPECT_EQ(slots.Find(0), nullptr);

    QPDFObjectHandle array = QPDFObjectHandle::parse("[1 1 /Name (text)]");
    ASUns32 first = slots.SlotOf(array.getArrayItem(0));
    ASUns32 second = slots.SlotOf(array.getArrayItem(1));
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second) << "two direct objects with one value share a slot";
    EXPECT_EQ(slots.SlotOf(array.getArrayItem(0)), first);
    // The pointers are compared, not the values: Find has to return the very item, as its
    // neighbour is also a 1.
    EXPECT_EQ(slots.Find(first)->object.getObjectPtr(), array.getArrayItem(0).getObjectPtr());
    EXPECT_EQ(slots.Find(slots.Count()), nullptr);

    // Indirect objects by number and generation: two generations of one
    // number, and numbers far beyond the document's.
    QPDFObjectHandle a = q.getObject(7, 0), b = q.getObject(7, 1), far = q.getObject(2000000000, 0);
    // Each getObject call makes a new handle, so the repeated lookups below can only match through
    // number and generation.
    ASUns32 sa = slots.SlotOf(a), sb = slots.SlotOf(b), sf = slots.SlotOf(far);
    EXPECT_EQ(std::set<ASUns32>({sa, sb, sf, first, second}).size(), 5u);
    EXPECT_EQ(slots.SlotOf(q.getObject(7, 0)), sa);
    EXPECT_EQ(slots.SlotOf(q.getObject(7, 1)), sb);
    EXPECT_EQ(slots.SlotOf(q.getObject(2000000000, 0)), sf);
    EXPECT_EQ(slots.Find(sb)->object.getObjGen(), QPDFObjGen(7, 1));
}

TEST(HOST_ObjectSlots, ManyObjectsKeepDistinctStableSlots) {
    // Many chunks of slots, and enough objects to make the direct table
    // grow several times, past the size that is mapped from the system;
    // every object is asked for twice.
    QPDF q;
    q.emptyPDF();
    HOST_ObjectSlots slots;
    std::vector<QPDFObjectHandle> objects;
    // The vector keeps every object alive, so no address can be reused for a later object and be
    // taken for the earlier one.
    for (int i = 0; i < 140000; ++i) objects.push_back(QPDFObjectHandle::newInteger(i));
    for (int i = 0; i < 3000; ++i) objects.push_back(q.makeIndirectObject(QPDFObjectHandle::newInteger(i)));
    std::vector<ASUns32> first;
    for (auto& o : objects) first.push_back(slots.SlotOf(o));
    EXPECT_EQ(std::set<ASUns32>(first.begin(), first.end()).size(), objects.size());
    // The second pass runs after all growth is over; a slot lost or moved while a table was
    // enlarged shows up here.
    for (size_t i = 0; i < objects.size(); ++i) {
        ASSERT_EQ(slots.SlotOf(objects[i]), first[i]) << i;
        ASSERT_EQ(slots.Find(first[i])->object.getObjectPtr(), objects[i].getObjectPtr()) << i;
    }
}

TEST(HOST_ObjectSlots, KeyNamesHaveOneSlotPerAtomThatKnowsItsAtom) {
    HOST_ObjectSlots slots;
    // The caller supplies both the atom and the name with its slash; the two atoms lie far apart,
    // so their slots cannot depend on atoms coming in sequence.
    ASUns32 type = slots.KeySlot(3, "/Type"), size = slots.KeySlot(900, "/Size");
    EXPECT_NE(type, size);
    EXPECT_EQ(slots.KeySlot(3, "/Type"), type);
    EXPECT_EQ(slots.NameOf(type), 3);
    EXPECT_EQ(slots.NameOf(0), ASAtomNull);
    EXPECT_EQ(slots.Find(size)->object.getName(), "/Size");
}

}  // namespace
