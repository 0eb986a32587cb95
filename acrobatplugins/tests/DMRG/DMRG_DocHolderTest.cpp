// The document holder and the layer set.
#include "DMRG/DMRG_DocHolder.h"
#include "DMRG/DMRG_LayerSet.h"
#include "DMRG_TestSupport.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "UI/UI_Docs.h"

namespace {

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
    static GFIL_FileSpec Spec(const std::string& path) { return GFIL_CopyFileSpec(std::wstring(path.begin(), path.end())); }
};

TEST_F(DMRG_Holder, HoldersOfOneFileShareItAndTheLastSavesAndClosesIt) {
    const std::string path = Copy("gs_a.pdf", "shared.pdf");
    const std::string before = DMRG_ReadFile(path);
    CPDF_Doc doc;
    {
        DMRG_DocHolder first(Spec(path), false, false);
        EXPECT_EQ("shared.pdf", first.GetName());
        EXPECT_EQ(path, first.GetPath());
        EXPECT_EQ(2u, first.GetDoc().GetPageCount());
        doc = first.GetDoc();
        {
            DMRG_DocHolder second = first;
            EXPECT_EQ(2u, second.GetShareCount());
            EXPECT_TRUE(second.GetDoc().IsSameDocument(first.GetDoc()));
        }
        EXPECT_TRUE(doc.IsOpen()) << "the other holder still holds it";
        EXPECT_EQ(before, DMRG_ReadFile(path));
    }
    EXPECT_FALSE(doc.IsOpen());
    const std::string after = DMRG_ReadFile(path);
    EXPECT_NE(before, after) << "saved";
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
        DMRG_DocHolder other;
        other = holder;
    }
    EXPECT_FALSE(doc.IsOpen());
    EXPECT_EQ(before, DMRG_ReadFile(path));
}

TEST_F(DMRG_Holder, AFileThatCannotBeOpenedThrowsUnlessTheHolderIsTolerant) {
    const std::string broken = Folder() + "/broken.pdf";
    std::ofstream(broken) << "this is not a PDF file";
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
        tolerant.Discard();
    }
    EXPECT_EQ("this is not a PDF file", DMRG_ReadFile(broken));
    {
        DMRG_DocHolder tolerant(Spec(broken), false, true);
        EXPECT_EQ("this is not a PDF file", DMRG_ReadFile(broken));
    }
    EXPECT_EQ(0u, DMRG_ReadFile(broken).rfind("%PDF-1.3", 0)) << "written when its last holder went";
    // A file that does not exist gives a new document for it, made when the
    // document is saved.
    const std::string missing = Folder() + "/new.pdf";
    {
        DMRG_DocHolder fresh(Spec(missing), false, false);
        EXPECT_EQ("new.pdf", fresh.GetName());
        EXPECT_EQ(0u, fresh.GetDoc().GetPageCount());
        EXPECT_FALSE(std::filesystem::exists(missing)) << "not made before the save";
    }
    EXPECT_TRUE(std::filesystem::exists(missing)) << "written when its last holder went";
    const std::string dropped = Folder() + "/dropped.pdf";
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
    EXPECT_EQ(2u, [&] {
        DMRG_DocHolder again(avDoc);
        return again.GetDoc().GetPageCount();
    }());
}

TEST(DMRG_LayerSetMasks, VisibleDrawTypesFollowTheLayersAndTheirFolders) {
    struct Case {
        const char* what;
        std::uint32_t bits;
        std::uint16_t mask;
    };
    auto bit = [](std::initializer_list<int> kinds) {
        std::uint32_t b = 0;
        for (int k : kinds) b |= 1u << k;
        return b;
    };
    const Case cases[] = {
        {"nothing on", 0, 0},
        {"only Input 1", bit({0}), 429},
        {"only Input 2", bit({1}), 462},
        {"both inputs", bit({0, 1}), 429 | 462},
        {"Output folder and output from input 2", bit({0, 2, 4}), 429 | 2},
        {"output from input 2 without its folder", bit({0, 4}), 429},
        {"the whole Output side", bit({2, 3, 4, 5, 6}), 0x0F},
        {"the whole Discarded side", bit({7, 8, 9, 10, 11}), 0x1E0},
        {"Discarded sub-layers without their folder", bit({8, 9, 10, 11}), 0},
        {"trap layers alone add nothing", bit({2, 6, 7, 11}), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.mask, DMRG_LayerSet::FromBits(c.bits).GetVisibleDrawTypes()) << c.what;
}

TEST(DMRG_LayerSetMasks, OnlyTwelveOrTenGroupsMakeALayerSet) {
    for (size_t count : {0u, 7u, 11u, 13u}) {
        std::string message;
        int code = 0;
        try {
            DMRG_LayerSet set(std::vector<PDOCG>(count, 0), 0);
        } catch (const DMRG_Exception& e) {
            code = e.GetCode();
            message = e.GetDeveloperMessageNarrow();
        }
        EXPECT_EQ(1560002, code);
        EXPECT_EQ("Document has " + std::to_string(count) + " layers, expected 12 or 10.", message);
    }
    EXPECT_EQ(0u, DMRG_LayerSetOfDoc(0).GetBits()) << "no document: no layer on";
}

}  // namespace
