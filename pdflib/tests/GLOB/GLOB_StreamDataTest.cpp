/*
 * Exercises stream bodies from writing to reading: bytes pass through a filter chain into a memory
 * buffer or a file and are read back raw or decoded. A body is filled with Write, closed with
 * FinishWriting, and then read through a state from OpenRead that has to be given back with
 * CloseRead. Filters and their parameters arrive as PDF objects, from which GLOB_Filter builds the
 * chain. Other cases check sharing, comparison, the messages that observers get, and the errors
 * for bad filters, parameters, files and data.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "FILT/FILT_Filter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GFIL/GFIL_FileSystemPosix.h"
#include "GFIL/GFIL_FileUtils.h"
#include "GLIB/GLIB_Callback.h"
#include "GLIB/GLIB_MessageTarget.h"
#include "GLOB/GLOB_Doc.h"
#include "GLOB/GLOB_DocStreamOpenMessage.h"
#include "GLOB/GLOB_Filter.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_NewStreamMessage.h"
#include "FILT/FILT_DCTEncode.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_OperatorParser.h"
#include "GLOB/GLOB_StreamCloseMessage.h"
#include "GLOB/GLOB_StreamData.h"
#include "GLOB/GLOB_StreamFinishWritingMessage.h"
#include "GLOB/GLOB_StreamReadMessage.h"
#include "GLOB/GLOB_StreamSeekMessage.h"
#include "GLOB/GLOB_StreamWriteMessage.h"
#include "GLOB/iGLOB_StreamData_Buffer.h"
#include "GLOB/iGLOB_StreamData_FileHandle.h"
#include "GLOB/iGLOB_StreamData_String.h"
#include "GLOB_TestUtil.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace GLOB_StreamDataTest_cases {

namespace {

GLOB_Object Parse(const std::string& text) { return GLOB_ObjectFactory::GetScratchDoc().ParseObject(text); }

// The term i * 7 alone repeats after 256 bytes; i / 13 shifts it, so the pattern repeats after 13
// * 256 = 3328 bytes. Neighbouring blocks of 4096 bytes therefore differ, and a lost or swapped
// block shows up in a comparison.
std::string Pattern(size_t n) {
    std::string s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>((i * 7 + i / 13) & 0xFF));
    return s;
}

// Returns a finished body, ready to be read. The bytes go in as pieces of step bytes with a
// shorter last one; empty input makes no Write call at all, which gives an empty but finished
// body.
GLOB_StreamData WriteAll(const GLOB_Object& filter, const GLOB_Object& parms, int mode, const std::string& bytes,
                         size_t step = 1000) {
    GLOB_StreamData s(filter, parms, mode);
    for (size_t pos = 0; pos < bytes.size(); pos += step) s.Write(bytes.data() + pos, static_cast<std::int64_t>(std::min(step, bytes.size() - pos)));
    s.FinishWriting();
    return s;
}

bool FileExists(const GFIL_FileSpec& spec) {
    struct stat st;
    // Any failure of stat counts as absent, not just a missing file.
    return ::stat(GLIB_ToNarrow(GFIL_GetPath(spec)).c_str(), &st) == 0;
}

// Records the messages of streams.
class Listener : public GLIB_MessageTarget {
public:
    void OnNew(GLOB_NewStreamMessage*) { log.push_back("new"); }
    void OnWrite(GLOB_StreamWriteMessage* m) { log.push_back("write " + std::to_string(m->GetByteCount())); }
    void OnFinish(GLOB_StreamFinishWritingMessage*) { log.push_back("finish"); }
    void OnOpen(GLOB_DocStreamOpenMessage*) { log.push_back("open"); }
    void OnRead(GLOB_StreamReadMessage* m) { log.push_back("read " + std::to_string(m->GetRawPosition())); }
    void OnSeek(GLOB_StreamSeekMessage* m) { log.push_back("seek " + std::to_string(m->GetPosition())); }
    void OnClose(GLOB_StreamCloseMessage*) { log.push_back("close"); }
    // OnNew is left out, because that message is sent while a stream is being made, before there
    // is an object to register on. The Messages case gets it from the class-wide dispatcher.
    void Watch(GLIB_Observable& o) {
        o.Register(GLIB_NewCallback(this, &Listener::OnWrite));
        o.Register(GLIB_NewCallback(this, &Listener::OnFinish));
        o.Register(GLIB_NewCallback(this, &Listener::OnOpen));
        o.Register(GLIB_NewCallback(this, &Listener::OnRead));
        o.Register(GLIB_NewCallback(this, &Listener::OnSeek));
        o.Register(GLIB_NewCallback(this, &Listener::OnClose));
    }
    std::vector<std::string> log;
};

TEST(GLOB_StreamData, FilterChainsRoundTrip) {
    GLOB_ObjectFactory factory;
    const std::string plain = Pattern(50000);
    // Null in a parameter array stands for a filter without parameters. In the row with three
    // colours and ten columns a row takes 30 bytes, and 50000 = 1666 * 30 + 20, so the predictor
    // also has to cope with a short last row.
    struct Case {
        const char* filter;
        const char* parms;
    } cases[] = {
        {"/FlateDecode", "null"},
        {"/FlateDecode", "<< /Predictor 12 /Columns 5 >>"},
        {"/FlateDecode", "<< /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 10 >>"},
        {"/ASCII85Decode", "null"},
        {"/ASCIIHexDecode", "null"},
        {"/RunLengthDecode", "null"},
        {"[/ASCII85Decode /FlateDecode]", "[null << /Predictor 12 /Columns 5 >>]"},
        {"[/ASCIIHexDecode /RunLengthDecode]", "null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " " + c.parms);
        GLOB_Object filter = Parse(c.filter), parms = Parse(c.parms);
        GLOB_StreamData s = WriteAll(filter, parms, 1, plain);
        // The plain bytes passed through Write, so their number is known at once. The copy made
        // from raw bytes below learns its decoded length from the first complete decoded read.
        EXPECT_TRUE(s.IsDecodedLengthKnown());
        EXPECT_EQ(s.GetDecodedLength(), 50000);
        EXPECT_EQ(s.ReadDecoded(), plain);
        // The raw bytes decode through an independently built chain too, and a
        // stream holding them unchanged decodes to the same bytes.
        std::string raw = s.ReadRaw();
        EXPECT_EQ(static_cast<int64_t>(raw.size()), s.GetRawLength());
        GLOB_StreamData copy(raw, filter, parms);
        EXPECT_FALSE(copy.IsDecodedLengthKnown());
        EXPECT_EQ(copy.ReadDecoded(), plain);
        EXPECT_TRUE(copy.IsDecodedLengthKnown());
        EXPECT_EQ(copy.GetDecodedLength(), 50000);
        EXPECT_TRUE(s.IsDataEqual(copy));
    }
    // ASCII85 then Flate in the array: the encoded bytes are ASCII85 text.
    GLOB_StreamData s = WriteAll(Parse("[/ASCII85Decode /FlateDecode]"), Parse("null"), 1, plain);
    std::string raw = s.ReadRaw();
    // "~>" is the ASCII85 end mark. Finding it last shows that ASCII85 was applied after Flate:
    // the array lists filters in decoding order, so encoding runs from its end to its start.
    EXPECT_EQ(raw.substr(raw.size() - 2), "~>");
    // The encoder breaks its text into lines with carriage returns.
    EXPECT_NE(raw.find('\r'), std::string::npos);
}

TEST(GLOB_StreamData, SpillsToATemporaryFileAndDeletesIt) {
    GLOB_ObjectFactory factory;
    // Exactly 4096 bytes still fit into the write buffer and stay in memory. One byte more, as in
    // the 4097 written below, moves the body to a file.
    GLOB_StreamData fits = WriteAll(GLOB_Object(), GLOB_Object(), 0, std::string(4096, 'a'), 4096);
    EXPECT_NE(dynamic_cast<iGLOB_StreamData_Buffer*>(fits.GetStorage()), nullptr);
    EXPECT_EQ(fits.ReadRaw(), std::string(4096, 'a'));

    // Declared outside the block, so that the file can be looked for after its stream is gone.
    GFIL_FileSpec spill;
    {
        const std::string big = Pattern(300000);
        // The first piece ends with the b, which puts it at offset 4096, the first position past
        // the buffer. The seek below looks for it there.
        GLOB_StreamData s = WriteAll(GLOB_Object(), GLOB_Object(), 0, std::string(4096, 'a') + "b" + big, 4097);
        auto* file = dynamic_cast<iGLOB_StreamData_FileHandle*>(s.GetStorage());
        ASSERT_NE(file, nullptr);
        spill = file->GetFile().GetFileSpec();
        EXPECT_TRUE(FileExists(spill));
        EXPECT_EQ(s.GetRawLength(), 4097 + 300000);
        EXPECT_EQ(s.ReadDecoded(), std::string(4096, 'a') + "b" + big);
        // Two reads at once: the file stays open until the second closes.
        GLOB_StreamReadState r1 = s.OpenRead(1), r2 = s.OpenRead(1);
        EXPECT_EQ(file->GetOpenReads(), 2);
        // Reading through one state and seeking through the other shows that each keeps its own
        // position, although both use the same file.
        s.Read(r1);
        s.Seek(r2, 4096);
        EXPECT_EQ(s.Read(r2).GetReadPosition()[0], 'b');
        s.CloseRead(r1);
        s.CloseRead(r2);
        EXPECT_EQ(file->GetOpenReads(), 0);
        // A large Flate stream of compressible data spills its encoded bytes too.
        GLOB_StreamData packed = WriteAll(Parse("/FlateDecode"), GLOB_Object(), 1, big + big);
        EXPECT_EQ(packed.ReadDecoded(), big + big);
    }
    // With the last handle gone, the temporary file is deleted as well.
    EXPECT_FALSE(FileExists(spill));

    // A buffer size below 4096 acts as 4096.
    GLOB_StreamData small(GLOB_Object(), GLOB_Object(), 0);
    small.SetBufferSize(100);
    EXPECT_EQ(small.GetBufferSize(), 4096);
    GLOB_StreamData text("abc", GLOB_StreamSourceMode_Copy, 100);
    EXPECT_EQ(text.GetBufferSize(), 4096);
}

TEST(GLOB_StreamData, ASpilledStreamWrittenInSmallPiecesKeepsEveryByteInOrder) {
    // Pieces as a separation writes them (a path at a time to each ink's
    // stream): past the buffer into the file, across several of the file's
    // blocks, a last block written only when the writing ends; into a new
    // temporary file and into one the caller opened.
    GLOB_ObjectFactory factory;
    // The length is 28571 * 7 + 6, so the last piece has 6 bytes. As 4096 is not a multiple of 7
    // either, pieces also straddle the edge of the buffer.
    const std::string data = Pattern(200003);
    for (bool callersFile : {false, true}) {
        SCOPED_TRACE(callersFile ? "the caller's file" : "a temporary file");
        GLOB_StreamData s = callersFile ? GLOB_StreamData(GFIL_CreateTempFile(GFIL_AccessReadWrite), GLOB_Object(),
                                                          GLOB_Object(), 0)
                                        : GLOB_StreamData(GLOB_Object(), GLOB_Object(), 0);
        for (std::size_t at = 0; at < data.size(); at += 7)
            s.Write(data.data() + at, static_cast<std::int64_t>(std::min<std::size_t>(7, data.size() - at)));
        s.FinishWriting();
        EXPECT_NE(dynamic_cast<iGLOB_StreamData_FileHandle*>(s.GetStorage()), nullptr);
        // Checked apart from the contents, so that a wrong count shows up even if reading stops at
        // the right place.
        EXPECT_EQ(s.GetRawLength(), static_cast<std::int64_t>(data.size()));
        EXPECT_EQ(s.ReadRaw(), data);
    }
}

TEST(GLOB_StreamData, EmptyAndUnfilteredStreams) {
    GLOB_ObjectFactory factory;
    GLOB_StreamData empty;
    empty.FinishWriting();
    EXPECT_EQ(empty.GetRawLength(), 0);
    EXPECT_TRUE(empty.IsDecodedLengthKnown());
    GLOB_StreamReadState r = empty.OpenRead(0);
    // Reading at the end is no error: the buffer comes back without data and with its end flag
    // set, and that is how a reader knows when to stop.
    FILT_FilterBuffer& b = empty.Read(r);
    EXPECT_EQ(b.DataAvailable(), 0u);
    EXPECT_TRUE(b.IsEndOfData());
    empty.CloseRead(r);

    // Written unchanged with FlateDecode: length unknown until a decoded read ends.
    GLOB_StreamData flated = WriteAll(Parse("/FlateDecode"), GLOB_Object(), 1, "hello");
    GLOB_StreamData unchanged(flated.ReadRaw(), Parse("/FlateDecode"), GLOB_Object());
    EXPECT_FALSE(unchanged.IsDecodedLengthKnown());
    GLOB_EXPECT_THROW_MSG(unchanged.GetDecodedLength(), 1151021,
                          "Cannot retrieve decoded stream length for this stream.");
    EXPECT_EQ(unchanged.ReadDecoded(), "hello");
    EXPECT_EQ(unchanged.GetDecodedLength(), 5);

    // An empty Flate body: an encoded empty stream decodes to nothing.
    GLOB_StreamData flatEmpty = WriteAll(Parse("/FlateDecode"), GLOB_Object(), 1, "");
    EXPECT_EQ(flatEmpty.ReadDecoded(), "");
    EXPECT_TRUE(GLOB_IsEmptyStream(flatEmpty));

    // Source mode 0 decodes the caller's bytes and stores them Flate-encoded.
    std::string hex = "48656C6C6F>";
    GLOB_StreamData recompressed(hex.data(), static_cast<int64_t>(hex.size()), GLOB_StreamSourceMode_Recompress,
                                 Parse("/ASCIIHexDecode"), GLOB_Object(), 4096);
    // After recompression the stream reports the filter of the stored bytes, no longer the hex
    // filter that the caller's bytes came with.
    EXPECT_EQ(recompressed.GetFilter().GetName(), "FlateDecode");
    EXPECT_EQ(recompressed.ReadDecoded(), "Hello");

    GLOB_EXPECT_FATAL(GLOB_StreamData("x", static_cast<GLOB_StreamSourceMode>(3), 4096),
                      "Unknown GLOB_StreamSourceMode value: 3");
}

TEST(GLOB_StreamData, BorrowedAndSharedStorage) {
    GLOB_ObjectFactory factory;
    std::string bytes = "borrowed bytes";
    // The stream reads straight from the caller's string, so that block must stay in place and
    // unchanged for as long as the stream uses it.
    GLOB_StreamData inPlace(bytes.data(), static_cast<int64_t>(bytes.size()), GLOB_StreamSourceMode_InPlace,
                            GLOB_Object(), GLOB_Object(), 4096);
    EXPECT_FALSE(inPlace.GetStorage()->IsShareable());
    // Storage that cannot be shared makes Clone copy the bytes into a new core. For shareable
    // storage, further down, the clone keeps the same core.
    GLOB_StreamData clone = inPlace.Clone(false);
    EXPECT_FALSE(clone.IsSameCore(inPlace));
    bytes.assign(bytes.size(), 'x');  // the caller's block changes (or goes): the clone has its own bytes
    EXPECT_EQ(clone.ReadRaw(), "borrowed bytes");

    // The write buffer of a finished stream belongs to its storage: a stream
    // whose every other handle is gone still reads its bytes, and clones share it.
    GLOB_StreamData kept;
    {
        GLOB_StreamData written = WriteAll(GLOB_Object(), GLOB_Object(), 0, "kept bytes");
        kept = written.Clone(false);
        EXPECT_TRUE(kept.IsSameCore(written));
        EXPECT_TRUE(written.GetStorage()->IsShareable());
    }
    EXPECT_EQ(kept.ReadRaw(), "kept bytes");

    // Text storages: separately built equal texts are not the same data.
    GLOB_StreamData t1(std::string("same")), t2(std::string("same"));
    // IsSameStream asks whether two handles stand for the same stored data, IsDataEqual whether
    // the bytes agree. Two texts built apart pass just the second test; a copied handle passes the
    // first.
    EXPECT_FALSE(t1.IsSameStream(t2));
    EXPECT_TRUE(t1.IsDataEqual(t2));
    EXPECT_TRUE(t1.IsSameStream(GLOB_StreamData(t1)));

    // One more byte on one side is unequal, also with neither decoded length known.
    GLOB_StreamData f1 = WriteAll(Parse("/FlateDecode"), GLOB_Object(), 1, "abc");
    // "abcd" begins with "abc", so the difference lies after the end of the shorter body. Both
    // orders are compared because either side may end first.
    GLOB_StreamData f2 = WriteAll(Parse("/FlateDecode"), GLOB_Object(), 1, "abcd");
    GLOB_StreamData u1(f1.ReadRaw(), Parse("/FlateDecode"), GLOB_Object());
    // The filter is given here as an array of one and above as a bare name; the two forms decode
    // alike.
    GLOB_StreamData u2(f2.ReadRaw(), Parse("[/FlateDecode]"), GLOB_Object());
    EXPECT_FALSE(u1.IsDataEqual(u2));
    EXPECT_FALSE(u2.IsDataEqual(u1));
    // Here one side knows its decoded length and the other does not.
    EXPECT_TRUE(u1.IsDataEqual(f1));
}

TEST(GLOB_StreamData, FileRegions) {
    GLOB_ObjectFactory factory;
    GFIL_FileSpec spec = GFIL_CreateTempFileSpec();
    {
        std::ofstream out(GLIB_ToNarrow(GFIL_GetPath(spec)), std::ios::binary);
        // A hundred dots and five letters: the file has 105 bytes, and the letter A is at offset
        // 100.
        out << std::string(100, '.') << "ABCDE";
    }
    // A region of 10 bytes at offset 100 in a file of 105: the file ends first.
    GLOB_StreamData region(spec, 100, 10, GLOB_Object(), GLOB_Object());
    EXPECT_EQ(region.ReadRaw(), "ABCDE");
    // Without a length the region runs to the end of the file: 105 - 102 = 3 bytes.
    GLOB_StreamData tail(spec, 102, GLOB_Object(), GLOB_Object());
    EXPECT_EQ(tail.GetRawLength(), 3);
    EXPECT_EQ(tail.ReadDecoded(), "CDE");
    // Two bodies made apart on the same file, offset and length count as the same stream, unlike
    // two equal texts.
    EXPECT_TRUE(region.IsSameStream(GLOB_StreamData(spec, 100, 10, GLOB_Object(), GLOB_Object())));
    EXPECT_FALSE(region.IsSameStream(tail));

    // A region whose length came from a damaged file: far beyond the file,
    // read in blocks, no allocation of its size.
    GLOB_StreamData huge(spec, 0, int64_t(1) << 40, GLOB_Object(), GLOB_Object());
    // GetRawLength reports the length it was given, not what the file holds, so it is no measure
    // of the bytes a read will deliver.
    EXPECT_EQ(huge.GetRawLength(), int64_t(1) << 40);
    EXPECT_EQ(huge.ReadRaw().size(), 105u);

    spec->Delete();
    GFIL_FileSpec missing = GFIL_CreateFileSpec(GFIL_GetPath(spec));
    try {
        // With no length given, the file is opened during construction, so a missing file fails
        // right here. The body below has a length and fails only at OpenRead.
        GLOB_StreamData s(missing, 0, GLOB_Object(), GLOB_Object());
        ADD_FAILURE() << "no exception";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1151012);
        // rfind from position 0 that yields 0 tests for a prefix. The rest of the message is left
        // unchecked.
        EXPECT_EQ(e.GetDeveloperMessageNarrow().rfind("failed to open stream file \"", 0), 0u);
    }
    GLOB_StreamData later(missing, 0, 5, GLOB_Object(), GLOB_Object());
    EXPECT_THROW(later.OpenRead(1), GLIB_Exception);

    // Writing into a given file.
    GFIL_FileSpec target = GFIL_CreateTempFileSpec();
    {
        GLOB_StreamData w(target, Parse("/RunLengthDecode"), GLOB_Object(), 1);
        w.Write("aaaaaaaaaabc", 12);
        w.FinishWriting();
        EXPECT_EQ(w.ReadDecoded(), "aaaaaaaaaabc");
        // Twelve bytes would fit into the memory buffer, but a body made on a given file keeps
        // them in that file.
        EXPECT_NE(dynamic_cast<iGLOB_StreamData_FileHandle*>(w.GetStorage()), nullptr);
        // The finished file is closed: another body reads it while this one is open.
        GLOB_StreamReadState open = w.OpenRead(1);
        GLOB_StreamData again(target, 0, Parse("/RunLengthDecode"), GLOB_Object());
        EXPECT_EQ(again.ReadDecoded(), "aaaaaaaaaabc");
        w.CloseRead(open);
    }
    // A file named by the caller outlives its stream, unlike a temporary spill file, so the case
    // has to delete it.
    EXPECT_TRUE(FileExists(target));
    target->Delete();
}

// A comparison whose second body cannot be opened closes the first read
// again; the first body's file is not left with a read open.
TEST(GLOB_StreamData, ComparisonClosesTheFirstReadWhenTheSecondFailsToOpen) {
    GLOB_ObjectFactory factory;
    GFIL_FileSpec present = GFIL_CreateTempFileSpec();
    GFIL_FileSpec gone = GFIL_CreateTempFileSpec();
    for (const GFIL_FileSpec& spec : {present, gone}) {
        std::ofstream out(GLIB_ToNarrow(GFIL_GetPath(spec)), std::ios::binary);
        out << "ABCDE";
    }
    GLOB_StreamData good(present, 0, 5, GLOB_Object(), GLOB_Object());
    // With its length given, this body does not open the file yet. That is why the file can be
    // deleted next and the failure comes later, inside the comparison.
    GLOB_StreamData missing(gone, 0, 5, GLOB_Object(), GLOB_Object());
    gone->Delete();
    auto* file = dynamic_cast<iGLOB_StreamData_FileHandle*>(good.GetStorage());
    ASSERT_NE(file, nullptr);
    EXPECT_THROW(good.IsDataEqual(missing), GLIB_Exception);
    EXPECT_EQ(file->GetOpenReads(), 0);
    // The first body can still be read after the failed comparison.
    EXPECT_EQ(good.ReadRaw(), "ABCDE");
    present->Delete();
}

TEST(GLOB_StreamData, Messages) {
    GLOB_ObjectFactory factory;
    Listener classWide;
    // Registered before the stream below is made, because "new" is sent during its construction.
    GLOB_StreamData::Dispatcher::Instance().Register(GLIB_NewCallback(&classWide, &Listener::OnNew));
    GLOB_StreamData::Dispatcher::Instance().Register(GLIB_NewCallback(&classWide, &Listener::OnOpen));

    GLOB_StreamData s;
    Listener own;
    own.Watch(s);
    s.Write("abcdef", 6);
    s.FinishWriting();
    GLOB_StreamData copy(s);  // a copy shares the observers
    GLOB_StreamReadState r = copy.OpenRead(1);
    FILT_FilterBuffer& b = copy.Read(r);
    // Two bytes are consumed and then position 4 is sought, so the second read is logged at 4 and
    // not at 2.
    b.Consume(2);
    copy.Seek(r, 4);
    copy.Read(r);
    copy.CloseRead(r);
    EXPECT_EQ(own.log, (std::vector<std::string>{"write 6", "finish", "open", "read 0", "seek 4", "read 4", "close"}));
    // One "new" for two handles: copying a handle makes no new stream.
    EXPECT_EQ(classWide.log, (std::vector<std::string>{"new", "open"}));

    // A decoding read seeks by reading forward, and back by rewinding.
    GLOB_StreamData z = WriteAll(Parse("/FlateDecode"), GLOB_Object(), 1, "0123456789");
    Listener zl;
    zl.Watch(z);
    GLOB_StreamReadState zr = z.OpenRead(0);
    z.Seek(zr, 7);
    EXPECT_EQ(z.Read(zr).GetReadPosition()[0], '7');
    // The read stands past the 7, and decoded data cannot be stepped back through. The read starts
    // over at offset 0, which the log shows as "seek 0", and then skips two bytes to reach the 2.
    z.Seek(zr, 2);
    EXPECT_EQ(z.Read(zr).GetReadPosition()[0], '2');
    z.CloseRead(zr);
    EXPECT_NE(std::find(zl.log.begin(), zl.log.end(), "seek 0"), zl.log.end());

    // A stream of a memory document announces its reads on the document.
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    Listener docListener;
    // The listener is registered on the document, not on the stream, and still hears of the read.
    doc.AddObserver(GLIB_NewCallback(&docListener, &Listener::OnOpen));
    GLOB_Object stream = doc.NewStream(GLOB_StreamData(std::string("q Q")), GLOB_Object());
    EXPECT_EQ(stream.GetStreamData().ReadDecoded(), "q Q");
    EXPECT_EQ(docListener.log, (std::vector<std::string>{"open"}));
    doc.RemoveAllObservers();
    EXPECT_EQ(docListener.GetDispatcherCount(), 0);
    // The listener is a local object while the dispatcher is reached through a shared instance, so
    // the registration is removed before the listener goes out of scope.
    GLOB_StreamData::Dispatcher::Instance().Unregister(&classWide);
}

TEST(GLOB_StreamData, EncoderAndDecoderFailures) {
    GLOB_ObjectFactory factory;
    // An unknown filter gives a clear error, when writing and when reading.
    GLOB_EXPECT_THROW_MSG(GLOB_StreamData(Parse("/LZWDecode"), GLOB_Object(), 1), 1151006,
                          "Unrecognized filter: LZWDecode");
    // Making a body from finished bytes does not look at its filter, so raw reads work and the
    // error waits for the first decoded read. A body opened for writing needs its chain at once
    // and fails in the constructor.
    GLOB_StreamData unknown(std::string("data"), Parse("/JBIG2Decode"), GLOB_Object());
    EXPECT_EQ(unknown.ReadRaw(), "data");
    {
        GLOB_TraceCapture capture;
        GLOB_EXPECT_THROW_MSG(unknown.ReadDecoded(), 1151006, "Unrecognized filter: JBIG2Decode");
    }
    // An empty filter array decodes to the stored bytes.
    EXPECT_EQ(GLOB_StreamData(std::string("as is"), Parse("[]"), GLOB_Object()).ReadDecoded(), "as is");
    // Corrupt data: the decoder's error passes on and the stream can be read again.
    GLOB_StreamData bad(std::string("not flate at all"), Parse("/FlateDecode"), GLOB_Object());
    {
        // Captures the trace lines, so that the case can check that the decoder's failure was also
        // logged as an error.
        GLOB_TraceCapture capture;
        EXPECT_THROW(bad.ReadDecoded(), GLIB_Exception);
        EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_ERROR, "Caught GLIB_Exception from ProcessBytes(): "));
    }
    EXPECT_EQ(bad.ReadRaw(), "not flate at all");
    // A content stream parsed from a compressed body.
    GLOB_StreamData content = WriteAll(Parse("/FlateDecode"), GLOB_Object(), 1, "1 0 0 RG [(a) 2] TJ");
    GLOB_OperatorParser parser(content, 0);
    // Two operators are expected: RG with three numbers and TJ with an array. The parser reads the
    // decoded bytes, not the compressed ones.
    ASSERT_TRUE(parser.ParseNext());
    EXPECT_EQ(parser.GetOperator(), "RG");
    ASSERT_TRUE(parser.ParseNext());
    EXPECT_EQ(parser.GetOperator(), "TJ");
    EXPECT_FALSE(parser.ParseNext());
}

TEST(GLOB_Filter, ChainsAndParameters) {
    GLOB_ObjectFactory factory;
    // Building a chain leaves the caller's DecodeParms untouched.
    GLOB_Object parms = Parse("[null]");
    FILT_Filter* chain = GLOB_Filter::BuildChain(Parse("[/FlateDecode /RunLengthDecode]"), parms, 1);
    ASSERT_NE(chain, nullptr);
    // The returned chain belongs to the caller, who gives it up with a single delete.
    delete chain;
    EXPECT_EQ(parms.Length(), 1);
    EXPECT_EQ(parms.GetAt(0).GetType(), GLOB_TypeNull);
    // No filter means no chain, so callers must be ready for a null pointer.
    EXPECT_EQ(GLOB_Filter::BuildChain(GLOB_Object(), GLOB_Object(), 1), nullptr);

    struct Bad {
        const char* filter;
        const char* parms;
        int code;
        const char* message;
    } bad[] = {
        {"3", "null", 1151009, "Filter specification must be a name or an array of names; found Integer"},
        {"[/FlateDecode 1]", "null", 1151010, "Filters must be specified as names. Filter 1 was a Integer"},
        {"/FlateDecode", "(x)", 1151010, "Filter parameters must be a dict or an array of dicts; found String"},
        {"[/FlateDecode /RunLengthDecode]", "[<< >> 5]", 1151010,
         "Filter parameters must be specified as dictionaries. Filter 1 was a Integer"},
        {"/LZWDecode", "null", 1151006, "Unrecognized filter: LZWDecode"},
        {"/flatedecode", "null", 1151006, "Unrecognized filter: flatedecode"},
        {"/FlateDecode", "<< /Predictor /Up >>", 1151007, ""},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.filter);
        try {
            // Should a row fail to throw, the chain it built is still deleted before the failure
            // is recorded.
            delete GLOB_Filter::BuildChain(Parse(b.filter), Parse(b.parms), 1);
            ADD_FAILURE() << "no exception";
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), b.code);
            // A row with an empty message has just its code checked.
            if (*b.message) {
                EXPECT_EQ(e.GetDeveloperMessageNarrow(), b.message);
            }
        }
    }
    {
        GLOB_TraceCapture capture;
        // An unsupported K or DamagedRowsBeforeError is reported as a warning, and the chain is
        // built all the same.
        delete GLOB_Filter::BuildChain(Parse("/CCITTFaxDecode"), Parse("<< /K 1 /DamagedRowsBeforeError 2 >>"), 1);
        EXPECT_TRUE(GLOB_TraceCapture::Contains(GLIB_TRACE_WARNING, "CCITTFax: K value of 1 (G3-2D) not supported"));
        EXPECT_TRUE(GLOB_TraceCapture::Contains(
            GLIB_TRACE_WARNING, "CCITTFax: non zero DamagedRowsBeforeError not supported, ignoring"));
    }

    EXPECT_TRUE(GLOB_Filter::IsValid(GLOB_Object(), GLOB_Object()));
    // IsValid judges the specification, not whether a chain can be built: it accepts LZWDecode and
    // JBIG2Decode, which BuildChain and ReadDecoded refuse as unrecognized.
    EXPECT_TRUE(GLOB_Filter::IsValid(Parse("/LZWDecode"), Parse("<< /EarlyChange 0 >>")));
    EXPECT_TRUE(GLOB_Filter::IsValid(Parse("[/ASCII85Decode /FlateDecode]"), Parse("[null << /Predictor 12 >>]")));
    EXPECT_FALSE(GLOB_Filter::IsValid(Parse("[/ASCII85Decode /FlateDecode]"), Parse("[null]")));
    EXPECT_FALSE(GLOB_Filter::IsValid(Parse("/FlateDecode"), Parse("<< /BitsPerComponent 3 >>")));
    EXPECT_FALSE(GLOB_Filter::IsValid(Parse("/CCITTFaxDecode"), Parse("<< /K true >>")));
    EXPECT_FALSE(GLOB_Filter::IsValid(Parse("/Foo"), GLOB_Object()));
    EXPECT_FALSE(GLOB_Filter::IsValid(Parse("(x)"), GLOB_Object()));
    EXPECT_TRUE(GLOB_Filter::IsValidFilter("JBIG2Decode", GLOB_Object()));
}

TEST(GLOB_StreamData, StreamsInDocuments) {
    GLOB_ObjectFactory factory;
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_StreamData data = WriteAll(Parse("/FlateDecode"), Parse("null"), 1, "BT ET");
    // The Filter and Length entries are wrong on purpose: NewStream replaces both with the values
    // that belong to the data.
    GLOB_Object s = doc.NewStream(data, doc.ParseObject("<< /Filter /Wrong /Length 99 /X 1 >>"));
    EXPECT_EQ(s.Get("Filter").GetName(), "FlateDecode");
    EXPECT_EQ(s.Get("Length").GetInteger(), data.GetRawLength());
    EXPECT_EQ(s.GetStreamData().ReadDecoded(), "BT ET");
    // Deep equality: the same decoded bytes, one stream unfiltered.
    GLOB_Object plain = doc.NewStream(GLOB_StreamData(std::string("BT ET")), doc.ParseObject("<< /X 1 >>"));
    EXPECT_TRUE(GLOB_Object::IsEqual(s, plain));
    // The text is longer by one letter at its end, so the comparison has to notice the extra byte
    // after an equal beginning.
    GLOB_Object other = doc.NewStream(GLOB_StreamData(std::string("BT ETX")), doc.ParseObject("<< /X 1 >>"));
    EXPECT_FALSE(GLOB_Object::IsEqual(s, other));
}

}  // namespace


namespace {

// Writes n numbers as the text of a PDF array, cycling through seven values from first on. Tables
// that start at 1 and at 2 thus differ in every entry.
std::string Table(int first, int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += " " + std::to_string(first + i % 7);
    return s + "]";
}

TEST(GLOB_Filter, DCTParameters) {
    GLOB_ObjectFactory factory;
    // A JPEG stream written and read back through the chain.
    std::string pixels;
    // 256 pixels of three bytes make 768 bytes. The step of 48 below hands the encoder one row of
    // 16 pixels at a time.
    for (int i = 0; i < 16 * 16; ++i) pixels += std::string{char(i), char(255 - i), char(i * 3)};
    GLOB_StreamData jpeg = WriteAll(Parse("/DCTDecode"), Parse("<< /Colors 3 /Columns 16 /Rows 16 >>"), 1, pixels, 48);
    // FF D8 is the marker that starts a JPEG file.
    EXPECT_EQ(jpeg.ReadRaw().substr(0, 2), "\xFF\xD8");
    // JPEG is lossy, so the size is compared and not the bytes.
    EXPECT_EQ(jpeg.ReadDecoded().size(), pixels.size());
    // A QFactor of 0 from the parameters is refused when the stream is written.
    for (const char* factor : {"0", "-2"}) {
        EXPECT_EQ(ThrownCode([&] {
                      WriteAll(Parse("/DCTDecode"),
                               Parse(std::string("<< /Colors 1 /Columns 8 /Rows 8 /QFactor ") + factor +
                                     " /QuantTables [" + Table(1, 64) + "] >>"),
                               1, std::string(64, 'x'), 64);
                  }),
                  1130010)
            << factor;
    }

    // The last argument 0 asks for the encoding side of the filter, and the final check of this
    // case passes 1 for decoding. The unique_ptr takes over the chain.
    auto encoder = [](const std::string& parms) {
        return std::unique_ptr<FILT_Filter>(GLOB_Filter::BuildChain(Parse("/DCTDecode"), Parse(parms), 0));
    };
    const std::string base = "/Colors 3 /Columns 8 /Rows 8 ";
    // The sum is 2 * 2 + 1 * 1 + 1 * 1 = 6, within the limit of 10. The next check has 4 * 4 + 1 +
    // 1 = 18.
    EXPECT_NO_THROW(encoder("<< " + base + "/HSamples [2 1 1] /VSamples [2 1 1] >>"));
    GLOB_EXPECT_THROW_MSG(encoder("<< " + base + "/HSamples [4 1 1] /VSamples [4 1 1] >>"), 1151010,
                          "Sum of products of HSamples and VSamples must be <= 10. Found: 18");
    GLOB_EXPECT_THROW_MSG(encoder("<< " + base + "/HSamples [1 5 1] >>"), 1151010,
                          "Expecting HSamples values to be in the range 1-4. Found 5");
    // Samples may also come as a string with one character per component. Three colours need three
    // characters, and this string has two.
    GLOB_EXPECT_THROW_MSG(encoder("<< " + base + "/VSamples (ab) >>"), 1151010,
                          "Expecting VSamples string to have a length of 3 characters. Found a length of 2characters.");
    GLOB_EXPECT_THROW_MSG(encoder("<< /Colors 9 /Columns 8 /Rows 8 >>"), 1151010, "Expecting Colors to be at most 4. Found 9");
    EXPECT_THROW(encoder("<< /Columns 8 /Rows 8 >>"), GLIB_Exception);  // Colors is required

    const std::string a = Table(1, 64), b = Table(2, 64);
    // Equal tables are stored once: the first and third components share table 0, and the second
    // gets table 1.
    auto q = encoder("<< " + base + "/QuantTables [" + a + " " + b + " " + a + "] >>");
    auto* dct = dynamic_cast<FILT_DCTEncode*>(q.get());
    ASSERT_NE(dct, nullptr);
    EXPECT_EQ(dct->GetComponentParam(0, FILT_DCTBase::QUANT_TABLE), 0);
    EXPECT_EQ(dct->GetComponentParam(1, FILT_DCTBase::QUANT_TABLE), 1);
    EXPECT_EQ(dct->GetComponentParam(2, FILT_DCTBase::QUANT_TABLE), 0);
    // The first entry of table 1 is 2, which shows that it came from b and not from a.
    EXPECT_FLOAT_EQ(dct->GetQuantTable(1)[0], 2.0f);
    // No ColorTransform is given, so this is the default: 1 for three colours, and 0 for the four
    // colours below.
    EXPECT_EQ(dct->GetColorTransform(), 1);
    // The tables come in pairs, so four components share two stored tables: 0, 0, 1, 1.
    auto q4 = encoder("<< /Colors 4 /Columns 8 /Rows 8 /QuantTables [" + a + " " + a + " " + b + " " + b + "] >>");
    auto* dct4 = dynamic_cast<FILT_DCTEncode*>(q4.get());
    ASSERT_NE(dct4, nullptr);
    EXPECT_EQ(dct4->GetComponentParam(1, FILT_DCTBase::QUANT_TABLE), 0);
    EXPECT_EQ(dct4->GetComponentParam(3, FILT_DCTBase::QUANT_TABLE), 1);
    EXPECT_EQ(dct4->GetColorTransform(), 0);

    // Huffman tables: counts summing to 12 need exactly 28 values.
    std::string counts = "[0 1 5 1 1 1 1 1 1 0 0 0 0 0 0 0";
    std::string dc = counts + " 0 1 2 3 4 5 6 7 8 9 10 11]";
    // Sixteen counts and the values 0 to 11 make 28 numbers. This list stops at 10 and has 27.
    std::string shortDc = counts + " 0 1 2 3 4 5 6 7 8 9 10]";
    // Even a single colour needs two Huffman tables; the last check of this group gives one and is
    // refused.
    EXPECT_NO_THROW(encoder("<< /Colors 1 /Columns 8 /Rows 8 /HuffTables [" + dc + " " + dc + "] >>"));
    GLOB_EXPECT_THROW_MSG(encoder("<< /Colors 1 /Columns 8 /Rows 8 /HuffTables [" + shortDc + " " + dc + "] >>"),
                          1151010, "Expecting HuffTables entry 0 to have 28 entries; found: 27");
    GLOB_EXPECT_THROW_MSG(encoder("<< /Colors 1 /Columns 8 /Rows 8 /HuffTables [" + dc + "] >>"), 1151010,
                          "Expecting HuffTables array to have 2 entries; found: 1");
    // Decoding with ColorTransform set is accepted.
    EXPECT_NE(std::unique_ptr<FILT_Filter>(GLOB_Filter::BuildChain(Parse("/DCTDecode"), Parse("<< /ColorTransform 0 >>"), 1)),
              nullptr);
}

}  // namespace

}  // namespace GLOB_StreamDataTest_cases
