/*
 * Checks how numbers, text strings, rectangles and matrices convert between C++ values and their
 * PDF form, and that name constants keep their exact spelling. The tests call free functions and
 * compare results with literal values, so a changed rounding rule, limit or byte layout shows up
 * as a mismatch. Each test builds its own inputs; the geometry test also parses PDF source through
 * an in-memory document and looks at which document owns the arrays it makes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "GLOB/GLOB_GeometryArrays.h"
#include "GLOB/GLOB_Memory_Impl.h"
#include "GLOB/GLOB_NameConstants.h"
#include "GLOB/GLOB_NumberText.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_TextString.h"
#include "GLOB_TestUtil.h"

// Expected texts are rounded to five decimals, with trailing zeros and the sign of a zero result
// dropped: 0.0000049 gives "0" while 0.000005 gives "0.00001". Large magnitudes stop at fifteen
// nines.
TEST(GLOB_NumberText, Reals) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {0.5, "0.5"},          {1.0, "1"},           {-1.25, "-1.25"},      {3.1415927, "3.14159"},
        {0.0000049, "0"},      {0.000005, "0.00001"}, {2.9999951, "3"},     {100000, "100000"},
        {65536.25, "65536.25"}, {-0.0, "0"},         {-0.000004, "0"},      {-0.000005, "-0.00001"},
        {2147483647.0, "2147483647"}, {-2147483000.5, "-2147483000.5"},
        // Beyond 32 bits, infinities and NaN still give valid PDF numbers.
        {2147483648.0, "2147483648"},  {-5e9, "-5000000000"}, {1e300, "999999999999999"},
        {std::numeric_limits<double>::infinity(), "999999999999999"},
        {-std::numeric_limits<double>::infinity(), "-999999999999999"},
        {std::nan(""), "0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GLOB_FormatReal(c.value), c.text) << c.value;
        // The longest text in the table is the negative limit, a minus sign and fifteen digits, so
        // 16 characters.
        EXPECT_LE(GLOB_FormatReal(c.value).size(), 17u);
    }
}

TEST(GLOB_NumberText, IntegersAndParsers) {
    EXPECT_EQ(GLOB_FormatInteger(0), "0");
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, even with a minus
    // sign in front.
    EXPECT_EQ(GLOB_FormatInteger(-2147483647 - 1), "-2147483648");
    EXPECT_EQ(GLOB_FormatInteger(2147483647), "2147483647");
    // Parsing ends at the first character that is not a digit, but a leading space is not skipped
    // and yields 0.
    EXPECT_EQ(GLOB_ParseInteger("-42x"), -42);
    EXPECT_EQ(GLOB_ParseInteger("+7"), 7);
    EXPECT_EQ(GLOB_ParseInteger(" 7"), 0);
    EXPECT_EQ(GLOB_ParseInteger("99999999999"), 2147483647);  // limited, not overflowed
    EXPECT_EQ(GLOB_ParseInteger("-99999999999"), -2147483647 - 1);
    EXPECT_DOUBLE_EQ(GLOB_ParseReal("-1.25"), -1.25);
    // Parsing rounds at the sixth decimal, one finer than formatting: the seventh digit 5 goes up,
    // 4 goes down.
    EXPECT_DOUBLE_EQ(GLOB_ParseReal("0.1234565"), 0.123457);
    EXPECT_DOUBLE_EQ(GLOB_ParseReal("0.1234564"), 0.123456);
    EXPECT_DOUBLE_EQ(GLOB_ParseReal("12"), 12.0);
    EXPECT_DOUBLE_EQ(GLOB_ParseReal("99999999999.5"), 99999999999.5);
}

TEST(GLOB_TextString, EncodingAndCompare) {
    // The length is passed explicitly because the zero high bytes would otherwise end the literal
    // early.
    EXPECT_EQ(GLOB_EncodeTextString(L"AB"), std::string("\xFE\xFF\x00\x41\x00\x42", 6));
    EXPECT_EQ(GLOB_EncodeTextString(L""), "");
    EXPECT_EQ(GLOB_TextString(static_cast<const wchar_t*>(nullptr)), "");
    GLOB_TextString e(std::string("\xFE\xFF\x00\xE9", 4));
    EXPECT_EQ(e.ToWide(), L"\u00E9");
    EXPECT_EQ(e.ToNarrow(), "\xE9");
    EXPECT_EQ(GLOB_TextString(std::string("\xFE\xFF")).ToWide(), L"");
    EXPECT_TRUE(GLOB_TextString(std::string("\xFE\xFF")).IsUnicode());
    // Characters outside the 16-bit range travel as surrogate pairs.
    GLOB_TextString smile(std::wstring(L"\U0001F600"));
    // Two mark bytes plus two 16-bit units, D83D and DE00.
    EXPECT_EQ(smile.size(), 6u);
    EXPECT_EQ(smile.ToWide(), L"\U0001F600");

    GLOB_TextString narrow(std::string("Layer 1"));
    GLOB_TextString wide(std::wstring(L"Layer 1"));
    GLOB_TextString narrow2(std::string("Layer 2"));
    GLOB_TextString wide2(std::wstring(L"Layer 2"));
    // Comparison works on characters, not stored bytes: 7 bytes here against 16 for the marked
    // form.
    EXPECT_EQ(narrow.Compare(wide), 0);
    // Equal texts give 0, as with Compare, so the result must not be read as a true-when-equal
    // flag.
    EXPECT_EQ(GLOB_TextStringsEqual(wide, narrow), 0);
    EXPECT_LT(narrow.Compare(narrow2), 0);
    EXPECT_LT(wide.Compare(wide2), 0);
    EXPECT_LT(narrow.Compare(wide2), 0);
    EXPECT_GT(wide2.Compare(narrow), 0);
    EXPECT_LT(GLOB_TextString(std::string("Lay")).Compare(narrow), 0);
    std::ostringstream os;
    GLOB_WriteTextString(os, wide);
    EXPECT_EQ(os.str(), "Layer 1");
    std::wostringstream wos;
    GLOB_WriteTextStringW(wos, GLOB_TextString(std::string("caf\xE9")));
    EXPECT_EQ(wos.str(), L"caf\u00E9");
}

TEST(GLOB_GeometryArrays, RectanglesAndMatrices) {
    GLOB_Doc doc = GLOB_Memory_Impl::NewDoc();
    GRPH_Rect r(9, 9, 9, 9);
    EXPECT_TRUE(GLOB_GetRect(doc.ParseObject("[0 0 612 792]"), r));
    EXPECT_DOUBLE_EQ(r.x1, 612);
    // Opposite corners may come in either order; x 612 and 0 are swapped so that x0 is the
    // smaller.
    EXPECT_TRUE(GLOB_GetRect(doc.ParseObject("[612 792.5 0 0]"), r));
    EXPECT_DOUBLE_EQ(r.x0, 0);
    EXPECT_DOUBLE_EQ(r.y0, 0);
    EXPECT_DOUBLE_EQ(r.x1, 612);
    EXPECT_DOUBLE_EQ(r.y1, 792.5);
    for (const char* bad : {"[0 0 612]", "[0 0 612 /A]", "<< >>", "5"}) {
        // Distinct start values reveal a write: a failed rectangle read must leave x0 at 1, unlike
        // the matrix read below.
        GRPH_Rect keep(1, 2, 3, 4);
        EXPECT_FALSE(GLOB_IsRectArray(doc.ParseObject(bad))) << bad;
        EXPECT_FALSE(GLOB_GetRect(doc.ParseObject(bad), keep)) << bad;
        EXPECT_DOUBLE_EQ(keep.x0, 1);
    }
    EXPECT_FALSE(GLOB_IsRectArray(GLOB_Object()));
    EXPECT_TRUE(GLOB_IsRectArray(doc.ParseObject("[0 0.5 1 2]")));

    GRPH_Matrix m;
    EXPECT_TRUE(GLOB_GetMatrix(doc.ParseObject("[1 0 0 1 10 20]"), m));
    EXPECT_DOUBLE_EQ(m.e, 10);
    EXPECT_DOUBLE_EQ(m.f, 20);
    GRPH_Matrix p(9, 9, 9, 9, 9, 9);
    // The name in third place stops the read, so c keeps its 9.
    EXPECT_FALSE(GLOB_GetMatrix(doc.ParseObject("[2 3 /N 1 0 0]"), p));
    EXPECT_DOUBLE_EQ(p.a, 2);  // stored before the failure
    EXPECT_DOUBLE_EQ(p.b, 3);
    EXPECT_DOUBLE_EQ(p.c, 9);
    EXPECT_TRUE(GLOB_IsMatrixArray(doc.ParseObject("[1 0 0 1 0 0]")));
    EXPECT_FALSE(GLOB_IsMatrixArray(doc.ParseObject("[1 0 0 1 0]")));

    GLOB_Object ra = GLOB_MakeRectArray(GRPH_Rect(1, 2, 3, 4));
    // Without a document argument the array belongs to the factory's scratch document; passing
    // &doc below places it there instead.
    EXPECT_EQ(ra.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    EXPECT_FALSE(ra.IsIndirect());
    EXPECT_EQ(ra.GetAt(3).GetType(), GLOB_TypeReal);
    // Equality goes by numeric value, so the stored reals match numbers written without a decimal
    // point.
    EXPECT_TRUE(GLOB_Object::IsEqual(ra, doc.ParseObject("[1 2 3 4]")));
    GLOB_Object ma = GLOB_MakeMatrixArray(GRPH_Matrix(1, 0, 0, 1, 5, 6), &doc);
    EXPECT_EQ(ma.GetImpl(), doc.GetImpl());
    EXPECT_TRUE(GLOB_Object::IsEqual(ma, doc.ParseObject("[1 0 0 1 5 6]")));
}

TEST(GLOB_NameConstants, Texts) {
    EXPECT_EQ(GLOB_KeyVornPrefs(), "VORN_Preferences");
    EXPECT_EQ(GLOB_KeyProducerText(), "Vorn Plenarix RUV");
    EXPECT_EQ(GLOB_KeyTimesBoldItalic(), "Times-BoldItalic");
    EXPECT_EQ(GLOB_Keytrue(), "true");
    EXPECT_EQ(GLOB_KeyTrue(), "True");
    EXPECT_EQ(GLOB_KeyR(), "R");
    // Comparing addresses proves that repeated calls return a reference to the same object, not a
    // fresh copy.
    EXPECT_EQ(&GLOB_KeyType(), &GLOB_KeyType());  // one object
}
