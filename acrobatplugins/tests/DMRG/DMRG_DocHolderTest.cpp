// The document holder.
#include "DMRG/DMRG_DocHolder.h"
#include "DMRG_TestSupport.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "UI/UI_Docs.h"

namespace {

// Every test works on copies in its own folder, because a writable holder rewrites its file when
// its last share goes. SetUp() starts the plug-in after the base fixture is ready.
class DMRG_Holder : public DMRG_Fixture {
protected:
    void SetUp() override {
        DMRG_Fixture::SetUp();
        Start();
    }
    // A copy of a fixture in the test's folder.
    std::string Copy(const std::string& fixture, const std::string& name) {
        std::string path = Folder() + "/" + name;
        std::filesystem::copy_file(DMRG_TestData(fixture), path, std::filesystem::copy_options::overwrite_existing);
        return path;
    }
    // Widens the path one char at a time without decoding it, so the paths of these tests must be
    // plain ASCII.
    static GFIL_FileSpec Spec(const std::string& path) { return GFIL_CopyFileSpec(std::wstring(path.begin(), path.end())); }
};

TEST_F(DMRG_Holder, HoldersOfOneFileShareItAndTheLastSavesAndClosesIt) {
    const std::string path = Copy("gs_a.pdf", "shared.pdf");
    const std::string before = DMRG_ReadFile(path);
    // Declared outside the block so that this handle outlives the holders and can be asked
    // afterwards whether the document was closed.
    CPDF_Doc doc;
    {
        DMRG_DocHolder first(Spec(path), false, false);
        EXPECT_EQ("shared.pdf", first.GetName());
        EXPECT_EQ(path, first.GetPath());
        EXPECT_EQ(2u, first.GetDoc().GetPageCount());
        doc = first.GetDoc();
        {
            // The copy joins the first holder's share instead of opening the file again. Its end
            // takes the count from 2 back to 1, which must neither close nor save the document.
            DMRG_DocHolder second = first;
            EXPECT_EQ(2u, second.GetShareCount());
            EXPECT_TRUE(second.GetDoc().IsSameDocument(first.GetDoc()));
        }
        EXPECT_TRUE(doc.IsOpen()) << "the other holder still holds it";
        EXPECT_EQ(before, DMRG_ReadFile(path));
    }
    EXPECT_FALSE(doc.IsOpen());
    const std::string after = DMRG_ReadFile(path);
    // Nothing was edited, so the changed bytes come from the save at release alone.
    EXPECT_NE(before, after) << "saved";
    // With a start position of 0, rfind() can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(0u, after.rfind("%PDF-1.", 0));
}

TEST_F(DMRG_Holder, AReadOnlyHolderNeverSaves) {
    const std::string path = Copy("gs_a.pdf", "input.pdf");
    const std::string before = DMRG_ReadFile(path);
    CPDF_Doc doc;
    {
        DMRG_DocHolder holder(Spec(path), true, false);
        EXPECT_TRUE(holder.IsReadOnly());
        doc = holder.GetDoc();
        // An empty holder that gains its share by assignment. Both holders go at the closing
        // brace, and neither may write the file.
        DMRG_DocHolder other;
        other = holder;
    }
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(before, DMRG_ReadFile(path));
}

TEST_F(DMRG_Holder, AFileThatCannotBeOpenedThrowsUnlessTheHolderIsTolerant) {
    const std::string broken = Folder() + "/broken.pdf";
    std::ofstream(broken) << "this is not a PDF file";
    // Stays 0 when nothing is thrown, so the check after the try block fails in that case too.
    int code = 0;
    try {
        DMRG_DocHolder holder(Spec(broken), true, false);
    } catch (const GLIB_Exception& e) {
        code = e.GetCode();
    }
    EXPECT_NE(0, code);
    // The file is replaced only when the new document is saved: a discarded
    // one leaves it as it was.
    {
        DMRG_DocHolder tolerant(Spec(broken), false, true);
        EXPECT_EQ(0u, tolerant.GetDoc().GetPageCount()) << "a new document for the file";
        EXPECT_EQ("this is not a PDF file", DMRG_ReadFile(broken));
        // Must come before the closing brace, as the release there would otherwise save the empty
        // document over the file.
        tolerant.Discard();
    }
    EXPECT_EQ("this is not a PDF file", DMRG_ReadFile(broken));
    {
        // The same holder without Discard(): the old text survives until the brace, then the save
        // replaces it.
        DMRG_DocHolder tolerant(Spec(broken), false, true);
        EXPECT_EQ("this is not a PDF file", DMRG_ReadFile(broken));
    }
    EXPECT_EQ(0u, DMRG_ReadFile(broken).rfind("%PDF-1.3", 0)) << "written when its last holder went";
    // A file that does not exist gives a new document for it, made when the
    // document is saved.
    const std::string missing = Folder() + "/new.pdf";
    {
        // The last argument is false here: a missing file needs no tolerance, unlike one that
        // exists but cannot be read.
        DMRG_DocHolder fresh(Spec(missing), false, false);
        EXPECT_EQ("new.pdf", fresh.GetName());
        EXPECT_EQ(0u, fresh.GetDoc().GetPageCount());
        EXPECT_FALSE(std::filesystem::exists(missing)) << "not made before the save";
    }
    EXPECT_TRUE(std::filesystem::exists(missing)) << "written when its last holder went";
    const std::string dropped = Folder() + "/dropped.pdf";
    // The temporary holder is destroyed at the end of this statement, so its release is over
    // before the next line looks for the file.
    DMRG_DocHolder(Spec(dropped), false, false).Discard();
    EXPECT_FALSE(std::filesystem::exists(dropped)) << "a discarded new document leaves no file";
}

TEST_F(DMRG_Holder, AHostDocumentIsNeitherSavedNorClosed) {
    const std::string path = Copy("gs_a.pdf", "front.pdf");
    std::string error;
    ASSERT_TRUE(UI_Docs::Open(path, "", error)) << error;
    AVDoc avDoc = UI_Docs::GetActive();
    {
        DMRG_DocHolder holder(avDoc);
        EXPECT_EQ("front.pdf", holder.GetName());
        EXPECT_EQ(path, holder.GetPath());
        EXPECT_EQ(std::wstring(path.begin(), path.end()), GFIL_GetPath(holder.GetFileSpec()));
        EXPECT_EQ(2u, holder.GetDoc().GetPageCount());
        holder.RefreshPages();
    }
    EXPECT_EQ(avDoc, UI_Docs::GetActive());
    // A second holder, made after the first is gone, still reads 2 pages, so the first release
    // left the host's document open.
    EXPECT_EQ(2u, [&] {
        DMRG_DocHolder again(avDoc);
        return again.GetDoc().GetPageCount();
    }());
}

}  // namespace
