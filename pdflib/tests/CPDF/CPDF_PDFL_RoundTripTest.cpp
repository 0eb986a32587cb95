// Page copies and page-tree changes between documents of the substitute
// host, saved and read back with qpdf: the saved files pass qpdf's check and
// keep pages, labels, outline, SeparationInfo groups, optional content and
// annotations that refer to their own page.
#include <sys/wait.h>

#include <cstdlib>

#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF_TestUtil.h"
#include "PDFL/PDFL_PDCalls7.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace CPDF_PDFL_RoundTripTest_cases {

namespace {

// Four pages tagged by their contents ("page 0" ...), each with an OCG in its
// resources; pages 1 and 2 form one SeparationInfo group; page 1 has a text
// annotation whose /P is page 1; labels i, ii, A-1, A-2; an outline with
// items to pages 1 and 3.
void MakeSource(const std::string& path) {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle ocg = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /OCG /Name (Layer) >>"));
    std::vector<QPDFObjectHandle> pages;
    for (int i = 0; i < 4; ++i) {
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 200 300] >>");
        QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
        QPDFObjectHandle props = QPDFObjectHandle::newDictionary();
        props.replaceKey("/oc1", ocg);
        resources.replaceKey("/Properties", props);
        page.replaceKey("/Resources", resources);
        QPDFObjectHandle contents = q.newStream();
        contents.replaceStreamData("/OC /oc1 BDC 0 0 10 10 re f EMC % page " + std::to_string(i),
                                   QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
        page.replaceKey("/Contents", contents);
        page = q.makeIndirectObject(page);
        q.addPage(page, false);
        pages.push_back(page);
    }
    pages = q.getAllPages();
    QPDFObjectHandle group = QPDFObjectHandle::newArray();
    group.appendItem(pages[1]);
    group.appendItem(pages[2]);
    for (size_t i : {1u, 2u}) {
        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Pages", group);
        info.replaceKey("/DeviceColorant", QPDFObjectHandle::newName(i == 1 ? "/Cyan" : "/Magenta"));
        pages[i].replaceKey("/SeparationInfo", info);
    }
    QPDFObjectHandle annot = q.makeIndirectObject(
        QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Text /Rect [10 10 30 30] /Contents (note) >>"));
    annot.replaceKey("/P", pages[1]);
    QPDFObjectHandle annots = QPDFObjectHandle::newArray();
    annots.appendItem(annot);
    pages[1].replaceKey("/Annots", annots);
    QPDFObjectHandle root = q.getRoot();
    QPDFObjectHandle ocgs = QPDFObjectHandle::newArray();
    ocgs.appendItem(ocg);
    QPDFObjectHandle oc = QPDFObjectHandle::parse("<< /D << /Order [] >> >>");
    oc.replaceKey("/OCGs", ocgs);
    oc.getKey("/D").getKey("/Order").appendItem(ocg);
    root.replaceKey("/OCProperties", oc);
    root.replaceKey("/PageLabels", QPDFObjectHandle::parse("<< /Nums [0 << /S /r >> 2 << /P (A-) /S /D >>] >>"));
    QPDFObjectHandle outlines = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines /Count 2 >>"));
    QPDFObjectHandle first = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (To two) >>"));
    QPDFObjectHandle second = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (To four) >>"));
    for (auto [item, page] : {std::pair{first, size_t{1}}, std::pair{second, size_t{3}}}) {
        QPDFObjectHandle dest = QPDFObjectHandle::newArray();
        dest.appendItem(pages[page]);
        dest.appendItem(QPDFObjectHandle::newName("/Fit"));
        item.replaceKey("/Dest", dest);
        item.replaceKey("/Parent", outlines);
    }
    first.replaceKey("/Next", second);
    second.replaceKey("/Prev", first);
    outlines.replaceKey("/First", first);
    outlines.replaceKey("/Last", second);
    root.replaceKey("/Outlines", outlines);
    QPDFWriter w(q, path.c_str());
    w.setStaticID(true);
    w.write();
}

// qpdf's check of the file, by the installed program; its exit status.
int QpdfCheck(const std::string& path) {
    std::string command = "qpdf --check '" + path + "' >/dev/null 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ContentsOf(QPDFObjectHandle page) {
    std::shared_ptr<Buffer> b = page.getKey("/Contents").getStreamData();
    std::string text(reinterpret_cast<const char*>(b->getBuffer()), b->getSize());
    return text.substr(text.rfind(' ') + 1);
}

struct CPDF_PDFL_RoundTripTest : COSF_Test {
    CPDF_Doc Open(const std::string& path) {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "");
        return doc;
    }
    std::vector<std::string> Order(QPDF& q) {
        std::vector<std::string> out;
        for (auto& p : q.getAllPages()) out.push_back(ContentsOf(p));
        return out;
    }
};

}  // namespace

TEST_F(CPDF_PDFL_RoundTripTest, CopiedPagesSurviveSaveAndQpdfCheck) {
    std::string sourcePath = m_folder.File("source.pdf"), outPath = m_folder.File("out.pdf");
    MakeSource(sourcePath);
    ASSERT_EQ(QpdfCheck(sourcePath), 0);
    {
        CPDF_Doc source = Open(sourcePath);
        ASSERT_EQ(source.GetPageCount(), 4u);
        CPDF_Doc dest;
        CPDF_PDFL_NewDoc(dest);
        dest.NewDocument();
        dest.CopyOCProperties(source);
        dest.CopyPages(source, 0, 1, 0, 1, true, true);  // page 0 alone
        dest.CopyPages(source, 2, 1, 1, 1, true, true);  // page 2 brings its group: pages 1 and 2
        ASSERT_EQ(dest.GetPageCount(), 3u);
        ASSERT_EQ(PDFL_PDDocGetNumPages(CPDF_PDFL_GetPDDoc(dest)), 3);
        dest.SaveAs(COSF_Spec(outPath), 4);
    }
    ASSERT_EQ(QpdfCheck(outPath), 0);

    QPDF q;
    q.processFile(outPath.c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(Order(q), (std::vector<std::string>{"0", "1", "2"}));
    for (auto& page : pages) EXPECT_TRUE(page.getKey("/Parent").isDictionary());

    // Labels: each copy keeps its source label.
    QPDFObjectHandle nums = q.getRoot().getKey("/PageLabels").getKey("/Nums");
    ASSERT_TRUE(nums.isArray());
    {
        CPDF_Doc reread = Open(outPath);
        EXPECT_EQ(reread.GetPageLabel(0), "i");
        EXPECT_EQ(reread.GetPageLabel(1), "ii");
        EXPECT_EQ(reread.GetPageLabel(2), "A-1");
    }

    // The group's copies name each other.
    QPDFObjectHandle members = pages[1].getKey("/SeparationInfo").getKey("/Pages");
    ASSERT_TRUE(members.isArray());
    ASSERT_EQ(members.getArrayNItems(), 2);
    EXPECT_EQ(members.getArrayItem(0).getObjGen(), pages[1].getObjGen());
    EXPECT_EQ(members.getArrayItem(1).getObjGen(), pages[2].getObjGen());
    EXPECT_EQ(pages[2].getKey("/SeparationInfo").getKey("/Pages").getObjGen(), members.getObjGen());
    EXPECT_EQ(pages[2].getKey("/SeparationInfo").getKey("/DeviceColorant").getName(), "/Magenta");

    // One layer, listed by the catalog and used by every page.
    QPDFObjectHandle ocgs = q.getRoot().getKey("/OCProperties").getKey("/OCGs");
    ASSERT_TRUE(ocgs.isArray());
    ASSERT_EQ(ocgs.getArrayNItems(), 1);
    for (auto& page : pages)
        EXPECT_EQ(page.getKey("/Resources").getKey("/Properties").getKey("/oc1").getObjGen(),
                  ocgs.getArrayItem(0).getObjGen());

    // The annotation refers to its own (copied) page.
    QPDFObjectHandle annots = pages[1].getKey("/Annots");
    ASSERT_TRUE(annots.isArray());
    ASSERT_EQ(annots.getArrayNItems(), 1);
    EXPECT_EQ(annots.getArrayItem(0).getKey("/P").getObjGen(), pages[1].getObjGen());
    EXPECT_EQ(annots.getArrayItem(0).getKey("/Contents").getUTF8Value(), "note");

    // The outline hangs under "Bookmarks"; the item to page 1 leads to its copy.
    QPDFObjectHandle bookmarks = q.getRoot().getKey("/Outlines").getKey("/First");
    ASSERT_TRUE(bookmarks.isDictionary());
    EXPECT_EQ(bookmarks.getKey("/Title").getUTF8Value(), "Bookmarks");
    bool found = false;
    for (QPDFObjectHandle item = bookmarks.getKey("/First"); item.isDictionary(); item = item.getKey("/Next")) {
        if (item.getKey("/Title").getUTF8Value() != "To two") continue;
        found = true;
        QPDFObjectHandle d = item.getKey("/A").getKey("/D");
        ASSERT_TRUE(d.isArray());
        EXPECT_EQ(d.getArrayItem(0).getObjGen(), pages[1].getObjGen());
    }
    EXPECT_TRUE(found);
}

TEST_F(CPDF_PDFL_RoundTripTest, PageTreeChangesKeepTheHostTreeConsistent) {
    std::string sourcePath = m_folder.File("source.pdf"), outPath = m_folder.File("changed.pdf");
    MakeSource(sourcePath);
    {
        CPDF_Doc doc = Open(sourcePath);
        doc.MovePage(3, 0);                                    // 3 0 1 2
        doc.DeletePages(2, 2);                                 // 3 0 2
        CPDF_Page made = doc.CreatePage(1, GRPH_Rect(0, 0, 50, 60));  // 3 new 0 2
        EXPECT_EQ(made.GetObject().Get("Resources").CountKeys(), 0);
        doc.MovePage(0, 9);                                    // new 0 2 3
        ASSERT_EQ(doc.GetPageCount(), 4u);
        EXPECT_EQ(PDFL_PDDocGetNumPages(CPDF_PDFL_GetPDDoc(doc)), 4);
        PDDoc pd = 0;
        ASInt32 index = -1;
        CPDF_PDFL_GetPDPage(made, pd, index);
        EXPECT_EQ(index, 0);
        EXPECT_EQ(pd, CPDF_PDFL_GetPDDoc(doc));
        doc.SaveAs(COSF_Spec(outPath), 4);
    }
    ASSERT_EQ(QpdfCheck(outPath), 0);
    QPDF q;
    q.processFile(outPath.c_str());
    std::vector<QPDFObjectHandle> pages = q.getAllPages();
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_FALSE(pages[0].hasKey("/Contents"));
    EXPECT_TRUE(pages[0].getKey("/Resources").isDictionary());
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(ContentsOf(pages[i]), std::vector<std::string>({"0", "2", "3"})[i - 1]);
    EXPECT_EQ(q.getRoot().getKey("/Pages").getKey("/Count").getIntValue(), 4);
}

}  // namespace CPDF_PDFL_RoundTripTest_cases
