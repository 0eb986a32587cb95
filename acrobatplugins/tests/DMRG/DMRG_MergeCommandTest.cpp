// The merge dialog and the merge command, driven as a user drives them: the
// menu item, the dialog's steps from the script, the file chooser.
#include <sys/stat.h>

#include <fstream>

#include "CPDF/CPDF_Page.h"
#include "DMRG/DMRG_DocHolder.h"
#include "DMRG/DMRG_LayerSet.h"
#include "DMRG/DMRG_MergeDialog.h"
#include "DMRG_MergeFixture.h"
#include "../../../platform/host/tests/HOST/HOST_DrawTestPdf.h"
#include "GLIB/GLIB_OsText.h"
#include "GLOB/GLOB_TextString.h"
#include "UI/UI_Docs.h"
#include "UI/UI_Menus.h"
#include "UI/UI_ToolBars.h"
#include "UI/UI_Tools.h"
#include "XCHG/XCHG_AVCalls7.h"

namespace {

// The source is opened first and the target last, because the document in front becomes the
// target. With a single other document the dialog preselects it, so one press of Merge (1106) is
// enough.
TEST_F(DMRG_Merge, TwoVersionsBecomeOneLayeredDocument) {
    Open(Copy("gs_b.pdf", "s.pdf"));
    AVDoc target = Open(Copy("gs_a.pdf", "t.pdf"));
    // Script steps are queued before the command runs, since the dialog takes them while Merge()
    // is still executing.
    UI_Script::Push("dialog", "1100 press 1106");
    Merge();
    ASSERT_EQ(3u, UI_Docs::List().size()) << "the merged document is open";
    AVDoc merged = UI_Docs::GetActive();
    ASSERT_NE(target, merged);
    EXPECT_EQ((std::vector<std::string>{"Input s.pdf", "Input t.pdf", "Output", "Output from s.pdf", "Output from t.pdf",
                                        "Output from Common", "Output Vorn Traps", "Discarded", "Discarded from s.pdf",
                                        "Discarded from t.pdf", "Discarded from Common", "Discarded Vorn Traps"}),
              LayerNames(merged));
    EXPECT_EQ(0u, Texts("box").size()) << "no alert";
    // A new file in the temporary folder, written as PDF 1.5 with a report note per page.
    const std::string path = UI_Docs::GetPath(merged);
    EXPECT_EQ(Folder() + "/tmp", std::filesystem::path(path).parent_path().string());
    EXPECT_EQ(0u, DMRG_ReadFile(path).rfind("%PDF-1.5", 0));
    {
        DMRG_DocHolder holder(merged);
        ASSERT_EQ(2u, holder.GetDoc().GetPageCount());
        // GetPage() counts from 0. Both pages must carry a note named "Lumerant".
        for (unsigned i = 0; i < 2; ++i) {
            GLOB_Object note;
            EXPECT_TRUE(holder.GetDoc().GetPage(i).FindAnnotByName("Lumerant", note)) << i;
        }
    }
    // The merge tool works on the merged document.
    EXPECT_EQ(plugin->GetMergeTool().GetTool(), UI_Tools::GetActive());
    EXPECT_TRUE(plugin->IsMergeStateStarted());
    // The merged document opens with the inputs and the Discarded folder hidden.
    EXPECT_EQ(0xFFFu & ~0x83u, DMRG_LayerSetOfDoc(merged).GetBits());
    // Only Input 1 shown: its draw types; only Input 2: the others'.
    std::string error;
    // All layers go off first, so that the masks read below come from one input layer alone.
    for (const auto& name : LayerNames(merged)) ASSERT_TRUE(UI_Docs::SetLayer(merged, name, false, error)) << error;
    ASSERT_TRUE(UI_Docs::SetLayer(merged, "Input s.pdf", true, error));
    EXPECT_EQ(429, DMRG_LayerSetOfDoc(merged).GetVisibleDrawTypes());
    // The first input has to go off before the second comes on, or the mask would be the union of
    // the two, 495 instead of 462.
    ASSERT_TRUE(UI_Docs::SetLayer(merged, "Input s.pdf", false, error));
    ASSERT_TRUE(UI_Docs::SetLayer(merged, "Input t.pdf", true, error));
    EXPECT_EQ(462, DMRG_LayerSetOfDoc(merged).GetVisibleDrawTypes());
    // Closing the merged document removes its file.
    UI_Docs::Close(merged);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DMRG_Merge, AMergedDocumentInFrontStartsTheMergeStateWithoutADialog) {
    MergeCopies("gs_b.pdf", "s.pdf", "gs_a.pdf", "t.pdf");
    // Switching to the default tool ends the merge state but leaves the merged document open and
    // in front, which is the situation the second Merge() must recognise.
    XCHG_AVAppSetActiveTool(UI_Tools::GetDefault(), 1);
    EXPECT_FALSE(plugin->IsMergeStateStarted()) << "leaving the tool ends the merge state";
    // Drops the dialog lines of the first merge, so that an empty list below speaks for the second
    // command only.
    UI_Transcript::Clear();
    Merge();
    EXPECT_TRUE(Texts("dialog").empty()) << "no dialog";
    // Two inputs and the one merged document: the command made no second merge.
    EXPECT_EQ(3u, UI_Docs::List().size());
    EXPECT_TRUE(plugin->IsMergeStateStarted());
}

TEST_F(DMRG_Merge, TheMergeButtonStartsOneMergeAtATime) {
    const char kButton[] = "VORN:DMRG_MergeToolButton";
    Open(Copy("gs_b.pdf", "s.pdf"));
    Open(Copy("gs_a.pdf", "t.pdf"));
    // Counts the modal dialogs opened so far, each matching line adding 1. The transcript is not
    // cleared within this test, so the totals accumulate: 1 after the cancelled press, 2 after the
    // merge, and still 2 after the third press.
    auto dialogs = [] {
        size_t n = 0;
        for (const auto& line : UI_Transcript::GetLines()) n += line.kind == "dialog" && line.detail == "opened, modal";
        return n;
    };
    // 1107 cancels the dialog. The button must then lose its mark, or it would look as if a merge
    // were under way.
    UI_Script::Push("dialog", "1100 press 1107");
    EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press(kButton));
    EXPECT_EQ(1u, dialogs());
    EXPECT_FALSE(UI_ToolBars::IsMarked(kButton)) << "the merge tool gave way";
    // After a cancelled merge the button starts the next one.
    UI_Script::Push("dialog", "1100 press 1106");
    EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press(kButton));
    EXPECT_EQ(2u, dialogs());
    EXPECT_EQ(3u, UI_Docs::List().size());
    EXPECT_TRUE(UI_ToolBars::IsMarked(kButton));
    // Pressed again while the merge tool works on the front document: nothing.
    EXPECT_EQ(UI_ToolBars::Result::Done, UI_ToolBars::Press(kButton));
    EXPECT_EQ(2u, dialogs());
    EXPECT_EQ(3u, UI_Docs::List().size());
    EXPECT_TRUE(UI_Script::TakeIssues().empty());
}

TEST_F(DMRG_Merge, InputsOfOneNameAreToldApartByTheirDates) {
    // Separate folders let the two files bear the same name, which forces the layer names to carry
    // the dates.
    std::string source = Copy("gs_b.pdf", "job.pdf", "one");
    std::string target = Copy("gs_a.pdf", "job.pdf", "two");
    // The file clock need not count from the same epoch as the system clock, so the time is set as
    // an offset from now: the seconds between the wanted time and the system's present time, added
    // to the file clock's present time. Reading two clocks makes this exact only to about a
    // second.
    auto stamp = [](const std::string& path, std::time_t when) {
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() +
                      std::chrono::seconds(when - std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())));
    };
    // These are 9 September 2001 and 9 November 2004 in UTC. The checks below compare only year
    // and month, and no time zone can move either day into another month.
    stamp(source, 1000000000);
    stamp(target, 1100000000);
    Open(source);
    Open(target);
    UI_Script::Push("dialog", "1100 press 1106");
    Merge();
    ASSERT_EQ(3u, UI_Docs::List().size());
    std::vector<std::string> names = LayerNames(UI_Docs::GetActive());
    // Checked with ASSERT because the lines below index up to names[8], the first input's
    // Discarded sub-layer.
    ASSERT_EQ(12u, names.size());
    EXPECT_EQ(0u, names[0].rfind("Input job.pdf ( 2001-09-", 0)) << names[0];
    EXPECT_EQ(0u, names[1].rfind("Input job.pdf ( 2004-11-", 0)) << names[1];
    EXPECT_EQ(" )", names[0].substr(names[0].size() - 2));
    EXPECT_NE(std::string::npos, names[8].find("Discarded from job.pdf ( 2001-09-")) << names[8];
}

TEST_F(DMRG_Merge, TheDialogListsTheOtherDocumentsAndPreselectsASingleOne) {
    struct Case {
        std::vector<const char*> others;
        bool mergeEnabled;
    };
    // With no other document there is nothing to choose, with one it is preselected, and with two
    // the user has to choose, so Merge is enabled only in the middle case.
    const Case cases[] = {{{}, false}, {{"gs_b.pdf"}, true}, {{"gs_b.pdf", "pages_a.pdf"}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.others.size());
        UI_Docs::CloseAll();
        UI_Transcript::Clear();
        for (const char* other : c.others) Open(Copy(other, other));
        Open(Copy("gs_a.pdf", "front.pdf"));
        std::vector<AVDoc> listed = DMRG_ListOpenDocuments();
        EXPECT_EQ(c.others.size(), listed.size()) << "every open document but the front one";
        // Merge is pressed first: it is taken only when it is enabled.
        UI_Script::Push("dialog", "1100 press 1106");
        // Ends the dialog when the press of Merge was refused. When the merge went through, this
        // step is left over.
        UI_Script::Push("dialog", "1100 press 1107");
        Merge();
        // The others, the front document and, if merged, the result: 1, 3 and 3 documents for the
        // three cases.
        EXPECT_EQ(c.others.size() + 1 + (c.mergeEnabled ? 1 : 0), UI_Docs::List().size());
        // Both leftovers must go before the next case: an unused cancel step after a merge, and
        // the issue noted for pressing a disabled Merge.
        UI_Script::Clear();
        UI_Script::TakeIssues();
        if (UI_Docs::List().size() > c.others.size() + 1) UI_Docs::Close(UI_Docs::GetActive());
        // Leaves the merge tool, so that the next case does not begin with a merge state still
        // running.
        XCHG_AVAppSetActiveTool(UI_Tools::GetDefault(), 1);
    }
}

// Each case browses for a source, presses Merge and expects one message, after which the dialog
// must still be there to take the cancel step. No document may be opened and no temporary file
// left.
TEST_F(DMRG_Merge, TheDialogsChecksKeepItOpen) {
    struct Case {
        const char* what;
        const char* source;  // browsed
        const char* target;  // the front document
        const char* message;
        const char* answer;  // to a question; null: no question
    };
    const Case cases[] = {
        {"same file", nullptr, "gs_a.pdf",
         "You have selected a file to be merged with itself, please select two unique files.", nullptr},
        {"page counts", "pages_a.pdf", "gs_a.pdf", "The selected input documents do not have the same number of pages.",
         nullptr},
        {"separated against contone", "separated.pdf", "gs_a.pdf",
         "Lumeran could not successfully match the separated pages in the selected input documents.", nullptr},
        // Pages that cannot be laid one over the other are refused here in
        // plain words, naming them (the merge failed on them with "Pages
        // have different media boxes" or "... rotations").
        {"pages of other sizes", "media_a.pdf", "media_b.pdf",
         "The selected input documents have pages of different sizes: page 1 of 'media_a.pdf' is 300 x 200 pt, page 1 "
         "of 'front.pdf' is 320 x 220 pt. The two versions must pair page by page, each page of the same size in "
         "both.",
         nullptr},
        {"pages turned otherwise", "rotated_b.pdf", "rotated_a.pdf",
         "The selected input documents have pages turned differently: page 1 of 'rotated_b.pdf' is turned 90 degrees, "
         "page 1 of 'front.pdf' is turned 0 degrees. The two versions must pair page by page, each page turned the "
         "same way in both.",
         nullptr},
        {"a file that is no PDF", "README.txt", "gs_a.pdf", "The file you have chosen is not a valid pdf file.", nullptr},  // browsed as notes.pdf
        {"Heidelberg traps in the source", "hdag.pdf", "gs_a.pdf",
         "The file, 'hdag.pdf', contains Heidelberg traps that may not be correct after merging. Do you want to "
         "continue?",
         "no"},
        {"Heidelberg traps in the target", "gs_b.pdf", "hdag.pdf",
         "The file, 'front.pdf', contains Heidelberg traps that may not be correct after merging. Do you want to "
         "continue?",
         "no"},
        {"Heidelberg traps in both", "hdag.pdf", "hdag.pdf",
         "Both input files contain Heidelberg traps that may not be correct after merging. Do you want to continue?",
         "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UI_Docs::CloseAll();
        UI_Transcript::Clear();
        const std::string front = Copy(c.target, "front.pdf");
        Open(front);
        // Without a source the front file itself is browsed. The text file is copied under a .pdf
        // name, so that its content and not its extension gets it refused. The others keep their
        // names, which the messages quote.
        std::string browsed = !c.source ? front
                              : std::string(c.source) == "README.txt" ? Copy(c.source, "notes.pdf", "browsed")
                                                                      : Copy(c.source, c.source, "browsed");
        // Answers the file chooser that the press of 1102 opens. It is queued first because the
        // chooser runs inside that press.
        UI_Script::Push("file", browsed);
        UI_Script::Push("dialog", "1100 press 1102");
        UI_Script::Push("dialog", "1100 press 1106");
        // Only the trap questions need an answer; "no" must return to the dialog just as an error
        // does.
        if (c.answer) UI_Script::Push("box", c.answer);
        // This step can be taken only if the dialog outlived the message, which the Shown() check
        // below relies on.
        UI_Script::Push("dialog", "1100 press 1107");
        Merge();
        ASSERT_EQ(1u, Texts("box").size());
        EXPECT_EQ(c.message, Texts("box").front());
        EXPECT_TRUE(Shown("dialog", "1100 press 1107")) << "the dialog stayed open";
        ExpectNoMerge(1);
        EXPECT_TRUE(UI_Script::TakeIssues().empty());
    }
    // Yes to the question merges.
    UI_Docs::CloseAll();
    Open(Copy("gs_a.pdf", "front.pdf"));
    UI_Script::Push("file", Copy("hdag.pdf", "hdag.pdf", "browsed"));
    UI_Script::Push("dialog", "1100 press 1102");
    UI_Script::Push("dialog", "1100 press 1106");
    UI_Script::Push("box", "yes");
    Merge();
    // The front document and the merged one: a browsed source does not become an open document of
    // its own.
    EXPECT_EQ(2u, UI_Docs::List().size());
    EXPECT_TRUE(Traced("INFO Found Heidelberg traps in an input document."));
}

// The first press of Merge raises the alert and disables the button. The second must therefore
// raise no alert but leave exactly one script issue, and the last step cancels the dialog.
TEST_F(DMRG_Merge, ChoosingTheFrontFileDisablesMerge) {
    const std::string front = Copy("gs_a.pdf", "front.pdf");
    Open(front);
    UI_Script::Push("file", front);
    UI_Script::Push("dialog", "1100 press 1102");
    UI_Script::Push("dialog", "1100 press 1106");
    UI_Script::Push("dialog", "1100 press 1106");
    UI_Script::Push("dialog", "1100 press 1107");
    Merge();
    EXPECT_EQ(1u, Texts("box").size()) << "the second press finds Merge disabled";
    std::vector<std::string> issues = UI_Script::TakeIssues();
    ASSERT_EQ(1u, issues.size());
    EXPECT_NE(std::string::npos, issues[0].find("disabled")) << issues[0];
    ExpectNoMerge(1);
}

TEST_F(DMRG_Merge, BrowsedNamesHaveTheirExtensionFixed) {
    struct Case {
        const char* chosen;
        const char* fixed;
    };
    // A doubled dot before the extension loses one dot, and a name without an extension gains
    // ".pdf". An extension in capitals counts as present and keeps its case.
    const Case cases[] = {
        {"job..pdf", "job.pdf"},
        {"job", "job.pdf"},
        {"JOB.PDF", "JOB.PDF"},
        {"job.pdf", "job.pdf"},
        // Only a name that ends in "..pdf" is cut.
        {"/in/v1..pdf.d/job.pdf", "/in/v1..pdf.d/job.pdf"},
        {"/in/a..pdfs/job", "/in/a..pdfs/job"},
        {"/in/a/job..pdf", "/in/a/job.pdf"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fixed, DMRG_FixPdfExtension(c.chosen)) << c.chosen;

    // Through the dialog: "job..pdf" is found as job.pdf.
    Copy("gs_b.pdf", "job.pdf", "browsed");
    Open(Copy("gs_a.pdf", "front.pdf"));
    // Only job.pdf exists in that folder, so the merge succeeds only if the name is fixed before
    // the file is looked for.
    UI_Script::Push("file", Folder() + "/browsed/job..pdf");
    UI_Script::Push("dialog", "1100 press 1102");
    UI_Script::Push("dialog", "1100 press 1106");
    Merge();
    EXPECT_EQ(2u, UI_Docs::List().size());
    EXPECT_EQ("Input job.pdf", LayerNames(UI_Docs::GetActive()).at(0));
}

// Cancels twice, first in the merge dialog and then during the run. Both times the two inputs stay
// open, the previous tool returns and the temporary folder is empty.
TEST_F(DMRG_Merge, CancelledDialogOrRunLeavesNothingBehind) {
    Open(Copy("gs_b.pdf", "s.pdf"));
    Open(Copy("gs_a.pdf", "t.pdf"));
    UI_Script::Push("dialog", "1100 press 1107");
    Merge();
    ExpectNoMerge(2);

    // Ctrl-C during the run: the progress dialog's Cancel; the host's ticks
    // move with the clock of the operations, so the dialog's events are processed.
    struct Moving {
        // Each reading moves both clocks on by 100, and += yields the new value, so no two
        // readings are equal. With time standing still, the progress dialog would not process its
        // events and the cancel would go unseen.
        static int64_t Read() {
            WIN32_AdvanceTickCount(100);
            return DMRG_TestClock::Now() += 100;
        }
    };
    // The old source is kept and put back after the run, so that later tests do not inherit a
    // clock that moves whenever it is read.
    GNRC_Clock::Source previous = GNRC_Clock::SetSource(&Moving::Read);
    UI_Transcript::Clear();
    UI_Script::Push("dialog", "1100 press 1106");
    // Requested before the command starts, so it is already pending when the run begins. The merge
    // dialog still takes its own step, and the progress dialog (2000) is the one that gets
    // cancelled.
    UI_App::RequestCancel();
    Merge();
    GNRC_Clock::SetSource(previous);
    EXPECT_TRUE(Shown("dialog", "2000 press 2000"));
    EXPECT_EQ(0u, Texts("box").size()) << "a cancel shows no alert";
    ExpectNoMerge(2);
}

// The merge fails on a colour space whose tint transform is no function
// (pages turned otherwise, which it failed on too, are refused before it
// runs): the failure names the page, the file and the damage found there.
TEST_F(DMRG_Merge, AFailedMergeIsReportedAndLeavesNoTemporaryFile) {
    // The last entry of the Separation array should be the tint transform, a function; the integer
    // 5 stands there to make reading it fail.
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 360 240] /Resources << /ColorSpace << /C "
                             "[/Separation /Spot /DeviceCMYK 5] >> >> /Contents 4 0 R >>";
    const std::string made = Folder() + "/tint.pdf";
    {
        std::ofstream out(made, std::ios::binary);
        // The order of the strings matters: they become objects 1 to 4, which the references 2 0
        // R, 3 0 R and 4 0 R rely on. The inner block closes the stream, so the file is complete
        // before it is copied.
        out << HOST_MakePdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", page,
                             HOST_Stream("/C cs 1 sc 10 10 50 50 re f")});
    }
    Open(Copy("one_page.pdf", "s.pdf"));
    // The copy is named t.pdf, and that is the name the alert must give, not tint.pdf.
    Open(CopyFile(made, "t.pdf"));
    UI_Script::Push("dialog", "1100 press 1106");
    Merge();
    ASSERT_EQ(1u, Texts("box").size());
    EXPECT_EQ("Lumeran has encountered an unexpected error while processing your documents : page 1: damaged objects "
              "of 't.pdf' (colour space C: its tint transform cannot be read: A Function must be a Stream, "
              "Dictionary or Array, found: Integer): A Function must be a Stream, Dictionary or Array, found: "
              "Integer",
              Texts("box").front());
    ExpectNoMerge(2);
}

TEST_F(DMRG_Merge, AMultiPageJobWithOnePageChanged) {
    MergeCopies("pages_b.pdf", "b.pdf", "pages_a.pdf", "a.pdf");
    ASSERT_EQ(3u, UI_Docs::List().size());
    AVDoc merged = UI_Docs::GetActive();
    // The usual 12 layers less the two trap layers, one under Output and one under Discarded.
    EXPECT_EQ(10u, LayerNames(merged).size()) << "no trap layers without traps";
    DMRG_DocHolder holder(merged);
    ASSERT_EQ(5u, holder.GetDoc().GetPageCount());
    // The report of an unchanged page tells only common objects; page 3 tells unique ones.
    GLOB_Object note;
    ASSERT_TRUE(holder.GetDoc().GetPage(0).FindAnnotByName("Lumerant", note));
    std::string page1 = note.GetString("Contents", "");
    // The index is 2 because pages count from 0. The note object is reused, which is why the text
    // of page 1 was taken out of it before.
    ASSERT_TRUE(holder.GetDoc().GetPage(2).FindAnnotByName("Lumerant", note));
    std::string page3 = note.GetString("Contents", "");
    EXPECT_EQ(std::string::npos, page1.find("unique")) << page1;
    EXPECT_NE(std::string::npos, page1.find("common objects.")) << page1;
    EXPECT_NE(std::string::npos, page3.find("unique object")) << page3;
    EXPECT_NE(std::string::npos, page3.find("from 'b.pdf'")) << page3;
}

// Inputs named in other scripts: the report notes name them as the layers
// do, character for character (a narrow form made them "?job.pdf").
TEST_F(DMRG_Merge, TheReportNamesInputsInAnyScript) {
    // The names are UTF-8 bytes. The first literal is split because a hex escape takes in every
    // hex digit that follows, and the "b" of "b.pdf" would be read as one; the dot after \xA4 ends
    // its escape by itself.
    MergeCopies("pages_b.pdf", "\xCE\xA9" "b.pdf", "pages_a.pdf", "d\xC3\xA4.pdf");
    ASSERT_EQ(3u, UI_Docs::List().size());
    DMRG_DocHolder holder(UI_Docs::GetActive());
    GLOB_Object note;
    ASSERT_TRUE(holder.GetDoc().GetPage(2).FindAnnotByName("Lumerant", note));
    // The note's string is decoded to wide text before the search, so that the comparison is
    // between characters and not between encoded bytes.
    const std::wstring page3 = GLOB_TextString(note.GetString("Contents", "")).ToWide();
    EXPECT_NE(std::wstring::npos, page3.find(L"from '\u03A9b.pdf'")) << GLIB_OsText(page3);
    EXPECT_EQ(std::wstring::npos, page3.find(L"'?")) << GLIB_OsText(page3);
}

}  // namespace
