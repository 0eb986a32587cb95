/*
 * Checks which paths and names a spec accepts, how it normalises them and how handles to specs
 * compare, count and print. Paths are examined when the spec is made, so a bad one throws from
 * GFIL_CopyFileSpec, while the names of children are examined by HasChild and GetChild. Most paths
 * here need not exist, since these rules work on the text of the path.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>

#include "GFIL/GFIL_FileSystemPosix.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_String.h"

namespace {

std::wstring PathOf(const std::wstring& p) { return GFIL_GetPath(GFIL_CopyFileSpec(p)); }

// Code and developer message of the exception a spec for p throws.
std::pair<int, std::wstring> Refusal(const std::wstring& p) {
    try {
        // The spec itself is thrown away; making it is what runs the checks.
        GFIL_CopyFileSpec(p);
    } catch (const GFIL_Exception& e) {
        return {e.GetCode(), e.GetDeveloperMessageW()};
    }
    // Code 0 means that the path was accepted.
    return {0, L""};
}

}  // namespace

TEST(GFIL_PathPolicy, NormalisesPaths) {
    EXPECT_EQ(PathOf(L"/dir/file.pdf"), L"/dir/file.pdf");
    EXPECT_EQ(PathOf(L"\\dir\\file.pdf"), L"/dir/file.pdf");
    EXPECT_EQ(PathOf(L"/dir/"), L"/dir");
    // The "." is dropped and ".." takes b away again, which leaves /a/c.
    EXPECT_EQ(PathOf(L"/a/./b/../c"), L"/a/c");
    // The root is its own parent for this purpose, so a path cannot climb above it.
    EXPECT_EQ(PathOf(L"/.."), L"/");
    EXPECT_EQ(PathOf(L"/"), L"/");

    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::wstring here = GLIB_OsTextToWide(cwd);
    // A relative path is joined to the current folder. If that is the root, it adds nothing, or
    // the expected text would begin with two slashes.
    EXPECT_EQ(PathOf(L"file.pdf"), (here == L"/" ? L"" : here) + L"/file.pdf");
}

TEST(GFIL_PathPolicy, RefusesBadPathsWithPreciseMessages) {
    // The messages quote the path as it was given. Printable characters are shown as themselves,
    // others as hex. Positions count from 0: in /dir//x the second slash of the pair is at 5. The
    // last two cases carry the system's own text, for an empty path and for one too long to
    // expand.
    const struct {
        std::wstring path;
        std::wstring message;
    } cases[] = {
        {L"/a<b", L"The path \"/a<b\" contains the invalid character \"<\""},
        {L"/a|b", L"The path \"/a|b\" contains the invalid character \"|\""},
        {std::wstring(L"/a") + wchar_t(0x1F), std::wstring(L"The path \"/a") + wchar_t(0x1F) +
                                                   L"\" contains the invalid character 0x1f"},
        {std::wstring(L"/a") + wchar_t(0xD800), std::wstring(L"The path \"/a") + wchar_t(0xD800) +
                                                    L"\" contains the invalid character 0xd800"},
        {L"/dir/a:b", L"The path \"/dir/a:b\" cannot contain \":\""},
        {L"/dir//x", L"The path \"/dir//x\" contains an empty name component at pos 5"},
        {L"/dir/aux/x", L"The path \"/dir/aux/x\" contains an invalid name component \"aux\""},
        {L"/dir/com1", L"The path \"/dir/com1\" contains an invalid name component \"com1\""},
        {L"", L"The path \"\" cannot be expanded;No such file or directory (code: 2)"},
        {L"/" + std::wstring(5000, L'x'),
         L"The path \"/" + std::wstring(5000, L'x') + L"\" cannot be expanded;File name too long (code: 36)"},
    };
    for (const auto& c : cases) {
        auto r = Refusal(c.path);
        // The label names the failing case, in narrow text to suit the stream.
        EXPECT_EQ(r.first, 1158001) << GLIB_ToNarrow(c.path);
        EXPECT_EQ(r.second, c.message);
    }
    // "?" and upper-case device names are acceptable.
    EXPECT_EQ(PathOf(L"/dir/a?b/AUX/com10"), L"/dir/a?b/AUX/com10");
}

TEST(GFIL_PathPolicy, NamesOfChildren) {
    // The folder does not exist, so the refusals below come from the name alone, and an acceptable
    // name simply gives false.
    GFIL_FileSpec dir = GFIL_CopyFileSpec(L"/no-such-dir-for-gfil");
    // A child's name must be a single component, so both kinds of slash are refused, as are ":"
    // and "*" and the lower-case device names.
    for (const wchar_t* bad : {L"aux", L"con", L"prn", L"com1", L"lpt9", L"a:b", L"a\\b", L"a/b", L"a*b"}) {
        try {
            dir->HasChild(bad);
            ADD_FAILURE() << "HasChild accepted a bad name";
        } catch (const GFIL_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1158001);
            EXPECT_EQ(e.GetDeveloperMessageW(), L"The name \"" + std::wstring(bad) + L"\" is invalid for the Win32 platform.");
        }
        EXPECT_THROW(dir->GetChild(bad), GFIL_Exception);
    }
    // Device names are matched in full and in lower case: con.txt, com10 and lptx are ordinary
    // names.
    for (const wchar_t* good : {L"AUX", L"com10", L"lptx", L"con.txt"}) {
        EXPECT_FALSE(dir->HasChild(good));
        EXPECT_EQ(GFIL_GetPath(dir->GetChild(good)), L"/no-such-dir-for-gfil/" + std::wstring(good));
    }
    // Below the root the slash must not be doubled.
    EXPECT_EQ(GFIL_GetPath(GFIL_CopyFileSpec(L"/")->GetChild(L"etc")), L"/etc");
    // ".." passes as a name and is then resolved, so GetChild can lead to the parent.
    EXPECT_EQ(GFIL_GetPath(dir->GetChild(L"..")), L"/");
}

TEST(GFIL_PathPolicy, RootParentAndName) {
    GFIL_FileSpec root = GFIL_CopyFileSpec(L"/");
    EXPECT_TRUE(root->IsRoot());
    // The root has no last component, so its name is the slash itself.
    EXPECT_EQ(root->GetName(), L"/");
    try {
        root->GetParent();
        ADD_FAILURE() << "the root has no parent";
    } catch (const GFIL_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1158001);
        EXPECT_EQ(e.GetDeveloperMessageW(), L"The spec \"/\" is the root object; cannot retrieve a parent.");
    }
    GFIL_FileSpec dir = GFIL_CopyFileSpec(L"/dir");
    EXPECT_FALSE(dir->IsRoot());
    EXPECT_EQ(GFIL_GetPath(GFIL_GetParent(dir)), L"/");
    EXPECT_TRUE(GFIL_GetParent(dir)->IsRoot());
    EXPECT_EQ(GFIL_GetPath(GFIL_GetParent(GFIL_CopyFileSpec(L"/a/b/c.pdf"))), L"/a/b");
    EXPECT_EQ(GFIL_CopyFileSpec(L"/a/b/c.pdf").GetName(), L"c.pdf");
}

TEST(GFIL_PathPolicy, HandlesSameSpecAndOutput) {
    GFIL_FileSpec none, alsoNone;
    // Two null specs count as the same, but a null one differs from one that is set.
    EXPECT_TRUE(GFIL_IsSameSpec(none, alsoNone));
    GFIL_FileSpec a = GFIL_CopyFileSpec(L"/x/File.pdf");
    EXPECT_FALSE(GFIL_IsSameSpec(a, none));
    // Case matters in the comparison. The next check shows that normalised paths are compared, so
    // a "." in the middle makes no difference.
    EXPECT_FALSE(GFIL_IsSameSpec(a, GFIL_CopyFileSpec(L"/x/file.pdf")));
    EXPECT_TRUE(GFIL_IsSameSpec(a, GFIL_CreateFileSpec("/x/./File.pdf")));
    EXPECT_EQ(GFIL_GetPath(none), L"");

    // Reference counts live in the object.
    GFIL_FileSpec b = a;
    EXPECT_EQ(a->GetReferenceCount(), 2);
    // Assigning a handle to itself must neither lose nor add a reference.
    b = b;
    EXPECT_EQ(a->GetReferenceCount(), 2);
    // Release gives up the reference and leaves the handle null, while a keeps the object alive.
    b.Release();
    EXPECT_TRUE(b.IsNull());
    EXPECT_EQ(a->GetReferenceCount(), 1);

    // Narrow output is the ANSI form, wide output the path itself.
    GFIL_FileSpec w = GFIL_CopyFileSpec(L"/d/\u00e9\u03a9");
    std::ostringstream n;
    n << w << none;
    // The first letter has an ANSI byte, 0xe9; the second has none and becomes "?". The null spec
    // adds nothing to the output.
    EXPECT_EQ(n.str(), "/d/\xe9?");
    std::wostringstream wo;
    wo << w;
    EXPECT_EQ(wo.str(), L"/d/\u00e9\u03a9");
}
