/*
 * Runs specs and file handles against a real POSIX file system and checks contents, positions,
 * open counts and the exact code and text of failures. A spec names one file and holds its open
 * state; a GFIL_File made on the spec adds a position of its own and passes its data through the
 * spec in blocks. The tests make the handle first and then call Open or Create on the spec, since
 * the handle is what keeps the file open and its end is what closes it. FailureOf turns a thrown
 * exception into a value, so that code and message can be compared together.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

#include "GFIL/GFIL_File.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GFIL_TestFolder.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_Trace.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace GFIL_FileIOTest_cases {

namespace {

// Records the block traffic of a real file-system object, which reads
// through blocks as a file system that cannot read into the caller's memory
// does.
class RecordingFS : public GFIL_FileSystemPosix {
public:
    using GFIL_FileSystemPosix::GFIL_FileSystemPosix;
    // Names the base class explicitly to step past the direct read of the POSIX class. The base
    // version goes through ReadBlock below; without this override the reads list would stay empty.
    void ReadAt(void* data, uint32_t& count, uint64_t position) override {
        GFIL_FileSystem::ReadAt(data, count, position);
    }
    // The length is taken after the call, because reading the block is what sets it.
    void ReadBlock(GFIL_FileBuffer& out, const uint64_t& position) override {
        GFIL_FileSystemPosix::ReadBlock(out, position);
        reads.push_back(out.GetLength());
    }
    // Recorded before the call, so that a block is noted even if writing it throws.
    void WriteBlock(GFIL_FileBuffer& buffer, const uint64_t& position) override {
        writes.push_back(buffer.GetLength());
        GFIL_FileSystemPosix::WriteBlock(buffer, position);
    }
    // Replaces the inherited step and just counts, so a test can tell one finished Write call from
    // the blocks it was made of.
    void WriteDone() override { ++writeDone; }
    std::vector<uint32_t> reads, writes;
    int writeDone = 0;
};

// Code 0 with an empty message stands for "nothing was thrown".
struct Failure {
    int code = 0;
    std::wstring message;
};

// Runs f and hands back what it threw. Exceptions that are not a GFIL_Exception pass through to
// the test, which then fails.
template <class F>
Failure FailureOf(F f) {
    try {
        f();
    } catch (const GFIL_Exception& e) {
        return {e.GetCode(), e.GetDeveloperMessageW()};
    }
    return {};
}

}  // namespace

class GFIL_FileIO : public GFIL_TestFolder {};

TEST_F(GFIL_FileIO, WritesAndReadsWholeBlocks) {
    // The raw pointer is kept to reach the recorded lists, while the spec holds the object. There
    // is no delete here, and fs may be used as long as spec lives, also after the handle has gone.
    RecordingFS* fs = new RecordingFS(W("big.bin").c_str());
    GFIL_FileSpec spec(fs);
    std::vector<uint8_t> data(100000);
    // The term i / 251 makes blocks differ. With i * 7 alone the bytes repeat after 256, so blocks
    // of 32768 would look alike and a misplaced one would go unnoticed; now byte 0 is 0 and byte
    // 32768 is 130.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7 + i / 251);
    {
        GFIL_File file(spec);
        // The handle counts as soon as it exists, before Create has opened the file.
        EXPECT_EQ(fs->GetOpenCount(), 1);
        fs->Create(GFIL_CreateAlways | GFIL_AccessReadWrite);
        uint32_t count = 70000;
        file.Write(data.data(), count);
        EXPECT_EQ(count, 70000u);
        EXPECT_EQ(file.GetPosition(), 70000u);
        // 70000 bytes are cut into two full blocks of 32768 and a rest of 4464.
        EXPECT_EQ(fs->writes, (std::vector<uint32_t>{32768, 32768, 4464}));
        // The closing step runs once for the whole Write call, not once per block.
        EXPECT_EQ(fs->writeDone, 1);

        count = 0;
        file.Write(data.data(), count);  // nothing written, still done
        EXPECT_EQ(fs->writes.size(), 3u);
        EXPECT_EQ(fs->writeDone, 2);

        count = 30000;
        file.Write(data.data() + 70000, count);
        // The second write continues at position 70000, where the first one left it, so the size
        // becomes 70000 + 30000.
        EXPECT_EQ(fs->GetSize(), 100000u);

        file.SetPosition(0);
        std::vector<uint8_t> got(100, 0);
        count = 100;
        file.Read(got.data(), count);
        EXPECT_EQ(count, 100u);
        EXPECT_EQ(file.GetPosition(), 100u);
        // A request for 100 bytes still fetches a full block of 32768, but the position moves just
        // by the 100 bytes handed out.
        EXPECT_EQ(fs->reads, (std::vector<uint32_t>{32768}));
        EXPECT_EQ(0, std::memcmp(got.data(), data.data(), 100));

        // Across block borders to the end: the last block is short.
        std::vector<uint8_t> rest(200000, 0);
        count = 200000;
        file.Read(rest.data(), count);
        // The count is both request and result: 200000 were asked for, and 100000 - 100 = 99900
        // were left.
        EXPECT_EQ(count, 99900u);
        EXPECT_EQ(file.GetPosition(), 100000u);
        EXPECT_EQ(0, std::memcmp(rest.data(), data.data() + 100, 99900));
    }
    // The end of the handle closed the file, although the spec is still there.
    EXPECT_FALSE(fs->IsOpen());
    EXPECT_EQ(fs->GetOpenCount(), 0);
    EXPECT_EQ(ReadFile("big.bin").size(), 100000u);

    // The file system's own reading, straight into the caller's memory.
    GFIL_FileSpec plain = GFIL_CopyFileSpec(W("big.bin"));
    GFIL_File file(plain);
    plain->Open(GFIL_AccessRead | GFIL_AccessShared);
    file.SetPosition(50);
    std::vector<uint8_t> all(200000, 0);
    uint32_t count = 200000;
    file.Read(all.data(), count);
    // Starting at 50, the direct read must shorten the count as the block-wise one does: 100000 -
    // 50 = 99950.
    EXPECT_EQ(count, 99950u);
    EXPECT_EQ(file.GetPosition(), 100000u);
    EXPECT_EQ(0, std::memcmp(all.data(), data.data() + 50, 99950));
    count = 10;
    file.Read(all.data(), count);
    // Reading at the end of the file is no failure; it reports a count of 0.
    EXPECT_EQ(count, 0u);
}

TEST_F(GFIL_FileIO, ShortFilesAndBlocksAtTheEnd) {
    WriteFile("five", "12345");
    GFIL_FileSpec spec = GFIL_CopyFileSpec(W("five"));
    GFIL_File file(spec);
    spec->Open(GFIL_AccessRead | GFIL_AccessShared);
    char buf[10] = {};
    uint32_t count = 10;
    file.Read(buf, count);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(file.GetPosition(), 5u);
    EXPECT_EQ(std::string(buf, 5), "12345");

    // One position lies exactly at the end of the five bytes, the other far beyond it. Both give
    // an empty buffer marked as end of file, which still has its memory, and neither throws.
    for (uint64_t at : {uint64_t(5), uint64_t(1) << 40}) {
        GFIL_FileBuffer b;
        spec->ReadBlock(b, at);
        EXPECT_EQ(b.GetLength(), 0u);
        EXPECT_TRUE(b.IsEndOfFile());
        EXPECT_NE(b.GetMemory(), nullptr);
    }
    // A buffer moves: the copy takes the memory, the source is empty.
    GFIL_FileBuffer a = file.NewBuffer();
    EXPECT_EQ(a.GetCapacity(), 32768u);
    // A buffer holds a reference to the spec it came from, so the spec lives at least as long as
    // its buffers.
    EXPECT_EQ(spec->GetReferenceCount(), 3);  // spec, file, buffer
    uint8_t* mem = a.GetMemory();
    GFIL_FileBuffer b(a);
    EXPECT_EQ(b.GetMemory(), mem);
    EXPECT_EQ(a.GetMemory(), nullptr);
    EXPECT_EQ(a.GetOwner(), nullptr);
    // The emptied source has nothing left to give back, so the count stays at 3. The release of b
    // then drops the buffer's reference and leaves spec and file.
    a.Release();
    EXPECT_EQ(spec->GetReferenceCount(), 3);
    b.Release();
    EXPECT_EQ(spec->GetReferenceCount(), 2);
}

TEST_F(GFIL_FileIO, CreateModesAndSizes) {
    WriteFile("old", "old contents");
    GFIL_FileSpec spec = GFIL_CopyFileSpec(W("old"));
    // Without GFIL_CreateAlways an existing file is refused, and its contents must survive the
    // attempt.
    Failure f = FailureOf([&] { spec->Create(GFIL_AccessReadWrite); });
    EXPECT_EQ(f.code, 1158005);
    EXPECT_EQ(f.message, L"Unable to create the file \"" + W("old") +
                             L"\" because it already exists; File exists (code: 17)");
    EXPECT_EQ(ReadFile("old"), "old contents");
    {
        GFIL_File file(spec);
        spec->Create(GFIL_CreateAlways | GFIL_AccessReadWrite);
        EXPECT_EQ(spec->GetMode(), GFIL_CreateAlways | GFIL_AccessReadWrite);
        EXPECT_EQ(spec->GetSize(), 0u);
        spec->SetSize(1000);
        EXPECT_EQ(spec->GetSize(), 1000u);
        // Static, because a lambda that serves as a plain function pointer cannot capture a local
        // variable.
        static std::wstring traced;
        GLIB_TraceHandler old = GLIB_SetTraceHandler([](int level, const wchar_t* text, const char*, int) {
            if (level == GLIB_TRACE_FATAL) traced = text;
        });
        // One above 2^63 is stopped by the library's own check, which traces a fatal message and
        // throws. Exactly 2^63 passes that check, but it does not fit a signed 64-bit offset, so
        // the system refuses it with code 22.
        EXPECT_THROW(spec->SetSize((uint64_t(1) << 63) + 1), GLIB_FatalException);
        GLIB_SetTraceHandler(old);
        EXPECT_EQ(traced, L"Win32 cannot support file offsets greater than 2^63");
        f = FailureOf([&] { spec->SetSize(uint64_t(1) << 63); });
        EXPECT_EQ(f.code, 1158007);
        EXPECT_EQ(f.message, L"An unknown error occured during SetFilePointer(); Invalid argument (code: 22)");
    }
    // Neither refused size has touched the file, which keeps the 1000 bytes set before.
    EXPECT_EQ(ReadFile("old").size(), 1000u);
}

TEST_F(GFIL_FileIO, DeleteOnCloseFollowsTheLastHandle) {
    GFIL_File first = GFIL_CreateTempFile(GFIL_CopyFileSpec(Dir()), GFIL_AccessReadWrite);
    GFIL_FileSpec spec = first.GetFileSpec();
    std::string path;
    GLIB_WideToOsText(GFIL_GetPath(spec), path);
    EXPECT_TRUE(spec->IsOpen());
    // The caller passed just the access flags; creating a temporary file adds the create and
    // delete-on-close flags itself.
    EXPECT_EQ(spec->GetMode(), GFIL_CreateAlways | GFIL_DeleteOnClose | GFIL_AccessReadWrite);
    {
        // A copied handle is a second handle on the same spec, so the open count rises to 2 and
        // the end of the copy must not close the file.
        GFIL_File second(first);
        EXPECT_EQ(second.GetPosition(), 0u);
        EXPECT_EQ(spec->GetOpenCount(), 2);
        uint32_t n = 3;
        second.Write("abc", n);
    }
    EXPECT_TRUE(spec->IsOpen());
    EXPECT_EQ(access(path.c_str(), F_OK), 0);
    // Moving the last handle away closes and deletes the file.
    first = GFIL_File();
    EXPECT_FALSE(spec->IsOpen());
    EXPECT_NE(access(path.c_str(), F_OK), 0);

    // The flag survives a reopen with other access flags.
    WriteFile("keep", "x");
    GFIL_FileSpec other = GFIL_CopyFileSpec(W("keep"));
    {
        GFIL_File f1(other);
        other->Create(GFIL_CreateAlways | GFIL_DeleteOnClose | GFIL_AccessReadWrite);
        // An explicit Close does not delete, or the Open after it would find no file. The deletion
        // comes when f1 goes out of scope.
        other->Close();
        other->Open(GFIL_AccessRead | GFIL_AccessShared);
        // Reopening replaces the access part of the mode and keeps the create and delete flags
        // from before.
        EXPECT_EQ(other->GetMode(), GFIL_CreateAlways | GFIL_DeleteOnClose | GFIL_AccessRead | GFIL_AccessShared);
    }
    EXPECT_FALSE(FileExists("keep"));
}

TEST_F(GFIL_FileIO, ErrorCodesOnRealFiles) {
    WriteFile("plain", "data");
    std::filesystem::create_directories(P("full/inner"));
    std::filesystem::create_directories(P("empty"));
    const std::wstring missing = W("missing.pdf"), through = W("plain/x.pdf"), dir = W("full");
    // Each operation makes a spec of its own, so no state passes from one case to the next. System
    // codes 2 and 20 both become 1158002, "Is a directory" becomes 1158003, and the failures
    // without a class of their own end as 1158007 with the system text appended.
    const struct {
        const char* what;
        std::function<void()> op;
        int code;
        std::wstring message;
    } cases[] = {
        {"open a missing file", [&] { GFIL_CopyFileSpec(missing)->Open(GFIL_AccessRead); }, 1158002,
         L"Unable to find the file \"" + missing + L"\"; No such file or directory (code: 2)"},
        {"open a path through a file", [&] { GFIL_CopyFileSpec(through)->Open(GFIL_AccessRead); }, 1158002,
         L"Unable to find the file \"" + through + L"\"; Not a directory (code: 20)"},
        {"create in a missing folder", [&] { GFIL_CopyFileSpec(W("nope/new"))->Create(GFIL_AccessWrite); }, 1158002,
         L"Unable to find the file \"" + W("nope/new") + L"\"; No such file or directory (code: 2)"},
        {"open a folder as a file", [&] { GFIL_CopyFileSpec(dir)->Open(GFIL_AccessRead); }, 1158003,
         L"The file \"" + dir + L"\" is busy or locked; Is a directory (code: 21)"},
        {"create over a folder", [&] { GFIL_CopyFileSpec(dir)->Create(GFIL_CreateAlways | GFIL_AccessWrite); }, 1158003,
         L"The file \"" + dir + L"\" is busy or locked; Is a directory (code: 21)"},
        {"delete a missing file", [&] { GFIL_CopyFileSpec(missing)->Delete(); }, 1158002,
         L"Unable to find the file \"" + missing + L"\"; No such file or directory (code: 2)"},
        {"delete a folder that is not empty", [&] { GFIL_CopyFileSpec(dir)->Delete(); }, 1158007,
         L"Unable to delete the file \"" + dir + L"\". An unknown error occured; Directory not empty (code: 39)"},
        {"size of a file not open", [&] { GFIL_CopyFileSpec(W("plain"))->GetSize(); }, 1158007,
         L"An unknown error occured; Bad file descriptor (code: 9)"},
    };
    for (const auto& c : cases) {
        Failure f = FailureOf(c.op);
        EXPECT_EQ(f.code, c.code) << c.what;
        EXPECT_EQ(f.message, c.message) << c.what;
    }
    // The refused delete must not have removed part of the folder's contents.
    EXPECT_TRUE(FileExists("full/inner"));
    // Delete also removes a folder, provided it is empty.
    GFIL_CopyFileSpec(W("empty"))->Delete();
    EXPECT_FALSE(FileExists("empty"));
    GFIL_CopyFileSpec(W("plain"))->Delete();
    EXPECT_FALSE(FileExists("plain"));
}

TEST_F(GFIL_FileIO, PermissionDenied) {
    WriteFile("secret", "x");
    chmod(P("secret").c_str(), 0);
    // Gives a bool instead of using EXPECT, because a failure recorded in the child process would
    // not reach the parent; the result travels in the exit code.
    auto check = [&] {
        Failure f = FailureOf([&] { GFIL_CopyFileSpec(W("secret"))->Open(GFIL_AccessRead); });
        return f.code == 1158003 &&
               f.message == L"The file \"" + W("secret") + L"\" is busy or locked; Permission denied (code: 13)";
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(check());
        return;
    }
    // Root passes every permission check: a child process drops to an
    // unprivileged user and makes the check there.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The group is dropped first, since after setuid the process no longer has the right to
        // change it. Exit code 2 tells a failed drop from a failed check, which gives 1. _exit
        // also keeps the child from running the test's cleanup and removing the folder under the
        // parent.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
        _exit(check() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A child ended by a signal has no exit code to read, so this is checked first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(GFIL_FileIO, ExclusiveOpenLocksOutOtherOpeners) {
    WriteFile("shared", "x");
    // Three specs on one path, so that they open the file independently and meet just in the
    // system's locking.
    GFIL_FileSpec a = GFIL_CopyFileSpec(W("shared")), b = GFIL_CopyFileSpec(W("shared")),
                  c = GFIL_CopyFileSpec(W("shared"));
    GFIL_File fa(a), fb(b), fc(c);
    a->Open(GFIL_AccessRead | GFIL_AccessShared);
    b->Open(GFIL_AccessRead | GFIL_AccessShared);
    // No shared flag here, so this create wants the file for itself and is refused while a and b
    // hold it.
    Failure f = FailureOf([&] { c->Create(GFIL_CreateAlways | GFIL_AccessReadWrite); });
    EXPECT_EQ(f.code, 1158003);
    EXPECT_EQ(ReadFile("shared"), "x");  // not emptied by the refused create
    a->Close();
    b->Close();
    c->Open(GFIL_AccessReadWrite);
    // The lock works in the other direction too: with c as the exclusive opener, a shared open is
    // refused.
    EXPECT_EQ(FailureOf([&] { a->Open(GFIL_AccessRead | GFIL_AccessShared); }).code, 1158003);
}

TEST_F(GFIL_FileIO, ShortWriteIsAFailure) {
    // A file-size limit makes the system accept only part of the second block.
    struct rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    if (old.rlim_cur != RLIM_INFINITY && old.rlim_cur < 40000) GTEST_SKIP() << "file size limit already low";
    // By default this signal ends the process. When it is ignored, the write reports "File too
    // large" instead.
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    GFIL_FileSpec spec = GFIL_CopyFileSpec(W("limited"));
    GFIL_File file(spec);
    spec->Create(GFIL_CreateAlways | GFIL_AccessWrite);
    std::vector<uint8_t> data(70000, 0x5A);
    uint32_t count = 70000;
    struct rlimit low = old;
    // Lowers the soft limit alone, which may be raised again later. At 40000 the first block of
    // 32768 fits, and 7232 bytes of the second.
    low.rlim_cur = 40000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &low), 0);
    Failure f = FailureOf([&] { file.Write(data.data(), count); });
    // The limit holds for the whole process, so it is lifted before the checks, which may
    // themselves write output.
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(f.code, 1158007);
    EXPECT_EQ(f.message, L"An unknown error occured during WriteFile(); File too large (code: 27)");
    EXPECT_EQ(count, 32768u);                // only the first block counts as written
    EXPECT_EQ(file.GetPosition(), 32768u);  // and the position stays after it
}

TEST_F(GFIL_FileIO, FullDiskIsAFailure) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    GFIL_FileSpec spec = GFIL_CopyFileSpec(L"/dev/full");
    GFIL_File file(spec);
    // The device already exists, so it is opened and not created. It accepts the open and refuses
    // the write with code 28, as a full disk does.
    spec->Open(GFIL_AccessWrite | GFIL_AccessShared);
    uint32_t count = 10;
    Failure f = FailureOf([&] { file.Write("0123456789", count); });
    EXPECT_EQ(f.code, 1158007);
    EXPECT_EQ(f.message, L"An unknown error occured during WriteFile(); No space left on device (code: 28)");
    EXPECT_EQ(count, 0u);
}

TEST_F(GFIL_FileIO, ChildrenOfAFolder) {
    WriteFile("a.txt", "");
    WriteFile("b.txt", "");
    WriteFile("odd:name", "");     // a name the path policy refuses
    WriteFile("back\\slash", "");  // would read as a different path
    std::filesystem::create_directories(P("sub"));
    // Drops the traces made during the listing; the former handler is put back right after it.
    GLIB_TraceHandler old = GLIB_SetTraceHandler([](int, const wchar_t*, const char*, int) {});
    std::vector<GFIL_FileSpec> kids = GFIL_CopyFileSpec(Dir())->GetChildren();
    GLIB_SetTraceHandler(old);
    std::vector<std::wstring> names;
    for (const auto& k : kids) names.push_back(k.GetName());
    // A directory is listed in no fixed order, so the names are sorted before comparing.
    std::sort(names.begin(), names.end());
    // Files and folders are both children. The two unacceptable names are left out without making
    // the whole listing fail.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"a.txt", L"b.txt", L"sub"}));
    EXPECT_TRUE(GFIL_CopyFileSpec(W("sub"))->IsDirectory());
    EXPECT_TRUE(GFIL_CopyFileSpec(W("a.txt"))->IsFile());
    EXPECT_TRUE(GFIL_CopyFileSpec(Dir())->HasChild(L"a.txt"));
    EXPECT_FALSE(GFIL_CopyFileSpec(Dir())->HasChild(L"c.txt"));
    // A missing folder has no children; asking for them does not throw.
    EXPECT_TRUE(GFIL_CopyFileSpec(W("missing"))->GetChildren().empty());
}

}  // namespace GFIL_FileIOTest_cases
