// The temporary result a command hands to the host: taken by the host when
// it opens (needing a save, the file going with the document), removed when
// it cannot be opened or is never handed over.
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

#include <filesystem>
#include <fstream>

#include "GFIL/GFIL_FileSystemPosix.h"
#include "HOST/HOST_PDModel.h"
#include "UI/UI_Docs.h"
#include "XCHG/XCHG_TemporaryResult.h"
#include "XCHG/XCHG_TestSupport.h"

namespace {

class XCHG_TemporaryResultTest : public XCHG_Fixture {
protected:
    void SetUp() override {
        XCHG_Fixture::SetUp();
        Start(m_plugin);
    }
    // Writes a PDF with a single blank page of 100 by 100 units and an empty content stream, and
    // returns its path. The page is made an indirect object of q before being added, and false
    // appends it at the end.
    std::string OnePage(const std::string& name) {
        const std::string path = Folder() + "/" + name;
        QPDF q;
        q.emptyPDF();
        QPDFObjectHandle page = QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
        page.replaceKey("/Contents", q.newStream(std::string()));
        q.addPage(q.makeIndirectObject(page), false);
        QPDFWriter w(q, path.c_str());
        w.write();
        return path;
    }
    XCHG_TestPlugin m_plugin;
};

TEST_F(XCHG_TemporaryResultTest, TheHostTakesAnOpenedResult) {
    const std::string path = OnePage("result.tmp");
    {
        XCHG_TemporaryResult result(GFIL_CreateFileSpec(path));
        ASSERT_TRUE(result.OpenInHost());
        // After a successful hand-over the result holds no file, so its destructor has nothing to
        // remove at the end of the scope.
        EXPECT_TRUE(result.GetFile().IsNull());
    }
    EXPECT_TRUE(std::filesystem::exists(path)) << "the host's file now";
    AVDoc doc = UI_Docs::GetActive();
    ASSERT_NE(doc, 0u);
    EXPECT_EQ(UI_Docs::GetPath(doc), path);
    // The flag marks the document as unsaved, since its only copy is a file that closing deletes.
    EXPECT_TRUE(HOST_PDModel::PDDocGetFlags(UI_Docs::GetPDDoc(doc)) & PDDocNeedsSave);
    UI_Docs::Close(doc);
    EXPECT_FALSE(std::filesystem::exists(path)) << "the file goes with the document";
}

TEST_F(XCHG_TemporaryResultTest, AResultNotHandedOverOrNotOpenedIsRemoved) {
    // This result is destroyed without OpenInHost being called, so the destructor still owns the
    // file and removes it.
    const std::string kept = OnePage("kept.tmp");
    { XCHG_TemporaryResult result(GFIL_CreateFileSpec(kept)); }
    EXPECT_FALSE(std::filesystem::exists(kept));

    const std::string broken = Folder() + "/broken.tmp";
    // The stream closes at the end of the statement, so the text is on disk before the host tries
    // to open it.
    std::ofstream(broken) << "not a PDF\n";
    {
        XCHG_TemporaryResult result(GFIL_CreateFileSpec(broken));
        EXPECT_FALSE(result.OpenInHost());
        // A failed opening must leave no document behind in the host.
        EXPECT_TRUE(UI_Docs::List().empty());
    }
    EXPECT_FALSE(std::filesystem::exists(broken));
}

}  // namespace
