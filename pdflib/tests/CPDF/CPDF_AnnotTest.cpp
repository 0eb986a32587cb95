/*
 * Checks how annotation dictionaries are recognised, wrapped, built and changed. CPDF_Annot tests
 * a dictionary while it is being constructed and then offers a view whose class depends on the
 * subtype, while the typed classes build or wrap a dictionary directly. Each test works on its own
 * document, because gtest makes a new fixture object per test. Refused input is expected to throw
 * code 1128005, and the QuadPoints checks also require that a refusal changes nothing.
 */
#include "CPDF/CPDF_Annot.h"
#include "CPDF/CPDF_Border.h"
#include "CPDF/CPDF_CircleAnnot.h"
#include "CPDF/CPDF_HighlightAnnot.h"
#include "CPDF/CPDF_LineAnnot.h"
#include "CPDF/CPDF_PopupAnnot.h"
#include "CPDF/CPDF_SquareAnnot.h"
#include "CPDF/CPDF_TextAnnot.h"
#include "CPDF/iCPDF_Util.h"
#include "CPDF_ViewTestUtil.h"

namespace {

struct CPDF_AnnotTest : ::testing::Test {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object Parse(const std::string& text, int flags = 1) { return doc.ParseObject(text, flags); }
};

TEST_F(CPDF_AnnotTest, HandleRecognisesKinds) {
    struct Case {
        const char* text;
        int type;  // -1: "Invalid annotation"
    } cases[] = {
        {"<< /Subtype /Text /Rect [0 0 10 10] >>", -1},
        {"<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>", CPDF_AnnotText},
        {"<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>", CPDF_AnnotLink},
        {"<< /Type /Annot /Subtype /TrapNet /Rect [0 0 10 10] >>", CPDF_AnnotTrapNet},
        {"<< /Type /Annot /Subtype /PrinterMark /Rect [0 0 10 10] >>", CPDF_AnnotPrinterMark},
        {"<< /Type /Annot /Subtype /Redact /Rect [0 0 10 10] >>", -1},
        {"<< /Type /Annot /Subtype /Text /Rect [0 0 10] >>", -1},
        {"<< /Type /Annot /Subtype /Line /Rect [0 0 1 1] /L [1 2 3] >>", -1},
        {"<< /Type /Annot /Subtype /Line /Rect [0 0 1 1] /L [/a /b /c /d] >>", CPDF_AnnotLine},
        {"<< /Type /Annot /Subtype /Highlight /Rect [0 0 1 1] /QuadPoints [] >>", CPDF_AnnotHighlight},
        {"<< /Type /Annot /Subtype /Highlight /Rect [0 0 1 1] /QuadPoints [1 2 3] >>", -1},
    };
    for (const Case& c : cases) {
        GLOB_Object obj = Parse(c.text);
        // A refused dictionary throws from the constructor, so there is no handle to ask for a
        // type and the loop moves on to the next row.
        if (c.type < 0) {
            CPDF_EXPECT_THROW_MSG(CPDF_Annot a(obj), 1128005, "Invalid annotation");
            continue;
        }
        CPDF_Annot a(obj);
        EXPECT_EQ(a.GetType(), c.type) << c.text;
    }
    CPDF_Annot text(Parse("<< /Type /Annot /Subtype /Text /Rect [0 0 10 10] >>"));
    EXPECT_NE(dynamic_cast<CPDF_TextAnnot*>(&text.GetView()), nullptr);
    CPDF_Annot link(Parse("<< /Type /Annot /Subtype /Link /Rect [0 0 10 10] >>"));
    // Comparing typeid demands exactly CPDF_AnnotBase. A dynamic_cast would also accept a derived
    // class and so could not show that Link uses the plain base view.
    EXPECT_EQ(typeid(link.GetView()), typeid(CPDF_AnnotBase));
}

TEST_F(CPDF_AnnotTest, EmptyHandlesCopyAndAssign) {
    CPDF_Annot empty;
    CPDF_Annot copy(empty);
    EXPECT_TRUE(copy.IsEmpty());
    EXPECT_EQ(copy.GetType(), CPDF_AnnotNone);
    CPDF_Annot full(Parse("<< /Type /Annot /Subtype /Square /Rect [0 0 1 1] >>"));
    // Assigning an empty handle has to drop the Square that full held before, not just leave it in
    // place.
    full = empty;
    EXPECT_TRUE(full.IsEmpty());
    CPDF_Annot other(Parse("<< /Type /Annot /Subtype /Circle /Rect [0 0 1 1] >>"));
    CPDF_Annot second(other);
    EXPECT_TRUE(iCPDF_IsSameObject(second.GetObject(), other.GetObject()));
    // The two handles share one dictionary but each owns a separate view, so the view addresses
    // differ.
    EXPECT_NE(&second.GetView(), &other.GetView());
    CPDF_Annot& self = other;
    // This is self-assignment through a reference. An operator that released its view before
    // copying would lose the Circle type here.
    other = self;
    EXPECT_EQ(other.GetType(), CPDF_AnnotCircle);
}

TEST_F(CPDF_AnnotTest, BaseEntries) {
    CPDF_AnnotBase a(doc, GRPH_Rect(10, 20, 0, 0), "Mine");
    EXPECT_TRUE(a.GetObject().IsIndirect());
    // The corners are written in the order given, but GetRect sorts them: 10 20 0 0 is read back
    // with x0 = 0 and y1 = 20.
    EXPECT_EQ(CPDF_Text(a.GetObject().Get("Rect")), "[ 10 20 0 0 ]");
    GRPH_Rect r = a.GetRect();
    EXPECT_DOUBLE_EQ(r.x0, 0);
    EXPECT_DOUBLE_EQ(r.y1, 20);
    EXPECT_EQ(a.GetPrivateFlag(), "Mine");
    // CPDF_AnnotBase accepts even an empty dictionary, which CPDF_Annot would refuse for its
    // missing Type.
    EXPECT_FALSE(CPDF_AnnotBase(Parse("<< >>")).HasPrivateFlag());
    EXPECT_EQ(CPDF_AnnotBase(Parse("<< >>")).GetPrivateFlag(), "");
    const double rgb[3] = {0, 1, 1};
    a.SetColor(CPDF_Color(rgb, 3));
    EXPECT_EQ(a.GetObject().Get("C").Length(), 3);
    EXPECT_DOUBLE_EQ(a.GetColor().GetComponent(1), 1.0);

    GLOB_Object s1 = doc.NewStream(GLOB_StreamData(std::string("q")), GLOB_Object());
    GLOB_Object s2 = doc.NewStream(GLOB_StreamData(std::string("Q")), GLOB_Object());
    a.SetAppearance("N", CPDF_Form(s1));
    EXPECT_TRUE(iCPDF_IsSameObject(a.GetAppearance("N").GetObject(), s1));
    // Naming a state turns N from a single stream into a dictionary of states, so s1 is no longer
    // the direct value of N.
    a.SetAppearance("N", CPDF_Form(s2), "On");
    EXPECT_EQ(a.GetObject().Get("AP").Get("N").GetType(), GLOB_TypeDict);
    EXPECT_TRUE(iCPDF_IsSameObject(a.GetAppearance("N", "On").GetObject(), s2));
    // D was not set, and the getter answers with a null object instead of throwing or falling back
    // to N.
    EXPECT_EQ(a.GetAppearance("D").GetObject().GetType(), GLOB_TypeNull);
}

TEST_F(CPDF_AnnotTest, KindsAndQuadPoints) {
    double q[16];
    for (int i = 0; i < 16; ++i) q[i] = i;
    CPDF_HighlightAnnot h(doc, GRPH_Rect(0, 0, 5, 5), nullptr, q, 8);
    // The count is of numbers, not of quadrilaterals: one quadrilateral is 8, and two are 16.
    EXPECT_EQ(h.GetQuadPointCount(), 8);
    h.AppendQuadPoints(q + 8, 8);
    double out[16];
    h.GetQuadPoints(out);
    EXPECT_DOUBLE_EQ(out[15], 15.0);
    // Four more numbers would make 20, which is not a multiple of 8. The check must come before
    // the write, so the count stays 16.
    CPDF_EXPECT_THROW_MSG(h.AppendQuadPoints(q, 4), 1128005, "Attempting to set up invalid annotation");
    EXPECT_EQ(h.GetQuadPointCount(), 16);

    // A refused count leaves nothing behind in the document.
    GLOB_Object last = doc.NewDict(0, true);
    CPDF_EXPECT_THROW_MSG(CPDF_HighlightAnnot(doc, GRPH_Rect(0, 0, 5, 5), nullptr, q, 12), 1128005,
                          "Invalid number of QuadPoints");
    GLOB_Object next = doc.NewDict(0, true);
    // Object numbers are handed out in sequence. Had the refused constructor already made its
    // dictionary, the gap here would be more than 1.
    EXPECT_EQ(next.GetObjectID().GetNumber(), last.GetObjectID().GetNumber() + 1);

    CPDF_LineAnnot line(doc, GRPH_Rect(0, 0, 5, 5), nullptr, 1, 2, 3, 4);
    EXPECT_TRUE(CPDF_LineAnnot::IsValid(line.GetObject()));
    CPDF_PopupAnnot popup(doc, GRPH_Rect(0, 0, 5, 5), "Popup");
    popup.GetObject().PutInteger("Open", 1);
    // Only a boolean opens the popup; the integer 1 does not count as true.
    EXPECT_FALSE(popup.IsOpen());
    popup.SetOpen(true);
    EXPECT_TRUE(popup.IsOpen());
    popup.SetParent(line);
    EXPECT_TRUE(iCPDF_IsSameObject(popup.GetParent().GetObject(), line.GetObject()));

    CPDF_SquareAnnot sq(doc, GRPH_Rect(0, 0, 5, 5), nullptr);
    // Without a stored border style the getter throws; it does not make up a default.
    CPDF_EXPECT_THROW_MSG(sq.GetBorderStyle(), 1128005, "Invalid border object");
    CPDF_Border b(doc);
    EXPECT_FALSE(CPDF_Border::IsValid(b.GetObject()));
    // Styles are chosen by index. 4 is the highest and is written as the name U, so both 5 and -1
    // are refused.
    b.SetStyle(4);
    EXPECT_EQ(b.GetObject().Get("S").GetName(), "U");
    CPDF_EXPECT_THROW_MSG(b.SetStyle(5), 1128005, "Invalid border subtype");
    CPDF_EXPECT_THROW_MSG(b.SetStyle(-1), 1128005, "Invalid border subtype");
    b.SetWidth(2);
    sq.SetBorderStyle(b);
    EXPECT_DOUBLE_EQ(sq.GetBorderStyle().GetWidth(), 2.0);
}

TEST_F(CPDF_AnnotTest, BorderValidity) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"<< /Type /Border /S /D /D [3 2] /W 1 >>", true}, {"<< /Type /Border /S /D /W 1 >>", false},
        {"<< /S /S /W 1 >>", false},                       {"<< /Type /Border /W 1 >>", false},
        {"<< /Type /Border /S /I /W 0.5 >>", true},        {"<< /Type /Border /S /X >>", false},
    };
    // Type and a known S are required, and S of D also needs its dash array: the second row
    // differs from the first only in lacking it.
    for (const Case& c : cases) EXPECT_EQ(CPDF_Border::IsValid(Parse(c.text, 0)), c.valid) << c.text;
    EXPECT_DOUBLE_EQ(CPDF_Border(Parse("<< /Type /Border /S /I /W 0.5 >>")).GetWidth(), 0.5);
}

}  // namespace
