// Creating, changing, saving and reopening documents through the Cos back end.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>

#include "COSF/iCOSF_PDFL_StreamProc.h"
#include "GLOB/GLOB_DocProgressMonitor.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_PreferencesDoc.h"
#include "../GLOB/GLOB_TestUtil.h"
#include "COSF_TestSupport.h"
#include "GLIB/GLIB_Exception.h"
#include "PDFL/PDFL_CosCalls7.h"

// Shared fixture of the document tests. It adds a check that reads a file a second time with qpdf,
// so that what the back end reads or writes is judged by an independent parser.
class COSF_DocTest : public COSF_Test {
protected:
    // Opens the file both ways with the same password, walks the two object graphs side by side
    // and expects no mismatch. The file must be completely saved before the call, since both
    // readers take it from disk.
    void ExpectEqualToQpdf(const std::string& path, const std::string& password = "") {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(path), 0, password);
        QPDF q;
        q.processFile(path.c_str(), password.c_str());
        COSF_GraphComparer cmp(doc, q);
        cmp.CompareAll();
        EXPECT_EQ(0, cmp.Mismatches());
    }
};

TEST_F(COSF_DocTest, CreateChecksTheHeader) {
    // Each text breaks the header form in one place: another signature, no percent sign, no dash,
    // a line break inside, or nothing at all.
    for (const char* bad : {"%!PS-1.0", "PDF-1.3", "%PDF1.3", "%PDF\n-1.3", ""}) {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        std::string message;
        EXPECT_EQ(1127006, ThrownCode([&] { doc.Create(bad, 0); }, &message)) << bad;
        // The message quotes the header unchanged, even the one with a line break.
        EXPECT_EQ("Invalid CosDoc header \"" + std::string(bad) + "\"; cannot Create() with this value", message);
        EXPECT_FALSE(doc.IsOpen());
    }
    GLOB_Doc prefs = COSF_PDFL_Impl::NewDoc();
    prefs.Create("%VornPrefs-1.0", 0);
    auto* impl = static_cast<COSF_PDFL_Impl*>(prefs.GetImpl());
    // A preferences header makes a bare Cos document: there is a CosDoc handle but no PDDoc, and
    // code that needs the PD layer must expect 0 here.
    EXPECT_EQ(0u, impl->GetPDDoc());
    EXPECT_NE(0u, impl->GetCosDoc());
    EXPECT_FALSE(prefs.IsReadOnly());
    EXPECT_FALSE(prefs.IsSaved());

    GLOB_Doc pdf = COSF_PDFL_Impl::NewDoc();
    pdf.Create("%PDF-1.3\r\n", 0);
    // The line end after the version is accepted but is not part of the stored header.
    EXPECT_EQ("%PDF-1.3", pdf.GetHeader());
    EXPECT_NE(0u, static_cast<COSF_PDFL_Impl*>(pdf.GetImpl())->GetPDDoc());
    EXPECT_EQ("Vorn Plenarix RUV", pdf.GetInfoDict().Get("Producer").GetString());
}

TEST_F(COSF_DocTest, ObjectsOfEveryType) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Create("%PDF-1.4", 0);
    GLOB_Object root = doc.GetRoot();
    root.PutKey("I", doc.NewInteger(-42));
    root.PutKey("B", doc.NewBoolean(true));
    root.PutKey("R", doc.NewReal(2.25));
    root.PutKey("N", doc.NewName("Some Name"));
    // The explicit length of 4 keeps the NUL byte; a plain literal would end after the a. The last
    // byte checks that values above 127 come back unchanged.
    root.PutKey("S", doc.NewString(std::string("a\0b\xff", 4)));
    GLOB_Object array = doc.NewArray(0, true);
    // The array goes from [2] to [1 2] to [1 2 3], and removing index 1 leaves [1 3]. This shows
    // that Insert shifts later items and that PutAt at the current length appends.
    array.Insert(0, doc.NewInteger(2));
    array.Insert(0, doc.NewInteger(1));
    array.PutAt(2, doc.NewInteger(3));
    array.RemoveAt(1);
    root.PutKey("A", array);
    root.PutKey("Z", doc.NewNull());

    EXPECT_EQ(-42, root.Get("I").GetInteger());
    EXPECT_TRUE(root.Get("B").GetBoolean());
    EXPECT_DOUBLE_EQ(2.25, root.Get("R").GetReal());
    EXPECT_EQ("Some Name", root.Get("N").GetName());
    EXPECT_EQ(std::string("a\0b\xff", 4), root.Get("S").GetString());
    EXPECT_EQ(2, root.Get("A").Length());
    EXPECT_EQ(3, root.Get("A").GetAt(1).GetInteger());
    // The second argument of NewArray asked for an indirect object, so the array has a real object
    // number, while the direct integer below reports (-1, -1).
    EXPECT_TRUE(root.Get("A").IsIndirect());
    EXPECT_GT(root.Get("A").GetObjectID().GetNumber(), 0);
    EXPECT_EQ(GLOB_ObjectID(-1, -1), root.Get("I").GetObjectID());
    // A key holding null is known, but a lookup finds nothing.
    GLOB_Object out;
    EXPECT_TRUE(root.Known("Z"));
    EXPECT_FALSE(root.Lookup("Z", out));
    EXPECT_FALSE(root.Lookup("Missing", out));
    // Get does not throw for a missing key but returns a null object, so only Known tells a stored
    // null from an absent key.
    EXPECT_EQ(GLOB_TypeNull, root.Get("Missing").GetType());

    // Read back through the host's fixed entry, reals round to 16.16 and saturate.
    struct Row {
        double value;
        ASFixed fixed;
    };
    // Fixed values count 1/65536: 0.5 is 0x8000, 0.00001 is 0.66 of a unit and rounds up to 1, and
    // 1e9 lies far beyond the range and stops at the largest value.
    for (const Row& r : {Row{0.5, 0x8000}, Row{-0.5, -0x8000}, Row{0.00001, 1}, Row{1e9, 0x7FFFFFFF}}) {
        GLOB_Object real = doc.NewReal(r.value);
        EXPECT_EQ(r.fixed, PDFL_CosFixedValue(COSF_PDFL_Impl::GetCosObj(real))) << r.value;
    }
    // The back end's own value is held to about one 16.16 step here; exact equality is tested in
    // RealsKeepFullPrecision.
    EXPECT_NEAR(1000.1234, doc.NewReal(1000.1234).GetReal(), 1.0 / 65535);

    // Keys sorted by bytes, a key before its extensions.
    GLOB_Object d = doc.NewDict(3);
    // Put in out of order, so that a list in insertion order would fail the comparison.
    for (const char* k : {"b", "a", "ab"}) d.PutKey(k, doc.NewInteger(1));
    GLOB_KeyList keys;
    d.GetKeys(keys, false);
    EXPECT_EQ((GLOB_KeyList{"a", "ab", "b"}), keys);
    EXPECT_EQ(3, d.CountKeys());

    // Removing a key of a stream removes it from the stream's dictionary.
    GLOB_Object dict = doc.NewDict(1);
    dict.PutKey("Extra", doc.NewInteger(5));
    GLOB_Object stream = doc.NewStream(GLOB_StreamData(std::string("body")), dict);
    EXPECT_TRUE(stream.Known("Extra"));
    stream.Remove("Extra");
    EXPECT_FALSE(stream.GetStreamDict().Known("Extra"));

    // Wrapping: direct scalars of any document, containers only of their own.
    GLOB_Doc other = COSF_PDFL_Impl::NewDoc();
    other.Create("%PDF-1.4", 0);
    GLOB_Object foreignInt = other.NewInteger(9);
    // An integer carries no reference into its document, so wrapping it for another one is
    // allowed.
    EXPECT_EQ(9, COSF_PDFL_Impl::WrapCosObj(doc, COSF_PDFL_Impl::GetCosObj(foreignInt)).GetInteger());
    GLOB_Object foreignDict = other.NewDict(0, true);
    std::string message;
    EXPECT_EQ(1127009,
              ThrownCode([&] { COSF_PDFL_Impl::WrapCosObj(doc, COSF_PDFL_Impl::GetCosObj(foreignDict)); }, &message));
    EXPECT_EQ("GLOB_Doc does not match PDFL_CosObj's document", message);
    // Wrapping the handle of an object in its own document gives an object equal to the first, not
    // a copy.
    EXPECT_TRUE(COSF_PDFL_Impl::WrapCosObj(doc, COSF_PDFL_Impl::GetCosObj(array)) == array);
}

// Reals are read and written at full precision: values beyond ±32768 (a
// real file's, and new ones saved and read again) keep their value.
TEST_F(COSF_DocTest, RealsKeepFullPrecision) {
    std::string path = m_folder.File("bigreal.pdf");
    COSF_WriteBytes(path, COSF_ReadBytes(std::string(VORN_TEST_DATA) + "/objects/bigreal.pdf"));
    ExpectEqualToQpdf(path);
    // These values have exact binary forms, so they can be compared with EXPECT_EQ without a
    // tolerance.
    const double stored[] = {100000.5, 32768.0, -40000.25, 1.5};
    // 0.1 and 1/3 have no exact binary form. They come back equal only if enough digits are
    // written, and 17 significant digits are enough for any double.
    const double made[] = {100000.5, -40000.25, 1e9, 0.1, 1.0 / 3.0, 123456.789012345};
    std::string saved = m_folder.File("saved.pdf");
    {
        // The inner block ends this document before the saved file is opened, so the values below
        // can come only from the file.
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(path), 0, "");
        GLOB_Object big = doc.GetRoot().Get("Big");
        ASSERT_EQ(4, big.Length());
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(GLOB_TypeReal, big.GetAt(i).GetType());
            EXPECT_EQ(stored[i], big.GetAt(i).GetReal()) << i;
        }
        GLOB_Object list = doc.NewArray(0, true);
        for (double v : made) {
            // Writing at the index equal to the length appends, so the list grows in the order of
            // the source values.
            list.PutAt(list.Length(), doc.NewReal(v));
            EXPECT_EQ(v, list.GetAt(list.Length() - 1).GetReal());
        }
        doc.GetRoot().PutKey("Made", list);
        doc.SaveAs(COSF_Spec(saved), 0);
    }
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(saved), 0, "");
    GLOB_Object list = doc.GetRoot().Get("Made");
    ASSERT_EQ(static_cast<int>(std::size(made)), list.Length());
    for (int i = 0; i < list.Length(); ++i) EXPECT_EQ(made[i], list.GetAt(i).GetReal()) << i;
    // The values from the original file must survive the save as well, not just the newly made
    // ones.
    EXPECT_EQ(-40000.25, doc.GetRoot().Get("Big").GetAt(2).GetReal());
}

// The back end makes a new stream handle (a core of its own) each time a
// stream's data is asked for: the progress monitor follows the reads of the
// handle that was opened, not only of the one that was announced, and traces
// nothing for them.
TEST_F(COSF_DocTest, ProgressFollowsReadsOfNewHandlesOnAnnouncedStreams) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Create("%PDF-1.4", 0);
    GLOB_Object a = doc.NewStream(GLOB_StreamData(std::string(1000, 'a')), GLOB_Object());
    GLOB_Object b = doc.NewStream(GLOB_StreamData(std::string(3000, 'b')), GLOB_Object());
    GLOB_Object contents = doc.NewArray(2);
    contents.PutAt(0, a);
    contents.PutAt(1, b);
    // Progress here runs from 0.2 to 0.6, so the 4000 announced bytes share a span of 0.4.
    GLOB_DocProgressMonitor monitor(nullptr, 0.5, 0.2, 0.6);
    monitor.AddStreams(contents);
    // The condition the test rests on: asking twice for the data of one stream gives two separate
    // cores. A monitor that knew just the announced handle would miss the reads below.
    EXPECT_FALSE(a.GetStreamData().IsSameCore(a.GetStreamData()));
    GLOB_TraceCapture traces;
    GLOB_ReadStreamRaw(a, -1, true);
    // A quarter of the bytes is read: 0.2 + 0.25 * 0.4 = 0.3.
    EXPECT_DOUBLE_EQ(monitor.GetProgress(), 0.2 + 1000.0 / 4000 * 0.4);
    GLOB_ReadStreamRaw(b, 1500, false);
    // Half of the second stream is added: 2500 of 4000 bytes is 0.625, and 0.2 + 0.625 * 0.4 =
    // 0.45.
    EXPECT_DOUBLE_EQ(monitor.GetProgress(), 0.45);
    EXPECT_TRUE(GLOB_TraceCapture::Lines().empty())
        << (GLOB_TraceCapture::Lines().empty() ? std::string() : GLOB_TraceCapture::Lines()[0].second);
}

// Host atoms are texts without NUL bytes: a name holding one (written #00)
// would be cut and meet another key. Storing it is refused with a coded
// error; looking it up finds nothing, and the key it would meet stays as it
// was. A copy of such an object from a memory document is refused too.
TEST_F(COSF_DocTest, NamesHoldingANulByteAreRefused) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Create("%PDF-1.4", 0);
    // Cut at the NUL this name would read A, the key stored next, which makes any mix-up visible.
    // The length argument keeps all three bytes.
    const std::string nul("A\0B", 3);
    GLOB_Object dict = doc.NewDict(2, true);
    dict.PutKey("A", doc.NewInteger(1));
    std::string message;
    EXPECT_EQ(1151045, ThrownCode([&] { dict.PutKey(nul, doc.NewInteger(2)); }, &message));
    EXPECT_NE(message.find("NUL"), std::string::npos) << message;
    EXPECT_EQ(1151045, ThrownCode([&] { doc.NewName(nul); }));
    EXPECT_EQ(dict.Get("A").GetInteger(), 1);
    EXPECT_EQ(dict.Get(nul).GetType(), GLOB_TypeNull);
    EXPECT_FALSE(dict.Known(nul));
    GLOB_Object found;
    EXPECT_FALSE(dict.Lookup(nul, found));
    // Removing the refused name must not take A with it, so the count stays at 1.
    dict.Remove(nul);
    EXPECT_EQ(dict.CountKeys(), 1);

    // The memory back end does accept such a key, which makes it the source for a copy that has to
    // fail on the way into the Cos document.
    GLOB_Doc memory = GLOB_Memory_Impl::NewDoc();
    GLOB_Object source = memory.NewDict(2);
    source.PutKey("A", memory.NewInteger(1));
    source.PutKey(nul, memory.NewInteger(2));
    EXPECT_EQ(1151045, ThrownCode([&] { doc.Copy(source, 1); }));
}

TEST_F(COSF_DocTest, StreamsMadeFromAnyBody) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Create("%PDF-1.4", 0);
    std::string text(70000, 'q');
    // Changing a letter at every 97th byte varies the text, so bytes lost or moved around a buffer
    // boundary are likely to show up in the comparison.
    for (size_t i = 0; i < text.size(); i += 97) text[i] = static_cast<char>('a' + i % 26);
    // The filter name comes from the scratch document, not from doc, so the back end has to take
    // over a foreign name when it builds the stream dictionary.
    GLOB_Object flate = GLOB_ObjectFactory::GetScratchDoc().NewName("FlateDecode");
    GLOB_Object encoded = doc.NewStream(GLOB_StreamData(COSF_Deflate(text), flate, GLOB_Object()), doc.NewDict(0));
    EXPECT_EQ("FlateDecode", encoded.Get("Filter").GetName());
    // Mode 0 reads the decoded body and mode 1 the stored bytes. The second check shows that data
    // which arrives encoded is kept as it is and not compressed again. EXPECT_TRUE keeps a failure
    // from printing 70000 characters.
    EXPECT_TRUE(text == COSF_GraphComparer::ReadAll(encoded.GetStreamData(), 0));
    EXPECT_TRUE(COSF_Deflate(text) == COSF_GraphComparer::ReadAll(encoded.GetStreamData(), 1));
    GLOB_Object plain = doc.NewStream(GLOB_StreamData(text), doc.NewDict(0));
    EXPECT_TRUE(text == COSF_GraphComparer::ReadAll(plain.GetStreamData(), 0));
    // Without a filter the stored length equals the text length.
    EXPECT_EQ(70000, doc.GetImpl()->GetStreamLength(plain));

    // The bridge fills whole buffers while the body lasts.
    iCOSF_PDFL_StreamProc bridge(GLOB_StreamData(std::string(2500, 'x')));
    bridge.Open();
    char buffer[1000];
    // The body of 2500 bytes arrives as 1000, 1000 and 500, and 0 then marks the end. A short
    // count before the end would break this rule.
    EXPECT_EQ(1000, bridge.Fill(buffer, 1000));
    EXPECT_EQ(1000, bridge.Fill(buffer, 1000));
    EXPECT_EQ(500, bridge.Fill(buffer, 1000));
    EXPECT_EQ(0, bridge.Fill(buffer, 1000));
}

TEST_F(COSF_DocTest, SaveIncrementalAndFullThenReopenKeepsEveryObject) {
    std::string path = m_folder.File("doc.pdf");
    // Twelve pages at version 1.3, so that the later header check proves a real change of version.
    COSF_MakePDF(path, 12, nullptr, "1.3");
    {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "");
        doc.GetRoot().PutKey("VORN_Added", doc.NewString("incremental"));
        // The false asks for an incremental save. The qpdf comparison after the block checks that
        // the file with its appended part still reads as one consistent graph.
        doc.Save(4, false);
        EXPECT_TRUE(doc.IsSaved());
    }
    ExpectEqualToQpdf(path);
    {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "");
        // Reading the key from the first round shows that the reopened file includes the
        // incremental part before the full save rewrites it.
        EXPECT_EQ("incremental", doc.GetRoot().Get("VORN_Added").GetString());
        doc.GetRoot().PutKey("VORN_Full", doc.NewInteger(7, true));
        // A full save with version argument 5 moves the header to 1.5, both in the open document
        // and, as checked below, in the file.
        doc.Save(5, true);
        EXPECT_EQ("%PDF-1.5", doc.GetHeader());
        doc.SaveAs(COSF_Spec(m_folder.File("copy.pdf")), 4);
    }
    EXPECT_EQ("%PDF-1.5", COSF_ReadBytes(path).substr(0, 8));
    ExpectEqualToQpdf(path);
    ExpectEqualToQpdf(m_folder.File("copy.pdf"));
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(m_folder.File("copy.pdf")), 0, "");
    // The copy must hold the change made before the full save and the page tree of the first file.
    EXPECT_EQ(7, doc.GetRoot().Get("VORN_Full").GetInteger());
    EXPECT_EQ(12, doc.GetRoot().Get("Pages").Get("Count").GetInteger());
}

namespace {

// Runs the work while files larger than 1000 bytes cannot be written.
void WithSmallFileLimit(const std::function<void()>& work) {
    struct rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process. Ignored, it lets the write that crosses the limit fail
    // with an error, which is the case under test; it must be ignored before the limit is lowered.
    auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Just the soft limit changes, so the process may raise it again afterwards without special
    // rights.
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // The work has to return normally, since the limit and the handler are put back by the lines
    // after it. The callers catch their exceptions with ThrownCode for this reason.
    work();
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
}

}  // namespace

TEST_F(COSF_DocTest, FailedSaveLeavesTheTargetUntouched) {
    std::string target = m_folder.File("target.dat");
    COSF_WriteBytes(target, "%VornPrefs-1.0 the user's own file\n");
    std::string fresh = m_folder.File("fresh.dat");
    GLOB_Doc prefs = COSF_PDFL_Impl::NewDoc();
    prefs.Create("%VornPrefs-1.0", 0);
    // A string of 5000 bytes makes sure that the saved file crosses the limit of 1000.
    prefs.GetRoot().PutKey("Big", prefs.NewString(std::string(5000, 'p')));
    // Codes are gathered under the limit and checked after it, because a failure report written to
    // a log file would fall under the limit too.
    int toTarget = 0, toFresh = 0;
    WithSmallFileLimit([&] {
        toTarget = ThrownCode([&] { prefs.SaveAs(COSF_Spec(target), 4); });
        toFresh = ThrownCode([&] { prefs.SaveAs(COSF_Spec(fresh), 4); });
    });
    EXPECT_NE(0, toTarget);
    EXPECT_NE(0, toFresh);
    // The old content must remain byte for byte, so a save may not open the target for writing
    // before the new data is complete.
    EXPECT_EQ("%VornPrefs-1.0 the user's own file\n", COSF_ReadBytes(target));
    EXPECT_FALSE(std::filesystem::exists(fresh)) << "a failed save-as left a file behind";
    // The document stays usable and saves once the limit is gone; closing
    // it keeps what was saved.
    prefs.SaveAs(COSF_Spec(target), 4);
    // The same document object is saved again, which shows that the failed attempts left its state
    // usable.
    EXPECT_EQ("%VornPrefs-1.3", COSF_ReadBytes(target).substr(0, 14));
    prefs.Close();
    EXPECT_EQ("%VornPrefs-1.3", COSF_ReadBytes(target).substr(0, 14)) << "closing emptied the saved file";
}

// A PDF document larger than the file size limit: the writer's buffered
// writes fail, and the save must say so instead of renaming a cut file over
// the target.
TEST_F(COSF_DocTest, FailedPdfSaveLeavesTheTargetUntouched) {
    std::string source = m_folder.File("big.pdf");
    // Sixty pages bring the document well over the limit of 1000 bytes.
    COSF_MakePDF(source, 60);
    std::string target = m_folder.File("target.pdf");
    COSF_WriteBytes(target, "%PDF-1.4 the user's own file\n");
    std::string fresh = m_folder.File("fresh.pdf");
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    // Opened without the writable flag: saving under another name is still possible.
    doc.Open(COSF_Spec(source), 0, "");
    int toTarget = 0, toFresh = 0;
    WithSmallFileLimit([&] {
        toTarget = ThrownCode([&] { doc.SaveAs(COSF_Spec(target), 0); });
        toFresh = ThrownCode([&] { doc.SaveAs(COSF_Spec(fresh), 0); });
    });
    EXPECT_NE(0, toTarget);
    EXPECT_NE(0, toFresh);
    EXPECT_EQ("%PDF-1.4 the user's own file\n", COSF_ReadBytes(target));
    EXPECT_FALSE(std::filesystem::exists(fresh));
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(m_folder.Path())) {
        (void)entry;
        ++files;
    }
    // The two files are big.pdf and target.pdf. A third would be a partial copy or a temporary
    // file that the failed save did not remove.
    EXPECT_EQ(2, files) << "a temporary file was left behind";
    // Without the limit the same save goes through.
    doc.SaveAs(COSF_Spec(fresh), 0);
    doc.Close();
    // The copy made after the failures is compared object by object, so objects damaged by a
    // failed attempt would show.
    ExpectEqualToQpdf(fresh);
}

// Runs each pair of header and version argument through create, save, reopen and save-as. The
// table shows that the kind of document stays and only the number can change: 4 writes 1.3 and 5
// writes 1.5, while 0 and 9 leave 1.0 as it was.
TEST_F(COSF_DocTest, PreferencesAndTrapParameterDocumentsKeepTheirHeaders) {
    struct Case {
        const char* header;
        int version;
        const char* written;
    };
    const Case cases[] = {
        {"%VornPrefs-1.0", 4, "%VornPrefs-1.3"},         {"%VornPrefs-1.0", 0, "%VornPrefs-1.0"},
        {"%VornPrefs-1.0", 5, "%VornPrefs-1.5"},         {"%VornPrefs-1.0", 9, "%VornPrefs-1.0"},
        {"%VornTrapParams-1.0", 4, "%VornTrapParams-1.3"}, {"%VornTrapParams-1.0", 1, "%VornTrapParams-1.0"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.header) + " " + std::to_string(c.version));
        // The counter gives each case its own file, so no case can read what another one wrote.
        std::string path = m_folder.File("settings" + std::to_string(n++) + ".dat");
        {
            GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
            // Created with a file name, so that the plain Save below already knows its target.
            doc.Create(COSF_Spec(path), c.header, 0);
            GLOB_Object root = doc.GetRoot();
            root.PutKey("Units", doc.NewName("mm"));
            root.PutKey("Width", doc.NewReal(0.25));
            GLOB_Object list = doc.NewArray(0, true);
            list.PutAt(0, doc.NewString("first"));
            root.PutKey("Recent", list);
            doc.Save(c.version, false);
            EXPECT_EQ(c.written, doc.GetHeader());
        }
        std::string bytes = COSF_ReadBytes(path);
        EXPECT_EQ(c.written, bytes.substr(0, std::strlen(c.written)));
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "");
        EXPECT_EQ(c.written, doc.GetHeader());
        // A reopened settings file is again a bare Cos document without a PDDoc.
        EXPECT_EQ(0u, static_cast<COSF_PDFL_Impl*>(doc.GetImpl())->GetPDDoc());
        EXPECT_EQ("mm", doc.GetRoot().Get("Units").GetName());
        EXPECT_DOUBLE_EQ(0.25, doc.GetRoot().Get("Width").GetReal());
        EXPECT_EQ("first", doc.GetRoot().Get("Recent").GetAt(0).GetString());
        // Saved again under a new name, the document keeps its kind of header.
        std::string again = path + ".copy";
        // Version argument 0 keeps the header the file already has, so the number written by the
        // first save must appear again.
        doc.SaveAs(COSF_Spec(again), 0);
        EXPECT_EQ(c.written, COSF_ReadBytes(again).substr(0, std::strlen(c.written)));
    }
}

TEST_F(COSF_DocTest, Security) {
    std::string path = m_folder.File("sec.pdf");
    COSF_MakePDF(path, 2);
    {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "");
        std::string message;
        // One character more than the 255 allowed. The code 1127003 also stands for other security
        // failures in this test, so the message is checked to tell them apart.
        EXPECT_EQ(1127003, ThrownCode([&] { doc.SetDocSecurity(std::string(256, 'u'), "owner", 0, ""); }, &message));
        EXPECT_NE(std::string::npos, message.find("longer than 255"));
        // The permission bits deny rather than grant: 0x02 takes printing away, as qpdf confirms
        // below, and leaves other changes allowed.
        doc.SetDocSecurity("user", "owner", 0x02, "");
        doc.Save(0, false);
    }
    {
        QPDF q;
        q.processFile(path.c_str(), "user");
        EXPECT_TRUE(q.isEncrypted());
        EXPECT_FALSE(q.allowPrintLowRes());
        EXPECT_TRUE(q.allowModifyOther());
    }
    GLOB_Doc locked = COSF_PDFL_Impl::NewDoc();
    // The user password is set, so opening with an empty one must fail.
    EXPECT_EQ(1127003, ThrownCode([&] { locked.Open(COSF_Spec(path), 0, ""); }));
    {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "user");
        EXPECT_EQ(0x01 | 0x02, doc.GetPermissions());  // no security change, no printing
        std::string message;
        // The document was opened with the user password, which does not entitle to a change of
        // security; a wrong owner password is refused before anything changes.
        EXPECT_EQ(1127003, ThrownCode([&] { doc.SetDocSecurity("", "", 0, "wrong"); }, &message));
        EXPECT_EQ("Unable to change security; The owner password is required for this action.", message);
        // With the right owner password two empty passwords and no denied permissions remove the
        // encryption. At the end qpdf opens the file without a password and finds it unencrypted.
        doc.SetDocSecurity("", "", 0, "owner");
        doc.Save(0, false);
    }
    QPDF q;
    q.processFile(path.c_str());
    EXPECT_FALSE(q.isEncrypted());
}

TEST_F(COSF_DocTest, InformationAndTrappedState) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Create("%PDF-1.4", 0);
    // Nine bytes with a NUL in the middle: information texts are counted strings and must not end
    // at the NUL.
    doc.SetInfo("Author", std::string("Pre\0press", 9));
    EXPECT_EQ(std::string("Pre\0press", 9), doc.GetInfoDict().Get("Author").GetString());
    doc.SetTrapped("True");
    EXPECT_EQ("True", doc.GetInfoDict().Get("Trapped").GetName());
    // An empty state removes the key altogether instead of storing an empty name.
    doc.SetTrapped("");
    EXPECT_FALSE(doc.GetInfoDict().Known("Trapped"));
}

// The texts of enumerated keys are kept by the back end while its document
// is open. Fewer keys than it keeps at once and more, each enumerated twice,
// and the keys of the next documents made in the same back end (whose keys
// get the same slots as the last one's) must each read as their own.
TEST_F(COSF_DocTest, EnumeratedKeysReadTheirOwnTextsAcrossDocuments) {
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    for (int count : {100, 600}) {
        for (const char* prefix : {"First", "Second", "Third"}) {
            // The same document object is closed and created again, so its back end goes on from
            // one prefix to the next. Texts left over from First would show up as wrong keys under
            // Second.
            doc.Close();
            doc.Create("%PDF-1.4", 0);
            GLOB_Object dict = doc.NewDict(0, true);
            GLOB_KeyList expected;
            for (int i = 0; i < count; ++i) {
                std::string key = prefix + std::to_string(i);
                dict.PutKey(key, doc.NewInteger(i));
                expected.push_back(key);
            }
            // The back end lists keys in byte order, where First10 comes before First2, so the
            // expected list is sorted as strings.
            std::sort(expected.begin(), expected.end());
            for (int round = 0; round < 2; ++round) {
                GLOB_KeyList keys;
                dict.GetKeys(keys, false);
                EXPECT_EQ(expected, keys) << prefix << " " << count << " round " << round;
                GLOB_KeyValueList entries;
                dict.GetKeyValues(entries, false);
                ASSERT_EQ(expected.size(), entries.size()) << prefix;
                // Each value is the number in its key, so the key can be rebuilt from the value:
                // 17 belongs to First17. This catches texts that are swapped between entries,
                // which a comparison of counts would miss.
                for (const auto& [key, value] : entries)
                    ASSERT_EQ(key, prefix + std::to_string(value.GetInteger())) << count << " round " << round;
            }
        }
    }
}

TEST_F(COSF_DocTest, DocumentsOpenedElsewhereAreNotClosed) {
    std::string path = m_folder.File("shared.pdf");
    COSF_MakePDF(path, 3);
    GLOB_Doc owner = COSF_PDFL_Impl::NewDoc();
    owner.Open(COSF_Spec(path), 0, "");
    // The handle belongs to the owner's document; the views made from it borrow it.
    PDDoc pd = static_cast<COSF_PDFL_Impl*>(owner.GetImpl())->GetPDDoc();
    {
        GLOB_Doc view = COSF_PDFL_Impl::WrapPDDoc(pd);
        EXPECT_TRUE(view.IsOpen());
        // A wrapped document is treated as read-only and saved although nobody opened it through
        // this object.
        EXPECT_TRUE(view.IsReadOnly());
        EXPECT_TRUE(view.IsSaved());
        EXPECT_EQ(3, view.GetRoot().Get("Pages").Get("Count").GetInteger());
        GLOB_Doc cosView = COSF_PDFL_Impl::WrapCosDoc(COSF_PDFL_Impl::GetCosDoc(owner));
        // Both ways in reach the same underlying document, so the root has the same object number.
        EXPECT_EQ(owner.GetRoot().GetObjectID(), cosView.GetRoot().GetObjectID());
        // Closing ends this view alone. The page count read through the owner afterwards would
        // fail if the PDDoc had been closed with it.
        view.Close();
        EXPECT_FALSE(view.IsOpen());
    }
    // The document is still open for its owner.
    EXPECT_EQ(3, owner.GetRoot().Get("Pages").Get("Count").GetInteger());
}

TEST_F(COSF_DocTest, PreferencesStoreOverTheCosLayer) {
    std::string path = m_folder.File("prefs.dat");
    {
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Create(COSF_Spec(path), "%VornPrefs-1.0", 0);
        GLOB_PreferencesDoc prefs;
        // The file is new, so the private dictionary starts from the defaults in this text; Units
        // is then changed to a value that differs from both sets of defaults.
        prefs.Attach(doc, "DMRG", "<< /Highlight [1 0 0] /Units /mm /Recent [ (a.pdf) (b.pdf) ] >>", 1);
        prefs.GetPrivateDict().PutKey("Units", doc.NewName("pt"));
        doc.Save(4, false);
    }
    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(path), COSF_PDFL_Impl::kOpenWritable, "");
    EXPECT_EQ("%VornPrefs-1.3", doc.GetHeader());
    GLOB_PreferencesDoc prefs;
    // Attached again with other defaults. Stored entries win over them, so Units stays pt and
    // Highlight still begins with 1, while Added, which the file does not have yet, is taken from
    // the new text.
    prefs.Attach(doc, "DMRG", "<< /Highlight [0 1 0] /Units /mm /Added true >>", 1);
    GLOB_Object mine = prefs.GetPrivateDict();
    EXPECT_EQ("pt", mine.Get("Units").GetName());
    EXPECT_EQ(1, mine.Get("Highlight").GetAt(0).GetInteger());
    EXPECT_EQ("b.pdf", mine.Get("Recent").GetAt(1).GetString());
    EXPECT_TRUE(mine.Get("Added").GetBoolean());
}
