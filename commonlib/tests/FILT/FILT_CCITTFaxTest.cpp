/*
 * Checks the CCITT fax encoder and decoder against each other and against hand-written code bits,
 * fixed hex streams and hashes. A FaxParams value is turned into a filter factory; Encode and
 * Decode build one filter from it, drive it through the harness and hand back the output or the
 * whole run. Pages come from generators that give the same pixels on each run, so a stream can be
 * compared byte for byte. Many decodes are repeated with several input and output window sizes,
 * because codes and rows then break across calls at different places. The rest covers damaged,
 * shortened and over-long data and refused parameters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FILT/FILT_CCITTFaxDecode.h"
#include "FILT/FILT_CCITTFaxEncode.h"
#include "FILT_TestHarness.h"

namespace {

// The coding settings of one test, in the order in which SetParameters takes them. The tests fill
// it by position, so moving a field would silently change their meaning: the four flags are all
// bool and would still compile.
struct FaxParams {
    // Negative selects Group 4, 0 Group 3 one-dimensional, and a positive K Group 3 with at most K
    // - 1 two-dimensional rows after each one-dimensional row.
    int k;
    bool endOfLine;
    bool byteAlign;
    bool endOfBlock;
    bool blackIs1;
    // 0 leaves the height open: the decoder takes that together with endOfBlock, while the encoder
    // needs a positive number.
    int rows;
    int columns;
};

// Gives a factory that holds its own copy of the parameters, so it may outlive p. Each call makes
// a new filter, which the caller owns; a filter keeps state and can't be shared between runs. The
// result of SetParameters is not looked at here: refused parameters show up as an error when the
// filter is driven.
FILT_FilterFactory Encoder(const FaxParams& p) {
    return [p] {
        auto* f = new FILT_CCITTFaxEncode();
        f->SetParameters(p.k, p.endOfLine, p.byteAlign, p.endOfBlock, p.blackIs1, p.rows, p.columns);
        return f;
    };
}

FILT_FilterFactory Decoder(const FaxParams& p) {
    return [p] {
        auto* f = new FILT_CCITTFaxDecode();
        f->SetParameters(p.k, p.endOfLine, p.byteAlign, p.endOfBlock, p.blackIs1, p.rows, p.columns);
        return f;
    };
}

// A synthetic page: blank rows, a frame, diagonal strokes, text-like noise,
// a solid black band, single-pixel alternation and rows starting black.
// Pad bits past the columns are white, as the decoder writes them.
std::string MakePage(int columns, int rows, bool blackIs1) {
    // Rows are rounded up to whole bytes: 203 columns take 26 bytes, with 5 pad bits in the last
    // one.
    const int rowBytes = (columns + 7) / 8;
    std::string page(static_cast<std::size_t>(rowBytes * rows), '\0');
    // A fixed start value makes the noise, and so the page, the same on each run.
    unsigned seed = 12345;
    auto black = [&](int y, int x) {
        // Points outside the row are dropped, which keeps the pad bits untouched and lets the
        // strokes below ignore narrow pages.
        if (x < 0 || x >= columns) return;
        // The leftmost pixel is the highest bit: x = 10 sets 0x20 in the second byte of the row.
        page[static_cast<std::size_t>(y * rowBytes + x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    };
    for (int y = 0; y < rows; ++y) {
        const int band = y % 16;
        if (y == 1 || y == rows - 2)
            for (int x = 3; x < columns - 3; ++x) black(y, x);
        black(y, 3);
        black(y, columns - 4);
        // These two strokes move by 7 and 5 columns per row and wrap at the edge, so neighbouring
        // rows have nearby but shifted colour changes, as two-dimensional coding needs for its
        // vertical modes.
        black(y, (y * 7) % columns);
        black(y, columns - 1 - (y * 5) % columns);
        if (band == 4)
            for (int x = 0; x < columns; ++x) black(y, x);
        if (band == 6)
            for (int x = 0; x < columns; x += 2) black(y, x);
        // The noise needs more than 80 columns; on narrower pages the loop below doesn't run and
        // these rows keep just the frame and strokes.
        if (band >= 8 && band < 13)
            for (int x = 40; x < columns - 40; ++x) {
                seed = seed * 214013u + 2531011u;
                // Two of eight values turn a pixel black, and every fifth stretch of nine columns
                // is solid, so short and longer runs mix.
                if (((seed >> 16) & 7) < 2 || ((x / 9 + y) % 5 == 0)) black(y, x);
            }
        if (band == 14)
            for (int x = 0; x < columns / 3; ++x) black(y, x);
    }
    // Black was painted as 1 bits; when black is 0 the whole page is turned over, and the
    // unpainted pad bits become 1, which is white.
    if (!blackIs1)
        for (char& c : page) c = static_cast<char>(~c);
    if (!blackIs1 && columns % 8)  // white pad bits are 1 bits
        for (int y = 0; y < rows; ++y) page[static_cast<std::size_t>(y * rowBytes + rowBytes - 1)] |= static_cast<char>(0xFF >> (columns % 8));
    return page;
}

// A page whose runs take every length 1..130 and lengths around each multiple of 64 up to 2600, each in both colours.
std::string RunPage(int cols, int& rowsOut) {
    std::vector<int> lens;
    for (int l = 1; l <= 130; ++l) lens.push_back(l);
    // Each k gives the lengths 64k - 1, 64k, 64k + 1 and 64k + 63, that is the places where the
    // split into make-up and terminating code changes: 127, 128, 129 and 191 for k = 2.
    for (int k = 2; k <= 40; ++k) for (int d : {-1, 0, 1, 63}) lens.push_back(64 * k + d);
    for (int l : {2559, 2560, 2561, 2600, 5200}) lens.push_back(l);
    long total = 0;
    // Each length is used twice, once white and once black.
    for (int l : lens) total += 2 * l;
    // Rounded up, so the last run fits; what is left of the last row stays white.
    const int rows = static_cast<int>((total + cols - 1) / cols);
    const int rb = (cols + 7) / 8;
    // Starts all white, with 1 as white, so only black runs have to be drawn.
    std::string page(static_cast<std::size_t>(rb * rows), '\xFF');
    long pos = 0;
    for (int l : lens) {
        // The position runs on from row to row, so a run that reaches the right edge continues on
        // the next row. With 2999 columns the run of 5200 is therefore coded in pieces.
        pos += l;  // white
        for (int i = 0; i < l; ++i, ++pos) {
            const long y = pos / cols, x = pos % cols;
            page[static_cast<std::size_t>(y * rb + x / 8)] &= static_cast<char>(~(0x80 >> (x % 8)));
        }
    }
    rowsOut = rows;
    return page;
}
// Hashes a coded stream to one number that a test can store. The multiplication wraps modulo 2^64,
// which unsigned arithmetic defines, and the cast to unsigned char gives the same result whether
// char is signed or not. The stored hashes below hold only for these two constants.
unsigned long long Fnv(const std::string& s) {
    unsigned long long h = 1469598103934665603ull;
    for (char c : s) { h ^= static_cast<unsigned char>(c); h *= 1099511628211ull; }
    return h;
}

// Packs a text of 0 and 1 into bytes, highest bit first, and fills the last byte with zero bits:
// "10011" becomes 0x98. Code words can thus be written out one by one and joined.
std::string Bits(const std::string& bits) {
    std::string out;
    for (std::size_t i = 0; i < bits.size(); i += 8) {
        unsigned v = 0;
        for (std::size_t j = 0; j < 8; ++j) v = (v << 1) | (i + j < bits.size() && bits[i + j] == '1');
        out += static_cast<char>(v);
    }
    return out;
}

// Encodes a page with windows of 64 KB. A failed run is recorded but doesn't stop the test, and
// what was written up to then is returned.
std::string Encode(const FaxParams& p, const std::string& page) {
    std::unique_ptr<FILT_Filter> f(Encoder(p)());
    FILT_TestRun r = FILT_TestDrive(*f, page, 65536, 65536);
    EXPECT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
    return r.output;
}

// Returns the whole run unchecked, because some tests expect an error and others compare the
// number of bytes consumed.
FILT_TestRun Decode(const FaxParams& p, const std::string& data, unsigned inWin = 65536, unsigned outWin = 65536) {
    std::unique_ptr<FILT_Filter> f(Decoder(p)());
    return FILT_TestDrive(*f, data, inWin, outWin);
}

}  // namespace

class FILT_CCITTFaxRoundTrip : public testing::TestWithParam<FaxParams> {};

TEST_P(FILT_CCITTFaxRoundTrip, SyntheticPage) {
    const FaxParams p = GetParam();
    const std::string page = MakePage(p.columns, p.rows, p.blackIs1);
    // The page must come back bit for bit, pad bits included; MakePage therefore writes them as
    // the decoder does.
    FILT_ExpectRoundTrip(Encoder(p), Decoder(p), page);
}

// Each set gives the true row count, since the encoder needs it. Widths such as 203, 77, 61 and 10
// leave pad bits in the last byte of a row, and the sets without endOfBlock make the decoder stop
// by the row count.
INSTANTIATE_TEST_SUITE_P(
    Modes, FILT_CCITTFaxRoundTrip,
    testing::Values(FaxParams{0, false, false, true, false, 40, 1728},    // G3 1-D
                    FaxParams{-1, false, false, true, false, 40, 1728},   // G4
                    FaxParams{2, true, false, true, false, 40, 1728},     // G3 2-D, EOL + tag
                    FaxParams{4, true, true, true, true, 33, 203},        // G3 2-D aligned EOLs
                    FaxParams{0, true, true, false, false, 20, 100},      // G3 1-D, EOLs, no RTC
                    FaxParams{0, false, true, true, false, 20, 77},       // G3 1-D, byte-aligned rows
                    FaxParams{-1, false, true, false, true, 24, 61},      // G4, byte-aligned, no EOFB
                    FaxParams{-1, true, false, true, false, 17, 10},      // G4 with EOLs
                    FaxParams{3, false, false, true, false, 20, 96},      // K > 0 without EOLs: tag bit per row
                    FaxParams{2, false, true, false, true, 25, 203},      // K > 0, byte-aligned rows, no RTC
                    FaxParams{-1, false, false, true, false, 3, 3000}));  // runs past 2560

TEST(FILT_CCITTFax, LongWhiteRunUsesExtendedMakeUp) {
    // 3000 = 2560 + 384 + 56: 000000011111 00110111 01011001, zero padded.
    FaxParams p{0, false, false, false, false, 1, 3000};
    std::string row(375, '\xFF');
    // The three codes are 28 bits, so four zero bits fill the fourth byte.
    EXPECT_EQ(FILT_TestHex(Encode(p, row)), FILT_TestHex(Bits("000000011111" "00110111" "01011001")));
}

TEST(FILT_CCITTFax, MixedModeEncoderWritesTaggedEOLs) {
    // K = 2 with EndOfLine: EOL+1 row (1-D), EOL+0 row (2-D), EOL+1 row (1-D).
    FaxParams p{2, true, false, false, false, 3, 8};
    const std::string eol = "000000000001";
    // "10011" is the one-dimensional code for 8 white pixels. In the two-dimensional row the only
    // colour change lies at the row end, exactly below the one above, and takes the single bit
    // "1".
    EXPECT_EQ(FILT_TestHex(Encode(p, std::string(3, '\xFF'))),
              FILT_TestHex(Bits(eol + "1" + "10011" + eol + "0" + "1" + eol + "1" + "10011")));
}

TEST(FILT_CCITTFax, MixedModeEncoderTagsRowsWithoutEOLs) {
    // K = 2 without EndOfLine: each row still starts with its tag bit.
    FaxParams p{2, false, false, false, false, 3, 8};
    // 14 bits in all: rows follow each other without a gap.
    EXPECT_EQ(FILT_TestHex(Encode(p, std::string(3, '\xFF'))),
              FILT_TestHex(Bits("1" "10011" "0" "1" "1" "10011")));
    // Byte-aligned: every row (tag bit first) starts on a byte boundary.
    p.byteAlign = true;
    // The same rows take 6, 2 and 6 bits, each filled up to a byte, so the stream is 3 bytes.
    EXPECT_EQ(FILT_TestHex(Encode(p, std::string(3, '\xFF'))),
              FILT_TestHex(Bits("1" "10011" "00" "0" "1" "000000" "1" "10011" "00")));
}

// 16 x 5, BlackIs1: white; black 4..11; black 5..12 (vertical modes against
// the row above); black 0..2 and 14..15 (horizontal and pass modes); white.
// Each stream below was also decoded by an independent reader of the format
// to exactly this page.
TEST(FILT_CCITTFax, MixedModeReferenceStreams) {
    // The length is given because the page starts with zero bytes, which would otherwise end the
    // string.
    const std::string page("\x00\x00" "\x0f\xf0" "\x07\xf8" "\xe0\x03" "\x00\x00", 10);
    struct Case {
        int k;
        bool endOfLine;
        bool byteAlign;
        const char* hex;
    } cases[] = {
        {1, false, false, "d5b16f82c4d647a8006003001800c0060030"},
        {1, false, true, "d4d8b6e0b09ac8c0d4001800c006003001800c"},
        {2, false, false, "d4362f82c09ac2175000c006003001800c0060"},
        {2, false, true, "d41b16e0b013584280d4001800c006003001800c"},
        {2, true, false, "001d4002362c00782c00089ac2140075000c006003001800c006"},
        {2, true, true, "0003a80002362c0003c160000226b0850003a8006003001800c0060030"},
        {4, false, false, "d4362cdc4d610ba8006003001800c0060030"},
        {4, false, true, "d41b163713584280d4001800c006003001800c"},
        {4, true, false, "001d4002362c004dc0044d610a003a8006003001800c006003"},
        {4, true, true, "0003a80002362c00026e000226b0850003a8006003001800c0060030"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "K=" << c.k << " EOL=" << c.endOfLine << " align=" << c.byteAlign);
        const FaxParams p{c.k, c.endOfLine, c.byteAlign, true, true, 5, 16};
        const std::string data = Encode(p, page);
        EXPECT_EQ(FILT_TestHex(data), c.hex);
        // The bytes must not depend on how the input and output are cut up, so the decoder has to
        // keep partly read codes and rows between calls.
        for (const FILT_TestWindow& w : FILT_TestWindows()) {
            FILT_TestRun r = Decode(p, data, w.in, w.out);
            ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
            EXPECT_EQ(FILT_TestHex(r.output), FILT_TestHex(page));
        }
    }
    // The other byte-aligned EOL layout: the EOL ends on a byte boundary and
    // the tag bit opens the next byte. It decodes to the same page.
    const std::string eol = "000000000001";
    // Rows 0, 2 and 4 are one-dimensional, 1 and 3 two-dimensional. Row 1 is horizontal mode with
    // white 4 and black 8, then a vertical "1" to the row end. Row 3 is horizontal mode with white
    // 0 and black 3, pass mode over the black run above, "000010" for a change 2 pixels left of
    // the reference at 16, then "1".
    const std::string rows[5] = {"101010", "001" "1011" "000101" "1", "1100" "000101" "1000",
                                 "001" "00110101" "10" "0001" "000010" "1", "101010"};
    std::string bits;
    for (int i = 0; i < 5; ++i) {
        // Zero bits go in until the EOL ends on a byte boundary: at the start 4 of them, since 4 +
        // 12 = 16. The outer remainder keeps a fitting position from getting 8 more.
        bits += std::string((8 - (bits.size() + eol.size()) % 8) % 8, '0');
        bits += eol + (i % 2 ? "0" : "1") + rows[i];
    }
    for (int i = 0; i < 6; ++i) bits += eol + "1";
    // Rows is 0 here, so the six tagged EOLs alone tell the decoder where the page ends.
    FILT_TestRun r = Decode(FaxParams{2, true, true, true, true, 0, 16}, Bits(bits), 3, 2);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
    EXPECT_EQ(FILT_TestHex(r.output), FILT_TestHex(page));
}

// Each stream breaks one rule of its mode: too many two-dimensional rows in a row, an EOL inside a
// row, an unknown code, or an end-of-block mark while the promised rows are still missing. The
// error code is the same for all; the text tells them apart.
TEST(FILT_CCITTFax, DecodeErrors) {
    const std::string eol = "000000000001";
    struct Case {
        FaxParams p;
        std::string bits;
        const char* text;
    } cases[] = {
        {{2, true, false, true, false, 0, 8}, eol + "1" + "10011" + eol + "0" + "1" + eol + "0" + "1" + eol + "1",
         "More than K-1 consecutive 2-D lines encountered"},
        {{2, false, false, true, false, 0, 8}, "1" "10011" "0" "1" "0" "1" "1" "10011",
         "More than K-1 consecutive 2-D lines encountered"},
        {{-1, false, false, true, false, 0, 8}, "001" + eol + eol, "Unexpected EOL encountered"},
        {{-1, false, false, true, false, 0, 16}, "001" "1000" "11" + eol + eol, "FILT_CCittFaxDecode error : Unexpected EOL encountered"},
        {{-1, false, false, true, false, 0, 8}, "0000001111111111", "FILT_CCittFaxDecode error : Invalid G4 code encountered"},
        {{0, false, false, true, false, 0, 8}, "000000001111111111111", "Invalid Horizontal G3 code encountered"},
        {{0, false, false, true, false, 0, 16}, "1011" + eol + eol, "Unexpected EOL encountered"},
        {{-1, false, false, false, false, 5, 8}, "1" + eol + eol, "FILT_CCittFaxDecode error : Unexpected EOFB encountered"},
        {{0, false, false, false, false, 5, 8}, "10011" + eol + eol, "Unexpected EOL encountered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bits);
        for (const FILT_TestWindow& w : FILT_TestWindows()) {
            // The extra bytes keep input after the fault, so the error can't come from the data
            // simply running out.
            FILT_TestRun r = Decode(c.p, Bits(c.bits) + std::string(4, '\xFF'), w.in, w.out);
            ASSERT_EQ(r.end, FILT_TestEnd::Error) << FILT_TestEndName(r.end);
            EXPECT_EQ(r.errorCode, 1130008);
            EXPECT_EQ(r.errorMessage, c.text);
        }
    }
}

TEST(FILT_CCITTFax, EndOfBlockLeavesFollowingBytesUnread) {
    FaxParams p{-1, false, false, true, false, 6, 64};
    const std::string page = MakePage(64, 6, false);
    const std::string data = Encode(p, page);
    for (const FILT_TestWindow& w : FILT_TestWindows()) {
        FILT_TestRun r = Decode(p, data + "trailing bytes", w.in, w.out);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished);
        EXPECT_EQ(r.output, page);
        // 14 is the length of the appended text. The exact count is checked just for windows that
        // hold the whole input.
        if (w.in >= data.size() + 14) {
            EXPECT_EQ(r.consumed, data.size());
        }
    }
    // A trailing carriage return is no error, with or without EOFB.
    FaxParams noEob = p;
    // Without EOFB the decoder stops because all 6 rows are written, and must ignore the byte
    // after them too.
    noEob.endOfBlock = false;
    std::string bare = Encode(noEob, page);
    for (const std::string& d : {data + "\r", bare + "\r"}) {
        FILT_TestRun r = Decode(p, d, 1, 1);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
        EXPECT_EQ(r.output, page);
    }
}

TEST(FILT_CCITTFax, RowsLimitAndRtc) {
    // EndOfBlock false, Rows 2: stops after the second line whatever follows.
    FaxParams p{0, false, false, false, false, 2, 8};
    FILT_TestRun r = Decode(p, Bits("10011" "10011") + "\x00\x00garbage");
    ASSERT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, std::string(2, '\xFF'));
    // G3 RTC: finishes at the sixth EOL; a seventh stays unread.
    const std::string eol = "000000000001";
    FaxParams g3{0, false, false, true, false, 0, 8};
    std::string rtc;
    for (int i = 0; i < 6; ++i) rtc += eol;
    r = Decode(g3, Bits("10011" + eol + "10011" + rtc) + "\xAA\xBB");
    ASSERT_EQ(r.end, FILT_TestEnd::Finished);
    EXPECT_EQ(r.output, std::string(2, '\xFF'));
    // 5 + 12 + 5 + 72 = 94 bits fill 12 bytes; the two bytes behind them must not be taken.
    EXPECT_EQ(r.consumed, Bits("10011" + eol + "10011" + rtc).size());
}

TEST(FILT_CCITTFax, DataEndingEarlyWithoutEndOfBlockFinishes) {
    // Rows promises 40 lines; the data stops in the middle of the page.
    for (int k : {-1, 0, 3}) {
        FaxParams p{k, k > 0, false, false, false, 40, 200};
        const std::string page = MakePage(200, 40, false);
        const std::string data = Encode(p, page);
        const std::string cut = data.substr(0, data.size() / 2);
        for (const FILT_TestWindow& w : FILT_TestWindows()) {
            FILT_TestRun r = Decode(p, cut, w.in, w.out);
            ASSERT_EQ(r.end, FILT_TestEnd::Finished) << "K=" << k << " " << FILT_TestEndName(r.end);
            // A row of 200 columns is 25 bytes, and only whole rows may be written. Together with
            // the comparison below this means that the row cut in the middle never shows up half
            // decoded.
            ASSERT_EQ(r.output.size() % 25, 0u);
            EXPECT_GT(r.output.size(), 0u);
            EXPECT_LT(r.output.size(), page.size());
            EXPECT_EQ(r.output, page.substr(0, r.output.size()));
        }
    }
}

TEST(FILT_CCITTFax, LinesWiderThanColumnsAreCut) {
    // 1-D, 8 columns: a white run of 20, then black 30, then a normal line.
    FaxParams p{0, true, false, false, false, 2, 8};
    // The white run of 20 fills all 8 columns, so the code after it belongs to the next row.
    FILT_TestRun r = Decode(p, Bits("0001000" "10011"));
    ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
    EXPECT_EQ(FILT_TestHex(r.output), "ffff");
    // White 2, black 15 (ends past the line), then white 10.
    r = Decode(p, Bits("0111" "000011000" "00111"));
    ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
    EXPECT_EQ(FILT_TestHex(r.output), "c0ff");
    // Group 4: horizontal mode with thousands of make-up codes (a0 far past the
    // line), then VR3 past the end on the next line.
    std::string bits = "001";
    // 2000 codes of 2560 add up to 5,120,000 pixels in a row of 8, so the position must be limited
    // or held without overflow.
    for (int i = 0; i < 2000; ++i) bits += "000000011111";
    bits += "00110101" "0000110111";          // white 0, black 0
    bits += "0000011";                        // VR3 from b1 = 8
    bits += "000000000001000000000001";       // EOFB
    FaxParams g4{-1, false, false, true, false, 0, 8};
    r = Decode(g4, Bits(bits), 3, 1);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished) << r.errorMessage;
    EXPECT_EQ(FILT_TestHex(r.output), "ffff");
}

TEST(FILT_CCITTFax, PadBitsIgnoredByEncoder) {
    FaxParams p{-1, false, false, true, false, 2, 10};
    const std::string in("\xFF\xC0\x00\x3F", 4);  // pad bits hold noise
    const std::string data = Encode(p, in);
    FILT_TestRun r = Decode(p, data);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished);
    // The first row is all white and the second all black. Both come back with the six pad bits
    // set to 1, whatever the input held there.
    EXPECT_EQ(FILT_TestHex(r.output), "ffff003f");
}

TEST(FILT_CCITTFax, RejectedParameters) {
    FILT_CCITTFaxDecode d;
    // Without a row count and without an end-of-block mark nothing would tell the decoder where to
    // stop.
    EXPECT_FALSE(d.SetParameters(-1, false, false, false, false, 0, 1728));
    EXPECT_EQ(d.GetErrorText(), "FILT_CCittFaxDecode error : Must specify positive Rows or EndOfBlock");
    // Driving the filter after the refusal must end in an error and not decode with default
    // settings.
    FILT_TestRun r = FILT_TestDrive(d, "abc", 16, 16);
    EXPECT_EQ(r.end, FILT_TestEnd::Error);
    EXPECT_EQ(r.errorCode, 1130008);
    FILT_CCITTFaxDecode wide;
    EXPECT_FALSE(wide.SetParameters(-1, false, false, true, false, 0, 2000000000));

    FILT_CCITTFaxEncode e;
    // The encoder refuses a row count of 0 even with endOfBlock, where the decoder accepts it.
    EXPECT_FALSE(e.SetParameters(-1, false, false, true, false, 0, 1728));
    EXPECT_EQ(e.GetErrorText(), "Must specify positive Rows");
    r = FILT_TestDrive(e, std::string(216, '\xFF'), 16, 16);
    EXPECT_EQ(r.end, FILT_TestEnd::Error);
    EXPECT_EQ(r.errorCode, 1130007);
    EXPECT_EQ(r.errorMessage, "Must specify positive Rows");
    // An encoder that was never given parameters fails with the same code as one that refused
    // them.
    FILT_CCITTFaxEncode never;
    r = FILT_TestDrive(never, std::string(216, '\xFF'), 16, 16);
    EXPECT_EQ(r.errorCode, 1130007);
}

TEST(FILT_CCITTFax, EncoderRefusesToWritePastEndOfData) {
    FILT_CCITTFaxEncode e;
    ASSERT_TRUE(e.SetParameters(-1, false, false, true, false, 1, 8));
    FILT_FilterBuffer in(4), out(16);
    in.GetWritePosition()[0] = 0xFF;
    in.Produce(1);
    in.SetEndOfData();
    // The output is closed before the encoder has written anything, while a full row waits in the
    // input: the call has to throw.
    out.SetEndOfData();
    try {
        e.ProcessBytes(in, out);
        FAIL();
    } catch (const GLIB_Exception& ex) {
        EXPECT_EQ(ex.GetCode(), 1130007);
        EXPECT_EQ(ex.GetDeveloperMessageNarrow(),
                  "FILT_CCittFaxEncode error : Trying to generate more data after EndOfData set.");
    }
}

TEST(FILT_CCITTFax, EncoderInputEndingEarlyEndsImage) {
    FaxParams p{-1, false, false, true, false, 10, 16};
    const std::string page = MakePage(16, 10, false);
    std::unique_ptr<FILT_Filter> e(Encoder(p)());
    // Rows are 2 bytes, so 9 bytes are four whole rows and half a fifth. The half row is dropped
    // and the image ends after 8 bytes, although 10 rows were announced.
    FILT_TestRun r = FILT_TestDrive(*e, page.substr(0, 9), 3, 1);
    ASSERT_EQ(r.end, FILT_TestEnd::Finished);
    FILT_TestRun d = Decode(p, r.output);
    ASSERT_EQ(d.end, FILT_TestEnd::Finished);
    EXPECT_EQ(d.output, page.substr(0, 8));
}

// Feeds pseudo-random bytes to the decoder in several modes and widths, down to a single column.
// What comes out doesn't matter; each run must end as finished or with the decoder's own error
// code, and any other end the harness reports fails the test.
TEST(FILT_CCITTFax, ArbitraryBytesEndInTime) {
    const FaxParams sets[] = {
        {-1, false, false, true, false, 0, 64}, {0, false, false, true, true, 0, 33},
        {3, true, false, true, false, 0, 17},   {-1, false, true, false, false, 50, 9},
        {0, false, true, false, false, 7, 1},   {2, false, false, false, false, 30, 130},
    };
    for (unsigned seed = 1; seed < 40; ++seed) {
        std::string data = FILT_TestData(64 + seed * 5, seed);
        for (const FaxParams& p : sets)
            for (const FILT_TestWindow& w : {FILT_TestWindow{1, 1}, FILT_TestWindow{7, 3}, FILT_TestWindow{4096, 4096}}) {
                FILT_TestRun r = Decode(p, data, w.in, w.out);
                ASSERT_TRUE(r.end == FILT_TestEnd::Finished || r.end == FILT_TestEnd::Error)
                    << FILT_TestEndName(r.end) << " seed " << seed;
                if (r.end == FILT_TestEnd::Error) {
                    EXPECT_EQ(r.errorCode, 1130008);
                }
            }
    }
}

TEST(FILT_CCITTFax, RunLengthPageMatchesReferenceCoding) {
    // The coded bytes of this page were checked pixel by pixel against an
    // independent decoder; the hashes lock the code tables in both directions.
    int rows = 0;
    // Must run before the cases are built, because it sets the row count they copy. 2999 columns
    // leave room for runs past 2560 and one pad bit per row.
    const std::string page = RunPage(2999, rows);
    struct Case {
        FaxParams p;
        unsigned long long hash;
    } cases[] = {
        {{-1, false, false, true, false, rows, 2999}, 0x119b4c0d93ce2cf8ull},
        {{0, false, false, true, false, rows, 2999}, 0xbad773c3e4f467c5ull},
        {{2, true, false, true, false, rows, 2999}, 0x541db3291dcb1e8bull},
        {{0, true, true, true, false, rows, 2999}, 0x26c785da41428a99ull},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p.k);
        const std::string data = Encode(c.p, page);
        // Pins the encoder byte for byte: a wrong code that the decoder shares would still pass a
        // round trip.
        EXPECT_EQ(Fnv(data), c.hash);
        FILT_TestRun r = Decode(c.p, data, 61, 1000);
        ASSERT_EQ(r.end, FILT_TestEnd::Finished);
        // Compared as a plain condition, so a mismatch doesn't print the whole page.
        EXPECT_TRUE(r.output == page);
    }
}
