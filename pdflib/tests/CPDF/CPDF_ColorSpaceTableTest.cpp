// Every family recognised, validated and compared from a table of
// colour-space objects, with the exact validation texts.
#include <gtest/gtest.h>

#include <regex>

#include "CPDF/CPDF_ColorSpace.h"
#include "CPDF_ColorTestUtil.h"

namespace {
// Printed exceptions inside messages carry a source position; it is cut off.
std::string WithoutSourcePositions(const std::string& text) {
    // The pattern stops at a newline on purpose. A message can hold several findings, one per
    // line, and a printed exception may sit in the first of them, as in the row for /Indexed with
    // base /Bogus. Cutting to the end of the whole text would lose the two findings after it,
    // while cutting per line keeps them comparable.
    return std::regex_replace(text, std::regex("; source file = [^\n]*"), "");
}

// A tint transform with one input (one Domain pair) and four outputs (four numbers in C0 and C1).
// It therefore fits one colorant over DeviceCMYK. The DeviceN rows use the same function to force
// mismatches: two colorants against domain dimension 1, or DeviceGray with 1 component against
// range dimension 4. Changing the length of these arrays changes the numbers in the expected
// messages.
const char* const kSep = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.5 1 0] /N 1 >>";

// One row of a table: the object as PDF syntax, the family it must be recognised as, and the text
// its validation must leave. The type is expected even where the space is malformed, because
// recognition and validation are tested as separate steps.
struct Case {
    // A std::string and not a plain pointer, because many rows are glued together at run time from
    // literals and the shared function or dictionary text.
    std::string text;
    int type;  // TypeOf
    // Several findings are joined by a newline, in the order in which they are reported, with none
    // after the last. The comparison is exact, so any change of wording, spacing or order in the
    // library's messages has to be matched here.
    const char* message;  // "" for a valid space
};

class ColorSpaceTable : public CPDF_ColorDocTest {};
}  // namespace

// Takes each row through recognition, validation, construction, the family's own validator and a
// copy. Rows that belong to no family stop after the constructor has been seen to throw.
TEST_F(ColorSpaceTable, RecogniseAndValidate) {
    // Held as a std::string so that the rows can join it to literals with +; two plain character
    // pointers cannot be added.
    const std::string fn = kSep;
    // The smallest dictionary the CalGray row needs to be valid: a white point of three numbers
    // whose middle one, Y, is exactly 1. A later row with Y = 0.5 shows the rejection.
    const std::string dict = "<< /WhitePoint [0.9505 1 1.089] >>";
    // Findings add up within a space, but a wrong array length ends the checks. The six-entry
    // DeviceN row has two colorants and a one-input function, yet only its length is reported.
    // With the right length, [/Spot 7] yields both the bad entry at index 1 and the dimension
    // mismatch. For Indexed, the entry is the highest index and not a count, so 256 means 257
    // samples and is one too many.
    const Case cases[] = {
        // Device families.
        {"/DeviceCMYK", CPDF_CST_DeviceCMYK, ""},
        {"[/DeviceCMYK]", CPDF_CST_DeviceCMYK, ""},
        {"[/DeviceCMYK /DeviceCMYK]", CPDF_CST_DeviceCMYK, "DeviceCMYK colorspace array must be of length 1, found array of length 2"},
        {"/DeviceGray", CPDF_CST_DeviceGray, ""},
        {"[/DeviceRGB /Foo]", CPDF_CST_DeviceRGB, "DeviceRGB colorspace array must be of length 1, found array of length 2"},
        {"/DeviceRGB", CPDF_CST_DeviceRGB, ""},
        // Not a colour space at all.
        {"5", CPDF_CST_Null, "Invalid color space name"},
        {"/CS0", CPDF_CST_Null, "Invalid color space name"},
        {"[]", CPDF_CST_Null, "Invalid color space name"},
        {"[5 /DeviceRGB]", CPDF_CST_Null, "Invalid color space name"},
        {"/devicergb", CPDF_CST_Null, "Invalid color space name"},
        // Separation.
        {"[/Separation /Spot /DeviceCMYK " + fn + "]", CPDF_CST_Separation, ""},
        {"[/Separation /All /DeviceCMYK " + fn + "]", CPDF_CST_Separation, ""},
        {"/Separation", CPDF_CST_Separation, "Separation colorspace must be type Array, found Name"},
        {"[/Separation /Spot /DeviceCMYK]", CPDF_CST_Separation, "Separation colorspace array length must be 4, found 3"},
        {"[/Separation /Spot /Indexed " + fn + "]", CPDF_CST_Separation,
         "Separation colorspace has invalid alternate colorspace: Invalid separation alternate colorspace: Indexed"},
        {"[/Separation (Spot) /DeviceGray " + fn + "]", CPDF_CST_Separation,
         "Separation colorspace array entry 1 must be a colornat name, found (Spot)"},
        {"[/Separation (Spot) /Foo " + fn + "]", CPDF_CST_Separation,
         "Separation colorspace array entry 1 must be a colornat name, found (Spot)\n"
         "Separation colorspace has invalid alternate colorspace: code = 1128003; developer-speak message = "
         "'Unknown ColorSpace: Foo'"},
        {"[/Separation /Spot [/ICCBased 1] " + fn + "]", CPDF_CST_Separation, ""},
        // DeviceN.
        {"[/DeviceN [/Cyan /Spot] /DeviceCMYK " + fn + "]", CPDF_CST_DeviceN,
         "DeviceN colorspace has 2 colorants, but a tint transform domain of dimension 1"},
        {"[/DeviceN [/All /Spot] /DeviceCMYK]", CPDF_CST_DeviceN, "DeviceN colorspace array length must be 4 or 5, found 3"},
        {"[/DeviceN [/All /Spot] /DeviceCMYK " + fn + " << >> 1]", CPDF_CST_DeviceN,
         "DeviceN colorspace array length must be 4 or 5, found 6"},
        {"[/DeviceN /Spot /DeviceCMYK " + fn + "]", CPDF_CST_DeviceN,
         "DeviceN colorspace array entry 1 must be an array, found Spot"},
        {"[/DeviceN [/Spot 7] /DeviceCMYK " + fn + "]", CPDF_CST_DeviceN,
         "DeviceN colorspace colorant vector must contain names, at index 1 found Integer\n"
         "DeviceN colorspace has 2 colorants, but a tint transform domain of dimension 1"},
        {"[/DeviceN [/Spot] /DeviceGray " + fn + "]", CPDF_CST_DeviceN,
         "DeviceN colorspace has an alternate colorspace of dimension 1 , but a tint transform range of dimension 4"},
        {"[/DeviceN [/Spot] /Pattern " + fn + "]", CPDF_CST_DeviceN,
         "DeviceN colorspace has invalid alternate colorspace: Invalid DeviceN alternate colorspace: Pattern"},
        {"[/DeviceN [/Spot] /DeviceCMYK << /Domain [0 1] >>]", CPDF_CST_DeviceN,
         "DeviceN colorspace has invalid tint transform: code = 1128008; developer-speak message = "
         "'Function missing FunctionType entry'"},
        // Indexed.
        {"[/Indexed /DeviceRGB 1 <FF00000000FF>]", CPDF_CST_Indexed, ""},
        {"[/Indexed /DeviceRGB 256 <00>]", CPDF_CST_Indexed, "Indexed colorspaces must have at most 256 samples, not 257"},
        {"[/Indexed /DeviceRGB 1.0 <00>]", CPDF_CST_Indexed, "Indexed colorspace maximum index should be an integer, found Real"},
        {"[/Indexed /DeviceRGB -1 <00>]", CPDF_CST_Indexed, "Indexed colorspace maximum index should be non-negative, found -1"},
        {"[/Indexed /Pattern 3 <00>]", CPDF_CST_Indexed,
         "Indexed colorspace has invalid base colorspace: Index colorspaces cannot have a base colorspace of type Pattern"},
        {"[/Indexed /DeviceRGB 3 /Lut]", CPDF_CST_Indexed,
         "Indexed colorspace lookup table must either be a stream or a string, found Name"},
        {"[/Indexed /DeviceRGB 3]", CPDF_CST_Indexed, "Indexed colorspace array length must be 4, found 3"},
        {"[/Indexed /Bogus 1.5 5]", CPDF_CST_Indexed,
         "Indexed colorspace has invalid base colorspace: code = 1128003; developer-speak message = "
         "'Unknown ColorSpace: Bogus'\n"
         "Indexed colorspace maximum index should be an integer, found Real\n"
         "Indexed colorspace lookup table must either be a stream or a string, found Integer"},
        // CIE-based.
        {"[/CalGray " + dict + "]", CPDF_CST_CalGray, ""},
        {"[/CalGray << /Gamma 2.2 >>]", CPDF_CST_CalGray,
         "CalGray colorspace missing whitepoint.\n"
         "CalGray colorspace has invalid whitepoint: code = 1128002; developer-speak message = "
         "'Color should be an array, found Null'"},
        {"[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 0 >>]", CPDF_CST_CalGray,
         "CalGray colorspace has invalid gamma: CalGray gamma value must be non-negative, found 0"},
        {"[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma /G >>]", CPDF_CST_CalGray,
         "CalGray gamma must be a number, found Name"},
        {"[/CalGray << /WhitePoint [0.9505 0.5 1.089] /BlackPoint [0 -1 0] >>]", CPDF_CST_CalGray,
         "CalGray colorspace has invalid whitepoint: White point color in XYZ space should have Y = 1, found 0.5\n"
         "CalGray colorspace has invalid blackpoint: Color in XYZ space should have nonnegative values, in component 1 found -1"},
        {"[/CalGray]", CPDF_CST_CalGray, "CalGray colorspace array length must be 2, found 1"},
        {"[/CalGray 5]", CPDF_CST_CalGray, "CalGray colorspace array 1 entry must be a dictionary, found Integer"},
        {"[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [0 1 1] >>]", CPDF_CST_CalRGB, ""},
        {"[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [2.2 2.2] >>]", CPDF_CST_CalRGB,
         "CalRGB gamma must be an array of length 3, found length 2"},
        {"[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma [1 (x) -1] >>]", CPDF_CST_CalRGB,
         "CalRGB gamma array entries must be numeric, at index 1 found type String\n"
         "CalRGB gamma array entries must be nonnegative. At index 2 found -1"},
        {"[/CalRGB << /WhitePoint [0.9505 1 1.089] /Gamma 1 /Matrix [1 0 0] >>]", CPDF_CST_CalRGB,
         "CalRGB Gamma must be an array, found Integer\nCalRGB Matrix must be an array of length 9, found 3"},
        {"[/CalRGB << /WhitePoint [0.9505 1 1.089] /Matrix [1 0 0 0 1 0 0 0 /x] >>]", CPDF_CST_CalRGB,
         "CalRGB Matrix entries must be numeric, at index 8 found Name"},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [-50 50 -20 20] >>]", CPDF_CST_Lab, ""},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [0 100 50 -50] >>]", CPDF_CST_Lab,
         "Lab space has invalid 'b*' range: Range start point is greater than its end point: 50 > -50"},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [0 /a 0 1] >>]", CPDF_CST_Lab,
         "Lab Range parameters should be numeric, found 'a*' range: [0, a]"},
        {"[/Lab << /WhitePoint [0.9505 1 1.089] /Range [0 1] >>]", CPDF_CST_Lab, "Lab Range array should be length 4, found 2"},
        {"[/Lab << /WhitePoint [0.9505 1 1.089 2] >>]", CPDF_CST_Lab,
         "Lab colorspace has invalid whitepoint: Color in XYZ space should have 3 components, found 4"},
        {"[/Lab 1 2]", CPDF_CST_Lab, "Lab colorspace array length must be 2, found 3"},
        // Pattern.
        {"/Pattern", CPDF_CST_Pattern, ""},
        {"[/Pattern]", CPDF_CST_Pattern, ""},
        {"[/Pattern /DeviceRGB]", CPDF_CST_Pattern, ""},
        {"[/Pattern /Pattern]", CPDF_CST_Pattern,
         "Pattern colorspace has invalid base colorspace: Pattern colorspace cannot have a base colorspace of type Pattern"},
        {"[/Pattern /DeviceRGB /DeviceGray]", CPDF_CST_Pattern, "Pattern colorspace array length must be 1 or 2, found 3"},
        {"[/Pattern /Nope]", CPDF_CST_Pattern,
         "Pattern colorspace has invalid base colorspace: code = 1128003; developer-speak message = "
         "'Unknown ColorSpace: Nope'"},
    };
    for (const Case& c : cases) {
        // Adds the row's text to any failure below, since the line number alone would be the same
        // for every row.
        SCOPED_TRACE(c.text);
        GLOB_Object obj = P(c.text);
        // The family follows from the bare name or the first array entry alone, so [/Lab 1 2]
        // still counts as Lab. Names are case-sensitive: /devicergb belongs to no family.
        EXPECT_EQ(CPDF_ColorSpace::TypeOf(obj), c.type);
        // Starts non-empty so that the valid rows prove something: Validate must clear what the
        // caller passed in. If it left the string alone or appended to it, the comparison with ""
        // would fail.
        std::string message = "stale text";
        bool valid = CPDF_ColorSpace::Validate(obj, message);
        // The result and the text must agree: true exactly when the expected message is empty,
        // that is, when its first character is the terminator.
        EXPECT_EQ(valid, *c.message == 0);
        EXPECT_EQ(WithoutSourcePositions(message), c.message);
        // No colour space object can be built here, so the constructor must throw, with the same
        // code that the messages above quote for an unknown ColorSpace. The remaining checks need
        // an object and are skipped.
        if (c.type == CPDF_CST_Null) {
            EXPECT_EQ(ThrownCode([&] { CPDF_ColorSpace cs(obj); }), 1128003);
            continue;
        }
        // Construction has to succeed for malformed rows too, because it needs a known family and
        // not a valid space. Callers who need validity must ask Validate.
        CPDF_ColorSpace cs(obj);
        EXPECT_EQ(cs.GetType(), c.type);
        EXPECT_EQ(cs.GetFamilyName(), CPDF_ColorSpace::TypeName(c.type));
        // The family's own validator, through the core, gives the same text.
        std::string again;
        EXPECT_EQ(cs.GetCore()->Validate(obj, again), valid);
        // Both texts are compared uncut, so any source position inside them must agree as well.
        EXPECT_EQ(again, message);
        // A copy is the same space.
        CPDF_ColorSpace copy(cs);
        // Holds for invalid spaces as well, so comparing must cope with malformed contents without
        // throwing.
        EXPECT_TRUE(copy.IsEqual(cs));
    }
}

// ICCBased needs a stream, and PDF allows streams only as indirect objects, so the arrays are
// assembled in the document instead of being written out in a row. The second table covers wrong
// shapes that need no stream.
TEST_F(ColorSpaceTable, ICCBasedStreams) {
    // Only the stream dictionary varies. N fixes the rest: Range needs two numbers per component,
    // so N 3 with four numbers reports 6 expected, 4 found. An Alternate must have N components;
    // Pattern counts as 0 and so draws two findings. A bad N ends the checks, which is why N 2
    // with /Foo says nothing about /Foo.
    struct IccCase {
        const char* dict;
        const char* message;
    } cases[] = {
        {"<< /N 3 >>", ""},
        {"<< /N 4 /Alternate /DeviceCMYK /Range [0 1 0 1 0 1 0 1] >>", ""},
        {"<< >>", "ICCBased colorspace missing dimension."},
        {"<< /N 3.0 >>", "ICCBaseed colorspace dimension should be an integer, found Real"},
        {"<< /N 2 /Alternate /Foo >>", "ICCBased colorspace invalid dimension: ICCBased colorspace dimension must be 1, 3, or 4; found 2"},
        {"<< /N 3 /Alternate /DeviceCMYK >>",
         "ICCBased colorspace has invalid alternate space: ICCBased alternate colorspace dimension must match space "
         "dimension. Expected 3, found 4"},
        {"<< /N 3 /Alternate /Pattern >>",
         "ICCBased colorspace has invalid alternate space: ICCBased alternate colorspace dimension must match space "
         "dimension. Expected 3, found 0\nICCBased alternate colorspace cannot be a pattern space. "},
        {"<< /N 1 /Alternate /Foo >>",
         "ICCBased colorspace has invalid alternate space: code = 1128003; developer-speak message = "
         "'Unknown ColorSpace: Foo'"},
        {"<< /N 3 /Range [0 1 0 1] >>", "ICCBased Range parameter should have length 2*Dimension = 6, found 4"},
        {"<< /N 1 /Range 5 >>", "ICCBased Range parameter should be type Array, found Integer"},
        {"<< /N 1 /Range [0 /x] >>", "ICCBased Range array entries should be numeric, at index 1 found Name"},
    };
    for (const IccCase& c : cases) {
        SCOPED_TRACE(c.dict);
        GLOB_Object array = doc.NewArray(2);
        array.Insert(0, doc.NewName("ICCBased"));
        // The word "profile" is no real ICC profile, yet the plain N 3 row is expected to be
        // valid: validation judges the dictionary and not the profile data.
        array.Insert(1, Stream("profile", c.dict));
        std::string message;
        EXPECT_EQ(CPDF_ColorSpace::Validate(array, message), *c.message == 0);
        EXPECT_EQ(WithoutSourcePositions(message), c.message);
        // As in the main table, the family is known and the object can be built whether or not the
        // dictionary is valid.
        EXPECT_EQ(CPDF_ColorSpace(array).GetType(), CPDF_CST_ICCBased);
    }
    const Case shapes[] = {
        {"/ICCBased", CPDF_CST_ICCBased, "ICCBased colorspace must be type Array, found Name"},
        {"[/ICCBased]", CPDF_CST_ICCBased, "ICCBased colorspace array length must be 2, found 1"},
        {"[/ICCBased << /N 3 >>]", CPDF_CST_ICCBased, "ICCBased colorspace array 1 entry must be a stream, found Dict"},
    };
    for (const Case& c : shapes) {
        std::string message;
        EXPECT_FALSE(CPDF_ColorSpace::Validate(P(c.text), message));
        // Compared without cutting, as none of these three messages quotes an exception.
        EXPECT_EQ(message, c.message);
    }
}

// Calls a family's validator directly with an object of another kind. The static Validate reports
// such input as an invalid name or judges it by its own family, so these messages are reached
// through GetCore. One string serves all five calls without being reset, so each call must replace
// the previous text.
TEST_F(ColorSpaceTable, FamilyValidatorGivenAnotherFamily) {
    std::string message;
    CPDF_ColorSpace gray = CPDF_ColorSpace::DeviceGray();
    EXPECT_FALSE(gray.GetCore()->Validate(P("/DeviceRGB"), message));
    EXPECT_EQ(message, "DeviceGray colorspace name must be DeviceGray, found DeviceRGB");
    EXPECT_FALSE(gray.GetCore()->Validate(P("5"), message));
    EXPECT_EQ(message, "DeviceGray colorspace must be type Name or Array, found Integer");
    CPDF_ColorSpace pattern = CPDF_ColorSpace::Pattern();
    // A longer name that merely begins with the family name must be refused, so the comparison
    // covers the whole name.
    EXPECT_FALSE(pattern.GetCore()->Validate(P("/Patterns"), message));
    EXPECT_EQ(message, "Pattern colorspace name must be Pattern, found Patterns");
    EXPECT_FALSE(pattern.GetCore()->Validate(P("5"), message));
    EXPECT_EQ(message, "Pattern colorspace must be type Name or Array, found Integer");
    // In the array form the name sits in entry 0, and the message says so instead of speaking of
    // the colorspace name.
    EXPECT_FALSE(pattern.GetCore()->Validate(P("[/DeviceRGB]"), message));
    EXPECT_EQ(message, "Pattern colorspace array entry 0 must be 'Pattern', found DeviceRGB");
}

TEST_F(ColorSpaceTable, Equality) {
    const std::string sep = std::string("[/Separation /Spot /DeviceCMYK ") + kSep + "]";
    CPDF_ColorSpace rgb(P("/DeviceRGB")), rgbArray(P("[/DeviceRGB]"));
    // The bare name and the one-entry array are two spellings of the same device space and must
    // compare equal.
    EXPECT_TRUE(rgb.IsEqual(rgbArray));
    EXPECT_FALSE(rgb.IsEqual(CPDF_ColorSpace::DeviceGray()));
    CPDF_ColorSpace s1(P(sep)), s2(P(sep));
    EXPECT_TRUE(s1.IsEqual(s2));  // separately written, deep equal
    CPDF_ColorSpace s3(P(std::string("[/Separation /spot /DeviceCMYK ") + kSep + "]"));
    EXPECT_FALSE(s1.IsEqual(s3));  // colorant names compare exactly
    // The number 1 stands where a tint transform belongs. Neither building nor comparing may
    // reject it, which leaves the colorant lists as the only difference between n1 and n3.
    CPDF_ColorSpace n1(P("[/DeviceN [/Spot /Cyan] /DeviceCMYK 1]")), n2(P("[/DeviceN [/Spot /Cyan] /DeviceCMYK 1]"));
    CPDF_ColorSpace n3(P("[/DeviceN [/Cyan /Spot] /DeviceCMYK 1]"));
    EXPECT_TRUE(n1.IsEqual(n2));
    // The same colorants in another order make another space, since each tint component belongs to
    // the colorant at its position.
    EXPECT_FALSE(n1.IsEqual(n3));
    // Default-built spaces hold no family, so comparing must work without one: equal to each
    // other, and unequal to a real space.
    EXPECT_TRUE(CPDF_ColorSpace().IsEqual(CPDF_ColorSpace()));
    EXPECT_FALSE(CPDF_ColorSpace().IsEqual(rgb));
}
