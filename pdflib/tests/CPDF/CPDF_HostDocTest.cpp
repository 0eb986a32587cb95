// A layered, annotated document built over the substitute host's Cos back
// end, saved and checked with qpdf, then read back.
#include <cstdlib>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_Annot.h"
#include "CPDF/CPDF_CircleAnnot.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_HighlightAnnot.h"
#include "CPDF/CPDF_LineAnnot.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_OptContentCopy.h"
#include "CPDF/CPDF_OptContentGroupSet.h"
#include "CPDF/CPDF_OptContentMembership.h"
#include "CPDF/CPDF_OptContentProperties.h"
#include "CPDF/CPDF_SquareAnnot.h"
#include "CPDF/CPDF_StampAnnotUtils.h"
#include "CPDF/CPDF_TextAnnot.h"
#include "CPDF/iCPDF_Util.h"
#include "CPDF_TestUtil.h"
#include "GLOB/GLOB_SharedCopies.h"

namespace {

// Both helpers work on file paths, so the tests write a document, let its CPDF_Doc go out of scope
// and open the file again. What they check is therefore what reached the disk and not objects
// still held in memory.
class CPDF_HostDocTest : public COSF_Test {
protected:
    // The host's document of the file, seen as a document of pages.
    static CPDF_Doc OpenPages(const std::string& path, int flags) {
        // The document starts without a file and is bound to one only by Open. The tests pass
        // kOpenWritable where they build or copy pages and 0 where they only read.
        GLOB_Doc cos = COSF_PDFL_Impl::NewDoc();
        CPDF_Doc doc(cos.GetImpl(), new CPDF_Memory_Impl());
        doc.Open(COSF_Spec(path), flags, "");
        return doc;
    }
    // Returns the raw status of std::system, so 0 means the shell found qpdf and qpdf reported
    // success. Where qpdf is not installed the status is not 0 and the tests fail instead of being
    // skipped. Its output is discarded, so run the command by hand to see the reason for a
    // failure.
    static int QpdfCheck(const std::string& path) {
        std::string command = "qpdf --check '" + path + "' >/dev/null 2>&1";
        return std::system(command.c_str());
    }
};

TEST_F(CPDF_HostDocTest, LayeredAnnotatedDocumentSavesValid) {
    std::string path = m_folder.File("layers.pdf");
    COSF_MakePDF(path, 2, nullptr, "1.5");
    {
        // The block ends the writable document's life before qpdf and the second OpenPages read
        // the same file.
        CPDF_Doc doc = OpenPages(path, COSF_PDFL_Impl::kOpenWritable);
        ASSERT_EQ(doc.GetPageCount(), 2u);
        CPDF_OptContentGroup unique("Unique", doc), common("Common", doc), discarded("Discarded", doc);
        CPDF_OptContentConfig config(doc);
        config.SetName("Merge");
        config.SetON({unique, common});
        config.SetOFF({discarded});
        config.SetLocked({discarded});
        // Members of a radio-button group are meant to have at most one of them on. Common is on
        // and Discarded is off, so the lists set above agree with this group.
        config.SetRBGroups({{common, discarded}});
        // The finished order is [[(Inputs) Unique Common] Discarded]: a string at the head of a
        // nested array is its label, and the groups after it are listed beneath it. The readback
        // relies on these positions.
        GLOB_Object order = doc.NewArray(2, false);
        GLOB_Object nested = doc.NewArray(3, false);
        nested.PutAt(0, doc.NewString("Inputs"));
        nested.PutAt(1, unique.GetObject());
        nested.PutAt(2, common.GetObject());
        order.PutAt(0, nested);
        order.PutAt(1, discarded.GetObject());
        config.SetOrder(order);
        // The full list has to take in Discarded too, since OFF, Locked, RBGroups and Order all
        // refer to it.
        CPDF_OptContentProperties::Store(CPDF_OptContentProperties({unique, common, discarded}, config, doc), doc);
        CPDF_OptContentMembership both(doc);
        both.SetOCGs({unique, common});

        // Both pages refer to the same group objects, which is what lets the copy at the end of
        // the test expect a single oc1 for two pages. Properties holds a plain group and a
        // membership dictionary, so both kinds of reference are exercised.
        for (unsigned i = 0; i < 2; ++i) {
            CPDF_Page page = doc.GetPage(i);
            GLOB_Object props = doc.NewDict(2, false);
            props.PutKey("oc1", unique.GetObject());
            props.PutKey("mc1", both.GetObject());
            GLOB_Object res = doc.NewDict(1, false);
            res.PutKey("Properties", props);
            page.GetObject().PutKey("Resources", res);
            const double color[3] = {0, 1, 1};
            // The two stamps share a name and differ in their appearance, so the readback can tell
            // that each page kept its own. Six AddAnnot calls follow for the first page and eight
            // entries are expected there, which leaves two for this call.
            CPDF_AddStampAnnot(page.GetObject(), "Page report", false, "VornReport", "Lumerant",
                               i == 0 ? CPDF_StampErrorAppearance : CPDF_StampInfoAppearance, CPDF_StampFlags, color,
                               CPDF_StampIconRect, CPDF_StampPopupRect);
        }
        CPDF_Page first = doc.GetPage(0);
        // The link is made from the base class, so its Subtype has to be set by hand. Dest is an
        // explicit destination: the page object first, then the name of the fit mode.
        CPDF_AnnotBase link(doc, GRPH_Rect(10, 10, 100, 30), nullptr);
        link.GetObject().PutName("Subtype", "Link");
        GLOB_Object dest = doc.NewArray(2, false);
        dest.PutAt(0, doc.GetPage(1).GetObject());
        dest.PutAt(1, doc.NewName("Fit"));
        link.GetObject().PutKey("Dest", dest);
        first.AddAnnot(link);
        // One quadrilateral takes eight numbers, and the last argument below counts numbers, not
        // quadrilaterals. The corners (10,50), (100,50), (10,40) and (100,40) are those of the
        // annotation's rectangle.
        const double quads[8] = {10, 50, 100, 50, 10, 40, 100, 40};
        first.AddAnnot(CPDF_HighlightAnnot(doc, GRPH_Rect(10, 40, 100, 50), "Markup", quads, 8));
        CPDF_SquareAnnot square(doc, GRPH_Rect(200, 200, 260, 260), "Markup");
        CPDF_Border border(doc);
        border.SetStyle(1);
        border.SetDash(doc.ParseObject("[3 2]", 0));
        border.SetWidth(1.5);
        square.SetBorderStyle(border);
        first.AddAnnot(square);
        first.AddAnnot(CPDF_LineAnnot(doc, GRPH_Rect(0, 0, 50, 50), nullptr, 0, 0, 50, 50));
        first.AddAnnot(CPDF_CircleAnnot(doc, GRPH_Rect(300, 300, 320, 320), nullptr));
        CPDF_TextAnnot note(doc, GRPH_Rect(400, 400, 420, 420), nullptr);
        note.SetContents("note");
        first.AddAnnot(note);

        std::string msg;
        // Validation reads the entry from the document root, so it also shows that Store attached
        // the properties there. A failure ends the test before anything is saved.
        ASSERT_TRUE(CPDF_OptContentProperties::Validate(doc.GetRoot().Get("OCProperties"), msg)) << msg;
        doc.Save(5, true);
    }
    EXPECT_EQ(QpdfCheck(path), 0);

    CPDF_Doc doc = OpenPages(path, 0);
    CPDF_OptContentProperties props = CPDF_OptContentProperties::Get(doc);
    std::string msg;
    EXPECT_TRUE(CPDF_OptContentProperties::Validate(props.GetObject(), msg)) << msg;
    CPDF_OptContentGroupSet all(props.GetOCGs());
    ASSERT_EQ(all.size(), 3u);
    CPDF_OptContentConfig d = props.GetDefaultConfig();
    EXPECT_EQ(d.GetName(), "Merge");
    ASSERT_EQ(d.GetOFF().size(), 1u);
    EXPECT_EQ(d.GetOFF()[0].GetName(), "Discarded");
    // Index 1 holds Common only if the list kept the order {unique, common} in which it was set.
    EXPECT_EQ(d.GetON()[1].GetName(), "Common");
    EXPECT_EQ(d.GetLocked()[0].GetName(), "Discarded");
    EXPECT_EQ(d.GetRBGroups()[0][1].GetName(), "Discarded");
    EXPECT_EQ(d.GetOrder().GetAt(0).GetAt(0).GetString(), "Inputs");
    EXPECT_TRUE(all.Contains(d.GetOrder().GetAt(1)));

    GLOB_Object stamp;
    ASSERT_TRUE(doc.GetPage(0).FindAnnotByName("VornReport", stamp));
    EXPECT_EQ(stamp.Get("AP").Get("N").GetStreamData().ReadDecoded(), CPDF_StampErrorAppearance);
    ASSERT_TRUE(doc.GetPage(1).FindAnnotByName("VornReport", stamp));
    EXPECT_EQ(stamp.Get("AP").Get("N").GetStreamData().ReadDecoded(), CPDF_StampInfoAppearance);
    GLOB_Object annots = doc.GetPage(0).GetObject().Get("Annots");
    ASSERT_EQ(annots.Length(), 8);
    // The constructor is the check: it must accept each entry of the array, whichever class or
    // call wrote it. The index is printed to tell which one was refused.
    for (int i = 0; i < annots.Length(); ++i) EXPECT_NO_THROW(CPDF_Annot a(annots.GetAt(i))) << i;

    // The page's layers copied into a second document reuse its groups.
    std::string second = m_folder.File("second.pdf");
    COSF_MakePDF(second, 1, nullptr, "1.5");
    CPDF_Doc target = OpenPages(second, COSF_PDFL_Impl::kOpenWritable);
    // The target starts with one page, so the copies go in at positions 1 and 2.
    CPDF_Page copy = target.InsertPageCopy(doc.GetPage(0), 1, true);
    CPDF_Page again = target.InsertPageCopy(doc.GetPage(1), 2, true);
    CPDF_OptContentGroupSet listed(CPDF_OptContentProperties::Get(target).GetOCGs());
    // Three groups are expected although the copied pages' Properties lead only to Unique and
    // Common, so Discarded has to come along as well. A second set of groups from the second copy
    // would raise the count.
    EXPECT_EQ(listed.size(), 3u);
    GLOB_Object oc1 = copy.GetObject().Get("Resources").Get("Properties").Get("oc1");
    GLOB_Object oc2 = again.GetObject().Get("Resources").Get("Properties").Get("oc1");
    EXPECT_TRUE(listed.Contains(oc1));
    EXPECT_TRUE(iCPDF_IsSameObject(oc1, oc2));
    // The membership dictionary must point at the groups the target lists. References to further
    // copies would pass for valid groups but would not follow the layer settings.
    CPDF_OptContentMembership mc(copy.GetObject().Get("Resources").Get("Properties").Get("mc1"));
    for (const auto& g : mc.GetOCGs()) EXPECT_TRUE(listed.Contains(g));
    target.Save(5, true);
    EXPECT_EQ(QpdfCheck(second), 0);
}

// Pages that share a font and a colour profile in their document share the
// copies in the document they are copied into: copied in one call, or one by
// one while the target keeps shared copies (as the merge does). Each copied
// page has resource dictionaries of its own, so what is later put into one
// page's resources does not reach the others.
TEST_F(CPDF_HostDocTest, PageCopiesShareTheResourcesOfTheirDocument) {
    std::string path = m_folder.File("shared.pdf");
    COSF_MakePDF(path, 3, nullptr, "1.5");
    {
        CPDF_Doc doc = OpenPages(path, COSF_PDFL_Impl::kOpenWritable);
        GLOB_Object program = doc.NewStream(GLOB_StreamData("font program"), doc.NewDict(0, false));
        GLOB_Object descriptor = doc.ParseObject("<< /Type /FontDescriptor /FontName /Sample >>", 1);
        // The program lies three steps below the page's resources, through font, descriptor and
        // FontFile3, so reading it in the target shows that the copy followed the whole chain.
        descriptor.PutKey("FontFile3", program);
        GLOB_Object font = doc.ParseObject("<< /Type /Font /Subtype /Type1 /BaseFont /Sample >>", 1);
        font.PutKey("FontDescriptor", descriptor);
        GLOB_Object profile = doc.NewStream(GLOB_StreamData("profile"), doc.ParseObject("<< /N 1 >>"));
        // Each call builds new dictionaries around the same font and profile objects. Two results
        // therefore share these two objects but no container.
        auto resources = [&](bool indirect) {
            GLOB_Object r = doc.ParseObject("<< /ProcSet [/PDF /Text] >>", indirect ? 1 : 0);
            GLOB_Object fonts = doc.NewDict(1, false);
            fonts.PutKey("F1", font);
            r.PutKey("Font", fonts);
            GLOB_Object space = doc.ParseObject("[/ICCBased]");
            space.Insert(1, profile);
            GLOB_Object spaces = doc.NewDict(1, false);
            spaces.PutKey("CS0", space);
            r.PutKey("ColorSpace", spaces);
            return r;
        };
        // The first page has a direct dictionary of its own, while the other two refer to one
        // indirect dictionary. This gives the copy both forms to deal with.
        doc.GetPage(0).GetObject().PutKey("Resources", resources(false));
        GLOB_Object shared = resources(true);
        doc.GetPage(1).GetObject().PutKey("Resources", shared);
        doc.GetPage(2).GetObject().PutKey("Resources", shared);
        doc.Save(5, true);
    }
    CPDF_Doc source = OpenPages(path, 0);
    auto fontOf = [](const CPDF_Page& p) { return p.GetObject().Get("Resources").Get("Font").Get("F1"); };
    auto profileOf = [](const CPDF_Page& p) {
        return p.GetObject().Get("Resources").Get("ColorSpace").Get("CS0").GetAt(1);
    };
    // Both objects must be indirect before their numbers are compared, so two direct or missing
    // entries cannot count as shared.
    auto same = [](const GLOB_Object& a, const GLOB_Object& b) {
        return a.IsIndirect() && b.IsIndirect() && a.GetObjectID() == b.GetObjectID();
    };
    for (bool oneCall : {true, false}) {
        SCOPED_TRACE(oneCall ? "one call" : "page by page in a scope");
        std::string second = m_folder.File(oneCall ? "one.pdf" : "each.pdf");
        COSF_MakePDF(second, 1, nullptr, "1.5");
        CPDF_Doc target = OpenPages(second, COSF_PDFL_Impl::kOpenWritable);
        if (oneCall) {
            target.CopyPages(source, 0, 3, 1, 1, false, true);
        } else {
            // The scope has to outlive the whole loop, as it is what links one CopyPages call to
            // the next. It ends with this branch, before the results are checked.
            GLOB_SharedCopies scope(target);
            for (int i = 0; i < 3; ++i) target.CopyPages(source, i, 1, i + 1, 1, false, true);
        }
        ASSERT_EQ(target.GetPageCount(), 4u);
        CPDF_Page p1 = target.GetPage(1), p2 = target.GetPage(2), p3 = target.GetPage(3);
        EXPECT_TRUE(same(fontOf(p1), fontOf(p2)));
        EXPECT_TRUE(same(fontOf(p1), fontOf(p3)));
        EXPECT_TRUE(same(profileOf(p1), profileOf(p3)));
        EXPECT_EQ(fontOf(p1).Get("FontDescriptor").Get("FontFile3").GetStreamData().ReadDecoded(), "font program");
        // The resource dictionaries are the pages' own, indirect where the
        // source's were.
        GLOB_Object r1 = p1.GetObject().Get("Resources"), r2 = p2.GetObject().Get("Resources"),
                    r3 = p3.GetObject().Get("Resources");
        EXPECT_FALSE(r1.IsIndirect());
        // This has to be an assertion: same() is also false for direct objects, so the next check
        // would prove nothing without it.
        ASSERT_TRUE(r2.IsIndirect() && r3.IsIndirect());
        EXPECT_FALSE(same(r2, r3));
        EXPECT_EQ(r2.Get("ProcSet").Length(), 2);
        // The change is made in the nested Font dictionary, so copying only the outer dictionary
        // for each page would not be enough to pass.
        r2.Get("Font").PutKey("F2", fontOf(p1));
        EXPECT_FALSE(r3.Get("Font").Known("F2"));
        EXPECT_FALSE(r1.Get("Font").Known("F2"));
        EXPECT_EQ(p3.GetContentStream().ReadDecoded(), "BT /F1 12 Tf (page 3) Tj ET");
        target.Save(5, true);
        EXPECT_EQ(QpdfCheck(second), 0);
    }
    // Copied page by page without a scope, each page gets copies of its own.
    std::string third = m_folder.File("third.pdf");
    COSF_MakePDF(third, 1, nullptr, "1.5");
    CPDF_Doc target = OpenPages(third, COSF_PDFL_Impl::kOpenWritable);
    for (int i = 0; i < 2; ++i) target.CopyPages(source, i, 1, i + 1, 1, false, true);
    EXPECT_FALSE(same(fontOf(target.GetPage(1)), fontOf(target.GetPage(2))));
}

}  // namespace
