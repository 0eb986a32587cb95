// The merge report's page texts, byte for byte.
#include "DMRG/DMRG_AnnotReport.h"
#include "DMRG_TestSupport.h"

namespace {

// Checks the merge report's sentences and the way it puts them together into the text of a page.
// SetUp starts the plug-in and makes a report for two inputs, index 0 being s.pdf and index 1
// t.pdf. Tests of whole pages hand messages to the report through Send and read GetPageText, while
// tests of single sentences fill a message themselves and call GetMessageText. Line breaks are
// part of each sentence here, at its start and not its end, which is why the expected strings look
// uneven.
class DMRG_Report : public DMRG_Fixture {
protected:
    void SetUp() override {
        DMRG_Fixture::SetUp();
        Start();
        report = std::make_unique<DMRG_AnnotReport>(std::vector<std::wstring>{L"s.pdf", L"t.pdf"});
    }
    // The report goes first, while what the fixture set up is still there, in the reverse order of
    // SetUp.
    void TearDown() override {
        report.reset();
        DMRG_Fixture::TearDown();
    }
    // A message of page 0.
    void Send(int severity, int code, std::vector<std::wstring> arguments = {}) {
        // Callers leave the page out: Send(2, 1566017, {3}) arrives as the parameters {0, 3}.
        arguments.insert(arguments.begin(), L"0");
        report->Report(__FILE__, __LINE__, severity, code, arguments);
    }
    std::unique_ptr<DMRG_AnnotReport> report;
};

// The rule opens with a line break but has none at its end, because the first sentence below it
// brings its own.
const std::wstring kRule = L"\r\n===================";

// The message belongs to page 0 and the text is asked for page 1, so a report that mixed up its
// pages would fail here.
TEST_F(DMRG_Report, APageWithoutMessagesHasNoText) {
    Send(2, 1566017, {L"3"});
    EXPECT_EQ(L"", report->GetPageText(1));
}

TEST_F(DMRG_Report, InformationShowsProcessingDetailsWithoutACount) {
    Send(2, 1566017, {L"3"});
    EXPECT_EQ(L"Processing Details" + kRule + L"\r\r3 common objects.\r\n", report->GetPageText(0));
}

// The messages are sent with severities 2, 1, 0, 2 and must come out as 0, 1, 2. The two details
// keep the order in which they were sent. One line break closes each section, after its last
// sentence.
TEST_F(DMRG_Report, SectionsComeInSeverityOrderWithTheirCounts) {
    Send(2, 1566015, {L"1", L"0"});
    Send(1, 1566024, {L"1"});
    Send(0, 1566999, {});
    Send(2, 1566016, {L"4", L"1"});
    EXPECT_EQ(L"1 ERROR(S) occurred during processing" + kRule +
                  L"\r\rUnexpected error occurred during processing. Code: 1566999, Severity: 0\r\n"
                  L"1 WARNING(S) occurred during processing" + kRule +
                  L"\r\rMerge includes Heidelberg Traps from 't.pdf'.\r\n"
                  L"Processing Details" + kRule +
                  L"\r\r1 unique object from 's.pdf'.\r\r4 discarded objects from 't.pdf'.\r\n",
              report->GetPageText(0));
}

// The singular is used for exactly 1, so 0 takes the plural. Sentences that add to a previous one,
// such as 1566018 after 1566017, begin with one return instead of two and so stand directly below
// it. The 9 given to 1566026 and 1566027 does not show in the text.
TEST_F(DMRG_Report, EveryCodeHasItsSentence) {
    struct Case {
        int code;
        std::vector<std::wstring> arguments;
        std::wstring text;
    };
    const Case cases[] = {
        {1566014, {}, L"\r\rBoth input pages are empty."},
        {1566015, {L"1", L"0"}, L"\r\r1 unique object from 's.pdf'."},
        {1566015, {L"0", L"1"}, L"\r\r0 unique objects from 't.pdf'."},
        {1566016, {L"1", L"1"}, L"\r\r1 discarded object from 't.pdf'."},
        {1566016, {L"12", L"0"}, L"\r\r12 discarded objects from 's.pdf'."},
        {1566017, {L"1"}, L"\r\r1 common object."},
        {1566017, {L"0"}, L"\r\r0 common objects."},
        {1566018, {L"1"}, L"\r1 common object overprint difference ignored."},
        {1566018, {L"2"}, L"\r2 common object overprint differences ignored."},
        {1566019, {L"1"}, L"\r\r1 trap output."},
        {1566019, {L"0"}, L"\r\r0 traps output."},
        {1566020, {L"1"}, L"\r1 trap discarded."},
        {1566020, {L"7"}, L"\r7 traps discarded."},
        {1566021, {}, L"\r\rInputs were trapped with different pattern flattening."},
        {1566022, {}, L"\r\rInputs were trapped with different text grouping."},
        {1566023, {}, L"\r\rInputs print different inks."},
        {1566024, {L"0"}, L"\r\rMerge includes Heidelberg Traps from 's.pdf'."},
        {1566025, {L"1"}, L"\r\rDefault Grainex Screen setting merged from t.pdf."},
        {1566026, {L"1", L"9"}, L"\r  (1 object contained a GrainEx Screen)"},
        {1566027, {L"3", L"9"}, L"\r  (3 objects contained GrainEx Screens)"},
        {1566028, {L"1"}, L"\r  (1 object contained a GrainEx Screen)"},
        {1566029, {L"1"}, L"\r\r1 Grainex Screen discarded."},
        {1566050, {}, L"\r\rInputs print different annotations. Annotations are not compared: each input's printing "
                      L"annotations are on the layers of its own objects, form fields are the new input's."},
        {1566029, {L"2"}, L"\r\r2 Grainex Screens discarded."},
        {1566013, {}, L"\r\rUnexpected error occurred during processing. Code: 1566013, Severity: 2"},
        {1566030, {L"5"}, L"\r\rUnexpected error occurred during processing. Code: 1566030, Severity: 2"},
        // Counts are the leading digits of their argument; none gives 0.
        {1566017, {L"3 objects"}, L"\r\r3 common objects."},
        {1566017, {L"x"}, L"\r\r0 common objects."},
        {1566017, {}, L"\r\r0 common objects."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        MNTF_UserMessage m;
        m.severity = 2;
        m.code = c.code;
        m.parameters = c.arguments;
        // The rows hold only the arguments after the page, so even the row with none yields a
        // message with one parameter.
        m.parameters.insert(m.parameters.begin(), L"0");
        EXPECT_EQ(c.text, report->GetMessageText(m));
    }
}

TEST_F(DMRG_Report, AnInputIndexOutsideTheTwoNamesShowsAQuestionMark) {
    // 2 is the first index past the two names. 4294967296 is 2 to the power of 32: cut to 32 bits
    // it would become 0 and wrongly name s.pdf.
    for (const wchar_t* index : {L"2", L"7", L"4294967296"}) {
        MNTF_UserMessage m;
        m.code = 1566015;
        m.parameters = {L"0", L"2", index};
        EXPECT_EQ(L"\r\r2 unique objects from '?'.", report->GetMessageText(m)) << index;
    }
    // The limit is the number of names given, not a fixed two: index 1, valid for the fixture's
    // report, is outside this one.
    DMRG_AnnotReport oneName({L"s.pdf"});
    MNTF_UserMessage m;
    m.code = 1566024;
    m.parameters = {L"0", L"1"};
    EXPECT_EQ(L"\r\rMerge includes Heidelberg Traps from '?'.", oneName.GetMessageText(m));
}

// Nothing is put between the two sentences but the returns each starts with. 1566023 stays ahead
// of 1566021, so the order is that of sending and not of the codes.
TEST_F(DMRG_Report, MessagesOfOneSeverityAreJoinedByTheirOwnLineBreaks) {
    Send(1, 1566023);
    Send(1, 1566021);
    EXPECT_EQ(L"2 WARNING(S) occurred during processing" + kRule +
                  L"\r\rInputs print different inks.\r\rInputs were trapped with different pattern flattening.\r\n",
              report->GetPageText(0));
}

}  // namespace
