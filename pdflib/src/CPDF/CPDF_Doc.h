#pragma once
// A PDF document seen as a document of pages: the object-layer document
// handle plus a shared page-structure implementation. Everything that only
// reads or writes PDF objects (the page-tree walk, the page count, catalog
// entries, page labels, destinations, outlines, page copies) works on the
// objects; creating, deleting and moving pages is handed to the
// implementation, so that a host that keeps its own page tree stays in step.
#include <cstddef>
#include <string>
#include <vector>

#include "CPDF/CPDF_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "CPDF/CPDF_PageMap.h"
#include "GLOB/GLOB_Doc.h"
#include "GRPH/GRPH_Rect.h"

class CPDF_Doc : public GLOB_Doc {
public:
    CPDF_Doc();
    // Joins a back end and a page-structure implementation; both are counted.
    CPDF_Doc(GLOB_Impl* backEnd, CPDF_Impl* impl);
    CPDF_Doc(const CPDF_Doc& other);
    CPDF_Doc& operator=(const CPDF_Doc& other);

    // Virtual operations, in slot order.
    ~CPDF_Doc() override;
    bool IsValid() const override;
    void OnOpen() override;
    void OnClose() override;

    CPDF_Impl* GetPageImpl() const { return m_pageImpl; }

    // A new document with header "%PDF-1.3" and an empty page tree.
    void NewDocument();
    void NewDocumentFrom(const GFIL_FileSpec& spec);
    bool IsSameDocument(const CPDF_Doc& other) const;

    // Pages.
    unsigned GetPageCount() const;
    CPDF_Page GetPage(unsigned index) const;
    CPDF_Page CreatePage(int index, const GRPH_Rect& mediaBox);
    void DeletePages(int first, int last);
    void MovePage(int page, int after);
    CPDF_Page InsertPageCopy(const CPDF_Page& source, int index, bool withContents);
    // Copies `count` pages from `first` of the source to `index` on; labels
    // mode 1 carries the page labels over; with `groups`, the pages of a
    // page's SeparationInfo group come over together.
    void CopyPages(const CPDF_Doc& source, int first, int count, int index, int labelsMode, bool groups,
                   bool withContents);
    void InsertIntoPageTree(const GLOB_Object& node, const GLOB_Object& child, int position, int countDelta);

    // Catalog and names.
    GLOB_Object GetPageTreeRoot() const;
    bool LookupCatalogKey(const std::string& key, GLOB_Object* out = nullptr) const;
    void PutCatalogKey(const std::string& key, const GLOB_Object& value);
    void GetPageLabel(unsigned index, char* buffer, size_t size) const;
    std::string GetPageLabel(unsigned index) const;
    // Gives the pages at `destIndices` the labels of the source pages at
    // `sourceIndices` (position by position) and keeps the labels of all
    // other pages of this document.
    void CopyPageLabels(const CPDF_Doc& source, const std::vector<int>& sourceIndices,
                        const std::vector<int>& destIndices);
    void RemovePageLabels();
    bool LookupDestsEntry(const std::string& name, GLOB_Object& out) const;
    bool LookupNamedDestination(const std::string& name, int treeKind, GLOB_Object& out) const;
    bool LookupNameTree(const GLOB_Object& node, const std::string& name, GLOB_Object& out) const;

    // Optional-content properties of the catalog.
    bool HasOCProperties() const;
    // The catalog's properties, or new ones with an empty default
    // configuration (not stored) when it has none.
    GLOB_Object GetOCProperties() const;
    void SetOCProperties(const GLOB_Object& properties);
    void RemoveOCProperties();
    void CopyOCProperties(const CPDF_Doc& source);

    void CopyOutlines(const CPDF_Doc& source, const CPDF_PageMap& pageMap);
    void RemoveUnknownAnnotations(unsigned index);

private:
    void SetUpPageTree();
    std::string PathText() const;
    GLOB_Object RequireCatalog() const;
    void FindPage(unsigned index, GLOB_Object& parent, int& position) const;
    bool FindPageQuickly(unsigned index, GLOB_Object& page) const;
    void CopyResourceOCGroups(const GLOB_Doc& source, const CPDF_Page& page);
    // CopyPageLabels into the existing tree; false, with nothing written,
    // when the tree cannot be searched.
    bool InsertPageLabels(const GLOB_Object& tree, const CPDF_Doc& source, const std::vector<int>& sourceIndices,
                          const std::vector<int>& destIndices);

    CPDF_Impl* m_pageImpl;
};
