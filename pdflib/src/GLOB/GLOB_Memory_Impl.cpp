/*
 * Holds PDF objects as small words that either contain a scalar directly or point to a
 * reference-counted record. A GLOB_Object handle carries these words; FromHandle unpacks them, the
 * operation works on the record, and ToHandle packs a result into a new handle. Values going into
 * an array or dictionary pass through ValueFor, which copies objects of other documents and takes
 * a count for the container. When a count falls to zero, FreeRecords unlinks the record and
 * releases what it held. Records are also chained in one list per document, so the destructor can
 * free those that cycles keep alive.
 */
#include "GLOB/GLOB_Memory_Impl.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_StreamData.h"

using MemObj = GLOB_Memory_Impl::MemObj;

// Entries stay in the order they were added, and each owns one count on the record behind its
// value, if there is one.
struct iGLOB_MemDictEntry {
    std::string key;
    MemObj value;
};

struct iGLOB_MemStream {
    GLOB_StreamData data;
    // Counted like a container's value: NewStream takes the count and FreeRecords drops it.
    MemObj dict;
};

// The shared record of a memory object that has one.
struct iGLOB_MemRecord {
    // Counts handles, containers and the document's own hold on root and info. A new record starts
    // at 0 until something retains it.
    int32_t refCount = 0;
    GLOB_ObjectID id;
    uint16_t type = 0;
    // Used for indirect scalars only, through the member that matches type; direct ones live in
    // the handle words.
    union {
        bool b;
        int32_t i;
        double r;
    } scalar{};
    // At most one of these four pointers is set, chosen by type. The record owns it, and deleting
    // the others as null does nothing.
    std::string* text = nullptr;
    std::vector<MemObj>* array = nullptr;
    std::vector<iGLOB_MemDictEntry>* dict = nullptr;
    iGLOB_MemStream* stream = nullptr;
    // The document's list of live records.
    iGLOB_MemRecord* prev = nullptr;
    iGLOB_MemRecord* next = nullptr;
};

namespace {

// The flag, not the type, tells whether value is a pointer: a direct integer keeps its number
// there, an indirect integer the address of its record.
inline bool HasRecord(const MemObj& o) { return (o.flags & GLOB_Memory_Impl::kFlagRecord) != 0; }

// Valid only when HasRecord is true; for a direct scalar the cast would turn its bits into an
// address.
inline iGLOB_MemRecord* Rec(const MemObj& o) {
    return reinterpret_cast<iGLOB_MemRecord*>(static_cast<uintptr_t>(o.value));
}

bool DictKeyLess(const std::string& a, const std::string& b) {
    // Unsigned byte order, a key before its longer extensions.
    size_t n = std::min(a.size(), b.size());
    // With an empty key n is 0, so memcmp is skipped and the lengths decide. For "AB" and "B" the
    // first byte settles it, although "AB" is longer.
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c < 0;
    return a.size() < b.size();
}

}  // namespace

GLOB_Memory_Impl::GLOB_Memory_Impl() : m_counter(1, 0), m_records(nullptr), m_recordCount(0) {
    // Root and info are made without the indirect argument and then numbered 2 and 3 by hand. The
    // indirect flag has to be set on m_root and m_info themselves, because ToHandle copies the
    // flags from there.
    NewRecord(GLOB_TypeDict, false, m_root)->dict = new std::vector<iGLOB_MemDictEntry>;
    Rec(m_root)->id = GLOB_ObjectID(2, 0);
    m_root.flags |= kFlagIndirect;
    // The document's own count. Without it, the first handle to the root that is detached would
    // bring the count to zero and free the dictionary.
    Rec(m_root)->refCount = 1;
    NewRecord(GLOB_TypeDict, false, m_info)->dict = new std::vector<iGLOB_MemDictEntry>;
    Rec(m_info)->id = GLOB_ObjectID(3, 0);
    m_info.flags |= kFlagIndirect;
    Rec(m_info)->refCount = 1;
    // NewRecord adds one before use, so the first indirect object made afterwards becomes number
    // 4.
    m_counter = GLOB_ObjectID(3, 0);
    m_open = true;
}

GLOB_Memory_Impl::~GLOB_Memory_Impl() {
    // Dropping the document's two counts lets FreeRecords take down in the normal way what only
    // root and info held, cycles excepted.
    ReleaseObj(m_root);
    ReleaseObj(m_info);
    // What is left is held only by other records (containers that refer to
    // each other in a cycle): no handle can reach it any more.
    while (m_records) {
        iGLOB_MemRecord* r = m_records;
        m_records = r->next;
        // Child counts are left alone here. Each remaining record is in this list and is deleted
        // in its turn, so following children could touch freed memory.
        delete r->text;
        delete r->array;
        delete r->dict;
        delete r->stream;
        delete r;
        --m_recordCount;
    }
}

GLOB_Doc GLOB_Memory_Impl::NewDoc() {
    GLOB_Doc doc(new GLOB_Memory_Impl());
    doc.Open(iGLOB_SpecFromPath(L".\\MemoryDocument.pdf"), 0, "");
    return doc;
}

// ---------------------------------------------------------------------------
// Records and counts.

MemObj GLOB_Memory_Impl::FromHandle(const GLOB_Object& obj) const {
    MemObj o;
    // Word 0 is the low half and word 1 the high half: 0x45678900 and 0x00000123 give the value
    // 0x0000012345678900.
    o.value = static_cast<uint64_t>(obj.GetWord(0)) | (static_cast<uint64_t>(obj.GetWord(1)) << 32);
    o.type = static_cast<uint16_t>(obj.GetWord(2) & 0xFFFF);
    // The flags sit above the type in word 2, so an indirect object with a record has 3 in the
    // upper 16 bits.
    o.flags = static_cast<uint16_t>(obj.GetWord(2) >> 16);
    return o;
}

// Must stay the exact inverse of FromHandle. The record is shared, not duplicated, so an edit
// through one handle shows through the others.
GLOB_Object GLOB_Memory_Impl::ToHandle(const MemObj& o) {
    return GLOB_Object(this, static_cast<uint32_t>(o.value & 0xFFFFFFFFu), static_cast<uint32_t>(o.value >> 32),
                       static_cast<uint32_t>(o.type) | (static_cast<uint32_t>(o.flags) << 16));
}

// Creates a record with count 0, links it at the head of the document's list and writes its words
// to out. The caller fills in the payload for the type, and the count is taken later by a handle
// or container.
iGLOB_MemRecord* GLOB_Memory_Impl::NewRecord(uint16_t type, bool indirect, MemObj& out) {
    iGLOB_MemRecord* r = new iGLOB_MemRecord;
    r->type = type;
    if (indirect) {
        // Numbers only rise here and are not reused after a record is freed.
        m_counter.SetNumber(m_counter.GetNumber() + 1);
        r->id = GLOB_ObjectID(m_counter.GetNumber(), 0);
    }
    r->next = m_records;
    if (m_records) m_records->prev = r;
    m_records = r;
    ++m_recordCount;
    out.value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(r));
    out.type = type;
    out.flags = static_cast<uint16_t>(kFlagRecord | (indirect ? kFlagIndirect : 0));
    return r;
}

iGLOB_MemRecord* GLOB_Memory_Impl::RecordOf(const MemObj& o) const { return HasRecord(o) ? Rec(o) : nullptr; }

// Direct scalars have no record, so taking or dropping a count does nothing for them and callers
// need not tell the two kinds apart.
void GLOB_Memory_Impl::Retain(const MemObj& o) {
    if (HasRecord(o)) ++Rec(o)->refCount;
}

void GLOB_Memory_Impl::ReleaseObj(const MemObj& o) {
    if (!HasRecord(o)) return;
    iGLOB_MemRecord* r = Rec(o);
    if (--r->refCount > 0) return;
    FreeRecords(r);
}

// Frees records whose count reached zero, and then the records that only they
// held, without recursion so that deep nesting cannot exhaust the stack.
void GLOB_Memory_Impl::FreeRecords(iGLOB_MemRecord* first) {
    std::vector<iGLOB_MemRecord*> pending{first};
    auto drop = [&pending](const MemObj& child) {
        if (!HasRecord(child)) return;
        iGLOB_MemRecord* c = Rec(child);
        // Queued only on the step to zero. An array holding the same record twice takes it from 2
        // to 1 to 0, so it is queued once and freed once.
        if (--c->refCount == 0) pending.push_back(c);
    };
    while (!pending.empty()) {
        iGLOB_MemRecord* r = pending.back();
        pending.pop_back();
        if (r->array)
            for (const MemObj& e : *r->array) drop(e);
        if (r->dict)
            for (const auto& e : *r->dict) drop(e.value);
        // The dictionary may also be held by a handle or another container, in which case it
        // survives the stream.
        if (r->stream) drop(r->stream->dict);
        // Unlink from the document's list.
        if (r->prev)
            r->prev->next = r->next;
        else
            m_records = r->next;
        if (r->next) r->next->prev = r->prev;
        --m_recordCount;
        delete r->text;
        delete r->array;
        delete r->dict;
        delete r->stream;
        delete r;
    }
}

// Turns a handle into the words a container stores, with one count already taken on the
// container's behalf; the caller must store the result or release it. A null handle gives empty
// words without a record. An object of this document is shared: a direct array put into two
// dictionaries is the same array in both.
MemObj GLOB_Memory_Impl::ValueFor(const GLOB_Object& value) {
    if (value.IsNullHandle()) return MemObj{};
    if (value.GetImpl() != this) {
        // A value of another document: its identity words mean nothing here.
        GLOB_Object copy = Copy(value, 1);
        MemObj o = FromHandle(copy);
        // The count must be taken before the local handle goes away, since that handle may be the
        // only holder of the new record.
        Retain(o);
        return o;
    }
    MemObj o = FromHandle(value);
    Retain(o);
    return o;
}

// Accepts a stream as well as a dictionary, so the Dict methods also work on a stream handle and
// reach its dictionary.
iGLOB_MemRecord* GLOB_Memory_Impl::DictRecord(const GLOB_Object& obj) {
    // Checked before the words are used, because in another document's handle they would not refer
    // to a record of this one.
    if (obj.GetImpl() != this) GLIB_FATAL("Unexpected object type: " << obj.GetType());
    MemObj o = FromHandle(obj);
    if (o.type == GLOB_TypeDict && HasRecord(o)) return Rec(o);
    if (o.type == GLOB_TypeStream && HasRecord(o)) return Rec(Rec(o)->stream->dict);
    GLIB_FATAL("Unexpected object type: " << o.type);
}

iGLOB_MemRecord* GLOB_Memory_Impl::ArrayRecord(const GLOB_Object& obj) { return TypedRecord(obj, GLOB_TypeArray); }

// Checks owner, type and record flag before the pointer is followed. Names, strings, arrays and
// streams are all reached through it.
iGLOB_MemRecord* GLOB_Memory_Impl::TypedRecord(const GLOB_Object& obj, int type) {
    if (obj.GetImpl() != this) GLIB_FATAL("Unexpected object type: " << obj.GetType());
    MemObj o = FromHandle(obj);
    if (o.type != type || !HasRecord(o)) GLIB_FATAL("Unexpected object type: " << o.type);
    return Rec(o);
}

// ---------------------------------------------------------------------------
// Handles.

void GLOB_Memory_Impl::AttachObject(const GLOB_Object& handle) { Retain(FromHandle(handle)); }
// Dropping the last count frees the record at once, along with whatever only it held.
void GLOB_Memory_Impl::DetachObject(const GLOB_Object& handle) { ReleaseObj(FromHandle(handle)); }

// ---------------------------------------------------------------------------
// Document.

void GLOB_Memory_Impl::Close() { m_open = false; }

// Sets the header and the state flags; records already made, root and info included, remain. The
// document becomes read-only unless the bit of value 2 is set in flags.
bool GLOB_Memory_Impl::Create(const std::string& header, int flags) {
    SetHeader(header);
    m_saved = true;
    m_open = true;
    m_readOnly = (flags & 2) == 0;
    return true;
}

void GLOB_Memory_Impl::Create(const GFIL_FileSpec& spec, const std::string& header, int flags) {
    Create(header, flags);
    m_fileSpec = spec;
}

// Flags and password are ignored and the object graph is left as it was; the spec is merely
// stored.
void GLOB_Memory_Impl::Open(const GFIL_FileSpec& spec, int, const std::string&) {
    m_open = true;
    m_fileSpec = spec;
}

void GLOB_Memory_Impl::Save(int, bool) { GLIB_FATAL("Save() method is not supported for memory documents"); }

void GLOB_Memory_Impl::SaveAs(const GFIL_FileSpec&, int) {
    GLIB_FATAL("SaveAs() method is not supported for memory documents");
}

void GLOB_Memory_Impl::SetDocSecurity(const std::string&, const std::string&, int, const std::string&) {
    GLIB_FATAL("SetDocSecurity() method is not supported for memory documents");
}

GLOB_Object GLOB_Memory_Impl::GetRoot() { return ToHandle(m_root); }
GLOB_Object GLOB_Memory_Impl::GetInfoDict() { return ToHandle(m_info); }

// The string handle is a temporary; the value outlives it because DictPut takes a count for the
// info dictionary.
void GLOB_Memory_Impl::SetInfo(const std::string& key, const std::string& text) {
    DictPut(ToHandle(m_info), key, NewString(text, false));
}

// Stores the text as a name, where SetInfo stores a string. Empty text takes the key out.
void GLOB_Memory_Impl::SetTrapped(const std::string& text) {
    GLOB_Object info = ToHandle(m_info);
    if (!text.empty())
        DictPut(info, GLOB_KeyTrapped(), NewName(text, false));
    else if (DictKnown(info, GLOB_KeyTrapped()))
        DictRemove(info, GLOB_KeyTrapped());
}

// ---------------------------------------------------------------------------
// New objects.

GLOB_Object GLOB_Memory_Impl::NewNull() { return ToHandle(MemObj{0, GLOB_TypeNull, 0}); }
GLOB_Object GLOB_Memory_Impl::NewMark() { return ToHandle(MemObj{0, GLOB_TypeMark, 0}); }

// A direct integer uses neither a record nor an object number. The cast through uint32_t keeps a
// negative value in the low half: -1 becomes 0x00000000FFFFFFFF, which GetInteger casts back to
// -1.
GLOB_Object GLOB_Memory_Impl::NewInteger(int32_t value, bool indirect) {
    if (!indirect) return ToHandle(MemObj{static_cast<uint32_t>(value), GLOB_TypeInteger, 0});
    MemObj o;
    NewRecord(GLOB_TypeInteger, true, o)->scalar.i = value;
    return ToHandle(o);
}

GLOB_Object GLOB_Memory_Impl::NewBoolean(bool value, bool indirect) {
    if (!indirect) return ToHandle(MemObj{value ? 1u : 0u, GLOB_TypeBoolean, 0});
    MemObj o;
    NewRecord(GLOB_TypeBoolean, true, o)->scalar.b = value;
    return ToHandle(o);
}

GLOB_Object GLOB_Memory_Impl::NewReal(double value, bool indirect) {
    if (!indirect) {
        uint64_t bits;
        // The bit pattern is copied whole across all 64 bits of value, so GetReal restores exactly
        // the same number.
        std::memcpy(&bits, &value, sizeof bits);
        return ToHandle(MemObj{bits, GLOB_TypeReal, 0});
    }
    MemObj o;
    NewRecord(GLOB_TypeReal, true, o)->scalar.r = value;
    return ToHandle(o);
}

// Text does not fit in the words, so even a direct name has a record; GetName and IsEqual depend
// on that.
GLOB_Object GLOB_Memory_Impl::NewName(const std::string& name, bool indirect) {
    MemObj o;
    NewRecord(GLOB_TypeName, indirect, o)->text = new std::string(name);
    return ToHandle(o);
}

GLOB_Object GLOB_Memory_Impl::NewString(const std::string& bytes, bool indirect) {
    MemObj o;
    NewRecord(GLOB_TypeString, indirect, o)->text = new std::string(bytes);
    return ToHandle(o);
}

// The size is a capacity hint, capped at 4096 so that a huge request does not allocate up front.
// NewArray(3, false) has length 0, not three nulls.
GLOB_Object GLOB_Memory_Impl::NewArray(int size, bool indirect) {
    MemObj o;
    auto* v = new std::vector<MemObj>;
    if (size > 0) v->reserve(static_cast<size_t>(std::min(size, 4096)));
    NewRecord(GLOB_TypeArray, indirect, o)->array = v;
    return ToHandle(o);
}

GLOB_Object GLOB_Memory_Impl::NewDict(int size, bool indirect) {
    MemObj o;
    auto* v = new std::vector<iGLOB_MemDictEntry>;
    if (size > 0) v->reserve(static_cast<size_t>(std::min(size, 4096)));
    NewRecord(GLOB_TypeDict, indirect, o)->dict = v;
    return ToHandle(o);
}

// A dictionary of this document is shared with the stream and one of another document is copied
// in. A null handle or an object of another type is replaced by a new empty dictionary.
GLOB_Object GLOB_Memory_Impl::NewStream(const GLOB_StreamData& data, const GLOB_Object& dict) {
    MemObj d;
    if (!dict.IsNullHandle() && dict.GetType() == GLOB_TypeDict) {
        d = ValueFor(dict);
    } else {
        GLOB_Object fresh = NewDict(0, false);
        d = ValueFor(fresh);
    }
    MemObj o;
    iGLOB_MemRecord* r = NewRecord(GLOB_TypeStream, true, o);
    // A stream of its own (a raw copy of the bytes) whose reads are announced
    // on this document's dispatcher.
    GLOB_StreamData own = data.Clone(true);
    own.SetStorageDispatcher(&GetDispatcher());
    r->stream = new iGLOB_MemStream{own, d};
    return ToHandle(o);
}

// ---------------------------------------------------------------------------
// Values.

bool GLOB_Memory_Impl::IsIndirect(const GLOB_Object& obj) { return (FromHandle(obj).flags & kFlagIndirect) != 0; }

int GLOB_Memory_Impl::GetType(const GLOB_Object& obj) { return FromHandle(obj).type; }

// A direct object has no number and yields a default GLOB_ObjectID.
GLOB_ObjectID GLOB_Memory_Impl::GetObjectID(const GLOB_Object& obj) {
    MemObj o = FromHandle(obj);
    if ((o.flags & kFlagIndirect) && HasRecord(o)) return Rec(o)->id;
    return GLOB_ObjectID();
}

// Reals are not converted: only an integer is accepted, unlike in GetReal.
int32_t GLOB_Memory_Impl::GetInteger(const GLOB_Object& obj) {
    MemObj o = FromHandle(obj);
    if (o.type != GLOB_TypeInteger) GLIB_FATAL("Unexpected object type: " << o.type);
    if (HasRecord(o)) return Rec(o)->scalar.i;
    return static_cast<int32_t>(static_cast<uint32_t>(o.value));
}

bool GLOB_Memory_Impl::GetBoolean(const GLOB_Object& obj) {
    MemObj o = FromHandle(obj);
    if (o.type != GLOB_TypeBoolean) GLIB_FATAL("Unexpected object type: " << o.type);
    if (HasRecord(o)) return Rec(o)->scalar.b;
    return o.value != 0;
}

double GLOB_Memory_Impl::GetReal(const GLOB_Object& obj) {
    MemObj o = FromHandle(obj);
    // Either kind of PDF number can be read as a double: the integer 7 gives 7.0, whether it is
    // direct or indirect.
    if (o.type == GLOB_TypeInteger) return static_cast<double>(GetInteger(obj));
    if (o.type != GLOB_TypeReal) GLIB_FATAL("Unexpected non-numeric type: " << o.type);
    if (HasRecord(o)) return Rec(o)->scalar.r;
    double d;
    std::memcpy(&d, &o.value, sizeof d);
    return d;
}

std::string GLOB_Memory_Impl::GetName(const GLOB_Object& obj) { return *TypedRecord(obj, GLOB_TypeName)->text; }

std::string GLOB_Memory_Impl::GetString(const GLOB_Object& obj) { return *TypedRecord(obj, GLOB_TypeString)->text; }

// ---------------------------------------------------------------------------
// Dictionaries.

namespace {
// Searches linearly. The result points into the vector and may dangle once an entry is added or
// removed.
iGLOB_MemDictEntry* FindEntry(std::vector<iGLOB_MemDictEntry>& entries, const std::string& key) {
    for (auto& e : entries)
        if (e.key.size() == key.size() && e.key == key) return &e;
    return nullptr;
}
}  // namespace

// A missing key is not an error and gives a default handle. DictLookup reports it as false instead
// and leaves out untouched.
GLOB_Object GLOB_Memory_Impl::DictGet(const GLOB_Object& dict, const std::string& key) {
    iGLOB_MemDictEntry* e = FindEntry(*DictRecord(dict)->dict, key);
    return e ? ToHandle(e->value) : GLOB_Object();
}

bool GLOB_Memory_Impl::DictLookup(const GLOB_Object& dict, const std::string& key, GLOB_Object& out) {
    iGLOB_MemDictEntry* e = FindEntry(*DictRecord(dict)->dict, key);
    if (!e) return false;
    out = ToHandle(e->value);
    return true;
}

bool GLOB_Memory_Impl::DictKnown(const GLOB_Object& dict, const std::string& key) {
    return FindEntry(*DictRecord(dict)->dict, key) != nullptr;
}

void GLOB_Memory_Impl::DictPut(const GLOB_Object& dict, const std::string& key, const GLOB_Object& value) {
    iGLOB_MemRecord* r = DictRecord(dict);
    MemObj v = ValueFor(value);
    iGLOB_MemDictEntry* e = FindEntry(*r->dict, key);
    if (e) {
        MemObj old = e->value;
        e->value = v;
        // Released last, after the new value has its count. If old and new are the same record
        // with count 1, it goes to 2 and back to 1; releasing first would free it.
        ReleaseObj(old);
    } else {
        r->dict->push_back(iGLOB_MemDictEntry{key, v});
    }
}

void GLOB_Memory_Impl::DictRemove(const GLOB_Object& dict, const std::string& key) {
    auto& entries = *DictRecord(dict)->dict;
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it->key == key) {
            // Copied out because erase destroys the entry. The count is dropped once the
            // dictionary no longer refers to the record.
            MemObj old = it->value;
            entries.erase(it);
            ReleaseObj(old);
            return;
        }
    }
}

int GLOB_Memory_Impl::CountKeys(const GLOB_Object& dict) { return static_cast<int>(DictRecord(dict)->dict->size()); }

// With unsorted set, keys come in the order they were added. After putting "B", "AB" and "A", the
// sorted list is "A", "AB", "B".
void GLOB_Memory_Impl::GetKeys(const GLOB_Object& dict, GLOB_KeyList& out, bool unsorted) {
    out.clear();
    for (const auto& e : *DictRecord(dict)->dict) out.push_back(e.key);
    if (!unsorted) std::stable_sort(out.begin(), out.end(), DictKeyLess);
}

void GLOB_Memory_Impl::GetKeyValues(const GLOB_Object& dict, GLOB_KeyValueList& out, bool unsorted) {
    out.clear();
    const auto& entries = *DictRecord(dict)->dict;
    out.reserve(entries.size());
    for (const auto& e : entries) out.emplace_back(e.key, ToHandle(e.value));
    if (!unsorted)
        std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return DictKeyLess(a.first, b.first); });
}

// Values are never sorted, so they line up with GetKeys when that is called with unsorted set.
void GLOB_Memory_Impl::GetValues(const GLOB_Object& dict, GLOB_ObjectList& out) {
    out.clear();
    const auto& entries = *DictRecord(dict)->dict;
    out.reserve(entries.size());
    for (const auto& e : entries) out.push_back(ToHandle(e.value));
}

// ---------------------------------------------------------------------------
// Arrays.

int GLOB_Memory_Impl::ArrayLength(const GLOB_Object& array) {
    return static_cast<int>(ArrayRecord(array)->array->size());
}

GLOB_Object GLOB_Memory_Impl::ArrayGet(const GLOB_Object& array, int index) {
    auto& v = *ArrayRecord(array)->array;
    // Reading past the end does not extend the array; it gives a default handle, as a missing key
    // does in DictGet.
    if (index < 0 || static_cast<size_t>(index) >= v.size()) return GLOB_Object();
    return ToHandle(v[static_cast<size_t>(index)]);
}

void GLOB_Memory_Impl::ArrayInsert(const GLOB_Object& array, int index, const GLOB_Object& value) {
    auto& v = *ArrayRecord(array)->array;
    MemObj o = ValueFor(value);
    if (index < 0) {
        // ValueFor has taken a count that no container will own, so it is given back before the
        // error is raised.
        ReleaseObj(o);
        GLIB_FATAL("Array index out of range: " << index);
    }
    // An index at or past the end appends: inserting at 10 into an array of length 3 lands at
    // position 3, with no gap filled.
    if (static_cast<size_t>(index) >= v.size())
        v.push_back(o);
    else
        v.insert(v.begin() + index, o);
}

void GLOB_Memory_Impl::ArrayPut(const GLOB_Object& array, int index, const GLOB_Object& value) {
    auto& v = *ArrayRecord(array)->array;
    MemObj o = ValueFor(value);
    if (index < 0) {
        ReleaseObj(o);
        GLIB_FATAL("Array index out of range: " << index);
    }
    size_t i = static_cast<size_t>(index);
    if (i >= v.size()) {
        // Putting at index 5 into an array of length 3 makes its length 6, with nulls at 3 and 4.
        // The fillers have no record and need no count.
        v.resize(i + 1, MemObj{0, GLOB_TypeNull, 0});
        v[i] = o;
        return;
    }
    MemObj old = v[i];
    v[i] = o;
    ReleaseObj(old);
}

// Later elements move down by one; an index out of range is ignored.
void GLOB_Memory_Impl::ArrayRemove(const GLOB_Object& array, int index) {
    auto& v = *ArrayRecord(array)->array;
    if (index < 0 || static_cast<size_t>(index) >= v.size()) return;
    MemObj old = v[static_cast<size_t>(index)];
    v.erase(v.begin() + index);
    ReleaseObj(old);
}

// ---------------------------------------------------------------------------
// Streams.

GLOB_StreamData GLOB_Memory_Impl::GetStreamData(const GLOB_Object& stream) {
    return TypedRecord(stream, GLOB_TypeStream)->stream->data;
}

// The handle shares the stream's own dictionary, so edits through it change the stream.
GLOB_Object GLOB_Memory_Impl::GetStreamDict(const GLOB_Object& stream) {
    return ToHandle(TypedRecord(stream, GLOB_TypeStream)->stream->dict);
}

int GLOB_Memory_Impl::GetStreamLength(const GLOB_Object& stream) {
    std::int64_t n = TypedRecord(stream, GLOB_TypeStream)->stream->data.GetRawLength();
    // Lengths beyond the int range are reported as INT32_MAX instead of wrapping to a wrong value.
    return n > INT32_MAX ? INT32_MAX : static_cast<int>(n);
}

// ---------------------------------------------------------------------------
// Equality.

bool GLOB_Memory_Impl::IsEqual(const GLOB_Object& a, const GLOB_Object& b) {
    MemObj x = FromHandle(a);
    MemObj y = FromHandle(b);
    bool ix = (x.flags & kFlagIndirect) != 0;
    bool iy = (y.flags & kFlagIndirect) != 0;
    // Indirect objects are equal by number and generation, not by content, and an indirect object
    // never equals a direct one.
    if (ix) return iy && GetObjectID(a) == GetObjectID(b);
    if (iy) return false;
    if (x.type == y.type) {
        switch (x.type) {
            case GLOB_TypeNull:
            case GLOB_TypeMark:
                return true;
            case GLOB_TypeBoolean:
                return GetBoolean(a) == GetBoolean(b);
            case GLOB_TypeInteger:
                return GetInteger(a) == GetInteger(b);
            case GLOB_TypeArray:
            case GLOB_TypeDict:
            case GLOB_TypeStream:
                // Direct containers compare by record address: two separate arrays with the same
                // elements are not equal.
                return x.value == y.value;
            case GLOB_TypeReal:
                return GLOB_RealsEqual(GetReal(a), GetReal(b));
            case GLOB_TypeName:
            case GLOB_TypeString:
                return *Rec(x)->text == *Rec(y)->text;
            default:
                return false;
        }
    }
    // An integer and a real are compared as doubles, since GetReal accepts both types; 2 is
    // compared as 2.0.
    if ((x.type == GLOB_TypeInteger && y.type == GLOB_TypeReal) ||
        (x.type == GLOB_TypeReal && y.type == GLOB_TypeInteger))
        return GLOB_RealsEqual(GetReal(a), GetReal(b));
    return false;
}
