/*
 * Implements the object handle: three words that identify an object to its back end, plus a
 * counted pointer to that GLOB_Impl. Plain operations are forwarded to the back end through
 * ImplOf, which refuses a handle that has none. On top of these calls stand the typed getters, the
 * path functions built on ResolvePath, the dump, copying between documents and deep equality.
 * Handles of different documents may meet here, so code that stores a value or compares two has to
 * mind which back end each belongs to.
 */
#include "GLOB/GLOB_Object.h"

#include <algorithm>
#include <cstring>

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Impl.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_NumberText.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamLexer.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "GLOB/iGLOB_StreamBytes.h"

// ---------------------------------------------------------------------------
// Lifetime.

GLOB_Object::GLOB_Object(GLOB_Impl* impl, uint32_t w0, uint32_t w1, uint32_t w2)
    : m_words{w0, w1, w2}, m_impl(impl) {
    // Each handle holds one reference on the back end and one attachment for its object; the
    // destructor gives back both. A handle without a back end holds neither.
    if (m_impl) {
        m_impl->AddRef();
        m_impl->AttachObject(*this);
    }
}

// A memberwise copy would leave two handles sharing one reference and one attachment, and both
// destructors would then give them back.
GLOB_Object::GLOB_Object(const GLOB_Object& other)
    : m_words{other.m_words[0], other.m_words[1], other.m_words[2]}, m_impl(other.m_impl) {
    if (m_impl) {
        m_impl->AddRef();
        m_impl->AttachObject(*this);
    }
}

GLOB_Object& GLOB_Object::operator=(const GLOB_Object& other) {
    // Without this test, self-assignment could drop the last hold on the object before it is
    // attached again.
    if (this == &other) return *this;
    // `other` holds its own reference, so its back end and object stay alive
    // while this handle lets go of its old object.
    if (m_impl) {
        // DetachObject still needs the old words and back end in this handle, so it runs before
        // they are replaced. Release comes last through a local pointer, as it may end the life of
        // the back end.
        GLOB_Impl* impl = m_impl;
        impl->DetachObject(*this);
        m_impl = nullptr;
        impl->Release();
    }
    m_words[0] = other.m_words[0];
    m_words[1] = other.m_words[1];
    m_words[2] = other.m_words[2];
    m_impl = other.m_impl;
    // The words are already in place here, because AttachObject reads the object from this handle.
    if (m_impl) {
        m_impl->AddRef();
        m_impl->AttachObject(*this);
    }
    return *this;
}

// Gives back what the constructors took, in reverse order: first the attachment, then the
// reference.
GLOB_Object::~GLOB_Object() {
    if (m_impl) {
        GLOB_Impl* impl = m_impl;
        impl->DetachObject(*this);
        m_impl = nullptr;
        impl->Release();
    }
}

namespace {
// Gate for the operations that make no sense without a document. The returned reference is kept
// alive by the handle, so it must not outlive the last handle of that back end.
GLOB_Impl& ImplOf(const GLOB_Object& o) {
    if (!o.GetImpl()) GLIB_FATAL("GLOB_Object: the operation needs an object of a document");
    return *o.GetImpl();
}

// A stream carries a dictionary of its own, so key operations accept both types.
bool IsDictLike(int type) { return type == GLOB_TypeDict || type == GLOB_TypeStream; }
}  // namespace

// ---------------------------------------------------------------------------
// Identity and type.

int GLOB_Object::GetType() const { return m_impl ? m_impl->GetType(*this) : GLOB_TypeNull; }
// GetType answers Null for a handle without a back end, but this call and GetObjectID go through
// ImplOf and fail for it.
bool GLOB_Object::IsIndirect() const { return ImplOf(*this).IsIndirect(*this); }
GLOB_ObjectID GLOB_Object::GetObjectID() const { return ImplOf(*this).GetObjectID(*this); }

bool GLOB_Object::IsComposite() const {
    int t = GetType();
    return t == GLOB_TypeArray || t == GLOB_TypeDict || t == GLOB_TypeStream;
}

// The table is indexed by the type code, so its order must follow the GLOB_Type constants: code 8
// gives "Stream". Codes outside 0 to 10 give an empty text instead of reading past the table.
const char* GLOB_Object::TypeName(int code) {
    static const char* const kNames[] = {"Null", "Boolean", "Integer", "Real",  "Name",     "String",
                                         "Array", "Dict",   "Stream",  "Mark",  "Reference"};
    if (code < 0 || code > 10) return "";
    return kNames[code];
}

// Wide twin of TypeName; a change of the type codes has to reach both tables.
const wchar_t* GLOB_Object::TypeNameW(int code) {
    static const wchar_t* const kNames[] = {L"Null", L"Boolean", L"Integer", L"Real",  L"Name",     L"String",
                                            L"Array", L"Dict",   L"Stream",  L"Mark",  L"Reference"};
    if (code < 0 || code > 10) return L"";
    return kNames[code];
}

// A handle without a back end is answered with the scratch document, so callers such as CopyKey
// get a document to work with instead of a fatal error.
GLOB_Doc GLOB_Object::GetDoc() const {
    if (!m_impl) return GLOB_ObjectFactory::GetScratchDoc();
    return GLOB_Doc(m_impl);
}

namespace {
// Answers false rather than failing for a wrong container, a missing key or a value of another
// type. The container test also covers a handle without a back end, whose type is Null, and so
// protects the GetImpl call after it. A string with the same characters does not match, since only
// a name counts.
bool NameEntryIs(const GLOB_Object& o, const std::string& key, const char* text) {
    if (!IsDictLike(o.GetType())) return false;
    GLOB_Object v;
    if (!o.GetImpl()->DictLookup(o, key, v)) return false;
    if (v.GetType() != GLOB_TypeName) return false;
    return v.GetName() == text;
}
}  // namespace

bool GLOB_Object::IsType(const char* name) const { return NameEntryIs(*this, GLOB_KeyType(), name); }
bool GLOB_Object::IsSubtype(const char* name) const { return NameEntryIs(*this, GLOB_KeySubtype(), name); }

bool GLOB_Object::IsTypeAndSubtype(const char* type, const char* subtype) const {
    if (!IsType(type)) return false;
    // A null or empty subtype means that the type alone decides, so ("Font", nullptr) accepts
    // every font dictionary that has its Type entry.
    if (subtype == nullptr || *subtype == '\0') return true;
    return IsSubtype(subtype);
}

// ---------------------------------------------------------------------------
// Values and containers.

bool GLOB_Object::GetBoolean() const { return ImplOf(*this).GetBoolean(*this); }
// The getters without a key make no type check here; the keyed ones below check the type before
// they call them.
int32_t GLOB_Object::GetInteger() const { return ImplOf(*this).GetInteger(*this); }
double GLOB_Object::GetReal() const { return ImplOf(*this).GetReal(*this); }
std::string GLOB_Object::GetName() const { return ImplOf(*this).GetName(*this); }
std::string GLOB_Object::GetString() const { return ImplOf(*this).GetString(*this); }

GLOB_Object GLOB_Object::Get(const std::string& key) const { return ImplOf(*this).DictGet(*this, key); }
bool GLOB_Object::Known(const std::string& key) const { return ImplOf(*this).DictKnown(*this, key); }
bool GLOB_Object::Lookup(const std::string& key, GLOB_Object& out) const {
    return ImplOf(*this).DictLookup(*this, key, out);
}

// The words of a handle have meaning only to its own back end, so a value from another one is
// copied into this document before it is stored.
void GLOB_Object::PutKey(const std::string& key, const GLOB_Object& value) {
    GLOB_Impl& impl = ImplOf(*this);
    if (value.m_impl == m_impl) {
        impl.DictPut(*this, key, value);
    } else {
        GLOB_Object copy = impl.Copy(value, 1);
        impl.DictPut(*this, key, copy);
    }
}

// In this group of setters the value is created by the dictionary's own back end, so the copy that
// PutKey may need does not arise. The indirect flag concerns the new value, not the dictionary.
void GLOB_Object::PutBoolean(const std::string& key, bool value, bool indirect) {
    GLOB_Impl& impl = ImplOf(*this);
    impl.DictPut(*this, key, impl.NewBoolean(value, indirect));
}
void GLOB_Object::PutInteger(const std::string& key, int32_t value, bool indirect) {
    GLOB_Impl& impl = ImplOf(*this);
    impl.DictPut(*this, key, impl.NewInteger(value, indirect));
}
void GLOB_Object::PutReal(const std::string& key, double value, bool indirect) {
    GLOB_Impl& impl = ImplOf(*this);
    impl.DictPut(*this, key, impl.NewReal(value, indirect));
}
void GLOB_Object::PutName(const std::string& key, const std::string& name, bool indirect) {
    GLOB_Impl& impl = ImplOf(*this);
    impl.DictPut(*this, key, impl.NewName(name, indirect));
}
void GLOB_Object::PutString(const std::string& key, const std::string& bytes, bool indirect) {
    GLOB_Impl& impl = ImplOf(*this);
    impl.DictPut(*this, key, impl.NewString(bytes, indirect));
}

void GLOB_Object::Remove(const std::string& key) { ImplOf(*this).DictRemove(*this, key); }
// Callers in this code pass true and rely on no particular order; CompareDicts sorts the result
// itself.
void GLOB_Object::GetKeys(GLOB_KeyList& out, bool unsorted) const { ImplOf(*this).GetKeys(*this, out, unsorted); }
void GLOB_Object::GetKeyValues(GLOB_KeyValueList& out, bool unsorted) const {
    ImplOf(*this).GetKeyValues(*this, out, unsorted);
}
int GLOB_Object::CountKeys() const { return ImplOf(*this).CountKeys(*this); }

GLOB_Object GLOB_Object::GetAt(int index) const { return ImplOf(*this).ArrayGet(*this, index); }
int GLOB_Object::Length() const { return ImplOf(*this).ArrayLength(*this); }
// The value goes to the back end as it is, without the change of document that PutKey makes.
// MakeArray therefore copies foreign elements itself before it stores them.
void GLOB_Object::PutAt(int index, const GLOB_Object& value) { ImplOf(*this).ArrayPut(*this, index, value); }
void GLOB_Object::Insert(int index, const GLOB_Object& value) { ImplOf(*this).ArrayInsert(*this, index, value); }
void GLOB_Object::RemoveAt(int index) { ImplOf(*this).ArrayRemove(*this, index); }

GLOB_StreamData GLOB_Object::GetStreamData() const { return ImplOf(*this).GetStreamData(*this); }
GLOB_Object GLOB_Object::GetStreamDict() const { return ImplOf(*this).GetStreamDict(*this); }

// ---------------------------------------------------------------------------
// Typed getters.

namespace {

// Two wordings of the wrong-type message: one for getters without a default, one for those with a
// default.
struct TypedInfo {
    const char* strictText;
    const char* defaultText;
};

// Indexed by the kind constants, so the order Boolean, Integer, Name, Real, String must stay the
// same as in Accepts. A name found under Count reads "Expecting Count to be a Integer, found a
// Name" without a default and "to be an integer" with one.
const TypedInfo kTyped[] = {
    {" to be a boolean, found a ", " to be a boolean, found a "},
    {" to be a Integer, found a ", " to be an integer, found a "},
    {" to be a Name, found a ", " to be a name, found a "},
    {" to be a Number, found a ", " to be a real, found a "},
    {" to be a String, found a ", " to be a string, found a "},
};

bool Accepts(int kind, int type) {
    switch (kind) {
        case 0:
            return type == GLOB_TypeBoolean;
        case 1:
            return type == GLOB_TypeInteger;
        case 2:
            return type == GLOB_TypeName;
        case 3:
            return type == GLOB_TypeInteger || type == GLOB_TypeReal;
        default:
            return type == GLOB_TypeString;
    }
}

// The first character decides: "/Root/Pages" and "[0]" are paths, while "Type" is a plain key.
// Null and empty texts count as plain keys, which callers turn into the empty key.
bool IsPathText(const char* text) { return text && (text[0] == '/' || text[0] == '['); }

}  // namespace

// The default covers absence only: a missing key clears *found and returns an empty handle, but a
// value of the wrong type throws 1151007 even when a default was given. Without a default a
// missing key throws 1151008. On a throw *found is left unwritten.
GLOB_Object GLOB_Object::RequireTyped(const std::string& key, int kind, bool withDefault, bool* found) const {
    GLOB_Object v;
    if (!ImplOf(*this).DictLookup(*this, key, v)) {
        if (withDefault) {
            *found = false;
            return v;
        }
        GLIB_THROW(GLIB_Exception, 1151008, "Unable to find " << key);
    }
    int t = v.GetType();
    if (!Accepts(kind, t)) {
        GLIB_THROW(GLIB_Exception, 1151007,
                   "Expecting " << key << (withDefault ? kTyped[kind].defaultText : kTyped[kind].strictText)
                                << TypeName(t));
    }
    *found = true;
    return v;
}

// Same outcomes as RequireTyped, but the value is reached step by step and messages quote the
// whole path. A path that breaks off before its last step throws from ResolvePath, default or not.
GLOB_Object GLOB_Object::RequireTypedPath(const char* path, int kind, bool withDefault, bool* found) const {
    if (!IsPathText(path)) return RequireTyped(path ? path : "", kind, withDefault, found);
    GLOB_Object v;
    if (!FindByPath(path, &v)) {
        if (withDefault) {
            *found = false;
            return v;
        }
        GLIB_THROW(GLIB_Exception, 1151008, "Unable to find " << path);
    }
    int t = v.GetType();
    if (!Accepts(kind, t)) {
        GLIB_THROW(GLIB_Exception, 1151007,
                   "Expecting " << path << (withDefault ? kTyped[kind].defaultText : kTyped[kind].strictText)
                                << TypeName(t));
    }
    *found = true;
    return v;
}

// The getters without a default ignore f, since RequireTyped either returns an accepted value or
// throws.
bool GLOB_Object::GetBoolean(const std::string& key) const {
    bool f;
    return RequireTyped(key, kBoolean, false, &f).GetBoolean();
}
bool GLOB_Object::GetBoolean(const std::string& key, bool def) const {
    bool f;
    // The flag must be tested before v is read: for a missing key v is an empty handle, and
    // reading it would fail in ImplOf.
    GLOB_Object v = RequireTyped(key, kBoolean, true, &f);
    return f ? v.GetBoolean() : def;
}
int32_t GLOB_Object::GetInteger(const std::string& key) const {
    bool f;
    return RequireTyped(key, kInteger, false, &f).GetInteger();
}
int32_t GLOB_Object::GetInteger(const std::string& key, int32_t def) const {
    bool f;
    GLOB_Object v = RequireTyped(key, kInteger, true, &f);
    return f ? v.GetInteger() : def;
}
std::string GLOB_Object::GetName(const std::string& key) const {
    bool f;
    return RequireTyped(key, kName, false, &f).GetName();
}
std::string GLOB_Object::GetName(const std::string& key, const std::string& def) const {
    bool f;
    GLOB_Object v = RequireTyped(key, kName, true, &f);
    return f ? v.GetName() : def;
}
double GLOB_Object::GetReal(const std::string& key) const {
    bool f;
    // Accepts lets integers through for this kind, so the back end's GetReal is also called on
    // Integer objects.
    return RequireTyped(key, kReal, false, &f).GetReal();
}
double GLOB_Object::GetReal(const std::string& key, double def) const {
    bool f;
    GLOB_Object v = RequireTyped(key, kReal, true, &f);
    return f ? v.GetReal() : def;
}
std::string GLOB_Object::GetString(const std::string& key) const {
    bool f;
    return RequireTyped(key, kString, false, &f).GetString();
}
std::string GLOB_Object::GetString(const std::string& key, const std::string& def) const {
    bool f;
    GLOB_Object v = RequireTyped(key, kString, true, &f);
    return f ? v.GetString() : def;
}

namespace {
// Lets the path getters with a default be called on the result of an earlier failed lookup.
// Without it, a handle that has no back end would end in ImplOf instead of giving the default.
bool NoValue(const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; }
}  // namespace

// A string literal selects these overloads and is read as a path when it starts with '/' or '['.
// The std::string overloads above do not parse their key, so the same text passed there names a
// single entry.
bool GLOB_Object::GetBoolean(const char* path) const {
    bool f;
    return RequireTypedPath(path, kBoolean, false, &f).GetBoolean();
}
bool GLOB_Object::GetBoolean(const char* path, bool def) const {
    if (NoValue(*this)) return def;
    bool f;
    GLOB_Object v = RequireTypedPath(path, kBoolean, true, &f);
    return f ? v.GetBoolean() : def;
}
int32_t GLOB_Object::GetInteger(const char* path) const {
    bool f;
    return RequireTypedPath(path, kInteger, false, &f).GetInteger();
}
int32_t GLOB_Object::GetInteger(const char* path, int32_t def) const {
    if (NoValue(*this)) return def;
    bool f;
    GLOB_Object v = RequireTypedPath(path, kInteger, true, &f);
    return f ? v.GetInteger() : def;
}
std::string GLOB_Object::GetName(const char* path) const {
    bool f;
    return RequireTypedPath(path, kName, false, &f).GetName();
}
std::string GLOB_Object::GetName(const char* path, const std::string& def) const {
    if (NoValue(*this)) return def;
    bool f;
    GLOB_Object v = RequireTypedPath(path, kName, true, &f);
    return f ? v.GetName() : def;
}
double GLOB_Object::GetReal(const char* path) const {
    bool f;
    return RequireTypedPath(path, kReal, false, &f).GetReal();
}
double GLOB_Object::GetReal(const char* path, double def) const {
    if (NoValue(*this)) return def;
    bool f;
    GLOB_Object v = RequireTypedPath(path, kReal, true, &f);
    return f ? v.GetReal() : def;
}
std::string GLOB_Object::GetString(const char* path) const {
    bool f;
    return RequireTypedPath(path, kString, false, &f).GetString();
}
std::string GLOB_Object::GetString(const char* path, const std::string& def) const {
    if (NoValue(*this)) return def;
    bool f;
    GLOB_Object v = RequireTypedPath(path, kString, true, &f);
    return f ? v.GetString() : def;
}

// ---------------------------------------------------------------------------
// Paths.

namespace {

// State of a walk: the object reached, the container of the last step, and the key or index used
// in it. After an index step the key still holds the last name, so the type of parent tells which
// of the two applies. The parent stays an empty handle when the path had no step.
struct PathResult {
    GLOB_Object object;
    GLOB_Object parent;
    std::string key;
    int index = 0;
    bool found = true;
};

// Raises one code for both malformed paths and steps into the wrong kind of container. The
// reported source position is the one in this function, so the text has to tell the cases apart.
[[noreturn]] void PathError(const std::string& text) {
    // The message is limited as its fixed buffer of 512 bytes was.
    std::string m = text.size() > 511 ? text.substr(0, 511) : text;
    throw GLIB_Exception(1151003, m.c_str(), __FILE__, __LINE__);
}

// Repeats while the lexer asks for more data, so ResolvePath sees finished tokens only.
GLOB_StreamLexer::TokenType NextToken(GLOB_StreamLexer& lexer) {
    do {
        lexer.Step();
    } while (lexer.GetTokenType() == GLOB_StreamLexer::MoreData);
    return lexer.GetTokenType();
}

// Walks the path token by token from start. For "/Kids[2]" the name step sets parent to start, key
// to "Kids" and object to the array; the index step then makes that array the parent, sets index
// to 2 and takes the element as object. The same lexer reads names, brackets and numbers, so the
// path follows the syntax of PDF objects.
PathResult ResolvePath(const GLOB_Object& start, const char* path) {
    PathResult r;
    r.object = start;
    GLOB_StreamLexer lexer{std::string(path)};
    GLOB_Impl& impl = ImplOf(start);
    for (;;) {
        GLOB_StreamLexer::TokenType t = NextToken(lexer);
        if (t == GLOB_StreamLexer::EndOfData) return r;
        // Moved down before the step is tried, so that at the end parent is the container of the
        // last step, as PutByPath and RemoveByPath need.
        r.parent = r.object;
        int ptype = r.parent.GetType();
        if (t == GLOB_StreamLexer::Name) {
            if (!IsDictLike(ptype)) {
                GLIB_OStringStream os;
                os << "CosObj at '" << r.key << "' has type '" << GLOB_Object::TypeName(ptype)
                   << "' expecting Dict or Stream";
                PathError(os.str());
            }
            r.key = lexer.GetName();
            if (r.parent.GetImpl()->DictKnown(r.parent, r.key)) {
                r.object = r.parent.GetImpl()->DictGet(r.parent, r.key);
            } else {
                // A missing entry becomes a null and the walk goes on. Any further step then fails
                // its container test, because null is neither a dictionary nor an array. So found
                // can be false only for the last step: "/A/B" without A throws, and with A but no
                // B it reports not found.
                r.object = impl.NewNull();
                r.found = false;
            }
            continue;
        }
        // An index needs exactly '[', an integer and ']'. Any other shape drops out of the nested
        // tests to the parse error at the end of the loop.
        if (t == GLOB_StreamLexer::ArrayBegin) {
            t = NextToken(lexer);
            if (t == GLOB_StreamLexer::Integer) {
                int index = lexer.GetInteger();
                t = NextToken(lexer);
                if (t == GLOB_StreamLexer::ArrayEnd) {
                    r.index = index;
                    if (ptype != GLOB_TypeArray) {
                        GLIB_OStringStream os;
                        os << "CosObj at '" << r.key << "' has type '" << GLOB_Object::TypeName(ptype)
                           << "' expecting Array";
                        PathError(os.str());
                    }
                    // The unsigned comparison checks both ends at once: -1 turns into 4294967295
                    // and is out of range like any index past the end.
                    if (static_cast<unsigned>(index) < static_cast<unsigned>(r.parent.Length())) {
                        r.object = r.parent.GetAt(index);
                    } else {
                        r.object = impl.NewNull();
                        r.found = false;
                    }
                    continue;
                }
            }
        }
        GLIB_OStringStream os;
        os << "Error parsing '" << path << "' near '" << lexer.GetTokenText() << "'";
        PathError(os.str());
    }
}

}  // namespace

// A missing last step gives a null object here; use FindByPath to tell it from an entry that is
// really null.
GLOB_Object GLOB_Object::GetByPath(const char* path) const {
    if (!IsPathText(path)) return Get(path ? path : "");
    return ResolvePath(*this, path).object;
}

// With a null out this is a mere test of presence. For a real path, out is written even when the
// result is false, and then receives the null object.
bool GLOB_Object::FindByPath(const char* path, GLOB_Object* out) const {
    if (!IsPathText(path)) {
        if (out) return Lookup(path ? path : "", *out);
        return Known(path ? path : "");
    }
    PathResult r = ResolvePath(*this, path);
    if (out) *out = r.object;
    return r.found;
}

// Only a missing last step gives false; a missing step before it throws from ResolvePath.
bool GLOB_Object::KnownByPath(const char* path) const {
    if (!IsPathText(path)) return Known(path ? path : "");
    return ResolvePath(*this, path).found;
}

// The last entry need not exist, but its container must. For "/A/B" with a dictionary A that lacks
// B, the walk ends with parent A and key "B", and the put adds the entry.
void GLOB_Object::PutByPath(const char* path, const GLOB_Object& value) {
    GLOB_Impl& impl = ImplOf(*this);
    if (!IsPathText(path)) {
        impl.DictPut(*this, path ? path : "", value);
        return;
    }
    PathResult r = ResolvePath(*this, path);
    if (r.parent.IsNullHandle()) return;  // an empty path names no entry
    // Chosen by the container and not by what is filled in: after "/Kids[2]" both key and index
    // are set, and only the index belongs to the array.
    if (r.parent.GetType() == GLOB_TypeArray)
        impl.ArrayPut(r.parent, r.index, value);
    else
        impl.DictPut(r.parent, r.key, value);
}

void GLOB_Object::RemoveByPath(const char* path) {
    if (!IsPathText(path)) {
        Remove(path ? path : "");
        return;
    }
    PathResult r = ResolvePath(*this, path);
    // Removing something absent does nothing. The test also keeps an index that is out of range
    // from reaching ArrayRemove.
    if (!r.found || r.parent.IsNullHandle()) return;
    int t = r.parent.GetType();
    if (t == GLOB_TypeArray)
        r.parent.GetImpl()->ArrayRemove(r.parent, r.index);
    else if (IsDictLike(t))
        r.parent.GetImpl()->DictRemove(r.parent, r.key);
}

// ---------------------------------------------------------------------------
// Dump.

std::ostream& GLOB_Object::Dump(std::ostream& os) const {
    // Holds the arrays being printed at the moment, from the outermost inwards.
    std::vector<GLOB_Object> path;
    DumpTo(os, path);
    return os;
}

// Recursion goes through arrays only, because dictionaries and streams just list their keys. That
// is why the cycle check has to track nothing but arrays.
void GLOB_Object::DumpTo(std::ostream& os, std::vector<GLOB_Object>& path) const {
    int t = GetType();
    switch (t) {
        case GLOB_TypeNull:
            os << "null";
            return;
        case GLOB_TypeBoolean:
            os << (GetBoolean() ? "true" : "false");
            return;
        case GLOB_TypeInteger:
            os << GetInteger();
            return;
        case GLOB_TypeReal:
            os << GLOB_FormatReal(GetReal());
            return;
        case GLOB_TypeName:
            os << GetName();
            return;
        case GLOB_TypeString: {
            std::string s = GetString();
            // The text is cut at the first zero byte: the bytes a, b, 0, c print as "(ab)".
            // Without a zero, find returns npos and the whole string is shown.
            os << "(" << s.substr(0, s.find('\0')) << ")";
            return;
        }
        case GLOB_TypeArray: {
            // An array met again inside itself (through shared or indirect
            // elements) is shown by a marker instead of being entered again.
            for (const GLOB_Object& p : path) {
                if (p.m_impl == m_impl && p == *this) {
                    if (IsIndirect()) {
                        GLOB_ObjectID id = GetObjectID();
                        os << "-ref:" << id.GetNumber() << "," << id.GetGeneration() << "-";
                    } else {
                        os << "[...]";
                    }
                    return;
                }
            }
            // Pushed before the elements and popped after them, so path is the current chain and
            // not a list of all arrays seen. An array that occurs twice side by side is printed in
            // full both times.
            path.push_back(*this);
            os << "[ ";
            int n = Length();
            for (int i = 0; i < n; ++i) {
                GetAt(i).DumpTo(os, path);
                os << " ";
            }
            os << "]";
            path.pop_back();
            return;
        }
        case GLOB_TypeDict:
        case GLOB_TypeStream: {
            GLOB_KeyList keys;
            // The keys appear in whatever order the back end delivers them, so dumps of equal
            // dictionaries may differ.
            GetKeys(keys, true);
            os << (t == GLOB_TypeDict ? "-dict-" : "-stream-") << " (" << keys.size() << " keys";
            if (!keys.empty()) {
                os << ":";
                for (const auto& k : keys) os << " /" << k;
            }
            os << ")";
            return;
        }
        case GLOB_TypeMark:
            os << "{mark}";
            return;
        case GLOB_TypeReference: {
            GLOB_ObjectID id = GetObjectID();
            os << "-ref:" << id.GetNumber() << "," << id.GetGeneration() << "-";
            return;
        }
        default:
            os << "Unknown type: " << t;
            return;
    }
}

// ---------------------------------------------------------------------------
// Further operations.

GLOB_Object GLOB_Object::CopyToScratchDoc() const { return GLOB_ObjectFactory::GetScratchDoc().Copy(*this, 1); }

// Makes a new container in the document of the source and passes each element through Copy. The
// indirect flag applies to the container alone. Types other than array and dictionary, streams
// included, give an empty handle, which callers must check for.
GLOB_Object GLOB_Object::Duplicate(const GLOB_Object& source, bool indirect) {
    int t = source.GetType();
    if (t == GLOB_TypeArray) {
        GLOB_Doc doc = source.GetDoc();
        int n = source.Length();
        GLOB_Object result = doc.NewArray(n, indirect);
        for (int i = 0; i < n; ++i) result.PutAt(i, doc.Copy(source.GetAt(i), 0));
        return result;
    }
    if (t == GLOB_TypeDict) {
        GLOB_Doc doc = source.GetDoc();
        GLOB_Object result = doc.NewDict(source.CountKeys(), indirect);
        GLOB_KeyList keys;
        source.GetKeys(keys, true);
        for (const auto& k : keys) result.PutKey(k, doc.Copy(source.Get(k), 0));
        return result;
    }
    return GLOB_Object();
}

// Copying into the target's document first means that PutKey finds matching back ends and stores
// this copy, instead of making its own with a different second argument.
void GLOB_Object::CopyKey(const std::string& key, const GLOB_Object& from, GLOB_Object& to) {
    GLOB_Object value = from.Get(key);
    GLOB_Object copy = to.GetDoc().Copy(value, 0);
    to.PutKey(key, copy);
}

// Without a usable document the array comes from the object factory and the indirect flag is
// ignored: that array is direct.
GLOB_Object GLOB_Object::MakeArray(const GLOB_ObjectList& objects, const GLOB_Doc* doc, bool indirect) {
    GLOB_Object array;
    int n = static_cast<int>(objects.size());
    if (doc && doc->GetImpl())
        array = const_cast<GLOB_Doc*>(doc)->NewArray(n, indirect);
    else
        array = GLOB_ObjectFactory::NewArray(n, false);
    // Taken from the new array and not from doc, so the test for foreign elements below holds in
    // both cases.
    GLOB_Impl* impl = array.GetImpl();
    for (int i = 0; i < n; ++i) {
        const GLOB_Object& o = objects[static_cast<size_t>(i)];
        if (o.GetImpl() == impl && !o.IsNullHandle())
            impl->ArrayPut(array, i, o);
        else
            impl->ArrayPut(array, i, impl->Copy(o, 1));
    }
    return array;
}

// Judges by lengths alone and does not ask for decoding. A raw length of 8 with a decoded length
// known to be 0 counts as empty; with 17 raw bytes the answer is false whatever they decode to,
// and so it is when the decoded length is not known yet.
bool GLOB_IsEmptyStream(const GLOB_StreamData& data) {
    const std::int64_t raw = data.GetRawLength();
    if (raw == 0) return true;
    return raw <= 16 && data.IsDecodedLengthKnown() && data.GetDecodedLength() == 0;
}

// Handles of different back ends are unequal here even if their contents agree; IsEqual compares
// contents. Two handles without a back end are equal.
bool operator==(const GLOB_Object& a, const GLOB_Object& b) {
    if (a.m_impl != b.m_impl) return false;
    if (a.m_impl == nullptr) return true;
    return a.m_impl->IsEqual(a, b);
}

bool GLOB_Object::HasObjectHook() const { return ImplOf(*this).HasObjectHook(); }

void GLOB_Object::CallObjectHook(int value) const {
    GLOB_Impl& impl = ImplOf(*this);
    // A direct object has no object number to pass to the hook, so the call does nothing for it.
    if (impl.IsIndirect(*this) && impl.HasObjectHook()) impl.ObjectHook(impl.GetObjectID(*this), value);
}

// ---------------------------------------------------------------------------
// Deep equality.

bool GLOB_Object::IsEqual(const GLOB_Object& a, const GLOB_Object& b) {
    // A fresh set for each comparison: its remembered results hold only as long as neither object
    // changes.
    GLOB_VisitedSet visited;
    return IsDeepEqual(a, b, visited);
}

namespace {

// Lengths are compared first, so every index read from a is also valid in b.
bool CompareArrays(const GLOB_Object& a, const GLOB_Object& b, GLOB_VisitedSet& visited) {
    int n = a.Length();
    if (n != b.Length()) return false;
    for (int i = 0; i < n; ++i)
        if (!GLOB_Object::IsDeepEqual(a.GetAt(i), b.GetAt(i), visited)) return false;
    return true;
}

// The order of entries carries no meaning in a dictionary. Both lists are sorted by key and then
// compared pair by pair, so entries A, B equal entries B, A, and a key that one side lacks shows
// up as a mismatch at some position.
bool CompareDicts(const GLOB_Object& a, const GLOB_Object& b, GLOB_VisitedSet& visited) {
    GLOB_KeyValueList la, lb;
    a.GetKeyValues(la, true);
    b.GetKeyValues(lb, true);
    if (la.size() != lb.size()) return false;
    auto byKey = [](const auto& x, const auto& y) { return x.first < y.first; };
    std::stable_sort(la.begin(), la.end(), byKey);
    std::stable_sort(lb.begin(), lb.end(), byKey);
    for (size_t i = 0; i < la.size(); ++i) {
        if (la[i].first != lb[i].first) return false;
        if (!GLOB_Object::IsDeepEqual(la[i].second, lb[i].second, visited)) return false;
    }
    return true;
}

// These entries tell how and where the bytes are stored, not what they mean, so two streams may
// differ in them and still have the same content.
bool IsStreamKey(const std::string& k) {
    return k == GLOB_KeyLength() || k == GLOB_KeyFilter() || k == GLOB_KeyDecodeParms() || k == GLOB_KeyF() ||
           k == GLOB_KeyFFilter() || k == GLOB_KeyFDecodeParms();
}

// Works in two stages. When the dictionaries agree, filters included, the raw lengths and bytes
// decide. Otherwise the storage keys are left out and the content is compared. Equal data stored
// once with FlateDecode and once without a filter fails the first stage at Filter and can still be
// found equal in the second.
bool CompareStreams(const GLOB_Object& a, const GLOB_Object& b, GLOB_VisitedSet& visited) {
    GLOB_StreamData da = a.GetStreamData();
    GLOB_StreamData db = b.GetStreamData();
    if (CompareDicts(a, b, visited)) {
        if (da.GetRawLength() != db.GetRawLength()) return false;
        return iGLOB_SameBytes(da, db, 1);
    }
    // Saves comparing the data when both decoded lengths are at hand; an unknown length proves
    // nothing and is passed over.
    if (da.IsDecodedLengthKnown() && db.IsDecodedLengthKnown() && da.GetDecodedLength() != db.GetDecodedLength())
        return false;
    GLOB_KeyValueList la, lb;
    a.GetKeyValues(la, true);
    b.GetKeyValues(lb, true);
    auto strip = [](GLOB_KeyValueList& l) {
        l.erase(std::remove_if(l.begin(), l.end(), [](const auto& kv) { return IsStreamKey(kv.first); }), l.end());
    };
    strip(la);
    strip(lb);
    if (la.size() != lb.size()) return false;
    // Equal counts and every key of a found in b mean equal key sets, so no sorting is needed. The
    // lookup runs on the complete dictionary of b, which does no harm because the list of a no
    // longer holds storage keys.
    for (const auto& kv : la) {
        GLOB_Object other;
        if (!b.Lookup(kv.first, other)) return false;
        if (!GLOB_Object::IsDeepEqual(kv.second, other, visited)) return false;
    }
    return iGLOB_SameBytes(da, db, 0);
}

}  // namespace

// Compares by value across documents, descending through containers with one visited set that must
// be handed to every nested call; a new set further down would lose track of cycles.
bool GLOB_Object::IsDeepEqual(const GLOB_Object& a, const GLOB_Object& b, GLOB_VisitedSet& visited) {
    if (a.m_impl == b.m_impl) {
        if (a.m_impl == nullptr) return true;
        // A shortcut for the same object. Unequal here settles nothing, as two separate objects
        // may still have equal contents.
        if (a.m_impl->IsEqual(a, b)) return true;
    }
    int ta = a.GetType();
    int tb = b.GetType();
    // Integer and real are compared as numbers, so 1 equals 1.0; any other difference of type is
    // final.
    if (ta != tb) {
        if ((ta == GLOB_TypeInteger && tb == GLOB_TypeReal) || (ta == GLOB_TypeReal && tb == GLOB_TypeInteger))
            return GLOB_RealsEqual(a.GetReal(), b.GetReal());
        return false;
    }
    switch (ta) {
        case GLOB_TypeNull:
        case GLOB_TypeMark:
            return true;
        case GLOB_TypeBoolean:
            return a.GetBoolean() == b.GetBoolean();
        case GLOB_TypeInteger:
            return a.GetInteger() == b.GetInteger();
        case GLOB_TypeReal:
            return GLOB_RealsEqual(a.GetReal(), b.GetReal());
        case GLOB_TypeName:
            return a.GetName() == b.GetName();
        case GLOB_TypeString:
            return a.GetString() == b.GetString();
        // References are compared by object number and generation and are not followed.
        case GLOB_TypeReference:
            return a.GetObjectID() == b.GetObjectID();
        case GLOB_TypeArray:
        case GLOB_TypeDict: {
            bool ia = a.IsIndirect();
            bool ib = b.IsIndirect();
            if (ia && ib) {
                GLOB_VisitedSet::Key key = GLOB_VisitedSet::MakeKey(a.GetObjectID(), b.GetObjectID());
                auto it = visited.m_indirect.find(key);
                if (it != visited.m_indirect.end()) return it->second;
                // Entered as equal before the contents are compared, which ends cycles. When a
                // page leads to its parent and the parent's Kids lead back to the page, the second
                // meeting returns true and the remaining entries decide.
                visited.m_indirect[key] = true;
                bool r = ta == GLOB_TypeArray ? CompareArrays(a, b, visited) : CompareDicts(a, b, visited);
                // Replaces the provisional value, so a pair of indirect objects reached again by
                // another route takes this result without a new comparison.
                visited.m_indirect[key] = r;
                return r;
            }
            // Direct containers may be shared and so form cycles of their
            // own: a pair met again while it is being compared counts as equal.
            GLOB_VisitedSet::DirectKey dk{a.m_impl, {a.m_words[0], a.m_words[1], a.m_words[2]},
                                          b.m_impl, {b.m_words[0], b.m_words[1], b.m_words[2]}};
            // Also used when just one side is indirect, since the pair of object numbers then does
            // not exist. The key holds back end and words of both sides, so it identifies the
            // exact pair.
            if (!visited.m_directInProgress.insert(dk).second) return true;
            bool r = ta == GLOB_TypeArray ? CompareArrays(a, b, visited) : CompareDicts(a, b, visited);
            // Only pairs still being compared may count as equal unseen. If the entry stayed, a
            // pair found different would pass as equal at its next meeting.
            visited.m_directInProgress.erase(dk);
            return r;
        }
        case GLOB_TypeStream:
            return CompareStreams(a, b, visited);
        default:
            GLIB_FATAL("GLOB_Object::IsDeepEqual unsupported object type: " << ta);
    }
}
