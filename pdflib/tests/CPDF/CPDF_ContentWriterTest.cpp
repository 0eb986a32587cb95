// The content writer: the bytes written through the object writer become a
// stream of the page's document, installed as the page's content in place
// of, before or after what the page had.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_ContentWriter.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF_TestUtil.h"
#include "GFIL/GFIL_FileSpec.h"
#include "GLOB/GLOB_StreamData.h"

namespace {

// The TEST_P cases run once per back end, each time with a new fixture and so a new one-page
// document.
class CPDF_ContentWriterTest : public CPDF_BackEndTest {
protected:
    // Members are initialised before this body runs, so doc is ready here, while page stays an
    // empty handle until the page exists.
    CPDF_ContentWriterTest() {
        CPDF_AddPages(doc, 1);
        page = doc.GetPage(0);
    }

    // A content stream holding `text`.
    GLOB_Object Stream(const std::string& text) { return doc.NewStream(GLOB_StreamData(text), GLOB_Object()); }

    // Writes "0 g" followed by `op` and finishes.
    void WriteAndFinish(int placement, const std::string& op = "f",
                        const GLOB_Object& dict = GLOB_Object()) {
        // The null filter leaves the bytes unencoded. With the default operator the stream reads
        // "0 g\nf\n": a space follows an operand and a newline follows an operator.
        CPDF_ContentWriter writer(page, placement, GLOB_Object(), GLOB_Object(), dict);
        writer.WriteInteger(0);
        writer.WriteOperator("g");
        writer.WriteOperator(op);
        // The page receives the stream here; a writer destroyed without this call leaves the
        // page's content alone.
        writer.Finish();
    }

    // The decoded bytes of every stream of the page's content, in order.
    std::vector<std::string> ContentTexts() {
        // Stays empty when the contents are neither a stream nor an array, which is how a page
        // without content shows up.
        std::vector<std::string> texts;
        GLOB_Object contents = page.GetContents();
        if (contents.GetType() == GLOB_TypeStream) {
            texts.push_back(contents.GetStreamData().ReadDecoded());
        } else if (contents.GetType() == GLOB_TypeArray) {
            for (int i = 0; i < contents.Length(); ++i) texts.push_back(contents.GetAt(i).GetStreamData().ReadDecoded());
        }
        return texts;
    }

    // Declared before page, so it is constructed first and destroyed last.
    CPDF_Doc doc = CPDF_NewTestDoc();
    CPDF_Page page;
};

// Every placement over a page without content, with one stream and with an
// array of two streams.
TEST_P(CPDF_ContentWriterTest, PlacementsOverEveryKindOfContent) {
    const std::string kNew = "0 g\nf\n";
    // The array flag is needed beside the expected texts, because ContentTexts returns the same
    // list for a lone stream and for an array holding one stream.
    struct Case {
        int placement;
        int initial;  // 0 none, 1 one stream, 2 an array of two
        std::vector<std::string> expected;
        bool array;
    } cases[] = {
        {CPDF_ContentWriter::kReplace, 0, {kNew}, false},
        {CPDF_ContentWriter::kReplace, 1, {kNew}, false},
        {CPDF_ContentWriter::kReplace, 2, {kNew}, false},
        {CPDF_ContentWriter::kPrepend, 0, {kNew}, false},
        {CPDF_ContentWriter::kPrepend, 1, {kNew, "A"}, true},
        {CPDF_ContentWriter::kPrepend, 2, {kNew, "A", "B"}, true},
        {CPDF_ContentWriter::kAppend, 0, {kNew}, false},
        {CPDF_ContentWriter::kAppend, 1, {"A", kNew}, true},
        {CPDF_ContentWriter::kAppend, 2, {"A", "B", kNew}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "placement " << c.placement << ", initial " << c.initial);
        // The page is shared by the cases, so what the previous one installed must go before the
        // initial state is set up.
        page.GetObject().Remove(CPDF_NameConstants::Common::Contents);
        // Keeps a handle on the initial array so that its length can be checked after the page has
        // moved on to other contents.
        GLOB_Object oldArray;
        if (c.initial == 1) page.SetContents(Stream("A"));
        if (c.initial == 2) {
            oldArray = doc.NewArray(2, false);
            oldArray.PutAt(0, Stream("A"));
            oldArray.PutAt(1, Stream("B"));
            page.SetContents(oldArray);
        }
        WriteAndFinish(c.placement);
        EXPECT_EQ(ContentTexts(), c.expected);
        // Prepending or appending to a page without content must give a plain stream, not an array
        // of one.
        EXPECT_EQ(page.GetContents().GetType(), c.array ? GLOB_TypeArray : GLOB_TypeStream);
        // The old array is left as it was; the page has a new one.
        if (c.initial == 2) {
            EXPECT_EQ(oldArray.Length(), 2);
        }
    }
}

TEST_P(CPDF_ContentWriterTest, PlacementNoneLeavesThePageToTheCaller) {
    page.SetContents(Stream("A"));
    GLOB_StreamData data;
    {
        // This constructor takes the caller's stream data and no page, so Finish has nowhere to
        // install the result; the bytes are read back from data itself.
        CPDF_ContentWriter writer(data);
        EXPECT_EQ(writer.GetPlacement(), CPDF_ContentWriter::kNone);
        writer.WriteReal(0.5);
        writer.WriteOperator("g");
        writer.Finish();
    }
    EXPECT_EQ(data.ReadDecoded(), "0.5 g\n");
    EXPECT_EQ(ContentTexts(), std::vector<std::string>{"A"});
}

TEST_P(CPDF_ContentWriterTest, EntriesThatSayWhereTheBodyIsAreNotCopied) {
    // The file, filter and length entries would misdescribe the newly written body. VORN_Kind is
    // an ordinary entry and must survive the copy.
    GLOB_Object dict = doc.ParseObject(
        "<< /Filter /ASCIIHexDecode /DecodeParms << /Predictor 2 >> /F (x.bin) /FFilter /FlateDecode "
        "/FDecodeParms << >> /Length 999 /VORN_Kind (trap) >>");
    WriteAndFinish(CPDF_ContentWriter::kReplace, "f", dict);
    GLOB_Object stream = page.GetContents();
    ASSERT_EQ(stream.GetType(), GLOB_TypeStream);
    GLOB_Object d = stream.GetStreamDict();
    // Without a filter the stream's Filter and DecodeParms are absent or null.
    for (const char* key : {"Filter", "DecodeParms", "F", "FFilter", "FDecodeParms"})
        EXPECT_EQ(d.Get(key).GetType(), GLOB_TypeNull) << key;
    // Counted from the bytes written, not taken from the 999 passed in: "0 g\n" is 4 bytes and
    // "f\n" is 2.
    EXPECT_EQ(d.GetInteger(std::string("Length")), 6);
    EXPECT_EQ(d.GetString(std::string("VORN_Kind")), "trap");
    EXPECT_EQ(stream.GetStreamData().ReadDecoded(), "0 g\nf\n");
}

TEST_P(CPDF_ContentWriterTest, FinishingTwiceInstallsOnce) {
    page.SetContents(Stream("A"));
    CPDF_ContentWriter writer(page, CPDF_ContentWriter::kAppend, GLOB_Object(), GLOB_Object(), GLOB_Object());
    writer.WriteOperator("n");
    writer.Finish();
    // If the second call installed again, the content would read "A", "n\n", "n\n".
    writer.Finish();
    EXPECT_EQ(ContentTexts(), (std::vector<std::string>{"A", "n\n"}));
}

TEST_P(CPDF_ContentWriterTest, ContentIsEncodedThroughTheGivenFilter) {
    GLOB_Object filter = doc.NewName("FlateDecode");
    std::string expected;
    {
        CPDF_ContentWriter writer(page, CPDF_ContentWriter::kReplace, filter, GLOB_Object(), GLOB_Object());
        for (int i = 0; i < 2000; ++i) {
            writer.WriteInteger(i);
            writer.WriteInteger(i);
            writer.WriteOperator("m");
            // Mirrors the writer's spacing by hand, so that the decoded stream can be compared
            // byte for byte.
            expected += std::to_string(i) + " " + std::to_string(i) + " m\n";
        }
        writer.Finish();
    }
    GLOB_Object stream = page.GetContents();
    EXPECT_EQ(stream.GetStreamDict().GetName(std::string("Filter")), "FlateDecode");
    // Length is the encoded size. The plain text has 13780 digits and 4 other bytes on each of
    // 2000 lines, 21780 in total, so the stream must take fewer than 10890 bytes.
    EXPECT_LT(stream.GetStreamDict().GetInteger(std::string("Length")), static_cast<int>(expected.size()) / 2);
    EXPECT_EQ(stream.GetStreamData().ReadDecoded(), expected);
}

TEST_P(CPDF_ContentWriterTest, DroppedWriterInstallsNothingButKeepsItsBytes) {
    page.SetContents(Stream("A"));
    {
        // Goes out of scope without Finish, so the append must not reach the page.
        CPDF_ContentWriter writer(page, CPDF_ContentWriter::kAppend, GLOB_Object(), GLOB_Object(), GLOB_Object());
        writer.WriteOperator("n");
    }
    EXPECT_EQ(ContentTexts(), std::vector<std::string>{"A"});
}

// Supplies the back ends for the TEST_P cases above; the plain TEST cases below choose their
// documents themselves.
CPDF_INSTANTIATE_BACK_ENDS(CPDF_ContentWriterTest);

// Content written into a file of its own: the page's stream names the file
// and says how it is encoded; its own body is empty.
TEST(CPDF_ContentWriterFileTest, ExternalFileStream) {
    COSF_TempFolder folder;
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CPDF_AddPages(doc, 1);
    CPDF_Page page = doc.GetPage(0);
    std::string path = folder.File("content.bin");
    GLOB_Object filter = doc.NewName("ASCIIHexDecode");
    {
        // The file specification sends the encoded bytes to path instead of the stream's body. The
        // Length of 5 passed in must give way to the real body length, 0.
        CPDF_ContentWriter writer(page, GFIL_CreateFileSpec(path), CPDF_ContentWriter::kReplace, filter,
                                  GLOB_Object(), doc.ParseObject("<< /Length 5 >>"));
        writer.WriteOperator("n");
        writer.Finish();
    }
    GLOB_Object stream = page.GetContents();
    ASSERT_EQ(stream.GetType(), GLOB_TypeStream);
    GLOB_Object d = stream.GetStreamDict();
    EXPECT_EQ(d.GetInteger(std::string("Length")), 0);
    // In a PDF, FFilter describes the external file's data and Filter the embedded body, so the
    // name has to move and Filter has to stay null.
    EXPECT_EQ(d.GetName(std::string("FFilter")), "ASCIIHexDecode");
    EXPECT_EQ(d.Get("Filter").GetType(), GLOB_TypeNull);
    EXPECT_TRUE(d.Known("F"));
    std::string onDisk = COSF_ReadBytes(path);
    // Compares just the first four characters, so whatever the encoder puts after the data does
    // not matter here.
    EXPECT_EQ(onDisk.substr(0, 4), "6e0a");  // "n\n" in hexadecimal
}


// Content written into pages of a copy of a Ghostscript file through the
// host: the saved file passes qpdf's check and reads back with the new
// streams around and in place of the old ones.
TEST(CPDF_ContentWriterFileTest, ContentOfAGhostscriptFileSavesValid) {
    COSF_UseSubstituteHost();
    COSF_TempFolder folder;
    std::string path = folder.File("separated.pdf");
    // The test saves in place, so it works on a copy and leaves the shared test data unchanged.
    std::filesystem::copy_file(std::string(VORN_TEST_DATA) + "/separations/separated.pdf", path);
    // Builds a new document on each call, so the second opening reads the saved file and not
    // objects left from the editing session.
    auto openCopy = [&](int flags) {
        GLOB_Doc cos = COSF_PDFL_Impl::NewDoc();
        CPDF_Doc doc(cos.GetImpl(), new CPDF_Memory_Impl());
        doc.Open(COSF_Spec(path), flags, "");
        return doc;
    };
    // Finishes the writer before returning, so each call builds on the contents the previous one
    // installed.
    auto write = [](const CPDF_Page& page, int placement, const std::string& op, const GLOB_Object& filter) {
        CPDF_ContentWriter writer(page, placement, filter, GLOB_Object(), GLOB_Object());
        writer.WriteOperator(op);
        writer.Finish();
    };
    std::string original;
    {
        // The scope drops the editing document and its pages before qpdf and the second opening
        // read the file.
        CPDF_Doc doc = openCopy(COSF_PDFL_Impl::kOpenWritable);
        ASSERT_EQ(doc.GetPageCount(), 6u);
        CPDF_Page first = doc.GetPage(0);
        // Must be read before the first write. It takes the contents as a single stream, which the
        // later count of three also relies on.
        original = first.GetContents().GetStreamData().ReadDecoded();
        GLOB_Object flate = doc.NewName("FlateDecode");
        write(first, CPDF_ContentWriter::kPrepend, "q", flate);
        // Written without a filter, next to two Flate streams, so one saved file holds both
        // encoded and plain new content.
        write(first, CPDF_ContentWriter::kAppend, "Q", GLOB_Object());
        write(doc.GetPage(1), CPDF_ContentWriter::kReplace, "n", flate);
        doc.Save(5, true);
    }
    // The path is quoted for the shell and the output discarded, so the exit status is the whole
    // verdict. It is also nonzero when qpdf cannot be found, so the test needs that tool
    // installed.
    std::string check = "qpdf --check '" + path + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(check.c_str()), 0);

    CPDF_Doc doc = openCopy(0);
    GLOB_Object contents = doc.GetPage(0).GetContents();
    ASSERT_EQ(contents.GetType(), GLOB_TypeArray);
    // The prepended stream, the original one and the appended one, in drawing order.
    ASSERT_EQ(contents.Length(), 3);
    EXPECT_EQ(contents.GetAt(0).GetStreamDict().GetName(std::string("Filter")), "FlateDecode");
    EXPECT_EQ(contents.GetAt(0).GetStreamData().ReadDecoded(), "q\n");
    // The old stream must come through the save with its decoded bytes unchanged, between the new
    // "q" and "Q".
    EXPECT_EQ(contents.GetAt(1).GetStreamData().ReadDecoded(), original);
    EXPECT_EQ(contents.GetAt(2).GetStreamData().ReadDecoded(), "Q\n");
    GLOB_Object replaced = doc.GetPage(1).GetContents();
    // Replacing leaves a lone stream, unlike the array on the first page.
    ASSERT_EQ(replaced.GetType(), GLOB_TypeStream);
    EXPECT_EQ(replaced.GetStreamData().ReadDecoded(), "n\n");
}

}  // namespace
