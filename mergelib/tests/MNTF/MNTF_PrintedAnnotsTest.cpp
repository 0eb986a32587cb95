// The annotations a page prints, as the merge and the compare tell the
// versions' apart, and the merge's placing of them on its layers, which the
// output turns back into annotations.
#include <string>
#include <vector>

#include "COSF/COSF_PDFL_Impl.h"
#include "GLOB/GLOB_ObjectType.h"
#include "MERG/MERG_ElementComparator.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"
#include "MNTF/MNTF_PrintedAnnots.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF_TestUtil.h"

namespace MNTF_PrintedAnnotsTest_cases {

namespace {

class MNTF_PrintedAnnotsTest : public ::testing::Test {
protected:
    void SetUp() override { MNTF_StartHost(); }

    // A page of a new document whose /Annots holds the annotations written
    // out ("AP" names a stream of the text that follows it in braces: {text},
    // with the box [0 0 80 40] or the one that starts the text: {[box] text}).
    static CPDF_Page PageWith(CPDF_Doc& doc, const std::vector<std::string>& annotations) {
        CPDF_Page page = doc.CreatePage(0, GRPH_Rect(0, 0, 300, 200));
        GLOB_Object annots = doc.NewArray(static_cast<int>(annotations.size()), true);
        for (std::string text : annotations) {
            std::string appearance;
            const std::size_t open = text.find('{');
            if (open != std::string::npos) {
                const std::size_t close = text.find('}', open);
                appearance = text.substr(open + 1, close - open - 1);
                text.erase(open, close - open + 1);
            }
            GLOB_Object annot = doc.ParseObject(text, 1);
            if (!appearance.empty()) {
                std::string box = "[0 0 80 40]";
                if (appearance[0] == '[') {
                    box = appearance.substr(0, appearance.find(']') + 1);
                    appearance.erase(0, box.size());
                }
                GLOB_Object ap = doc.NewDict(1, false);
                ap.PutKey("N", doc.NewStream(GLOB_StreamData(appearance),
                                             doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox " + box + " >>")));
                annot.PutKey("AP", ap);
            }
            annot.PutKey("P", page.GetObject());
            annots.Insert(annots.Length(), annot);
        }
        page.GetObject().PutKey("Annots", annots);
        return page;
    }

    // A fixture (or a file of the test's folder, named with its path).
    static std::string Input(const std::string& name) {
        return name.find('/') == std::string::npos ? MNTF_TestData(name) : name;
    }

    // A copy of a fixture whose first annotation is of another subtype, or
    // has another rectangle.
    std::string WithSubtype(const std::string& fixture, const std::string& subtype, const std::string& rect = "") {
        CPDF_Doc doc = MNTF_OpenPDF(MNTF_TestData(fixture), COSF_PDFL_Impl::kOpenWritable);
        GLOB_Object annots;
        EXPECT_TRUE(doc.GetPage(0).GetAnnots(annots));
        annots.GetAt(0).PutName("Subtype", subtype);
        if (!rect.empty()) annots.GetAt(0).PutKey("Rect", doc.ParseObject(rect));
        const std::string path = m_folder.File(subtype + "-" + rect.substr(0, 2) + "-" + fixture);
        doc.SaveAs(GFIL_CreateFileSpec(path), 5);
        doc.Close();
        return path;
    }

    std::string Merge(const std::string& a, const std::string& b, int keepUniqueA, MNTF_UserMessages& messages) {
        CPDF_Doc docA = MNTF_OpenPDF(Input(a)), docB = MNTF_OpenPDF(Input(b)), out = MNTF_NewPDF();
        std::vector<MNTF_PagePair> pairs;
        MNTF_MatchPages(docA, docB, pairs);
        MNTF_LayerNameSet names;
        for (int i = 0; i < 12; ++i) names.SetName(i, "Layer " + std::to_string(i));
        names.SetKeepUniqueA(keepUniqueA);
        MNTF_CreateMergeLayersOp op(L"Merge", L"Cancel", MNTF_Encoding(), FONT_ResourceContext(), docA, docB, pairs,
                                    names, out);
        EXPECT_TRUE(op.Run(nullptr));
        const std::string path = m_folder.File("merged.pdf");
        out.SaveAs(GFIL_CreateFileSpec(path), 5);
        out.Close();
        docA.Close();
        docB.Close();
        return path;
    }

    std::string Output(const std::string& merged) {
        CPDF_Doc doc = MNTF_OpenPDF(merged), out = MNTF_NewPDF();
        MNTF_CreateMergeOutputOp op(L"Output", L"Cancel", MNTF_Encoding(), FONT_ResourceContext(), doc, false, false,
                                    out);
        EXPECT_TRUE(op.Run(nullptr));
        const std::string path = m_folder.File("output.pdf");
        out.SaveAs(GFIL_CreateFileSpec(path), 5);
        out.Close();
        doc.Close();
        return path;
    }

    // "Subtype@bottom" of every annotation of page 1 of a file, in order.
    static std::string Annotations(const std::string& path) {
        CPDF_Doc doc = MNTF_OpenPDF(path);
        std::string out;
        GLOB_Object annots;
        if (doc.GetPage(0).GetAnnots(annots))
            for (int i = 0; i < annots.Length(); ++i) {
                const GLOB_Object a = annots.GetAt(i);
                const std::string name = a.Get("Name").GetType() == GLOB_TypeName ? a.Get("Name").GetName() : "";
                if (name == "Lumerant" || name == "LumerantPopup") continue;
                out += (out.empty() ? "" : " ") + a.Get("Subtype").GetName() + "@" +
                       std::to_string(static_cast<int>(a.Get("Rect").GetAt(1).GetReal()));
            }
        doc.Close();
        return out;
    }

    MNTF_TempFolder m_folder;
};

TEST_F(MNTF_PrintedAnnotsTest, WhatPrintsAndWhatMakesTwoPagesPrintTheSame) {
    const std::string stamp = "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 60 120 100] {0 1 1 0 k 0 0 80 40 re f} ";
    struct Case {
        const char* what;
        std::vector<std::string> a, b;
        size_t printedB;
        bool same;
    };
    const Case cases[] = {
        {"the same stamp, other dates and names", {stamp + "/M (D:2020) /NM (one) >>"},
         {stamp + "/M (D:2024) /NM (two) >>"}, 1, true},
        {"moved", {stamp + ">>"}, {"<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 30 120 70] {0 1 1 0 k 0 0 80 40 re f} >>"},
         1, false},
        {"recoloured", {stamp + ">>"},
         {"<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 60 120 100] {1 0 0 0 k 0 0 80 40 re f} >>"}, 1, false},
        // What a program that rewrites the file makes of the same stamp: drawn
        // ten times larger in a box ten times larger, clipped to that box.
        {"the same stamp, drawn another way", {stamp + ">>"},
         {"<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 60 120 100] {[400 600 1200 1000] q 400 600 800 400 re W n "
          "0 1 1 0 k 400 600 800 400 re f Q} >>"},
         1, true},
        {"drawn another way and recoloured", {stamp + ">>"},
         {"<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 60 120 100] {[400 600 1200 1000] 1 0 0 0 k 400 600 800 400 "
          "re f} >>"},
         1, false},
        {"drawn another way and narrower", {stamp + ">>"},
         {"<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 60 120 100] {[400 600 1200 1000] 0 1 1 0 k 400 600 400 400 "
          "re f} >>"},
         1, false},
        {"an appearance that cannot be read", {stamp + ">>"},
         {"<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 60 120 100] {[0 0 80 40] 0 1 1 0 k /Missing Do} >>"}, 1,
         false},
        {"printed on one side only", {stamp + ">>"},
         {"<< /Type /Annot /Subtype /Stamp /F 0 /Rect [40 60 120 100] {0 1 1 0 k 0 0 80 40 re f} >>"}, 0, false},
        {"hidden ones do not print", {"<< /Type /Annot /Subtype /Stamp /F 6 /Rect [0 0 1 1] >>"},
         {"<< /Type /Annot /Subtype /Square /F 6 /Rect [5 5 9 9] >>"}, 0, true},
        {"off the page nothing prints", {stamp + ">>"},
         {stamp + ">>", "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [310 10 400 50] {0 0 80 40 re f} >>"}, 1, true},
        {"notes that do not print differ as they like", {"<< /Type /Annot /Subtype /Text /Rect [0 0 9 9] >>"},
         {"<< /Type /Annot /Subtype /Text /Rect [50 50 59 59] /Contents (new) >>"}, 0, true},
        {"popups are their parent's", {stamp + ">>"},
         {stamp + ">>", "<< /Type /Annot /Subtype /Popup /F 4 /Rect [0 0 200 200] >>"}, 1, true},
        {"trap networks and printer's marks print", {"<< /Type /Annot /Subtype /TrapNet /F 4 /Rect [0 0 300 200] >>"},
         {"<< /Type /Annot /Subtype /PrinterMark /F 4 /Rect [0 0 30 20] >>",
          "<< /Type /Annot /Subtype /TrapNet /F 4 /Rect [0 0 300 200] >>"},
         2, false},
    };
    for (const Case& c : cases) {
        CPDF_Doc doc = MNTF_NewPDF();
        const CPDF_Page a = PageWith(doc, c.a), b = PageWith(doc, c.b);
        EXPECT_EQ(MNTF_PrintedAnnotations(b).size(), c.printedB) << c.what;
        const MERG_ElementComparator painting({}, MERG_ComparatorSettings());
        EXPECT_EQ(MNTF_SamePrintedAnnotations(a, b, painting, FONT_ResourceContext()), c.same) << c.what;
        EXPECT_EQ(MNTF_SamePrintedAnnotations(b, a, painting, FONT_ResourceContext()), c.same) << c.what;
    }
}

// A stamp in a spot ink the page does not print: its tint is told apart on
// that ink, whatever name the appearance's resources give its colour space.
TEST_F(MNTF_PrintedAnnotsTest, AStampInASpotInkIsComparedOnThatInk) {
    const auto stamp = [](const std::string& name, const char* tint) {
        return "<< /Type /Annot /Subtype /Stamp /F 4 /Rect [40 60 120 100] {/" + name + " cs " + tint +
               " scn 0 0 80 40 re f} >>";
    };
    const auto withGold = [](CPDF_Doc& doc, const CPDF_Page& page, const std::string& name) {
        GLOB_Object appearance = page.GetObject().Get("Annots").GetAt(0).Get("AP").Get("N");
        appearance.PutKey("Resources", doc.ParseObject("<< /ColorSpace << /" + name +
                                                       " [/Separation /Gold /DeviceCMYK << /FunctionType 2 "
                                                       "/Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>] >> >>"));
        return page;
    };
    struct Case {
        const char* what;
        std::string nameB;
        const char* tintB;
        bool same;
    };
    const Case cases[] = {
        {"the same tint, its colour space renamed", "CS7", "1", true},
        {"another tint", "CS0", "0.5", false},
    };
    for (const Case& c : cases) {
        CPDF_Doc doc = MNTF_NewPDF();
        const CPDF_Page a = withGold(doc, PageWith(doc, {stamp("CS0", "1")}), "CS0");
        const CPDF_Page b = withGold(doc, PageWith(doc, {stamp(c.nameB, c.tintB)}), c.nameB);
        const MERG_ElementComparator painting({}, MERG_ComparatorSettings());
        EXPECT_EQ(MNTF_SamePrintedAnnotations(a, b, painting, FONT_ResourceContext()), c.same) << c.what;
    }
}

// A stamp moved between the versions of a page whose content is the same
// (or a trap network in one version, a printer's mark in the other): the
// merge warns on the page and puts each version's annotation on the layers
// of its own objects, where a viewer shows it as the layers say; the output
// takes those on Output back as annotations, and only those.
TEST_F(MNTF_PrintedAnnotsTest, EachVersionsStampStandsOnItsLayersAndTheOutputPrintsThoseOnOutput) {
    struct Case {
        const char* a;
        const char* b;
        int keepUniqueA;
        const char* messages;
        const char* merged;  // the annotations left on the merged page
        const char* output;
    };
    const std::string trapNet = WithSubtype("stamp_a.pdf", "TrapNet");
    const std::string printerMark = WithSubtype("stamp_b.pdf", "PrinterMark");
    const std::string flat = WithSubtype("stamp_a.pdf", "Stamp", "[40 60 40 100]");
    const Case cases[] = {
        {"stamp_a.pdf", "stamp_b.pdf", 0, "1566050(0)", "", "Stamp@30"},
        {trapNet.c_str(), printerMark.c_str(), 0, "1566050(0)", "", "PrinterMark@30"},
        {trapNet.c_str(), printerMark.c_str(), 1, "1566050(0)", "", "TrapNet@60 PrinterMark@30"},
        // A stamp without area draws nothing: it is not carried over.
        {flat.c_str(), "stamp_b.pdf", 1, "1566050(0)", "", "Stamp@30"},
        {"stamp_a.pdf", "stamp_b.pdf", 1, "1566050(0)", "", "Stamp@60 Stamp@30"},
        {"stamp_b.pdf", "stamp_a.pdf", 0, "1566050(0)", "", "Stamp@60"},
        // The same stamp on both: nothing to tell apart, it stays on the page.
        {"stamp_a.pdf", "stamp_a.pdf", 0, "", "Stamp@60", "Stamp@60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " + " + c.b + " keeping A " + std::to_string(c.keepUniqueA));
        MNTF_UserMessages messages;
        const std::string merged = Merge(c.a, c.b, c.keepUniqueA, messages);
        std::string warnings;
        for (const MNTF_UserMessage& m : messages.Messages())
            if (m.code == MNTF_kPrintedAnnotationsDiffer)
                warnings += std::to_string(m.code) + "(" + GLIB_ToNarrow(m.parameters.at(0)) + ")";
        EXPECT_EQ(warnings, c.messages);
        EXPECT_EQ(Annotations(merged), c.merged);
        EXPECT_EQ(MNTF_Run("qpdf --check '" + merged + "'"), 0);
        const std::string output = Output(merged);
        EXPECT_EQ(Annotations(output), c.output);
        EXPECT_EQ(MNTF_Run("qpdf --check '" + output + "'"), 0);
        // What prints: the stamps on Output, nothing of the forms that stood for them.
        CPDF_Doc doc = MNTF_OpenPDF(output);
        const std::string content = doc.GetPage(0).GetContentStream().ReadDecoded();
        EXPECT_EQ(content.find("Do"), std::string::npos) << content;
        EXPECT_FALSE(doc.GetPage(0).GetObject().Known("VORN_AnnotsA"));
        doc.Close();
    }
}

}  // namespace

}  // namespace MNTF_PrintedAnnotsTest_cases
