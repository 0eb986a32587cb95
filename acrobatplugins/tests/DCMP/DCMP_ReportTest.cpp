// The compare report: the text of each message, the ink table, the sections
// of a page, and the document names of the two inputs.
#include "DCMP/DCMP_AnnotReport.h"
#include "DCMP_TestSupport.h"
#include "GLIB/GLIB_UserMessageCallback.h"

namespace {

// Checks the text the compare report makes of its messages, one message at a time and a whole page
// at once. Two tests build messages by hand with Message and hand them to MessageText, and so does
// the test of names in other scripts. The page test instead sends its messages through
// GLIB_SendUserMessage and reads them back with PageReportText. In both ways the first parameter
// is the page, counted from 0, and the message's own arguments follow it. The expected strings are
// compared whole, so blanks and line breaks count as much as words.
class DCMP_ReportTest : public DCMP_Fixture {
protected:
    void SetUp() override {
        DCMP_Fixture::SetUp();
        Start();
    }
    // The page is worked out from m.parameters, the copy the message now owns, so that line has to
    // follow the move; the argument itself is no longer usable by then.
    static MNTF_UserMessage Message(int severity, int code, std::vector<std::wstring> parameters) {
        MNTF_UserMessage m;
        m.severity = severity;
        m.code = code;
        m.parameters = std::move(parameters);
        m.page = MNTF_MessagePage(m.parameters);
        return m;
    }
};

const std::wstring kReportRule(38, L'=');

// For 1566006 the parameters are page, count and input index: {0, 1, 1} reads as one unique object
// in input 1, which is b.pdf. 1566008 and 1566040 have the index straight after the page. 1566010
// to 1566012 give an empty text, while a code without a sentence gives the general one with its
// code and severity.
TEST_F(DCMP_ReportTest, MessageTexts) {
    DCMP_AnnotReport report({L"a.pdf", L"b.pdf"});
    struct Case {
        int severity, code;
        std::vector<std::wstring> parameters;
        std::wstring text;
    } cases[] = {
        {0, 1566001, {L"0"}, L"Pages with different media boxes cannot be compared."},
        {0, 1566051, {L"0"}, L"Pages with different rotations cannot be compared."},
        {0, 1566002, {L"0"}, L"Insufficient available memory to compare pages."},
        {0, 1566003, {L"0", L"Frutiger-Bold"}, L"Failed to locate unembedded font 'Frutiger-Bold'."},
        {2, 1566004, {L"0"}, L"All objects are unique."},
        {2, 1566005, {L"0"}, L"All objects are common."},
        {2, 1566006, {L"0", L"1", L"0"}, L"1 unique object(s) in 'a.pdf'."},
        {2, 1566006, {L"0", L"1", L"1"}, L"1 unique object(s) in 'b.pdf'."},
        {2, 1566007, {L"0", L"2"}, L"2 common object(s)."},
        {2, 1566008, {L"0", L"1"}, L"Ignored Vorn traps from 'b.pdf'."},
        {1, 1566009, {L"0"}, L"Inputs print different inks."},
        {2, 1566010, {L"0"}, L""},
        {2, 1566011, {L"0"}, L""},
        {2, 1566012, {L"0"}, L""},
        {1, 1566040, {L"0", L"1", L"colour space CS0: Invalid color space name"},
         L"'b.pdf' holds damaged objects that were read as well as possible (colour space CS0: Invalid color space "
         L"name); differences there may not be shown."},
        {1, 1566050, {L"0"}, L"The inputs print different annotations on this page; annotations are not compared."},
        {1, 1566501, {L"0"}, L"Unexpected error occurred during processing. Code: 1566501, Severity: 1"},
        {0, 1566000, {L"0"}, L"Unexpected error occurred during processing. Code: 1566000, Severity: 0"},
        // An index that names neither input names no document.
        {2, 1566006, {L"0", L"3", L"2"}, L"3 unique object(s) in '?'."},
        {2, 1566008, {L"0", L"-1"}, L"Ignored Vorn traps from '?'."},
        {2, 1566008, {L"0"}, L"Ignored Vorn traps from '?'."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report.MessageText(Message(c.severity, c.code, c.parameters)), c.text) << c.code;
}

// After the page the parameters come in pairs, ink name and difference. A difference is cut to six
// characters, not rounded: 12.345678901 shows as 12.345, where rounding would give 12.346. A
// shorter one gets two blanks in front for each missing character, so 12.5 gets 2 * (6 - 4) = 4
// and 7 gets 2 * (6 - 1) = 10. Both 0 and n/a turn into Identical. The header comes once however
// many inks follow, and one blank line closes the table.
TEST_F(DCMP_ReportTest, InkTable) {
    DCMP_AnnotReport report({L"a.pdf", L"b.pdf"});
    const std::wstring head = L"\r\nDifference       \t  Ink\r\n--------------\t  --------------\r\n";
    struct Case {
        std::vector<std::wstring> parameters;
        std::wstring rows;
    } cases[] = {
        {{L"0", L"Cyan", L"12.345678901"}, L"12.345%         \t  Cyan\r\n\r\n"},       // eleven characters: cut to six
        {{L"0", L"Magenta", L"12.5"}, L"    12.5%         \t  Magenta\r\n\r\n"},    // four: four blanks
        {{L"0", L"Yellow", L"12.345"}, L"12.345%         \t  Yellow\r\n\r\n"},      // six: unchanged
        {{L"0", L"Black", L"7"}, L"          7%         \t  Black\r\n\r\n"},      // one: ten blanks
        {{L"0", L"Orange", L"0"}, L"Identical         \t  Orange\r\n\r\n"},
        {{L"0", L"Orange", L"n/a"}, L"Identical         \t  Orange\r\n\r\n"},
        {{L"0", L"Cyan", L"1.5", L"Black", L"0"},
         L"      1.5%         \t  Cyan\r\nIdentical         \t  Black\r\n\r\n"},
        {{L"0", L"Cyan"}, L""},  // fewer than three arguments: the header lines only
    };
    // The label shown on failure is the number of parameters, which most rows share; the ink name
    // in the compared text tells them apart.
    for (const Case& c : cases)
        EXPECT_EQ(report.MessageText(Message(2, 1566013, c.parameters)), head + c.rows) << c.parameters.size();
}

TEST_F(DCMP_ReportTest, PageTextsBySeverity) {
    DCMP_AnnotReport report({L"a.pdf", L"b.pdf"});
    // The report is not named in the call, yet the message reaches it, so it must exist before
    // anything is sent.
    GLIB_SendUserMessage(__FILE__, __LINE__, 2, 1566006, {L"0", L"2", L"0"});
    EXPECT_EQ(report.PageReportText(0),
              L"Processing Details\r\n" + kReportRule + L"\r\n2 unique object(s) in 'a.pdf'.\r\n\r\n\r\n");

    // The example of a pair p q r against p x q, then a page with an error,
    // a warning and details, and one whose messages have no text.
    report.Clear();
    // Clear has dropped the message sent above: page 0 now shows only these three, in the order
    // sent, without the earlier count of 2.
    for (const auto& m : std::vector<std::pair<int, std::vector<std::wstring>>>{
             {1566006, {L"0", L"1", L"0"}}, {1566006, {L"0", L"1", L"1"}}, {1566007, {L"0", L"2"}}})
        GLIB_SendUserMessage(__FILE__, __LINE__, 2, m.first, m.second);
    // Page 1 gets one message of each severity, 0 for errors, 1 for warnings and 2 for details, so
    // that its text holds all three sections.
    GLIB_SendUserMessage(__FILE__, __LINE__, 0, 1566001, {L"1"});
    GLIB_SendUserMessage(__FILE__, __LINE__, 1, 1566009, {L"1"});
    GLIB_SendUserMessage(__FILE__, __LINE__, 2, 1566005, {L"1"});
    // Both codes have an empty text. They must not leave a heading with nothing under it, so page
    // 2 comes out wholly empty, just like page 3, which got no message.
    GLIB_SendUserMessage(__FILE__, __LINE__, 2, 1566010, {L"2"});
    GLIB_SendUserMessage(__FILE__, __LINE__, 2, 1566012, {L"2"});
    EXPECT_EQ(report.PageReportText(0), L"Processing Details\r\n" + kReportRule +
                                            L"\r\n1 unique object(s) in 'a.pdf'.\r\n\r\n"
                                            L"1 unique object(s) in 'b.pdf'.\r\n\r\n"
                                            L"2 common object(s).\r\n\r\n\r\n");
    // Each message ends with two line breaks and each section adds a third. Errors and warnings
    // carry their count in the heading; the details have none.
    EXPECT_EQ(report.PageReportText(1),
              L"1 ERROR(S) occurred during processing\r\n" + kReportRule +
                  L"\r\nPages with different media boxes cannot be compared.\r\n\r\n\r\n"
                  L"1 WARNING(S) occurred during processing\r\n" +
                  kReportRule + L"\r\nInputs print different inks.\r\n\r\n\r\nProcessing Details\r\n" + kReportRule +
                  L"\r\nAll objects are common.\r\n\r\n\r\n");
    EXPECT_EQ(report.PageReportText(2), L"");
    EXPECT_EQ(report.PageReportText(3), L"");
}

// The name holds a letter outside ASCII and a CJK character, so a detour through a narrow code
// page on the way into the sentence would show up as a changed name.
TEST_F(DCMP_ReportTest, NamesOfAnyScriptComeBackUnchanged) {
    DCMP_AnnotReport report({L"Pr\u00FCfung \u5B9A.pdf", L"b.pdf"});
    EXPECT_EQ(report.MessageText(Message(2, 1566006, {L"0", L"4", L"0"})),
              L"4 unique object(s) in 'Pr\u00FCfung \u5B9A.pdf'.");
}

}  // namespace
