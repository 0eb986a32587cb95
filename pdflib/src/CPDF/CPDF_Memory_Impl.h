#pragma once
// The page-structure implementation for documents whose pages are kept by
// nobody but the object layer (memory documents, documents of the system's
// own): pages are created, deleted and moved directly in the PDF page tree.
#include "CPDF/CPDF_Impl.h"
#include "CPDF/CPDF_Page.h"

class CPDF_Doc;

class CPDF_Memory_Impl : public CPDF_Impl {
public:
    CPDF_Memory_Impl() : m_backEnd(nullptr) {}
    ~CPDF_Memory_Impl() override;

    bool IsSameDocument(const CPDF_Impl& other) const override;
    void DeletePages(int first, int last) override;
    void Attach(GLOB_Impl* backEnd) override;
    void MovePage(int page, int after) override;
    CPDF_Page CreatePage(int index, const GRPH_Rect& mediaBox) override;
    void Detach() override;

    GLOB_Impl* GetBackEnd() const { return m_backEnd; }

    // A new memory document of pages with an empty page tree.
    static CPDF_Doc NewDocument();

private:
    CPDF_Doc Doc() const;
    void Remove(const GLOB_Object& page);
    void InsertAt(const GLOB_Object& page, int index);

    GLOB_Impl* m_backEnd;
};
