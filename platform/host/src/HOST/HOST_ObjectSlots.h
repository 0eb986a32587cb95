#pragma once
// The objects that one Cos document has handed out, each in a numbered slot
// that it keeps until the document closes: the slot number is the second
// word of the object's CosObj. An object handed out again gets its slot
// again: indirect objects by number and generation, direct objects by
// identity (the qpdf object itself, kept alive by its slot), the key names of
// enumerations by atom. A name's atom, once known, is kept beside its slot.
//
// The tables are built for documents with hundreds of thousands of objects:
// slots live in fixed chunks (never moved, so a slot's address stays valid
// while the document is open), indirect objects are found through a vector
// indexed by object number, direct objects through an open-addressing table
// keyed by address. Nothing is allocated per slot, and closing frees a few
// large blocks.
#include <map>
#include <memory>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include "HOST/HOST_Types.h"

class HOST_ObjectSlots {
public:
    struct Slot {
        QPDFObjectHandle object;
    };

    HOST_ObjectSlots();
    ~HOST_ObjectSlots();
    HOST_ObjectSlots(const HOST_ObjectSlots&) = delete;
    HOST_ObjectSlots& operator=(const HOST_ObjectSlots&) = delete;

    // The number of slots, slot 0 (the null object) included.
    ASUns32 Count() const { return m_count; }

    // The slot of a number, or nullptr for 0 and numbers never handed out.
    Slot* Find(ASUns32 index) {
        if (index == 0 || index >= m_count) return nullptr;
        return &m_chunks[index >> kChunkBits][index & kChunkMask];
    }

    // The slot of an object, added when the object has none yet; 0 for the
    // null object (direct) and for a handle without an object.
    ASUns32 SlotOf(const QPDFObjectHandle& object);

    // The slot of the name handed out as a key: one per atom. name is the
    // key with its leading slash.
    ASUns32 KeySlot(ASAtom atom, const std::string& name);

    // The atom kept for a direct name's slot (ASAtomNull when none is kept),
    // and keeping one.
    ASAtom NameOf(ASUns32 index) const { return index < m_names.size() ? m_names[index] : ASAtomNull; }
    void SetName(ASUns32 index, ASAtom atom);

private:
    // Memory for the large tables straight from the system, away from the
    // heap where qpdf keeps its many small objects: the tables grow by
    // doubling, and the blocks they left behind on the heap would scatter
    // those objects. Small tables come from the heap.
    template <class T>
    struct MappedAllocator {
        using value_type = T;
        MappedAllocator() = default;
        template <class U>
        MappedAllocator(const MappedAllocator<U>&) {}
        T* allocate(size_t n);
        void deallocate(T* p, size_t n);
        template <class U>
        bool operator==(const MappedAllocator<U>&) const { return true; }
    };

    // Chunks of 4096 slots (64 KB) come from the heap: a small document's
    // one chunk then costs no mapping of its own, and a large document's
    // chunks are never moved or freed before it closes.
    static constexpr ASUns32 kChunkBits = 12;
    static constexpr ASUns32 kChunkSize = 1u << kChunkBits;
    static constexpr ASUns32 kChunkMask = kChunkSize - 1;

    struct Numbered {
        ASUns32 slot = 0;  // 0: none yet
        int generation = 0;
    };
    // A direct object's entry: its slot (0: the entry is empty) and 32 bits
    // of its address, from which its place in the table is computed; the
    // slot's own object tells a true match from another address with the
    // same 32 bits. Eight bytes an entry: the table is written at random
    // places, so every page of it is touched.
    struct Direct {
        ASUns32 slot = 0;
        ASUns32 tag = 0;
    };

    ASUns32 Add(const QPDFObjectHandle& object);
    void AddChunk();
    ASUns32 IndirectSlot(const QPDFObjectHandle& object, QPDFObjGen og);
    ASUns32 DirectSlot(const QPDFObjectHandle& object, QPDFObject* p);
    static ASUns32 DirectTag(const QPDFObject* p);
    size_t DirectIndex(ASUns32 tag) const;
    void GrowDirect();

    std::vector<Slot*> m_chunks;  // each kChunkSize slots
    ASUns32 m_count = 0;
    // Indirect objects by object number; numbers too large for the vector
    // and second generations of a number in the map.
    std::vector<Numbered, MappedAllocator<Numbered>> m_byNumber;
    std::map<QPDFObjGen, ASUns32> m_otherIndirect;
    // Direct objects by address: a power of two in size, at most three
    // quarters full.
    std::vector<Direct, MappedAllocator<Direct>> m_direct;
    size_t m_directCount = 0;
    size_t m_directMask = 0;
    std::vector<ASUns32> m_keys;  // key names by atom
    std::vector<ASAtom> m_names;  // names' atoms by slot, as far as any is kept
};
