/*
 * Mesh shading data is read here from bit-packed streams, from single bit fields up to whole
 * triangles and patches. The tests pack known values, serve the bytes in pieces of various sizes
 * and compare the decoded elements, so a field that crosses a refill must read the same as one
 * that does not. The reader's second argument is the shading type: 4 for free-form triangles, 5
 * for lattices, 6 for Coons and 7 for tensor patches. An encoding supplies the bit widths and the
 * Decode ranges; further tests cover its validation, its conversions in both directions and the
 * element that receives the results.
 */
#include <gtest/gtest.h>

#include <set>

#include "../GLOB/GLOB_TestUtil.h"
#include "CPDF/CPDF_MeshEncoding.h"
#include "CPDF/CPDF_MeshReader.h"
#include "CPDF_MeshTestUtil.h"
#include "CPDF_TestObjects.h"
#include "GLOB/GLOB_Memory_Impl.h"

using cpdf_test::BitPacker;
using cpdf_test::ChunkedStream;

namespace {

// 8-bit flags, coordinates 0..255 mapping onto themselves, one colour value.
CPDF_MeshEncoding Enc8(int flagBits = 8, int coordBits = 8, int compBits = 8, int perRow = 0, double max = 255) {
    // With 8-bit coordinates and max at 255, a raw coordinate decodes to itself. The colour range
    // is 0 to 1, so a raw colour c decodes to c / 255.
    CPDF_DecodeArray::Pair pairs[3] = {{0, max}, {0, max}, {0, 1}};
    return CPDF_MeshEncoding(flagBits, coordBits, compBits, CPDF_DecodeArray(pairs, 3), perRow);
}

void PutVertex(BitPacker& b, int flagBits, uint32_t flag, uint32_t x, uint32_t y, uint32_t c) {
    // Lattice vertices carry no flag, so a width of 0 leaves the field out altogether.
    if (flagBits) b.Put(flagBits, flag);
    b.Put(8, x).Put(8, y).Put(8, c).Align();
}

// Keeps the vertex order, so comparing the result also checks the order in which a triangle lists
// its corners.
std::vector<std::pair<double, double>> Points(const CPDF_MeshElement& e) {
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < e.NumPoints(); ++i) out.emplace_back(e.GetPoint(i).x, e.GetPoint(i).y);
    return out;
}

}  // namespace

TEST(CPDF_MeshReader, BitFieldsAreTheSameWhateverTheWindowSize) {
    // Mixed widths at every bit position, including a 12-bit field at
    // position 6 and a 32-bit field at position 3.
    const std::vector<std::pair<int, uint32_t>> fields = {
        {2, 3},     {4, 9},   {12, 0xABC}, {1, 1},   {2, 2},       {32, 0xDEADBEEF}, {8, 0x5A}, {4, 0xF},
        {6 - 4, 1}, {12, 0x123}, {16, 0xBEEF}, {24, 0x123456}, {1, 0}, {12, 0xFFF}, {32, 1},   {8, 0xC3}};
    BitPacker b;
    for (auto& f : fields) b.Put(f.first, f.second);
    // The widths add up to 172 bits, so Align pads four bits to reach 22 bytes. The reader has to
    // skip the same padding with AlignToByte before it is at the end.
    std::string data = b.Align().Bytes();
    // Pieces of 1 to 3 bytes cannot hold a 32-bit field and force refills within it; 1000 holds
    // all the data at once.
    for (unsigned chunk : {1u, 2u, 3u, 5u, 7u, 1000u}) {
        CPDF_MeshReader reader(ChunkedStream(data, chunk), 4, Enc8());
        for (size_t i = 0; i < fields.size(); ++i)
            EXPECT_EQ(reader.ReadBits(fields[i].first), fields[i].second) << "chunk " << chunk << " field " << i;
        reader.AlignToByte();
        EXPECT_TRUE(reader.AtEnd()) << chunk;
    }
}

TEST(CPDF_MeshReader, TwelveBitFieldAtBitSixSpansThreeBytes) {
    // 6 bits of padding, then 0xA5C: 2 bits from byte 0, 8 from byte 1, 2 from byte 2.
    std::string data = BitPacker().Put(6, 0).Put(12, 0xA5C).Put(6, 0x3F).Bytes();
    ASSERT_EQ(data.size(), 3u);
    for (unsigned chunk : {1u, 2u, 3u}) {
        CPDF_MeshReader reader(ChunkedStream(data, chunk), 4, Enc8());
        // Six is not a legal width, so the padding is read as 4 and 2 bits, and so are the six
        // one-bits at the end.
        reader.ReadBits(4);
        reader.ReadBits(2);
        // 0xA5C is 10 10010111 00 in binary, so the three bytes are 0x02, 0x97 and 0x3F, and the
        // field has to be joined from all of them.
        EXPECT_EQ(reader.ReadBits(12), 0xA5Cu);
        EXPECT_EQ(reader.ReadBits(4), 0xFu);
        EXPECT_EQ(reader.ReadBits(2), 0x3u);
        EXPECT_TRUE(reader.AtEnd());
    }
}

TEST(CPDF_MeshReader, PrematureEndAndIllegalWidths) {
    CPDF_MeshReader reader(ChunkedStream("\x01\x02", 1), 4, Enc8());
    // Two bytes hold 16 bits, eight fewer than asked for.
    GLOB_EXPECT_THROW_MSG(reader.ReadBits(24), 1128030, "Premature end of mesh data");
    CPDF_MeshReader wide(ChunkedStream(std::string(16, '\x7f'), 3), 4, Enc8());
    // Widths the spill buffer cannot hold are refused before any byte moves.
    GLOB_EXPECT_FATAL(wide.ReadBits(40), "Illegal number of bits (should be 0, 1, 2, 4, 8, 12, 16, 24, or 32) 40");
    GLOB_EXPECT_FATAL(wide.ReadBits(3), "Illegal number of bits");
    // Shows that the refused calls left the position alone: had 3 bits been taken, the next byte
    // read would be 0xFB.
    EXPECT_EQ(wide.ReadBits(8), 0x7Fu);
    EXPECT_EQ(wide.ReadBits(0), 0u);
}

TEST(CPDF_MeshReader, FreeFormTrianglesFollowTheirFlags) {
    // Flags 0 (three vertices a b c), then 1, 1, 2, 1 adding d, e, f, g.
    BitPacker b;
    PutVertex(b, 8, 0, 10, 0, 0);    // a
    PutVertex(b, 8, 0, 20, 0, 0);    // b
    PutVertex(b, 8, 0, 30, 0, 0);    // c
    PutVertex(b, 8, 1, 40, 0, 0);    // d
    PutVertex(b, 8, 1, 50, 0, 0);    // e
    PutVertex(b, 8, 2, 60, 0, 0);    // f
    PutVertex(b, 8, 1, 70, 0, 255);  // g
    // Flag 1 keeps the last two vertices, flag 2 the first and the last. So a b c becomes b c d,
    // then c d e; f with flag 2 keeps c and e, giving c e f; g with flag 1 gives e f g.
    const std::vector<std::set<int>> expected = {
        {10, 20, 30}, {20, 30, 40}, {30, 40, 50}, {30, 50, 60}, {50, 60, 70}};
    // A vertex takes four bytes, so pieces of two split each one.
    for (unsigned chunk : {2u, 4096u}) {
        CPDF_MeshReader reader(ChunkedStream(b.Bytes(), chunk), 4, Enc8());
        CPDF_MeshElement tri;
        for (const auto& want : expected) {
            ASSERT_TRUE(reader.ReadMesh(tri));
            // Collected as a set because the slot a new vertex goes into is not checked here, just
            // which three vertices form the triangle.
            std::set<int> got;
            for (int i = 0; i < 3; ++i) got.insert(static_cast<int>(tri.GetPoint(i).x));
            EXPECT_EQ(got, want);
            ASSERT_EQ(tri.NumColors(), 3);
        }
        // g carries the colour value 1.0 at the slot it went into.
        double g = 0;
        // g is found by its x of 70 since its slot is left open; it is the one vertex packed with
        // colour 255, which decodes to 1.
        for (int i = 0; i < 3; ++i)
            if (tri.GetPoint(i).x == 70) g = tri.GetColor(i).GetComponent(0);
        EXPECT_DOUBLE_EQ(g, 1.0);
        EXPECT_FALSE(reader.ReadMesh(tri));
    }
}

TEST(CPDF_MeshReader, LatticeRowsMakeTwoTrianglesPerCell) {
    // Three rows of three vertices; vertex (row r, column k) sits at (k, r).
    BitPacker b;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) PutVertex(b, 0, 0, static_cast<uint32_t>(k), static_cast<uint32_t>(r), 0);
    // Without flags a vertex is three bytes, so pieces of five end in the middle of a vertex. The
    // encoding's last argument sets three vertices per row.
    CPDF_MeshReader reader(ChunkedStream(b.Bytes(), 5), 5, Enc8(0, 8, 8, 3));
    CPDF_MeshElement tri;
    using P = std::vector<std::pair<double, double>>;
    // Each cell gives its upper left triangle first and then the lower right one, which shares the
    // diagonal: (0,0) (1,0) (0,1), then (1,0) (1,1) (0,1).
    const P first4[4] = {{{0, 0}, {1, 0}, {0, 1}}, {{1, 0}, {1, 1}, {0, 1}}, {{1, 0}, {2, 0}, {1, 1}},
                         {{2, 0}, {2, 1}, {1, 1}}};
    int count = 0;
    while (reader.ReadMesh(tri)) {
        if (count < 4) {
            EXPECT_EQ(Points(tri), first4[count]) << count;
        }
        // The fifth triangle starts the second row of cells, whose upper edge is the vertex row
        // that closed the first.
        if (count == 4) {
            EXPECT_EQ(Points(tri), (P{{0, 1}, {1, 1}, {0, 2}}));
        }
        ++count;
    }
    // Three rows of three vertices enclose 2 x 2 cells, at two triangles each.
    EXPECT_EQ(count, 8);
    // Fewer than two vertices per row gives no triangle at all.
    CPDF_MeshReader one(ChunkedStream(b.Bytes(), 64), 5, Enc8(0, 8, 8, 1));
    EXPECT_FALSE(one.ReadMesh(tri));
}

TEST(CPDF_MeshReader, CoonsPatchWithSharedEdgeKeepsThePreviousEdge) {
    BitPacker b;
    b.Put(8, 0);
    // Each x equals the index of its point, so a later check of x tells which point sits in a
    // slot.
    for (int i = 0; i < 12; ++i) b.Put(8, static_cast<uint32_t>(i)).Put(8, 100);
    for (int j = 0; j < 4; ++j) b.Put(8, static_cast<uint32_t>(j * 10));
    b.Align();
    // A patch with a nonzero flag holds 8 points and 2 colours; the other 4 points and 2 colours
    // come from the patch before.
    b.Put(8, 1);
    for (int k = 0; k < 8; ++k) b.Put(8, static_cast<uint32_t>(200 + k)).Put(8, 50);
    b.Put(8, 77).Put(8, 88).Align();
    CPDF_MeshReader reader(ChunkedStream(b.Bytes(), 3), 6, Enc8());
    CPDF_MeshElement patch;
    ASSERT_TRUE(reader.ReadMesh(patch));
    EXPECT_EQ(patch.GetRotation(), 0);
    ASSERT_TRUE(reader.ReadMesh(patch));
    EXPECT_EQ(patch.GetRotation(), 1);
    // Flag 1 keeps points 3 to 6, and they stay in their own slots instead of moving to the front;
    // the rotation records where the patch starts.
    for (int s = 3; s <= 6; ++s) EXPECT_EQ(patch.GetPoint(s).x, s) << s;
    // The new boundary points go on after the kept edge and wrap round at 12, so the last three
    // land in slots 0 to 2.
    const int newSlots[8] = {7, 8, 9, 10, 11, 0, 1, 2};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(patch.GetPoint(newSlots[k]).x, 200 + k) << k;
    // The new colours follow the same rotation: 77 goes to corner 3 and 88 to corner 0, while
    // corner 1 keeps its 10 from the first patch.
    EXPECT_DOUBLE_EQ(patch.GetColor(3).GetComponent(0), 77 / 255.0);
    EXPECT_DOUBLE_EQ(patch.GetColor(0).GetComponent(0), 88 / 255.0);
    EXPECT_DOUBLE_EQ(patch.GetColor(1).GetComponent(0), 10 / 255.0);
    EXPECT_FALSE(reader.ReadMesh(patch));
}

TEST(CPDF_MeshReader, TensorPatchSharedEdgeReadsTwelvePointsAndTwoColours) {
    BitPacker b;
    b.Put(8, 0);
    for (int i = 0; i < 16; ++i) b.Put(8, static_cast<uint32_t>(i)).Put(8, 0);
    for (int j = 0; j < 4; ++j) b.Put(8, 0);
    b.Align().Put(8, 2);
    // The 12 new points are 8 for the boundary and 4 for the interior; the kept edge supplies the
    // remaining 4 of the 16.
    for (int k = 0; k < 12; ++k) b.Put(8, static_cast<uint32_t>(100 + k)).Put(8, 0);
    b.Put(8, 1).Put(8, 2).Align();
    CPDF_MeshReader reader(ChunkedStream(b.Bytes(), 4096), 7, Enc8());
    CPDF_MeshElement patch;
    ASSERT_TRUE(reader.ReadMesh(patch));
    ASSERT_EQ(patch.NumPoints(), 16);
    ASSERT_TRUE(reader.ReadMesh(patch));
    EXPECT_EQ(patch.GetRotation(), 2);
    // e = 2: the edge kept is slots 6..9, the new boundary starts at slot 10.
    for (int s = 6; s <= 9; ++s) EXPECT_EQ(patch.GetPoint(s).x, s);
    // Eight boundary points from slot 10 on, modulo 12: slots 10 and 11, then 0 to 5.
    for (int k = 0; k < 8; ++k) EXPECT_EQ(patch.GetPoint((10 + k) % 12).x, 100 + k);
    // The interior points in slots 12 to 15 turn with the patch as well: 108 and 109 go to slots
    // 14 and 15, 110 and 111 to slots 12 and 13.
    for (int m = 0; m < 4; ++m) EXPECT_EQ(patch.GetPoint(12 + (m + 2) % 4).x, 108 + m);
    // Corners 2 and 3 belong to the kept edge, so the two new colours go to corners 0 and 1.
    EXPECT_DOUBLE_EQ(patch.GetColor(0).GetComponent(0), 1 / 255.0);
    EXPECT_DOUBLE_EQ(patch.GetColor(1).GetComponent(0), 2 / 255.0);
}

TEST(CPDF_MeshReader, TwelveBitCoordinatesAcrossRefills) {
    // Free-form triangle with 4-bit flags, 12-bit coordinates and 12-bit
    // colour values: no field is byte aligned.
    CPDF_DecodeArray::Pair pairs[3] = {{0, 4095}, {0, 4095}, {0, 4095}};
    CPDF_MeshEncoding enc(4, 12, 12, CPDF_DecodeArray(pairs, 3), 0);
    BitPacker b;
    const uint32_t v[3][3] = {{4095, 1, 2048}, {17, 4000, 0}, {123, 456, 789}};
    // A vertex takes 4 + 3 x 12 = 40 bits, or five bytes, so the pieces of one to three bytes
    // below split every vertex.
    for (auto& vx : v) b.Put(4, 0).Put(12, vx[0]).Put(12, vx[1]).Put(12, vx[2]).Align();
    for (unsigned chunk : {1u, 2u, 3u, 4096u}) {
        CPDF_MeshReader reader(ChunkedStream(b.Bytes(), chunk), 4, enc);
        CPDF_MeshElement tri;
        ASSERT_TRUE(reader.ReadMesh(tri)) << chunk;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(tri.GetPoint(i).x, v[i][0]);
            EXPECT_EQ(tri.GetPoint(i).y, v[i][1]);
            EXPECT_EQ(tri.GetColor(i).GetComponent(0), v[i][2]);
        }
        EXPECT_FALSE(reader.ReadMesh(tri));
    }
}

TEST(CPDF_MeshReader, TruncatedDataEndsTheMeshWithoutAnError) {
    BitPacker b;
    PutVertex(b, 8, 0, 1, 1, 0);
    PutVertex(b, 8, 0, 2, 2, 0);
    b.Put(8, 0).Put(8, 3);  // the third vertex stops after x
    CPDF_MeshReader reader(ChunkedStream(b.Bytes(), 3), 4, Enc8());
    CPDF_MeshElement tri;
    // A vertex cut off in the middle ends the mesh with false, whereas a direct ReadBits past the
    // end throws.
    EXPECT_FALSE(reader.ReadMesh(tri));
    // A second reader starts again from the first byte. Read record by record, the two complete
    // vertices are still delivered, though they do not make a triangle.
    CPDF_MeshReader records(ChunkedStream(b.Bytes(), 3), 4, Enc8());
    int n = 0;
    while (records.ReadVertexRecord(tri)) ++n;
    EXPECT_EQ(n, 2);
}

TEST(CPDF_MeshReader, UnreadableEncodingsAreRefusedBeforeReading) {
    BitPacker b;
    // The flag byte is 0 and the x after it is 1, so reading one byte later shows whether a
    // refused call has moved the position.
    PutVertex(b, 8, 0, 1, 1, 0);
    struct Case {
        CPDF_MeshEncoding enc;
        const char* text;
    };
    CPDF_DecodeArray::Pair one[1] = {{0, 1}};
    // Ranges for x, y and one colour are enough, so in the rows that use them just the bit width
    // is at fault.
    CPDF_DecodeArray::Pair three[3] = {{0, 1}, {0, 1}, {0, 1}};
    const Case cases[] = {
        {CPDF_MeshEncoding(8, 8, 8, CPDF_DecodeArray(one, 1), 0),
         "Mesh encoding needs Decode ranges for x and y, found 1 pair(s)"},
        {CPDF_MeshEncoding(8, 0, 8, CPDF_DecodeArray(three, 3), 0), "Mesh encoding BitsPerCoordinate cannot be read: 0"},
        {CPDF_MeshEncoding(8, 8, 0, CPDF_DecodeArray(three, 3), 0), "Mesh encoding BitsPerComponent cannot be read: 0"},
        {CPDF_MeshEncoding(8, 64, 8, CPDF_DecodeArray(three, 3), 0),
         "Mesh encoding BitsPerCoordinate cannot be read: 64"},
        {CPDF_MeshEncoding(40, 8, 8, CPDF_DecodeArray(three, 3), 0), "Mesh encoding BitsPerFlag cannot be read: 40"},
    };
    for (const Case& c : cases) {
        CPDF_MeshReader reader(ChunkedStream(b.Bytes(), 64), 4, c.enc);
        CPDF_MeshElement e;
        GLOB_EXPECT_THROW_MSG(reader.ReadMesh(e), 1128012, c.text);
        // Both ways of reading check the encoding, and the first refusal does not switch the check
        // off for the second.
        GLOB_EXPECT_THROW_MSG(reader.ReadVertexRecord(e), 1128012, c.text);
        // Nothing was consumed.
        EXPECT_EQ(reader.ReadBits(8), 0u);
    }
}

TEST(CPDF_MeshEncoding, ValidationOfTheEncodingEntries) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    struct Case {
        const char* dict;
        const char* message;
    };
    // An empty message marks a valid dictionary. Problems are gathered rather than stopping at the
    // first, one per line. A /BitsPerFlag of 0 passes while 1 does not, and leaving the entry out
    // is no error.
    const Case cases[] = {
        {"<< /BitsPerFlag 0 /BitsPerComponent 8 /BitsPerCoordinate 16 /Decode [0 1 0 1 0 1] >>", ""},
        {"<< /BitsPerFlag 1 /BitsPerComponent 8 /BitsPerCoordinate 16 /Decode [0 1 0 1 0 1] >>",
         "Mesh encoding BitsPerFlag should be 2, 4, or 8. Found 1"},
        {"<< /VerticesPerRow 1 /BitsPerComponent 8 /BitsPerCoordinate 16 /Decode [0 1 0 1] >>",
         "Mesh encoding VerticesPerRow should be at least 2, found: 1"},
        {"<< /BitsPerComponent 3 /BitsPerCoordinate 0 /Decode [0 1 0 1] >>",
         "Mesh encoding BitsPerComponent should be 1, 2, 4, 8, 12, or 16. Found 3\n"
         "Mesh encoding BitsPerCoordinate should be 1, 2, 4, 8, 12, 16, 24, or 32. Found 0"},
        {"<< /BitsPerFlag /A /BitsPerComponent 8.0 >>",
         "Mesh encoding BitsPerFlag should be an Integer, found: Name\n"
         "Mesh encoding BitsPerComponent should be an Integer, found: Real\n"
         "Mesh encoding missing BitsPerCoordinate.\nMesh encoding missing Decode array."},
        {"<< /BitsPerComponent 8 /BitsPerCoordinate 8 /Decode [0 1 0] >>",
         "Mesh encoding has invalid Decode array: A decode array must be of even length, found 3"},
        {"<< /BitsPerComponent 8 /BitsPerCoordinate 8 /Decode [0 1] >>",
         "Mesh encoding Decode array must hold the ranges of x and y, found length 2"},
        {"[1 2]", "Mesh encoding dictionary must be a Stream or Dictionary, found Array"},
    };
    for (const Case& c : cases) {
        std::string message;
        bool ok = CPDF_MeshEncoding::Validate(cpdf_test::Obj(doc, c.dict), message);
        EXPECT_EQ(ok, std::string(c.message).empty()) << c.dict;
        EXPECT_EQ(message, c.message) << c.dict;
    }
}

TEST(CPDF_MeshEncoding, DecodeAndEncode) {
    // The first two pairs are the ranges of x and y; the remaining two belong to the colour
    // values, numbered from 0.
    CPDF_DecodeArray::Pair pairs[4] = {{-10, 10}, {0, 100}, {0, 1}, {2, 4}};
    CPDF_MeshEncoding enc(8, 8, 8, CPDF_DecodeArray(pairs, 4), 0);
    EXPECT_EQ(enc.NumColorValues(), 2u);
    GRPH_Point p = enc.DecodePoint(255, 0);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 0);
    EXPECT_DOUBLE_EQ(enc.DecodeColor(1, 255), 4);
    EXPECT_EQ(enc.EncodeColor(0, 0.0), 0u);
    EXPECT_EQ(enc.EncodeColor(0, 1.0), 255u);
    // 0.5 x 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(enc.EncodeColor(0, 0.5), 128u);
    // Colour value 1 ranges from 2 to 4, so 1.0 lies below it and is held at the lowest code
    // instead of wrapping round.
    EXPECT_EQ(enc.EncodeColor(1, 1.0), 0u);
    uint32_t rx, ry;
    enc.EncodePoint(GRPH_Point(0, 100), rx, ry);
    // x = 0 is the middle of -10 to 10, again 127.5 rounded up to 128.
    EXPECT_EQ(rx, 128u);
    EXPECT_EQ(ry, 255u);
    // Copies share the body until one changes.
    CPDF_MeshEncoding copy = enc;
    // Three pairs leave one for colour, so the copy now has one colour value while enc keeps its
    // two.
    copy.SetDecodeRanges(CPDF_DecodeArray(3));
    EXPECT_EQ(enc.NumColorValues(), 2u);
    EXPECT_EQ(copy.NumColorValues(), 1u);
}

TEST(CPDF_MeshElement, ResizeClearsAndSizes) {
    CPDF_MeshElement e;
    e.Resize(0, 3, 3, 1);
    e.Point(1) = GRPH_Point(5, 5);
    e.Color(0).SetComponent(0, 0.7);
    // The arguments are rotation, points, colours and components per colour. The element is used
    // again for a larger shape, so the point (5, 5) and the colour 0.7 set above must not show
    // through in it.
    e.Resize(2, 12, 4, 3);
    EXPECT_EQ(e.GetRotation(), 2);
    EXPECT_EQ(e.GetComponentCount(), 3);
    ASSERT_EQ(e.NumPoints(), 12);
    ASSERT_EQ(e.NumColors(), 4);
    EXPECT_EQ(e.GetPoint(1).x, 0);
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(e.GetColor(i).NumComponents(), 3);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(e.GetColor(i).GetComponent(k), 0);
    }
}
