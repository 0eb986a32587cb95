/*
 * Inline images are parsed here from content bytes and written back as BI ... ID ... EI text. Each
 * test passes a dictionary and the bytes after ID to the fixture, which builds the image and then
 * collects what the image left unread. A test can thus check the data taken, the point where
 * reading stopped and the text written back. The cases cover data with a known size, data whose
 * decoder finds the end, data that has to be searched for EI, and dictionaries that are refused.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_InlineImage.h"
#include "CPDF/CPDF_ResourcesDict.h"
#include "CPDF_ContentTestUtil.h"
#include "GLOB/GLOB_Memory_Impl.h"

namespace {
class CPDF_InlineImageTest : public ::testing::Test {
protected:
    // Has to stay declared before m_res: members are initialised in declaration order, and m_res
    // parses its dictionary with this document.
    GLOB_Doc m_doc = GLOB_Memory_Impl::NewDoc();
    CPDF_ResourcesDict m_res{m_doc.ParseObject("<< /ColorSpace << >> >>")};
    std::string m_rest;

    CPDF_InlineImageTest() {
        // A one-component ICCBased space under the name CS0, so that a /CS entry can refer to a
        // resource by name as well as to a device space.
        GLOB_Object icc = m_doc.NewArray(2);
        icc.PutAt(0, m_doc.NewName("ICCBased"));
        icc.PutAt(1, m_doc.NewStream(GLOB_StreamData(std::string("icc")), m_doc.ParseObject("<< /N 1 >>")));
        m_res.GetColorSpaceDict().PutKey("CS0", icc);
    }

    // Reads an image from the bytes after ID's white space; the bytes left
    // unread go to m_rest.
    CPDF_InlineImage Read(const std::string& dict, const std::string& after) {
        GLOB_StreamData content(after);
        GLOB_StreamReadState state = content.OpenRead(0);
        // The image reads through the same state as the loop below, so the loop sees just the
        // bytes that the image did not take.
        CPDF_InlineImage image(m_doc.ParseObject(dict), m_res, content, state);
        m_rest.clear();
        for (;;) {
            FILT_FilterBuffer& buf = content.Read(state);
            // An empty buffer marks the end of the content. Each block is consumed whole, or the
            // next Read would offer the same bytes again.
            if (buf.DataAvailable() == 0) break;
            m_rest.append(reinterpret_cast<const char*>(buf.GetReadPosition()), buf.DataAvailable());
            buf.Consume(buf.DataAvailable());
        }
        content.CloseRead(state);
        return image;
    }
    std::string Written(const CPDF_InlineImage& image) {
        CPDF_TestWriter w;
        // A fresh dictionary for each call, so the resource names in the written text do not
        // depend on earlier writes.
        CPDF_ResourcesDict target(m_doc.NewDict(1));
        image.Write(*w, target);
        return w.Text();
    }
    static std::string Deflate(const std::string& raw) {
        // compressBound gives the worst-case size for the buffer. compress then sets n to the
        // length really used, and the string is cut to it.
        uLongf n = compressBound(static_cast<uLong>(raw.size()));
        std::string out(n, '\0');
        compress(reinterpret_cast<Bytef*>(&out[0]), &n, reinterpret_cast<const Bytef*>(raw.data()),
                 static_cast<uLong>(raw.size()));
        out.resize(n);
        return out;
    }
};
}  // namespace

TEST_F(CPDF_InlineImageTest, UnfilteredDataAndWhatFollowsIt) {
    // 2 x 2 pixels of one 8-bit component make 4 bytes, so the data is "abcd". The line feed after
    // it is a separator and belongs neither to the data nor to the rest.
    CPDF_InlineImage image = Read("<< /W 2 /H 2 /CS /G /BPC 8 >>", "abcd\nEI Q");
    EXPECT_EQ(image.StreamData().ReadRaw(), "abcd");
    EXPECT_EQ(m_rest, "EI Q");
    EXPECT_EQ(image.Width(), 2);
    // /BPC comes out before /CS although the dictionary names them the other way round: the order
    // is the writer's own.
    EXPECT_EQ(Written(image), "BI\n/W 2\n/H 2\n/BPC 8\n/CS /G\nID abcd\nEI\n");
    // A carriage return before the line feed stays with the data.
    EXPECT_EQ(Read("<< /W 2 /H 2 /CS /G /BPC 8 >>", "abcd\r\nEI").StreamData().ReadRaw(), "abcd\r");
    // Up to 64 bytes between the data and EI belong to the data.
    std::string sixty(60, 'x');
    EXPECT_EQ(Read("<< /W 2 /H 2 /CS /G /BPC 8 >>", "abcd" + sixty + " EI").StreamData().ReadRaw(),
              "abcd" + sixty);
    // The same 4-byte image with 70 extra bytes: EI now lies beyond the 64-byte limit, so reading
    // fails instead of searching on.
    GLOB_EXPECT_THROW_MSG(Read("<< /W 2 /H 2 /CS /G /BPC 8 >>", "abcd" + std::string(70, 'x') + " EI"), 1128009,
                          "Inline image not ended with an EI operator");
}

TEST_F(CPDF_InlineImageTest, FilteredDataEndsWhereItsDecoderEnds) {
    std::string raw(300, '\0');
    // 7919 and 251 have no common factor, so the first 251 bytes all differ and the pattern does
    // not repeat until then.
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] = static_cast<char>((i * 7919) % 251);
    std::string flate;
    // Changes the first byte until the compressed data contains an 'E', a byte that a plain search
    // for EI would have to stop and look at. flate starts empty, so the loop body runs at least
    // once.
    for (int seed = 0; flate.find('E') == std::string::npos; ++seed) {
        raw[0] = static_cast<char>(seed);
        flate = Deflate(raw);
    }
    // 10 x 10 pixels of three 8-bit components are 300 bytes, the size of raw after decoding.
    CPDF_InlineImage image = Read("<< /W 10 /H 10 /CS /RGB /BPC 8 /F /Fl >>", flate + "\nEI");
    EXPECT_EQ(image.StreamData().ReadRaw(), flate);
    EXPECT_EQ(image.StreamData().ReadDecoded(), raw);
    // The filter is reported by its full name, while the text written below uses the short /Fl
    // again.
    EXPECT_EQ(image.Filters().GetName(), "FlateDecode");
    EXPECT_EQ(m_rest, "EI");
    std::string w = Written(image);
    EXPECT_EQ(w.substr(0, 11), "BI\n/F /Fl\n/");
    EXPECT_EQ(w.substr(w.size() - 4), "\nEI\n");
    EXPECT_NE(w.find("/CS /RGB\nID " + flate + "\nEI\n"), std::string::npos);

    CPDF_InlineImage hex = Read("<< /W 3 /H 1 /CS /G /BPC 8 /F [/AHx] >>", "616263>\nEI");
    EXPECT_EQ(hex.StreamData().ReadRaw(), "616263>");
    EXPECT_EQ(hex.StreamData().ReadDecoded(), "abc");
    // A filter given as an array stays an array. The hex data follows ID on a new line, where the
    // binary data above follows a space.
    EXPECT_EQ(Written(hex), "BI\n/F [ /AHx ]\n/W 3\n/H 1\n/BPC 8\n/CS /G\nID\n616263>\nEI\n");
}

TEST_F(CPDF_InlineImageTest, DataThatNeverEndsStopsAtTheEI) {
    // Run-length data without its end marker: the decoder would take in EI
    // and the content after it.
    CPDF_InlineImage rl = Read("<< /W 3 /H 1 /CS /G /BPC 8 /F /RL >>", std::string("\x02" "abc") + "\nEI\nq Q");
    EXPECT_EQ(rl.StreamData().ReadRaw(), "\x02" "abc");
    EXPECT_EQ(m_rest, "EI\nq Q");
    // Unfiltered data shorter than its size says.
    CPDF_InlineImage shorter = Read("<< /W 100 /H 100 /CS /G /BPC 8 >>", "abcd\nEI\n0 0 m");
    EXPECT_EQ(shorter.StreamData().ReadRaw(), "abcd");
    EXPECT_EQ(m_rest, "EI\n0 0 m");
    // A filter this system does not decode.
    CPDF_InlineImage lzw = Read("<< /W 1 /H 1 /CS /G /BPC 8 /F /LZW >>", "\x80\x0b\x60\x50\x22 EIs\nEI\nQ");
    EXPECT_EQ(lzw.StreamData().ReadRaw(), "\x80\x0b\x60\x50\x22 EIs");
    EXPECT_EQ(lzw.Filters().GetName(), "LZWDecode");
    EXPECT_EQ(m_rest, "EI\nQ");
    // With nothing that looks like EI, all the rest is data.
    CPDF_InlineImage all = Read("<< /W 100 /H 100 /CS /G /BPC 8 >>", "abcd EIx");
    EXPECT_EQ(all.StreamData().ReadRaw(), "abcd EIx");
    EXPECT_EQ(m_rest, "");
}

TEST_F(CPDF_InlineImageTest, MasksAndColourSpaces) {
    // A mask needs neither /CS nor /BPC. Eight pixels of one bit fill one byte, and the written
    // form states /BPC 1 itself.
    CPDF_InlineImage mask = Read("<< /W 8 /H 1 /IM true >>", "\xF0\nEI");
    EXPECT_TRUE(mask.Dictionary().IsImageMask());
    EXPECT_EQ(Written(mask), "BI\n/W 8\n/H 1\n/BPC 1\n/IM true\nID \xF0\nEI\n");

    // /I has two meanings here: as the first array entry it is the Indexed family, as a key it is
    // the interpolation flag. The highest index 1 means two RGB entries, hence the six palette
    // bytes.
    CPDF_InlineImage indexed = Read("<< /W 1 /H 1 /CS [/I /RGB 1 <000000FFFFFF>] /BPC 8 /D [1 0] /I true "
                                    "/Intent /Perceptual >>",
                                    "\x01\nEI");
    EXPECT_EQ(indexed.Dictionary().GetColorSpace().GetType(), CPDF_CST_Indexed);
    std::string w = Written(indexed);
    EXPECT_NE(w.find("/CS [ /I /RGB 1 ("), std::string::npos) << w;
    EXPECT_NE(w.find("/D [ 1 0 ]\n/Intent /Perceptual\n/I true\nID "), std::string::npos) << w;

    CPDF_InlineImage icc = Read("<< /W 1 /H 1 /CS /CS0 /BPC 8 >>", "\x01\nEI");
    EXPECT_EQ(icc.Dictionary().GetColorSpace().GetType(), CPDF_CST_ICCBased);
    // The space was CS0 in the source resources; writing enters it in the target dictionary, where
    // its name is CS1.
    EXPECT_NE(Written(icc).find("/CS /CS1\n"), std::string::npos);
}

TEST_F(CPDF_InlineImageTest, Errors) {
    // A value of the wrong kind can count as absent: /W 1.5 gives the same message as no /W, and
    // an unknown colour space name the same as no /CS.
    struct Case {
        const char* dict;
        const char* message;
    } cases[] = {
        {"<< /H 1 /CS /G /BPC 8 >>", "Image missing width"},
        {"<< /W 1.5 /H 1 /CS /G /BPC 8 >>", "Image missing width"},
        {"<< /W 1 /CS /G /BPC 8 >>", "Image missing height"},
        {"<< /W 1 /H 1 /BPC 8 >>", "Image missing color space"},
        {"<< /W 1 /H 1 /CS /G >>", "Image missing bits per component"},
        {"<< /W 1 /H 1 /CS /Missing /BPC 8 >>", "Image missing color space"},
        {"<< /W 1 /H 1 /CS [/I /RGB 1] /BPC 8 >>", "Inline image invald indexed colorspace: [ I RGB 1 ]"},
        {"<< /W 1 /H 1 /CS [/X /RGB 1 (a)] /BPC 8 >>", "Inline image invald indexed colorspace: [ X RGB 1 (a) ]"},
        {"<< /W 1 /H 1 /CS [/I 3 1 (a)] /BPC 8 >>", "Inline image invald indexed colorspace: 3"},
        {"<< /W 1 /H 1 /CS [/Indexed /CS0 1 (a)] /BPC 8 >>", "Invalid inline indexed colorspace: CS0"},
        {"<< /W 1 /H 1 /CS [/I /G 1.5 (a)] /BPC 8 >>", "Invalid inline indexed colorspace: 1.5"},
        {"<< /W 1 /H 1 /CS [/I /G 1 /a] /BPC 8 >>", "Invalid inline indexed colorspace: a"},
        {"<< /W 1 /H 1 /CS 5 /BPC 8 >>", "Invalid inline indexed colorspace: 5"},
        {"<< /W 1 /H 1 /CS /G /BPC 8 /F [/Fl 5] >>", "Invalid inline image filters[ Fl 5 ]"},
        {"<< /W 1 /H 1 /CS /G /BPC 8 /F 5 >>", "Invalid inline image filter5"},
    };
    // One byte is the right amount for a 1 x 1 image of 8-bit grey, so the failures come from the
    // dictionary and not from the data.
    for (const Case& c : cases) GLOB_EXPECT_THROW_MSG(Read(c.dict, "x\nEI"), 1128009, c.message);

    // This constructor takes the dictionary and the encoded data directly, with no content to
    // parse. The filter is accepted here and refused when the image is written.
    CPDF_InlineImage jbig2(m_doc.ParseObject("<< /W 1 /H 1 /IM true >>"), m_res,
                           GLOB_StreamData(std::string("x"), m_doc.NewName("JBIG2Decode")));
    GLOB_EXPECT_THROW_MSG(Written(jbig2), 1128009, "Unknown filter encountered: JBIG2Decode");
}
