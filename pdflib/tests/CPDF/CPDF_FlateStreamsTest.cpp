// Streams that hold their data Flate-compressed, as nearly every PDF writer
// makes them: sampled and calculator functions, Indexed lookup tables, mesh
// shadings and images read their decoded bytes, never the compressed ones.
// The bodies are written through the object layer's stream writer with a
// FlateDecode encoder (some with a PNG predictor).
#include <gtest/gtest.h>

#include <set>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_ImageParams.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_MeshShading.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF/iCPDF_ContentStreamData.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF_MeshTestUtil.h"
#include "CPDF_TestObjects.h"
#include "FILT/FILT_FilterBuffer.h"
#include "FILT/FILT_TableMapper.h"
#include "GLIB/GLIB_Exception.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "PDFU/PDFU_ColorMaskFilter.h"

using cpdf_test::BitPacker;
using cpdf_test::Obj;

namespace {

class CPDF_FlateStreamsTest : public ::testing::Test {
protected:
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();

    // A stream object whose body is `plain` encoded through FlateDecode (with
    // the given DecodeParms, or none).
    GLOB_Object Flate(const std::string& dictText, const std::string& plain, const std::string& parms = "null") {
        GLOB_StreamData data(doc.NewName("FlateDecode"), Obj(doc, parms), 1);
        // Written in pieces, as a producer streaming its output would.
        const size_t piece = plain.size() < 65536 ? 7 : 65536;
        for (size_t at = 0; at < plain.size(); at += piece)
            data.Write(plain.data() + at, static_cast<std::int64_t>(std::min(piece, plain.size() - at)));
        data.FinishWriting();
        GLOB_Object stream = doc.NewStream(data, Obj(doc, dictText));
        // The object really is compressed: its raw bytes are not the plain ones.
        EXPECT_EQ(stream.GetName(std::string("Filter")), "FlateDecode");
        EXPECT_NE(stream.GetStreamData().ReadRaw(), plain);
        EXPECT_EQ(stream.GetStreamData().ReadDecoded(), plain);
        return stream;
    }
    static std::string Bytes(std::initializer_list<int> b) {
        std::string s;
        for (int v : b) s.push_back(static_cast<char>(v));
        return s;
    }
    static std::string Repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    }
};

}  // namespace

TEST_F(CPDF_FlateStreamsTest, SampledFunctionsReadTheirDecodedSamples) {
    // One input, three 8-bit samples; the compressed body is shorter than the
    // sample table, so reading the raw bytes would fail or give other values.
    CPDF_Function f(Flate("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
                          Bytes({0, 51, 255})));
    EXPECT_EQ(f.GetFunctionType(), CPDF_FT_Sampled);
    const double cases[][2] = {{0, 0}, {0.5, 0.2}, {0.25, 0.1}, {1, 1}, {0.75, 0.6}};
    for (const auto& c : cases) {
        double in[1] = {c[0]}, out[1];
        f.Evaluate(in, out, 1);
        EXPECT_NEAR(out[0], c[1], 1e-9) << c[0];
    }

    // A short body leaves the missing samples zero; a long one is read only
    // as far as the table goes.
    CPDF_Function shortBody(Flate("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
                                  Bytes({255})));
    CPDF_Function longBody(Flate("<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
                                 Bytes({0, 51, 255}) + std::string(100000, '\x7f')));
    for (double x : {0.0, 0.5, 1.0}) {
        double in[1] = {x}, a[1], b[1];
        shortBody.Evaluate(in, a, 1);
        in[0] = x;
        longBody.Evaluate(in, b, 1);
        EXPECT_NEAR(a[0], x == 0 ? 1.0 : 0.0, 1e-9) << x;
        EXPECT_NEAR(b[0], x == 0 ? 0.0 : x == 0.5 ? 0.2 : 1.0, 1e-9) << x;
    }

    // Two inputs, 16-bit samples, a 17 by 9 table of g(x, y) = x on the
    // first output and y on the second: long enough that the compressed
    // body is much shorter than the table.
    std::string table;
    for (int j = 0; j < 9; ++j) {
        for (int i = 0; i < 17; ++i) {
            int a = i * 65535 / 16, b = j * 65535 / 8;
            table += Bytes({a >> 8, a & 0xFF, b >> 8, b & 0xFF});
        }
    }
    GLOB_Object stream = Flate(
        "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1] /Size [17 9] /BitsPerSample 16 >>", table);
    EXPECT_LT(stream.GetStreamData().GetRawLength(), static_cast<std::int64_t>(table.size()));
    CPDF_Function g(stream);
    EXPECT_EQ(g.GetNumInputs(), 2);
    EXPECT_EQ(g.GetNumOutputs(), 2);
    const double points[][2] = {{0, 0}, {1, 1}, {0.5, 0.25}, {0.3, 0.8}, {0.0625, 0.125}};
    for (const auto& p : points) {
        double in[2] = {p[0], p[1]}, out[2];
        g.Evaluate(in, out, 1);
        EXPECT_NEAR(out[0], p[0], 1e-4) << p[0] << " " << p[1];
        EXPECT_NEAR(out[1], p[1], 1e-4) << p[0] << " " << p[1];
    }
}

TEST_F(CPDF_FlateStreamsTest, CalculatorFunctionsCompileTheirDecodedProgram) {
    // A program long enough to span several windows of the decoder.
    std::string program = "{ " + Repeat("dup pop ", 400) + "2 mul 1 exch sub }";
    CPDF_Function f(Flate("<< /FunctionType 4 /Domain [0 1] /Range [-1 1] >>", program));
    EXPECT_EQ(f.GetFunctionType(), CPDF_FT_PostScript);
    double in[1] = {0.25}, out[1];
    f.Evaluate(in, out, 1);
    EXPECT_DOUBLE_EQ(out[0], 0.5);

    // A body that decodes to more text than any program needs is refused
    // without being held whole.
    std::string huge = "{ " + std::string((std::size_t{16} << 20) + 10, ' ') + "}";
    GLOB_Object bomb = Flate("<< /FunctionType 4 /Domain [0 1] /Range [0 1] >>", huge);
    huge.clear();
    try {
        CPDF_Function refused(bomb);
        ADD_FAILURE() << "no exception";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1128008);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(),
                  "Error parsing PS function: Calculator program is longer than 16777216 bytes");
    }

    // A Separation whose tint transform is a compressed calculator program.
    GLOB_Object cs = Obj(doc, "[/Separation /Spot /DeviceCMYK null]");
    cs.PutAt(3, Flate("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>", "{ dup 0.5 mul 0 0 4 -1 roll }"));
    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(cs, message)) << message;
    CPDF_SeparationColorSpace sep(cs);
    CPDF_Color alt = sep.GetAlternateColor(CPDF_Color(std::vector<double>{0.8}));
    // t -> t 0.5t 0 0, rolled one place towards the bottom: 0.5t 0 0 t.
    ASSERT_EQ(alt.NumComponents(), 4);
    EXPECT_NEAR(alt.GetComponent(0), 0.4, 1e-9);
    EXPECT_NEAR(alt.GetComponent(1), 0, 1e-9);
    EXPECT_NEAR(alt.GetComponent(2), 0, 1e-9);
    EXPECT_NEAR(alt.GetComponent(3), 0.8, 1e-9);
}

TEST_F(CPDF_FlateStreamsTest, IndexedLookupStreamsAreDecoded) {
    // 200 RGB entries, entry k = (k, 255 - k, k / 2), compressed.
    std::string lut;
    for (int k = 0; k < 200; ++k) lut += Bytes({k, 255 - k, k / 2});
    GLOB_Object cs = Obj(doc, "[/Indexed /DeviceRGB 199 null]");
    cs.PutAt(3, Flate("<< >>", lut));
    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(cs, message)) << message;
    CPDF_IndexedColorSpace idx = CPDF_ColorSpace(cs).GetIndexed();
    EXPECT_EQ(idx.GetLookupBytes(), lut);
    for (int k : {0, 1, 100, 199}) {
        CPDF_Color c = idx.LookupColor(k);
        EXPECT_NEAR(c.GetComponent(0), k / 255.0, 1e-6) << k;
        EXPECT_NEAR(c.GetComponent(1), (255 - k) / 255.0, 1e-6) << k;
        EXPECT_NEAR(c.GetComponent(2), (k / 2) / 255.0, 1e-6) << k;
    }
    // Above hival: the last entry.
    EXPECT_EQ(idx.LookupColor(250), idx.LookupColor(199));

    // The lookup filter maps image samples through the decoded table.
    std::unique_ptr<FILT_TableMapper> mapper(idx.CreateLookupFilter());
    FILT_FilterBuffer in(8), out(64);
    const std::string samples = Bytes({0, 199, 7, 255});
    std::copy(samples.begin(), samples.end(), in.GetWritePosition());
    in.Produce(static_cast<unsigned>(samples.size()));
    in.SetEndOfData();
    mapper->ProcessBytes(in, out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetReadPosition()), out.DataAvailable()),
              Bytes({0, 255, 0, 199, 56, 99, 7, 248, 3, 199, 56, 99}));
}

TEST_F(CPDF_FlateStreamsTest, MeshShadingStreamsAreDecoded) {
    const std::string enc =
        " /ColorSpace /DeviceGray /BitsPerCoordinate 12 /BitsPerComponent 8 /Decode [0 4095 0 4095 0 1] ";
    // Type 4: many triangles with 12-bit coordinates (fields straddle bytes
    // and the decoder's windows), flags 0 then 1 (a strip).
    BitPacker tri;
    std::vector<std::pair<int, int>> vertices;
    for (int i = 0; i < 600; ++i) vertices.emplace_back(100 + i * 5, (i % 2) ? 3000 : 40 + i);
    for (size_t i = 0; i < vertices.size(); ++i) {
        tri.Put(8, i < 3 ? 0 : 1).Put(12, static_cast<uint32_t>(vertices[i].first));
        tri.Put(12, static_cast<uint32_t>(vertices[i].second)).Put(8, static_cast<uint32_t>(i % 256));
    }
    GLOB_Object stream = Flate("<< /ShadingType 4 /BitsPerFlag 8" + enc + ">>", tri.Bytes());
    std::string message;
    EXPECT_TRUE(CPDF_Shading::Validate(stream, message)) << message;
    CPDF_Shading shading(stream);
    ASSERT_TRUE(shading.IsMeshShading());
    GRPH_Rect box = shading.GetBBox();
    EXPECT_NEAR(box.x0, 100, 1e-9);
    EXPECT_NEAR(box.y0, 40, 1e-9);
    EXPECT_NEAR(box.x1, 100 + 599 * 5, 1e-9);
    EXPECT_NEAR(box.y1, 3000, 1e-9);

    CPDF_MeshShading mesh = shading.GetMeshShading();
    CPDF_MeshReader reader(mesh.GetStream(), 4, mesh.GetMeshEncoding());
    CPDF_MeshElement e;
    int triangles = 0;
    while (reader.ReadMesh(e)) {
        // Triangle k has the vertices k, k+1 and k+2 of the strip.
        std::set<double> got, want;
        for (int i = 0; i < 3; ++i) {
            got.insert(e.GetPoint(i).x);
            want.insert(vertices[static_cast<size_t>(triangles + i)].first);
        }
        EXPECT_EQ(got, want) << triangles;
        ++triangles;
    }
    EXPECT_EQ(triangles, 598);

    // Type 5: a 2 by 2 lattice, 8-bit flagless fields, and a Coons patch
    // (type 6) with a single 12-bit point layout.
    BitPacker lat;
    for (int v : {0, 1, 2, 3}) lat.Put(12, static_cast<uint32_t>((v % 2) * 1000)).Put(12, static_cast<uint32_t>((v / 2) * 2000)).Put(8, 0);
    CPDF_Shading lattice(Flate("<< /ShadingType 5 /VerticesPerRow 2" + enc + ">>", lat.Bytes()));
    box = lattice.GetBBox();
    EXPECT_NEAR(box.x1, 1000, 1e-9);
    EXPECT_NEAR(box.y1, 2000, 1e-9);

    BitPacker coons;
    coons.Put(8, 0);
    const int square[12][2] = {{0, 0}, {0, 10}, {0, 20}, {0, 30}, {10, 30}, {20, 30},
                               {30, 30}, {30, 20}, {30, 10}, {30, 0}, {20, 0}, {10, 0}};
    for (const auto& p : square) coons.Put(12, static_cast<uint32_t>(p[0] + 7)).Put(12, static_cast<uint32_t>(p[1] + 9));
    for (int j = 0; j < 4; ++j) coons.Put(8, 0);
    CPDF_Shading patch(Flate("<< /ShadingType 6 /BitsPerFlag 8" + enc + ">>", coons.Align().Bytes()));
    box = patch.GetBBox();
    EXPECT_NEAR(box.x0, 7, 1e-9);
    EXPECT_NEAR(box.y0, 9, 1e-9);
    EXPECT_NEAR(box.x1, 37, 1e-9);
    EXPECT_NEAR(box.y1, 39, 1e-9);
}

TEST_F(CPDF_FlateStreamsTest, ImageStreamsAreDecodedWithAndWithoutPredictor) {
    // Two rows of two RGB pixels; the key range takes pure red only. One
    // body plain Flate, one Flate with the PNG "optimum" predictor.
    const std::string samples = Bytes({255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 0, 0});
    const std::string dict =
        "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
        "/Mask [255 255 0 0 0 0] >>";
    for (const char* parms : {"null", "<< /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns 2 >>"}) {
        SCOPED_TRACE(parms);
        GLOB_Object image = Flate(dict, samples, parms);
        std::string message;
        EXPECT_TRUE(CPDF_Image::Validate(image, message)) << message;
        CPDF_Image view(image);
        EXPECT_EQ(view.GetMaskKind(), CPDF_IMK_MaskByColor);
        CPDF_Image mask;
        view.MakePositionMask(mask);
        std::string bits = mask.GetObject().GetStreamData().ReadDecoded();
        ASSERT_EQ(bits.size(), 2u);
        // Pixel 0 of row 0 and pixel 1 of row 1 lie in the key range.
        int b00 = (bits[0] >> 7) & 1, b01 = (bits[0] >> 6) & 1, b10 = (bits[1] >> 7) & 1, b11 = (bits[1] >> 6) & 1;
        EXPECT_EQ(b00, b11);
        EXPECT_EQ(b01, b10);
        EXPECT_NE(b00, b01);

        // The colour-key filter over the decoded samples keeps the others.
        PDFU_ColorMaskFilter keyed(view.GetMask(), 8);
        FILT_FilterBuffer in(32), out(32);
        std::string decoded = view.GetStream().ReadDecoded();
        std::copy(decoded.begin(), decoded.end(), in.GetWritePosition());
        in.Produce(static_cast<unsigned>(decoded.size()));
        in.SetEndOfData();
        keyed.ProcessBytes(in, out);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.GetReadPosition()), out.DataAvailable()),
                  Bytes({0, 255, 0, 0, 0, 255}));
    }
}

TEST_F(CPDF_FlateStreamsTest, PageContentsArraysOfCompressedStreams) {
    // Each stream decoded on its own, one space between them; the reported
    // length is the sum of the raw (compressed) lengths.
    GLOB_Object a = Flate("<< >>", "q 1 0 0 RG"), b = Flate("<< >>", ""), c = Flate("<< >>", Repeat("0 0 m ", 300) + "Q");
    GLOB_Object contents = doc.NewArray(0, false);
    contents.PutAt(0, a);
    contents.PutAt(1, b);
    contents.PutAt(2, c);
    iCPDF_ContentStreamData data(contents);
    EXPECT_EQ(data.ReadDecoded(), "q 1 0 0 RG  " + Repeat("0 0 m ", 300) + "Q");
    EXPECT_EQ(data.GetRawLength(), a.GetStreamData().GetRawLength() + b.GetStreamData().GetRawLength() +
                                       c.GetStreamData().GetRawLength());
}
