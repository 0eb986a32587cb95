// Saves whose writes fail part way: a forked child saves under a file size
// limit far below the document's size, so the temporary file's buffered
// writes fail (as on a full disk). The save must report the failure, remove
// its temporary file and leave the target as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "HOST/HOST_AcroSupport.h"
#include "HOST/HOST_Core.h"
#include "HOST/HOST_Cos.h"
#include "HOST/HOST_Errors.h"
#include "HOST/HOST_Exception.h"
#include "HOST/HOST_FileTables.h"
#include "HOST/HOST_PDModel.h"
#include "HOST_TestFiles.h"

namespace {

// What the child's save did.
enum Outcome { kSaved = 10, kWriteFailed = 11, kOtherError = 12, kCrashed = 13 };

// Runs save in a child process whose files cannot grow beyond 1000 bytes.
// A save must raise wantSystem/wantNumber.
Outcome SaveUnderSmallFileLimit(const std::function<void()>& save, int wantSystem, int wantNumber) {
    pid_t pid = ::fork();
    if (pid < 0) return kCrashed;
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small {};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 1000;
        ::setrlimit(RLIMIT_FSIZE, &small);
        int outcome = kSaved;
        try {
            save();
        } catch (const HOST_Exception& e) {
            bool expected =
                HOST_Errors::System(e.GetCode()) == wantSystem && HOST_Errors::Number(e.GetCode()) == wantNumber;
            outcome = expected ? kWriteFailed : kOtherError;
        } catch (...) {
            outcome = kOtherError;
        }
        ::_exit(outcome);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return kCrashed;
    return static_cast<Outcome>(WEXITSTATUS(status));
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void SavePDF(PDDoc doc, const std::string& path, bool full) {
    PDDocSaveParamsRec rec{};
    rec.size = sizeof rec;
    rec.saveFlags = full ? (PDSaveFull | PDSaveCollectGarbage) : PDSaveIncremental;
    ASPathName p = path.empty() ? 0 : HOST_FileTables::NewPath(path);
    rec.newPath = p;
    try {
        HOST_PDModel::PDDocSaveWithParams(doc, &rec);
    } catch (...) {
        if (p) HOST_AcroSupport::ASFileSysReleasePath(0, p);
        throw;
    }
    if (p) HOST_AcroSupport::ASFileSysReleasePath(0, p);
}

PDDoc OpenPDF(const std::string& path) {
    ASPathName p = HOST_FileTables::NewPath(path);
    PDDoc doc = HOST_PDModel::PDDocOpenEx(p, 0, nullptr, nullptr, 0);
    HOST_AcroSupport::ASFileSysReleasePath(0, p);
    return doc;
}

TEST(HOST_SaveFailure, EveryWriterReportsAFailedWriteAndKeepsTheTarget) {
    const std::string kOld = "%PDF-1.4 the user's own file\n";
    struct Case {
        const char* name;
        bool pdf;          // a PDF document (else a bare Cos document)
        bool incremental;  // an update appended to the document's own file
        bool fresh;        // the target does not exist yet
    };
    const Case cases[] = {
        {"full PDF save over a file", true, false, false},
        {"full PDF save to a new file", true, false, true},
        {"incremental PDF save", true, true, false},
        {"bare Cos save over a file", false, false, false},
        {"bare Cos save to a new file", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HOST_TestFolder folder;
        std::string source = folder.File("source.pdf");
        HOST_MakePDF(source, 40);
        std::string target = c.incremental ? source : folder.File("target.pdf");
        if (!c.incremental && !c.fresh) HOST_WriteBytes(target, kOld);
        // A bare Cos document is saved into an open file: opening it makes
        // the new file (empty), which must stay empty.
        ASPathName path = HOST_FileTables::NewPath(target);
        ASFile file = 0;
        if (!c.pdf) {
            ASSERT_EQ(HOST_AcroSupport::ASFileSysOpenFile(0, path, 7, &file), 0);
        }
        bool exists = std::filesystem::exists(target);
        std::string before = exists ? HOST_ReadBytes(target) : std::string();
        std::vector<std::string> filesBefore = FilesIn(folder.Path());

        Outcome outcome;
        if (c.pdf) {
            PDDoc doc = OpenPDF(source);
            CosDoc cos = HOST_PDModel::PDDocGetCosDoc(doc);
            HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(cos), HOST_Core::ASAtomFromString("Changed"),
                                 HOST_Cos::CosNewInteger(cos, 0, 1));
            outcome = SaveUnderSmallFileLimit([&] { SavePDF(doc, c.incremental ? "" : target, !c.incremental); },
                                              HOST_ErrSysPDDoc, HOST_ErrPDSaveFailed);
            HOST_PDModel::PDDocClose(doc);
        } else {
            CosDoc doc = HOST_Cos::CosDocCreate(0);
            std::string big(5000, 'p');
            HOST_Cos::CosDictPut(HOST_Cos::CosDocGetRoot(doc), HOST_Core::ASAtomFromString("Big"),
                                 HOST_Cos::CosNewString(doc, 0, big.data(), static_cast<ASInt32>(big.size())));
            CosDocSaveParamsRec params{sizeof(CosDocSaveParamsRec), "%VornPrefs-1.3"};
            outcome = SaveUnderSmallFileLimit([&] { HOST_Cos::CosDocSaveToFile(doc, file, 11, &params); },
                                              HOST_ErrSysCos, HOST_ErrCosWriteFailed);
            HOST_AcroSupport::ASFileClose(file);
            HOST_Cos::CosDocClose(doc);
        }
        HOST_AcroSupport::ASFileSysReleasePath(0, path);
        EXPECT_EQ(outcome, kWriteFailed);
        EXPECT_EQ(std::filesystem::exists(target), exists);
        EXPECT_EQ(HOST_ReadBytes(target), before) << "the target changed";
        EXPECT_EQ(FilesIn(folder.Path()), filesBefore) << "a temporary file was left behind";
    }
}

// A whole save asks the application's cancel procedure as it writes the
// document's objects, many times over a long document; a save cancelled part
// way fails as a failed write does, asks no more, leaves the target as it
// was and no temporary file.
TEST(HOST_SaveFailure, AWholeSaveAsksForCancelWhileItWrites) {
    HOST_TestFolder folder;
    const std::string source = folder.File("source.pdf"), target = folder.File("target.pdf");
    HOST_MakePDF(source, 2000);
    HOST_WriteBytes(target, "%PDF-1.4 the user's own file\n");
    struct Polls {
        int asked = 0;
        int cancelAt = 0;  // the poll that answers cancel (0: none)
    } polls;
    HOST_PDModel::SetSaveCancelProc(
        [](void* data) -> ASBool {
            Polls& p = *static_cast<Polls*>(data);
            return ++p.asked == p.cancelAt;
        },
        &polls);
    PDDoc doc = OpenPDF(source);
    SavePDF(doc, folder.File("whole.pdf"), true);
    EXPECT_GE(polls.asked, 50) << "asked while the objects are written";
    const std::vector<std::string> files = FilesIn(folder.Path());
    polls = Polls{0, 10};
    try {
        SavePDF(doc, target, true);
        ADD_FAILURE() << "the cancelled save succeeded";
    } catch (const HOST_Exception& e) {
        EXPECT_EQ(HOST_ErrPDSaveFailed, HOST_Errors::Number(e.GetCode()));
        EXPECT_NE(std::string::npos, e.GetDetail().find("cancelled")) << e.GetDetail();
    }
    EXPECT_EQ(10, polls.asked) << "no more asked once cancelled";
    EXPECT_EQ("%PDF-1.4 the user's own file\n", HOST_ReadBytes(target));
    EXPECT_EQ(files, FilesIn(folder.Path()));
    HOST_PDModel::PDDocClose(doc);
    HOST_PDModel::SetSaveCancelProc(nullptr, nullptr);
}

}  // namespace
