#include "CPDF/CPDF_PDFL_Impl.h"

#include <cstdlib>

#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/iCPDF_Util.h"
#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "PDFL/PDFL_PDCalls7.h"
#include "CPDF_TestUtil.h"

namespace {

// A host document made by the system: pages through the host's page calls.
struct CPDF_PDFL_ImplTest : COSF_Test {
    CPDF_Doc doc;
    void SetUp() override {
        COSF_Test::SetUp();
        CPDF_PDFL_NewDoc(doc);
        doc.NewDocument();
    }
    CPDF_PDFL_Impl& Impl() { return *static_cast<CPDF_PDFL_Impl*>(doc.GetPageImpl()); }
    PDDoc Host() { return Impl().GetPDDoc(); }
    // Pages tagged 0 .. n-1 by their "Thumb" entry.
    void AddTagged(int n) {
        for (int i = 0; i < n; ++i) {
            int at = static_cast<int>(doc.GetPageCount());
            doc.CreatePage(at, GRPH_Rect(0, 0, 100, 100)).GetObject().PutInteger("Thumb", i);
        }
    }
    // The tags in the order of the object page tree; the host's own order
    // (its page tree read again by qpdf) must be the same.
    std::vector<int> Tags() {
        std::vector<int> tags;
        for (unsigned i = 0; i < doc.GetPageCount(); ++i) tags.push_back(doc.GetPage(i).GetObject().Get("Thumb").GetInteger());
        EXPECT_EQ(PDFL_PDDocGetNumPages(Host()), static_cast<ASInt32>(tags.size()));
        for (ASInt32 i = 0, n = PDFL_PDDocGetNumPages(Host()); i < n; ++i) {
            PDPage page = PDFL_PDDocAcquirePage(Host(), i);
            GLOB_Object obj = COSF_PDFL_Impl::WrapCosObj(doc, PDFL_PDPageGetCosObj(page));
            PDFL_PDPageRelease(page);
            EXPECT_EQ(obj.Get("Thumb").GetInteger(), tags[static_cast<size_t>(i)]) << "host page " << i;
        }
        return tags;
    }
    static std::vector<int> V(std::initializer_list<int> v) { return v; }
};

}  // namespace

TEST_F(CPDF_PDFL_ImplTest, NewDocumentAttachesTheHostDocument) {
    ASSERT_NE(Host(), 0);
    EXPECT_EQ(Impl().GetBackEnd(), doc.GetImpl());
    EXPECT_EQ(CPDF_PDFL_GetPDDoc(doc), Host());
    EXPECT_EQ(doc.GetPageCount(), 0u);
}

TEST_F(CPDF_PDFL_ImplTest, CreatePageAtIndexOrAppends) {
    AddTagged(3);
    struct Case {
        int index;
        int tag;
        std::vector<int> order;
    } cases[] = {
        {0, 10, {10, 0, 1, 2}},
        {2, 11, {10, 0, 11, 1, 2}},
        {7, 12, {10, 0, 11, 1, 2, 12}},
        {-1, 13, {10, 0, 11, 1, 2, 12, 13}},  // a negative index appends as well
    };
    for (const Case& c : cases) {
        CPDF_Page page = doc.CreatePage(c.index, GRPH_Rect(1, 2, 301, 402));
        page.GetObject().PutInteger("Thumb", c.tag);
        EXPECT_EQ(Tags(), c.order) << c.index;
    }
    // Every page that the host created was released.
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
    CPDF_Page page = doc.GetPage(0);
    GLOB_Object resources = page.GetObject().Get("Resources");
    ASSERT_EQ(resources.GetType(), GLOB_TypeDict);
    EXPECT_EQ(resources.CountKeys(), 0);
    EXPECT_FALSE(resources.IsIndirect());
    GRPH_Rect box = page.GetMediaBox();
    EXPECT_NEAR(box.x0, 1, 1e-4);
    EXPECT_NEAR(box.y0, 2, 1e-4);
    EXPECT_NEAR(box.x1, 301, 1e-4);
    EXPECT_NEAR(box.y1, 402, 1e-4);
    EXPECT_EQ(page.GetObject().GetImpl(), doc.GetImpl());
}

TEST_F(CPDF_PDFL_ImplTest, PagesPastWhatFixedPointHoldsKeepTheirBoxes) {
    // The host takes boxes in 16.16 fixed point, which ends at 32767.
    const GRPH_Rect boxes[] = {{0, 0, 40000, 100}, {-50000, -20, 0, 100}, {0, 0, 32767.5, 200000}};
    for (const GRPH_Rect& box : boxes) {
        const GRPH_Rect made = doc.CreatePage(-1, box).GetMediaBox();
        EXPECT_NEAR(made.x0, box.x0, 1e-4) << box.x1;
        EXPECT_NEAR(made.y0, box.y0, 1e-4) << box.x1;
        EXPECT_NEAR(made.x1, box.x1, 1e-4) << box.x1;
        EXPECT_NEAR(made.y1, box.y1, 1e-4) << box.x1;
    }
    EXPECT_EQ(HOST_PDModel::CountAcquiredPages(), 0u);
}

TEST_F(CPDF_PDFL_ImplTest, MoveAndDeletePages) {
    AddTagged(4);
    doc.MovePage(2, 0);  // after 0 means to the front
    EXPECT_EQ(Tags(), V({2, 0, 1, 3}));
    doc.MovePage(3, 1);
    EXPECT_EQ(Tags(), V({2, 0, 3, 1}));
    doc.MovePage(0, 9);  // beyond the count: after the last page
    EXPECT_EQ(Tags(), V({0, 3, 1, 2}));
    doc.DeletePages(1, 2);  // inclusive
    EXPECT_EQ(Tags(), V({0, 2}));
    doc.DeletePages(1, 1);
    EXPECT_EQ(Tags(), V({0}));
    // The host refuses a range beyond its pages; the error arrives as an exception.
    EXPECT_THROW(doc.DeletePages(3, 5), GLIB_Exception);
    EXPECT_EQ(Tags(), V({0}));
}

TEST_F(CPDF_PDFL_ImplTest, SameDocument) {
    CPDF_PDFL_Impl a(Host()), b(Host());
    EXPECT_TRUE(a.IsSameDocument(b));
    CPDF_Memory_Impl memory;
    EXPECT_FALSE(a.IsSameDocument(memory));
    CPDF_Doc other;
    CPDF_PDFL_NewDoc(other);
    other.NewDocument();
    EXPECT_FALSE(doc.IsSameDocument(other));
    EXPECT_TRUE(doc.IsSameDocument(doc));
    // Two implementations that have no host document yet are not one document.
    CPDF_PDFL_Impl none1, none2;
    EXPECT_FALSE(none1.IsSameDocument(none2));
}

TEST_F(CPDF_PDFL_ImplTest, NonPDFCosDocumentIsRefused) {
    auto* backEnd = new COSF_PDFL_Impl();
    auto* impl = new CPDF_PDFL_Impl(Host());
    CPDF_Doc prefs(backEnd, impl);
    CPDF_EXPECT_THROW_MSG(prefs.Create("%VornPrefs-1.0", 1), 1128028, "Opening a non-PDF Cos document as PDF document");
    // The back end stays held and the old host document stays recorded.
    EXPECT_EQ(impl->GetBackEnd(), backEnd);
    EXPECT_EQ(impl->GetPDDoc(), Host());
    // A PDF file opened as a bare Cos document has no host document.
    std::string path = m_folder.File("cos.pdf");
    COSF_MakePDF(path, 1);
    CPDF_Doc asCos;
    CPDF_PDFL_NewDoc(asCos);
    CPDF_EXPECT_THROW_MSG(asCos.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenAsCos, ""), 1128028,
                          "Opening a non-PDF Cos document as PDF document");
    // A back end of another kind has no host document either.
    CPDF_PDFL_Impl lone;
    GLOB_Doc memory(new GLOB_Memory_Impl());
    CPDF_EXPECT_THROW_MSG(lone.Attach(memory.GetImpl()), 1128028, "Opening a non-PDF Cos document as PDF document");
}

TEST_F(CPDF_PDFL_ImplTest, HandlesShareTheImplementationAndItsBackEnd) {
    GLOB_Impl* backEnd = doc.GetImpl();
    CPDF_Impl* impl = doc.GetPageImpl();
    int backEndRefs = backEnd->GetRefCount();
    {
        CPDF_Doc second(doc);
        EXPECT_EQ(impl->GetRefCount(), 2);
        doc = CPDF_Doc();
        EXPECT_EQ(impl->GetRefCount(), 1);
        EXPECT_EQ(backEnd->GetRefCount(), backEndRefs);  // the second handle took the first's place
        EXPECT_EQ(static_cast<CPDF_PDFL_Impl*>(second.GetPageImpl())->GetBackEnd(), backEnd);
        // Closing detaches: the implementation lets go of the back end.
        second.Close();
        EXPECT_EQ(static_cast<CPDF_PDFL_Impl*>(second.GetPageImpl())->GetBackEnd(), nullptr);
        EXPECT_EQ(backEnd->GetRefCount(), backEndRefs - 1);
    }
}

TEST_F(CPDF_PDFL_ImplTest, AttachingTheHeldBackEndAgainKeepsIt) {
    // The implementation is the back end's only holder.
    auto* backEnd = new COSF_PDFL_Impl(Host(), 0);
    CPDF_PDFL_Impl impl;
    impl.Attach(backEnd);
    EXPECT_EQ(backEnd->GetRefCount(), 1);
    impl.Attach(backEnd);
    EXPECT_EQ(backEnd->GetRefCount(), 1);
    EXPECT_EQ(impl.GetBackEnd(), backEnd);
    EXPECT_EQ(impl.GetPDDoc(), Host());
    impl.Detach();
    EXPECT_EQ(impl.GetBackEnd(), nullptr);
}

TEST_F(CPDF_PDFL_ImplTest, WrappedAndOpenedHostDocuments) {
    std::string path = m_folder.File("three.pdf");
    COSF_MakePDF(path, 3);
    ASPathName name = HOST_FileTables::NewPath(path);
    PDDoc pd = HOST_PDModel::PDDocOpenEx(name, 0, nullptr, nullptr, 0);
    HOST_AcroSupport::ASFileSysReleasePath(0, name);
    {
        CPDF_Doc wrapped;
        CPDF_PDFL_WrapPDDoc(wrapped, pd);
        ASSERT_EQ(wrapped.GetPageCount(), 3u);
        auto* impl = static_cast<CPDF_PDFL_Impl*>(wrapped.GetPageImpl());
        EXPECT_EQ(impl->GetPDDoc(), pd);
        EXPECT_EQ(impl->GetBackEnd(), nullptr);
        GLOB_Object last = wrapped.GetPage(2).GetObject();
        wrapped.MovePage(2, 0);
        EXPECT_TRUE(iCPDF_IsSameObject(wrapped.GetPage(0).GetObject(), last));
        PDDoc found = 0;
        ASInt32 index = -1;
        CPDF_PDFL_GetPDPage(wrapped.GetPage(1), found, index);
        EXPECT_EQ(found, pd);
        EXPECT_EQ(index, 1);
        // Creating needs the attached back end: refused, nothing created.
        EXPECT_THROW(wrapped.CreatePage(0, GRPH_Rect(0, 0, 10, 10)), CPDF_Exception);
        EXPECT_EQ(PDFL_PDDocGetNumPages(pd), 3);
        wrapped.DeletePages(0, 0);
        EXPECT_EQ(wrapped.GetPageCount(), 2u);

        CPDF_Doc opened;
        CPDF_PDFL_OpenPDDoc(opened, pd);
        auto* openedImpl = static_cast<CPDF_PDFL_Impl*>(opened.GetPageImpl());
        EXPECT_EQ(openedImpl->GetBackEnd(), opened.GetImpl());
        EXPECT_TRUE(opened.IsSameDocument(wrapped));
        opened.CreatePage(5, GRPH_Rect(0, 0, 10, 10));
        EXPECT_EQ(PDFL_PDDocGetNumPages(pd), 3);
        EXPECT_EQ(wrapped.GetPageCount(), 3u);
    }
    // The handles over a document that the host holds leave it open.
    EXPECT_EQ(PDFL_PDDocGetNumPages(pd), 3);
    HOST_PDModel::PDDocClose(pd);
}
