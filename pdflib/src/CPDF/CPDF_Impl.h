#pragma once
// The page-structure implementation behind a document: the three operations
// that change the set of pages (create, delete, move) and the binding to the
// document's object-layer back end. The document handles that share one
// implementation count on it; the last release deletes it.
#include <cstdint>

#include "GRPH/GRPH_Rect.h"

class CPDF_Page;
class GLOB_Impl;

class CPDF_Impl {
public:
    CPDF_Impl() : m_refCount(0) {}
    CPDF_Impl(const CPDF_Impl&) = delete;
    CPDF_Impl& operator=(const CPDF_Impl&) = delete;

    // Virtual operations, in slot order.
    virtual ~CPDF_Impl() {}
    virtual bool IsSameDocument(const CPDF_Impl& other) const = 0;
    // Pages first to last, inclusive.
    virtual void DeletePages(int first, int last) = 0;
    virtual void Attach(GLOB_Impl* backEnd) = 0;
    // Moves page `page` after page `after`.
    virtual void MovePage(int page, int after) = 0;
    // A new page at the index, or the last page when the index is at or
    // beyond the page count.
    virtual CPDF_Page CreatePage(int index, const GRPH_Rect& mediaBox) = 0;
    // Releases the bound object-layer back end.
    virtual void Detach() = 0;

    void AddRef() { ++m_refCount; }
    // Drops one reference; deletes the implementation at zero.
    void Release() {
        if (--m_refCount == 0) delete this;
    }
    int32_t GetRefCount() const { return m_refCount; }

private:
    int32_t m_refCount;
};
