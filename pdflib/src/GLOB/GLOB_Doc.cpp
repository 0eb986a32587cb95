/*
 * Forwards document operations to a counted back end and builds objects inside it. Most calls go
 * through Impl, which stops on an empty handle. A document without a path is first saved to a
 * temporary file; a flag on the back end then hides that file from GetFileSpec and HasFile until
 * SaveAs moves the document to a real file and deletes the temporary one. Values from elsewhere
 * enter dictionaries through PutOwned, so that a container does not end up holding an object of
 * another document. MakeCosObj rebuilds whole structures recursively, and ParseObject builds one
 * object from text.
 */
#include "GLOB/GLOB_Doc.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_FileSpecification.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_OperatorParser.h"
#include "GLOB/GLOB_StreamData.h"

#include "GLIB/GLIB_CallbackBase.h"
#include "GLIB/GLIB_MessageDispatcher.h"
#include "GLIB/GLIB_MessageTarget.h"

GLOB_Doc::GLOB_Doc(GLOB_Impl* impl) : m_impl(impl) {
    if (m_impl) m_impl->AddRef();
}

GLOB_Doc::GLOB_Doc(const GLOB_Doc& other) : m_impl(other.m_impl) {
    if (m_impl) m_impl->AddRef();
}

GLOB_Doc& GLOB_Doc::operator=(const GLOB_Doc& other) {
    if (this == &other) return *this;
    // The new back end is referenced before the old one is released. Two different handles may
    // share one back end and pass the test above; releasing first could then drop the count to
    // zero and destroy what is about to be kept.
    GLOB_Impl* old = m_impl;
    m_impl = other.m_impl;
    if (m_impl) m_impl->AddRef();
    if (old) old->Release();
    return *this;
}

GLOB_Doc::~GLOB_Doc() {
    if (m_impl) {
        GLOB_Impl* impl = m_impl;
        // The member is cleared first, so code that runs during Release no longer finds the back
        // end through this handle.
        m_impl = nullptr;
        impl->Release();
    }
}

GLOB_Impl& GLOB_Doc::Impl() const {
    // GetImplType, GetImplTypeName and GetWarnings test the pointer themselves instead of coming
    // here, which is why they still answer on an empty handle.
    if (!m_impl) GLIB_FATAL("GLOB_Doc: the document handle has no back end");
    return *m_impl;
}

void GLOB_Doc::Create(const std::string& header, int flags) {
    Impl().Create(header, flags);
    // The hook runs only after the back end has succeeded; an exception from Create or Open skips
    // it.
    OnOpen();
}

void GLOB_Doc::Create(const GFIL_FileSpec& spec, const std::string& header, int flags) {
    Impl().Create(spec, header, flags);
    OnOpen();
}

void GLOB_Doc::Open(const GFIL_FileSpec& spec, int flags, const std::string& password) {
    Impl().Open(spec, flags, password);
    OnOpen();
}

void GLOB_Doc::Close() {
    // The hook comes first, while the back end is still open and its observers are registered.
    // Observers are removed before the back end closes, so they hear nothing of the closing
    // itself. They are kept by the back end, not by this handle, so those added through another
    // handle on the same back end go too.
    OnClose();
    RemoveAllObservers();
    Impl().Close();
}

void GLOB_Doc::Save(int version, bool fullSave) {
    GLOB_Impl& impl = Impl();
    // Only a document that already has a path is saved in place. Otherwise SaveAs writes a new
    // file, and fullSave has no effect.
    if (iGLOB_SpecHasPath(impl.GetFileSpec())) {
        impl.Save(version, fullSave);
        return;
    }
    GFIL_FileSpec temp = iGLOB_CreateTempFileSpec();
    try {
        impl.SaveAs(temp, version);
    } catch (...) {
        // The temporary file is not the document's: remove it again.
        try {
            // A failure to delete is swallowed here so that the throw below passes on the error
            // from SaveAs, which is the one the caller needs.
            iGLOB_DeleteFile(temp);
        } catch (...) {
        }
        throw;
    }
    // Set only after a successful write, since the flag is what makes a later SaveAs delete the
    // file at the back end's path.
    impl.SetOwnsTempFile(true);
}

void GLOB_Doc::SaveAs(const GFIL_FileSpec& spec, int version) {
    GLOB_Impl& impl = Impl();
    if (!impl.OwnsTempFile()) {
        impl.SaveAs(spec, version);
        return;
    }
    // The path is taken before SaveAs, because afterwards the back end may already name the new
    // file. If SaveAs throws, the flag is still set and the temporary file is kept.
    GFIL_FileSpec temp = impl.GetFileSpec();
    impl.SaveAs(spec, version);
    // Ownership ends before the deletion is tried. A failed deletion is only traced, and the
    // document still reports its new file.
    impl.SetOwnsTempFile(false);
    try {
        iGLOB_DeleteFile(temp);
    } catch (const GLIB_Exception& e) {
        GLIB_TRACE(GLIB_TRACE_ERROR, "Failed to delete temporary file " << GLIB_ToNarrow(iGLOB_SpecPath(temp)) << ": "
                                                                        << e.GetDeveloperMessageNarrow());
    }
}

void GLOB_Doc::SetDocSecurity(const std::string& userPassword, const std::string& ownerPassword, int permissions,
                              const std::string& currentOwnerPassword) {
    Impl().SetDocSecurity(userPassword, ownerPassword, permissions, currentOwnerPassword);
}

int GLOB_Doc::GetPermissions() const { return Impl().GetPermissions(); }

int GLOB_Doc::GetImplType() const { return m_impl ? m_impl->GetImplType() : GLOB_ImplNone; }

std::string GLOB_Doc::GetImplTypeName() const {
    if (!m_impl) return "NoImplementation";
    const char* name = GLOB_Impl::ImplTypeName(m_impl->GetImplType());
    // A std::string must not be built from a null pointer, so a type without a name gives an empty
    // string.
    return name ? name : "";
}

GLOB_Object GLOB_Doc::GetRoot() const { return Impl().GetRoot(); }
GLOB_Object GLOB_Doc::GetInfoDict() const { return Impl().GetInfoDict(); }
void GLOB_Doc::SetInfo(const std::string& key, const std::string& text) { Impl().SetInfo(key, text); }
void GLOB_Doc::SetTrapped(const std::string& text) { Impl().SetTrapped(text); }
std::string GLOB_Doc::GetHeader() const { return Impl().GetHeader(); }
bool GLOB_Doc::IsOpen() const { return Impl().IsOpen(); }
bool GLOB_Doc::IsReadOnly() const { return Impl().IsReadOnly(); }
bool GLOB_Doc::IsSaved() const { return Impl().IsSaved(); }

GFIL_FileSpec GLOB_Doc::GetFileSpec() const {
    GLOB_Impl& impl = Impl();
    // The empty specification tells callers that the document has no file of its own yet, although
    // its data is in a temporary one.
    if (impl.OwnsTempFile()) return GFIL_FileSpec();
    return impl.GetFileSpec();
}

bool GLOB_Doc::HasFile() const {
    GLOB_Impl& impl = Impl();
    if (impl.OwnsTempFile()) return false;
    return iGLOB_SpecHasPath(impl.GetFileSpec());
}

void GLOB_Doc::AddObserver(GLIB_CallbackBase* callback) { Impl().Register(callback); }
void GLOB_Doc::RemoveObserver(GLIB_MessageTarget* target) { Impl().Unregister(target); }

// Each callback is told OnUnregister and removed, first to last.
void GLOB_Doc::RemoveAllObservers() { Impl().GetDispatcher().UnregisterAll(); }

void GLOB_Doc::CallDocumentHook(int value) { Impl().DocumentHook(value); }

std::vector<std::string> GLOB_Doc::GetWarnings() const { return m_impl ? m_impl->GetWarnings() : std::vector<std::string>(); }

GLOB_Object GLOB_Doc::NewNull() { return Impl().NewNull(); }
GLOB_Object GLOB_Doc::NewMark() { return Impl().NewMark(); }
GLOB_Object GLOB_Doc::NewBoolean(bool value, bool indirect) { return Impl().NewBoolean(value, indirect); }
GLOB_Object GLOB_Doc::NewInteger(int32_t value, bool indirect) { return Impl().NewInteger(value, indirect); }
GLOB_Object GLOB_Doc::NewReal(double value, bool indirect) { return Impl().NewReal(value, indirect); }
GLOB_Object GLOB_Doc::NewName(const std::string& name, bool indirect) { return Impl().NewName(name, indirect); }
GLOB_Object GLOB_Doc::NewString(const std::string& bytes, bool indirect) { return Impl().NewString(bytes, indirect); }
GLOB_Object GLOB_Doc::NewArray(int size, bool indirect) { return Impl().NewArray(size, indirect); }
GLOB_Object GLOB_Doc::NewDict(int size, bool indirect) { return Impl().NewDict(size, indirect); }

GLOB_Object GLOB_Doc::Copy(const GLOB_Object& obj, int deep) { return Impl().Copy(obj, deep); }
GLOB_Object GLOB_Doc::Copy(const GLOB_Object& obj, const GLOB_ObjectMap& seed, int deep) {
    return Impl().Copy(obj, seed, deep);
}

void GLOB_Doc::PutOwned(const GLOB_Object& dict, const std::string& key, const GLOB_Object& value) {
    GLOB_Object v = value;
    // The test for a null handle comes before the back ends are compared. A null handle is not
    // copied but replaced by a null object on the next line, so the dictionary receives a real
    // object.
    if (!v.IsNullHandle() && v.GetImpl() != m_impl) v = Copy(v, 1);
    if (v.IsNullHandle()) v = NewNull();
    Impl().DictPut(dict, key, v);
}

GLOB_Object GLOB_Doc::NewStreamDict(int capacity, const GLOB_Object& dict) {
    GLOB_Object d = NewDict(capacity, false);
    // Anything other than a dictionary, a null handle included, leaves the new dictionary empty.
    if (!dict.IsNullHandle() && dict.GetType() == GLOB_TypeDict) {
        GLOB_KeyValueList entries;
        dict.GetKeyValues(entries, true);
        for (const auto& kv : entries) PutOwned(d, kv.first, Copy(kv.second, 0));
        // A leftover filter entry would make readers decode data that is not encoded that way, as
        // NewStream puts a filter only when the data has one. The length may stay, because both
        // callers put their own.
        for (const std::string* key : {&GLOB_KeyFilter(), &GLOB_KeyDecodeParms(), &GLOB_KeyF(), &GLOB_KeyFFilter(),
                                       &GLOB_KeyFDecodeParms()})
            Impl().DictRemove(d, *key);
    }
    return d;
}

GLOB_Object GLOB_Doc::NewStream(const GLOB_StreamData& data, const GLOB_Object& dict) {
    // Room for the three entries that may be added below: filter, decode parameters and length.
    GLOB_Object d = NewStreamDict(3, dict);
    // Data without filters gets neither entry: a null value would only
    // stand for an absent one.
    auto present = [](const GLOB_Object& o) { return !o.IsNullHandle() && o.GetType() != GLOB_TypeNull; };
    GLOB_Object filter = data.GetFilter();
    if (present(filter)) {
        PutOwned(d, GLOB_KeyFilter(), filter);
        // Decode parameters mean something only together with a filter, so they are looked at only
        // inside this branch.
        GLOB_Object parms = data.GetDecodeParms();
        if (present(parms)) PutOwned(d, GLOB_KeyDecodeParms(), parms);
    }
    // This is the encoded length, as the length entry requires. 2147483647 still goes in as an
    // integer, 2147483648 as a real; a double holds whole numbers exactly up to 2^53.
    std::int64_t length = data.GetRawLength();
    // Lengths beyond 32 bits cannot be integer objects; a real keeps them exact.
    PutOwned(d, GLOB_KeyLength(),
             length <= INT32_MAX ? NewInteger(static_cast<int32_t>(length), false)
                                 : NewReal(static_cast<double>(length), false));
    return Impl().NewStream(data, d);
}

GLOB_Object GLOB_Doc::NewExternalStream(const GFIL_FileSpec& file, bool absolute, const GLOB_Object& fileFilter,
                                        const GLOB_Object& fileDecodeParms, const GLOB_Object& dict) {
    GLOB_Object d = NewStreamDict(4, dict);
    GLOB_FileSpecification spec(file, absolute, this);
    PutOwned(d, GLOB_KeyF(), spec);
    auto isNull = [](const GLOB_Object& o) { return o.IsNullHandle() || o.GetType() == GLOB_TypeNull; };
    if (!isNull(fileFilter)) {
        PutOwned(d, GLOB_KeyFFilter(), fileFilter);
        if (!isNull(fileDecodeParms)) PutOwned(d, GLOB_KeyFDecodeParms(), fileDecodeParms);
    }
    // The length counts the bytes inside this document, not those of the external file, hence
    // zero.
    PutOwned(d, GLOB_KeyLength(), NewInteger(0, false));
    GLOB_StreamData data;
    // Writing is finished although nothing was written, so the back end is handed a completed,
    // empty body.
    data.FinishWriting();
    return Impl().NewStream(data, d);
}

// A container of the source on the current walk and what it is rebuilt as.
struct GLOB_Doc::MakeCosPathEntry {
    // The words are compared together with the back end, since equal words in two documents need
    // not mean the same object.
    GLOB_Impl* impl;
    uint32_t words[3];
    GLOB_Object result;
};

GLOB_Object GLOB_Doc::MakeCosObj(const GLOB_Object& obj, int flags) {
    std::vector<MakeCosPathEntry> path;
    return MakeCosObjOn(obj, flags, path);
}

GLOB_Object GLOB_Doc::MakeCosObjOn(const GLOB_Object& obj, int flags, std::vector<MakeCosPathEntry>& path) {
    // A null handle is treated like a null object. The simple types below are rebuilt as direct
    // objects whatever the flags say.
    if (obj.IsNullHandle()) return NewNull();
    const int type = obj.GetType();
    switch (type) {
        case GLOB_TypeNull:
            return NewNull();
        case GLOB_TypeBoolean:
            return NewBoolean(obj.GetBoolean(), false);
        case GLOB_TypeInteger:
            return NewInteger(obj.GetInteger(), false);
        case GLOB_TypeReal:
            return NewReal(obj.GetReal(), false);
        case GLOB_TypeName:
            return NewName(obj.GetName(), false);
        case GLOB_TypeString:
            return NewString(obj.GetString(), false);
        case GLOB_TypeArray:
        case GLOB_TypeDict:
        case GLOB_TypeStream:
            break;
        default:
            GLIB_FATAL("MakeCosObj: Unrecognized type: " << type);
    }
    // Only containers still being rebuilt are on the path. A dictionary whose grandchild points
    // back to it is found here, while an array that holds the same dictionary twice, side by side,
    // has it rebuilt twice, because the first visit has already left the path.
    for (const MakeCosPathEntry& e : path)
        if (e.impl == obj.GetImpl() && e.words[0] == obj.GetWord(0) && e.words[1] == obj.GetWord(1) &&
            e.words[2] == obj.GetWord(2))
            return e.result;

    // The flags a container's children receive: the nested flags become the
    // flags of the children themselves; a flag for this container alone is
    // not handed down (as in the parser).
    int childFlags = flags & ~(ParseTopDictIndirect | ParseTopArrayIndirect);
    // With flags 1 an outer dictionary is indirect and its children get 0. With flags 2 it stays
    // direct and its children get 3, which they hand down unchanged, so dictionaries at deeper
    // levels become indirect as well.
    if (flags & ParseNestedDictIndirect) childFlags |= ParseTopDictIndirect;
    if (flags & ParseNestedArrayIndirect) childFlags |= ParseTopArrayIndirect;

    GLOB_Object source = type == GLOB_TypeStream ? obj.GetStreamDict() : obj;
    GLOB_Object result;
    if (type == GLOB_TypeArray) {
        const int n = source.Length();
        result = NewArray(n, (flags & ParseTopArrayIndirect) != 0);
    } else {
        // A stream's dictionary is made direct whatever the flags, because NewStream copies its
        // entries into the stream's own dictionary.
        result = NewDict(source.CountKeys(), type == GLOB_TypeDict && (flags & ParseTopDictIndirect) != 0);
    }
    // The entry must be on the path before the children are visited; otherwise a child that points
    // back would start the rebuild again and the recursion would not end.
    path.push_back(MakeCosPathEntry{obj.GetImpl(), {obj.GetWord(0), obj.GetWord(1), obj.GetWord(2)}, result});
    try {
        if (type == GLOB_TypeArray) {
            const int n = source.Length();
            for (int i = 0; i < n; ++i) {
                GLOB_Object v = MakeCosObjOn(source.GetAt(i), childFlags, path);
                Impl().ArrayPut(result, i, v);
            }
        } else {
            GLOB_KeyList keys;
            source.GetKeys(keys, true);
            for (const std::string& key : keys) PutOwned(result, key, MakeCosObjOn(source.Get(key), childFlags, path));
        }
    } catch (...) {
        // The path must again list just the containers above this one when the exception leaves.
        path.pop_back();
        throw;
    }
    path.pop_back();
    // The rebuilt entries are combined with the source's data; NewStream replaces the filter and
    // length entries with those that fit the data.
    if (type == GLOB_TypeStream) return NewStream(obj.GetStreamData(), result);
    return result;
}

GLOB_Object GLOB_Doc::ParseObject(const std::string& text, int flags) {
    GLOB_OperatorParser parser(*this, flags);
    parser.SetText(text);
    // ParseNext returns true when it meets an operator, which has no place in a lone object. Text
    // made of operands alone runs to its end and leaves them on the stack.
    if (parser.ParseNext())
        GLIB_THROW(GLIB_Exception, 1151014,
                   "Unexpected operator '" << parser.GetOperator() << "' detected while parsing '" << text << "'");
    GLOB_OperandStack operands = parser.GetOperands();
    // "[1 2]" is one object and passes; "1 2" leaves two and an empty text none, and both are
    // refused with the same error code as an operator.
    if (operands.GetCount() != 1)
        GLIB_THROW(GLIB_Exception, 1151014,
                   "Encountered " << operands.GetCount() << " objects (1 expected) while parsing '" << text << "'");
    return operands[0].ToObject(this);
}
