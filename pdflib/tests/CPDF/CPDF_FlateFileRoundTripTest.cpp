// Flate-compressed functions, lookup tables, meshes and images written to a
// PDF file through the host and read back from it: the Filter and
// DecodeParms entries that come out of the file decode every body.
#include <gtest/gtest.h>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF/CPDF_Function.h"
#include "CPDF/CPDF_Image.h"
#include "CPDF/CPDF_IndexedColorSpace.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF/CPDF_MeshShading.h"
#include "CPDF/CPDF_Shading.h"
#include "CPDF_MeshTestUtil.h"
#include "CPDF_TestObjects.h"

using cpdf_test::BitPacker;
using cpdf_test::Obj;

namespace {

class CPDF_FlateFileRoundTripTest : public COSF_Test {
protected:
    // Builds a stream object whose body is plain run through a FlateDecode encoder. The default
    // parms text parses to a null object, meaning no DecodeParms.
    static GLOB_Object Flate(GLOB_Doc& doc, const std::string& dict, const std::string& plain,
                             const std::string& parms = "null") {
        GLOB_StreamData data(doc.NewName("FlateDecode"), Obj(doc, parms), 1);
        data.Write(plain.data(), static_cast<std::int64_t>(plain.size()));
        // The encoder may still hold back output, so it has to be finished before the stream is
        // made from the data.
        data.FinishWriting();
        return doc.NewStream(data, Obj(doc, dict));
    }
};

// Each value from 0 to 255 becomes one byte; above 127 the cast keeps the bit pattern.
std::string Bytes(std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s.push_back(static_cast<char>(v));
    return s;
}

}  // namespace

TEST_F(CPDF_FlateFileRoundTripTest, BodiesDecodeAfterASaveAndReopen) {
    const std::string path = m_folder.File("flate.pdf");
    std::string lut, samples, mesh;
    for (int k = 0; k < 64; ++k) lut += Bytes({k * 4, 255 - k * 4, 7});
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) samples += Bytes({x * 100, y * 100, 50});
    BitPacker tri;
    const int vertices[4][2] = {{100, 200}, {4000, 200}, {100, 3000}, {4000, 3000}};
    // A vertex takes 8 + 12 + 12 + 8 = 40 bits, five whole bytes, so no padding is needed between
    // vertices. Flag 0 on the first three starts a triangle; flag 1 on the fourth adds another on
    // the last edge.
    for (int i = 0; i < 4; ++i) tri.Put(8, i < 3 ? 0 : 1).Put(12, vertices[i][0]).Put(12, vertices[i][1]).Put(8, i * 80);
    {
        // The writing document lives in its own block, so it has gone out of scope before the file
        // is opened again.
        GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
        doc.Create("%PDF-1.4", 0);
        GLOB_Object root = doc.GetRoot();
        root.PutKey("VORN_Sampled",
                    Flate(doc, "<< /FunctionType 0 /Domain [0 1] /Range [0 1] /Size [3] /BitsPerSample 8 >>",
                          Bytes({0, 51, 255})));
        root.PutKey("VORN_Calculator",
                    Flate(doc, "<< /FunctionType 4 /Domain [0 1] /Range [0 10] >>", "{ 3 mul 1 add }"));
        // The null only holds the place of the lookup stream, put in at index 3 below. The highest
        // index 63 matches the 64 entries of three bytes.
        GLOB_Object indexed = Obj(doc, "[/Indexed /DeviceRGB 63 null]");
        indexed.PutAt(3, Flate(doc, "<< >>", lut));
        root.PutKey("VORN_Indexed", indexed);
        root.PutKey("VORN_Mesh", Flate(doc,
                                       "<< /ShadingType 4 /ColorSpace /DeviceGray /BitsPerFlag 8 /BitsPerCoordinate 12 "
                                       "/BitsPerComponent 8 /Decode [0 4095 0 4095 0 1] >>",
                                       tri.Bytes()));
        root.PutKey("VORN_Image",
                    Flate(doc,
                          "<< /Type /XObject /Subtype /Image /Width 3 /Height 3 /BitsPerComponent 8 "
                          "/ColorSpace /DeviceRGB /Mask [0 0 0 0 50 50] >>",
                          samples, "<< /Predictor 12 /Colors 3 /BitsPerComponent 8 /Columns 3 >>"));
        doc.SaveAs(COSF_Spec(path), 4);
    }
    // The file holds no plain copy of the lookup table.
    EXPECT_EQ(COSF_ReadBytes(path).find(lut.substr(0, 24)), std::string::npos);

    GLOB_Doc doc = COSF_PDFL_Impl::NewDoc();
    doc.Open(COSF_Spec(path), 0, "");
    GLOB_Object root = doc.GetRoot();

    CPDF_Function sampled(root.Get("VORN_Sampled"));
    // Input 0.25 falls at 0.25 * 2 = 0.5 in the table, midway between samples 0 and 51/255 = 0.2,
    // hence 0.1.
    double in[1] = {0.25}, out[1];
    sampled.Evaluate(in, out, 1);
    EXPECT_NEAR(out[0], 0.1, 1e-9);
    CPDF_Function calc(root.Get("VORN_Calculator"));
    in[0] = 0.5;
    calc.Evaluate(in, out, 1);
    EXPECT_DOUBLE_EQ(out[0], 2.5);

    std::string message;
    EXPECT_TRUE(CPDF_ColorSpace::Validate(root.Get("VORN_Indexed"), message)) << message;
    CPDF_IndexedColorSpace idx = CPDF_ColorSpace(root.Get("VORN_Indexed")).GetIndexed();
    EXPECT_EQ(idx.GetLookupBytes(), lut);
    EXPECT_NEAR(idx.LookupColor(10).GetComponent(0), 40 / 255.0, 1e-9);
    // An index above 63 gives the last entry.
    EXPECT_EQ(idx.LookupColor(99), idx.LookupColor(63));

    CPDF_Shading shading(root.Get("VORN_Mesh"));
    // Decode maps the 12-bit range 0 to 4095 onto itself, so the box corners equal the packed
    // coordinates.
    GRPH_Rect box = shading.GetBBox();
    EXPECT_NEAR(box.x0, 100, 1e-9);
    EXPECT_NEAR(box.y0, 200, 1e-9);
    EXPECT_NEAR(box.x1, 4000, 1e-9);
    EXPECT_NEAR(box.y1, 3000, 1e-9);
    CPDF_MeshShading meshView = shading.GetMeshShading();
    CPDF_MeshReader reader(meshView.GetStream(), 4, meshView.GetMeshEncoding());
    CPDF_MeshElement e;
    int triangles = 0;
    while (reader.ReadMesh(e)) ++triangles;
    EXPECT_EQ(triangles, 2);

    GLOB_Object imageObj = root.Get("VORN_Image");
    EXPECT_TRUE(CPDF_Image::Validate(imageObj, message)) << message;
    CPDF_Image image(imageObj);
    // Equal only if the row predictor has been undone as well as the compression.
    EXPECT_EQ(image.GetStream().ReadDecoded(), samples);
    CPDF_Image mask;
    image.MakePositionMask(mask);
    std::string bits = mask.GetObject().GetStreamData().ReadDecoded();
    // One bit per pixel with rows padded to a byte: three pixels wide and three rows high gives
    // three bytes. The assert stops the test before the indexing below could run past a shorter
    // result.
    ASSERT_EQ(bits.size(), 3u);
    // Only the pixel (0, 0) has red 0 and green 0: it alone differs from
    // the others of its row.
    int p0 = (bits[0] >> 7) & 1, p1 = (bits[0] >> 6) & 1, p2 = (bits[0] >> 5) & 1;
    // Bits are compared with each other, so the test does not fix which value marks a masked
    // pixel.
    EXPECT_NE(p0, p1);
    EXPECT_EQ(p1, p2);
    // The first pixel of row 1 has green 100, outside the key range, so it matches the unmasked
    // pixels of row 0.
    EXPECT_EQ(((bits[1] >> 7) & 1), p1);
    doc.Close();
}
