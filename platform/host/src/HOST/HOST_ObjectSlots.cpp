#include "HOST/HOST_ObjectSlots.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include <sys/mman.h>

#include "HOST/HOST_Errors.h"

namespace {

// Object numbers up to this much beyond the slots in use are found through
// the vector; larger ones (sparse or damaged numbering) through the map, so
// one huge number never makes a huge vector.
constexpr size_t kNumberSlack = 65536;

}  // namespace

// Tables smaller than this come from the heap: mapping memory costs a
// system call and a fault per page, which for the tables of small documents
// (most of which never grow past a few pages) was the larger part of
// opening them.
constexpr size_t kMappedFrom = 256 * 1024;

template <class T>
T* HOST_ObjectSlots::MappedAllocator<T>::allocate(size_t n) {
    if (n * sizeof(T) < kMappedFrom) return static_cast<T*>(::operator new(n * sizeof(T)));
    void* p = ::mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    return static_cast<T*>(p);
}

template <class T>
void HOST_ObjectSlots::MappedAllocator<T>::deallocate(T* p, size_t n) {
    if (n * sizeof(T) < kMappedFrom)
        ::operator delete(p);
    else
        ::munmap(p, n * sizeof(T));
}

HOST_ObjectSlots::HOST_ObjectSlots() {
    AddChunk();
    new (&m_chunks[0][0]) Slot{};  // slot 0: the null object
    m_count = 1;
}

void HOST_ObjectSlots::AddChunk() {
    m_chunks.reserve(m_chunks.size() + 1);
    Slot* chunk = MappedAllocator<Slot>().allocate(kChunkSize);
    // The slots are constructed one by one as they are added; pages never
    // touched cost nothing.
    m_chunks.push_back(chunk);
}

HOST_ObjectSlots::~HOST_ObjectSlots() {
    for (ASUns32 i = 0; i < m_count; ++i) m_chunks[i >> kChunkBits][i & kChunkMask].~Slot();
    for (Slot* chunk : m_chunks) MappedAllocator<Slot>().deallocate(chunk, kChunkSize);
}

ASUns32 HOST_ObjectSlots::Add(const QPDFObjectHandle& object) {
    if (m_count == 0xFFFFFFFFu) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrNoMemory, "too many objects");
    if ((m_count >> kChunkBits) == m_chunks.size()) AddChunk();
    ASUns32 index = m_count;
    new (&m_chunks[index >> kChunkBits][index & kChunkMask]) Slot{object};
    ++m_count;
    return index;
}

ASUns32 HOST_ObjectSlots::SlotOf(const QPDFObjectHandle& object) {
    QPDFObjectHandle& h = const_cast<QPDFObjectHandle&>(object);  // qpdf's queries are not const
    QPDFObject* p = h.getObjectPtr();
    if (p == nullptr) return 0;
    QPDFObjGen og = h.getObjGen();
    if (og.getObj() != 0) return IndirectSlot(h, og);
    if (h.isNull()) return 0;
    return DirectSlot(h, p);
}

ASUns32 HOST_ObjectSlots::IndirectSlot(const QPDFObjectHandle& object, QPDFObjGen og) {
    size_t number = static_cast<size_t>(og.getObj());
    if (og.getObj() > 0 && number >= m_byNumber.size() && number <= m_count + kNumberSlack) {
        size_t size = std::max({number + 1, m_byNumber.size() * 2, size_t(256)});
        m_byNumber.resize(std::min<size_t>(size, m_count + kNumberSlack + 1));
    }
    if (og.getObj() > 0 && number < m_byNumber.size()) {
        Numbered& entry = m_byNumber[number];
        if (entry.slot == 0) {
            entry.slot = Add(object);
            entry.generation = og.getGen();
            return entry.slot;
        }
        if (entry.generation == og.getGen()) return entry.slot;
    }
    auto it = m_otherIndirect.find(og);
    if (it != m_otherIndirect.end()) return it->second;
    ASUns32 slot = Add(object);
    m_otherIndirect.emplace(og, slot);
    return slot;
}

ASUns32 HOST_ObjectSlots::DirectTag(const QPDFObject* p) {
    // Objects are at least 16-byte aligned: the low four bits say nothing.
    return static_cast<ASUns32>(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(p)) >> 4);
}

size_t HOST_ObjectSlots::DirectIndex(ASUns32 tag) const {
    // A multiplicative hash of the address. (An index that follows the
    // address keeps neighbours together but lets the runs of objects that
    // qpdf allocates side by side merge into long probe sequences once the
    // table fills up; form and annotation dictionaries, with their many
    // small direct entries, were slowed most.)
    return static_cast<size_t>((static_cast<std::uint64_t>(tag) * 0x9E3779B97F4A7C15ull) >> 32) & m_directMask;
}

void HOST_ObjectSlots::GrowDirect() {
    std::vector<Direct, MappedAllocator<Direct>> old;
    old.swap(m_direct);
    size_t size = old.empty() ? 256 : old.size() * 2;
    m_direct.assign(size, Direct{});
    m_directMask = size - 1;
    size_t mask = size - 1;
    for (const Direct& d : old) {
        if (!d.slot) continue;
        size_t i = DirectIndex(d.tag);
        while (m_direct[i].slot) i = (i + 1) & mask;
        m_direct[i] = d;
    }
}

ASUns32 HOST_ObjectSlots::DirectSlot(const QPDFObjectHandle& object, QPDFObject* p) {
    if ((m_directCount + 1) * 4 > m_direct.size() * 3) GrowDirect();
    size_t mask = m_direct.size() - 1;
    const ASUns32 tag = DirectTag(p);
    size_t i = DirectIndex(tag);
    while (m_direct[i].slot) {
        if (m_direct[i].tag == tag && Find(m_direct[i].slot)->object.getObjectPtr() == p) return m_direct[i].slot;
        i = (i + 1) & mask;
    }
    ASUns32 slot = Add(object);
    m_direct[i] = Direct{slot, tag};
    ++m_directCount;
    return slot;
}

ASUns32 HOST_ObjectSlots::KeySlot(ASAtom atom, const std::string& name) {
    if (atom >= m_keys.size()) m_keys.resize(std::max<size_t>(atom + 1, m_keys.size() * 2), 0);
    ASUns32& slot = m_keys[atom];
    if (slot == 0) {
        slot = Add(QPDFObjectHandle::newName(name));
        SetName(slot, atom);
    }
    return slot;
}

void HOST_ObjectSlots::SetName(ASUns32 index, ASAtom atom) {
    if (index == 0 || index >= m_count) return;
    if (index >= m_names.size()) m_names.resize(std::max<size_t>(size_t(index) + 1, m_names.size() * 2), ASAtomNull);
    m_names[index] = atom;
}
