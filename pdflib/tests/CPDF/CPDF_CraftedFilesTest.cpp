// Files crafted with cycles — a page tree whose Kids lead back to the root,
// an outline whose items lead back to each other, resources that reach
// themselves through a form and a name tree that contains itself — opened
// through the substitute host as documents of pages. Every walk either
// answers or ends in the system's error; none runs away.
#include <functional>

#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_PagePredicates.h"
#include "CPDF_TestUtil.h"

namespace {

// A one-page document; `craft` changes it before it is written.
void MakeFile(const std::string& path, const std::function<void(QPDF&, QPDFObjectHandle page)>& craft) {
    QPDF q;
    q.emptyPDF();
    QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse(
        "<< /Type /Page /MediaBox [0 0 200 200] /Resources << /Font << /F1 << /Type /Font /Subtype /Type1"
        " /BaseFont /Helvetica >> >> >> >>"));
    QPDFObjectHandle contents = q.newStream();
    contents.replaceStreamData("BT /F1 9 Tf (x) Tj ET", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    page.replaceKey("/Contents", contents);
    q.addPage(page, false);
    craft(q, q.getAllPages()[0]);
    QPDFWriter w(q, path.c_str());
    w.setStaticID(true);
    w.write();
}

// Runs the step; an error of the system is an answer too. Anything else
// (or a crash, which ends the run) is a fault.
bool Answers(const std::function<void()>& step, int* code = nullptr) {
    try {
        step();
        return true;
    } catch (const GLIB_Exception& e) {
        if (code) *code = e.GetCode();
        return true;
    } catch (...) {
        return false;
    }
}

class CPDF_CraftedFilesTest : public COSF_Test {
protected:
    // Opens the file as a document of pages, then walks, copies and saves it.
    void WalkAndCopy(const std::string& path) {
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        int openCode = 0;
        ASSERT_TRUE(Answers([&] { doc.Open(COSF_Spec(path), 0, ""); }, &openCode));
        if (openCode != 0) return;  // refused at open: a clear error
        EXPECT_TRUE(Answers([&] {
            unsigned n = doc.GetPageCount();
            for (unsigned i = 0; i < n && i < 10; ++i) {
                CPDF_Page page = doc.GetPage(i);
                CPDF_ResourcesHaveFonts(page.GetResources(), 0, false);
                doc.GetPageLabel(i);
            }
        }));
        GLOB_Object out;
        EXPECT_TRUE(Answers([&] { doc.LookupNamedDestination("nowhere", 0, out); }));
        CPDF_Doc copy;
        CPDF_PDFL_NewDoc(copy);
        copy.NewDocument();
        EXPECT_TRUE(Answers([&] {
            copy.CopyPages(doc, 0, 1, 0, 1, true, true);
            copy.SaveAs(COSF_Spec(m_folder.File("copy.pdf")), 4);
        }));
    }
};

}  // namespace

TEST_F(CPDF_CraftedFilesTest, CyclesEndInErrorsOrAnswers) {
    const std::pair<const char*, std::function<void(QPDF&, QPDFObjectHandle)>> cases[] = {
        {"pageTreeLoop",
         [](QPDF& q, QPDFObjectHandle) {
             QPDFObjectHandle pages = q.getRoot().getKey("/Pages");
             QPDFObjectHandle inner = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Pages /Count 4 >>"));
             QPDFObjectHandle kids = QPDFObjectHandle::newArray();
             kids.appendItem(pages);
             inner.replaceKey("/Kids", kids);
             inner.replaceKey("/Parent", pages);
             pages.getKey("/Kids").appendItem(inner);
             pages.replaceKey("/Count", QPDFObjectHandle::newInteger(5));
         }},
        {"outlineLoop",
         [](QPDF& q, QPDFObjectHandle page) {
             QPDFObjectHandle outlines = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Outlines >>"));
             QPDFObjectHandle a = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (a) >>"));
             QPDFObjectHandle b = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Title (b) >>"));
             QPDFObjectHandle dest = QPDFObjectHandle::newArray();
             dest.appendItem(page);
             dest.appendItem(QPDFObjectHandle::newName("/Fit"));
             for (auto item : {a, b}) {
                 item.replaceKey("/Parent", outlines);
                 item.replaceKey("/Dest", dest);
             }
             a.replaceKey("/Next", b);
             b.replaceKey("/Next", a);  // siblings in a ring
             b.replaceKey("/First", a);  // and a child that is an ancestor's sibling
             outlines.replaceKey("/First", a);
             outlines.replaceKey("/Last", b);
             q.getRoot().replaceKey("/Outlines", outlines);
         }},
        {"resourcesLoop",
         [](QPDF& q, QPDFObjectHandle page) {
             QPDFObjectHandle resources = q.makeIndirectObject(QPDFObjectHandle::parse("<< >>"));
             QPDFObjectHandle form = q.newStream();
             form.replaceStreamData("/Fm0 Do", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
             form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
             form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
             form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
             form.getDict().replaceKey("/Resources", resources);
             QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
             xobjects.replaceKey("/Fm0", form);
             resources.replaceKey("/XObject", xobjects);
             page.replaceKey("/Resources", resources);
         }},
        {"formDrawsItself",
         [](QPDF& q, QPDFObjectHandle page) {
             QPDFObjectHandle form = q.newStream();
             form.replaceStreamData("/Fm0 Do", QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
             form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
             form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
             form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
             QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
             xobjects.replaceKey("/Fm0", form);
             QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
             resources.replaceKey("/XObject", xobjects);
             form.getDict().replaceKey("/Resources", resources);  // direct, naming the form itself
             page.replaceKey("/Resources", resources);
         }},
        {"nameTreeLoop",
         [](QPDF& q, QPDFObjectHandle) {
             QPDFObjectHandle node = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
             QPDFObjectHandle kids = QPDFObjectHandle::newArray();
             kids.appendItem(node);
             node.replaceKey("/Kids", kids);
             QPDFObjectHandle names = QPDFObjectHandle::newDictionary();
             names.replaceKey("/Dests", node);
             q.getRoot().replaceKey("/Names", names);
         }},
        {"pageLabelLoop",
         [](QPDF& q, QPDFObjectHandle) {
             QPDFObjectHandle node = q.makeIndirectObject(QPDFObjectHandle::newDictionary());
             QPDFObjectHandle kids = QPDFObjectHandle::newArray();
             kids.appendItem(node);
             node.replaceKey("/Kids", kids);
             q.getRoot().replaceKey("/PageLabels", node);
         }},
    };
    for (const auto& [name, craft] : cases) {
        SCOPED_TRACE(name);
        std::string path = m_folder.File(std::string(name) + ".pdf");
        MakeFile(path, craft);
        WalkAndCopy(path);
    }
}

// Every page links to the next one, as generated manuals and slides do.
// Copying the first page must not walk the chain of all pages (one nesting
// level per page) nor bring them along.
TEST_F(CPDF_CraftedFilesTest, PagesLinkedInAChainCopyOneByOne) {
    std::string path = m_folder.File("chain.pdf");
    const int kPages = 20000;
    {
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle pages = q.getRoot().getKey("/Pages");
        QPDFObjectHandle kids = QPDFObjectHandle::newArray();
        std::vector<QPDFObjectHandle> made;
        for (int i = 0; i < kPages; ++i) {
            QPDFObjectHandle page =
                q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] /Resources << >> >>"));
            page.replaceKey("/Parent", pages);
            kids.appendItem(page);
            made.push_back(page);
        }
        for (size_t i = 0; i + 1 < made.size(); ++i) {
            QPDFObjectHandle link = QPDFObjectHandle::parse("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>");
            QPDFObjectHandle dest = QPDFObjectHandle::newArray();
            dest.appendItem(made[i + 1]);
            dest.appendItem(QPDFObjectHandle::newName("/Fit"));
            link.replaceKey("/Dest", dest);
            QPDFObjectHandle annots = QPDFObjectHandle::newArray();
            annots.appendItem(q.makeIndirectObject(link));
            made[i].replaceKey("/Annots", annots);
        }
        pages.replaceKey("/Kids", kids);
        pages.replaceKey("/Count", QPDFObjectHandle::newInteger(kPages));
        QPDFWriter w(q, path.c_str());
        w.setStaticID(true);
        w.write();
    }
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(COSF_Spec(path), 0, "");
    ASSERT_EQ(doc.GetPageCount(), static_cast<unsigned>(kPages));
    CPDF_Doc copy;
    CPDF_PDFL_NewDoc(copy);
    copy.NewDocument();
    copy.CopyPages(doc, 0, 2, 0, 0, false, true);
    ASSERT_EQ(copy.GetPageCount(), 2u);
    GLOB_Object first = copy.GetPage(0).GetObject().Get("Annots").GetAt(0).Get("Dest");
    EXPECT_TRUE(first.GetAt(0) == copy.GetPage(1).GetObject());
    GLOB_Object second = copy.GetPage(1).GetObject().Get("Annots").GetAt(0).Get("Dest");
    EXPECT_EQ(second.GetAt(0).GetType(), GLOB_TypeNull);
}

// A chain of form XObjects, each drawing the next through its resources:
// the deep copy descends one nesting level per object, so a long chain is
// refused with an error instead of exhausting the stack; a short one copies.
TEST_F(CPDF_CraftedFilesTest, LongChainOfFormsCopiesOrFails) {
    for (int forms : {680, 3000}) {
        SCOPED_TRACE(forms);
        std::string path = m_folder.File("forms" + std::to_string(forms) + ".pdf");
        MakeFile(path, [forms](QPDF& q, QPDFObjectHandle page) {
            QPDFObjectHandle next = QPDFObjectHandle::newNull();
            for (int i = 0; i < forms; ++i) {
                QPDFObjectHandle form = q.newStream();
                form.replaceStreamData(next.isNull() ? "" : "/Fm0 Do", QPDFObjectHandle::newNull(),
                                       QPDFObjectHandle::newNull());
                form.getDict().replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
                form.getDict().replaceKey("/Subtype", QPDFObjectHandle::newName("/Form"));
                form.getDict().replaceKey("/BBox", QPDFObjectHandle::parse("[0 0 10 10]"));
                if (!next.isNull()) {
                    QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
                    xobjects.replaceKey("/Fm0", next);
                    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
                    resources.replaceKey("/XObject", xobjects);
                    form.getDict().replaceKey("/Resources", resources);
                }
                next = form;
            }
            QPDFObjectHandle xobjects = QPDFObjectHandle::newDictionary();
            xobjects.replaceKey("/Fm0", next);
            page.getKey("/Resources").replaceKey("/XObject", xobjects);
        });
        CPDF_Doc doc;
        CPDF_PDFL_NewDoc(doc);
        doc.Open(COSF_Spec(path), 0, "");
        CPDF_Doc copy;
        CPDF_PDFL_NewDoc(copy);
        copy.NewDocument();
        int code = 0;
        EXPECT_TRUE(Answers([&] { copy.CopyPages(doc, 0, 1, 0, 0, false, true); }, &code));
        // Three nesting levels per form: stream, resources, XObject names.
        EXPECT_EQ(code, forms * 3 > 2048 ? 1151001 : 0);
    }
}
