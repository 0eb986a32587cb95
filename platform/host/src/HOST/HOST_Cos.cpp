/*
 * Carries out the object and document calls on top of qpdf. A caller holds a CosObj, which pairs a
 * document with a slot; HOST_DocStore turns it into a qpdf handle through Peek or Resolve, and
 * results go back through Wrap. Reading calls check the object's type and raise a bad-object error
 * on a mismatch. Calls that change a container also report to TouchTree, which concerns the page
 * tree, and mark the document with Touch. Saving picks the PDF or the bare writer by the header
 * text, and opening does the same with the expected header.
 */
#include "HOST/HOST_Cos.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "HOST/HOST_QPDF.h"
#include <qpdf/Pl_Buffer.hh>
#include <qpdf/Pl_Count.hh>
#include <qpdf/Pl_Discard.hh>
#include <qpdf/Pl_String.hh>
#include <qpdf/Pl_Flate.hh>

#include "HOST/HOST_Core.h"
#include "HOST/HOST_DocStore.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_Fixed.h"
#include "HOST/HOST_Guard.h"

namespace {

using Store = HOST_DocStore;

// A stream's stated length is reserved up to this size before its bytes are
// read; a larger one (a damaged or hostile dictionary) is not trusted.
constexpr long long kMaxReservedStream = 64LL << 20;

// Marked noreturn so that the value readers can end in this call with no return after it.
[[noreturn]] void BadObject(const std::string& what) { HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadObject, what); }

// Atoms are kept without the slash that qpdf's keys carry: the atom "Type" gives "/Type".
// HOST_Core::AtomFromName goes the other way.
std::string Key(ASAtom atom) { return std::string("/") + HOST_Core::ASAtomGetString(atom); }

// Clamps instead of wrapping: 3000000000 gives 2147483647, where a plain cast would turn it
// negative.
ASInt32 Saturate(long long v) {
    if (v > 0x7FFFFFFFLL) return 0x7FFFFFFF;
    if (v < -0x80000000LL) return static_cast<ASInt32>(0x80000000u);
    return static_cast<ASInt32>(v);
}

// The shortest plain decimal text (PDF has no exponents) that reads back as
// the same double. NaN gives 0 and infinities the largest finite magnitude,
// so that the text is always a number.
std::string RealText(double value) {
    if (std::isnan(value)) return "0";
    if (std::isinf(value)) value = value > 0 ? std::numeric_limits<double>::max() : -std::numeric_limits<double>::max();
    char buffer[400];  // the largest double has 309 digits
    // Without a precision, to_chars writes the fewest digits that read back exactly: 0.1 gives
    // "0.1" and 1e21 a 1 with 21 zeros. Tiny values are the longest; 5e-324 takes 326 characters,
    // which the buffer still holds.
    std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string s(buffer, r.ptr);
    // Negative zero is brought to "0", so both zeros share one text and hence one kept object.
    if (s == "-0") s = "0";
    return s;
}

// An indirect object is added to the document and so counts as a change. A direct one changes
// nothing until it is put into a container, so it leaves the document unmarked.
CosObj MakeNew(CosDoc doc, ASBool indirect, QPDFObjectHandle h) {
    HOST_CosDocRec& rec = Store::GetCosDoc(doc);
    if (indirect) {
        h = rec.qpdf->makeIndirectObject(h);
        Store::Touch(doc);
    }
    return Store::Wrap(doc, h);
}

// A direct boolean, integer or real stands for its value alone: no Cos call
// changes one, and a container holds whatever object it is given. A document
// so hands out one object for each such value, made the first time it is
// asked for, instead of a new qpdf object and slot at every call (a document
// keeps every object it handed out until it closes, and a long output writes
// the same numbers on every page); a direct name is its atom's key object.
// Past kMaxSharedScalars values a document makes new objects for values it
// has not kept, so that one of many different numbers grows no table.
constexpr size_t kMaxSharedScalars = 1 << 14;

// The value text is the key: a type letter and the value. Integer 1 ("i1"), real 1 ("r1") and true
// ("b1") therefore stay three objects. The make function runs only when no kept object is found.
template <class Make>
CosObj NewScalar(CosDoc doc, ASBool indirect, const std::string& value, Make make) {
    // An indirect object has a number of its own and can be replaced later, so it is never shared.
    if (indirect) return MakeNew(doc, indirect, make());
    HOST_CosDocRec& rec = Store::GetCosDoc(doc);
    auto found = rec.scalars.find(value);
    if (found != rec.scalars.end()) return CosObj{doc, found->second};
    const CosObj obj = Store::Wrap(rec, doc, make());
    // A full table still serves the values it holds; new ones are just not added.
    if (rec.scalars.size() < kMaxSharedScalars) rec.scalars.emplace(value, obj.b);
    return obj;
}

// The value of a put: an object of the container's document, or a direct
// scalar of any document (copied).
QPDFObjectHandle ValueFor(CosDoc containerDoc, CosObj value) {
    CosDoc valueDoc = 0;
    QPDFObjectHandle v = Store::Resolve(value, &valueDoc);
    // A value without a document, such as the one from CosNewNull, fits any container.
    if (valueDoc != 0 && valueDoc != containerDoc) {
        // Direct arrays and dictionaries are refused as well as references, since they may hold
        // references whose numbers mean something else in this document.
        if (v.isIndirect() || v.isDictionary() || v.isArray() || v.isStream())
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadDoc, "the value belongs to another document");
        // The copy keeps the two documents from sharing one qpdf object.
        return v.shallowCopy();
    }
    return v;
}

// A /Type that makes a dictionary a page or a node of the page tree.
bool IsTreeType(QPDFObjectHandle type) {
    return type.isName() && (type.getName() == "/Page" || type.getName() == "/Pages");
}

// Whether the dictionary may be a node or a page of the document's page
// tree. A dictionary made as a page that no node holds yet (the merge makes
// such pages to work on, one or two a page) is not: its type changes nothing
// a walk of the tree finds, and a node's Kids taking it later counts as a
// change of the tree then. Answered from qpdf's list of pages while that is
// known to be current (its page operations keep it so), else yes. The list
// is searched, not qpdf's page index: asking that one reshapes the tree of a
// document whose pages were never changed.
bool InPageTree(HOST_CosDocRec& rec, QPDFObjectHandle dict) {
    if (rec.treeObjects.count(dict.getObjectPtr())) return true;
    // The list counts as current only if it was taken from this very qpdf object at the present
    // treeChanges count. A direct dictionary has no object number to look for. In these cases yes
    // is the careful answer: at worst it counts a change that was none.
    if (!dict.isIndirect() || !rec.qpdf || rec.qpdfPagesOf != rec.qpdf.get() || rec.qpdfPagesAt != rec.treeChanges)
        return true;
    return HOST_DocStore::PageIds(rec).count(HOST_DocStore::PageIdKey(dict.getObjGen())) != 0;
}

// For the calls that change an array; the handle returned refers to the array itself, so edits
// through it reach the document.
QPDFObjectHandle ArrayOf(CosObj obj, CosDoc* doc) {
    QPDFObjectHandle h = Store::Resolve(obj, doc);
    if (!h.isArray()) BadObject(std::string("an array was expected, not ") + h.getTypeName());
    return h;
}

QPDFObjectHandle StreamOf(CosObj obj, CosDoc* doc = nullptr) {
    QPDFObjectHandle h = Store::Resolve(obj, doc);
    if (!h.isStream()) BadObject(std::string("a stream was expected, not ") + h.getTypeName());
    return h;
}

// The limit itself is out of range, so an empty array refuses every index. Calls that allow
// appending test for the end position before they come here.
void CheckIndex(ASInt32 index, int limit) {
    if (index < 0 || index >= limit)
        HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadIndex,
                           "index " + std::to_string(index) + " outside 0 to " + std::to_string(limit - 1));
}

}  // namespace

ASBool HOST_Cos::CosObjEqual(CosObj a, CosObj b) {
    return HOST_Guarded([&]() -> ASBool {
        // The same document and slot need no lookup.
        if (a == b) return 1;
        CosDoc da = 0, db = 0;
        QPDFObjectHandle ha = Store::Resolve(a, &da);
        QPDFObjectHandle hb = Store::Resolve(b, &db);
        // Object numbers have meaning within one document only: 5 0 in two files names two
        // objects.
        if (da != db) return 0;
        if (ha.isIndirect() || hb.isIndirect())
            return ha.isIndirect() && hb.isIndirect() && ha.getObjGen() == hb.getObjGen();
        // Direct objects are equal by identity, not by content: two arrays [1 2] made separately
        // differ, while two handles to one array are equal.
        return ha.getObjectPtr() == hb.getObjectPtr();
    });
}

CosType HOST_Cos::CosObjGetType(CosObj obj) {
    return HOST_Guarded([&]() -> CosType {
        QPDFObjectHandle& h = Store::Peek(obj);
        // For a reference, qpdf reports the type of the object it leads to; CosObjIsIndirect tells
        // the two apart.
        switch (h.getTypeCode()) {
        case ::ot_null:
            return CosNull;
        case ::ot_boolean:
            return CosBoolean;
        case ::ot_integer:
            return CosInteger;
        case ::ot_real:
            // Reals are reported as fixed numbers, also those made by CosNewDouble.
            return CosFixed;
        case ::ot_string:
            return CosString;
        case ::ot_name:
            return CosName;
        case ::ot_array:
            return CosArray;
        case ::ot_dictionary:
            return CosDict;
        case ::ot_stream:
            return CosStream;
        // qpdf has further types, such as content operators, that have no Cos counterpart.
        default:
            BadObject(std::string("an object of type ") + h.getTypeName());
        }
    });
}

ASBool HOST_Cos::CosObjIsIndirect(CosObj obj) {
    return HOST_Guarded([&]() -> ASBool { return Store::Peek(obj).isIndirect() ? 1 : 0; });
}

// Returns 0 when the procedure stopped the walk and 1 when it ran to the end. A scalar has no
// entries, so it gives 1 without a call.
ASBool HOST_Cos::CosObjEnum(CosObj obj, CosObjEnumProc proc, void* clientData) {
    return HOST_Guarded([&]() -> ASBool {
        if (!proc) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "no enumeration procedure");
        CosDoc doc = 0;
        QPDFObjectHandle& h = Store::Peek(obj, &doc);
        // The entries are taken before the first call, so the procedure may
        // change the object; every key and value keeps its slot.
        std::vector<std::pair<CosObj, CosObj>> entries;
        if (h.isArray()) {
            HOST_CosDocRec& rec = Store::GetCosDoc(doc);
            std::vector<QPDFObjectHandle> items = h.getArrayAsVector();
            entries.reserve(items.size());
            // An array passes its item as the first argument and a null object as the second;
            // dictionaries and streams pass key and value.
            for (auto& e : items) entries.emplace_back(Store::Wrap(rec, doc, e), CosObj{0, 0});
        } else if (h.isDictionary() || h.isStream()) {
            HOST_CosDocRec& rec = Store::GetCosDoc(doc);
            std::map<std::string, QPDFObjectHandle> items = Store::Entries(rec, Store::DictOf(h));
            entries.reserve(items.size());
            for (auto& [key, value] : items)
                entries.emplace_back(Store::WrapKey(rec, doc, key), Store::Wrap(rec, doc, value));
        } else {
            return 1;
        }
        for (auto& entry : entries) {
            const CosObj key = entry.first, value = entry.second;
            // A zero from the procedure ends the walk at once.
            if (!HOST_CallOut([&] { return proc(key, value, clientData); })) return 0;
        }
        return 1;
    });
}

CosDoc HOST_Cos::CosObjGetDoc(CosObj obj) {
    return HOST_Guarded([&] {
        CosDoc doc = 0;
        Store::Peek(obj, &doc);
        return doc;
    });
}

// Belongs to no document, so it can be put into a container of any document; as a dictionary value
// it takes the key out.
CosObj HOST_Cos::CosNewNull() { return CosObj{0, 0}; }

CosObj HOST_Cos::CosNewInteger(CosDoc doc, ASBool indirect, ASInt32 value) {
    return HOST_Guarded([&] {
        return NewScalar(doc, indirect, "i" + std::to_string(value), [&] { return QPDFObjectHandle::newInteger(value); });
    });
}

CosObj HOST_Cos::CosNewFixed(CosDoc doc, ASBool indirect, ASFixed value) {
    return HOST_Guarded([&] {
        // The decimal text serves as both key and value, so a fixed number and a double that give
        // the same text share one object.
        const std::string text = HOST_Fixed::ToText(value);
        return NewScalar(doc, indirect, "r" + text, [&] { return QPDFObjectHandle::newReal(text); });
    });
}

CosObj HOST_Cos::CosNewBoolean(CosDoc doc, ASBool indirect, ASBool value) {
    return HOST_Guarded([&] {
        return NewScalar(doc, indirect, value ? "b1" : "b0", [&] { return QPDFObjectHandle::newBool(value != 0); });
    });
}

CosObj HOST_Cos::CosNewName(CosDoc doc, ASBool indirect, ASAtom name) {
    return HOST_Guarded([&] {
        // Indirect names get an object of their own; direct ones use the one slot the document
        // keeps for the atom, outside the scalar table and its limit.
        if (indirect) return MakeNew(doc, indirect, QPDFObjectHandle::newName(Key(name)));
        HOST_CosDocRec& rec = Store::GetCosDoc(doc);
        return CosObj{doc, rec.slots.KeySlot(name, Key(name))};
    });
}

CosObj HOST_Cos::CosNewString(CosDoc doc, ASBool indirect, const char* bytes, ASInt32 count) {
    return HOST_Guarded([&] {
        // Null bytes are accepted with a count of 0, which makes an empty string.
        if (count < 0 || (count > 0 && !bytes))
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "bad string bytes");
        // Built from pointer and count, so NUL bytes inside the string are kept.
        return MakeNew(doc, indirect, QPDFObjectHandle::newString(std::string(bytes ? bytes : "", static_cast<std::size_t>(count))));
    });
}

CosObj HOST_Cos::CosNewArray(CosDoc doc, ASBool indirect, ASInt32 size) {
    return HOST_Guarded([&] { return MakeNew(doc, indirect, QPDFObjectHandle::newArray()); });
}

CosObj HOST_Cos::CosNewDict(CosDoc doc, ASBool indirect, ASInt32 size) {
    return HOST_Guarded([&] { return MakeNew(doc, indirect, QPDFObjectHandle::newDictionary()); });
}

CosObj HOST_Cos::CosNewStream(CosDoc doc, ASBool indirect, ASStm source, ASInt32 start, ASBool sourceIsDecoded,
                              CosObj attributes, CosObj encodeParams, ASInt32 length) {
    return HOST_Guarded([&] {
        // Looked up before the source is read, so that a bad document handle fails with the source
        // still unread. The record is not kept from here, as reading can run the source's
        // procedure.
        Store::GetCosDoc(doc);
        // The data is taken now, during the call; the source may be closed after it.
        std::string data = source ? HOST_FileTables::ReadAll(source) : std::string();
        // The source's procedure may have closed the document.
        HOST_CosDocRec& rec = Store::GetCosDoc(doc);
        // The attributes are copied into a new dictionary, which leaves the caller's own as it was
        // when the filter and length are dealt with.
        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        CosDoc attrDoc = 0;
        QPDFObjectHandle attrs = Store::Resolve(attributes, &attrDoc);
        if (!attrs.isNull()) {
            if (attrDoc != doc) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadDoc, "attributes of another document");
            for (auto& [key, value] : Store::DictOf(attrs).getDictAsMap())
                if (!value.isNull()) dict.replaceKey(key, value);
        }
        // A length given by the caller may not match the bytes stored, as encoding below changes
        // their size.
        dict.removeKey("/Length");
        QPDFObjectHandle filter = dict.getKey("/Filter");
        QPDFObjectHandle parms = dict.getKey("/DecodeParms");
        // Data that is already encoded is stored as it came under its filter, and decoded data
        // without a filter is stored plain. What remains is decoded data with a filter, which has
        // to be encoded first.
        if (sourceIsDecoded && !filter.isNull()) {
            // Decoded data under a filter is encoded here; the host encodes Flate only.
            bool flate = (filter.isName() && filter.getName() == "/FlateDecode") ||
                         (filter.isArray() && filter.getArrayNItems() == 1 && filter.getArrayItem(0).isName() &&
                          filter.getArrayItem(0).getName() == "/FlateDecode");
            // Decode parameters such as a predictor would call for work on the data before it is
            // deflated, which is not done here.
            if (!flate || !parms.isNull())
                HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrUnsupported, "the host encodes only FlateDecode");
            Pl_Buffer buffer("stream");
            Pl_Flate deflate("deflate", &buffer, Pl_Flate::a_deflate);
            deflate.write(reinterpret_cast<const unsigned char*>(data.data()), data.size());
            // Pushes out the last compressed bytes and closes the buffer; qpdf refuses to hand
            // over the buffer before this.
            deflate.finish();
            std::shared_ptr<Buffer> b = buffer.getBufferSharedPointer();
            data.assign(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
        }
        // PDF streams are always indirect, and newStream makes them so. MakeNew is therefore not
        // used, and the document is marked as changed below.
        QPDFObjectHandle stream = rec.qpdf->newStream();
        stream.replaceDict(dict);
        HOST_StreamSpill::SetData(rec.spill, stream, data, filter, parms);
        Store::Touch(doc);
        return Store::Wrap(doc, stream);
    });
}

ASInt32 HOST_Cos::CosIntegerValue(CosObj obj) {
    return HOST_Guarded([&]() -> ASInt32 {
        QPDFObjectHandle& h = Store::Peek(obj);
        // qpdf holds 64-bit integers, so larger values are clamped to the ASInt32 range.
        if (h.isInteger()) return Saturate(h.getIntValue());
        if (h.isReal()) {
            double v = h.getNumericValue();
            if (std::isnan(v)) return 0;
            // The limits are tested before the cast, because casting a double out of range is
            // undefined in C++.
            if (v >= 2147483647.0) return 0x7FFFFFFF;
            if (v <= -2147483648.0) return static_cast<ASInt32>(0x80000000u);
            // Cuts toward zero: 2.9 gives 2 and -2.9 gives -2.
            return static_cast<ASInt32>(v);
        }
        BadObject(std::string("a number was expected, not ") + h.getTypeName());
    });
}

ASFixed HOST_Cos::CosFixedValue(CosObj obj) {
    return HOST_Guarded([&]() -> ASFixed {
        QPDFObjectHandle& h = Store::Peek(obj);
        if (h.isInteger()) {
            long long v = h.getIntValue();
            // The 16.16 form holds whole numbers from -32768 to 32767; others go to the nearest
            // end of the range.
            if (v > 32767) return ASFixedMax;
            if (v < -32768) return ASFixedMin;
            // The upper 16 bits hold the whole part, so 3 becomes 196608.
            return static_cast<ASFixed>(v * 65536);
        }
        if (h.isReal()) return HOST_Fixed::FromDouble(h.getNumericValue());
        BadObject(std::string("a number was expected, not ") + h.getTypeName());
    });
}

// Keeps the full precision of the double, where CosNewFixed is bound to steps of 1/65536. The
// value 0.1 is kept under the key "r0.1".
CosObj HOST_Cos::CosNewDouble(CosDoc doc, ASBool indirect, double value) {
    return HOST_Guarded([&] {
        const std::string text = RealText(value);
        return NewScalar(doc, indirect, "r" + text, [&] { return QPDFObjectHandle::newReal(text); });
    });
}

double HOST_Cos::CosDoubleValue(CosObj obj) {
    return HOST_Guarded([&]() -> double {
        QPDFObjectHandle& h = Store::Peek(obj);
        if (h.isInteger()) return static_cast<double>(h.getIntValue());
        if (h.isReal()) return h.getNumericValue();
        BadObject(std::string("a number was expected, not ") + h.getTypeName());
    });
}

ASBool HOST_Cos::CosBooleanValue(CosObj obj) {
    return HOST_Guarded([&]() -> ASBool {
        QPDFObjectHandle& h = Store::Peek(obj);
        // Numbers are not taken for booleans: an integer 1 raises here.
        if (!h.isBool()) BadObject(std::string("a boolean was expected, not ") + h.getTypeName());
        return h.getBoolValue() ? 1 : 0;
    });
}

ASAtom HOST_Cos::CosNameValue(CosObj obj) {
    return HOST_Guarded([&] {
        QPDFObjectHandle& h = Store::Peek(obj);
        // The null object without a slot has no document record to ask, so it goes straight to the
        // type check.
        HOST_ObjectSlots* slots = obj.b ? &Store::GetCosDoc(obj.a).slots : nullptr;
        if (slots) {
            // An atom kept for the slot already shows that it holds a direct name, which saves the
            // type check and the text lookup.
            ASAtom kept = slots->NameOf(obj.b);
            if (kept != ASAtomNull) return kept;
        }
        if (!h.isName()) BadObject(std::string("a name was expected, not ") + h.getTypeName());
        // Raises when the name holds a NUL byte, since atoms cannot. An indirect name is looked up
        // at each call because its object may be replaced.
        ASAtom atom = HOST_Core::AtomFromName(h.getName());
        // A direct name never changes: its atom is kept beside its slot.
        if (slots && !h.isIndirect()) slots->SetName(obj.b, atom);
        return atom;
    });
}

const char* HOST_Cos::CosStringValue(CosObj obj, ASInt32* count) {
    return HOST_Guarded([&] {
        QPDFObjectHandle& h = Store::Peek(obj);
        if (!h.isString()) BadObject(std::string("a string was expected, not ") + h.getTypeName());
        // The bytes stay where they are until the next call for the same
        // object or the document's end.
        std::string& bytes = Store::GetCosDoc(obj.a).stringBytes[obj.b];
        bytes = h.getStringValue();
        // The string may hold NUL bytes itself, so the count, not the terminator, gives its
        // length.
        if (count) *count = static_cast<ASInt32>(bytes.size());
        return bytes.c_str();
    });
}

CosObj HOST_Cos::CosDictGet(CosObj dict, ASAtom key) {
    return HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle& h = Store::Peek(dict, &doc);
        // An absent key gives a null object, not an error; CosDictKnown is the call that asks
        // about presence.
        if (h.isDictionary()) return Store::Wrap(doc, h.getKey(Key(key)));
        // A stream is read through its dictionary, so callers need not fetch that first.
        return Store::Wrap(doc, Store::DictOf(h).getKey(Key(key)));
    });
}

void HOST_Cos::CosDictPut(CosObj dict, ASAtom key, CosObj value) {
    HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle d = Store::DictOf(Store::Resolve(dict, &doc));
        HOST_CosDocRec& rec = Store::GetCosDoc(doc);
        std::string k = Key(key);
        // Resolved before anything is altered, so a value of another document is refused with the
        // dictionary unchanged.
        QPDFObjectHandle v = ValueFor(doc, value);
        Store::TouchTree(rec, d, k);
        if (k == "/Type" && !rec.treeObjects.empty()) {
            // A dictionary of the tree becoming a page or a node, or ceasing
            // to be one, changes what a walk of the tree finds; the type it
            // has already put again (as a page copy puts its keys) does not.
            QPDFObjectHandle was = d.getKey(k);
            const bool same = was.isName() && v.isName() && was.getName() == v.getName();
            // The raised count makes InPageTree treat qpdf's page list as out of date. Putting
            // /Page over /Page does not raise it; putting /Page where a dictionary of the tree had
            // no type does.
            if (!same && (IsTreeType(was) || IsTreeType(v)) && InPageTree(rec, d)) ++rec.treeChanges;
        }
        // In PDF a null entry equals an absent one, so the key leaves the dictionary and the put
        // is noted in nullKeys instead. A reference to a null object is a real entry and is stored
        // below.
        if (v.isNull() && !v.isIndirect()) {
            d.removeKey(k);
            rec.nullKeys[d.getObjectPtr()].insert(k);
        } else {
            // A direct container that held itself would have no end when written or walked; a loop
            // through a reference is fine.
            Store::CheckNoDirectCycle(d, v);
            d.replaceKey(k, v);
            // A stored value replaces an earlier null put, so the note about the key goes.
            auto it = rec.nullKeys.find(d.getObjectPtr());
            if (it != rec.nullKeys.end()) it->second.erase(k);
        }
        Store::Touch(doc);
    });
}

void HOST_Cos::CosDictRemove(CosObj dict, ASAtom key) {
    HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle d = Store::DictOf(Store::Resolve(dict, &doc));
        HOST_CosDocRec& rec = Store::GetCosDoc(doc);
        std::string k = Key(key);
        Store::TouchTree(rec, d, k);
        // The old type has to be read before the key is removed. Losing /Page or /Pages takes a
        // dictionary out of the tree as surely as a new type does.
        if (k == "/Type" && !rec.treeObjects.empty() && IsTreeType(d.getKey(k)) && InPageTree(rec, d)) ++rec.treeChanges;
        d.removeKey(k);
        // A removal also clears the note of a null put, so the key is left with no trace, unlike
        // after putting null.
        auto it = rec.nullKeys.find(d.getObjectPtr());
        if (it != rec.nullKeys.end()) it->second.erase(k);
        Store::Touch(doc);
    });
}

ASBool HOST_Cos::CosDictKnown(CosObj dict, ASAtom key) {
    return HOST_Guarded([&]() -> ASBool {
        CosDoc doc = 0;
        QPDFObjectHandle d = Store::DictOf(Store::Resolve(dict, &doc));
        // Asks with the document's record at hand, as the qpdf dictionary alone does not show keys
        // that were put as null.
        return Store::Known(Store::GetCosDoc(doc), d, Key(key)) ? 1 : 0;
    });
}

CosObj HOST_Cos::CosArrayGet(CosObj array, ASInt32 index) {
    return HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle& a = Store::Peek(array, &doc);
        if (!a.isArray()) BadObject(std::string("an array was expected, not ") + a.getTypeName());
        // Unlike an absent dictionary key, an index outside the array raises.
        CheckIndex(index, a.getArrayNItems());
        return Store::Wrap(doc, a.getArrayItem(index));
    });
}

void HOST_Cos::CosArrayPut(CosObj array, ASInt32 index, CosObj value) {
    HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle a = ArrayOf(array, &doc);
        int n = a.getArrayNItems();
        QPDFObjectHandle v = ValueFor(doc, value);
        Store::CheckNoDirectCycle(a, v);
        // The index just past the end appends. With three items, 0 to 2 replace, 3 appends and 4
        // raises.
        if (index == n) {
            a.appendItem(v);
        } else {
            CheckIndex(index, n);
            a.setArrayItem(index, v);
        }
        // The array may be the Kids of a page tree node, so the tree is told of the change as well
        // as the document.
        Store::TouchTree(Store::GetCosDoc(doc), a);
        Store::Touch(doc);
    });
}

void HOST_Cos::CosArrayInsert(CosObj array, ASInt32 position, CosObj value) {
    HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle a = ArrayOf(array, &doc);
        int n = a.getArrayNItems();
        QPDFObjectHandle v = ValueFor(doc, value);
        Store::CheckNoDirectCycle(a, v);
        // Inserting at the end is an append. With three items, position 1 moves the last two up by
        // one, 3 appends and 4 raises.
        if (position == n)
            a.appendItem(v);
        else {
            CheckIndex(position, n);
            a.insertItem(position, v);
        }
        Store::TouchTree(Store::GetCosDoc(doc), a);
        Store::Touch(doc);
    });
}

ASInt32 HOST_Cos::CosArrayLength(CosObj array) {
    return HOST_Guarded([&] {
        QPDFObjectHandle& a = Store::Peek(array);
        if (!a.isArray()) BadObject(std::string("an array was expected, not ") + a.getTypeName());
        return static_cast<ASInt32>(a.getArrayNItems());
    });
}

void HOST_Cos::CosArrayRemoveNth(CosObj array, ASInt32 index) {
    HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle a = ArrayOf(array, &doc);
        CheckIndex(index, a.getArrayNItems());
        // Later items move down by one, so a caller removing several should go from the highest
        // index to the lowest.
        a.eraseItem(index);
        Store::TouchTree(Store::GetCosDoc(doc), a);
        Store::Touch(doc);
    });
}

// Measures the stored bytes, still under their filters, instead of relying on the dictionary's
// Length. The result is kept by slot, so the data is read once.
ASInt32 HOST_Cos::CosStreamLength(CosObj stream) {
    return HOST_Guarded([&] {
        QPDFObjectHandle s = StreamOf(stream);
        HOST_CosDocRec& rec = Store::GetCosDoc(stream.a);
        auto it = rec.rawLengths.find(stream.b);
        if (it != rec.rawLengths.end()) return Saturate(it->second);
        // Counted as they pass, not gathered in a buffer only to be measured.
        long long length = 0;
        bool complete = false;
        try {
            Pl_Discard discard;
            Pl_Count count("raw stream length", &discard);
            // Decode level none passes the bytes as stored; a false result means that the data
            // could not be read in full.
            complete = s.pipeStreamData(&count, nullptr, 0, qpdf_dl_none, false, false);
            length = static_cast<long long>(count.getCount());
        } catch (std::exception& e) {
            // qpdf's exceptions become the host's stream error. The raise for incomplete data
            // stands after the try block, so it is not caught and wrapped again.
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosStreamData, e.what());
        }
        if (!complete) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosStreamData, "error getting raw stream data");
        // Kept only after a complete read, so a failed one is tried again next time. The full
        // length is stored, and clamping applies to the returned value alone.
        rec.rawLengths.emplace(stream.b, length);
        return Saturate(length);
    });
}

CosObj HOST_Cos::CosStreamDict(CosObj stream) {
    return HOST_Guarded([&] {
        CosDoc doc = 0;
        QPDFObjectHandle s = StreamOf(stream, &doc);
        // The handle leads to the stream's own dictionary, so changes made through it change the
        // stream.
        return Store::Wrap(doc, s.getDict());
    });
}

ASStm HOST_Cos::CosStreamOpenStm(CosObj stream, ASInt32 mode) {
    return HOST_Guarded([&] {
        QPDFObjectHandle s = StreamOf(stream);
        // The bytes go straight into the text the stream reads from, not
        // through a buffer and a copy of it.
        const bool decoded = mode == CosStreamDecoded;
        // The text passes to the memory stream, which reads this copy; later changes to the stream
        // object do not show in it.
        auto bytes = std::make_shared<std::string>();
        bool complete = false;
        try {
            // Room for the stored bytes at once when the dictionary gives a
            // plausible length (it is only a hint), instead of a text grown
            // by doubling, each step a fresh block and a copy.
            if (!decoded) {
                // Length counts the stored bytes, so it says nothing useful about the size after
                // decoding.
                QPDFObjectHandle length = s.getDict().getKey("/Length");
                if (length.isInteger() && length.getIntValue() > 0 && length.getIntValue() <= kMaxReservedStream)
                    bytes->reserve(static_cast<std::size_t>(length.getIntValue()));
            }
            Pl_String sink("stream data", nullptr, *bytes);
            bool filtered = false;
            const bool piped =
                s.pipeStreamData(&sink, decoded ? &filtered : nullptr, 0, decoded ? qpdf_dl_all : qpdf_dl_none, false,
                                 false);
            // When qpdf cannot undo the filters it may still pipe the stored bytes and report
            // success. The filtered flag tells this apart, so encoded bytes are not handed out as
            // decoded ones.
            complete = decoded ? filtered : piped;
        } catch (std::exception& e) {
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosStreamData, e.what());
        }
        if (!complete)
            HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosStreamData,
                               decoded ? "stream data cannot be decoded" : "error getting raw stream data");
        return HOST_FileTables::NewMemoryStream(std::move(bytes));
    });
}

ASInt32 HOST_Cos::CosStreamPos(CosObj stream) {
    return HOST_Guarded([&] {
        QPDFObjectHandle s = StreamOf(stream);
        long long offset = s.getParsedOffset();
        // qpdf gives a negative offset for an object that was not parsed from a file, such as one
        // made by CosNewStream.
        return offset < 0 ? 0 : Saturate(offset);
    });
}

CosObj HOST_Cos::CosDocGetRoot(CosDoc doc) {
    return HOST_Guarded([&] {
        HOST_CosDocRec& rec = Store::GetCosDoc(doc);
        return Store::Wrap(doc, rec.qpdf->getTrailer().getKey("/Root"));
    });
}

CosObj HOST_Cos::CosDocGetInfoDict(CosDoc doc) {
    return HOST_Guarded([&] {
        HOST_CosDocRec& rec = Store::GetCosDoc(doc);
        // A document without an Info entry gives a null object, as getKey does for an absent key.
        return Store::Wrap(doc, rec.qpdf->getTrailer().getKey("/Info"));
    });
}

CosDoc HOST_Cos::CosDocOpenWithParams(const CosDocOpenParamsRec* params) {
    return HOST_Guarded([&] {
        // The record states its own size, so one shorter than this layout is refused before its
        // later fields are read.
        if (!params || params->size < sizeof(CosDocOpenParamsRec))
            HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "bad open parameters");
        std::string path = HOST_FileTables::PathText(params->pathName);
        // A null header counts as an empty one and leads to the bare form.
        std::string prefix = params->headerString ? params->headerString : "";
        // Bit 0 of the flags asks for repair.
        bool repair = (params->openFlags & 1) != 0;
        std::unique_ptr<HOST_CosDocRec> rec;
        if (prefix.compare(0, 5, "%PDF-") == 0) {
            std::string header = Store::ReadHeaderLine(path);
            // Only the given length is compared, so "%PDF-1." accepts a file that begins with
            // "%PDF-1.7".
            if (header.compare(0, prefix.size(), prefix) != 0)
                HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosBadHeader,
                                   "\"" + path + "\" does not begin with \"" + prefix + "\"");
            rec = Store::OpenPDF(path, "", repair);
        } else {
            rec = Store::OpenBare(path, prefix, repair);
        }
        return Store::AddCosDoc(std::move(rec));
    });
}

void HOST_Cos::CosDocClose(CosDoc doc) {
    HOST_Guarded([&] {
        HOST_CosDocRec& rec = Store::GetCosDoc(doc);
        // A PDF document built on this record still needs it, so closing has to go through that
        // document.
        if (rec.pdDoc) HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "close the PDF document instead");
        Store::RemoveCosDoc(doc);
    });
}

CosDoc HOST_Cos::CosDocCreate(ASUns32 flags) {
    return HOST_Guarded([&] { return Store::AddCosDoc(Store::NewBare((flags & cosDocCreateInfoDict) != 0)); });
}

namespace {

// Shared by both save calls. A write that raises leaves the header, path and modified mark as they
// were, because they are set after it.
void SaveCos(CosDoc doc, const std::string& target, const CosDocSaveParamsRec* params) {
    if (!params || params->size < sizeof(CosDocSaveParamsRec))
        HOST_Errors::Raise(HOST_ErrSysGeneral, HOST_ErrBadParameter, "bad save parameters");
    HOST_CosDocRec& rec = Store::GetCosDoc(doc);
    // Without a header in the parameters the document keeps the one it has.
    std::string header = params->header && *params->header ? params->header : rec.header;
    if (header.compare(0, 5, "%PDF-") == 0) {
        HOST_DocStore::PDFWriteOptions options;
        // Drops the five characters of "%PDF-": "%PDF-1.7" gives version "1.7".
        options.version = header.substr(5);
        Store::WritePDF(rec, target, options);
    } else {
        Store::WriteBare(rec, target, header);
    }
    rec.header = header;
    // The document now belongs to the new file: a later CosDocSaveWithParams without a file writes
    // there.
    rec.path = target;
    rec.modified = false;
}

}  // namespace

void HOST_Cos::CosDocSaveToFile(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params) {
    HOST_Guarded([&] {
        std::string target = HOST_FileTables::FilePath(file);
        SaveCos(doc, target, params);
        // Reached only when the save did not raise.
        HOST_FileTables::MarkWritten(file);
    });
}

void HOST_Cos::CosDocSaveWithParams(CosDoc doc, ASFile file, ASUns32 flags, const CosDocSaveParamsRec* params) {
    HOST_Guarded([&] {
        // Without a file the document goes back to its own path, copied here because SaveCos
        // assigns to that field.
        std::string target = file ? HOST_FileTables::FilePath(file) : Store::GetCosDoc(doc).path;
        // A document with no path and no file given has nowhere to go.
        if (target.empty()) HOST_Errors::Raise(HOST_ErrSysCos, HOST_ErrCosNoFile);
        SaveCos(doc, target, params);
        if (file) HOST_FileTables::MarkWritten(file);
    });
}

ASInt32 HOST_Cos::CosObjGetID(CosObj obj) {
    return HOST_Guarded([&]() -> ASInt32 {
        QPDFObjectHandle& h = Store::Peek(obj);
        // Direct objects have no number; -1 marks them, as 0 could be taken for an object number.
        return h.isIndirect() ? h.getObjectID() : -1;
    });
}

ASUns16 HOST_Cos::CosObjGetGeneration(CosObj obj) {
    return HOST_Guarded([&]() -> ASUns16 {
        QPDFObjectHandle& h = Store::Peek(obj);
        // Most indirect objects have generation 0 too, so this result does not tell direct from
        // indirect; CosObjGetID does.
        return h.isIndirect() ? static_cast<ASUns16>(h.getGeneration()) : 0;
    });
}

size_t HOST_Cos::CountOpenDocs() { return Store::CountCosDocs(); }

const HOST_Table& HOST_Cos::GetTable() {
    static HOST_Entry entries[HOST_COS_COUNT] = {};
    // Runs once, at the first call. A selector without an assignment keeps its zero-initialised
    // entry, so a new call must be added here as well as in the header.
    static HOST_Table table = [] {
        entries[HOST_SEL_CosObjEqual] = HOST_ToEntry(&CosObjEqual);
        entries[HOST_SEL_CosObjGetType] = HOST_ToEntry(&CosObjGetType);
        entries[HOST_SEL_CosObjIsIndirect] = HOST_ToEntry(&CosObjIsIndirect);
        entries[HOST_SEL_CosObjEnum] = HOST_ToEntry(&CosObjEnum);
        entries[HOST_SEL_CosObjGetDoc] = HOST_ToEntry(&CosObjGetDoc);
        entries[HOST_SEL_CosNewNull] = HOST_ToEntry(&CosNewNull);
        entries[HOST_SEL_CosNewInteger] = HOST_ToEntry(&CosNewInteger);
        entries[HOST_SEL_CosNewFixed] = HOST_ToEntry(&CosNewFixed);
        entries[HOST_SEL_CosNewBoolean] = HOST_ToEntry(&CosNewBoolean);
        entries[HOST_SEL_CosNewName] = HOST_ToEntry(&CosNewName);
        entries[HOST_SEL_CosNewString] = HOST_ToEntry(&CosNewString);
        entries[HOST_SEL_CosNewArray] = HOST_ToEntry(&CosNewArray);
        entries[HOST_SEL_CosNewDict] = HOST_ToEntry(&CosNewDict);
        entries[HOST_SEL_CosNewStream] = HOST_ToEntry(&CosNewStream);
        entries[HOST_SEL_CosIntegerValue] = HOST_ToEntry(&CosIntegerValue);
        entries[HOST_SEL_CosFixedValue] = HOST_ToEntry(&CosFixedValue);
        entries[HOST_SEL_CosBooleanValue] = HOST_ToEntry(&CosBooleanValue);
        entries[HOST_SEL_CosNameValue] = HOST_ToEntry(&CosNameValue);
        entries[HOST_SEL_CosStringValue] = HOST_ToEntry(&CosStringValue);
        entries[HOST_SEL_CosDictGet] = HOST_ToEntry(&CosDictGet);
        entries[HOST_SEL_CosDictPut] = HOST_ToEntry(&CosDictPut);
        entries[HOST_SEL_CosDictRemove] = HOST_ToEntry(&CosDictRemove);
        entries[HOST_SEL_CosDictKnown] = HOST_ToEntry(&CosDictKnown);
        entries[HOST_SEL_CosArrayGet] = HOST_ToEntry(&CosArrayGet);
        entries[HOST_SEL_CosArrayPut] = HOST_ToEntry(&CosArrayPut);
        entries[HOST_SEL_CosArrayInsert] = HOST_ToEntry(&CosArrayInsert);
        entries[HOST_SEL_CosArrayLength] = HOST_ToEntry(&CosArrayLength);
        entries[HOST_SEL_CosStreamLength] = HOST_ToEntry(&CosStreamLength);
        entries[HOST_SEL_CosStreamDict] = HOST_ToEntry(&CosStreamDict);
        entries[HOST_SEL_CosStreamOpenStm] = HOST_ToEntry(&CosStreamOpenStm);
        entries[HOST_SEL_CosStreamPos] = HOST_ToEntry(&CosStreamPos);
        entries[HOST_SEL_CosDocGetRoot] = HOST_ToEntry(&CosDocGetRoot);
        entries[HOST_SEL_CosDocGetInfoDict] = HOST_ToEntry(&CosDocGetInfoDict);
        entries[HOST_SEL_CosDocOpenWithParams] = HOST_ToEntry(&CosDocOpenWithParams);
        entries[HOST_SEL_CosDocClose] = HOST_ToEntry(&CosDocClose);
        entries[HOST_SEL_CosDocCreate] = HOST_ToEntry(&CosDocCreate);
        entries[HOST_SEL_CosDocSaveToFile] = HOST_ToEntry(&CosDocSaveToFile);
        entries[HOST_SEL_CosObjGetID] = HOST_ToEntry(&CosObjGetID);
        entries[HOST_SEL_CosObjGetGeneration] = HOST_ToEntry(&CosObjGetGeneration);
        entries[HOST_SEL_CosDocSaveWithParams] = HOST_ToEntry(&CosDocSaveWithParams);
        entries[HOST_SEL_CosArrayRemoveNth] = HOST_ToEntry(&CosArrayRemoveNth);
        entries[HOST_SEL_CosNewDouble] = HOST_ToEntry(&CosNewDouble);
        entries[HOST_SEL_CosDoubleValue] = HOST_ToEntry(&CosDoubleValue);
        return HOST_Table{"Cos", HOST_COS_VERSION, HOST_COS_COUNT, entries};
    }();
    return table;
}
