/*
 * Reads, extends and searches one PDF resource dictionary. Every Add method works out an identity
 * word for its object and passes it to AddResource, which returns the name of an equal entry or
 * puts the object under a new prefix-and-number name. Words and names are kept in a name cache,
 * which the constructors make only for non-zero flags; without it no existing entry is found and
 * each add makes a new one. Names recently given are tried before the words and must be forgotten
 * when an entry is put. The colour space and colorant queries walk down through the resources of
 * forms, tiling patterns and Type 3 fonts.
 */
#include "CPDF/CPDF_ResourcesDict.h"

#include <algorithm>

#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF/iCPDF_ResourceKeys.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "GLOB/GLOB_SharedCopies.h"

namespace NC = CPDF_NameConstants;

namespace {

using KeyFunction = void (*)(uint32_t&, const GLOB_Object&, uint32_t);

// Limits the whole walk, because a limit on depth alone does not bound the work: when each level
// refers to the next through two forms, 15 levels already make 2 + 4 + ... + 32768 = 65534 visits.
constexpr long kMaxNestedSteps = 20000;

// Dictionary or stream entry; the null object for anything else.
GLOB_Object EntryOf(const GLOB_Object& obj, const std::string& key) {
    return iCPDF_IsDictOrStream(obj) ? obj.Get(key) : GLOB_Object();
}

// Clearing first lets callers reuse one list for several categories. A missing category, or one
// that is no dictionary, leaves it empty, so their loops simply do nothing.
void Entries(const GLOB_Object& dict, GLOB_KeyValueList& out) {
    out.clear();
    if (dict.GetType() == GLOB_TypeDict) dict.GetKeyValues(out, true);
}

// The type is tested before the value is read, so a missing key or a number of another type does
// not match.
bool IsIntegerValue(const GLOB_Object& obj, int value) {
    return obj.GetType() == GLOB_TypeInteger && obj.GetInteger() == value;
}

// The colorant names of a colour space; false when it has none.
bool ColorantsOf(const CPDF_ColorSpace& cs, std::vector<std::string>& names) {
    // Emptied on every call, since callers reuse one vector in their loops and must not see the
    // names of the space before.
    names.clear();
    return !cs.IsNull() && cs.GetCore()->GetColorants(&names);
}

// The shading type of a shading object, with the shading reader's errors.
int ShadingTypeOf(const GLOB_Object& shading) { return CPDF_Shading::ReadShadingType(shading); }

// Null equals only null and is settled here without a deep comparison. FindEquivalent relies on
// this: a candidate name that is not in the category gives null and so never matches a real
// object.
bool DeepEqualOrBothNull(const GLOB_Object& a, const GLOB_Object& b) {
    bool aNull = a.GetType() == GLOB_TypeNull, bNull = b.GetType() == GLOB_TypeNull;
    if (aNull || bNull) return aNull && bNull;
    GLOB_VisitedSet visited;
    return GLOB_Object::IsDeepEqual(a, b, visited);
}

}  // namespace

const std::string& CPDF_ResourcesDict::CategoryKey(int category) {
    // The position in this table is the category number, which also picks the counter in the name
    // cache, so the order must agree with the category constants.
    static const std::string* const keys[8] = {
        &NC::ResourceCategory::ColorSpace, &NC::ResourceCategory::Font,       &NC::ResourceCategory::ExtGState,
        &NC::ResourceCategory::Shading,    &NC::ResourceCategory::Pattern,    &NC::ResourceCategory::ProcSet,
        &NC::ResourceCategory::Properties, &NC::ResourceCategory::XObject,
    };
    if (category < 0 || category > 7) GLIB_FATAL("Invalid resource category " << category);
    return *keys[category];
}

// Starts without a dictionary; EnsureDict makes one at the first add. Flags of zero mean no cache,
// and so no sharing of equal entries.
CPDF_ResourcesDict::CPDF_ResourcesDict(uint32_t flags) : m_flags(flags) {
    if (flags) MakeCache();
}

CPDF_ResourcesDict::CPDF_ResourcesDict(const GLOB_Object& resources, uint32_t flags) : m_flags(flags) {
    // A null object is refused as well. A view that is to start empty uses the other constructor.
    if (resources.GetType() != GLOB_TypeDict)
        GLIB_THROW(CPDF_Exception, 1128005,
                   "Resources dictionary must be a dictionary, found " << GLOB_Object::TypeName(resources.GetType()));
    m_resources = resources;
    if (flags) MakeCache();
}

// The counters start at zero even when the dictionary already has entries; AddResource steps over
// the names that are taken.
void CPDF_ResourcesDict::MakeCache() {
    m_cache.Reset(new CPDF_ResourceNameCache());
    IndexCache();
}

// Records the words of the entries already present, so that adding an equal object later gives
// back the existing name instead of a second entry.
void CPDF_ResourcesDict::IndexCache() {
    // A category is indexed when the flags share at least one bit with its mask. Flags of 0x009
    // index colour spaces and graphics states; 0x100 is enough for XObjects, as 0x100 & 0x700 is
    // not zero.
    struct Indexed {
        uint32_t bits;
        int category;
        KeyFunction key;
    };
    static const Indexed kOrder[] = {
        {0x001, kColorSpace, &CPDF_MakeColorSpaceKey}, {0x008, kExtGState, &CPDF_MakeExtGStateKey},
        {0x010, kFont, &CPDF_MakeFontKey},             {0x020, kPattern, &CPDF_MakePatternKey},
        {0x080, kShading, &CPDF_MakeShadingKey},       {0x040, kProperties, &CPDF_MakePropertiesKey},
        {0x700, kXObject, &CPDF_MakeXObjectKey},
    };
    if (m_cache.IsNull() || m_resources.GetType() != GLOB_TypeDict) return;
    GLOB_KeyValueList entries;
    for (const Indexed& c : kOrder) {
        if (!(m_flags & c.bits)) continue;
        Entries(GetCategory(CategoryKey(c.category)), entries);
        for (const auto& e : entries) {
            uint32_t word = 0;
            try {
                c.key(word, e.second, m_flags);
            } catch (const GLIB_Exception&) {
                // An entry whose word cannot be made (a malformed pattern,
                // shading or font) is not shared; the view still opens.
                word = 0;
            }
            // Zero stands for "no word". Such an entry stays usable by its name but is never
            // offered as a match for another object.
            if (word) m_cache->Record(word, e.first);
        }
    }
}

// Drops the cache and the flags too, so that later adds no longer share entries. SetObject, in
// contrast, keeps both.
void CPDF_ResourcesDict::Reset(const GLOB_Object& resources) {
    m_resources = resources;
    m_owner = GLOB_Object();
    m_cache.Release();
    m_flags = 0;
}

// The owner is cleared because it belonged to the former dictionary; GetOwnerKind then answers
// kOwnerOther. The new dictionary is not indexed here.
void CPDF_ResourcesDict::SetObject(const GLOB_Object& resources) {
    m_resources = resources;
    m_owner = GLOB_Object();
}

// Takes only the owner's own resources, without looking at parents. Owner and resources are set
// together or both left null, so a caller such as CollectNestedAt needs to test only the
// resources.
void CPDF_ResourcesDict::SetFromOwner(const GLOB_Object& owner) {
    GLOB_Object res = EntryOf(owner, NC::Common::Resources);
    if (res.GetType() == GLOB_TypeDict) {
        m_resources = res;
        m_owner = owner;
    } else {
        m_resources = GLOB_Object();
        m_owner = GLOB_Object();
    }
}

// Unlike SetFromOwner, this follows the inheritance of pages: a page without its own Resources
// takes those of the nearest ancestor that has a dictionary there.
void CPDF_ResourcesDict::SetFromObject(const GLOB_Object& obj) {
    m_resources = GLOB_Object();
    m_owner = GLOB_Object();
    if (!iCPDF_IsDictOrStream(obj)) return;
    if (obj.IsType(NC::Page::Page.c_str()) || obj.IsType(NC::PageTree::Pages.c_str())) {
        GLOB_Object node = obj;
        iCPDF_VisitedObjects seen;
        // Parent links come from the file and may form a circle, so the climb ends at a node seen
        // before or after iCPDF_MaxDepth nodes.
        while (node.GetType() == GLOB_TypeDict && seen.Insert(node) && static_cast<int>(seen.Size()) <= iCPDF_MaxDepth) {
            GLOB_Object res = node.Get(NC::Page::Resources);
            if (res.GetType() == GLOB_TypeDict) {
                m_resources = res;
                // The owner is the node that holds the dictionary, not the object asked about. For
                // a page that inherits from its parent Pages node, it is that Pages node.
                m_owner = node;
                return;
            }
            node = node.Get(NC::Page::Parent);
        }
        return;
    }
    // For other objects the owner is kept even when the entry is missing or is no dictionary.
    // GetCategory and Lookup test the type before they read from it.
    m_owner = obj;
    m_resources = obj.Get(NC::Common::Resources);
}

// Dictionary owners can be Type 3 fonts or pages, stream owners forms or tiling patterns. A Pages
// node counts as a page, since SetFromObject may have found the resources there.
int CPDF_ResourcesDict::GetOwnerKind() const {
    int t = m_owner.GetType();
    if (t == GLOB_TypeDict) {
        if (m_owner.IsType(NC::Font::Font.c_str()) && m_owner.IsSubtype(NC::FontSubtype::Type3.c_str())) return kOwnerType3Font;
        if (m_owner.IsType(NC::PageTree::Pages.c_str()) || m_owner.IsType(NC::Page::Page.c_str())) return kOwnerPage;
    } else if (t == GLOB_TypeStream) {
        if (m_owner.IsType(NC::XObject::XObject.c_str()) && m_owner.IsSubtype(NC::XObject::Form.c_str())) return kOwnerForm;
        if (m_owner.IsType(NC::Pattern::Pattern.c_str()) && IsIntegerValue(m_owner.Get(NC::Pattern::PatternType), 1))
            return kOwnerTilingPattern;
    }
    return kOwnerOther;
}

// Has to run before the adding methods ask m_resources for its document, because a view may still
// be without a dictionary. Only null is replaced; an object of another type stays as it is.
void CPDF_ResourcesDict::EnsureDict() {
    if (m_resources.GetType() == GLOB_TypeNull) m_resources = GLOB_ObjectFactory::NewDict(0, false);
}

// The value can be of any type the file put there, so callers check for a dictionary or array
// themselves.
GLOB_Object CPDF_ResourcesDict::GetCategory(const std::string& key) const {
    if (m_resources.GetType() != GLOB_TypeDict) return GLOB_Object();
    return m_resources.Get(key);
}

GLOB_Object CPDF_ResourcesDict::GetColorSpaceDict() const { return GetCategory(NC::ResourceCategory::ColorSpace); }
GLOB_Object CPDF_ResourcesDict::GetExtGStateDict() const { return GetCategory(NC::ResourceCategory::ExtGState); }
GLOB_Object CPDF_ResourcesDict::GetFontDict() const { return GetCategory(NC::ResourceCategory::Font); }
GLOB_Object CPDF_ResourcesDict::GetPatternDict() const { return GetCategory(NC::ResourceCategory::Pattern); }
GLOB_Object CPDF_ResourcesDict::GetShadingDict() const { return GetCategory(NC::ResourceCategory::Shading); }
GLOB_Object CPDF_ResourcesDict::GetPropertiesDict() const { return GetCategory(NC::ResourceCategory::Properties); }
GLOB_Object CPDF_ResourcesDict::GetXObjectDict() const { return GetCategory(NC::ResourceCategory::XObject); }
GLOB_Object CPDF_ResourcesDict::GetProcSet() const { return GetCategory(NC::ResourceCategory::ProcSet); }

// A view without any object gives a null handle. If there is an object but no such category
// dictionary, the result is a null object of the document, which callers recognise by its type.
GLOB_Object CPDF_ResourcesDict::Lookup(const std::string& categoryKey, const std::string& name) const {
    GLOB_Object category = GetCategory(categoryKey);
    if (category.GetType() == GLOB_TypeDict) return category.Get(name);
    return m_resources.IsNullHandle() ? GLOB_Object() : m_resources.GetDoc().NewNull();
}

GLOB_Object CPDF_ResourcesDict::GetColorSpaceObject(const std::string& name) const {
    return Lookup(NC::ResourceCategory::ColorSpace, name);
}
CPDF_ColorSpace CPDF_ResourcesDict::GetColorSpace(const std::string& name) const {
    GLOB_Object obj = GetColorSpaceObject(name);
    // An unknown name gives an empty colour space instead of an attempt to read one from a null
    // object.
    if (obj.GetType() == GLOB_TypeNull) return CPDF_ColorSpace();
    return CPDF_ColorSpace(obj);
}

GLOB_Object CPDF_ResourcesDict::GetExtGState(const std::string& name) const {
    return Lookup(NC::ResourceCategory::ExtGState, name);
}
GLOB_Object CPDF_ResourcesDict::GetFont(const std::string& name) const { return Lookup(NC::ResourceCategory::Font, name); }
GLOB_Object CPDF_ResourcesDict::GetPattern(const std::string& name) const {
    return Lookup(NC::ResourceCategory::Pattern, name);
}
GLOB_Object CPDF_ResourcesDict::GetProperties(const std::string& name) const {
    return Lookup(NC::ResourceCategory::Properties, name);
}
GLOB_Object CPDF_ResourcesDict::GetShading(const std::string& name) const {
    return Lookup(NC::ResourceCategory::Shading, name);
}
GLOB_Object CPDF_ResourcesDict::GetXObject(const std::string& name) const {
    return Lookup(NC::ResourceCategory::XObject, name);
}

// The bits are joined with OR, so order and repeats do not matter: [/PDF /Text /PDF] gives
// kProcPDF | kProcText. Names without a bit and elements that are no names are passed over.
int CPDF_ResourcesDict::GetProcSetFlags() const {
    GLOB_Object procSet = GetProcSet();
    if (procSet.GetType() != GLOB_TypeArray) return 0;
    int flags = 0;
    for (int i = 0, n = procSet.Length(); i < n; ++i) {
        GLOB_Object e = procSet.GetAt(i);
        if (e.GetType() != GLOB_TypeName) continue;
        std::string name = e.GetName();
        if (name == NC::ProcSet::PDF) flags |= kProcPDF;
        else if (name == NC::ProcSet::Text) flags |= kProcText;
        else if (name == NC::ProcSet::ImageB) flags |= kProcImageB;
        else if (name == NC::ProcSet::ImageC) flags |= kProcImageC;
        else if (name == NC::ProcSet::ImageI) flags |= kProcImageI;
    }
    return flags;
}

// Adding a name that is already listed changes nothing. A ProcSet entry that is not an array is
// replaced by a new one.
void CPDF_ResourcesDict::AddProcSet(const std::string& name) {
    EnsureDict();
    GLOB_Object procSet = m_resources.Get(NC::ResourceCategory::ProcSet);
    if (procSet.GetType() != GLOB_TypeArray) {
        procSet = m_resources.GetDoc().NewArray(0, false);
        m_resources.PutKey(NC::ResourceCategory::ProcSet, procSet);
        // Fetched again so that the append below works on the array the dictionary now holds.
        procSet = m_resources.Get(NC::ResourceCategory::ProcSet);
    }
    int n = procSet.Length();
    for (int i = 0; i < n; ++i) {
        GLOB_Object e = procSet.GetAt(i);
        if (e.GetType() == GLOB_TypeName && e.GetName() == name) return;
    }
    // Index n is one past the last element, so this appends: with two names at 0 and 1 the new one
    // goes to 2.
    procSet.PutAt(n, m_resources.GetDoc().NewName(name, false));
}

// Turns the bits of GetProcSetFlags back into names. Bits without a name here are ignored, and new
// names are appended in this fixed order.
void CPDF_ResourcesDict::AddProcSets(int flags) {
    if (flags & kProcPDF) AddProcSet(NC::ProcSet::PDF);
    if (flags & kProcText) AddProcSet(NC::ProcSet::Text);
    if (flags & kProcImageB) AddProcSet(NC::ProcSet::ImageB);
    if (flags & kProcImageC) AddProcSet(NC::ProcSet::ImageC);
    if (flags & kProcImageI) AddProcSet(NC::ProcSet::ImageI);
}

// Returns the name under which the object can be used. The object is put only when FindEquivalent
// finds no match; existed, when given, tells the two cases apart. A word of zero turns the search
// off and so makes a new entry each time.
std::string CPDF_ResourcesDict::AddResource(int category, const GLOB_Object& obj, const std::string& prefix,
                                            uint32_t word, bool* existed) {
    const std::string& key = CategoryKey(category);
    EnsureDict();
    GLOB_Object dict = m_resources.Get(key);
    // Only a missing category is created here. One of another type is left alone until PutResource
    // replaces it.
    if (dict.GetType() == GLOB_TypeNull) {
        m_resources.PutKey(key, m_resources.GetDoc().NewDict(1, false));
        dict = m_resources.Get(key);
    }
    std::string name = FindEquivalent(dict, obj, word);
    if (existed) *existed = !name.empty();
    if (!name.empty()) return name;
    // A category that is no dictionary has no names to collide with, so the first name tried is
    // taken.
    bool isDict = dict.GetType() == GLOB_TypeDict;
    if (!m_cache.IsNull()) {
        // The counter belongs to the category, not to the prefix: after Cs4, a colour space added
        // with the prefix X gets X5. It is a reference into the shared cache, so copies of the
        // view go on from the same number.
        uint32_t& counter = m_cache->Counter(category);
        // The counter is raised before each try and keeps its value. With Cs1 and Cs2 taken and
        // the counter at 0, the result is Cs3 and the next search starts at 4.
        do {
            ++counter;
            name = prefix + std::to_string(counter);
        } while (isDict && dict.Known(name));
    } else {
        // Without a cache there is no memory of the last number, so every search starts at 1 and
        // fills gaps: with Cs1 and Cs3 taken, the result is Cs2.
        for (uint32_t k = 1;; ++k) {
            name = prefix + std::to_string(k);
            if (!isDict || !dict.Known(name)) break;
        }
    }
    PutResource(key, name, obj, word);
    return name;
}

// Puts the object under exactly this name and replaces an entry that already has it. AddResource
// picks a free name beforehand.
void CPDF_ResourcesDict::PutResource(const std::string& categoryKey, const std::string& name, const GLOB_Object& obj,
                                     uint32_t word) {
    EnsureDict();
    GLOB_Object dict = m_resources.Get(categoryKey);
    GLOB_Doc doc = m_resources.GetDoc();
    if (dict.GetType() != GLOB_TypeDict) {
        m_resources.PutKey(categoryKey, doc.NewDict(1, false));
        dict = m_resources.Get(categoryKey);
    }
    // What is stored can be another object than the one passed in, when that comes from another
    // document. AddXObject and AddPropertiesObject therefore read the entry back and compare.
    dict.PutKey(name, GLOB_CopyShared(doc, obj, 0));
    ReserveName(word, name);
    // Needed even when the word is zero and nothing was recorded: the put may have replaced the
    // entry behind a remembered name, which would then be handed out for the wrong object.
    if (!m_cache.IsNull())
        m_cache->ForgetRecent(categoryKey == NC::ResourceCategory::ColorSpace,
                              categoryKey == NC::ResourceCategory::Properties,
                              categoryKey == NC::ResourceCategory::ExtGState);
}

// An equal word only selects candidates, because different objects can share one; the objects
// themselves decide. An empty string means that nothing matched.
std::string CPDF_ResourcesDict::FindEquivalent(const GLOB_Object& categoryDict, const GLOB_Object& obj,
                                               uint32_t word) const {
    if (word == 0 || m_cache.IsNull()) return std::string();
    // The first name holding this very object, else the first holding an
    // equal one.
    const std::string* equal = nullptr;
    bool isDict = categoryDict.GetType() == GLOB_TypeDict;
    const std::string* same = m_cache->FindName(word, [&](const std::string& candidate) {
        // The cache keeps names of all indexed categories together and never drops one, so a
        // candidate may be absent from this dictionary. Its value is then null and does not match.
        GLOB_Object value = isDict ? categoryDict.Get(candidate) : GLOB_Object();
        if (!value.IsNullHandle() && iCPDF_IsSameObject(value, obj)) return true;
        // The search goes on after an equal entry, as a later one may be the very object. If A is
        // equal and B is the object itself, B is returned; if A and C are merely equal, A is. The
        // pointer stays valid because nothing is recorded during the visit.
        if (!equal && DeepEqualOrBothNull(value, obj)) equal = &candidate;
        return false;
    });
    if (same) return *same;
    return equal ? *equal : std::string();
}

// Adds a further word for a name without putting an entry. This is how AddXObject makes one name
// reachable by two words.
void CPDF_ResourcesDict::ReserveName(uint32_t word, const std::string& name) {
    if (word != 0 && !m_cache.IsNull()) m_cache->Record(word, name);
}

std::string CPDF_ResourcesDict::AddColorSpaceObject(const GLOB_Object& obj, const std::string& prefix) {
    uint32_t word = 0;
    CPDF_MakeColorSpaceKey(word, obj, m_flags);
    return AddResource(kColorSpace, obj, prefix, word);
}

std::string CPDF_ResourcesDict::AddColorSpace(const CPDF_ColorSpace& space, const std::string& prefix) {
    EnsureDict();
    const GLOB_Object source = space.GetObject();
    CPDF_ResourceNameCache::RecentNames* recent =
        m_cache.IsNull() || source.IsNullHandle() ? nullptr : &m_cache->RecentColorSpaces();
    // Tried before the copy for this document is made, which saves both the copy and the word. The
    // flags are compared as well, since they decide how words are made.
    if (recent) {
        if (const std::string* name = recent->Find(source, m_flags)) return *name;
    }
    GLOB_Doc doc = m_resources.GetDoc();
    // The word is made from the copy, not from the source, because the copy is the object that is
    // stored and compared.
    const GLOB_Object copy = space.GetObject(&doc);
    uint32_t word = 0;
    CPDF_MakeColorSpaceKey(word, copy, m_flags);
    std::string name = AddResource(kColorSpace, copy, prefix, word);
    // With a word, another copy of the same space finds the same name (the
    // first one holding an equal space) as long as no colour space is put;
    // putting one forgets it.
    if (recent && word != 0) recent->Remember(source, name, m_flags);
    return name;
}

std::string CPDF_ResourcesDict::AddFontObject(const GLOB_Object& dict, const std::string& prefix) {
    // The look-up by word would give the same name again, the first entry
    // holding this dictionary or else an equal one, as long as no entry was
    // put and no name recorded since (either forgets the recent fonts) and
    // the dictionary was not changed (fonts are not changed while content
    // is written).
    CPDF_ResourceNameCache::RecentNames* recent =
        m_cache.IsNull() || dict.IsNullHandle() ? nullptr : &m_cache->RecentFonts();
    if (recent) {
        if (const std::string* name = recent->Find(dict, m_flags)) return *name;
    }
    // If the word stays zero, AddResource makes a new entry on each call, and the name is not
    // remembered either.
    uint32_t word = 0;
    CPDF_MakeFontKey(word, dict, m_flags);
    std::string name = AddResource(kFont, dict, prefix, word);
    // Remembered after the look-up and the put: a put forgets what was there.
    if (recent && word != 0) recent->Remember(dict, name, m_flags);
    return name;
}

// The word is made before anything is put, so an exception from a malformed shading leaves the
// dictionary unchanged. IndexCache catches such errors; here they reach the caller.
std::string CPDF_ResourcesDict::AddShadingObject(const GLOB_Object& obj, const std::string& prefix) {
    uint32_t word = 0;
    CPDF_MakeShadingKey(word, obj, m_flags);
    return AddResource(kShading, obj, prefix, word);
}

// The flags are part of the text, so that views with different flags do not take each other's
// names: flags of 9 look for the entries followed by a line break and "9". The pointer leads into
// the cache and must be used before the next put or RememberStateName.
const std::string* CPDF_ResourcesDict::RecentStateName(const std::string& entries) const {
    return m_cache.IsNull() ? nullptr : m_cache->RecentState(entries + '\n' + std::to_string(m_flags));
}

// The text must be built just as in RecentStateName. Call this after the state has been put,
// because putting a graphics state clears the remembered ones.
void CPDF_ResourcesDict::RememberStateName(const std::string& entries, const std::string& name) {
    if (!m_cache.IsNull()) m_cache->RememberState(entries + '\n' + std::to_string(m_flags), name);
}

std::string CPDF_ResourcesDict::AddPropertiesObject(const GLOB_Object& obj, const std::string& prefix) {
    // A name recently given to this very object is found again without
    // working out the object's word: the look-up by word would give the same
    // name, the first one holding this object, as long as no properties entry
    // was put since (putting one forgets the recent names) and the object was
    // not changed (properties are not changed while content is written).
    CPDF_ResourceNameCache::RecentNames* recent = m_cache.IsNull() ? nullptr : &m_cache->RecentProperties();
    if (recent) {
        if (const std::string* name = recent->Find(obj, m_flags)) return *name;
    }
    uint32_t word = 0;
    CPDF_MakePropertiesKey(word, obj, m_flags);
    std::string name = AddResource(kProperties, obj, prefix, word);
    // An object without a word is not shared. Remembering it would make the next call return this
    // name, where the look-up would have made a new entry.
    if (recent && word != 0) {
        // Kept only when the entry is this object: then the look-up by word
        // stops at it (or at an earlier entry holding it, which it returned).
        GLOB_Object stored = GetProperties(name);
        if (!stored.IsNullHandle() && iCPDF_IsSameObject(stored, obj)) recent->Remember(obj, name, m_flags);
    }
    return name;
}

std::string CPDF_ResourcesDict::AddXObject(const GLOB_Object& obj, const std::string& prefix) {
    uint32_t word = 0;
    CPDF_MakeXObjectKey(word, obj, m_flags);
    bool existed = false;
    std::string name = AddResource(kXObject, obj, prefix, word, &existed);
    // Only a fresh entry needs the comparison below, and an object without a word is not to be
    // found again at all.
    if (word != 0 && !existed) {
        // A copy brought in from another document gets the word of the copy
        // too, so that adding the copy later finds it.
        GLOB_Object stored = GetXObject(name);
        if (!iCPDF_IsSameObject(stored, obj)) {
            // The word of the copy may come out as zero, which ReserveName ignores. Otherwise the
            // name is now recorded under both words.
            uint32_t copyWord = 0;
            CPDF_MakeXObjectKey(copyWord, stored, m_flags);
            ReserveName(copyWord, name);
        }
    }
    return name;
}

// Looks for a space with exactly these names in this order. One name asks for a Separation space,
// any other number for DeviceN, so a DeviceN space with a single colorant is not what is looked
// for.
GLOB_Object CPDF_ResourcesDict::FindColorSpaceByColorants(const std::vector<std::string>& names) const {
    CPDF_ColorSpaceType wanted = names.size() == 1 ? CPDF_CST_Separation : CPDF_CST_DeviceN;
    std::vector<std::string> found;
    if ((m_flags & 0x001) && !m_cache.IsNull()) {
        uint32_t word = 0;
        CPDF_MakeColorSpaceKeyFromParts(word, wanted, static_cast<int>(names.size()), names, m_flags);
        if (word != 0) {
            for (const std::string& candidate : m_cache->Names(word)) {
                // The names are compared in full because the word alone does not prove them:
                // CPDF_ColorSpaceHash sums their bytes, and "AB" and "BA" both give 65 + 66 = 131.
                if (ColorantsOf(GetColorSpace(candidate), found) && found == names)
                    return GetColorSpaceObject(candidate);
            }
            // Once there is a word, the cache has the last word and the dictionary is not scanned.
            // Only a word of zero goes on to the scan below.
            return GLOB_Object();
        }
    }
    GLOB_KeyValueList entries;
    Entries(GetColorSpaceDict(), entries);
    for (const auto& e : entries) {
        CPDF_ColorSpace cs(e.second);
        if (cs.GetType() == wanted && ColorantsOf(cs, found) && found == names) return e.second;
    }
    return GLOB_Object();
}

// Returns the stored entry, or null when none is equal. The name is written only on a match, so
// the caller's string is otherwise unchanged.
GLOB_Object CPDF_ResourcesDict::FindShading(const GLOB_Object& shading, std::string* name) const {
    if ((m_flags & 0x080) && !m_cache.IsNull()) {
        uint32_t word = 0;
        CPDF_MakeShadingKey(word, shading, m_flags);
        // A word of zero needs no test of its own: IndexCache and ReserveName do not record it, so
        // the list of candidates is empty.
        for (const std::string& candidate : m_cache->Names(word)) {
            GLOB_Object value = GetShading(candidate);
            if (DeepEqualOrBothNull(value, shading)) {
                if (name) *name = candidate;
                return value;
            }
        }
        return GLOB_Object();
    }
    GLOB_KeyValueList entries;
    Entries(GetShadingDict(), entries);
    // Returns before the type is read, so that a malformed shading raises no error when there is
    // nothing to compare it with.
    if (entries.empty()) return GLOB_Object();
    int type = shading.IsNullHandle() ? 0 : ShadingTypeOf(shading);
    for (const auto& e : entries) {
        // The type comes first so that most unequal entries are settled without a deep comparison.
        // Reading it can raise the shading reader's errors for an entry as well.
        if (ShadingTypeOf(e.second) == type && DeepEqualOrBothNull(e.second, shading)) {
            if (name) *name = e.first;
            return e.second;
        }
    }
    return GLOB_Object();
}

GLOB_Object CPDF_ResourcesDict::FindShading(const CPDF_Shading& shading, std::string* name) const {
    return FindShading(shading.IsNull() ? GLOB_Object() : shading.GetObject(), name);
}

void CPDF_ResourcesDict::CollectNested(std::vector<CPDF_ResourcesDict>& list, int kinds) const {
    iCPDF_VisitedObjects path;
    // The starting dictionary is on the path from the outset, so that a form referring back to it
    // is recognised as a circle.
    if (!m_resources.IsNullHandle()) path.Insert(m_resources);
    CollectNestedAt(list, kinds, path);
}

// Goes depth first, and kinds restricts what is listed, not where the walk goes. Asking only for
// Type 3 fonts still finds one inside a form, although the form itself is left out.
void CPDF_ResourcesDict::CollectNestedAt(std::vector<CPDF_ResourcesDict>& list, int kinds,
                                         iCPDF_VisitedObjects& path) const {
    struct Step {
        const std::string* category;
        int kind;
    };
    static const Step kSteps[] = {{&NC::ResourceCategory::XObject, kOwnerForm},
                                  {&NC::ResourceCategory::Pattern, kOwnerTilingPattern},
                                  {&NC::ResourceCategory::Font, kOwnerType3Font}};
    // Each level of the recursion has its own list, so the entry in hand stays valid while the
    // nested dictionaries are walked.
    GLOB_KeyValueList entries;
    for (const Step& step : kSteps) {
        Entries(GetCategory(*step.category), entries);
        for (const auto& e : entries) {
            const GLOB_Object& v = e.second;
            bool nests = false;
            if (step.kind == kOwnerForm)
                nests = v.GetType() == GLOB_TypeStream && v.IsSubtype(NC::XObject::Form.c_str());
            else if (step.kind == kOwnerTilingPattern)
                nests = v.GetType() == GLOB_TypeStream && IsIntegerValue(v.Get(NC::Pattern::PatternType), 1);
            else
                nests = v.GetType() == GLOB_TypeDict && v.IsSubtype(NC::FontSubtype::Type3.c_str());
            if (!nests || !v.Known(NC::Common::Resources)) continue;
            CPDF_ResourcesDict nested;
            nested.SetFromOwner(v);
            // The owner has a Resources key, but its value is no dictionary; SetFromOwner then
            // leaves the view empty.
            if (nested.m_resources.IsNullHandle()) continue;
            // A dictionary already on the way down from the top would lead
            // round in a circle; one nested deeper than any real file is
            // refused.
            bool onPath = path.Contains(nested.m_resources);
            if (onPath) {
                GLIB_TRACE(GLIB_TRACE_WARNING, "Resource dictionary refers back to itself through " << e.first);
                continue;
            }
            if (static_cast<int>(path.Size()) >= iCPDF_MaxDepth)
                GLIB_THROW(CPDF_Exception, 1128005, "Resource dictionaries nested too deeply at " << e.first);
            // Dictionaries shared by several owners are walked once per use;
            // a file that multiplies them beyond any real use is refused.
            if (++path.Steps() > kMaxNestedSteps)
                GLIB_THROW(CPDF_Exception, 1128005, "Too many nested resource dictionaries at " << e.first);
            // Listed before its own nested dictionaries, so an outer one comes ahead of those
            // inside it.
            if (kinds & step.kind) list.push_back(nested);
            path.Insert(nested.m_resources);
            nested.CollectNestedAt(list, kinds, path);
            // Taken off again so that the path holds only the dictionaries above the current one.
            // Two forms sharing one dictionary are thus no circle, and it is listed once for each.
            path.Erase(nested.m_resources);
        }
    }
}

// Appends this view first, whatever kinds says, and then the nested ones. GetNestedResources does
// the same with an emptied list.
void CPDF_ResourcesDict::ListNested(std::vector<CPDF_ResourcesDict>& list, int kinds) const {
    list.push_back(*this);
    CollectNested(list, kinds);
}

void CPDF_ResourcesDict::GetNestedResources(std::vector<CPDF_ResourcesDict>& list, int kinds) const {
    list.clear();
    ListNested(list, kinds);
}

// Appends the spaces of shadings, the ColorSpace category, images and shading patterns, in that
// order. Repeats are kept, and a missing ColorSpace key still adds an element, so users must
// expect null spaces, as ColorantsOf does.
void CPDF_ResourcesDict::CollectColorSpaces(std::vector<CPDF_ColorSpace>& out) const {
    GLOB_KeyValueList entries;
    Entries(GetShadingDict(), entries);
    for (const auto& e : entries)
        if (iCPDF_IsDictOrStream(e.second)) out.emplace_back(e.second.Get(NC::Shading::ColorSpace));
    Entries(GetColorSpaceDict(), entries);
    for (const auto& e : entries) out.emplace_back(e.second);
    Entries(GetXObjectDict(), entries);
    for (const auto& e : entries) {
        if (e.second.GetType() != GLOB_TypeStream) {
            GLIB_TRACE(GLIB_TRACE_WARNING, "Found invalid xObject: " << iCPDF_DumpText(e.second));
            continue;
        }
        // Forms have no space of their own to add; what they use is in their resources, which the
        // nested walk reaches.
        if (!e.second.IsSubtype(NC::XObject::Image.c_str())) continue;
        GLOB_Object mask = e.second.Get(NC::Image::ImageMask);
        // An image mask is painted in the current colour and has no colour space.
        if (mask.GetType() == GLOB_TypeBoolean && mask.GetBoolean()) continue;
        out.emplace_back(e.second.Get(NC::Image::ColorSpace));
    }
    Entries(GetPatternDict(), entries);
    for (const auto& e : entries) {
        if (!iCPDF_IsDictOrStream(e.second)) {
            GLIB_TRACE(GLIB_TRACE_WARNING, "Found invalid pattern: " << iCPDF_DumpText(e.second));
            continue;
        }
        // Type 2 is a shading pattern, whose space is in its shading. Tiling patterns are reached
        // through their resources, like forms.
        if (!IsIntegerValue(e.second.Get(NC::Pattern::PatternType), 2)) continue;
        GLOB_Object shading = e.second.Get(NC::Pattern::Shading);
        if (iCPDF_IsDictOrStream(shading)) out.emplace_back(shading.Get(NC::Shading::ColorSpace));
    }
}

// With clear off, the spaces are added to those in out, so that a caller can gather over several
// views. A dictionary with two owners contributes twice.
void CPDF_ResourcesDict::GetUsedColorSpaces(std::vector<CPDF_ColorSpace>& out, bool thisOnly, bool clear) const {
    if (clear) out.clear();
    if (thisOnly) {
        CollectColorSpaces(out);
        return;
    }
    std::vector<CPDF_ResourcesDict> views;
    ListNested(views, 15);
    for (const CPDF_ResourcesDict& v : views) v.CollectColorSpaces(out);
}

// Keeps each name once, in the order first met, also across calls with the same vector: [Cyan,
// Spot1] and then [Spot1, Spot2] give Cyan, Spot1, Spot2.
void CPDF_ResourcesDict::CollectColorantNames(std::vector<std::string>& names) const {
    std::vector<CPDF_ColorSpace> spaces;
    CollectColorSpaces(spaces);
    std::vector<std::string> found;
    for (const CPDF_ColorSpace& cs : spaces) {
        if (!ColorantsOf(cs, found)) continue;
        for (const std::string& n : found)
            if (std::find(names.begin(), names.end(), n) == names.end()) names.push_back(n);
    }
}

void CPDF_ResourcesDict::GetColorants(std::vector<std::string>& out, bool thisOnly, bool clear,
                                      bool includeProcess) const {
    if (clear) out.clear();
    // Collected apart from out, so repeats are removed among the names found now, not against
    // names the caller already had there.
    std::vector<std::string> names;
    if (thisOnly) {
        CollectColorantNames(names);
    } else {
        std::vector<CPDF_ResourcesDict> views;
        ListNested(views, 15);
        for (const CPDF_ResourcesDict& v : views) v.CollectColorantNames(names);
    }
    for (const std::string& n : names) {
        // All and None address no single colorant, so they are dropped even when process colorants
        // are asked for.
        if (CPDF_Colorant::IsAllOrNone(n)) continue;
        if (CPDF_Colorant::IsProcess(n) && !includeProcess) continue;
        out.push_back(n);
    }
}

// The result is a view with flags of zero and hence no cache, whatever the source had. A source
// that is no dictionary gives an empty one.
CPDF_ResourcesDict CPDF_ResourcesDict::Duplicate(const CPDF_ResourcesDict& source, bool indirect) {
    GLOB_Doc doc = source.m_resources.GetDoc();
    bool isDict = source.m_resources.GetType() == GLOB_TypeDict;
    GLOB_Object copy = doc.NewDict(isDict ? source.m_resources.CountKeys() : 0, indirect);
    GLOB_KeyValueList entries;
    Entries(source.m_resources, entries);
    for (const auto& e : entries) {
        int t = e.second.GetType();
        // Only category values that are arrays or dictionaries are taken over; an entry of any
        // other type is left out of the copy.
        if (t == GLOB_TypeArray || t == GLOB_TypeDict) copy.PutKey(e.first, GLOB_Object::Duplicate(e.second, indirect));
    }
    return CPDF_ResourcesDict(copy, 0);
}

void CPDF_ResourcesDict::Dump(std::ostream& os) const {
    os << "\n***** Resource Dictionary *****\n";
    m_resources.Dump(os);
}
