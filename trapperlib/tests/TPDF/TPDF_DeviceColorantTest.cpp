/*
 * Exercises ink density arithmetic and the dictionary view of a device colorant, which holds a
 * name, a neutral density, an ink type and a recipe made of a colour space plus tints. The density
 * tests use plain numbers and need no document. The others build a colorant from values or from
 * parsed text, then read it back, validate it, print it or convert its recipe to CMYK. Reading is
 * lenient about missing keys and unknown types, whereas Validate reports them, so a colorant that
 * reads without trouble may still fail validation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_DeviceColorant.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF_TestUtil.h"

namespace {

std::string DumpOf(const TPDF_DeviceColorant& c) {
    std::ostringstream os;
    os << c;
    return os.str();
}

// Takes the wording from the colour space itself, so the expected texts below do not depend on how
// a space describes itself.
std::string SpaceDump(const CPDF_ColorSpace& cs) {
    std::ostringstream os;
    cs.Dump(os);
    return os.str();
}

const char kLab[] = "[/Lab << /WhitePoint [0.9505 1 1.089] >>]";

}  // namespace

// Rows are the three density sets and columns the four process inks, with black last. The single
// lookup and the colour returned for a whole set must agree exactly, as EXPECT_EQ allows no
// rounding.
TEST(TPDF_DeviceColorant, ProcessNeutralDensities) {
    const double expected[3][4] = {{0.61, 0.76, 0.16, 1.70}, {0.51, 0.62, 0.04, 1.67}, {0.58, 0.74, 0.08, 1.82}};
    for (int s = 0; s < 3; ++s)
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(TPDF_ProcessNeutralDensity(s, i), expected[s][i]);
            EXPECT_EQ(TPDF_ProcessNeutralDensities(s).GetComponent(i), expected[s][i]);
        }
    // A set index outside 0 to 2 falls back to set 0: index 7 gives its black, 1.70, and -1 gives
    // its first ink, 0.61.
    EXPECT_EQ(TPDF_ProcessNeutralDensity(7, 3), 1.70);
    EXPECT_EQ(TPDF_ProcessNeutralDensities(-1).GetComponent(0), 0.61);
    EXPECT_EQ(TPDF_ProcessNeutralDensities(0).NumComponents(), 4);
    // Full black: -1.7 log10(10^(-0.6 x 1.7)); nothing prints at 0.
    EXPECT_NEAR(TPDF_NeutralDensityOf(TPDF_ProcessNeutralDensities(0), CPDF_Color(std::vector<double>{0, 0, 0, 1})),
                1.734, 1e-9);
    // An ink of density d at tint t lets through 1 - t(1 - 10^(-0.6d)). The logarithms are added
    // and scaled by -1.7. Here the first ink at full tint gives 1.7 x 0.6 x 0.61 = 0.6222 and the
    // third at half tint about 0.0771, together about 0.699.
    EXPECT_NEAR(TPDF_NeutralDensityOf(TPDF_ProcessNeutralDensities(0), CPDF_Color(std::vector<double>{1, 0, 0.5, 0})),
                -1.7 * (std::log10(std::pow(10.0, -0.6 * 0.61)) +
                        std::log10(1 - 0.5 * (1 - std::pow(10.0, -0.6 * 0.16)))),
                1e-9);
    EXPECT_NEAR(TPDF_NeutralDensityOf(TPDF_ProcessNeutralDensities(0), CPDF_Color(std::vector<double>{0, 0, 0, 0})),
                0.0, 1e-12);
}

TEST(TPDF_DeviceColorant, DefaultIsBlack) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_DeviceColorant black(&doc);
    EXPECT_TRUE(black.GetObject().IsIndirect());
    EXPECT_EQ(black.GetObject().GetImpl(), doc.GetImpl());
    EXPECT_EQ(black.GetName(), "Black");
    EXPECT_EQ(black.GetNeutralDensity(), 1.7);
    EXPECT_EQ(black.GetType(), TPDF_ColorantType::Normal);
    EXPECT_EQ(black.GetRecipeColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_TRUE(black.GetRecipeTints().IsEqual(CPDF_Color(std::vector<double>{0, 0, 0, 1}), 0));
    // The dump ends with a space after the last tint and has no final newline, so the match is
    // sensitive to both.
    EXPECT_EQ(DumpOf(black), "Name              : Black\nNeutral Density   : 1.7\nInk Type          : Normal\n"
                             "Recipe colorspace : " +
                                 SpaceDump(CPDF_ColorSpace::DeviceCMYK()) + "\nRecipe tints      : Color: 0 0 0 1 ");
    std::string message;
    // The default object must pass the validator unaided, which means the constructor has to write
    // the required keys ND, Alternate and VORN_Recipe.
    EXPECT_TRUE(TPDF_DeviceColorant::Validate(black.GetObject(), message)) << message;
    EXPECT_TRUE(black.GetCMYK().IsEqual(CPDF_Color(std::vector<double>{0, 0, 0, 1}), 1e-12));
}

TEST(TPDF_DeviceColorant, ValuesAndTypes) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    GLOB_Doc other = TPDF_NewMemoryDoc();
    // The Lab space is deliberately parsed in a second document, so that storing it in the
    // colorant has to cross documents.
    const CPDF_ColorSpace lab(other.ParseObject(kLab, 16));
    TPDF_DeviceColorant gold("Gold", 0.4, TPDF_ColorantType::Opaque, lab, CPDF_Color(std::vector<double>{80, 10, 70}),
                             &doc);
    EXPECT_FALSE(gold.GetObject().IsIndirect());
    EXPECT_EQ(gold.GetObject().GetName("CT"), "Opaque");
    EXPECT_EQ(gold.GetObject().Get("ND").GetType(), GLOB_TypeReal);
    // The recipe space made in another document is copied in.
    EXPECT_EQ(gold.GetObject().Get("Alternate").GetImpl(), doc.GetImpl());
    EXPECT_EQ(gold.GetRecipeColorSpace().GetType(), CPDF_CST_Lab);
    // The tint 80 is a whole number but must be stored as a real, as ND is.
    EXPECT_EQ(gold.GetObject().Get("VORN_Recipe").GetAt(0).GetType(), GLOB_TypeReal);
    std::string message;
    EXPECT_TRUE(TPDF_DeviceColorant::Validate(gold.GetObject(), message)) << message;

    // Type 9 has no name, so CT becomes an empty name. The loop further down sets a known type
    // again before reading it back.
    gold.SetType(9);
    EXPECT_EQ(gold.GetObject().GetName("CT"), "");

    // Missing keys read as their defaults; an unknown type reads as Normal
    // with a warning.
    TPDF_TraceCapture trace;
    const TPDF_DeviceColorant bare(doc.ParseObject("<< >>"));
    EXPECT_EQ(bare.GetName(), "");
    EXPECT_EQ(bare.GetNeutralDensity(), 0.0);
    EXPECT_EQ(bare.GetType(), TPDF_ColorantType::Normal);
    // This check has to come before the Solid colorant is read: missing keys are silent, and only
    // an unknown CT value is expected to warn.
    EXPECT_TRUE(TPDF_TraceCapture::Lines().empty());
    // ND is written as an integer here and must still read as the real 2.0.
    const TPDF_DeviceColorant solid(doc.ParseObject("<< /CN /Gold /CT /Solid /ND 2 >>"));
    EXPECT_EQ(solid.GetType(), TPDF_ColorantType::Normal);
    EXPECT_EQ(solid.GetNeutralDensity(), 2.0);
    EXPECT_TRUE(TPDF_TraceCapture::Has(GLIB_TRACE_WARNING,
                                       "Unknown colorant type 'Solid' specified for device colorant 'Gold', using "
                                       "default colorant type 'Normal'."));
    // The type numbers 0 to 3 must survive the trip through their names in CT, since the
    // dictionary stores a name and not the number.
    for (int t = 0; t < 4; ++t) {
        gold.SetType(t);
        EXPECT_EQ(gold.GetType(), t);
    }
    // A missing ND reads as 0, but an ND of the wrong type throws instead of falling back.
    EXPECT_EQ(TPDF_Thrown([&] { TPDF_DeviceColorant(doc.ParseObject("<< /ND /x >>")).GetNeutralDensity(); }).first,
              1151007);
}

TEST(TPDF_DeviceColorant, ValidationTexts) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    // Ends right after "found: " so that the Pattern case can append the dump of the rejected
    // space.
    const std::string typesLine =
        "Key Alternate must be one of the following colorspace types: DeviceGray, DeviceRGB, DeviceCMYK, CalGray, "
        "CalRGB, Lab, or ICCBased; found: ";
    struct Case {
        std::string object;
        std::string message;
    };
    // ND accepts both ends, 0 and 10. CN and CT may be absent, while ND, Alternate and VORN_Recipe
    // are required. Messages come in the order CN, CT, ND, Alternate, recipe. A bad or missing
    // Alternate hides recipe faults, because the recipe is judged by its space: /Foo with recipe 3
    // gives one message. The space sets the array length, 4 for DeviceCMYK, and the range, so 50
    // suits the first Lab entry but 120 does not. With the right length, entries are checked one
    // by one, so -1 and (a) both get reported.
    const Case cases[] = {
        {"<< /CN /Gold /ND 10 /Alternate /DeviceCMYK /VORN_Recipe [0 0.5 1 0] >>", ""},
        {"<< /ND 0 /CT /OpaqueIgnore /Alternate /DeviceGray /VORN_Recipe [1] >>", ""},
        {"<< /ND 10.5 /Alternate /DeviceGray /VORN_Recipe [1] >>",
         "Key ND must specify a number between 0 and 10, found: 10.5"},
        {"<< /Alternate /DeviceGray /VORN_Recipe [1] >>", "The required ND key is missing"},
        {"<< /CN 1 /ND 1 /Alternate /DeviceGray /VORN_Recipe [1] >>",
         "Key CN must specify a Name, found: 1 of type Integer"},
        {"<< /CT /Solid /ND 1 /Alternate /DeviceGray /VORN_Recipe [1] >>",
         "Key CT must specify one of the following names:Normal, Transparent, Opaque, or OpaqueIgnore; found: Solid "
         "of type Name"},
        {"<< /CT (Normal) /ND 1 /Alternate /DeviceGray /VORN_Recipe [1] >>",
         "Key CT must specify one of the following names:Normal, Transparent, Opaque, or OpaqueIgnore; found: "
         "(Normal) of type String"},
        {"<< /ND 1 >>", "The required Alternate key is missing"},
        {"<< /ND 1 /Alternate /Foo /VORN_Recipe 3 >>",
         "Key Alternate must specify a valid colorspace, found: Foo of type Name"},
        {"<< /ND 1 /Alternate /Pattern /VORN_Recipe 3 >>", typesLine + SpaceDump(CPDF_ColorSpace::Pattern())},
        {"<< /ND 1 /Alternate /DeviceRGB /VORN_Recipe [0 1 1.2] >>",
         "for DeviceRGB colorspaces, VORN_Recipe[2] must be a number in the range [0 1], found: 1.2 of type Real"},
        {"<< /ND 1 /Alternate /DeviceRGB /VORN_Recipe [-1 (a) 0] >>",
         "for DeviceRGB colorspaces, VORN_Recipe[0] must be a number in the range [0 1], found: -1 of type Integer\n"
         "key value VORN_Recipe[1] must be a number, found: (a) of type String"},
        {std::string("<< /ND 1 /Alternate ") + kLab + " /VORN_Recipe [50 -20 130] >>", ""},
        {std::string("<< /ND 1 /Alternate ") + kLab + " /VORN_Recipe [120 0 0] >>",
         "for Lab colorspaces, VORN_Recipe[0] must be a number in the range [0 100], found: 120 of type Integer"},
        {"<< /ND 1 /Alternate /DeviceCMYK /VORN_Recipe [0 0 1] >>",
         "Key VORN_Recipe must specify an array[4] of positive numbers, found: [ 0 0 1 ] of type Array"},
        {"<< /ND 1 /Alternate /DeviceCMYK /VORN_Recipe 1 >>",
         "Key VORN_Recipe must specify an array[4] of positive numbers, found: 1 of type Integer"},
        {"<< /ND 1 /Alternate /DeviceCMYK >>", "The required VORN_Recipe key is missing"},
        {"<< /CN 3 /CT 4 /ND -1 >>",
         "Key CN must specify a Name, found: 3 of type Integer\n"
         "Key CT must specify one of the following names:Normal, Transparent, Opaque, or OpaqueIgnore; found: 4 of "
         "type Integer\n"
         "Key ND must specify a number between 0 and 10, found: -1\n"
         "The required Alternate key is missing"},
        {"[/Black]", "Device colorant is not a dictionary, found: [ Black ] of type Array"},
    };
    for (const Case& c : cases) {
        // Starting from stale text shows that a valid object clears the message and a faulty one
        // does not add to it.
        std::string message = "previous";
        // An empty expected message doubles as the expectation that Validate returns true.
        EXPECT_EQ(TPDF_DeviceColorant::Validate(doc.ParseObject(c.object), message), c.message.empty()) << c.object;
        EXPECT_EQ(message, c.message) << c.object;
    }
}

TEST(TPDF_DeviceColorant, CMYKOfTheRecipe) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        const char* space;
        std::vector<double> tints;
        std::vector<double> cmyk;
    };
    // CMYK passes through unchanged. Gray counts light, so 0.25 becomes black 1 - 0.25 = 0.75. RGB
    // is complemented: 1, 0.5, 0 gives 0, 0.5, 1. Black stays 0 there, and as the smallest of the
    // three is 0, this case does not show whether a shared gray part would move into black.
    const Case cases[] = {
        {"/DeviceCMYK", {0.1, 0.2, 0.3, 0.4}, {0.1, 0.2, 0.3, 0.4}},
        {"/DeviceGray", {0.25}, {0, 0, 0, 0.75}},
        {"/DeviceRGB", {1, 0.5, 0}, {0, 0.5, 1, 0}},
    };
    for (const Case& c : cases) {
        // The density and type are both 1 as filler; the conversion under test concerns the recipe
        // space and its tints.
        const TPDF_DeviceColorant spot("Spot", 1, 1, CPDF_ColorSpace(doc.ParseObject(c.space)), CPDF_Color(c.tints),
                                       &doc);
        EXPECT_TRUE(spot.GetCMYK().IsEqual(CPDF_Color(c.cmyk), 1e-6)) << c.space;
    }
}
