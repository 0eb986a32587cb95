// The compare command from the host's menu: the result document opened in
// the host with its layers, report annotations and PDF 1.5 header; the
// inputs the user holds open stay open while the files the command opened
// are closed; temporary files go when a run fails; the preferences file is
// written after every command, also a cancelled one.
#include "CPDF/CPDF_PDFL_Impl.h"
#include "DCMP_TestSupport.h"
#include "GLOB/GLOB_ObjectType.h"
#include "HOST/HOST_PDModel.h"
#include "UI/UI_App.h"
#include "UI/UI_Menus.h"
#include "WIN32/WIN32_Model.h"

namespace {

const char* const kCompareCommand = "VORN_Compare:VORN:DCMP_CompareToolMenu";

class DCMP_CommandTest : public DCMP_Fixture {
protected:
    void SetUp() override {
        DCMP_Fixture::SetUp();
        Start();
    }
    static void Compare() { ASSERT_EQ(UI_Menus::Execute(kCompareCommand), UI_Menus::Result::Done); }
    static std::string Header(const std::string& path) { return DCMP_ReadFile(path).substr(0, 8); }
    std::string PreferencesFile() const { return ConfigFolder() + "/ComparePrefs.pref"; }
    // A preferences file of one object, the root dictionary.
    void WritePreferences(const std::string& root) const {
        const std::string head = "%VornPrefs-1.0\n";
        const std::string object = "1 0 obj\n" + root + "\nendobj\n";
        char xref[64];
        std::snprintf(xref, sizeof xref, "0000000000 65535 f \n%010zu 00000 n \n", head.size());
        std::ofstream(PreferencesFile(), std::ios::binary)
            << head << object << "xref\n0 2\n" << xref << "trailer\n<< /Size 2 /Root 1 0 R >>\nstartxref\n"
            << head.size() + object.size() << "\n%%EOF\n";
    }
    // The layer names of a document, in the order the host lists them.
    static std::vector<std::string> LayerNames(AVDoc doc) {
        std::vector<std::string> names;
        for (const UI_Docs::Layer& layer : UI_Docs::GetLayers(doc)) names.push_back(layer.name);
        return names;
    }
};

TEST_F(DCMP_CommandTest, TwoOpenDocumentsGiveALayeredResultAndStayOpen) {
    AVDoc b = Open(DCMP_TestData("compare_b.pdf"));
    AVDoc a = Open(DCMP_TestData("compare_a.pdf"));
    // compare_a is the active document and the first entry of the lists:
    // by default it is the document compared to, the next one the document
    // compared.
    Answer("dialog=1100 press 1109");
    Answer("dialog=1100 press 1114");
    const ASUns32 changesOfA = HOST_PDModel::GetChangeCount(UI_Docs::GetPDDoc(a));
    Compare();
    EXPECT_EQ(Current()->OpenDocuments(), (std::vector<AVDoc>{a, b}));
    EXPECT_TRUE(Texts("box").empty());
    // The inputs stay open in the host; the result is a third document.
    std::vector<AVDoc> docs = UI_Docs::List();
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_NE(std::find(docs.begin(), docs.end(), a), docs.end());
    EXPECT_NE(std::find(docs.begin(), docs.end(), b), docs.end());
    // Still a live document, and left as it was.
    EXPECT_EQ(HOST_PDModel::GetChangeCount(UI_Docs::GetPDDoc(a)), changesOfA);
    AVDoc result = UI_Docs::GetActive();
    ASSERT_NE(result, a);
    ASSERT_NE(result, b);
    const std::string path = UI_Docs::GetPath(result);
    EXPECT_EQ(path.rfind(TempFolder() + "/", 0), 0u) << path;
    EXPECT_EQ(Header(path), "%PDF-1.5");
    EXPECT_EQ(LayerNames(result), (std::vector<std::string>{"Unique to compare_b.pdf", "Unique to compare_a.pdf",
                                                             "Common", "Object Differences"}));

    // The report annotation of the page.
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, UI_Docs::GetPDDoc(result));
    GLOB_Object annots = doc.GetPage(0).GetObject().Get("Annots");
    ASSERT_FALSE(annots.IsNullHandle());
    ASSERT_EQ(annots.GetType(), GLOB_TypeArray);
    bool found = false;
    for (int i = 0; i < annots.Length(); ++i) {
        GLOB_Object annot = annots.GetAt(i);
        if (annot.GetName("Subtype", "") != "Stamp") continue;
        found = true;
        EXPECT_EQ(annot.GetString("T", ""), "VORN Ostrevo");
        EXPECT_NE(annot.GetString("Contents", "").find("unique object(s) in 'compare_a.pdf'."), std::string::npos);
    }
    EXPECT_TRUE(found);
    // The result goes with its window.
    UI_Docs::Close(result);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(DCMP_CommandTest, FilesTheCommandOpenedAreClosedAgain) {
    const size_t before = HOST_PDModel::CountOpenDocs();
    Answer("file=" + DCMP_TestData("compare_a.pdf"));
    Answer("dialog=1100 press 1102");
    Answer("file=" + DCMP_TestData("compare_a_qpdf.pdf"));
    Answer("dialog=1100 press 1105");
    Answer("dialog=1100 press 1109");
    Answer("dialog=1100 press 1114");
    Compare();
    // Only the result is open: everything of the file and its qpdf rewrite is common.
    ASSERT_EQ(UI_Docs::List().size(), 1u);
    EXPECT_EQ(HOST_PDModel::CountOpenDocs(), before + 1);
    AVDoc result = UI_Docs::GetActive();
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, UI_Docs::GetPDDoc(result));
    GLOB_Object annots = doc.GetPage(0).GetObject().Get("Annots");
    ASSERT_FALSE(annots.IsNullHandle());
    EXPECT_NE(annots.GetAt(0).GetString("Contents", "").find("All objects are common."), std::string::npos);
}

TEST_F(DCMP_CommandTest, ACancelledDialogWritesThePreferencesAndRunsNothing) {
    Answer("dialog=1100 press 1115");
    Compare();
    EXPECT_EQ(UI_Docs::List().size(), 0u);
    EXPECT_TRUE(TempFiles().empty());
    const std::string text = DCMP_ReadFile(PreferencesFile());
    EXPECT_EQ(text.rfind("%VornPrefs-", 0), 0u);
    EXPECT_NE(text.find("/IgnoreTraps false"), std::string::npos) << text;
    EXPECT_NE(text.find("/GenerateInkDifferences true"), std::string::npos) << text;
    EXPECT_NE(text.find("/InkDifferenceColor [ 1 0 0 ]"), std::string::npos) << text;
}

TEST_F(DCMP_CommandTest, PreferencesGiveTheDialogItsOptions) {
    // Ignore traps, objects only and blue from the file; a colour that is
    // not three numbers from 0 to 1 gives red.
    struct Case {
        const char* color;
        const char* start;
    } cases[] = {{"[0 0 1]", "0,0,65535 of 65535"}, {"[0 0 2]", "65535,0,0 of 65535"},
                 {"[0 (x) 1]", "65535,0,0 of 65535"}, {"[1]", "65535,0,0 of 65535"}};
    for (const Case& c : cases) {
        TearDown();
        DCMP_Fixture::SetUp();
        WritePreferences("<< /VORN_Preferences << /VORN_Compare << /Compare << /IgnoreTraps true "
                         "/GenerateInkDifferences false /InkDifferenceColor " +
                         std::string(c.color) + " >> >> >> >>");
        Start();
        Answer("dialog=1100 press 1111");
        Answer("color=cancel");
        Answer("dialog=1100 press 1115");
        Compare();
        const std::vector<std::string> colors = Texts("color");
        ASSERT_EQ(colors.size(), 1u) << c.color;
        EXPECT_EQ(colors[0], c.start);
        const std::string text = DCMP_ReadFile(PreferencesFile());
        EXPECT_NE(text.find("/IgnoreTraps true"), std::string::npos) << text;
        EXPECT_NE(text.find("/GenerateInkDifferences false"), std::string::npos) << text;
    }
}

// A page whose content cannot be read is compared as far as it can be read
// (it ended the run with an error): its report says what could not be read,
// and closing the result leaves no temporary file.
TEST_F(DCMP_CommandTest, APageWhoseContentCannotBeReadIsComparedInPart) {
    const std::string broken = Folder() + "/broken_content.pdf";
    std::ofstream(broken) << "%PDF-1.4\n"
                             "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
                             "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
                             "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 300 200] /Resources << >> "
                             "/Contents 4 0 R >> endobj\n"
                             "4 0 obj << /Length 20 /Filter /FlateDecode >> stream\nnot deflated at all\nendstream endobj\n"
                             "trailer << /Root 1 0 R /Size 5 >>\n%%EOF\n";
    Answer("file=" + broken);
    Answer("dialog=1100 press 1102");
    Answer("file=" + DCMP_TestData("compare_a.pdf"));
    Answer("dialog=1100 press 1105");
    Answer("dialog=1100 press 1109");
    Answer("dialog=1100 press 1114");
    Compare();
    EXPECT_TRUE(Texts("box").empty());
    ASSERT_EQ(UI_Docs::List().size(), 1u);
    AVDoc result = UI_Docs::GetActive();
    CPDF_Doc doc;
    CPDF_PDFL_WrapPDDoc(doc, UI_Docs::GetPDDoc(result));
    GLOB_Object annots = doc.GetPage(0).GetObject().Get("Annots");
    ASSERT_FALSE(annots.IsNullHandle());
    const std::string report = annots.GetAt(0).GetString("Contents", "");
    EXPECT_NE(report.find("broken_content.pdf' holds damaged objects that were read as well as possible (content "
                          "stream (object 4 0): compressed (FlateDecode) data is damaged"),
              std::string::npos)
        << report;
    UI_Docs::Close(result);
    EXPECT_TRUE(TempFiles().empty());
}

// An operation in front of the compare that asks the host to cancel, as
// Ctrl-C does, and lets the host's time run on so that the progress dialog
// looks at its events.
class CancellingOp : public GNRC_OperationCore {
public:
    CancellingOp() : GNRC_OperationCore(L"Preparing...", L"Cancel", nullptr, 0.0) {}
    bool Run(void*) override {
        UI_App::RequestCancel();
        try {
            for (double f = 0.1; f < 1; f += 0.1) {
                WIN32_AdvanceTickCount(200);
                ReportProgress(f);
            }
        } catch (const GLIB_Exception& e) {
            if (e.GetCode() != GNRC_CancelCallback::kCancelRequestedCode) throw;
        }
        return false;
    }
};

class CancelledPlugin : public DCMP_Plugin {
public:
    ASInt32 RunOperations(const std::vector<GNRC_Operation>& operations) override {
        std::vector<GNRC_Operation> withCancel{GNRC_Operation(new CancellingOp)};
        withCancel.insert(withCancel.end(), operations.begin(), operations.end());
        return DCMP_Plugin::RunOperations(withCancel);
    }
};

TEST_F(DCMP_CommandTest, ACancelledRunLeavesNoResultAndNoTemporaryFile) {
    TearDown();
    DCMP_Fixture::SetUp();
    Maker() = [] { return std::make_unique<CancelledPlugin>(); };
    Start();
    Open(DCMP_TestData("compare_b.pdf"));
    Open(DCMP_TestData("compare_a.pdf"));
    Answer("dialog=1100 press 1109");
    Answer("dialog=1100 press 1114");
    Compare();
    EXPECT_TRUE(Shown("dialog", "2000 press 2000"));
    EXPECT_TRUE(Texts("box").empty()) << "a cancel is no error";
    EXPECT_EQ(UI_Docs::List().size(), 2u);
    EXPECT_TRUE(TempFiles().empty());
}

// An operation between the object and the ink comparison: it lets the
// host's time run on so that the progress dialog shows and looks at its
// events, then asks the host to cancel, as Ctrl-C does; the ink comparison
// sees the request at its first progress report.
class CancelBeforeInksOp : public GNRC_OperationCore {
public:
    CancelBeforeInksOp() : GNRC_OperationCore(L"Waiting...", L"Cancel", nullptr, 0.0) {}
    bool Run(void*) override {
        for (double f = 0.1; f < 1; f += 0.1) {
            WIN32_AdvanceTickCount(500);
            ReportProgress(f);
        }
        UI_App::RequestCancel();
        WIN32_AdvanceTickCount(500);
        return true;
    }
};

class CancelInInksPlugin : public DCMP_Plugin {
public:
    ASInt32 RunOperations(const std::vector<GNRC_Operation>& operations) override {
        std::vector<GNRC_Operation> list(operations.begin(), operations.end());
        if (list.size() == 2) list.insert(list.begin() + 1, GNRC_Operation(new CancelBeforeInksOp));
        return DCMP_Plugin::RunOperations(list);
    }
};

TEST_F(DCMP_CommandTest, ACancelledInkComparisonLeavesNothing) {
    TearDown();
    DCMP_Fixture::SetUp();
    Maker() = [] { return std::make_unique<CancelInInksPlugin>(); };
    Start();
    const std::size_t before = HOST_PDModel::CountOpenDocs();
    Open(DCMP_TestData("ink_b.pdf"));
    Open(DCMP_TestData("ink_a.pdf"));
    Answer("dialog=1100 press 1108");
    Answer("dialog=1100 press 1114");
    Compare();
    EXPECT_TRUE(Texts("box").empty()) << "a cancel is no error";
    EXPECT_EQ(UI_Docs::List().size(), 2u) << "no result is opened";
    EXPECT_EQ(HOST_PDModel::CountOpenDocs(), before + 2) << "the result and the separations are closed";
    EXPECT_TRUE(TempFiles().empty());
}

TEST_F(DCMP_CommandTest, ATemporaryFolderThatCannotBeUsedIsReported) {
    // A folder that cannot be made: its parent is a file.
    std::ofstream(Folder() + "/plain") << "a file";
    ::setenv("TMPDIR", (Folder() + "/plain/tmp").c_str(), 1);
    Open(DCMP_TestData("compare_b.pdf"));
    Open(DCMP_TestData("compare_a.pdf"));
    Answer("dialog=1100 press 1114");
    Compare();
    EXPECT_EQ(Texts("box"),
              std::vector<std::string>{"Ostrevo failed to create a temporary file to store the output document : "});
    EXPECT_EQ(UI_Docs::List().size(), 2u);
}

}  // namespace
