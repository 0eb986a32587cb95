// The user-message collector, the page report and the report texts.
#include <gtest/gtest.h>

#include "GLIB/GLIB_String.h"
#include "GLIB/GLIB_UserMessageCallback.h"
#include "MNTF/MNTF_AnnotReport.h"
#include "MNTF_TestUtil.h"
#include "CPDF/CPDF_StampAnnotUtils.h"

namespace {

// A minimal concrete report. It counts the Prepare calls and makes each page's text from the page
// index, so that a stamp's Contents shows which page it was made for.
class Report : public MNTF_AnnotReport {
public:
    void Prepare() override { ++prepared; }
    std::wstring PageText(std::int32_t page) override { return L"Page " + std::to_wstring(page); }
    int prepared = 0;
};

// Messages take the global sending route and are not handed to a collector. The tests therefore
// build the collector or report first and send afterwards.
void Send(int severity, int code, std::vector<std::wstring> parameters) {
    GLIB_SendUserMessage(__FILE__, __LINE__, severity, code, parameters);
}

TEST(MNTF_UserMessagesTest, PageOfAMessage) {
    struct Case {
        const wchar_t* text;
        // Leading blanks and a plus sign are accepted and text after the digits is ignored.
        // Without leading digits the page is 0, and a number too large for an int stops at
        // 2147483647 instead of wrapping.
        int page;
    } cases[] = {{L"12", 12}, {L"  7x", 7}, {L"+3", 3}, {L"A1", 0}, {L"", 0}, {L"99999999999", 2147483647}};
    for (const Case& c : cases) EXPECT_EQ(MNTF_MessagePage({c.text}), c.page) << GLIB_ToNarrow(c.text);
    EXPECT_EQ(MNTF_MessagePage({}), 0);
}

TEST(MNTF_UserMessagesTest, CollectsFiltersAndClears) {
    MNTF_UserMessages messages;
    Send(1, 1566023, {L"5"});
    Send(2, 1566017, {L"5", L"3"});
    Send(1, 1566024, {L"5", L"1"});
    Send(1, 1566023, {L"4"});
    // A message from elsewhere without any parameter counts as page 0.
    Send(0, 42, {});
    // Three of the five messages name page 5, but one of them has severity 2, so two are left, in
    // the order they were sent.
    std::vector<MNTF_UserMessage> warnings = messages.FilterByPage(5, 1);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].code, 1566023);
    EXPECT_EQ(warnings[1].code, 1566024);
    // The count covers all pages: two messages of severity 1 for page 5 and one for page 4.
    EXPECT_EQ(messages.Count(1), 3);
    EXPECT_EQ(messages.FilterByPage(0, 0).size(), 1u);
    messages.Clear();
    EXPECT_EQ(messages.Count(1), 0);
    // The filtered list holds its own messages, so clearing the collector leaves it intact.
    EXPECT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].parameters[0], L"5");
}

TEST(MNTF_UserMessagesTest, IconsProblemsAndFirstProblemPage) {
    Report report;
    Send(2, 1566017, {L"3", L"1"});
    // This message names page 3, yet its code at severity 2 does not make the page a problem.
    EXPECT_EQ(report.FirstProblemPage(), 0);
    Send(0, 1566001, {L"3"});
    Send(1, 1566023, {L"3"});
    // Page 3 now has messages of severity 0, 1 and 2; the one with severity 0 decides the icon.
    EXPECT_EQ(report.PageIcon(3), CPDF_StampErrorAppearance);
    EXPECT_TRUE(report.PageHasProblems(3));
    EXPECT_EQ(report.FirstProblemPage(), 3);
    Send(2, 1566005, {L"4"});
    Send(2, 1566004, {L"6"});
    // Both messages have severity 2, so the code makes the difference: 1566005 marks page 4 as a
    // problem, while 1566004 leaves page 6 with the plain info icon.
    EXPECT_TRUE(report.PageHasProblems(4));
    EXPECT_FALSE(report.PageHasProblems(6));
    EXPECT_EQ(report.PageIcon(6), CPDF_StampInfoAppearance);
    report.Clear();
    EXPECT_EQ(report.FirstProblemPage(), 0);
    EXPECT_EQ(report.Count(0), 0);
}

TEST(MNTF_UserMessagesTest, AnnotationsOnEveryPageOnce) {
    MNTF_StartHost();
    CPDF_Doc doc = MNTF_NewPDF();
    Report report;
    report.AddAnnotations("Lumerant", "VORN Lumeran", doc);
    EXPECT_EQ(report.prepared, 1);  // no pages, no annotation
    doc.CreatePage(0, GRPH_Rect(0, 0, 100, 100));
    doc.CreatePage(1, GRPH_Rect(0, 0, 100, 100));
    Send(1, 1566023, {L"1"});
    report.AddAnnotations("Lumerant", "VORN Lumeran", doc);
    // The repeated call uses the same annotation name and must not add a second stamp; the length
    // check below would then find four entries instead of two.
    report.AddAnnotations("Lumerant", "VORN Lumeran", doc);
    for (unsigned i = 0; i < 2; ++i) {
        GLOB_Object stamp;
        ASSERT_TRUE(doc.GetPage(i).FindAnnotByName("Lumerant", stamp));
        EXPECT_EQ(stamp.GetString("Contents"), "Page " + std::to_string(i));
        GLOB_Object annots = doc.GetPage(i).GetObject().Get("Annots");
        EXPECT_EQ(annots.Length(), 2);  // the stamp and its popup, once
    }
    GLOB_Object stamp;
    doc.GetPage(1).FindAnnotByName("Lumerant", stamp);
    // The message for page 1 was sent before the stamps were made, so its severity 1 shows in the
    // normal appearance of that page's stamp.
    EXPECT_EQ(stamp.Get("AP").Get("N").GetStreamData().ReadDecoded(), CPDF_StampWarningAppearance);
}

// Report texts take converted values in order; a parameter is never read
// as a format.
TEST(MNTF_UserMessagesTest, ReportTextsNeverUseParametersAsFormats) {
    EXPECT_EQ(MNTF_FormatReportText("\r\r%d unique objects from '%s'.", {"3", "A.pdf"}),
              "\r\r3 unique objects from 'A.pdf'.");
    EXPECT_EQ(MNTF_FormatReportText("%d common object.", {"%s%s%n"}), "%s%s%n common object.");
    // A conversion with no parameter left becomes empty text.
    EXPECT_EQ(MNTF_FormatReportText("%d of %s", {"1"}), "1 of ");
    // A doubled percent sign gives one, and a conversion the formatter does not know stays as
    // written.
    EXPECT_EQ(MNTF_FormatReportText("100%% %x", {}), "100% %x");
}

}  // namespace
