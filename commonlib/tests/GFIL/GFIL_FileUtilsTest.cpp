/*
 * Checks the helpers built on top of specs: temporary files, making folders, file URLs and the
 * test for marked folders. The helpers for temporary files come in two kinds, one that leaves a
 * closed file behind and returns its spec, and one that returns an open handle whose end removes
 * the file. EnvGuard points TMPDIR at the scratch folder where a helper is called without a
 * folder, so that nothing is left elsewhere.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <set>
#include <thread>
#include <vector>

#include "GFIL/GFIL_FileSystemPosix.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GFIL_TestFolder.h"
#include "GLIB/GLIB_OsText.h"

namespace {

// Gives the path as the system's own bytes, for calls such as stat and access that take narrow
// text.
std::string OsPath(const GFIL_FileSpec& s) {
    std::string p;
    GLIB_WideToOsText(GFIL_GetPath(s), p);
    return p;
}

// Sets an environment variable for the life of the object.
class EnvGuard {
public:
    // The old value is copied before setenv, which may invalidate the pointer from getenv. m_had
    // tells a variable that was unset from one that was set but empty.
    EnvGuard(const char* name, const std::string& value) : m_name(name) {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    // Puts the old value back, or removes the variable if there was none, so that later tests see
    // the environment unchanged.
    ~EnvGuard() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Just the pointer is kept, so the name must outlive the guard; a string literal does.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

}  // namespace

class GFIL_FileUtils : public GFIL_TestFolder {};

TEST_F(GFIL_FileUtils, TemporaryFileSpecs) {
    EnvGuard tmp("TMPDIR", m_dir);
    GFIL_FileSpec t = GFIL_CreateTempFileSpec();
    EXPECT_EQ(GFIL_GetPath(GFIL_GetParent(t)), Dir());
    std::wstring name = t.GetName();
    EXPECT_EQ(name.substr(0, 3), L"GFI");
    EXPECT_EQ(name.substr(name.size() - 4), L".tmp");
    EXPECT_TRUE(t->IsFile());
    struct stat st;
    ASSERT_EQ(stat(OsPath(t).c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
    // The mask strips the file type and leaves the permission bits: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(t->IsOpen());  // left on the disk, closed

    // A missing folder is made first; a file is no folder.
    GFIL_FileSpec in = GFIL_CreateTempFileSpec(GFIL_CopyFileSpec(W("made")));
    EXPECT_EQ(GFIL_GetPath(GFIL_GetParent(in)), W("made"));
    WriteFile("afile", "");
    try {
        GFIL_CreateTempFileSpec(GFIL_CopyFileSpec(W("afile")));
        // Reached if nothing was thrown, so a missing exception cannot pass unnoticed.
        ADD_FAILURE() << "a file taken as a folder";
    } catch (const GFIL_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1158001);
        EXPECT_EQ(e.GetDeveloperMessageW(),
                  L"The specified temporary folder \"" + W("afile") + L"\" is not really a folder.");
    }
    try {
        // Here the missing folder cannot be made, because its parent is a file; the code is the
        // same as for a file given as the folder.
        GFIL_CreateTempFileSpec(GFIL_CopyFileSpec(W("afile/below")));
        ADD_FAILURE() << "a folder below a file";
    } catch (const GFIL_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1158001);
    }
}

TEST_F(GFIL_FileUtils, TemporaryFileGoesWithItsLastHandle) {
    std::string path;
    {
        // Declared before the handle, so it is destroyed after it: the file goes first, then
        // TMPDIR is restored.
        EnvGuard tmp("TMPDIR", m_dir);
        GFIL_File f = GFIL_CreateTempFile(GFIL_AccessReadWrite);
        path = OsPath(f.GetFileSpec());
        EXPECT_EQ(f.GetPosition(), 0u);
        uint32_t n = 5;
        f.Write("hello", n);
        // Reading and writing share one position, which stands at 5 after the write.
        f.SetPosition(0);
        char buf[8] = {};
        // Asks for more than there is; n comes back as 5 and gives the length of the string below.
        n = 8;
        f.Read(buf, n);
        EXPECT_EQ(std::string(buf, n), "hello");
        EXPECT_EQ(access(path.c_str(), F_OK), 0);
    }
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
}

TEST_F(GFIL_FileUtils, TemporaryNamesAreUniqueUnderParallelCreation) {
    const int kThreads = 8, kEach = 40;
    GFIL_FileSpec folder = GFIL_CopyFileSpec(Dir());
    std::vector<std::vector<std::wstring>> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The slot is copied into the lambda, because t changes while the threads run. Each thread
        // fills its own inner vector, and the outer one keeps its size, so no lock is needed.
        threads.emplace_back([&, slot = static_cast<size_t>(t)] {
            // Each thread works on its own specs and files.
            GFIL_FileSpec mine = GFIL_CopyFileSpec(Dir());
            for (int i = 0; i < kEach; ++i) {
                // Odd rounds leave a closed file behind. Even rounds hold an open one that
                // vanishes at the end of the round, so creation and deletion overlap between the
                // threads.
                if (i % 2)
                    names[slot].push_back(GFIL_GetPath(GFIL_CreateTempFileSpec(mine)));
                else {
                    GFIL_File f = GFIL_CreateTempFile(mine, GFIL_AccessReadWrite);
                    std::wstring p = GFIL_GetPath(f.GetFileSpec());
                    uint32_t n = static_cast<uint32_t>(p.size() * sizeof(wchar_t));
                    f.Write(p.data(), n);  // each file holds its own name
                    names[slot].push_back(p);
                }
            }
        });
    }
    for (auto& th : threads) th.join();
    std::set<std::wstring> all;
    for (const auto& v : names) all.insert(v.begin(), v.end());
    // The set drops duplicates, so 8 * 40 = 320 entries prove that no name was given out twice,
    // not even one whose file had gone by then.
    EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kEach));
    // Files only named (never opened) stay; the open ones went with their handles.
    std::size_t left = 0;
    for (auto& e : std::filesystem::directory_iterator(m_dir)) {
        (void)e;
        ++left;
    }
    // Half of the rounds were odd, which leaves 160 files.
    EXPECT_EQ(left, static_cast<std::size_t>(kThreads * kEach / 2));
}

TEST_F(GFIL_FileUtils, CreateDirectory) {
    GFIL_CreateDirectory(GFIL_CopyFileSpec(W("new")));
    EXPECT_TRUE(GFIL_CopyFileSpec(W("new"))->IsDirectory());
    // Unlike the temporary file helper, this one insists on making the folder itself: an existing
    // name is a failure, and so is a missing parent, which is not made on the way.
    const struct {
        std::string rel;
        std::wstring system;
    } cases[] = {
        {"new", L"File exists (code: 17)"},
        {"no/parent", L"No such file or directory (code: 2)"},
    };
    for (const auto& c : cases) {
        try {
            GFIL_CreateDirectory(GFIL_CopyFileSpec(W(c.rel)));
            ADD_FAILURE() << c.rel;
        } catch (const GFIL_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1158006);
            EXPECT_EQ(e.GetDeveloperMessageW(), L"Failed to create the directory " + W(c.rel) + L"; " + c.system);
        }
    }
}

TEST(GFIL_FileURL, EscapesComponents) {
    // In mode 0 the characters # and % are escaped, so a#b%c becomes a%23b%25c; mode 1 leaves both
    // as they are. In the wide path the lone byte 0xE9 is carried as 0xDCE9.
    const struct {
        std::wstring path;
        int mode;
        std::string url;
    } cases[] = {
        {L"/dir/a b.pdf", 0, "file:///dir/a%20b.pdf"},
        {L"/d/a#b%c", 0, "file:///d/a%23b%25c"},
        {L"/d/a#b%c", 1, "file:///d/a#b%c"},
        {L"/x.pdf", 0, "file:///x.pdf"},
        {L"/safe/$-_.+!'(),", 0, "file:///safe/$-_.+!'(),"},
        // Names are taken as the file system holds them: UTF-8 bytes, and a
        // byte that is no UTF-8 (here 0xE9) as itself.
        {L"/d/\u00e9", 0, "file:///d/%C3%A9"},
        {std::wstring(L"/d/") + wchar_t(0xDCE9), 0, "file:///d/%E9"},
        // Names that ANSI text would fold to the same "?" stay apart.
        {L"/d/\u03a9.pdf", 0, "file:///d/%CE%A9.pdf"},
        {L"/d/\u0416.pdf", 0, "file:///d/%D0%96.pdf"},
    };
    for (const auto& c : cases) EXPECT_EQ(GFIL_GetFileURL(GFIL_CopyFileSpec(c.path), c.mode), c.url);
    // The root is refused with an exception instead of giving a URL.
    EXPECT_THROW(GFIL_GetFileURL(GFIL_CopyFileSpec(L"/"), 0), GFIL_Exception);
}

TEST_F(GFIL_FileUtils, MarkedFolders) {
    // A marked folder needs two things: the right extension and, inside, a file named after the
    // folder's stem, here .Order.assg for Order.job. The other entries each miss or change one of
    // them.
    std::filesystem::create_directories(P("Order.job"));
    WriteFile("Order.job/.Order.assg", "");
    std::filesystem::create_directories(P("Order.JOB"));
    WriteFile("Order.JOB/.Order.assg", "");
    std::filesystem::create_directories(P("Plate.p"));
    WriteFile("Plate.p/.Plate.assg", "");
    std::filesystem::create_directories(P("Bare.job"));
    std::filesystem::create_directories(P("sub"));
    WriteFile("sub/File.job", "");

    GFIL_FileSpec marker;
    // The second argument receives the spec of the marker file; callers that do not need it pass
    // nullptr.
    EXPECT_TRUE(GFIL_IsJobFolder(GFIL_CopyFileSpec(W("Order.job")), &marker));
    EXPECT_EQ(GFIL_GetPath(marker), W("Order.job/.Order.assg"));
    // This folder has its marker too, so the upper-case extension alone is what refuses it.
    EXPECT_FALSE(GFIL_IsJobFolder(GFIL_CopyFileSpec(W("Order.JOB")), nullptr));
    EXPECT_FALSE(GFIL_IsJobFolder(GFIL_CopyFileSpec(W("Bare.job")), nullptr));
    EXPECT_FALSE(GFIL_IsJobFolder(GFIL_CopyFileSpec(W("sub/File.job")), nullptr));
    // A null spec is simply no job folder and does not throw.
    EXPECT_FALSE(GFIL_IsJobFolder(GFIL_FileSpec(), nullptr));
    EXPECT_TRUE(GFIL_IsPFolder(GFIL_CopyFileSpec(W("Plate.p")), nullptr));
    // The marker alone is not enough: a complete .job folder is refused by the check for .p.
    EXPECT_FALSE(GFIL_IsPFolder(GFIL_CopyFileSpec(W("Order.job")), nullptr));
}
