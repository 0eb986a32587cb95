// The encoding record behind a mesh encoding handle.
#include <gtest/gtest.h>

#include "CPDF/CPDF_MeshDecodeRanges.h"
#include "CPDF/CPDF_MeshEncoding.h"

namespace {

TEST(CPDF_MeshDecodeRangesTest, DefaultAndValueRecords) {
    CPDF_MeshDecodeRanges record;
    EXPECT_EQ(record.bitsPerCoordinate, 8);
    EXPECT_EQ(record.bitsPerComponent, 8);
    EXPECT_EQ(record.bitsPerFlag, 8);
    EXPECT_EQ(record.verticesPerRow, 0);
    ASSERT_EQ(record.decode.NumPairs(), 3);  // x, y and one colour value
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(record.decode.GetMin(i), 0.0);
        EXPECT_EQ(record.decode.GetMax(i), 1.0);
    }

    // The given decode array is kept whole, whatever its pair count.
    CPDF_DecodeArray decode(5);
    decode.SetPair(4, -2.5, 7);
    CPDF_MeshDecodeRanges values(16, 12, 2, decode, 9);
    EXPECT_EQ(values.bitsPerCoordinate, 16);
    EXPECT_EQ(values.bitsPerComponent, 12);
    EXPECT_EQ(values.bitsPerFlag, 2);
    EXPECT_EQ(values.verticesPerRow, 9);
    ASSERT_EQ(values.decode.NumPairs(), 5);
    EXPECT_EQ(values.decode.GetPair(4), (CPDF_DecodeArray::Pair{-2.5, 7}));

    // The handle fills its record from the same values.
    CPDF_MeshEncoding encoding(2, 16, 12, decode, 9);
    EXPECT_EQ(encoding.GetBitsPerFlag(), 2);
    EXPECT_EQ(encoding.GetBitsPerCoordinate(), 16);
    EXPECT_EQ(encoding.GetBitsPerComponent(), 12);
    EXPECT_EQ(encoding.GetVerticesPerRow(), 9);
    EXPECT_EQ(encoding.GetDecodeRanges().NumPairs(), 5);
    CPDF_MeshEncoding empty;
    EXPECT_EQ(empty.GetBitsPerFlag(), 8);
    EXPECT_EQ(empty.NumColorValues(), 1u);
}

}  // namespace
