// Files made with the modes wanted: a new file gets what the process's mask
// leaves of read and write for everyone, a file written over keeps its own,
// and the mask is never changed on the way (its calls are counted).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_NewFile.h"
#include "HOST/HOST_PDModel.h"
#include "HOST_MaskCalls.h"
#include "HOST_TestFiles.h"

namespace {

mode_t ModeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

void SaveWhole(PDDoc doc, const std::string& path) {
    PDDocSaveParamsRec rec{};
    rec.size = sizeof rec;
    rec.saveFlags = PDSaveFull | PDSaveCollectGarbage;
    ASPathName p = HOST_FileTables::NewPath(path);
    rec.newPath = p;
    HOST_PDModel::PDDocSaveWithParams(doc, &rec);
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
}

TEST(HOST_NewFile, SavesMakeFilesWithTheModesWantedWithoutChangingTheMask) {
    HOST_TestFolder folder;
    HOST_MakePDF(folder.File("source.pdf"), 2);
    const mode_t before = HOST_SetMask(027);
    HOST_MaskCalls() = 0;
    EXPECT_EQ(0640u, HOST_NewFile::DefaultMode());

    ASPathName source = HOST_FileTables::NewPath(folder.File("source.pdf"));
    PDDoc doc = HOST_PDModel::PDDocOpenEx(source, 0, nullptr, nullptr, 0);
    HOST_AcroSupport::ASFileSysReleasePath(0, source);
    SaveWhole(doc, folder.File("new.pdf"));
    HOST_WriteBytes(folder.File("kept.pdf"), "%PDF-1.4 old\n");
    ::chmod(folder.File("kept.pdf").c_str(), 0604);
    SaveWhole(doc, folder.File("kept.pdf"));
    HOST_PDModel::PDDocClose(doc);
    // A bare Cos document (preferences) saved into a new file it opened.
    CosDoc bare = HOST_Cos::CosDocCreate(0);
    ASPathName path = HOST_FileTables::NewPath(folder.File("new.pref"));
    ASFile file = 0;
    ASSERT_EQ(0, HOST_AcroSupport::ASFileSysOpenFile(0, path, 7, &file));
    const mode_t opened = ModeOf(folder.File("new.pref"));
    CosDocSaveParamsRec params{sizeof(CosDocSaveParamsRec), "%VornPrefs-1.0"};
    HOST_Cos::CosDocSaveToFile(bare, file, 11, &params);
    HOST_AcroSupport::ASFileClose(file);
    HOST_AcroSupport::ASFileSysReleasePath(0, path);
    HOST_Cos::CosDocClose(bare);
    std::string made = folder.File("made.XXXXXX");
    const int fd = HOST_NewFile::CreateUnique(made, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::string again = made;
    EXPECT_LT(HOST_NewFile::CreateUnique(again, 0666), 0) << "without the letters to replace nothing is made";

    const int calls = HOST_MaskCalls();
    HOST_SetMask(before);
    EXPECT_EQ(0, calls);
    EXPECT_EQ(0640u, ModeOf(folder.File("new.pdf")));
    EXPECT_EQ(0604u, ModeOf(folder.File("kept.pdf"))) << "a file written over keeps its mode";
    EXPECT_EQ(opened, ModeOf(folder.File("new.pref")));
    EXPECT_EQ(0640u, ModeOf(made));
    EXPECT_NE(folder.File("made.XXXXXX"), made);
}

}  // namespace
