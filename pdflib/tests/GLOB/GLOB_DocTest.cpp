/*
 * Checks the document handle GLOB_Doc and the shared scratch document of GLOB_ObjectFactory. A
 * handle forwards its work to a reference-counted back end, so the tests look at both sides: what
 * the handle reports and what GetImpl() holds. SavingImpl puts real files on disk for the save
 * test, HookedDoc counts the open and close hooks, and Listener counts the messages that reach it
 * through the back end's dispatcher.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

#include "GLIB/GLIB_Callback.h"
#include "GLIB/GLIB_Message.h"
#include "GLIB/GLIB_MessageTarget.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_Object.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB_TestUtil.h"

namespace {

// A failing stat counts as absent, whatever the reason for the failure.
bool Exists(const std::wstring& path) {
    struct stat st;
    return ::stat(GLIB_ToNarrow(path).c_str(), &st) == 0;
}

// A memory back end that can be saved: it writes a small file.
class SavingImpl : public GLOB_Memory_Impl {
public:
    // Writes to whatever m_fileSpec names at that moment, so a file must have been assigned to the
    // back end before this runs.
    void Save(int, bool) override { Write(m_fileSpec); }
    // The new file is written before the back end adopts its path; a later Save then goes to that
    // same file.
    void SaveAs(const GFIL_FileSpec& spec, int) override {
        Write(spec);
        m_fileSpec = spec;
        m_saved = true;
    }

private:
    // The stream is a temporary, so the file is flushed and closed when the statement ends and
    // Exists can look for it right away.
    static void Write(const GFIL_FileSpec& spec) {
        std::ofstream(GLIB_ToNarrow(iGLOB_SpecPath(spec))) << "%PDF-1.4\n";
    }
};

// A document class with its own hooks.
class HookedDoc : public GLOB_Doc {
public:
    using GLOB_Doc::GLOB_Doc;
    void OnOpen() override { ++opens; }
    void OnClose() override { ++closes; }
    int opens = 0;
    int closes = 0;
};

struct PingMessage : GLIB_Message {
    std::string Describe() const override { return "Ping"; }
};

struct Listener : GLIB_MessageTarget {
    void OnPing(PingMessage*) { ++pings; }
    int pings = 0;
};

}  // namespace

TEST(GLOB_Doc, WithoutBackEnd) {
    GLOB_Doc doc;
    EXPECT_FALSE(doc.IsValid());
    EXPECT_EQ(doc.GetImplType(), 13);
    EXPECT_EQ(doc.GetImplTypeName(), "NoImplementation");
    EXPECT_EQ(doc.GetImpl(), nullptr);
    GLOB_EXPECT_FATAL(doc.NewDict(0), "no back end");
}

// Follows one back end through its handles: a, b and c make 3, dropping b leaves 2, and the object
// o brings it back to 3.
TEST(GLOB_Doc, HandleCounting) {
    auto* impl = new GLOB_Memory_Impl();
    GLOB_Doc a(impl);
    GLOB_Doc b(a);
    GLOB_Doc c;
    c = b;
    // Self-assignment must leave the count alone; releasing the old reference first could destroy
    // the back end while it is still in use.
    c = c;
    EXPECT_EQ(impl->GetRefCount(), 3);
    b = GLOB_Doc();
    EXPECT_EQ(impl->GetRefCount(), 2);
    GLOB_Object o = a.NewDict(0);
    EXPECT_EQ(impl->GetRefCount(), 3);
    EXPECT_EQ(o.GetDoc().GetImpl(), impl);
}

// The rows show that the percent sign and the dash are required and that a line break may follow
// the version but not come before the dash.
TEST(GLOB_Doc, Headers) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"%PDF-1.3", true},        {"%VornPrefs-1.0", true}, {"%VornTrapParams-1.0\r\n", true},
        {"%!PS-Adobe-3.0", false}, {"PDF-1.3", false},       {"%PDF1.3", false},
        {"%PDF\r-1.3", false},     {"%PDF\n-1.3", false},    {"%PDF-1.3\n\r", true},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(GLOB_Doc::HasValidHeader(c.text), c.valid) << c.text;
}

TEST(GLOB_Doc, HooksRunOnCreateOpenClose) {
    HookedDoc doc(new GLOB_Memory_Impl());
    doc.Create("%PDF-1.4", 2);
    doc.Open(iGLOB_SpecFromPath(L"x.pdf"), 0, "");
    doc.Close();
    // Create runs the open hook as well, so Create and Open together give 2. The single close
    // comes from the explicit Close.
    EXPECT_EQ(doc.opens, 2);
    EXPECT_EQ(doc.closes, 1);
}

TEST(GLOB_Doc, SaveIntoOwnedTemporaryFileThenSaveAs) {
    const char* tmp = std::getenv("TMPDIR");
    std::wstring target = GLIB_ToWide(std::string(tmp && *tmp ? tmp : "/tmp") + "/glob_doc_saveas_test.pdf");
    // Removes what an earlier run may have left, so that finding the target later proves that
    // SaveAs wrote it.
    std::remove(GLIB_ToNarrow(target).c_str());
    std::wstring tempPath;
    {
        GLOB_Doc doc(new SavingImpl());
        EXPECT_FALSE(doc.HasFile());
        doc.Save(0, true);
        // The temporary path has to be read from the back end, because the handle does not show
        // it: its HasFile stays false and its own file spec has no path.
        tempPath = iGLOB_SpecPath(doc.GetImpl()->GetFileSpec());
        EXPECT_TRUE(Exists(tempPath));
        EXPECT_FALSE(doc.HasFile());
        EXPECT_FALSE(iGLOB_SpecHasPath(doc.GetFileSpec()));
        doc.SaveAs(iGLOB_SpecFromPath(target), 0);
        EXPECT_FALSE(Exists(tempPath));  // the temporary file is gone
        EXPECT_TRUE(Exists(target));
        EXPECT_TRUE(doc.HasFile());
        EXPECT_EQ(iGLOB_SpecPath(doc.GetFileSpec()), target);
        doc.Save(0, false);  // in place now
    }
    // Only the temporary file is tied to the life of the document; a file chosen through SaveAs
    // stays after the handle is gone.
    EXPECT_TRUE(Exists(target));
    std::remove(GLIB_ToNarrow(target).c_str());

    // A document saved only into its temporary file deletes it when it goes.
    {
        GLOB_Doc doc(new SavingImpl());
        doc.Save(0, false);
        tempPath = iGLOB_SpecPath(doc.GetImpl()->GetFileSpec());
        EXPECT_TRUE(Exists(tempPath));
    }
    EXPECT_FALSE(Exists(tempPath));
}

TEST(GLOB_Doc, ObserversAndClose) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    Listener l;
    doc.AddObserver(GLIB_NewCallback(&l, &Listener::OnPing));
    doc.GetImpl()->GetDispatcher().Dispatch(PingMessage());
    EXPECT_EQ(l.pings, 1);
    // Removal goes by the target object, not by the callback that was registered for it.
    doc.RemoveObserver(&l);
    doc.GetImpl()->GetDispatcher().Dispatch(PingMessage());
    EXPECT_EQ(l.pings, 1);
    doc.AddObserver(GLIB_NewCallback(&l, &Listener::OnPing));
    doc.Close();  // observers are let go
    doc.GetImpl()->GetDispatcher().Dispatch(PingMessage());
    EXPECT_EQ(l.pings, 1);
}

TEST(GLOB_Doc, ParseObject) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object d = doc.ParseObject("<< /A 1 >>");
    EXPECT_EQ(d.GetType(), GLOB_TypeDict);
    EXPECT_FALSE(d.IsIndirect());
    EXPECT_EQ(d.GetImpl(), doc.GetImpl());
    EXPECT_EQ(doc.ParseObject("42").GetInteger(), 42);
    GLOB_EXPECT_THROW_MSG(doc.ParseObject("1 2"), 1151014, "Encountered 2 objects (1 expected) while parsing '1 2'");
    GLOB_EXPECT_THROW_MSG(doc.ParseObject(""), 1151014, "Encountered 0 objects (1 expected) while parsing ''");
    GLOB_EXPECT_THROW_MSG(doc.ParseObject("0 0 m"), 1151014, "Unexpected operator 'm' detected while parsing '0 0 m'");
    // The second argument selects what becomes indirect and is not a depth: 1 makes the outer
    // dictionary indirect, while 2 leaves the outer one direct and makes the nested one indirect.
    EXPECT_TRUE(doc.ParseObject("<< /A << /B 1 >> >>", 1).IsIndirect());
    GLOB_Object nested = doc.ParseObject("<< /A << /B 1 >> >>", 2);
    EXPECT_FALSE(nested.IsIndirect());
    EXPECT_TRUE(nested.Get("A").IsIndirect());
}

TEST(GLOB_ObjectFactory, ScratchDocumentUsers) {
    int before = GLOB_ObjectFactory::GetUserCount();
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    EXPECT_GE(GLOB_ObjectFactory::GetUserCount(), 1);
    {
        GLOB_ObjectFactory user1;
        GLOB_ObjectFactory user2;
        // Asking for the scratch document with no users yet leaves a count of 1. Starting from 0,
        // the two factories thus give 3; starting from 2, they give 4.
        EXPECT_EQ(GLOB_ObjectFactory::GetUserCount(), (before ? before : 1) + 2);
        EXPECT_EQ(GLOB_ObjectFactory::GetScratchDoc().GetImpl(), scratch.GetImpl());
    }
    EXPECT_EQ(GLOB_ObjectFactory::GetScratchDoc().GetImpl(), scratch.GetImpl());
    EXPECT_EQ(scratch.GetImplTypeName(), "Memory");
    EXPECT_EQ(GLOB_ObjectFactory::NewMark().GetType(), GLOB_TypeMark);
    EXPECT_EQ(GLOB_ObjectFactory::NewString("s").GetImpl(), scratch.GetImpl());
    EXPECT_TRUE(GLOB_ObjectFactory::NewDict(0, true).IsIndirect());
    EXPECT_EQ(GLOB_ObjectFactory::NewArray(0).GetImpl(), scratch.GetImpl());
}
