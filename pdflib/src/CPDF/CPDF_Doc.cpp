#include "CPDF/CPDF_Doc.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/CPDF_NumberTree.h"
#include "CPDF/CPDF_OptContentCopy.h"
#include "CPDF/CPDF_OptContentProperties.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_Trace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_SharedCopies.h"
#include "GLOB/GLOB_VisitedSet.h"
#include "GLOB/iGLOB_FileSpec.h"

namespace NC = CPDF_NameConstants;

namespace {

constexpr int kDocError = 1128025;

bool IsDict(const GLOB_Object& o) { return o.GetType() == GLOB_TypeDict; }

// ---------------------------------------------------------------------------
// Page labels as a flat map from the first page of a range to its label
// dictionary.

using LabelRanges = std::map<int, GLOB_Object>;

// Reads the number tree's pairs, searching "Kids" by their "Limits" for the
// floor of `key` when `key` is not negative, or collecting every pair when it
// is. Nodes met twice or nested too deeply are not followed.
void ReadNumberTree(const GLOB_Object& root, LabelRanges& out) {
    std::vector<std::pair<GLOB_Object, int>> stack{{root, 0}};
    iCPDF_VisitedObjects seen;
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (!IsDict(node) || depth > iCPDF_MaxDepth || !seen.Insert(node)) continue;
        GLOB_Object nums = node.Get(NC::NumberTree::Nums);
        if (nums.GetType() == GLOB_TypeArray) {
            for (int i = 0, n = nums.Length(); i + 1 < n; i += 2) {
                GLOB_Object k = nums.GetAt(i);
                if (k.GetType() == GLOB_TypeInteger) out.emplace(k.GetInteger(), nums.GetAt(i + 1));
            }
        }
        GLOB_Object kids = node.Get(NC::NumberTree::Kids);
        if (kids.GetType() == GLOB_TypeArray)
            for (int i = kids.Length() - 1; i >= 0; --i) stack.emplace_back(kids.GetAt(i), depth + 1);
    }
}

// Appends `text` at `pos` within the buffer, always terminated.
void AppendBounded(char* buffer, size_t size, size_t& pos, const char* text) {
    while (*text && pos + 1 < size) buffer[pos++] = *text++;
    buffer[pos] = 0;
}

// The text of a label dictionary's prefix: a string's bytes or a name's text.
std::string LabelPrefix(const GLOB_Object& label) {
    GLOB_Object p = label.Get(NC::PageLabel::P);
    if (p.GetType() == GLOB_TypeString) return p.GetString();
    if (p.GetType() == GLOB_TypeName) return p.GetName();
    return std::string();
}

// A link of a copied page that leads to another page of the source was
// copied together with a copy of that page (and, through its "Parent", the
// source's page tree). Once every page is copied, the destination's first
// element is pointed at the copy of its page, or at null when that page was
// not copied; the stray copies are then no longer reachable. Source and copy
// annotations are paired by their positions in "Annots".
void RelinkAnnotationDestinations(GLOB_Doc& target, const std::vector<std::pair<GLOB_Object, GLOB_Object>>& pages,
                                  const CPDF_PageMap& pageMap) {
    auto relink = [&](const GLOB_Object& from, GLOB_Object to) {
        if (from.GetType() != GLOB_TypeArray || to.GetType() != GLOB_TypeArray || from.Length() < 1 ||
            to.Length() < 1)
            return;
        GLOB_Object page = from.GetAt(0);
        if (!IsDict(page)) return;
        GLOB_ObjectID id = page.GetObjectID();
        auto found = id.IsDirect() ? pageMap.end() : pageMap.find(id);
        to.PutAt(0, found != pageMap.end() ? found->second : target.NewNull());
    };
    for (const auto& [source, copy] : pages) {
        GLOB_Object from = source.Get(NC::Page::Annots), to = copy.Get(NC::Page::Annots);
        if (from.GetType() != GLOB_TypeArray || to.GetType() != GLOB_TypeArray || from.Length() != to.Length())
            continue;
        for (int k = 0; k < from.Length(); ++k) {
            GLOB_Object a = from.GetAt(k), b = to.GetAt(k);
            if (!IsDict(a) || !IsDict(b)) continue;
            relink(a.Get("Dest"), b.Get("Dest"));
            GLOB_Object action = a.Get("A"), actionCopy = b.Get("A");
            if (IsDict(action) && IsDict(actionCopy) && action.Get("S").GetType() == GLOB_TypeName &&
                action.Get("S").GetName() == "GoTo")
                relink(action.Get("D"), actionCopy.Get("D"));
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction and lifetime.

CPDF_Doc::CPDF_Doc() : m_pageImpl(nullptr) {}

CPDF_Doc::CPDF_Doc(GLOB_Impl* backEnd, CPDF_Impl* impl) : GLOB_Doc(backEnd), m_pageImpl(impl) {
    if (m_pageImpl) m_pageImpl->AddRef();
}

CPDF_Doc::CPDF_Doc(const CPDF_Doc& other) : GLOB_Doc(other), m_pageImpl(other.m_pageImpl) {
    if (m_pageImpl) m_pageImpl->AddRef();
}

CPDF_Doc& CPDF_Doc::operator=(const CPDF_Doc& other) {
    GLOB_Doc::operator=(other);
    if (m_pageImpl != other.m_pageImpl) {
        CPDF_Impl* old = m_pageImpl;
        m_pageImpl = other.m_pageImpl;
        if (m_pageImpl) m_pageImpl->AddRef();
        if (old) old->Release();
    }
    return *this;
}

CPDF_Doc::~CPDF_Doc() {
    if (m_pageImpl) m_pageImpl->Release();
}

bool CPDF_Doc::IsValid() const { return GLOB_Doc::IsValid() && m_pageImpl != nullptr; }

void CPDF_Doc::OnOpen() {
    if (m_pageImpl) m_pageImpl->Attach(GetImpl());
}

void CPDF_Doc::OnClose() {
    if (m_pageImpl) m_pageImpl->Detach();
}

void CPDF_Doc::NewDocument() {
    Create("%PDF-1.3", 1);
    SetUpPageTree();
}

void CPDF_Doc::NewDocumentFrom(const GFIL_FileSpec& spec) {
    Create(spec, "%PDF-1.3", 1);
    SetUpPageTree();
}

void CPDF_Doc::SetUpPageTree() {
    if (!LookupCatalogKey(NC::Catalog::Pages)) {
        GLOB_Object root = NewDict(3, true);
        root.PutName(NC::Common::Type, NC::PageTree::Pages);
        root.PutInteger(NC::PageTree::Count, 0, false);
        root.PutKey(NC::PageTree::Kids, NewArray(0, false));
        PutCatalogKey(NC::Catalog::Pages, root);
    }
}

bool CPDF_Doc::IsSameDocument(const CPDF_Doc& other) const {
    return m_pageImpl && other.m_pageImpl && m_pageImpl->IsSameDocument(*other.m_pageImpl);
}

// ---------------------------------------------------------------------------
// Catalog.

std::string CPDF_Doc::PathText() const { return GLIB_ToNarrow(iGLOB_SpecPath(GetFileSpec())); }

GLOB_Object CPDF_Doc::RequireCatalog() const {
    GLOB_Object catalog = GetImpl() ? GetRoot() : GLOB_Object();
    if (!IsDict(catalog)) GLIB_THROW(CPDF_Exception, kDocError, "Document missing catalog.");
    return catalog;
}

GLOB_Object CPDF_Doc::GetPageTreeRoot() const { return RequireCatalog().Get(NC::Catalog::Pages); }

bool CPDF_Doc::LookupCatalogKey(const std::string& key, GLOB_Object* out) const {
    GLOB_Object catalog = RequireCatalog();
    if (out) return catalog.Lookup(key, *out);
    return catalog.Known(key);
}

void CPDF_Doc::PutCatalogKey(const std::string& key, const GLOB_Object& value) {
    GLOB_Object catalog = RequireCatalog();
    GLOB_Object v = value;
    if (!v.IsNullHandle() && v.GetImpl() != GetImpl()) v = Copy(v, 0);
    catalog.PutKey(key, v);
}

// ---------------------------------------------------------------------------
// Pages.

unsigned CPDF_Doc::GetPageCount() const {
    GLOB_Object catalog = GetImpl() ? GetRoot() : GLOB_Object();
    if (!IsDict(catalog)) return 0;
    GLOB_Object root;
    if (!catalog.Lookup(NC::Catalog::Pages, root)) return 0;
    GLOB_Object count = IsDict(root) ? root.Get(NC::PageTree::Count) : GLOB_Object();
    if (count.GetType() != GLOB_TypeInteger || count.GetInteger() < 0)
        GLIB_THROW(CPDF_Exception, kDocError, "Document has invalid page count: " << iCPDF_DumpText(count));
    return static_cast<unsigned>(count.GetInteger());
}

void CPDF_Doc::FindPage(unsigned index, GLOB_Object& parent, int& position) const {
    GLOB_Object node = GetPageTreeRoot();
    int64_t n = index;
    // The walk descends one level per round; a node met again on the way
    // down would make it go round for ever.
    iCPDF_VisitedObjects path;
    for (int depth = 0;; ++depth) {
        if (!IsDict(node))
            GLIB_THROW(CPDF_Exception, kDocError,
                       "Expecting Pages object to be a dictionary, found: " << iCPDF_DumpText(node));
        if (!path.Insert(node) || depth > iCPDF_MaxDepth)
            GLIB_THROW(CPDF_Exception, kDocError, "Page tree node refers back to itself or is nested too deeply.");
        GLOB_Object kids = node.Get(NC::PageTree::Kids);
        if (kids.GetType() != GLOB_TypeArray)
            GLIB_THROW(CPDF_Exception, kDocError,
                       "Expecting Kids of Pages object to be an array, found: " << iCPDF_DumpText(kids));
        int64_t seen = 0;
        bool descended = false;
        for (int i = 0, count = kids.Length(); i < count; ++i) {
            GLOB_Object kid = kids.GetAt(i);
            if (!IsDict(kid))
                GLIB_THROW(CPDF_Exception, kDocError,
                           "Expecting Page/Pages to be a dictionary, found: " << iCPDF_DumpText(kid));
            if (kid.IsType(NC::Page::Page.c_str())) {
                if (n == seen) {
                    parent = node;
                    position = i;
                    return;
                }
                ++seen;
                continue;
            }
            GLOB_Object kidCount;
            if (!kid.Lookup(NC::PageTree::Count, kidCount))
                GLIB_THROW(CPDF_Exception, kDocError, "Pages object missing Count " << iCPDF_DumpText(kid));
            if (kidCount.GetType() != GLOB_TypeInteger)
                GLIB_THROW(CPDF_Exception, kDocError,
                           "Expecting Pages object Count to be an integer, found: " << iCPDF_DumpText(kid));
            int64_t c = kidCount.GetInteger();
            if (n >= seen + c) {
                seen += c;
                continue;
            }
            n -= seen;
            node = kid;
            descended = true;
            break;
        }
        if (!descended) GLIB_THROW(CPDF_Exception, kDocError, "Document is missing pages.");
    }
}

bool CPDF_Doc::FindPageQuickly(unsigned index, GLOB_Object& page) const {
    // One node holding every page as a kid (as a long document's tree often
    // is, and as the host leaves it after changing its pages): the page is
    // the kid at the index when the node counts as many pages as it has
    // kids, the kid is a page, and the host's own list of pages (the
    // tree's pages in order) has that page at the index: the kids before it
    // then hold as many pages as the walk below counts for them, unless a
    // node among them counts pages it does not have, and the walk would
    // find the same kid, only after reading every kid before it.
    // A page near the start costs the walk little; the host's list is then
    // not asked for (reading it whole may mend the tree, as qpdf does with a
    // page listed twice).
    constexpr unsigned kQuickFrom = 32;
    if (index < kQuickFrom) return false;
    GLOB_Object root = GetPageTreeRoot();
    if (!IsDict(root)) return false;
    GLOB_Object count = root.Get(NC::PageTree::Count), kids = root.Get(NC::PageTree::Kids);
    if (count.GetType() != GLOB_TypeInteger || kids.GetType() != GLOB_TypeArray || count.GetInteger() != kids.Length() ||
        static_cast<int64_t>(index) >= count.GetInteger())
        return false;
    GLOB_Object kid = kids.GetAt(static_cast<int>(index));
    if (!IsDict(kid) || !kid.IsType(NC::Page::Page.c_str()) || !CPDF_PDFL_IsPageAt(index, kid)) return false;
    page = kid;
    return true;
}

CPDF_Page CPDF_Doc::GetPage(unsigned index) const {
    GLOB_Object quick;
    if (FindPageQuickly(index, quick)) return CPDF_Page(quick);
    GLOB_Object parent;
    int position = 0;
    FindPage(index, parent, position);
    return CPDF_Page(parent.Get(NC::PageTree::Kids).GetAt(position));
}

CPDF_Page CPDF_Doc::CreatePage(int index, const GRPH_Rect& mediaBox) {
    if (!m_pageImpl) GLIB_THROW(CPDF_Exception, kDocError, "Document has no page implementation.");
    return m_pageImpl->CreatePage(index, mediaBox);
}

void CPDF_Doc::DeletePages(int first, int last) {
    if (!m_pageImpl) GLIB_THROW(CPDF_Exception, kDocError, "Document has no page implementation.");
    m_pageImpl->DeletePages(first, last);
}

void CPDF_Doc::MovePage(int page, int after) {
    if (!m_pageImpl) GLIB_THROW(CPDF_Exception, kDocError, "Document has no page implementation.");
    m_pageImpl->MovePage(page, after);
}

void CPDF_Doc::InsertIntoPageTree(const GLOB_Object& node, const GLOB_Object& child, int position, int countDelta) {
    if (!IsDict(node))
        GLIB_THROW(CPDF_Exception, kDocError,
                   "Expecting Pages object to be a dictionary, found: " << iCPDF_DumpText(node));
    GLOB_Object kids = node.Get(NC::PageTree::Kids);
    if (kids.GetType() != GLOB_TypeArray) GLIB_THROW(CPDF_Exception, kDocError, "Pages object missing Kids array.");
    for (int i = kids.Length() - 1; i >= position; --i) kids.PutAt(i + 1, kids.GetAt(i));
    kids.PutAt(position, child);
    GLOB_Object placed = kids.GetAt(position);
    if (IsDict(placed)) placed.PutKey(NC::PageTree::Parent, node);
    GLOB_Object current = node;
    iCPDF_VisitedObjects seen;
    while (true) {
        GLOB_Object count = current.Get(NC::PageTree::Count);
        if (count.GetType() != GLOB_TypeInteger) GLIB_THROW(CPDF_Exception, kDocError, "Pages object missing Count.");
        current.PutInteger(NC::PageTree::Count, count.GetInteger() + countDelta, false);
        if (!seen.Insert(current))
            GLIB_THROW(CPDF_Exception, kDocError, "Page tree node refers back to itself or is nested too deeply.");
        GLOB_Object parent = current.Get(NC::PageTree::Parent);
        if (!IsDict(parent) || !parent.IsType(NC::PageTree::Pages.c_str())) break;
        if (seen.Contains(parent) || static_cast<int>(seen.Size()) > iCPDF_MaxDepth)
            GLIB_THROW(CPDF_Exception, kDocError, "Page tree node refers back to itself or is nested too deeply.");
        current = parent;
    }
}

CPDF_Page CPDF_Doc::InsertPageCopy(const CPDF_Page& source, int index, bool withContents) {
    CPDF_Page dest;
    if (index >= 0 && static_cast<unsigned>(index) < GetPageCount())
        dest = GetPage(static_cast<unsigned>(index));
    else
        dest = CreatePage(index, source.GetMediaBox());
    dest.CopyAttributes(source, withContents);
    CopyResourceOCGroups(source.GetObject().GetDoc(), dest);
    return dest;
}

void CPDF_Doc::CopyResourceOCGroups(const GLOB_Doc& source, const CPDF_Page& page) {
    // The page copy brought the groups over as new objects; a group equal to
    // one this document already lists is replaced by that one, so that both
    // pages share one layer.
    GLOB_Object resources = page.GetObject().Get(NC::Page::Resources);
    if (!IsDict(resources)) return;
    CPDF_CopyResourcesOCReferences(source, CPDF_ResourcesDict(resources));
}

void CPDF_Doc::CopyPages(const CPDF_Doc& source, int first, int count, int index, int labelsMode, bool groups,
                         bool withContents) {
    if (source.GetImpl() == GetImpl())
        GLIB_THROW(CPDF_Exception, kDocError, "Copying pages from a document to itself not supported.");
    // The pages of the call share the copies of what they share in the
    // source (fonts, images, ...); a caller that copies page by page keeps a
    // scope of its own open around its calls.
    GLOB_SharedCopies shared(*this);
    std::set<GLOB_ObjectID> copied;
    CPDF_PageMap pageMap;
    std::vector<std::pair<GLOB_Object, GLOB_Object>> pagePairs;
    std::vector<int> labelSources, labelDests;
    int next = index;
    for (int i = first; i < first + count; ++i) {
        CPDF_Page page = source.GetPage(static_cast<unsigned>(i));
        GLOB_ObjectID id = page.GetObject().GetObjectID();
        // Pages are told apart by their object identifiers; a page that is a
        // direct object has none and is never taken for another one.
        if (!id.IsDirect() && !copied.insert(id).second) continue;
        GLOB_Object sepInfo = page.GetSeparationInfo();
        GLOB_Object members = IsDict(sepInfo) ? sepInfo.Get(NC::SeparationInfo::Pages) : GLOB_Object();
        if (groups && members.GetType() == GLOB_TypeArray) {
            int n = members.Length();
            // Where each member sits in the source, to carry its label.
            std::map<GLOB_ObjectID, int> indexMap;
            int k = -1;
            for (int j = 0; j < n && k < 0; ++j)
                if (members.GetAt(j).GetObjectID() == id) k = j;
            if (k >= 0) {
                unsigned pageCount = source.GetPageCount();
                auto matches = [&](int s) {
                    int64_t want = static_cast<int64_t>(i) - k + s;
                    return want >= 0 && want < static_cast<int64_t>(pageCount) &&
                           source.GetPage(static_cast<unsigned>(want)).GetObject().GetObjectID() ==
                               members.GetAt(s).GetObjectID();
                };
                bool run = true;
                for (int s = k; s < n && run; ++s) {
                    if (matches(s)) indexMap[members.GetAt(s).GetObjectID()] = i - k + s;
                    else run = false;
                }
                for (int s = k - 1; s >= 0 && run; --s) {
                    if (matches(s)) indexMap[members.GetAt(s).GetObjectID()] = i - k + s;
                    else run = false;
                }
                if (!run) {
                    indexMap.clear();
                    for (unsigned j = 0; j < pageCount; ++j)
                        indexMap[source.GetPage(j).GetObject().GetObjectID()] = static_cast<int>(j);
                }
            }
            GLOB_Object newMembers = NewArray(n, true);
            std::vector<CPDF_Page> newPages;
            for (int j = 0; j < n; ++j) {
                GLOB_Object member = members.GetAt(j);
                CPDF_Page copy = InsertPageCopy(CPDF_Page(member), next, withContents);
                labelDests.push_back(next);
                ++next;
                GLOB_ObjectID memberId = member.GetObjectID();
                if (!memberId.IsDirect()) {
                    pageMap[memberId] = copy.GetObject();
                    copied.insert(memberId);
                }
                auto found = indexMap.find(memberId);
                labelSources.push_back(found == indexMap.end() ? 0 : found->second);
                newMembers.PutAt(j, copy.GetObject());
                newPages.push_back(copy);
                pagePairs.emplace_back(member, copy.GetObject());
            }
            for (CPDF_Page& copy : newPages) {
                GLOB_Object info = copy.GetSeparationInfo();
                if (IsDict(info)) info.PutKey(NC::SeparationInfo::Pages, newMembers);
            }
        } else {
            CPDF_Page copy = InsertPageCopy(page, next, withContents);
            labelDests.push_back(next);
            ++next;
            if (!id.IsDirect()) pageMap[id] = copy.GetObject();
            labelSources.push_back(i);
            pagePairs.emplace_back(page.GetObject(), copy.GetObject());
        }
    }
    RelinkAnnotationDestinations(*this, pagePairs, pageMap);
    CopyOutlines(source, pageMap);
    if (labelsMode == 1) CopyPageLabels(source, labelSources, labelDests);
}

// ---------------------------------------------------------------------------
// Page labels.

void CPDF_Doc::GetPageLabel(unsigned index, char* buffer, size_t size) const {
    if (!buffer || size == 0) return;
    buffer[0] = 0;
    if (index >= GetPageCount()) return;
    size_t pos = 0;
    GLOB_Object tree;
    int32_t key = 0;
    GLOB_Object label;
    if (LookupCatalogKey(NC::Catalog::PageLabels, &tree) &&
        CPDF_NumberTree::Lookup(tree, static_cast<int32_t>(index), &key, &label, CPDF_NumberTreeFloor) &&
        IsDict(label)) {
        AppendBounded(buffer, size, pos, LabelPrefix(label).c_str());
        GLOB_Object style = label.Get(NC::PageLabel::S);
        if (style.GetType() == GLOB_TypeNull) return;
        GLOB_Object st = label.Get(NC::PageLabel::St);
        int64_t start = st.GetType() == GLOB_TypeInteger ? st.GetInteger() : 1;
        int64_t number = start + static_cast<int64_t>(index) - key;
        std::string s = style.GetType() == GLOB_TypeName ? style.GetName() : std::string();
        char text[64] = {0};
        if (s == NC::PageLabel::R || s == NC::PageLabel::r) {
            if (number >= 1 && number <= 4999) GLIB_FormatRoman(static_cast<unsigned>(number), text, sizeof text);
            if (s == NC::PageLabel::r)
                for (char* c = text; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        } else if (s == NC::PageLabel::A || s == NC::PageLabel::a) {
            // Letters repeat once per 26 numbers; the repeats are bounded by
            // the room left in the buffer.
            if (number >= 1) {
                std::vector<char> letters(size - pos, 0);
                GLIB_FormatLetters(static_cast<unsigned>(std::min<int64_t>(number, UINT32_MAX)), letters.data(),
                                   letters.size());
                if (s == NC::PageLabel::a)
                    for (char& c : letters) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                AppendBounded(buffer, size, pos, letters.data());
                return;
            }
        } else {
            std::snprintf(text, sizeof text, "%lld", static_cast<long long>(number));
        }
        AppendBounded(buffer, size, pos, text);
        return;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%u", index + 1);
    AppendBounded(buffer, size, pos, text);
}

std::string CPDF_Doc::GetPageLabel(unsigned index) const {
    char buffer[256];
    GetPageLabel(index, buffer, sizeof buffer);
    return buffer;
}

void CPDF_Doc::CopyPageLabels(const CPDF_Doc& source, const std::vector<int>& sourceIndices,
                              const std::vector<int>& destIndices) {
    // A document that has ranges takes the new ones into its tree in place:
    // the pages of a long document copied one at a time then cost a look-up
    // and an insert each, not a reading and a copy of the whole tree.
    GLOB_Object existing;
    if (LookupCatalogKey(NC::Catalog::PageLabels, &existing) && IsDict(existing) &&
        InsertPageLabels(existing, source, sourceIndices, destIndices))
        return;
    // The ranges as they are now; every copied page gets a range of its own
    // holding its source label, and the page after it, when it was not
    // copied, a range that continues the numbering it had.
    LabelRanges before;
    GLOB_Object tree;
    if (LookupCatalogKey(NC::Catalog::PageLabels, &tree)) ReadNumberTree(tree, before);
    LabelRanges after = before;
    std::set<int> copiedPages(destIndices.begin(), destIndices.end());
    int pageCount = static_cast<int>(GetPageCount());
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    for (size_t p = 0; p < sourceIndices.size() && p < destIndices.size(); ++p) {
        char label[256];
        source.GetPageLabel(static_cast<unsigned>(sourceIndices[p]), label, sizeof label);
        GLOB_Object entry = scratch.NewDict(1, false);
        entry.PutKey(NC::PageLabel::P, scratch.NewString(label, false));
        after[destIndices[p]] = entry;
    }
    for (int d : copiedPages) {
        int following = d + 1;
        if (following >= pageCount || copiedPages.count(following) || before.count(following)) continue;
        GLOB_Object entry = scratch.NewDict(3, false);
        auto it = before.upper_bound(following);
        if (it == before.begin()) {
            // Pages outside every range are numbered in decimal from 1.
            entry.PutName(NC::PageLabel::S_2, NC::PageLabel::D);
            entry.PutInteger(NC::PageLabel::St_2, following + 1, false);
        } else {
            --it;
            const GLOB_Object& old = it->second;
            GLOB_Object value;
            if (IsDict(old) && old.Lookup(NC::PageLabel::S, value)) entry.PutKey(NC::PageLabel::S, value);
            if (IsDict(old) && old.Lookup(NC::PageLabel::P, value)) entry.PutKey(NC::PageLabel::P, value);
            GLOB_Object st = IsDict(old) ? old.Get(NC::PageLabel::St) : GLOB_Object();
            int start = st.GetType() == GLOB_TypeInteger ? st.GetInteger() : 1;
            entry.PutInteger(NC::PageLabel::St, start + (following - it->first), false);
        }
        after[following] = entry;
    }
    // The new tree is built by inserting the ranges in ascending order.
    GLOB_Object newTree = scratch.NewDict(1, true);
    newTree.PutKey(NC::NumberTree::Nums, scratch.NewArray(0, true));
    for (const auto& [key, entry] : after) CPDF_NumberTree::Insert(newTree, key, entry);
    PutCatalogKey(NC::Catalog::PageLabels, newTree);
}

bool CPDF_Doc::InsertPageLabels(const GLOB_Object& tree, const CPDF_Doc& source, const std::vector<int>& sourceIndices,
                                const std::vector<int>& destIndices) {
    // The new ranges, decided from the tree as it is now (as CopyPageLabels
    // does from the ranges it reads): a tree that cannot be searched is
    // left to CopyPageLabels, which builds a new one, before anything is
    // written.
    LabelRanges changes;
    std::set<int> copiedPages(destIndices.begin(), destIndices.end());
    int pageCount = static_cast<int>(GetPageCount());
    try {
        for (int d : copiedPages) {
            int following = d + 1;
            if (following >= pageCount || copiedPages.count(following)) continue;
            int32_t key = 0;
            GLOB_Object old;
            const bool found = CPDF_NumberTree::Lookup(tree, following, &key, &old, CPDF_NumberTreeFloor);
            if (found && key == following) continue;
            GLOB_Object entry = NewDict(3, false);
            if (!found) {
                // Pages outside every range are numbered in decimal from 1.
                entry.PutName(NC::PageLabel::S_2, NC::PageLabel::D);
                entry.PutInteger(NC::PageLabel::St_2, following + 1, false);
            } else {
                GLOB_Object value;
                if (IsDict(old) && old.Lookup(NC::PageLabel::S, value)) entry.PutKey(NC::PageLabel::S, Copy(value, 0));
                if (IsDict(old) && old.Lookup(NC::PageLabel::P, value)) entry.PutKey(NC::PageLabel::P, Copy(value, 0));
                GLOB_Object st = IsDict(old) ? old.Get(NC::PageLabel::St) : GLOB_Object();
                int start = st.GetType() == GLOB_TypeInteger ? st.GetInteger() : 1;
                entry.PutInteger(NC::PageLabel::St, start + (following - key), false);
            }
            changes[following] = entry;
        }
    } catch (const GLIB_Exception&) {
        return false;
    }
    for (size_t p = 0; p < sourceIndices.size() && p < destIndices.size(); ++p) {
        char label[256];
        source.GetPageLabel(static_cast<unsigned>(sourceIndices[p]), label, sizeof label);
        GLOB_Object entry = NewDict(1, false);
        entry.PutKey(NC::PageLabel::P, NewString(label, false));
        changes[destIndices[p]] = entry;
    }
    for (const auto& [key, entry] : changes) CPDF_NumberTree::Insert(tree, key, entry);
    return true;
}

void CPDF_Doc::RemovePageLabels() { RequireCatalog().Remove(NC::Catalog::PageLabels); }

// ---------------------------------------------------------------------------
// Destinations.

bool CPDF_Doc::LookupDestsEntry(const std::string& name, GLOB_Object& out) const {
    GLOB_Object dests;
    bool present = LookupCatalogKey(NC::Catalog::Dests, &dests);
    if (!present || !IsDict(dests))
        GLIB_THROW(CPDF_Exception, kDocError,
                   PathText() << ". Expecting Destination Dictionary, found: " << iCPDF_DumpText(dests));
    GLOB_Object value;
    if (!dests.Lookup(name, value)) return false;
    if (value.GetType() == GLOB_TypeArray) {
        out = value;
        return true;
    }
    if (IsDict(value)) {
        GLOB_Object d = value.Get(NC::Destination::D);
        if (d.GetType() == GLOB_TypeArray) {
            out = d;
            return true;
        }
    }
    GLIB_THROW(CPDF_Exception, kDocError, PathText() << ". Corrupt Root level Destination Dictionary.");
}

bool CPDF_Doc::LookupNamedDestination(const std::string& name, int treeKind, GLOB_Object& out) const {
    GLOB_Object names;
    bool present = LookupCatalogKey(NC::Catalog::Names, &names);
    if (!present || !IsDict(names))
        GLIB_THROW(CPDF_Exception, kDocError,
                   PathText() << ". Expecting Names Dictionary, found: " << iCPDF_DumpText(names));
    if (treeKind != 0) GLIB_FATAL("Names Lookup not yet support for requested tree type");
    GLOB_Object dests;
    if (!names.Lookup(NC::Catalog::Dests, dests) || !IsDict(dests))
        GLIB_THROW(CPDF_Exception, kDocError,
                   PathText() << ". Expecting Dests Dictionary, found: " << iCPDF_DumpText(dests));
    return LookupNameTree(dests, name, out);
}

bool CPDF_Doc::LookupNameTree(const GLOB_Object& root, const std::string& name, GLOB_Object& out) const {
    // Depth first in the order of "Kids", with the nodes of the current path
    // remembered: a kid that is one of its own ancestors is an error.
    struct Frame {
        GLOB_Object node;
        GLOB_Object kids;
        int next;
    };
    std::vector<Frame> path;
    iCPDF_VisitedObjects onPath;
    // A node reached a second time by another way holds nothing new.
    iCPDF_VisitedObjects searched;
    auto enter = [&](const GLOB_Object& node) -> bool {
        if (!IsDict(node))
            GLIB_THROW(CPDF_Exception, kDocError,
                       "Expecting a name tree node dictionary " << ": found " << iCPDF_DumpText(node));
        if (onPath.Contains(node) || static_cast<int>(path.size()) >= iCPDF_MaxDepth)
            GLIB_THROW(CPDF_Exception, kDocError,
                       PathText() << ". Name tree node refers back to itself or is nested too deeply.");
        if (!searched.Insert(node)) return false;
        GLOB_Object kids;
        if (node.Lookup(NC::NameTree::Kids, kids)) {
            onPath.Insert(node);
            path.push_back(Frame{node, kids, 0});
            return false;
        }
        GLOB_Object pairs = node.Get(NC::NameTree::Names);
        if (pairs.GetType() != GLOB_TypeArray)
            GLIB_THROW(CPDF_Exception, kDocError, PathText() << ". Corrupt Root level Names Dictionary.");
        for (int i = 0, n = pairs.Length(); i < n; i += 2) {
            GLOB_Object key = pairs.GetAt(i);
            if (key.GetType() != GLOB_TypeString) {
                GLIB_TRACE(GLIB_TRACE_WARNING,
                           "Expecting key element in Names array of Names tree should be a String, found:."
                               << iCPDF_DumpText(key));
                continue;
            }
            if (key.GetString() != name || i + 1 >= n) continue;
            GLOB_Object value = pairs.GetAt(i + 1);
            if (value.GetType() == GLOB_TypeArray) {
                out = value;
                return true;
            }
            if (IsDict(value)) {
                GLOB_Object d = value.Get(NC::Destination::D);
                if (d.GetType() != GLOB_TypeArray)
                    GLIB_THROW(CPDF_Exception, kDocError, PathText() << ". Corrupt Root level Names Dictionary.");
                out = d;
                return true;
            }
        }
        return false;
    };
    if (enter(root)) return true;
    while (!path.empty()) {
        Frame& f = path.back();
        int count = f.kids.GetType() == GLOB_TypeArray ? f.kids.Length() : 0;
        if (f.next >= count) {
            onPath.Erase(f.node);
            path.pop_back();
            continue;
        }
        GLOB_Object kid = f.kids.GetAt(f.next++);
        if (!IsDict(kid)) {
            GLIB_TRACE(GLIB_TRACE_WARNING, "Kids element in Names Tree should be a Dict, but it is not.");
            continue;
        }
        if (enter(kid)) return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Optional content.

bool CPDF_Doc::HasOCProperties() const { return CPDF_OptContentProperties::IsPresent(*this); }

GLOB_Object CPDF_Doc::GetOCProperties() const { return CPDF_OptContentProperties::Get(*this).GetObject(); }

void CPDF_Doc::SetOCProperties(const GLOB_Object& properties) {
    CPDF_OptContentProperties::Store(CPDF_OptContentProperties(properties), *this);
}

void CPDF_Doc::RemoveOCProperties() { CPDF_OptContentProperties::Remove(*this); }

void CPDF_Doc::CopyOCProperties(const CPDF_Doc& source) {
    if (!source.HasOCProperties()) {
        RemoveOCProperties();
        return;
    }
    SetOCProperties(source.GetOCProperties());
}

// ---------------------------------------------------------------------------
// Annotations.

void CPDF_Doc::RemoveUnknownAnnotations(unsigned index) {
    static const std::string* const kKept[] = {
        &NC::AnnotType::Text,      &NC::AnnotType::Square, &NC::AnnotType::Highlight, &NC::AnnotType::Popup,
        &NC::AnnotType::Line,      &NC::AnnotType::Circle, &NC::AnnotType::Movie,     &NC::AnnotType::Sound,
        &NC::AnnotType::FreeText,  &NC::AnnotType::Stamp,  &NC::AnnotType::StrikeOut, &NC::AnnotType::Underline,
        &NC::AnnotType::Ink,       &NC::AnnotType::FileAttachment, &NC::AnnotType::TrapNet,
        &NC::AnnotType::PrinterMark,
    };
    CPDF_Page page = GetPage(index);
    GLOB_Object annots;
    if (!page.GetAnnots(annots)) return;
    std::set<std::string> reported;
    int i = 0;
    while (i < annots.Length()) {
        GLOB_Object annot = annots.GetAt(i);
        GLOB_Object subtypeObj = IsDict(annot) ? annot.Get(NC::AnnotType::Subtype) : GLOB_Object();
        std::string subtype = subtypeObj.GetType() == GLOB_TypeName ? subtypeObj.GetName() : std::string();
        bool keep = std::any_of(std::begin(kKept), std::end(kKept), [&](const std::string* k) { return *k == subtype; });
        if (subtype == NC::AnnotType::Widget) {
            GLOB_Object f = annot.Get(NC::Annot::F);
            keep = f.GetType() == GLOB_TypeInteger && (f.GetInteger() & 4) != 0;
        }
        if (keep) {
            ++i;
            continue;
        }
        annots.RemoveAt(i);
        if (subtype != NC::AnnotType::Widget && subtype != NC::AnnotType::Link && reported.insert(subtype).second)
            GLIB_TRACE(GLIB_TRACE_WARNING, "Annotation(s) with unknown subtype " << subtype
                                                                                  << " have been removed from page: "
                                                                                  << index);
    }
    if (annots.Length() == 0) page.GetObject().Remove(NC::Page::Annots);
}
