/*
 * Exercises the stamp annotation helpers on a one-page document. A report is added as a stamp and
 * its popup, and the tests read the page's Annots array back to check entries, links, appearance
 * stream and date. Adding a name again replaces the earlier pair, and a failed add leaves that
 * pair alone.
 */
#include "CPDF/CPDF_StampAnnotUtils.h"

#include <algorithm>
#include <regex>

#include "CPDF/CPDF_Annot.h"
#include "CPDF/iCPDF_Util.h"
#include "CPDF_ViewTestUtil.h"

namespace {

const double kColor[3] = {0, 1, 1};

struct CPDF_StampAnnotTest : ::testing::Test {
    CPDF_Doc doc = CPDF_NewTestDoc();
    GLOB_Object page;
    void SetUp() override {
        CPDF_AddPages(doc, 1);
        page = doc.GetPage(0).GetObject();
    }
    // Only the name, appearance and contents vary between tests; the remaining arguments stay
    // fixed, so the entries checked later, such as T and C, have one known value.
    void AddReport(const std::string& name, const char* appearance, const std::string& contents = "Page 1") {
        CPDF_AddStampAnnot(page, contents, true, name, "Lumerant", appearance, CPDF_StampFlags, kColor,
                           CPDF_StampIconRect, CPDF_StampPopupRect);
    }
    // Names come back in array order, so comparing the result checks the order of the annotations
    // as well as their presence.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        GLOB_Object annots = page.Get("Annots");
        for (int i = 0; i < annots.Length(); ++i) names.push_back(annots.GetAt(i).Get("Name").GetName());
        return names;
    }
};

TEST_F(CPDF_StampAnnotTest, AppearancesAreTheFixedTexts) {
    struct Case {
        const char* text;
        size_t bytes, lines;
        const char* fill;
    } cases[] = {{CPDF_StampInfoAppearance, 1732, 41, "0.25 0.125 0 0 k"},
                 {CPDF_StampWarningAppearance, 597, 28, "0 0 1 0 k"},
                 {CPDF_StampErrorAppearance, 896, 43, "0 0.75 0.75 0 k"}};
    for (const Case& c : cases) {
        std::string s = c.text;
        EXPECT_EQ(s.size(), c.bytes);
        // The texts end in "S" without a newline, so the line count is one more than the number of
        // newlines.
        EXPECT_EQ(static_cast<size_t>(std::count(s.begin(), s.end(), '\n')) + 1, c.lines);
        // rfind with position 0 tries a match only at the start, which makes this a prefix test.
        EXPECT_EQ(s.rfind("0 0 0 0 k\n0 0 20.5 20 re\nf\n1 0 0 1 -282.0000 -402.000 cm\n", 0), 0u);
        // The leading newline ties the fill to the start of a line; without it "0 0 1 0 k" would
        // also match inside "10 0 1 0 k".
        EXPECT_NE(s.find(std::string("\n") + c.fill + "\n0 0 0 1 K\n"), std::string::npos);
        EXPECT_EQ(s.substr(s.size() - 2), "\nS");
    }
}

TEST_F(CPDF_StampAnnotTest, StampOnTheVisibleCornerWithPopup) {
    // With this crop box the upper left corner is (36, 756), so a 20 by 20 stamp must land on [36
    // 736 56 756]. The popup rectangle does not follow that corner.
    page.PutKey("CropBox", doc.ParseObject("[36 36 576 756]", 0));
    AddReport("VornReport", CPDF_StampErrorAppearance, "2 errors");
    GLOB_Object annots = page.Get("Annots");
    ASSERT_EQ(annots.Length(), 2);
    GLOB_Object stamp = annots.GetAt(0), popup = annots.GetAt(1);
    // Parent and Popup point at each other, and a PDF can only express such a cycle through
    // indirect references.
    EXPECT_TRUE(stamp.IsIndirect() && popup.IsIndirect());
    EXPECT_EQ(CPDF_Text(stamp.Get("Rect")), "[ 36 736 56 756 ]");
    EXPECT_EQ(CPDF_Text(popup.Get("Rect")), "[ 0 0 200 200 ]");
    CPDF_Annot handle(stamp);
    EXPECT_EQ(handle.GetType(), CPDF_AnnotStamp);
    EXPECT_EQ(CPDF_Annot(popup).GetType(), CPDF_AnnotPopup);
    EXPECT_EQ(stamp.Get("VORN_Flag").GetName(), "Stamp");
    EXPECT_EQ(popup.Get("VORN_Flag").GetName(), "Popup");
    EXPECT_EQ(stamp.Get("F").GetInteger(), 8);
    EXPECT_EQ(stamp.Get("Contents").GetString(), "2 errors");
    EXPECT_EQ(stamp.Get("T").GetString(), "Lumerant");
    EXPECT_EQ(stamp.Get("Name").GetName(), "VornReport");
    EXPECT_EQ(popup.Get("Name").GetName(), "VornReportPopup");
    EXPECT_TRUE(popup.Get("Open").GetBoolean());
    EXPECT_TRUE(iCPDF_IsSameObject(popup.Get("Parent"), stamp));
    EXPECT_TRUE(iCPDF_IsSameObject(stamp.Get("Popup"), popup));
    // The caller's colour, not an empty array.
    EXPECT_EQ(CPDF_Text(stamp.Get("C")), "[ 0 1 1 ]");

    GLOB_Object form = stamp.Get("AP").Get("N");
    ASSERT_EQ(form.GetType(), GLOB_TypeStream);
    EXPECT_EQ(form.GetStreamData().ReadDecoded(), CPDF_StampErrorAppearance);
    GLOB_Object dict = form.GetStreamDict();
    EXPECT_EQ(CPDF_Text(dict.Get("BBox")), "[ 0 0 20 20 ]");
    EXPECT_EQ(CPDF_Text(dict.Get("Matrix")), "[ 1 0 0 1 0 0 ]");
    EXPECT_TRUE(form.IsTypeAndSubtype("XObject", "Form"));
    EXPECT_EQ(dict.Get("FormType").GetInteger(), 1);
    EXPECT_EQ(form.GetStreamData().GetFilter().GetType(), GLOB_TypeNull);  // unfiltered
    EXPECT_EQ(stamp.Get("AS").GetName(), "N");
    EXPECT_TRUE(std::regex_match(stamp.Get("M").GetString(), std::regex(R"(D:\d{14}[+-]\d\d'\d\d')")))
        << stamp.Get("M").GetString();
}

TEST_F(CPDF_StampAnnotTest, DateForm) {
    std::string d = CPDF_FormatPdfDate(0);
    // Time 0 is the start of 1970 in UTC; in a zone west of it the local date still falls in 1969,
    // so both years are accepted.
    EXPECT_TRUE(std::regex_match(d, std::regex(R"(D:19(69|70)\d{10}[+-]\d\d'\d\d')"))) << d;
}

TEST_F(CPDF_StampAnnotTest, ReplacingRemovingAndDating) {
    AddReport("R", CPDF_StampInfoAppearance, "first");
    AddReport("Other", CPDF_StampWarningAppearance);
    // The second "R" drops the first pair and appends a new one, which is why "Other" moves to the
    // front of the list.
    AddReport("R", CPDF_StampWarningAppearance, "second");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Other", "OtherPopup", "R", "RPopup"}));
    GLOB_Object stamp;
    ASSERT_TRUE(CPDF_Page(page).FindAnnotByName("R", stamp));
    EXPECT_EQ(stamp.Get("Contents").GetString(), "second");

    CPDF_SetStampAnnotDate("R", page, "D:20260101000000+00'00'");
    EXPECT_EQ(stamp.Get("M").GetString(), "D:20260101000000+00'00'");
    // An unknown name must be passed over quietly: an exception here would fail the test.
    CPDF_SetStampAnnotDate("Missing", page, "x");

    CPDF_RemoveStampAnnot("Missing", page);
    EXPECT_EQ(Names().size(), 4u);
    // Removing a stamp takes its popup along, so two names disappear.
    CPDF_RemoveStampAnnot("Other", page);
    EXPECT_EQ(Names(), (std::vector<std::string>{"R", "RPopup"}));
}

TEST_F(CPDF_StampAnnotTest, FailedStampKeepsTheEarlierOne) {
    AddReport("R", CPDF_StampInfoAppearance, "kept");
    // Without a media box the new stamp cannot be placed. The error has to come up before the old
    // pair is removed, otherwise the page would lose its earlier report.
    page.Remove("MediaBox");
    CPDF_EXPECT_THROW_MSG(AddReport("R", CPDF_StampErrorAppearance, "lost"), 1128005, "Page missing media box");
    EXPECT_EQ(Names(), (std::vector<std::string>{"R", "RPopup"}));
    GLOB_Object stamp;
    ASSERT_TRUE(CPDF_Page(page).FindAnnotByName("R", stamp));
    EXPECT_EQ(stamp.Get("Contents").GetString(), "kept");
}

}  // namespace
