#include "GLOB/GLOB_Impl.h"

#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_OStringStream.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_StreamData.h"

GLOB_Impl::GLOB_Impl()
    : m_refCount(0), m_open(false), m_readOnly(false), m_saved(false), m_ownsTempFile(false) {}

GLOB_Impl::~GLOB_Impl() {
    if (m_ownsTempFile && iGLOB_SpecHasPath(m_fileSpec)) {
        try {
            if (iGLOB_SpecExists(m_fileSpec)) iGLOB_DeleteFile(m_fileSpec);
        } catch (const GLIB_Exception& e) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "Failed to delete temporary file " << GLIB_ToNarrow(iGLOB_SpecPath(m_fileSpec))
                                                                            << ": " << e.GetDeveloperMessageNarrow());
        }
    }
}

void GLOB_Impl::AttachObject(const GLOB_Object&) {}
void GLOB_Impl::DetachObject(const GLOB_Object&) {}

GLOB_Object GLOB_Impl::NewMark() { return GLOB_ObjectFactory::NewMark(); }

bool GLOB_Impl::HasObjectHook() { return false; }
void GLOB_Impl::ObjectHook(const GLOB_ObjectID&, int) {}
void GLOB_Impl::DocumentHook(int) {}

GLOB_Doc GLOB_Impl::GetDoc() { return GLOB_Doc(this); }

const char* GLOB_Impl::ImplTypeName(int kind) {
    static const struct {
        int kind;
        const char* name;
    } kRows[] = {
        {0, "VornHalden"},   {1, "PDFL_100"},    {2, "PDFL_400"},    {3, "PDFL_500"},
        {4, "PDFL_600"},     {5, "PDFL_610"},    {7, "Acrobat_400"}, {8, "Acrobat_500"},
        {9, "Acrobat_600"},  {10, "Acrobat_700"}, {11, "Memory"},
    };
    for (const auto& row : kRows)
        if (row.kind == kind) return row.name;
    return nullptr;
}

void GLOB_Impl::SetHeader(const std::string& text) {
    std::string::size_type end = text.find('\r');
    if (end == std::string::npos) end = text.find('\n');
    m_header = end == std::string::npos ? text : text.substr(0, end);
}

bool GLOB_Impl::HasValidHeader(const std::string& text) {
    if (text.empty() || text[0] != '%') return false;
    if (text.size() > 1 && text[1] == '!') return false;
    std::string::size_type dash = text.find('-');
    if (dash == std::string::npos) return false;
    std::string::size_type lineEnd = text.find('\r');
    if (lineEnd == std::string::npos) lineEnd = text.find('\n');
    return lineEnd == std::string::npos || lineEnd >= dash;
}

// ---------------------------------------------------------------------------
// Shallow equality.

std::vector<std::string> GLOB_Impl::GetWarnings() { return {}; }

bool GLOB_Impl::IsEqual(const GLOB_Object& a, const GLOB_Object& b) {
    bool ia = IsIndirect(a);
    if (ia != IsIndirect(b)) return false;
    int ta = GetType(a);
    int tb = GetType(b);
    if (ia) return ta == tb && GetObjectID(a) == GetObjectID(b);
    if (ta == tb) {
        switch (ta) {
            case GLOB_TypeNull:
            case GLOB_TypeMark:
                return true;
            case GLOB_TypeBoolean:
                return GetBoolean(a) == GetBoolean(b);
            case GLOB_TypeInteger:
                return GetInteger(a) == GetInteger(b);
            case GLOB_TypeReal:
                return GLOB_RealsEqual(GetReal(a), GetReal(b));
            case GLOB_TypeName:
                return GetName(a) == GetName(b);
            case GLOB_TypeString:
                return GetString(a) == GetString(b);
            case GLOB_TypeArray:
            case GLOB_TypeDict:
                return a.GetWord(0) == b.GetWord(0) && a.GetWord(1) == b.GetWord(1) && a.GetWord(2) == b.GetWord(2);
            default:
                GLIB_FATAL("Unsupported direct object type: " << ta);
        }
    }
    if ((ta == GLOB_TypeInteger && tb == GLOB_TypeReal) || (ta == GLOB_TypeReal && tb == GLOB_TypeInteger))
        return GLOB_RealsEqual(GetReal(a), GetReal(b));
    return false;
}

// ---------------------------------------------------------------------------
// Copy.

struct GLOB_Impl::CopyState {
    GLOB_ObjectMap& map;
    int deep;
    // Direct containers of the source whose copy is being built, with that
    // copy: a direct container met again inside itself (possible when direct
    // containers are shared) becomes the same copy, so the copy ends and the
    // cycle is kept.
    // Only the part of the path since the innermost indirect object is
    // searched: a cycle that passes through an indirect array or dictionary
    // ends at that object's entry in the map, so only the rest of a cycle
    // needs the path. This keeps the copy of a long chain (forms drawing
    // forms) linear instead of searching the whole path at every level.
    std::vector<std::pair<GLOB_Object, GLOB_Object>> directPath;
    size_t directBase = 0;
    // An indirect stream enters the map only once its dictionary is copied.
    // Met again inside itself, the search goes back to where the stream
    // first began, so the direct containers between the two meetings end
    // the cycle.
    std::map<GLOB_ObjectID, size_t> streamsInProgress{};
    // Containers being copied one inside the other. The copy descends once
    // per level; a file with a longer chain (forms drawing forms, pages
    // linking pages) is refused with an error instead of exhausting the
    // stack.
    int depth = 0;
};

namespace {
constexpr int kMaxCopyNesting = 2048;

struct CopyNesting {
    explicit CopyNesting(int& depth) : m_depth(depth) {
        if (++m_depth > kMaxCopyNesting) {
            --m_depth;
            GLIB_THROW(GLIB_Exception, 1151001, "Objects are nested deeper than " << kMaxCopyNesting << " levels to copy");
        }
    }
    ~CopyNesting() { --m_depth; }
    CopyNesting(const CopyNesting&) = delete;
    CopyNesting& operator=(const CopyNesting&) = delete;
    int& m_depth;
};
}  // namespace

// Inside an indirect object or a stream, the search of the direct path
// starts anew; it is restored when the object is done.
namespace {
struct DirectScope {
    DirectScope(size_t& base, size_t newBase) : m_base(base), m_saved(base) { base = newBase; }
    ~DirectScope() { m_base = m_saved; }
    DirectScope(const DirectScope&) = delete;
    DirectScope& operator=(const DirectScope&) = delete;
    size_t& m_base;
    size_t m_saved;
};
}  // namespace

GLOB_Object GLOB_Impl::Copy(const GLOB_Object& source, int deep) {
    GLOB_ObjectMap map;
    return CopyWithMap(source, map, deep);
}

GLOB_Object GLOB_Impl::Copy(const GLOB_Object& source, const GLOB_ObjectMap& seed, int deep) {
    GLOB_ObjectMap map(seed);
    return CopyWithMap(source, map, deep);
}

GLOB_Object GLOB_Impl::CopyWithMap(const GLOB_Object& source, GLOB_ObjectMap& map, int deep) {
    GLOB_Impl* sourceImpl = source.GetImpl();
    if (sourceImpl == nullptr) sourceImpl = GLOB_ObjectFactory::GetScratchDoc().GetImpl();
    CopyState state{map, sourceImpl == this ? deep : 1, {}};
    return CopyStep(source, state);
}

void GLOB_Impl::PutCopied(const GLOB_Object& container, const std::string* key, int index, const GLOB_Object& value) {
    GLOB_Object v = value;
    if (!value.IsNullHandle() && value.GetImpl() != this) v = Copy(value, 1);
    if (key)
        DictPut(container, *key, v);
    else
        ArrayPut(container, index, v);
}

GLOB_Object GLOB_Impl::CopyStep(const GLOB_Object& source, CopyState& state) {
    bool indirect = false;
    GLOB_ObjectID id;
    if (!source.IsNullHandle() && source.IsIndirect()) {
        if (state.deep == 0) return source;
        id = source.GetObjectID();
        auto it = state.map.find(id);
        if (it != state.map.end()) return it->second;
        indirect = true;
    }
    int type = source.GetType();
    GLOB_Object result;
    switch (type) {
        case GLOB_TypeBoolean:
            result = NewBoolean(source.GetBoolean(), indirect);
            break;
        case GLOB_TypeInteger:
            result = NewInteger(source.GetInteger(), indirect);
            break;
        case GLOB_TypeReal:
            result = NewReal(source.GetReal(), indirect);
            break;
        case GLOB_TypeName:
            result = NewName(source.GetName(), indirect);
            break;
        case GLOB_TypeString:
            result = NewString(source.GetString(), indirect);
            break;
        case GLOB_TypeArray:
        case GLOB_TypeDict: {
            if (!indirect) {
                for (size_t i = state.directBase; i < state.directPath.size(); ++i) {
                    const auto& entry = state.directPath[i];
                    if (entry.first.GetImpl() == source.GetImpl() && entry.first == source) return entry.second;
                }
            }
            if (type == GLOB_TypeArray) {
                int n = source.Length();
                result = NewArray(n, indirect);
            } else {
                result = NewDict(0, indirect);
            }
            if (indirect) state.map[id] = result;
            else state.directPath.emplace_back(source, result);
            DirectScope scope(state.directBase, indirect ? state.directPath.size() : state.directBase);
            CopyNesting nesting(state.depth);
            if (type == GLOB_TypeArray) {
                int n = source.Length();
                for (int i = 0; i < n; ++i) PutCopied(result, nullptr, i, CopyStep(source.GetAt(i), state));
            } else {
                GLOB_KeyValueList entries;
                source.GetKeyValues(entries, true);
                for (const auto& kv : entries) PutCopied(result, &kv.first, 0, CopyStep(kv.second, state));
            }
            if (!indirect) state.directPath.pop_back();
            return result;
        }
        case GLOB_TypeStream: {
            size_t base = state.directBase;
            bool first = false;
            if (indirect) {
                auto [at, inserted] = state.streamsInProgress.emplace(id, state.directPath.size());
                base = at->second;
                first = inserted;
            }
            DirectScope scope(state.directBase, base);
            CopyNesting nesting(state.depth);
            GLOB_Object dict = NewDict(0, false);
            GLOB_KeyValueList entries;
            source.GetKeyValues(entries, true);
            for (const auto& kv : entries) PutCopied(dict, &kv.first, 0, CopyStep(kv.second, state));
            result = NewStream(source.GetStreamData(), dict);
            if (first) state.streamsInProgress.erase(id);
            break;
        }
        case GLOB_TypeMark:
            result = NewMark();
            break;
        case GLOB_TypeNull:
            result = NewNull();
            break;
        default:
            GLIB_TRACE(GLIB_TRACE_WARNING, "GLOB_Impl::Copy encountered unknown Object type");
            result = NewNull();
            break;
    }
    if (indirect) state.map[id] = result;
    return result;
}
