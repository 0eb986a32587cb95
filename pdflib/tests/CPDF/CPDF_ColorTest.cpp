/*
 * Checks three small colour types through their public calls: copy-on-write colours, colorant name
 * lookups and decode arrays that map raw samples to values and back. Test objects mostly start as
 * PDF text that the fixture's P parses into a memory document. They are then built, changed and
 * compared, usually through the colour type's tolerant equality. Both fixture aliases name one
 * class, so each test gets its own document, while the colorant name test needs none.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "CPDF/CPDF_Color.h"
#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_DecodeArray.h"
#include "CPDF_ColorTestUtil.h"
#include "GLOB/GLOB_ObjectFactory.h"

using ColorTest = CPDF_ColorDocTest;

TEST_F(ColorTest, DefaultAndSharing) {
    CPDF_Color c;
    ASSERT_EQ(c.NumComponents(), 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.GetComponent(i), 0.0);

    CPDF_Color a(std::vector<double>{0.1, 0.2, 0.3});
    CPDF_Color b(a);
    EXPECT_TRUE(b.SharesRecordWith(a));
    // The write must give b a record of its own first. If it wrote through the shared one, a would
    // read 0.9 instead of 0.2.
    b.SetComponent(1, 0.9);
    EXPECT_FALSE(b.SharesRecordWith(a));
    EXPECT_EQ(a.GetComponent(1), 0.2);
    EXPECT_EQ(b.GetComponent(1), 0.9);

    // An unshared colour changes in place.
    const double* before = b.GetComponents();
    // b became sole owner at the previous write, so an unchanged pointer shows that no second copy
    // is made.
    b.SetComponent(0, 0.5);
    EXPECT_EQ(b.GetComponents(), before);

    // Resize to the same count zeroes every component.
    b.Resize(3);
    EXPECT_EQ(b, CPDF_Color(3));
    // Resizing a shared colour leaves the other sharer alone.
    CPDF_Color d(a);
    d.Resize(5);
    EXPECT_EQ(d.NumComponents(), 5);
    EXPECT_EQ(a.NumComponents(), 3);
    EXPECT_EQ(a.GetComponent(2), 0.3);
    // By now b and d have both moved to records of their own, so a is the sole owner. An
    // assignment that released the old record before taking the new one would lose the values
    // here.
    a = a;
    EXPECT_EQ(a.GetComponent(2), 0.3);
}

// Colours of a few components keep them inside their record, longer ones on
// the heap: sharing, copy-on-write, growing across that limit in place and
// setting a colour from its own components behave alike for every count
// (under the address sanitizer a record freed wrongly fails here).
TEST_F(ColorTest, EveryCountSharesCopiesAndGrowsAlike) {
    // The counts lie on both sides of the inside limit, and 0 covers the colour that has nothing
    // to write.
    for (int count : {0, 1, 3, 4, 5, 8, 32}) {
        SCOPED_TRACE(count);
        std::vector<double> values;
        for (int i = 0; i < count; ++i) values.push_back(0.25 + i);
        CPDF_Color a(values);
        CPDF_Color b(a);
        ASSERT_TRUE(b.SharesRecordWith(a));
        if (count > 0) {
            b.SetComponent(count - 1, -1.0);
            EXPECT_EQ(a.GetComponent(count - 1), values.back());
            EXPECT_EQ(b.GetComponent(count - 1), -1.0);
        }
        // Set from its own components: the values stay.
        CPDF_Color c(values);
        // The source pointer is the colour's own storage, so freeing or zeroing that storage
        // before the copy would lose the values.
        c.SetComponents(c.GetComponents(), c.NumComponents());
        EXPECT_EQ(c, CPDF_Color(values));
        // Grown past the inside places and back, in place: zeros throughout.
        c.Resize(count + 3);
        EXPECT_EQ(c, CPDF_Color(count + 3));
        // Halving rounds down, so a count of 5 goes from 8 components to 2, and a count of 1 ends
        // with none.
        c.Resize(count / 2);
        EXPECT_EQ(c, CPDF_Color(count / 2));
        // A copy made while grown stays with its values when the other changes.
        c.SetComponents(values.data(), count);
        CPDF_Color d = c;
        c.Resize(count + 1);
        EXPECT_EQ(d, CPDF_Color(values));
        EXPECT_EQ(a, CPDF_Color(values));
    }
}

TEST_F(ColorTest, EqualityTolerance) {
    const double tol = 1.0 / 65535.0;
    CPDF_Color a(std::vector<double>{0.5, 0.25});
    // Both differences are one step of 1/65535, so the limit itself still counts as equal. Two
    // steps in a single component are enough to differ.
    EXPECT_EQ(a, CPDF_Color(std::vector<double>{0.5 + tol, 0.25 - tol}));
    EXPECT_NE(a, CPDF_Color(std::vector<double>{0.5 + 2 * tol, 0.25}));
    // Different counts never compare equal, even as a prefix.
    EXPECT_NE(a, CPDF_Color(std::vector<double>{0.5, 0.25, 0.0}));
    // A NaN difference never satisfies a comparison with the tolerance, so two NaN colours are
    // unequal.
    EXPECT_NE(CPDF_Color(std::vector<double>{std::nan("")}), CPDF_Color(std::vector<double>{std::nan("")}));
    // 0.6 - 0.5 and 0.35 - 0.25 need not give exactly 0.1 in binary, so the tolerance gets a tiny
    // margin.
    EXPECT_TRUE(a.IsEqual(CPDF_Color(std::vector<double>{0.6, 0.35}), 0.1 + 1e-12));
}

TEST_F(ColorTest, ArithmeticNeverReadsPastShorterOperand) {
    CPDF_Color a(std::vector<double>{1.0, 2.0, 3.0});
    CPDF_Color b(std::vector<double>{0.5});
    // The second operand is shorter: its missing components count as 0.
    CPDF_Color sum = a + b;
    CPDF_Color diff = a - b;
    ASSERT_EQ(sum.NumComponents(), 3);
    EXPECT_EQ(sum, CPDF_Color(std::vector<double>{1.5, 2.0, 3.0}));
    EXPECT_EQ(diff, CPDF_Color(std::vector<double>{0.5, 2.0, 3.0}));
    EXPECT_EQ(2.0 * a, CPDF_Color(std::vector<double>{2.0, 4.0, 6.0}));
    // The left operand sets the count, so b + a keeps one component and drops the other two of a.
    EXPECT_EQ((b + a).NumComponents(), 1);
}

TEST_F(ColorTest, ValidationAndConstruction) {
    struct Case {
        const char* text;
        bool valid;
        const char* message;
    } cases[] = {
        {"[0.5 1 0]", true, ""},
        {"[0.5 /X (s)]", false,
         "Color array entries should be numeric. At index 1 found Name\n"
         "Color array entries should be numeric. At index 2 found String"},
        {"1", false, "Color should be an array, found Integer"},
        {"[]", false, "Color array has zero length."},
    };
    for (const Case& c : cases) {
        // The old text must be gone even when validation succeeds, because the valid case expects
        // an empty message.
        std::string message = "stale";
        EXPECT_EQ(CPDF_Color::Validate(P(c.text), message), c.valid) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        std::string thrown;
        // The constructor must agree with Validate: code 0 stands for no exception, and a refused
        // object throws with the same message.
        int code = ThrownCode([&] { CPDF_Color colour(P(c.text)); }, &thrown);
        EXPECT_EQ(code, c.valid ? 0 : 1128002) << c.text;
        if (!c.valid) {
            EXPECT_EQ(thrown, c.message);
        }
    }
    std::string message;
    EXPECT_FALSE(CPDF_Color::Validate(GLOB_Object(), message));
    EXPECT_EQ(message, "Color should be an array, found Null");

    CPDF_Color c(P("[1 0.25 -3]"));
    EXPECT_EQ(c, CPDF_Color(std::vector<double>{1.0, 0.25, -3.0}));
    // The document passed in owns the new array. Without an argument it is made in the factory's
    // scratch document.
    GLOB_Object back = c.GetObject(&doc);
    EXPECT_EQ(back.GetImpl(), doc.GetImpl());
    EXPECT_EQ(CPDF_Color(back), c);
    EXPECT_EQ(c.GetObject().GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
}

TEST_F(ColorTest, TextForms) {
    EXPECT_EQ(DumpText(CPDF_Color(std::vector<double>{0.5, 1})), "Color: 0.5 1 ");
    EXPECT_EQ(CPDF_Color(std::vector<double>{0.5, 1, 0.12345, -0.25}).ToWideString(), L"0.5, 1, 0.123, -0.25");
    // Both values round to zero at three decimals, and the negative one must not print as -0.
    EXPECT_EQ(CPDF_Color(std::vector<double>{0.0004, -0.0004}).ToWideString(), L"0, 0");
    EXPECT_EQ(CPDF_Color(0).ToWideString(), L"");
}

TEST_F(ColorTest, SetComponentsForms) {
    CPDF_Color c(2);
    c.SetComponents(0.1, 0.2, 0.3);
    EXPECT_EQ(c.NumComponents(), 3);
    const double four[4] = {1, 2, 3, 4};
    // This copy shares the record of c, so the four values set next must not reach it.
    CPDF_Color shared(c);
    c.SetComponents(four, 4);
    EXPECT_EQ(c, CPDF_Color(four, 4));
    EXPECT_EQ(shared.NumComponents(), 3);
    c.SetComponents(std::vector<double>{9.0});
    EXPECT_EQ(c.NumComponents(), 1);
    // Without a count the colour reads as many values as it already has, so the array must hold at
    // least that many. Here the 4 is ignored.
    shared.SetComponents(four);  // keeps its count of 3
    EXPECT_EQ(shared, CPDF_Color(four, 3));
    shared.SetZero();
    EXPECT_EQ(shared, CPDF_Color(3));
}

TEST(CPDF_Colorant, NamesAndTests) {
    // An unlikely start value shows that a failed lookup leaves the index untouched.
    int index = -7;
    EXPECT_FALSE(CPDF_Colorant::IsSpecial("cyan"));
    EXPECT_FALSE(CPDF_Colorant::GetProcessIndex("cyan", index));
    EXPECT_EQ(index, -7);
    EXPECT_TRUE(CPDF_Colorant::GetProcessIndex("Cyan", index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(CPDF_Colorant::GetProcessIndex("Black", index));
    EXPECT_EQ(index, 3);
    for (const char* n : {"Gray", "Red", "Green", "Blue"}) {
        EXPECT_TRUE(CPDF_Colorant::IsSpecial(n)) << n;
        EXPECT_FALSE(CPDF_Colorant::IsProcess(n)) << n;
    }
    EXPECT_TRUE(CPDF_Colorant::IsAllOrNone("All"));
    EXPECT_TRUE(CPDF_Colorant::IsAllOrNone("None"));
    EXPECT_FALSE(CPDF_Colorant::IsSpecial("All"));
    EXPECT_FALSE(CPDF_Colorant::IsAllOrNone("all"));
    // Names match exactly: a trailing space or another case makes a different name.
    EXPECT_FALSE(CPDF_Colorant::IsProcess("Cyan "));
    EXPECT_EQ(CPDF_Colorant::GetSpecialName(CPDF_SC_None), "None");
    EXPECT_ANY_THROW(CPDF_Colorant::GetSpecialName(10));
    std::ostringstream os;
    CPDF_Colorant::WriteList(os, {});
    EXPECT_EQ(os.str(), "");
    CPDF_Colorant::WriteList(os, {"Cyan", "Varnish"});
    EXPECT_EQ(os.str(), "Cyan, Varnish");
}

using DecodeArrayTest = CPDF_ColorDocTest;

TEST_F(DecodeArrayTest, ConstructionValidationEquality) {
    CPDF_DecodeArray d;
    ASSERT_EQ(d.NumPairs(), 1);
    EXPECT_EQ(DumpText(d), "Decode: [ ( 0 1 ) ]");
    CPDF_DecodeArray r(P("[0 100 -128 127]"));
    EXPECT_EQ(r.NumPairs(), 2);
    EXPECT_EQ(r.GetMin(1), -128.0);
    // Resizing resets the old pairs too, so 0 100 and -128 127 are gone and not merely followed by
    // a new pair.
    r.Resize(3);
    EXPECT_TRUE(r.IsEqual(CPDF_DecodeArray(3)));

    std::string message;
    EXPECT_FALSE(CPDF_DecodeArray::Validate(P("[0 1 0]"), message));
    EXPECT_EQ(message, "A decode array must be of even length, found 3");
    EXPECT_FALSE(CPDF_DecodeArray::Validate(P("[0 /a 1 (b)]"), message));
    EXPECT_EQ(message,
              "A decode array must have numeric entries. Found, in position 1: a\n"
              "A decode array must have numeric entries. Found, in position 3: (b)");
    EXPECT_FALSE(CPDF_DecodeArray::Validate(P("/D"), message));
    EXPECT_EQ(message, "A decode array must be an Array, found Name");
    std::string thrown;
    EXPECT_EQ(ThrownCode([&] { CPDF_DecodeArray bad(P("[0 1 0]")); }, &thrown), 1128006);
    EXPECT_EQ(thrown, "A decode array must be of even length, found 3");

    // The minimums differ by 0.00001 and 0.0001, and the equality tolerance lies between the two.
    const CPDF_DecodeArray::Pair a[] = {{0.0, 1.0}}, b[] = {{0.00001, 1.0}}, c[] = {{0.0001, 1.0}};
    EXPECT_TRUE(CPDF_DecodeArray(a, 1).IsEqual(CPDF_DecodeArray(b, 1)));
    EXPECT_FALSE(CPDF_DecodeArray(a, 1).IsEqual(CPDF_DecodeArray(c, 1)));
    EXPECT_FALSE(CPDF_DecodeArray(1).IsEqual(CPDF_DecodeArray(2)));

    GLOB_Object scratch = CPDF_DecodeArray(r).ToObject();
    EXPECT_EQ(scratch.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_EQ(scratch.Length(), 6);
    EXPECT_TRUE(CPDF_DecodeArray(CPDF_DecodeArray(P("[1 0 0.5 2]")).ToObject(&doc)).IsEqual(CPDF_DecodeArray(P("[1 0 0.5 2]"))));
}

TEST_F(DecodeArrayTest, MappingExamples) {
    CPDF_DecodeArray unit;
    const CPDF_DecodeArray::Pair inv[] = {{1.0, 0.0}};
    CPDF_DecodeArray inverted(inv, 1);
    double v = -1;
    const unsigned char s255 = 255, s15 = 15;
    unit.DecodePixel(&s255, &v, 8);
    EXPECT_EQ(v, 1.0);
    // 15 is the largest 4-bit sample, so the inverted pair gives 1 + 15/15 * (0 - 1) = 0.
    inverted.DecodePixel(&s15, &v, 4);
    EXPECT_EQ(v, 0.0);
    unsigned char out = 0;
    const double half = 0.5, low = -0.2, high = 1.7, nan = std::numeric_limits<double>::quiet_NaN();
    unit.EncodeBytes(&half, &out, 8, 1);
    // 0.5 * 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(out, 128);
    unit.EncodeBytes(&low, &out, 8, 1);
    EXPECT_EQ(out, 0);
    unit.EncodeBytes(&high, &out, 8, 1);
    EXPECT_EQ(out, 255);
    // Converting NaN to an integer is undefined in C++, so the encoder has to settle on 0 itself.
    unit.EncodeBytes(&nan, &out, 8, 1);
    EXPECT_EQ(out, 0);
}

TEST_F(DecodeArrayTest, RoundTripAtEveryBitDepth) {
    const CPDF_DecodeArray::Pair pairs[] = {{0.0, 1.0}, {1.0, 0.0}, {-128.0, 127.0}};
    CPDF_DecodeArray d(pairs, 3);
    for (int bits = 1; bits <= 32; ++bits) {
        const uint32_t m = CPDF_DecodeArray::MaxRaw(bits);
        // Shifting a 32-bit value by 32 is undefined, so the full width needs its own case.
        EXPECT_EQ(m, bits == 32 ? 0xFFFFFFFFu : (1u << bits) - 1u);
        // Two pixels: the extremes and a middle value.
        const uint32_t samples[6] = {0, m, m / 2, m, 0, m / 3};
        double values[6];
        d.DecodeInts(samples, values, bits, 2);
        EXPECT_DOUBLE_EQ(values[0], 0.0);
        EXPECT_DOUBLE_EQ(values[1], 0.0);  // inverted pair at its raw maximum
        EXPECT_DOUBLE_EQ(values[4], 1.0);  // inverted pair at raw 0
        EXPECT_DOUBLE_EQ(values[3], 1.0);
        uint32_t back[6];
        d.EncodeInts(values, back, bits, 2);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(back[i], samples[i]) << "bits " << bits << " index " << i;
        double one[3];
        // Starts at the second pixel. At 8 bits its last sample is 85, which decodes to -128 + 255
        // * 85/255 = -43.
        d.DecodePixelInts(samples + 3, one, bits);
        EXPECT_DOUBLE_EQ(one[2], -128.0 + 255.0 * static_cast<double>(m / 3) / static_cast<double>(m));
        // The byte forms hold one sample per byte, unpacked, so they stop at 8 bits.
        if (bits <= 8) {
            unsigned char bytes[6], again[6];
            for (int i = 0; i < 6; ++i) bytes[i] = static_cast<unsigned char>(samples[i]);
            d.DecodeBytes(bytes, values, bits, 2);
            d.EncodeBytes(values, again, bits, 2);
            for (int i = 0; i < 6; ++i) EXPECT_EQ(again[i], bytes[i]) << "bits " << bits;
        }
    }
}

TEST_F(ColorTest, CountsBeyondSixteenBits) {
    // Component counts are held in 32 bits: 70000 components stay 70000.
    CPDF_Color big(70000);
    // A 16-bit count would wrap to 70000 - 65536 = 4464.
    EXPECT_EQ(big.NumComponents(), 70000);
    big.SetComponent(69999, 0.5);
    CPDF_Color copy(big);
    copy.SetComponent(0, 1.0);
    EXPECT_EQ(copy.NumComponents(), 70000);
    EXPECT_EQ(copy.GetComponent(69999), 0.5);
    EXPECT_EQ(big.GetComponent(0), 0.0);
    EXPECT_FALSE(big == copy);
}
