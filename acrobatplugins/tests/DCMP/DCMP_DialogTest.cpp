// The compare dialog, driven from the host's script: the lists of open
// documents and what they select, the checks of the Compare button (same
// file, files that do not open, page counts), browsed files, the colour
// swatch and picker, the display names of two files of one name, and the
// options kept in the preferences.
#include <sys/stat.h>
#include <utime.h>

#include "ADMC/ADMC_Suites.h"
#include "DCMP/DCMP_CompareDialog.h"
#include "DCMP_TestSupport.h"
#include "GLOB/GLOB_ObjectType.h"
#include "UI/UI_Menus.h"

namespace {

// What the dialog shows after its initialisation and after each step.
struct DialogState {
    std::vector<std::string> entriesA, entriesB;
    // Index 0 is the browse entry, which reads "<Click Browse>" until a file is chosen and then
    // shows that file's path; open documents follow from index 1. The -1 stands only until Probe
    // has filled the state.
    ASInt32 selectedA = -1, selectedB = -1;
    bool compareEnabled = false;
};

// The dialog under test, with a snapshot of its items after Initialize and after each
// notification. states[0] is therefore the dialog as it first appears, and states[n] the dialog
// after the n-th scripted step, which is how the tests index them.
class ProbeDialog : public DCMP_CompareDialog {
public:
    using DCMP_CompareDialog::DCMP_CompareDialog;
    ADMErr Initialize() override {
        ADMErr result = DCMP_CompareDialog::Initialize();
        Probe();
        return result;
    }
    void Notify(ADMNotifierRef notifier) override {
        DCMP_CompareDialog::Notify(notifier);
        // Probe reads the items through the dialog, so it is skipped when handling the
        // notification has left none.
        if (GetDialogRef()) Probe();
    }
    std::vector<DialogState> states;
    // The last colour read from the swatch, kept outside the states so that a test can check it
    // once Run has returned.
    ADMRGBColor swatch{0, 0, 0};

private:
    std::vector<std::string> Entries(ASInt32 id) const {
        std::vector<std::string> out;
        ADMListRef list = sADMItem->GetList(GetItem(id));
        for (ASInt32 i = 0; i < sADMList->NumberOfEntries(list); ++i) {
            // Cleared for each entry, so no text of the entry before can show through. A browsed
            // path must fit in the 300 bytes with its terminator for the comparisons with the full
            // path to hold.
            char text[300] = {0};
            sADMEntry->GetText(sADMList->IndexEntry(list, i), text, sizeof text);
            out.push_back(text);
        }
        return out;
    }
    void Probe() {
        DialogState s;
        s.entriesA = Entries(kListA);
        s.entriesB = Entries(kListB);
        s.selectedA = GetSelectedIndex(kListA);
        s.selectedB = GetSelectedIndex(kListB);
        s.compareEnabled = sADMItem->IsEnabled(GetItem(kCompare)) != 0;
        states.push_back(s);
        // Without a swatch the colour read last stays.
        if (GetSwatch()) swatch = GetSwatch()->GetColor();
    }
};

class DCMP_DialogTest : public DCMP_Fixture {
protected:
    void SetUp() override {
        DCMP_Fixture::SetUp();
        Start();
    }
    // Runs a probing dialog over the documents open in the host.
    int RunDialog(ProbeDialog& dialog) {
        std::vector<AVDoc> docs = UI_Docs::List();
        // The active document is moved to the front, erased first so that it is not listed twice.
        // With compare_b.pdf opened before compare_a.pdf, the lists read "<Click Browse>",
        // compare_a.pdf, compare_b.pdf.
        if (AVDoc active = UI_Docs::GetActive()) {
            docs.erase(std::remove(docs.begin(), docs.end(), active), docs.end());
            docs.insert(docs.begin(), active);
        }
        // Gives 0 when Compare was accepted and 1 when the dialog was cancelled. The names, page
        // pairs and settings are checked only after a 0.
        return dialog.Run(docs, m_a, m_b, m_nameA, m_nameB, m_pairs, m_settings, m_ink);
    }
    void CloseInputs(const ProbeDialog& dialog) {
        // Only documents the dialog opened itself are closed here; those the user has open belong
        // to the host. IsOpen keeps a document that is already closed from being closed twice.
        if (dialog.OpenedDocumentA() && m_a.IsOpen()) m_a.Close();
        if (dialog.OpenedDocumentB() && m_b.IsOpen()) m_b.Close();
    }
    // A copy of a test file in a folder of the test.
    std::string Copy(const std::string& name, const std::string& folder, const std::string& as = "") {
        std::filesystem::create_directories(Folder() + "/" + folder);
        // With another name given, two different test files can share one file name in two
        // folders.
        std::string path = Folder() + "/" + folder + "/" + (as.empty() ? name : as);
        std::filesystem::copy_file(DCMP_TestData(name), path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    static std::vector<std::string> Boxes() { return Texts("box"); }

    // What Run fills in. The tests that loop over cases pass the same members to every run, so a
    // later run starts from what the earlier one left.
    CPDF_Doc m_a, m_b;
    std::string m_nameA, m_nameB;
    std::vector<MNTF_PagePair> m_pairs;
    MNTF_CompareSettings m_settings;
    MNTF_InkDiffSettings m_ink;
};

TEST_F(DCMP_DialogTest, ListsOfOpenDocumentsAndWhatTheySelect) {
    struct Case {
        int open;
        ASInt32 selectedA, selectedB;
        bool compare;
    } cases[] = {{0, 0, 0, false}, {1, 0, 1, false}, {2, 2, 1, true}};
    // The active document goes to list B and the next one to list A: with one open, A stays on the
    // browse entry (0) and B takes 1; with two, A takes 2 and B takes 1. Compare is enabled only
    // when both lists name a document.
    for (const Case& c : cases) {
        UI_Docs::CloseAll();
        if (c.open >= 2) Open(DCMP_TestData("compare_b.pdf"));
        if (c.open >= 1) Open(DCMP_TestData("compare_a.pdf"));
        ProbeDialog dialog(&Current()->Preferences());
        Answer("dialog=1100 press 1115");
        EXPECT_EQ(RunDialog(dialog), 1) << c.open;
        ASSERT_FALSE(dialog.states.empty());
        // The first state precedes the cancelling press, so it shows the defaults alone.
        const DialogState& s = dialog.states.front();
        std::vector<std::string> expected{"<Click Browse>"};
        if (c.open >= 1) expected.push_back("compare_a.pdf");
        if (c.open >= 2) expected.push_back("compare_b.pdf");
        EXPECT_EQ(s.entriesA, expected) << c.open;
        EXPECT_EQ(s.entriesB, expected) << c.open;
        EXPECT_EQ(s.selectedA, c.selectedA) << c.open;
        EXPECT_EQ(s.selectedB, c.selectedB) << c.open;
        EXPECT_EQ(s.compareEnabled, c.compare) << c.open;
    }
}

TEST_F(DCMP_DialogTest, TheSameDocumentTwiceDisablesCompareUntilAListChanges) {
    Open(DCMP_TestData("compare_b.pdf"));
    Open(DCMP_TestData("compare_a.pdf"));
    ProbeDialog dialog(&Current()->Preferences());
    // Entry 1 is compare_a.pdf, which list B already has, so the first Compare is refused. Entry 2
    // is compare_b.pdf, and the second Compare is accepted. With the initial state that makes five
    // states: [2] follows the refusal and [3] the new selection.
    Answer("dialog=1100 select 1101=1");
    Answer("dialog=1100 press 1114");
    Answer("dialog=1100 select 1101=2");
    Answer("dialog=1100 press 1114");
    ASSERT_EQ(RunDialog(dialog), 0);
    ASSERT_EQ(dialog.states.size(), 5u);
    EXPECT_FALSE(dialog.states[2].compareEnabled);
    EXPECT_TRUE(dialog.states[3].compareEnabled);
    EXPECT_EQ(Boxes(), std::vector<std::string>{
                           "You have selected a file to be compared against itself, please select two unique files."});
    // Documents the host holds open are handed over as they are.
    EXPECT_FALSE(dialog.OpenedDocumentA());
    EXPECT_FALSE(dialog.OpenedDocumentB());
    EXPECT_EQ(m_nameA, "compare_b.pdf");
    EXPECT_EQ(m_nameB, "compare_a.pdf");
    EXPECT_EQ(m_pairs, (std::vector<MNTF_PagePair>{{0, 0}}));
}

TEST_F(DCMP_DialogTest, BrowsedFilesAreOpenedByTheDialogAndClosedWhenACheckFails) {
    const std::string a = Copy("compare_a.pdf", "one"), b = Copy("compare_b.pdf", "two");
    std::ofstream(Folder() + "/two/broken.pdf") << "%PDF-1.4\nnot a PDF at all\n";
    ProbeDialog dialog(&Current()->Preferences());
    // All answers are queued before the dialog runs. Each path belongs to the browse press queued
    // after it, 1102 for list A and 1105 for list B.
    Answer("file=" + a);
    Answer("dialog=1100 press 1102");
    Answer("file=" + Folder() + "/two/broken.pdf");
    Answer("dialog=1100 press 1105");
    Answer("dialog=1100 press 1114");
    Answer("file=" + b);
    Answer("dialog=1100 press 1105");
    Answer("dialog=1100 press 1114");
    ASSERT_EQ(RunDialog(dialog), 0);
    EXPECT_EQ(dialog.states[1].entriesA.front(), a);
    EXPECT_EQ(dialog.states[1].selectedA, 0);
    EXPECT_FALSE(dialog.states[1].compareEnabled);
    // Both lists now name a file, and that is enough to enable the button, although broken.pdf
    // cannot be opened. The failure shows as a message box.
    EXPECT_TRUE(dialog.states[2].compareEnabled);
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Ostrevo encountered an error while opening the file : " + Folder() +
                                                "/two/broken.pdf"});
    EXPECT_TRUE(dialog.OpenedDocumentA());
    EXPECT_TRUE(dialog.OpenedDocumentB());
    EXPECT_EQ(m_nameA, a);  // a browsed file is named by its path
    EXPECT_EQ(m_nameB, b);
    CloseInputs(dialog);
}

TEST_F(DCMP_DialogTest, ChecksOfTheInputsAndTheirMessages) {
    struct Case {
        const char* a;
        const char* b;
        const char* box;
        const char* reason;  // null: the box says exactly the text, else the text and then the reason
    } cases[] = {
        {"compare_a.pdf", "two_pages.pdf", "The selected input documents do not have the same number of pages.",
         nullptr},
        {"two_pages.pdf", "separated.pdf",
         "Ostrevo could not successfully match the separated pages in the selected input documents.", nullptr},
        // Page trees whose pages cannot be counted: which file, and what was found wrong.
        {"count_minus_one.pdf", "one_page.pdf",
         "Ostrevo has encountered an unexpected error while processing your documents: ",
         "count_minus_one.pdf: Document has invalid page count: -1"},
        {"one_page.pdf", "kids_loop.pdf",
         "Ostrevo has encountered an unexpected error while processing your documents: ", "kids_loop.pdf: "},
    };
    for (const Case& c : cases) {
        // Boxes reads the transcript, so it is emptied to leave only the box of this case.
        UI_Transcript::Clear();
        ProbeDialog dialog(&Current()->Preferences());
        Answer("file=" + DCMP_TestData(c.a));
        Answer("dialog=1100 press 1102");
        Answer("file=" + DCMP_TestData(c.b));
        Answer("dialog=1100 press 1105");
        Answer("dialog=1100 press 1114");
        // A failed check leaves the dialog open, so it has to be cancelled to end the run; hence
        // the 1 expected from RunDialog.
        Answer("dialog=1100 press 1115");
        EXPECT_EQ(RunDialog(dialog), 1) << c.b;
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u) << c.a << " " << c.b;
        if (!c.reason) {
            EXPECT_EQ(boxes[0], c.box) << c.b;
        } else {
            EXPECT_EQ(boxes[0].rfind(c.box, 0), 0u) << boxes[0];
            EXPECT_NE(boxes[0].find(c.reason), std::string::npos) << boxes[0];
        }
    }
}

TEST_F(DCMP_DialogTest, TwoFilesOfOneNameGetTheirTimes) {
    const std::string a = Copy("compare_a.pdf", "old", "proof.pdf"), b = Copy("compare_b.pdf", "new", "proof.pdf");
    struct utimbuf times {};
    times.actime = times.modtime = 1700000000;  // 2023-11-14 22:13:20 UTC
    ASSERT_EQ(::utime(a.c_str(), &times), 0);
    Open(b);
    Open(a);
    ProbeDialog dialog(&Current()->Preferences());
    Answer("dialog=1100 press 1114");
    ASSERT_EQ(RunDialog(dialog), 0);
    // The old file was opened last, so it is the active document and becomes B. The prefix stops
    // at "2023-11-1" because 22:13 UTC on the 14th is already the 15th in time zones further east.
    EXPECT_EQ(m_nameB.rfind("proof.pdf(2023-11-1", 0), 0u) << m_nameB;
    EXPECT_EQ(m_nameA.rfind("proof.pdf(", 0), 0u) << m_nameA;
    EXPECT_NE(m_nameA, m_nameB);
    EXPECT_EQ(m_nameA.back(), ')');
}

TEST_F(DCMP_DialogTest, OptionsAndTheColourPicker) {
    Open(DCMP_TestData("compare_b.pdf"));
    Open(DCMP_TestData("compare_a.pdf"));
    ProbeDialog dialog(&Current()->Preferences());
    Answer("dialog=1100 press 1107");   // ignore traps
    Answer("dialog=1100 press 1109");   // objects only
    Answer("color=0,128,255");
    Answer("dialog=1100 press 1111");
    Answer("color=cancel");
    Answer("dialog=1100 press 1111");   // a cancelled picker leaves the colour
    Answer("dialog=1100 press 1114");
    ASSERT_EQ(RunDialog(dialog), 0);
    EXPECT_TRUE(m_settings.GetIgnoreTraps());
    EXPECT_TRUE(m_ink.GetIgnoreTraps());
    EXPECT_TRUE(m_settings.GetObjectsOnly());
    EXPECT_EQ(dialog.swatch.red, 0);
    // The answer is given in steps of 0 to 255 and the swatch holds 0 to 65535, a factor of 257:
    // 128 gives 32896 and 255 gives 65535. As a fraction 32896 / 65535 is again 128 / 255, which
    // the settings are checked against.
    EXPECT_EQ(dialog.swatch.green, 128 * 257);
    EXPECT_EQ(dialog.swatch.blue, 65535);
    EXPECT_NEAR(m_settings.GetHighlightColor().GetComponent(1), 128.0 / 255, 1e-9);
    EXPECT_NEAR(m_ink.GetHighlightColor().GetComponent(2), 1.0, 1e-9);
    const std::vector<std::string> colors = Texts("color");
    ASSERT_EQ(colors.size(), 2u);
    EXPECT_EQ(colors[0], "65535,0,0 of 65535");  // the picker starts at the current colour
    // The second picker opens with the colour chosen in the first; its cancel then leaves the
    // swatch and both settings at that colour.
    EXPECT_EQ(colors[1], "0,32896,65535 of 65535");
}

TEST(DCMP_ChosenPathTest, FixUps) {
    struct Case {
        const char* chosen;
        const char* path;
    } cases[] = {
        {"/data/proof.pdf", "/data/proof.pdf"},
        {"/data/proof..pdf", "/data/proof.pdf"},
        {"/data/proof..pdf.bak", "/data/proof..pdf.bak"},  // holds "..pdf" without ending in it: kept
        {"/data/a..pdf/proof", "/data/a..pdf/proof"},
        {"/data/proof", "/data/proof.pdf"},
        {"/data/PROOF.PDF", "/data/PROOF.PDF"},
        {"/data/proof..PDF", "/data/proof..PDF"},
    };
    // A path ending in "..pdf" loses one dot, and one without an extension gains ".pdf". The
    // double dot is matched by case, so "..PDF" stays, and a "..pdf" in a folder name leaves the
    // whole path as it is.
    for (const Case& c : cases) EXPECT_EQ(DCMP_FixChosenPath(c.chosen), c.path) << c.chosen;
}

}  // namespace
