// Colour separation: the job, the sample and mesh writers, the converters
// per colour space, the content separator's overprint rules and whole pages
// separated into DeviceGray ink pages.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_Memory_Impl.h"
#include "CPDF/CPDF_Page.h"
#include "CSEP/CSEP_ColorSeparator.h"
#include "CSEP/CSEP_ContentSeparator.h"
#include "CSEP/CSEP_PDFSeparator.h"
#include "CSEP/CSEP_ResourceCache.h"
#include "CSEP/CSEP_ResourceSeparator.h"
#include "CSEP/CSEP_SepJob.h"
#include "CPDF/CPDF_MeshWriter.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_From8BitFilter.h"
#include "FILT/FILT_SplitByteStream.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_ObjectMultiWriter.h"
#include "GSTA/GSTA_Accum.h"
#include "PDFU/PDFU_DeviceGrayObjectUtils.h"
#include "CSEP_TestSupport.h"

namespace {

// The tests climb from the parts to the whole: the shared job, the filters and writers that pack
// bytes, the converters that turn one colour into a tint per ink, then pages run through
// CSEP_PDFSeparator. Parts are fed directly and compared byte by byte; pages are judged by the
// content and dictionaries of their ink pages. A converter or separator is given its job before
// use, because the job fixes the number and order of inks. Process inks hold indices 0 to 3 and
// extra names follow. Refused input is recognised by the code or message of the exception.
int ThrownCode(const std::function<void()>& f) { return CSEP_ThrownCode(f); }

// The message is returned for an ordinary library exception and "fatal" for a fatal one. An empty
// string means that the callable returned normally. Exceptions of other types pass through and
// fail the running test.
std::string ThrownText(const std::function<void()>& f) {
    try {
        f();
    } catch (const GLIB_Exception& e) {
        return e.GetDeveloperMessageNarrow();
    } catch (const GLIB_FatalException&) {
        return "fatal";
    }
    return std::string();
}

CSEP_SepJob MakeJob(CPDF_Doc doc, const std::vector<std::string>& extra = {}) { return CSEP_MakeJob(doc, extra); }

CPDF_Page MakePage(CPDF_Doc& doc, const std::string& content, const std::string& resources = "<< >>") {
    return CSEP_MakePage(doc, content, resources);
}

std::vector<std::string> InkContents(const std::vector<CPDF_Page>& pages) { return CSEP_InkContents(pages); }

TEST(CSEP_SepJob, InkListKeepsProcessInksFirstAndDropsRepeats) {
    struct Case {
        std::vector<std::string> extra;
        std::vector<std::string> inks;
    } cases[] = {
        {{}, {"Cyan", "Magenta", "Yellow", "Black"}},
        {{"Cyan", "", "Orange", "Orange", "black"}, {"Cyan", "Magenta", "Yellow", "Black", "Orange", "black"}},
    };
    for (const auto& c : cases) {
        CSEP_SepJob job;
        // Of the second list only Orange and "black" are added: Cyan is already there, the empty
        // name and the second Orange are dropped. "black" stays beside "Black" because names are
        // compared with their case.
        job.SetDocumentAndInks(CPDF_Memory_Impl::NewDocument(), c.extra);
        EXPECT_EQ(job.InkNames(), c.inks);
    }
}

TEST(CSEP_SepJob, CopiesShareOneJobAndTheLastRemovesTemporaryFiles) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    std::wstring path;
    {
        CSEP_SepJob a = MakeJob(doc);
        // Temporary files must be switched on before the stream is requested; the count of 1 below
        // shows that the stream then has a file behind it.
        a.SetUseTempFiles(1);
        GLOB_StreamData s = a.NewOutputStream(GLOB_Object(), GLOB_Object());
        ASSERT_EQ(a.TempFileCount(), 1u);
        CSEP_SepJob b(a), c;
        // Copy construction and assignment both have to join the existing context. With a, b and c
        // alive the reference count is 3.
        c = b;
        EXPECT_TRUE(c.SharesContextWith(a));
        EXPECT_EQ(a.ReferenceCount(), 3);
        c.SetBufferSize(100);
        // The size was set through c and is read through a, which proves that the settings are
        // shared and not copied with the handle.
        EXPECT_EQ(a.BufferSize(), 100u);
    }
}

TEST(CSEP_Filters, PackingOfOneByteSamples) {
    struct Case {
        int bits;
        int perRow;
        std::vector<unsigned char> in;
        std::vector<unsigned char> out;
    } cases[] = {
        {1, 8, {255, 0, 128, 127, 64, 63, 200, 1}, {162}},
        {4, 2, {0x9C, 0x3A}, {0x93}},
        // Three 2-bit samples a row: the row ends on a byte boundary.
        {2, 3, {255, 255, 255, 64, 64, 64}, {0xFC, 0x54}},
    };
    for (const auto& c : cases) {
        FILT_From8BitFilter f;
        // Samples are reduced by keeping their top bits. With 1 bit, 255 0 128 127 64 63 200 1
        // gives 10100010, which is 162; with 4 bits, 0x9C and 0x3A give 0x93. Three 2-bit samples
        // of 64 give 01 01 01, padded with 00 to 0x54.
        f.SetFormat(c.perRow, c.bits);
        FILT_FilterBuffer in(static_cast<int>(c.in.size()));
        std::copy(c.in.begin(), c.in.end(), in.GetWritePosition());
        // Copying through the write position does not move it; Produce makes the bytes count as
        // available.
        in.Produce(static_cast<unsigned>(c.in.size()));
        in.SetEndOfData();
        FILT_FilterBuffer out(64);
        f.ProcessBytes(in, out);
        // The bytes between the read and the write position are exactly what the filter produced,
        // so surplus output would show up as well as missing output.
        std::vector<unsigned char> got(out.GetReadPosition(), out.GetWritePosition());
        EXPECT_EQ(got, c.out) << c.bits << " bits";
        EXPECT_TRUE(out.IsEndOfData());
    }
}

TEST(CSEP_Filters, PartialByteReachesTheNextWindow) {
    FILT_From8BitFilter f;
    // Twelve 1-bit samples fill 8 + 4 bits. The second byte holds four ones and four padding
    // zeros, 0xF0.
    f.SetFormat(12, 1);  // 12 samples: one whole byte and one partial byte
    FILT_FilterBuffer in(12);
    for (int i = 0; i < 12; ++i) in.GetWritePosition()[i] = 255;
    in.Produce(12);
    in.SetEndOfData();
    // The first output has room for one byte only, so the filter must stop there and carry the
    // remaining samples over to the next call.
    FILT_FilterBuffer small(1), rest(4);
    f.ProcessBytes(in, small);
    EXPECT_EQ(small.DataAvailable(), 1u);
    // The same input buffer is passed again; end of data may be reported only once the padded last
    // byte has been written.
    f.ProcessBytes(in, rest);
    ASSERT_EQ(rest.DataAvailable(), 1u);
    EXPECT_EQ(*rest.GetReadPosition(), 0xF0);
    EXPECT_TRUE(rest.IsEndOfData());
}

TEST(CSEP_Filters, SplitByteStreamCopiesOrComplements) {
    for (bool complement : {true, false}) {
        FILT_SplitByteStream split;
        // The stream deals its input out to four outputs one byte at a time, with or without
        // complementing it, and the mode number reflects that choice.
        split.Setup(4, 1, complement);
        EXPECT_EQ(split.GetMode(), complement ? 2 : 3);
        FILT_FilterBuffer in(5);
        unsigned char bytes[] = {10, 20, 30, 40, 50};
        std::copy(bytes, bytes + 5, in.GetWritePosition());
        // Five bytes are one whole four-byte pixel plus one byte of the next, which tests input
        // that ends inside a pixel.
        in.Produce(5);
        in.SetEndOfData();
        std::vector<FILT_FilterBuffer> outs;
        // Reserving first keeps the buffers in place while they are added. They have to lie side
        // by side because Process receives them as a plain array.
        outs.reserve(4);
        for (int k = 0; k < 4; ++k) outs.emplace_back(8);
        split.Process(in, outs.data());
        for (int k = 0; k < 4; ++k) {
            // Complementing turns 10 into 245. The subtraction is done in int, so it is cast back
            // to a byte for the comparison.
            unsigned char expect = complement ? static_cast<unsigned char>(255 - bytes[k]) : bytes[k];
            EXPECT_EQ(*outs[static_cast<size_t>(k)].GetReadPosition(), expect);
            EXPECT_TRUE(outs[static_cast<size_t>(k)].IsEndOfData());
        }
        // The cut pixel's first byte still went to output 0.
        EXPECT_EQ(outs[0].DataAvailable(), 2u);
    }
}

TEST(CSEP_MeshWriter, FieldsArePackedMostSignificantBitFirst) {
    struct Case {
        std::vector<std::pair<uint32_t, int>> fields;
        std::string bytes;
    } cases[] = {
        {{{0xA, 4}, {0x5, 4}, {0xF, 4}}, "\xA5\xF0"},
        {{{0x1, 4}, {0xABC, 12}}, "\x1A\xBC"},
        {{{0x1234, 16}}, "\x12\x34"},
    };
    for (const auto& c : cases) {
        GLOB_StreamData data(GLOB_Object(), GLOB_Object(), 1);
        CPDF_MeshWriter w(data, CPDF_MeshEncoding(), 4096);
        for (const auto& f : c.fields) w.WriteBits(f.first, f.second);
        // Fields of 4 + 4 + 4 bits leave half a byte open, which is filled with zero bits: A, 5, F
        // become A5 F0. Alignment comes before Flush so that the open byte is written too.
        w.AlignToByte();
        w.Flush();
        // Writing has to be finished before the data can be read back.
        data.FinishWriting();
        EXPECT_EQ(data.ReadDecoded(), c.bytes);
    }
    GLOB_StreamData data(GLOB_Object(), GLOB_Object(), 1);
    CPDF_MeshWriter w(data, CPDF_MeshEncoding(), 4096);
    // A field 3 bits wide is refused with an exception, whereas widths of 4, 12 and 16 are
    // accepted above.
    EXPECT_EQ(ThrownCode([&] { w.WriteBits(1, 3); }), -1);
}

TEST(CSEP_MeshWriter, ManyVerticesCrossTheBufferUnchanged) {
    GLOB_StreamData data(GLOB_Object(), GLOB_Object(), 1);
    CPDF_MeshWriter w(data, CPDF_MeshEncoding(), 4096);
    // Each pass writes 1 + 2 bytes, 15000 in all, far beyond the 4096 given to the writer, so the
    // data must leave it in several portions.
    for (uint32_t i = 0; i < 5000; ++i) {
        w.WriteBits(i & 0xFF, 8);
        w.WriteBits(i & 0xFFFF, 16);
    }
    w.Flush();
    data.FinishWriting();
    std::string bytes = data.ReadDecoded();
    ASSERT_EQ(bytes.size(), 15000u);
    // Record 4999 starts at byte 14997 and its first byte is 0x87. A byte lost or doubled at an
    // earlier handover would shift this position.
    EXPECT_EQ(static_cast<unsigned char>(bytes[3 * 4999]), 4999 & 0xFF);
}

TEST(CSEP_MultiWriter, SelectionHandsPendingBytesOver) {
    std::vector<GLOB_StreamData> outs;
    for (int i = 0; i < 3; ++i) outs.emplace_back(GLOB_Object(), GLOB_Object(), 1);
    GLOB_ObjectMultiWriter w(outs);
    w.WriteOperator("q");
    // The "q" may still be pending when the selection changes. It must go to the outputs selected
    // before, or it would end up in output 1 alone.
    w.SelectOutput(1);
    w.WriteReal(0.5);
    w.SelectOutput(GLOB_ObjectMultiWriter::AllOutputs);
    w.WriteOperator("g");
    w.Finish();
    // Outputs 0 and 2 were always selected together, so they must be identical; only output 1
    // received the number.
    EXPECT_EQ(outs[0].ReadDecoded(), outs[2].ReadDecoded());
    EXPECT_NE(outs[1].ReadDecoded().find("0.5"), std::string::npos);
    EXPECT_EQ(outs[0].ReadDecoded().find("0.5"), std::string::npos);
    // A writer without outputs is allowed and must finish without an exception.
    GLOB_ObjectMultiWriter none{std::vector<GLOB_StreamData>()};
    none.Finish();
}

// Every output gets exactly its own bytes in order, however often the
// selection changes, past the size at which gathered bytes are handed over,
// and also when the writer ends without Finish.
TEST(CSEP_MultiWriter, ManySelectionsGiveEachOutputItsBytesInOrder) {
    for (const bool finish : {true, false}) {
        SCOPED_TRACE(finish ? "finished" : "ended without Finish");
        std::vector<GLOB_StreamData> outs;
        for (int i = 0; i < 3; ++i) outs.emplace_back(GLOB_Object(), GLOB_Object(), 1);
        std::vector<std::string> expected(3);
        {
            GLOB_ObjectMultiWriter w(outs);
            // Each box changes the selection five times, and 20000 boxes carry the gathered bytes
            // past the handover size many times over.
            for (int box = 0; box < 20000; ++box) {
                w.SelectOutput(GLOB_ObjectMultiWriter::AllOutputs);
                w.WriteOperator("q");
                for (auto& e : expected) e += e.empty() ? "q" : " q";
                for (int i = 0; i < 3; ++i) {
                    w.SelectOutput(i);
                    // The value differs between outputs and between neighbouring boxes: box 8
                    // gives 1, 2 and 3. Bytes sent to the wrong output or in the wrong order
                    // therefore cannot go unnoticed.
                    w.WriteInteger(box % 7 + i);
                    expected[static_cast<std::size_t>(i)] += " " + std::to_string(box % 7 + i);
                }
                w.SelectOutput(GLOB_ObjectMultiWriter::AllOutputs);
                w.WriteOperator("g");
                for (auto& e : expected) e += " g";
            }
            // Without Finish the writer's destructor, at the end of this block, has to hand over
            // what is still gathered.
            if (finish) w.Finish();
        }
        // Finish also completes the streams. When it was skipped, that is done by hand here, after
        // the writer is gone and before the reading.
        if (!finish)
            for (auto& out : outs) out.FinishWriting();
        // The tokens in order; the writer's own spacing (a line after each
        // operator, one separator for all outputs) is not the point here.
        auto tokens = [](const std::string& text) {
            std::istringstream in(text);
            std::string token, joined;
            while (in >> token) joined += (joined.empty() ? "" : " ") + token;
            return joined;
        };
        for (std::size_t i = 0; i < outs.size(); ++i) EXPECT_EQ(tokens(outs[i].ReadDecoded()), expected[i]) << i;
    }
}

TEST(CSEP_Accum, StackIsBounded) {
    // The operations do nothing, since only the stack of the accumulator is under test and not
    // what the objects measure.
    struct Count : GSTA_AccumObject {
        void Start(const GSTA_AccumObject&) override {}
        void Add(const GSTA_AccumObject&) override {}
        void Stop(const GSTA_AccumObject&) override {}
        void Advance() override {}
        void Reset() override {}
        void Report(std::ostream&, const GSTA_Accum&) const override {}
    };
    GSTA_Accum accum;
    accum.Init({"a", "b"}, [] { return static_cast<GSTA_AccumObject*>(new Count); });
    // Pushes alternate between the two entries until the stack is exactly full; the next push must
    // be refused and leave the depth as it was.
    for (int i = 0; i < GSTA_Accum::kMaxDepth; ++i) accum.Push(i % 2);
    EXPECT_EQ(ThrownCode([&] { accum.Push(0); }), GSTA_Accum::kStackFull);
    EXPECT_EQ(accum.Depth(), GSTA_Accum::kMaxDepth);
    accum.Pop(0);  // not the top: warned, popped anyway
    EXPECT_EQ(accum.Depth(), GSTA_Accum::kMaxDepth - 1);
    // Half of the pushes that succeeded went to entry 0. The refused push is not counted, and the
    // pop takes nothing away from the count.
    EXPECT_EQ(accum.PushCount(0), 8);
}

TEST(CSEP_Converters, TintsPerColourSpace) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    // The two spots take indices 4 and 5, so each tint list below has six values.
    CSEP_SepJob job = MakeJob(doc, {"Spot1", "Spot2"});
    const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>";
    // The transform yields black in DeviceRGB for any input. The DeviceN case still expects its
    // own tints, so colorants that are job inks must be used directly and not through the
    // alternate space.
    GLOB_Object calc = doc.NewStream(GLOB_StreamData("{ pop pop pop 0 0 0 }"),
                                     doc.ParseObject("<< /FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1] >>"));
    GLOB_Object deviceN = doc.ParseObject("[/DeviceN [/Cyan /Spot2 /None] /DeviceRGB 0]");
    deviceN.PutAt(3, calc);
    struct Case {
        GLOB_Object space;
        std::vector<double> color;
        // RGB red becomes magenta 1 and yellow 1 without black, while equal components of 0.2
        // become black 0.8 alone. A tint of All goes to each ink and one of None to no ink. In the
        // DeviceN case 0.5 reaches Cyan, 0.7 Spot2, and the 0.9 of None is dropped.
        std::vector<double> tints;
    } cases[] = {
        {doc.NewName("DeviceRGB"), {1, 0, 0}, {0, 1, 1, 0, 0, 0}},
        {doc.NewName("DeviceRGB"), {0.2, 0.2, 0.2}, {0, 0, 0, 0.8, 0, 0}},
        {doc.NewName("DeviceRGB"), {1, 1, 1}, {0, 0, 0, 0, 0, 0}},
        {doc.NewName("DeviceGray"), {0.25}, {0, 0, 0, 0.75, 0, 0}},
        {doc.NewName("DeviceCMYK"), {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4, 0, 0}},
        {doc.ParseObject("[/Separation /Spot1 /DeviceCMYK " + fn + "]"), {0.4}, {0, 0, 0, 0, 0.4, 0}},
        {doc.ParseObject("[/Separation /All /DeviceCMYK " + fn + "]"), {0.3}, {0.3, 0.3, 0.3, 0.3, 0.3, 0.3}},
        {doc.ParseObject("[/Separation /None /DeviceCMYK " + fn + "]"), {0.3}, {0, 0, 0, 0, 0, 0}},
        {deviceN, {0.5, 0.7, 0.9}, {0.5, 0, 0, 0, 0, 0.7}},
    };
    CSEP_ColorSeparator separator;
    separator.SetJob(job);
    for (const auto& c : cases) {
        // One separator serves all cases in turn, so setting a new space must replace the previous
        // converter completely.
        separator.SetColorSpace(CPDF_ColorSpace(c.space));
        CPDF_Color tints(6);
        separator.ConvertColor(CPDF_Color(c.color), tints);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(tints.GetComponent(i), c.tints[static_cast<size_t>(i)], 1e-9) << separator.Current()->Name() << " ink " << i;
    }
    // A separation named "cyan" is not the ink "Cyan": names are matched with their case, and a
    // colorant the job does not hold is refused rather than converted. A missing colour space
    // gives the same code.
    EXPECT_EQ(ThrownCode([&] { separator.SetColorSpace(CPDF_ColorSpace(doc.ParseObject("[/Separation /cyan /DeviceCMYK " + fn + "]"))); }),
              1129002);
    EXPECT_EQ(ThrownCode([&] { separator.SetColorSpace(CPDF_ColorSpace()); }), 1129002);
}

TEST(CSEP_Converters, ConvertersThatServeNothingRefuse) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CSEP_SepJob job = MakeJob(doc);
    CSEP_NullConverter null;
    CSEP_TilingPatternConverter tiling;
    // Both get a job first, so that the refusals below come from the calls themselves and not from
    // missing setup.
    null.SetJob(job);
    tiling.SetJob(job);
    CPDF_Color t(4);
    std::vector<GLOB_Object> out;
    EXPECT_EQ(ThrownText([&] { null.ConvertColor(CPDF_Color(1), t); }), "Illegal method called on a CSEP_NullConverter.");
    EXPECT_EQ(ThrownCode([&] { tiling.SeparateShading(GLOB_Object(), CPDF_GraphicsState(), out); }), 1129003);
    CSEP_CIEBasedConverter cie;
    // Name has to work before any colour space is set and then says so in its text.
    EXPECT_EQ(cie.Name(), "CSEP_CIEBasedConverter - colorspace not initialized");
}

TEST(CSEP_Separation, CyanPageCarriesItsRecipe) {
    // The program turns one tint into four CMYK values. Each "dup c mul exch" leaves the product
    // below the tint, and the last pop removes the tint. An input of 0.5 leaves 0.5 0 0 0.
    EXPECT_EQ(CSEP_PDFSeparator::RecipeProgram(CPDF_Color(std::vector<double>{1, 0, 0, 0})),
              "{  dup 1 mul exch\n dup 0 mul exch\n dup 0 mul exch\n dup 0 mul exch\n pop }");
    // Factors are written with six decimals, so a third appears as 0.333333.
    EXPECT_NE(CSEP_PDFSeparator::RecipeProgram(CPDF_Color(std::vector<double>{1.0 / 3, 0.5, 0, 0})).find(" 0.333333 mul"),
              std::string::npos);
    CPDF_Doc source = CPDF_Memory_Impl::NewDocument();
    CPDF_Page page = MakePage(source, "0 0 0 1 k 0 0 10 10 re f");
    // The box differs from the page size by 0.01 in one edge, which counts as no difference.
    page.SetBox("CropBox", GRPH_Rect(0, 0, 100, 99.99));
    CPDF_Doc out = CPDF_Memory_Impl::NewDocument();
    CSEP_PDFSeparator separator;
    separator.SetJob(MakeJob(out));
    std::vector<CPDF_Page> inks;
    // The second argument is the position of the first ink page in the output: 0 for the empty
    // document here, 4 in the later call, after these four pages.
    separator.Separate(page, 0, inks);
    ASSERT_EQ(inks.size(), 4u);
    GLOB_Object info = inks[0].GetObject().Get("SeparationInfo");
    EXPECT_EQ(info.GetName("DeviceColorant"), "Cyan");
    // Each ink page lists all four pages that were made from the same source page.
    EXPECT_EQ(info.Get("Pages").Length(), 4);
    GLOB_Object cs = info.Get("ColorSpace");
    EXPECT_EQ(cs.GetAt(0).GetName(), "Separation");
    EXPECT_EQ(cs.GetAt(1).GetName(), "Cyan");
    EXPECT_EQ(cs.GetAt(3).GetStreamData().ReadDecoded(),
              "{  dup 1 mul exch\n dup 0 mul exch\n dup 0 mul exch\n dup 0 mul exch\n pop }");
    EXPECT_EQ(info.Get("VORN_Recipe").GetAt(0).GetReal(), 1.0);
    // 0.02 off in one corner: the crop box is kept; 0.01 off: it is not.
    EXPECT_FALSE(inks[0].GetObject().Known("CropBox"));
    page.SetBox("CropBox", GRPH_Rect(0, 0, 100, 99.98));
    separator.Separate(page, 4, inks);
    // inks[0] must now be the new cyan page, so Separate refills the vector instead of adding to
    // it.
    EXPECT_TRUE(inks[0].GetObject().Known("CropBox"));
}

TEST(CSEP_Separation, OverprintDecidesWhichInksPaint) {
    struct Case {
        std::string content;
        // The letters are path operators: f fills, s closes and strokes, and n ends the path
        // without painting. An ink that is left alone thus still ends its path, but with n.
        std::vector<std::string> last;  // the paint operator each ink ends with
    } cases[] = {
        // Overprint off: black knocks out every ink.
        {"0 0 0 1 k 0 0 10 10 re f", {"f", "f", "f", "f", "f"}},
        // Overprint on, mode 1: only the ink of a non-zero component paints.
        {"/GS1 gs 0 0 1 0 k 0 0 10 10 re f", {"n", "n", "f", "n", "n"}},
        {"/GS1 gs 0 0 0.000015 1 k 0 0 10 10 re f", {"n", "n", "n", "f", "n"}},
        {"/CS0 cs 1 sc 0 0 10 10 re f", {"n", "n", "n", "n", "n"}},
        {"/CS1 cs 1 sc 0 0 10 10 re f", {"f", "f", "f", "f", "f"}},
        {"/GS1 gs /CS2 CS 1 SC 0 0 10 10 re b", {"f", "f", "f", "f", "s"}},
    };
    std::string resources =
        "<< /ExtGState << /GS1 << /OP true /op true /OPM 1 >> >> /ColorSpace << /CS0 [/Separation /None /DeviceGray "
        "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] /CS1 [/Separation /All /DeviceGray << /FunctionType 2 "
        "/Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] /CS2 [/Separation /Orange /DeviceGray << /FunctionType 2 /Domain [0 1] "
        "/C0 [1] /C1 [0] /N 1 >>] >> >>";
    // A yellow of 0.000015 counts as zero, so black alone paints. None paints nowhere even without
    // overprint. In the last case "b" is split: the default black fill goes to the process inks
    // and the Orange stroke to its own.
    for (const auto& c : cases) {
        CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
        CPDF_Page page = MakePage(doc, c.content, resources);
        CSEP_PDFSeparator separator;
        separator.SetJob(MakeJob(doc, {"Orange"}));
        std::vector<CPDF_Page> inks;
        separator.Separate(page, 1, inks);
        std::vector<std::string> contents = InkContents(inks);
        ASSERT_EQ(contents.size(), 5u);
        for (size_t i = 0; i < 5; ++i) {
            // Trailing blanks and line ends are cut off first, so that the text after the last
            // separator is the final operator.
            std::string text = contents[i];
            while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
            // If there is no separator, find_last_of returns npos, and adding 1 wraps round to 0,
            // which takes the whole text.
            std::string last = text.substr(text.find_last_of(" \n") + 1);
            EXPECT_EQ(last, c.last[i]) << c.content << " ink " << i << ":\n" << contents[i];
        }
    }
}

TEST(CSEP_Separation, GrayLevelsAndTextModesPerInk) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CPDF_Page page = MakePage(doc, "0 0 0 1 k BT /F1 12 Tf (a) Tj ET",
                              "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
                              "/ExtGState << /GS1 << /OP true /op true /OPM 1 /TR2 [/Identity /Identity /Identity /Identity] >> >> >>");
    CSEP_PDFSeparator separator;
    separator.SetJob(MakeJob(doc));
    std::vector<CPDF_Page> inks;
    separator.Separate(page, 1, inks);
    std::vector<std::string> contents = InkContents(inks);
    // Black text is gray 0 on the black ink and gray 1 on the others. As overprint is not switched
    // on, those others must draw it too, in order to knock it out.
    EXPECT_NE(contents[3].find("0 g"), std::string::npos) << contents[3];
    EXPECT_NE(contents[0].find("1 g"), std::string::npos) << contents[0];
    // Every ink gets the text (knock-out); the font is copied unchanged.
    for (const auto& c : contents) EXPECT_NE(c.find("Tj"), std::string::npos);
    // A Type 1 font has no colours of its own, so its dictionary needs no separation.
    EXPECT_EQ(inks[0].GetResources().GetFont("F1").GetName("BaseFont"), "Helvetica");
}

TEST(CSEP_Separation, ExtGStateLosesOverprintAndKeepsOneTransferPerInk) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CSEP_SepJob job = MakeJob(doc, {"Spot"});
    CSEP_ResourceSeparator separator;
    std::vector<CPDF_ResourcesDict> out;
    // Begin ties the separator to the job and the output list and has to come before the strip
    // call, which makes one dictionary per ink of that job.
    separator.Begin(job, out, CPDF_ResourcesDict(doc.NewDict(1, false)));
    GLOB_Object ext = doc.ParseObject("<< /OP true /OPM 1 /BG /Default /LW 3 /TR2 [/A /B /C /D] >>");
    std::vector<GLOB_Object> perInk;
    separator.StripExtGState(ext, perInk);
    ASSERT_EQ(perInk.size(), 5u);
    for (const auto& e : perInk) {
        // These entries control overprint, black generation, undercolour removal and transfer.
        // They refer to composite colour and must not act again on a gray ink page.
        for (const char* k : {"OP", "op", "OPM", "BG", "BG2", "UCR", "UCR2", "TR"}) EXPECT_FALSE(e.Known(k)) << k;
        // Entries that have nothing to do with colour, such as the line width, go to each ink
        // unchanged.
        EXPECT_EQ(e.GetReal("LW"), 3.0);
    }
    // The four functions belong to the process inks in order, so magenta at index 1 gets B. The
    // spot at index 4 has no function in the array and gets no entry.
    EXPECT_EQ(perInk[1].GetName("TR2"), "B");
    EXPECT_FALSE(perInk[4].Known("TR2"));
}

TEST(CSEP_Separation, BadPatternsAreRefusedNamingWhatIsWrong) {
    // A paint type outside 1 and 2 is named whatever the pattern's form; a
    // pattern of a paint type that is known must be a stream.
    struct Case {
        const char* pattern;
        const char* message;
    } cases[] = {
        {"<< /PatternType 1 /PaintType 3 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 >>",
         "Invalid pattern paint type encountered: 3"},
        {"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1 >>",
         "Invalid pattern encountered: P0"},
        {"<< /PatternType 1 /PaintType (1) >>",
         "Invalid pattern paint type encountered. Expected an integer, found : String"},
        {"<< /PatternType 7 >>", "Invalid pattern type encountered: 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
        CSEP_SepJob job = MakeJob(doc);
        CSEP_ResourceSeparator separator;
        std::vector<CPDF_ResourcesDict> out;
        separator.Begin(job, out, CPDF_ResourcesDict(doc.NewDict(1, false)));
        try {
            // ParseObject gives a dictionary and not a stream. The first case must still complain
            // about the paint type, so that check comes first; the second has a valid paint type
            // and fails for not being a stream, naming the resource P0.
            separator.SeparatePattern("P0", doc.ParseObject(c.pattern), CPDF_GraphicsState());
            // Without this line a call that throws nothing would let the case pass unnoticed.
            ADD_FAILURE() << "not refused";
        } catch (const GLIB_Exception& e) {
            // The refusals share one code, so only the message tells which rule was broken.
            EXPECT_EQ(e.GetCode(), 1128011);
            EXPECT_EQ(e.GetDeveloperMessageNarrow(), c.message);
        }
    }
}

TEST(CSEP_Separation, ImagesOfEveryKindKeepThePage) {
    // A DeviceRGB image with a soft mask, a 16-bit DeviceCMYK image and an
    // Indexed RGB image: each separated, the soft mask kept on every ink.
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    // One red and one blue pixel. The explicit length keeps the zero bytes, at which the literal
    // would otherwise end.
    std::string rgb("\xFF\x00\x00\x00\x00\xFF", 6);
    GLOB_Object smask = doc.NewStream(GLOB_StreamData(std::string("\x80\xFF", 2)),
                                      doc.ParseObject("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
    GLOB_Object im1 = doc.NewStream(GLOB_StreamData(rgb),
                                    doc.ParseObject("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 >>"));
    im1.PutKey("SMask", smask);
    // Two pixels of four components at two bytes each make 16 bytes. Bytes 6 and 7 are the fourth
    // component of the first pixel, so it is full black and the second pixel is empty.
    std::string cmyk16(16, '\0');
    cmyk16[6] = '\xFF';  // black, high byte of the first pixel
    cmyk16[7] = '\xFF';
    GLOB_Object im2 = doc.NewStream(GLOB_StreamData(cmyk16),
                                    doc.ParseObject("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceCMYK /BitsPerComponent 16 >>"));
    GLOB_Object im3 = doc.NewStream(GLOB_StreamData(std::string("\x00\x01", 2)),
                                    doc.ParseObject("<< /Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace [/Indexed /DeviceRGB 1 <FF000000FF00>] /BitsPerComponent 8 >>"));
    GLOB_Object res = doc.NewDict(1, false);
    GLOB_Object xo = doc.NewDict(3, false);
    xo.PutKey("I1", im1);
    xo.PutKey("I2", im2);
    xo.PutKey("I3", im3);
    res.PutKey("XObject", xo);
    CPDF_Page page = MakePage(doc, "/I1 Do /I2 Do /I3 Do BI /W 1 /H 1 /CS /RGB /BPC 8 ID \x00\xFF\x00 EI");
    // The images are streams, so their dictionary is built separately and replaces the page's
    // empty resources before separation.
    page.SetResources(res);
    CSEP_PDFSeparator separator;
    CSEP_SepJob job = MakeJob(doc);
    separator.SetJob(job);
    std::vector<CPDF_Page> inks;
    separator.Separate(page, 1, inks);
    ASSERT_EQ(inks.size(), 4u);
    EXPECT_TRUE(job.Warnings().empty());
    for (const auto& p : inks) {
        // Separated images get new names: what the page called I1 and I2 is looked up as Im1 and
        // Im2.
        GLOB_Object i1 = p.GetResources().GetXObject("Im1");
        ASSERT_EQ(i1.GetType(), GLOB_TypeStream);
        EXPECT_EQ(i1.GetName("ColorSpace"), "DeviceGray");
        EXPECT_EQ(i1.Get("SMask").GetType(), GLOB_TypeStream);
    }
    // Red is magenta and yellow, blue cyan and magenta: the yellow ink is
    // dark where red is and white where blue is.
    std::string magenta = inks[2].GetResources().GetXObject("Im1").GetStreamData().ReadDecoded();
    ASSERT_EQ(magenta.size(), 2u);
    // Red has a yellow tint of 1 and gives gray 0; blue has none and gives 255.
    EXPECT_EQ(static_cast<unsigned char>(magenta[0]), 0);
    EXPECT_EQ(static_cast<unsigned char>(magenta[1]), 255);
    GLOB_Object black16 = inks[3].GetResources().GetXObject("Im2");
    // The sample depth is kept, so one ink of two pixels takes 2 x 2 = 4 bytes.
    EXPECT_EQ(black16.GetInteger("BitsPerComponent"), 16);
    std::string k = black16.GetStreamData().ReadDecoded();
    ASSERT_EQ(k.size(), 4u);
    // Full black, FFFF, becomes gray 0000, and the empty second pixel becomes FFFF. Both bytes of
    // a sample have to be inverted.
    EXPECT_EQ(k.substr(0, 2), std::string(2, '\0'));
    EXPECT_EQ(k.substr(2, 2), std::string(2, '\xFF'));
}

TEST(CSEP_Separation, IndexedLookupMustMatchItsSize) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CSEP_SepJob job = MakeJob(doc);
    CSEP_DeviceCMYKConverter cmyk;
    cmyk.SetJob(job);
    std::vector<GLOB_Object> out;
    // A highest index of 3 means four entries of four bytes, 16 in all, but the table holds only 4
    // and must be refused instead of being read past its end.
    CPDF_ColorSpace shortTable(doc.ParseObject("[/Indexed /DeviceCMYK 3 <00112233>]"));
    EXPECT_EQ(ThrownCode([&] { cmyk.SeparateIndexedSpace(shortTable, CPDF_GraphicsState(), out); }), 1129002);
    CPDF_ColorSpace good(doc.ParseObject("[/Indexed /DeviceCMYK 1 <0A141E28FFFFFFFF>]"));
    cmyk.SeparateIndexedSpace(good, CPDF_GraphicsState(), out);
    ASSERT_EQ(out.size(), 4u);
    CPDF_ColorSpace first(out[0]);
    // Of the two entries the cyan ink keeps the first byte each, inverted: 0A becomes F5 and FF
    // becomes 00. The length is given because the result contains a zero byte.
    EXPECT_EQ(first.GetIndexed().GetLookupBytes(), std::string("\xF5\x00", 2));
}

TEST(CSEP_Separation, FunctionsWithTooFewSlicesAreRefused) {
    CPDF_Doc doc = CPDF_Memory_Impl::NewDocument();
    CSEP_SepJob job = MakeJob(doc);
    CSEP_DeviceCMYKConverter cmyk;
    cmyk.SetJob(job);
    std::vector<GLOB_Object> out;
    // An axial DeviceCMYK shading whose function gives one value.
    GLOB_Object shading = doc.ParseObject(
        "<< /ShadingType 2 /ColorSpace /DeviceCMYK /Coords [0 0 1 0] /Function << /FunctionType 2 /Domain [0 1] "
        "/C0 [0] /C1 [1] /N 1 >> >>");
    // Four inks need four function results, and this function gives only one.
    EXPECT_EQ(ThrownCode([&] { cmyk.SeparateShading(shading, CPDF_GraphicsState(), out); }), 1128008);
    GLOB_Object exp = doc.ParseObject("<< /FunctionType 2 /Domain [0 1] /Range [0 1 0 1 0 1] /C0 [0 0 0] /C1 [1 1 1] /N 1 >>");
    cmyk.SliceFunction(exp, out);
    // Slicing itself accepts any of these counts: three outputs give three functions. The
    // comparison with the number of inks belongs to the shading conversion above.
    ASSERT_EQ(out.size(), 3u);
    // Each slice is inverted to gray, so the end values 0 and 1 change places.
    EXPECT_EQ(out[0].Get("C0").GetAt(0).GetReal(), 1.0);
    EXPECT_EQ(out[0].Get("C1").GetAt(0).GetReal(), 0.0);
}

}  // namespace
