#include "CPDF/CPDF_PDFL_Impl.h"

#include <algorithm>
#include <cmath>

#include "COSF/COSF_PDFL_Impl.h"
#include "COSF/COSF_PDFL_Library.h"
#include "CPDF/CPDF_NameConstants.h"
#include "GLIB/GLIB_Exception.h"
#include "GLIB/GLIB_Trace.h"
#include "PDFL/PDFL_ASCalls7.h"
#include "PDFL/PDFL_CosCalls7.h"
#include "PDFL/PDFL_PDCalls7.h"

namespace NC = CPDF_NameConstants;

namespace {

// Coordinates from this magnitude on do not fit the host's 16.16 fixed point.
constexpr double kLargestFixedCoordinate = 32767.0;

// This unit only calls the host: its user neither initialises the binding
// nor counts.
COSF_PDFL_Library s_library(true);

// Releases a page that the host created or acquired, on every way out of the scope.
class CreatedPage {
public:
    explicit CreatedPage(PDPage page) : m_page(page) {}
    ~CreatedPage() {
        if (!m_page) return;
        try {
            PDFL_PDPageRelease(m_page);
        } catch (...) {
            GLIB_TRACE(GLIB_TRACE_ERROR, "CPDF_PDFL_Impl: releasing a created page failed");
        }
    }
    CreatedPage(const CreatedPage&) = delete;
    CreatedPage& operator=(const CreatedPage&) = delete;
    PDPage Get() const { return m_page; }
    // Releases now; a failure of the release reaches the caller.
    void Release() {
        PDPage page = m_page;
        m_page = 0;
        PDFL_PDPageRelease(page);
    }

private:
    PDPage m_page;
};

}  // namespace

CPDF_PDFL_Impl::CPDF_PDFL_Impl() : m_pdDoc(0), m_backEnd(nullptr) {}

CPDF_PDFL_Impl::CPDF_PDFL_Impl(PDDoc pdDoc) : m_pdDoc(pdDoc), m_backEnd(nullptr) {}

CPDF_PDFL_Impl::~CPDF_PDFL_Impl() { ReleaseBackEnd(); }

void CPDF_PDFL_Impl::ReleaseBackEnd() {
    COSF_PDFL_Impl* old = m_backEnd;
    m_backEnd = nullptr;
    if (old) old->Release();
}

bool CPDF_PDFL_Impl::IsSameDocument(const CPDF_Impl& other) const {
    // Two implementations without a host document are not one document.
    const auto* o = dynamic_cast<const CPDF_PDFL_Impl*>(&other);
    return o && m_pdDoc != 0 && o->m_pdDoc == m_pdDoc;
}

void CPDF_PDFL_Impl::DeletePages(int first, int last) { PDFL_PDDocDeletePages(m_pdDoc, first, last, nullptr, nullptr); }

void CPDF_PDFL_Impl::Attach(GLOB_Impl* backEnd) {
    // The new back end is counted before the old one is let go: attaching
    // the back end already held must not delete it on the way.
    auto* cos = dynamic_cast<COSF_PDFL_Impl*>(backEnd);
    if (cos) cos->AddRef();
    ReleaseBackEnd();
    m_backEnd = cos;
    PDDoc pdDoc = cos ? cos->GetPDDoc() : 0;
    if (!pdDoc) GLIB_THROW(CPDF_Exception, 1128028, "Opening a non-PDF Cos document as PDF document");
    m_pdDoc = pdDoc;
}

void CPDF_PDFL_Impl::Detach() { ReleaseBackEnd(); }


void CPDF_PDFL_Impl::MovePage(int page, int after) {
    if (after == 0) {
        after = -1;
    } else {
        ASInt32 count = PDFL_PDDocGetNumPages(m_pdDoc);
        if (after >= count) after = count - 1;
    }
    PDFL_PDDocMovePage(m_pdDoc, after, page);
}

CPDF_Page CPDF_PDFL_Impl::CreatePage(int index, const GRPH_Rect& mediaBox) {
    if (!m_backEnd)
        GLIB_THROW(CPDF_Exception, 1128025, "Creating a page needs a document that is created or opened.");
    ASFixedRect box;
    box.left = PDFL_ASFloatToFixed(mediaBox.x0);
    box.top = PDFL_ASFloatToFixed(mediaBox.y1);
    box.right = PDFL_ASFloatToFixed(mediaBox.x1);
    box.bottom = PDFL_ASFloatToFixed(mediaBox.y0);
    ASInt32 after;
    if (index == 0) {
        after = -1;
    } else {
        ASInt32 count = PDFL_PDDocGetNumPages(m_pdDoc);
        // A negative index appends, as at or beyond the page count.
        after = index > 0 && index < count ? index - 1 : count - 1;
    }
    CreatedPage created(PDFL_PDDocCreatePage(m_pdDoc, after, box));
    CosObj cosPage = PDFL_PDPageGetCosObj(created.Get());
    created.Release();
    GLOB_Doc doc(m_backEnd);
    GLOB_Object page = COSF_PDFL_Impl::WrapCosObj(doc, cosPage);
    GLOB_Object resources = doc.NewDict(0, false);
    if (resources.GetImpl() != page.GetImpl()) resources = page.GetDoc().Copy(resources, 0);
    page.PutKey(NC::Page::Resources, resources);
    CPDF_Page made(page);
    // The host takes the box in 16.16 fixed point, which holds coordinates
    // of at most 32767: a larger page gets its box as given, so that it is
    // neither wrapped round nor cut down.
    const double largest = std::max({std::fabs(mediaBox.x0), std::fabs(mediaBox.y0), std::fabs(mediaBox.x1),
                                     std::fabs(mediaBox.y1)});
    if (largest >= kLargestFixedCoordinate) made.SetBox(NC::Page::MediaBox, mediaBox);
    return made;
}

CPDF_Doc& CPDF_PDFL_NewDoc(CPDF_Doc& doc) {
    doc = CPDF_Doc(new COSF_PDFL_Impl(), new CPDF_PDFL_Impl());
    return doc;
}

CPDF_Doc& CPDF_PDFL_WrapPDDoc(CPDF_Doc& doc, PDDoc pdDoc) {
    GLOB_Doc backEnd = COSF_PDFL_Impl::WrapPDDoc(pdDoc);
    doc = CPDF_Doc(backEnd.GetImpl(), new CPDF_PDFL_Impl(pdDoc));
    return doc;
}

CPDF_Doc& CPDF_PDFL_OpenPDDoc(CPDF_Doc& doc, PDDoc pdDoc) {
    GLOB_Doc backEnd = COSF_PDFL_Impl::WrapPDDoc(pdDoc);
    CPDF_PDFL_Impl* impl = new CPDF_PDFL_Impl(pdDoc);
    CPDF_Doc made(backEnd.GetImpl(), impl);
    impl->Attach(backEnd.GetImpl());
    doc = made;
    return doc;
}

void CPDF_PDFL_GetPDPage(const CPDF_Page& page, PDDoc& pdDoc, ASInt32& index) {
    GLOB_Object obj = page.GetObject();
    index = PDFL_PDPageNumFromCosObj(COSF_PDFL_Impl::GetCosObj(obj));
    pdDoc = PDFL_PDDocOfCosDoc(COSF_PDFL_Impl::GetCosDoc(obj.GetDoc()));
}

PDDoc CPDF_PDFL_GetPDDoc(const GLOB_Doc& doc) { return PDFL_PDDocOfCosDoc(COSF_PDFL_Impl::GetCosDoc(doc)); }

bool CPDF_PDFL_IsPageAt(unsigned index, const GLOB_Object& page) {
    if (!dynamic_cast<COSF_PDFL_Impl*>(page.GetImpl())) return false;
    PDDoc pdDoc = PDFL_PDDocOfCosDoc(COSF_PDFL_Impl::GetCosDoc(page.GetDoc()));
    if (!pdDoc || index >= static_cast<unsigned>(PDFL_PDDocGetNumPages(pdDoc))) return false;
    CreatedPage acquired(PDFL_PDDocAcquirePage(pdDoc, static_cast<ASInt32>(index)));
    return PDFL_CosObjEqual(PDFL_PDPageGetCosObj(acquired.Get()), COSF_PDFL_Impl::GetCosObj(page)) != 0;
}
