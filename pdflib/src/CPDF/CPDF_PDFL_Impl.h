#pragma once
// The page-structure implementation over the host's PDModel layer: pages are
// created, deleted and moved with the host's page calls on the document's
// PDDoc, so that the host's page tree stays in step with the objects, and
// the results come back as objects of the document's Cos back end.
//
// Beside the class, the factories that make document handles over host
// documents and the look-ups that name a page to the host.
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "HOST/HOST_Types.h"

class COSF_PDFL_Impl;

class CPDF_PDFL_Impl : public CPDF_Impl {
public:
    CPDF_PDFL_Impl();
    explicit CPDF_PDFL_Impl(PDDoc pdDoc);
    ~CPDF_PDFL_Impl() override;

    bool IsSameDocument(const CPDF_Impl& other) const override;
    void DeletePages(int first, int last) override;
    // Holds the back end and records its host document; a back end without
    // one (a bare Cos document) fails with 1128028 and stays held.
    void Attach(GLOB_Impl* backEnd) override;
    // After 0 means before the first page; an index at or beyond the page
    // count means after the last page.
    void MovePage(int page, int after) override;
    // Needs the attached back end. The new page gets an empty "Resources"
    // dictionary.
    CPDF_Page CreatePage(int index, const GRPH_Rect& mediaBox) override;
    // Releases the held back end; the recorded host document stays.
    void Detach() override;

    PDDoc GetPDDoc() const { return m_pdDoc; }
    COSF_PDFL_Impl* GetBackEnd() const { return m_backEnd; }

private:
    void ReleaseBackEnd();

    PDDoc m_pdDoc;
    COSF_PDFL_Impl* m_backEnd;
};

// A document without a host document yet: CPDF_Doc::NewDocument then creates
// it and attaches it. Fills and returns the caller's handle.
CPDF_Doc& CPDF_PDFL_NewDoc(CPDF_Doc& doc);
// A document over a PDDoc that the host holds, not attached: reading,
// deleting and moving pages work, creating pages does not.
CPDF_Doc& CPDF_PDFL_WrapPDDoc(CPDF_Doc& doc, PDDoc pdDoc);
// A document over a PDDoc that the host holds, attached.
CPDF_Doc& CPDF_PDFL_OpenPDDoc(CPDF_Doc& doc, PDDoc pdDoc);
// The host document of the page and its 0-based index there.
void CPDF_PDFL_GetPDPage(const CPDF_Page& page, PDDoc& pdDoc, ASInt32& index);
// The host document of a document over the host's Cos layer.
PDDoc CPDF_PDFL_GetPDDoc(const GLOB_Doc& doc);
// True when the object belongs to a host PDF document whose page at the
// index is that object (the host finds its pages in a list it keeps, not
// by walking the page tree each time); false for objects of other back ends.
bool CPDF_PDFL_IsPageAt(unsigned index, const GLOB_Object& page);
