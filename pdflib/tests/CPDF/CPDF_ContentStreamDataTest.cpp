/*
 * Checks the contents data object, which presents one stream or an array of streams as a single
 * run of decoded bytes. The fixture builds streams and arrays in a fresh document, and the tests
 * read them back in two ways: window by window through a read state, and whole through
 * ReadDecoded. Windowed reading follows a fixed order: OpenRead, repeated Read and Consume, then
 * CloseRead. Further checks cover lengths, which objects count as valid contents, sameness and
 * seeking.
 */
#include <gtest/gtest.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/iCPDF_ContentStreamData.h"
#include "CPDF_MeshTestUtil.h"
#include "CPDF_TestObjects.h"
#include "FILT/FILT_FilterBuffer.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {

class CPDF_ContentStreamDataTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GLOB_Object S(const std::string& data) { return cpdf_test::Stream(doc, "<< >>", data); }
    // Starts at length 0 and lets PutAt at the current end grow the array, so an empty list gives
    // an empty array.
    GLOB_Object Array(const std::vector<GLOB_Object>& items) {
        GLOB_Object a = doc.NewArray(0, false);
        for (size_t i = 0; i < items.size(); ++i) a.PutAt(static_cast<int>(i), items[i]);
        return a;
    }
    // Reads window by window, noting where the end-of-data flag first shows.
    static std::string ReadAll(const GLOB_StreamData& data, int* eodAt = nullptr) {
        GLOB_StreamReadState state = data.OpenRead(0);
        std::string out;
        // The bound turns a missing end flag into a failed comparison instead of a hang: eodAt
        // then keeps the caller's value.
        for (int guard = 0; guard < 10000; ++guard) {
            FILT_FilterBuffer& w = data.Read(state);
            out.append(reinterpret_cast<const char*>(w.GetReadPosition()), w.DataAvailable());
            w.Consume(w.DataAvailable());
            // Tested after the bytes are taken, because the last window can carry both data and
            // the flag.
            if (w.IsEndOfData()) {
                if (eodAt) *eodAt = static_cast<int>(out.size());
                break;
            }
        }
        data.CloseRead(state);
        return out;
    }
};

}  // namespace

TEST_F(CPDF_ContentStreamDataTest, StreamsJoinedWithOneSpace) {
    struct Case {
        std::vector<std::string> streams;
        std::string joined;
    };
    // The separator depends on the number of streams, not on their bytes: three streams with an
    // empty middle one give two spaces, and two empty ones give one.
    const Case cases[] = {
        {{"q"}, "q"},
        {{"q", "Q"}, "q Q"},
        {{"1 0 0 RG", "1 w"}, "1 0 0 RG 1 w"},
        {{"q", "", "Q"}, "q  Q"},
        {{"", ""}, " "},
        {{}, ""},
    };
    for (const Case& c : cases) {
        std::vector<GLOB_Object> items;
        for (const std::string& s : c.streams) items.push_back(S(s));
        iCPDF_ContentStreamData data(Array(items));
        // Starts at -1 so that an end flag never seen differs from one seen at offset 0, as in the
        // empty cases.
        int eod = -1;
        EXPECT_EQ(ReadAll(data, &eod), c.joined);
        EXPECT_EQ(eod, static_cast<int>(c.joined.size())) << "the end shows with the last piece only";
        EXPECT_EQ(data.ReadDecoded(), c.joined);
    }
    // A single stream reads exactly its bytes and knows its decoded length.
    iCPDF_ContentStreamData one(S("0 g 0 0 1 1 re f"));
    EXPECT_EQ(one.ReadDecoded(), "0 g 0 0 1 1 re f");
    EXPECT_TRUE(one.IsDecodedLengthKnown());
    EXPECT_EQ(one.GetDecodedLength(), 16);
}

TEST_F(CPDF_ContentStreamDataTest, FilteredStreamsAndLengths) {
    // The digits 30 20 67 20 71 decode to "0 g q"; the > ends the data.
    GLOB_Object hex =
        doc.NewStream(GLOB_StreamData(std::string("3020672071>"), doc.NewName("ASCIIHexDecode"), GLOB_Object()),
                      GLOB_Object());
    GLOB_Object plain = S("Q");
    GLOB_Object contents = Array({hex, plain});
    iCPDF_ContentStreamData data(contents);
    EXPECT_EQ(data.ReadDecoded(), "0 g q Q");
    // Raw length adds up the encoded sizes, with 1 for "Q"; the joining space is not counted.
    EXPECT_EQ(data.GetRawLength(), hex.GetStreamData().GetRawLength() + 1);
    // Reading again starts over.
    EXPECT_EQ(data.ReadDecoded(), "0 g q Q");
    // Chunked reads of the inner streams give the same bytes.
    GLOB_Object chunked = doc.NewStream(cpdf_test::ChunkedStream("BT /F1 12 Tf", 3), GLOB_Object());
    // Chunk borders inside a stream must not gain a space; the one before "ET" comes from the
    // array.
    EXPECT_EQ(ReadAll(iCPDF_ContentStreamData(Array({chunked, S("ET")}))), "BT /F1 12 Tf ET");
}

TEST_F(CPDF_ContentStreamDataTest, ValiditySamenessAndSeek) {
    GLOB_Object s = S("q");
    EXPECT_TRUE(iCPDF_ContentStreamData::IsValidContents(s));
    EXPECT_TRUE(iCPDF_ContentStreamData::IsValidContents(Array({})));
    EXPECT_TRUE(iCPDF_ContentStreamData::IsValidContents(Array({s, s})));
    // One element that is not a stream makes the whole array invalid.
    EXPECT_FALSE(iCPDF_ContentStreamData::IsValidContents(Array({s, doc.NewInteger(1)})));
    EXPECT_FALSE(iCPDF_ContentStreamData::IsValidContents(doc.NewDict(0)));
    // Neither a stream nor an array: empty data.
    EXPECT_EQ(iCPDF_ContentStreamData(doc.NewInteger(3)).ReadDecoded(), "");

    GLOB_Object a = Array({s, S("Q")});
    // d1 and d2 share one array object, while d3 has another array that merely begins with the
    // same stream.
    iCPDF_ContentStreamData d1(a), d2(a), d3(Array({s}));
    EXPECT_TRUE(d1.IsSameStream(d2));
    EXPECT_FALSE(d1.IsSameStream(d3));

    // The body cannot seek; the stream layer reaches a position by reading.
    GLOB_StreamReadState state = d1.OpenRead(0);
    // The joined text is "q Q", so offset 2 skips the first stream and the space.
    d1.Seek(state, 2);
    FILT_FilterBuffer& w = d1.Read(state);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(w.GetReadPosition()), w.DataAvailable()), "Q");
    d1.CloseRead(state);
}
