/*
 * Creates, inserts, deletes and moves pages by editing the PDF page tree directly; no page list is
 * kept beside it. Attach supplies the counted back end, and the page operations reach the document
 * through Doc(), which throws while none is attached. New and moved pages enter through the
 * document's InsertIntoPageTree, while Remove takes a page out of its parent's Kids and lets
 * AdjustCounts correct the counts up to the root.
 */
#include "CPDF/CPDF_Memory_Impl.h"

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_NameConstants.h"
#include "CPDF/iCPDF_Util.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace NC = CPDF_NameConstants;

namespace {

// Adds `delta` to the "Count" of the node and of every ancestor.
void AdjustCounts(GLOB_Object node, int delta) {
    // The visited set and the depth limit end the walk when Parent links form a loop or run too
    // deep.
    iCPDF_VisitedObjects seen;
    while (node.GetType() == GLOB_TypeDict && seen.Insert(node) && static_cast<int>(seen.Size()) <= iCPDF_MaxDepth) {
        GLOB_Object count = node.Get(NC::PageTree::Count);
        if (count.GetType() != GLOB_TypeInteger) GLIB_THROW(CPDF_Exception, 1128025, "Pages object missing Count.");
        node.PutInteger(NC::PageTree::Count, count.GetInteger() + delta, false);
        node = node.Get(NC::PageTree::Parent);
    }
}

// A page missing from the array throws, so callers can use the index unchecked.
int PositionIn(const GLOB_Object& kids, const GLOB_Object& page) {
    for (int i = 0, n = kids.Length(); i < n; ++i)
        if (iCPDF_IsSameObject(kids.GetAt(i), page)) return i;
    GLIB_THROW(CPDF_Exception, 1128025, "Page is not listed in the Kids of its Parent.");
}

}  // namespace

CPDF_Memory_Impl::~CPDF_Memory_Impl() {
    if (m_backEnd) m_backEnd->Release();
}

CPDF_Doc CPDF_Memory_Impl::NewDocument() {
    CPDF_Doc doc(new GLOB_Memory_Impl(), new CPDF_Memory_Impl());
    doc.NewDocument();
    return doc;
}

CPDF_Doc CPDF_Memory_Impl::Doc() const {
    if (!m_backEnd) GLIB_THROW(CPDF_Exception, 1128025, "Document has no attached back end.");
    return CPDF_Doc(m_backEnd, nullptr);
}

// Compares back end pointers; an object without a back end matches nothing, not even itself.
bool CPDF_Memory_Impl::IsSameDocument(const CPDF_Impl& other) const {
    const auto* o = dynamic_cast<const CPDF_Memory_Impl*>(&other);
    return o && m_backEnd && o->m_backEnd == m_backEnd;
}

void CPDF_Memory_Impl::Attach(GLOB_Impl* backEnd) {
    // Adding the new reference first keeps the back end alive when the one already held is
    // attached again.
    if (backEnd) backEnd->AddRef();
    if (m_backEnd) m_backEnd->Release();
    m_backEnd = backEnd;
}

void CPDF_Memory_Impl::Detach() {
    if (m_backEnd) m_backEnd->Release();
    m_backEnd = nullptr;
}

// Only the direct parent's Kids changes. A node left without pages stays in the tree with its
// lowered Count.
void CPDF_Memory_Impl::Remove(const GLOB_Object& page) {
    GLOB_Object parent = page.Get(NC::PageTree::Parent);
    GLOB_Object kids = parent.GetType() == GLOB_TypeDict ? parent.Get(NC::PageTree::Kids) : GLOB_Object();
    if (kids.GetType() != GLOB_TypeArray) GLIB_THROW(CPDF_Exception, 1128025, "Pages object missing Kids array.");
    kids.RemoveAt(PositionIn(kids, page));
    AdjustCounts(parent, -1);
}

void CPDF_Memory_Impl::InsertAt(const GLOB_Object& page, int index) {
    CPDF_Doc doc = Doc();
    int count = static_cast<int>(doc.GetPageCount());
    // An index outside the pages appends to the root's Kids. This also serves an empty document,
    // where there is no page to insert before.
    if (index < 0 || index >= count) {
        GLOB_Object root = doc.GetPageTreeRoot();
        GLOB_Object kids = root.GetType() == GLOB_TypeDict ? root.Get(NC::PageTree::Kids) : GLOB_Object();
        doc.InsertIntoPageTree(root, page, kids.GetType() == GLOB_TypeArray ? kids.Length() : 0, 1);
        return;
    }
    // The page goes in front of the one now at `index`, under that page's own parent, so its
    // position in Kids can differ from the page index.
    GLOB_Object before = doc.GetPage(static_cast<unsigned>(index)).GetObject();
    GLOB_Object parent = before.Get(NC::PageTree::Parent);
    GLOB_Object kids = parent.GetType() == GLOB_TypeDict ? parent.Get(NC::PageTree::Kids) : GLOB_Object();
    if (kids.GetType() != GLOB_TypeArray) GLIB_THROW(CPDF_Exception, 1128025, "Pages object missing Kids array.");
    doc.InsertIntoPageTree(parent, page, PositionIn(kids, before), 1);
}

CPDF_Page CPDF_Memory_Impl::CreatePage(int index, const GRPH_Rect& mediaBox) {
    CPDF_Doc doc = Doc();
    GLOB_Object page = doc.NewDict(4, true);
    page.PutName(NC::Common::Type, NC::Page::Page);
    CPDF_Page view(page);
    view.SetBox(NC::Page::MediaBox, mediaBox);
    // An own Resources entry, even an empty one, keeps the page from inheriting one from its
    // ancestors.
    page.PutKey(NC::Page::Resources, doc.NewDict(0, false));
    InsertAt(page, index);
    return view;
}

void CPDF_Memory_Impl::DeletePages(int first, int last) {
    CPDF_Doc doc = Doc();
    // Runs backwards so that a removal does not shift the indices still to come: 2 to 4 deletes 4,
    // 3, 2.
    for (int i = last; i >= first; --i) Remove(doc.GetPage(static_cast<unsigned>(i)).GetObject());
}

void CPDF_Memory_Impl::MovePage(int page, int after) {
    CPDF_Doc doc = Doc();
    int count = static_cast<int>(doc.GetPageCount());
    if (after == 0) after = -1;
    else if (after >= count) after = count - 1;
    GLOB_Object moved = doc.GetPage(static_cast<unsigned>(page)).GetObject();
    // Both pages are fetched as objects before the removal, because it shifts the indices of the
    // pages behind.
    GLOB_Object anchor = after >= 0 ? doc.GetPage(static_cast<unsigned>(after)).GetObject() : GLOB_Object();
    if (!anchor.IsNullHandle() && iCPDF_IsSameObject(anchor, moved)) return;
    Remove(moved);
    if (anchor.IsNullHandle()) {
        InsertAt(moved, 0);
        return;
    }
    GLOB_Object parent = anchor.Get(NC::PageTree::Parent);
    GLOB_Object kids = parent.GetType() == GLOB_TypeDict ? parent.Get(NC::PageTree::Kids) : GLOB_Object();
    if (kids.GetType() != GLOB_TypeArray) GLIB_THROW(CPDF_Exception, 1128025, "Pages object missing Kids array.");
    // The anchor's position is looked up after the removal, which may have moved it within the
    // same Kids array.
    doc.InsertIntoPageTree(parent, moved, PositionIn(kids, anchor) + 1, 1);
}
