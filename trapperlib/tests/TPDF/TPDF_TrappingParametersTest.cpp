/*
 * Checks the settings object for trapping: the keys and defaults it writes, the fallbacks its
 * getters use, validation, the text report, comparison, and the per-colorant zone details kept
 * under "CZD". The object is a thin view of a dictionary, so tests often change the dictionary
 * directly and then read through the getters, or the reverse. A value is looked up in steps: a
 * zone entry falls back to the set, and the set falls back to a built-in default. Several tests
 * are sequences in which later checks depend on what earlier lines stored.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/TPDF_TrappingParameters.h"
#include "TPDF_TestUtil.h"

namespace {

using TP = TPDF_TrappingParameters;

std::string Report(const TP& p) {
    std::ostringstream os;
    os << p;
    return os.str();
}

// Pads the label to column 30 and appends the value and a line break. "Trap Height" has 11
// characters and so gets 19 blanks. A label longer than 30 characters would be cut by the resize;
// the longest one used, "Black Stroke Width Overprint:", has 29.
std::string Line(const std::string& label, const std::string& value) {
    std::string l = label;
    l.resize(30, ' ');
    return l + value + "\n";
}

// Colorants of several types and densities, recipes in DeviceCMYK.
TPDF_ColorantDetails Details(GLOB_Doc& doc) {
    auto colorant = [&](const char* name, double nd, int type) {
        return TPDF_DeviceColorant(name, nd, type, CPDF_ColorSpace::DeviceCMYK(), CPDF_Color(std::vector<double>{0, 0, 0, 1}),
                                   &doc);
    };
    // The values are picked around the default black density limit of 1.6: Black lies above it,
    // Cyan below and Edge exactly on it. The other three have densities that point the opposite
    // way from their type, so a test can tell whether type or density decided.
    return TPDF_ColorantDetails({colorant("Black", 1.7, TPDF_ColorantType::Normal),
                                 colorant("Cyan", 0.61, TPDF_ColorantType::Normal),
                                 colorant("Edge", 1.6, TPDF_ColorantType::Normal),
                                 colorant("Opq", 0.1, TPDF_ColorantType::Opaque),
                                 colorant("Trn", 5.0, TPDF_ColorantType::Transparent),
                                 colorant("Ign", 5.0, TPDF_ColorantType::OpaqueIgnore)},
                                {}, &doc);
}

}  // namespace

TEST(TPDF_TrappingParameters, ConstructorWritesTheDefaults) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TP p(&doc);
    const GLOB_Object d = p.GetObject();
    EXPECT_TRUE(d.IsIndirect());
    EXPECT_EQ(d.GetImpl(), doc.GetImpl());
    std::ostringstream dump;
    d.Dump(dump);
    GLOB_KeyList keys;
    d.GetKeys(keys, true);
    // "VORN_TWY", "VORN_OPBB" and "CZD" are not written by the constructor. Leaving out "VORN_TWY"
    // matters, because the trap height follows the trap width for as long as that key is absent.
    EXPECT_EQ(keys, (GLOB_KeyList{"STL", "TCS", "TW", "VORN_CDL", "VORN_TRAPSHAPING", "VORN_LINEJOIN",
                                  "VORN_LINESPLIT", "VORN_MLIMIT", "VORN_OCL", "SL", "VORN_SLTHRESH", "BCL", "BDL",
                                  "BW", "VORN_BFSOL", "VORN_OPBG", "VORN_BSWOL", "VORN_SFSRL", "VORN_SFTWR", "IIT",
                                  "IR", "ITO", "ITP", "VORN_ITI", "VORN_BITMAP", "VORN_BITMAPTIMEOUT", "VORN_CLICHO",
                                  "VORN_MITCOR", "VORN_KEEPAWAY", "VORN_KEEPAWAYDIR", "VORN_BNDRYRETRAP",
                                  "VORN_OBJRETRAP", "VORN_TEXTGROUPING", "VORN_TRAPTILINGPATTERN"}));
    // The stored types are part of the contract: the sliding limit is a real although its default
    // is the whole number 1, while the resolution is an integer.
    EXPECT_EQ(d.Get("STL").GetType(), GLOB_TypeReal);
    EXPECT_EQ(d.Get("IR").GetType(), GLOB_TypeInteger);
    EXPECT_EQ(d.Get("ITO").GetType(), GLOB_TypeBoolean);
    EXPECT_EQ(d.GetName("VORN_LINEJOIN"), "Bevel");
    EXPECT_EQ(d.GetName("VORN_TEXTGROUPING"), "W");
    EXPECT_FALSE(d.Get("TW").IsIndirect());
    // A set made without a document does not live in this one.
    EXPECT_NE(TP().GetObject().GetImpl(), doc.GetImpl());
    std::string message;
    EXPECT_TRUE(TP::Validate(d, message)) << message;
}

// An empty dictionary is a complete set: every getter gives its default.
TEST(TPDF_TrappingParameters, EmptyDictionaryDefaults) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TP p(doc.ParseObject("<< >>"));
    struct Real {
        double (TP::*get)() const;
        double expected;
    };
    // The tables hold pointers to member functions, so a new getter needs just one more row. The
    // height has no default of its own here: its 0.25 is the width's default.
    const Real reals[] = {
        {&TP::GetSlidingTrapLimit, 1.0},  {&TP::GetTrapColorScaling, 1.0},       {&TP::GetTrapWidth, 0.25},
        {&TP::GetTrapHeight, 0.25},       {&TP::GetCommonDensityLimit, 0.5},     {&TP::GetLineSplitFactor, 2.0},
        {&TP::GetMiterLimit, 5.0},        {&TP::GetOpacityColorLimit, 0.95},     {&TP::GetStepLimit, 0.25},
        {&TP::GetStepLimitAbsolute, 0.05}, {&TP::GetBlackColorLimit, 0.95},      {&TP::GetBlackDensityLimit, 1.6},
        {&TP::GetBlackWidthScaling, 1.0}, {&TP::GetBlackFontSizeOverprint, 12.0}, {&TP::GetBlackStrokeWidthOverprint, 1.0},
        {&TP::GetSmallFontSizeLimit, 6.0}, {&TP::GetSmallFontTrapScaling, 0.75}, {&TP::GetBitmapTimeout, 30.0},
    };
    // The parentheses around p.*r.get are required, since a call binds more tightly than the .*
    // operator.
    for (const Real& r : reals) EXPECT_EQ((p.*r.get)(), r.expected);
    struct Bool {
        bool (TP::*get)() const;
        bool expected;
    };
    const Bool bools[] = {
        {&TP::GetBlackFillOverprint, false}, {&TP::GetBlackBitmapOverprint, false}, {&TP::GetImageInternalTrapping, false},
        {&TP::GetImageToObjectTrapping, true}, {&TP::GetImageToImageTrapping, false}, {&TP::GetClippedChoke, false},
        {&TP::GetMiterCorners, false},       {&TP::GetKeepAway, false},               {&TP::GetBoundaryRetrap, true},
        {&TP::GetObjectRetrap, true},        {&TP::GetTrapTilingPattern, true},       {&TP::GetTrapAnnotAllowed, true},
    };
    for (const Bool& b : bools) EXPECT_EQ((p.*b.get)(), b.expected);
    struct Int {
        int (TP::*get)() const;
        int expected;
    };
    const Int ints[] = {
        {&TP::GetTrapShaping, TPDF_TrapShaping::None},
        {&TP::GetLineJoin, TPDF_LineJoin::Bevel},
        {&TP::GetImageResolution, 100},
        {&TP::GetImageTrapPlacement, TPDF_ImageTrapPlacement::Normal},
        {&TP::GetBitmapTrapping, TPDF_BitmapTrapping::IgnoreComplex},
        {&TP::GetKeepAwayDirection, TPDF_KeepAwayDirection::Center},
        {&TP::GetTextGrouping, TPDF_TextGrouping::W},
    };
    for (const Int& i : ints) EXPECT_EQ((p.*i.get)(), i.expected);
    // The list starts with a made-up entry to show that GetColorantZoneDetails clears what it is
    // given, even when the set has no "CZD".
    TP::ZoneDetailList zones{{"x", GLOB_Object()}};
    p.GetColorantZoneDetails(zones);
    EXPECT_TRUE(zones.empty());
    std::string message = "previous";
    EXPECT_TRUE(TP::Validate(p.GetObject(), message));
    EXPECT_EQ(message, "");
    // The report of the empty set is the report of the constructed one.
    EXPECT_EQ(Report(p), Report(TP(&doc)));
}

TEST(TPDF_TrappingParameters, ReadingAndWritingKeys) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    TP p(&doc);
    EXPECT_FALSE(p.GetObject().Known("VORN_TWY"));
    p.SetTrapWidth(0.5);
    // With "VORN_TWY" absent the height reads the width, 0.5. Once the height is set, the two are
    // independent.
    EXPECT_EQ(p.GetTrapHeight(), 0.5);
    p.SetTrapHeight(0.75);
    EXPECT_EQ(p.GetTrapHeight(), 0.75);
    EXPECT_EQ(p.GetTrapWidth(), 0.5);

    // A real written past the setter is still accepted for the resolution. It is cut toward zero,
    // 150.7 to 150 and -20.9 to -20, and a value too large for an int, such as 1e12, is held at
    // 2147483647 instead of overflowing.
    p.GetObject().PutReal("IR", 150.7);
    EXPECT_EQ(p.GetImageResolution(), 150);
    p.GetObject().PutReal("IR", -20.9);
    EXPECT_EQ(p.GetImageResolution(), -20);
    p.GetObject().PutReal("IR", 1e12);
    EXPECT_EQ(p.GetImageResolution(), 2147483647);
    p.SetImageResolution(300);
    EXPECT_EQ(p.GetObject().Get("IR").GetType(), GLOB_TypeInteger);

    p.SetBlackBitmapOverprint(true);
    EXPECT_TRUE(p.GetBlackBitmapOverprint());
    // Numeric getters take an integer as well as a real, but the setter below writes a real even
    // for the whole number 3.
    p.GetObject().PutInteger("BW", 2);
    EXPECT_EQ(p.GetBlackWidthScaling(), 2.0);
    p.SetBlackWidthScaling(3);
    EXPECT_EQ(p.GetObject().Get("BW").GetType(), GLOB_TypeReal);

    // Image trap placements read back as themselves.
    for (int v = 0; v < 4; ++v) {
        p.SetImageTrapPlacement(v);
        EXPECT_EQ(p.GetImageTrapPlacement(), v);
    }
    // The loop ended with value 3, so the dictionary now holds the name for that placement.
    EXPECT_EQ(p.GetObject().GetName("ITP"), "Spread");

    // A key of the wrong type makes its getter throw.
    p.GetObject().PutName("TW", "wide");
    // The helper gives back the error code and text of what was thrown. A wrong type is an error,
    // unlike an absent key, which gives the default; the same code is expected for a number, a
    // boolean and a name.
    const auto thrown = TPDF_Thrown([&] { p.GetTrapWidth(); });
    EXPECT_EQ(thrown.first, 1151007);
    p.GetObject().PutInteger("VORN_OPBG", 1);
    EXPECT_EQ(TPDF_Thrown([&] { p.GetBlackFillOverprint(); }).first, 1151007);
    p.GetObject().PutInteger("ITP", 1);
    EXPECT_EQ(TPDF_Thrown([&] { p.GetImageTrapPlacement(); }).first, 1151007);
}

TEST(TPDF_TrappingParameters, IllegalEnumerationNamesFallBackWithAWarning) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    // Names are matched with case: "bevel" is not recognized, and the getter arrives at Bevel only
    // because that is the default.
    TP p(doc.ParseObject("<< /VORN_LINEJOIN /bevel /VORN_BITMAP /Ignore /VORN_TEXTGROUPING /X >>"));
    // The capture has to exist before the getters run, as their warnings are what the list below
    // compares.
    TPDF_TraceCapture trace;
    EXPECT_EQ(p.GetLineJoin(), TPDF_LineJoin::Bevel);
    EXPECT_EQ(p.GetBitmapTrapping(), TPDF_BitmapTrapping::IgnoreComplex);
    EXPECT_EQ(p.GetTextGrouping(), TPDF_TextGrouping::W);
    // A number outside the enumeration is stored as an empty name without a warning or an
    // exception. The warning comes when the getter meets that name.
    p.SetTrapShaping(7);
    EXPECT_EQ(p.GetObject().GetName("VORN_TRAPSHAPING"), "");
    EXPECT_EQ(p.GetTrapShaping(), TPDF_TrapShaping::None);
    // Four getter calls give four warnings in the order of the calls; the setter and the direct
    // look at the dictionary add none.
    EXPECT_EQ(TPDF_TraceCapture::Lines(),
              (std::vector<std::pair<int, std::string>>{
                  {GLIB_TRACE_WARNING, "Illegal VORN_LINEJOIN key value=bevel, using default"},
                  {GLIB_TRACE_WARNING, "Illegal VORN_BITMAP key value=Ignore, using default"},
                  {GLIB_TRACE_WARNING, "Illegal VORN_TEXTGROUPING key value=X, using default"},
                  {GLIB_TRACE_WARNING, "Illegal VORN_TRAPSHAPING key value=, using default"},
              }));
    // A wrongly cased name is still a name for the validation.
    std::string message;
    EXPECT_TRUE(TP::Validate(p.GetObject(), message)) << message;
}

TEST(TPDF_TrappingParameters, ValidationLinesInOrder) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    // Numbers lie outside their range, several of them only just, and the other keys have the
    // wrong type. The values from "VORN_BITMAP" to "VORN_TEXTGROUPING" are of odd types too, but
    // the expected text has no line for them: Validate accepts these keys as they are. In "CZD",
    // the empty entry for Black is valid and the other two are not.
    const GLOB_Object bad = doc.ParseObject(
        "<< /STL 2 /TCS 2 /TW 0.0299 /VORN_TWY 15.01 /VORN_CDL 11 /VORN_TRAPSHAPING 1 /VORN_LINEJOIN (x) "
        "/VORN_LINESPLIT 101 /VORN_MLIMIT 0.5 /VORN_OCL 0 /SL 1.02 /VORN_SLTHRESH 2 /BCL 0 /BDL 11 /BW 0 "
        "/VORN_BFSOL 1001 /VORN_BSWOL 101 /VORN_OPBG 1 /VORN_OPBB /x /VORN_SFSRL -1 /VORN_SFTWR 11 /IIT 0 /IR 9 "
        "/ITO 1 /ITP 2 /VORN_ITI 0 /VORN_CLICHO 0 /VORN_MITCOR 0 /VORN_BITMAP 3 /VORN_BITMAPTIMEOUT /x "
        "/VORN_KEEPAWAY 1 /VORN_KEEPAWAYDIR 2 /VORN_BNDRYRETRAP 0 /VORN_OBJRETRAP 0 /VORN_TEXTGROUPING 1 "
        "/CZD << /Cyan << /SL 2 >> /Black << >> /Gold 3 >> >>");
    std::string message;
    EXPECT_FALSE(TP::Validate(bad, message));
    // The lines are joined by line breaks with none at the end. Those for the set's own keys come
    // first and those for the zone details last, each with the colorant's name in front of the
    // zone's own message.
    EXPECT_EQ(message,
              "Key STL must specify a number between 0 and 1, found: 2\n"
              "Key TCS must specify a number between 0 and 1, found: 2\n"
              "Key TW must specify a number between 0.03 and 15, found: 0.0299\n"
              "Key VORN_TWY must specify a number between 0.03 and 15, found: 15.01\n"
              "Key VORN_CDL must specify a number between 0 and 10, found: 11\n"
              "Key VORN_TRAPSHAPING must specify a Name, found: 1 of type Integer\n"
              "Key VORN_LINEJOIN must specify a Name, found: (x) of type String\n"
              "Key VORN_LINESPLIT must specify a number between 0 and 100, found: 101\n"
              "Key VORN_MLIMIT must specify a number between 1 and 100, found: 0.5\n"
              "Key VORN_OCL must specify a number between 0.01 and 1, found: 0\n"
              "Key SL must specify a number between 0 and 1.01, found: 1.02\n"
              "Key VORN_SLTHRESH must specify a number between 0 and 1.01, found: 2\n"
              "Key BCL must specify a number between 0.01 and 1, found: 0\n"
              "Key BDL must specify a number between 0 and 10, found: 11\n"
              "Key BW must specify a number between 0.01 and 10, found: 0\n"
              "Key VORN_BFSOL must specify a number between 0 and 1000, found: 1001\n"
              "Key VORN_BSWOL must specify a number between 0 and 100, found: 101\n"
              "Key VORN_OPBG must specify a boolean, found: 1 of type Integer\n"
              "Key VORN_OPBB must specify a boolean, found: x of type Name\n"
              "Key VORN_SFSRL must specify a number between 0 and 1000, found: -1\n"
              "Key VORN_SFTWR must specify a number between 0 and 10, found: 11\n"
              "Key IIT must specify a boolean, found: 0 of type Integer\n"
              "Key IR must specify a number between 10 and 1000, found: 9\n"
              "Key ITO must specify a boolean, found: 1 of type Integer\n"
              "Key ITP must specify a Name, found: 2 of type Integer\n"
              "Key VORN_ITI must specify a boolean, found: 0 of type Integer\n"
              "Key VORN_CLICHO must specify a boolean, found: 0 of type Integer\n"
              "Key VORN_MITCOR must specify a boolean, found: 0 of type Integer\n"
              "Colorant zone detail 'Cyan' is invalid: Key SL must specify a number between 0 and 1.01, found: 2\n"
              "Colorant zone detail 'Gold' is invalid: Colorant Zone Detail is not a dictionary, found: 3 of type "
              "Integer");

    struct Case {
        const char* object;
        const char* message;
    };
    // Limits belong to the allowed range: 0.03 and 15 pass for the widths, while 0.0299 and 15.01
    // fail. The upper ends differ by key, so 1.01 is valid for "SL" but not for "TCS".
    const Case cases[] = {
        {"<< /TW 0.03 /VORN_TWY 15 /IR 10 /SL 1.01 >>", ""},
        {"<< /IR 1000 /TCS 1 >>", ""},
        {"<< /IR 1001 >>", "Key IR must specify a number between 10 and 1000, found: 1001"},
        {"<< /TCS 1.01 >>", "Key TCS must specify a number between 0 and 1, found: 1.01"},
        {"<< /TW 15.01 >>", "Key TW must specify a number between 0.03 and 15, found: 15.01"},
        {"<< /CZD [1] >>", "Key CZD must specify a dictionary, found: [ 1 ] of type Array"},
        {"<< /CZD << /Cyan << /VORN_BINK 1 >> >> >>",
         "Colorant zone detail 'Cyan' is invalid: Key VORN_BINK must specify a boolean, found: 1 of type Integer"},
        {"[ ]", "Trapping parameters object is not a dictionary, found: [ ] of type Array"},
        {"(TRAPPARAMS)", "Trapping parameters object is not a dictionary, found: (TRAPPARAMS) of type String"},
    };
    for (const Case& c : cases) {
        std::string m = "previous";
        // An empty expected message stands for a valid object, so the return value and the text
        // are checked from a single column.
        EXPECT_EQ(TP::Validate(doc.ParseObject(c.object), m), *c.message == '\0') << c.object;
        EXPECT_EQ(m, c.message) << c.object;
    }
}

TEST(TPDF_TrappingParameters, Report) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    // The order of these calls is the order of the report. Whole numbers appear without decimals,
    // as in "1" and "12 points". The default text has no line for image-to-object trapping, text
    // grouping, the tiling pattern or black bitmap overprint.
    const std::string defaults =
        Line("Sliding Trap Limit:", "1") + Line("Default Trap Color Scaling:", "1") +
        Line("Trap Width:", "0.25 points") + Line("Trap Height", "0.25 points") + Line("Common Density Limit:", "0.5") +
        Line("Trap Shaping:", "None") + Line("Line Join Style:", "Bevel") + Line("Line Split Factor:", "2") +
        Line("Miter Limit:", "5") + Line("Opacity Color Limit:", "0.95") + Line("Default Step Limit:", "0.25") +
        Line("Step Limit Absolute:", "0.05") + Line("Black Color Limit:", "0.95") +
        Line("Black Density Limit:", "1.6") + Line("Black Width Scaling:", "1") +
        Line("Black Font Size Overprint:", "12 points") + Line("Black Fill Overprint:", "false") +
        Line("Black Stroke Width Overprint:", "1 points") + Line("Small Font Size Limit:", "6 points") +
        Line("Small Font Trap Scaling:", "0.75") + Line("Image Internal Trapping:", "false") +
        Line("Image Resolution:", "100 dpi") + Line("Image Trap Placement:", "Normal") +
        Line("Image to Image Trapping:", "false") + Line("Bitmap Trapping:", "IgnoreComplex") +
        Line("Complex Bitmap Timeout:", "30 s") + Line("3-Color Clipped Choke:", "false") +
        Line("3-Color Miter Corners:", "false") + Line("Keep-Away Mode:", "false") +
        Line("Keep-Away Direction:", "Center") + Line("Delete Existing Traps:", "true") +
        Line("Retrap Common Boundaries:", "true");
    TP p(&doc);
    EXPECT_EQ(Report(p), defaults);
    // Ties the helper to literal text, so that an error in its padding cannot hide in both sides
    // of a comparison: 19 characters of label, 11 blanks and the value make 31.
    EXPECT_EQ(defaults.substr(0, 31), "Sliding Trap Limit:           1");

    p.SetStepLimit(0.3);
    p.SetImageTrapPlacement(TPDF_ImageTrapPlacement::Choke);
    // The two zeros passed to the zone detail do not reach the report. Gold has no "SL" and Cyan
    // has no keys at all, and both are printed with the set's step limit, 0.3, as 30%.
    p.SetColorantZoneDetail("Gold", TPDF_ColorantZoneDetail(doc.ParseObject("<< /TCS 0.5 /VORN_BINK false >>"), 0, 0));
    p.SetColorantZoneDetail("Cyan", TPDF_ColorantZoneDetail(doc.ParseObject("<< >>"), 0, 0));
    const std::string text = Report(p);
    EXPECT_NE(text.find(Line("Image Trap Placement:", "Choke")), std::string::npos);
    EXPECT_NE(text.find(Line("Default Step Limit:", "0.3")), std::string::npos);
    // Cyan is listed before Gold although it was stored later. The line about black is printed
    // only for Gold, whose entry carries an explicit flag, even though that flag is false.
    const std::string tail =
        "Colorant Zone Details[Cyan]\nStep Limit         : 30%\nTrap Color Scaling : 100%\n"
        "Colorant Zone Details[Gold]\nStep Limit         : 30%\nTrap Color Scaling : 50%\nTreat As Black     : false\n";
    // This has to stop the test on failure: with a text shorter than the tail, the unsigned
    // subtraction below would wrap around and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(TPDF_TrappingParameters, Equality) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        const char* what;
        // Some of the lambdas capture the document, which a plain function pointer could not hold;
        // std::function takes both kinds.
        std::function<void(TP&)> change;
        bool equal;
    };
    // The rows after "nothing" up to black bitmap overprint change settings that the comparison
    // ignores. Widths have a small tolerance: a difference of 0.000005 is equal, 0.0001 is not.
    // Effective values are compared rather than keys, so an explicit height of 0.25 equals an
    // absent one, and an empty zone entry equals no entry.
    const Case cases[] = {
        {"nothing", [](TP&) {}, true},
        {"text grouping", [](TP& p) { p.SetTextGrouping(0); }, true},
        {"tiling", [](TP& p) { p.SetTrapTilingPattern(false); }, true},
        {"annotation", [](TP& p) { p.SetTrapAnnotAllowed(false); }, true},
        {"black bitmap overprint", [](TP& p) { p.SetBlackBitmapOverprint(true); }, true},
        {"TW within", [](TP& p) { p.SetTrapWidth(0.250005); }, true},
        {"TW beyond", [](TP& p) { p.SetTrapWidth(0.2501); }, false},
        {"explicit TWY equal to TW", [](TP& p) { p.SetTrapHeight(0.25); }, true},
        {"TWY", [](TP& p) { p.SetTrapHeight(0.5); }, false},
        {"IR", [](TP& p) { p.SetImageResolution(101); }, false},
        {"ITO", [](TP& p) { p.SetImageToObjectTrapping(false); }, false},
        {"ITP", [](TP& p) { p.SetImageTrapPlacement(3); }, false},
        {"keep-away", [](TP& p) { p.SetKeepAway(true); }, false},
        {"object retrap", [](TP& p) { p.SetObjectRetrap(false); }, false},
        {"bitmap timeout", [](TP& p) { p.SetBitmapTimeout(31); }, false},
        {"zone equal to the set",
         [&](TP& p) { p.SetColorantZoneDetail("Cyan", TPDF_ColorantZoneDetail(doc.ParseObject("<< >>"), 0, 0)); },
         true},
        {"zone step limit",
         [&](TP& p) {
             // The other set has no entry for Cyan, so the zone's 0.3 is weighed against that
             // set's general step limit of 0.25.
             p.SetColorantZoneDetail("Cyan", TPDF_ColorantZoneDetail(doc.ParseObject("<< /SL 0.3 >>"), 0, 0));
         },
         false},
        {"zone black flag",
         [&](TP& p) {
             p.SetColorantZoneDetail("Cyan", TPDF_ColorantZoneDetail(doc.ParseObject("<< /VORN_BINK true >>"), 0, 0));
         },
         false},
    };
    for (const Case& c : cases) {
        // Both sets are new for each row, so one change cannot carry over to the next, and
        // comparing both ways shows that the result is symmetric.
        TP a(&doc), b(&doc);
        c.change(b);
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.what;
        EXPECT_EQ(b.IsEqual(a), c.equal) << c.what;
    }
}

TEST(TPDF_TrappingParameters, ZoneDetails) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    GLOB_Doc other = TPDF_NewMemoryDoc();
    TP p(&doc);
    p.SetStepLimit(0.3);
    // No entry: a new zone detail with the set's values.
    TPDF_ColorantZoneDetail fresh = p.GetColorantZoneDetail("Cyan");
    EXPECT_EQ(fresh.GetStepLimit(), 0.3);
    EXPECT_EQ(fresh.GetTrapColorScaling(), 1.0);
    EXPECT_NE(fresh.GetObject().GetImpl(), doc.GetImpl());
    // The new detail is not attached to the set, so this change stays with it and creates no
    // "CZD".
    fresh.SetStepLimit(0.9);
    EXPECT_FALSE(p.GetObject().Known("CZD"));

    // Stored from another document: copied in; the stored entry is a live view.
    const TPDF_ColorantZoneDetail outside(other.ParseObject("<< /TCS 0.5 >>"), 0, 0);
    p.SetColorantZoneDetail("Cyan", outside);
    const GLOB_Object czd = p.GetObject().Get("CZD");
    EXPECT_TRUE(czd.IsIndirect());
    EXPECT_EQ(czd.Get("Cyan").GetImpl(), doc.GetImpl());
    TPDF_ColorantZoneDetail live = p.GetColorantZoneDetail("Cyan");
    // The entry has only "TCS", so the step limit comes from the set while the scaling is its own.
    EXPECT_EQ(live.GetStepLimit(), 0.3);
    EXPECT_EQ(live.GetTrapColorScaling(), 0.5);
    live.SetStepLimit(0.4);
    EXPECT_EQ(p.GetColorantZoneDetail("Cyan").GetStepLimit(), 0.4);
    // Writing 0.4 through the live view reached the stored copy and not the detail it was copied
    // from.
    EXPECT_FALSE(outside.GetObject().Known("SL"));
    p.SetColorantZoneDetail("Black", TPDF_ColorantZoneDetail(0.1, 0.2, &doc));
    TP::ZoneDetailList list;
    p.GetColorantZoneDetails(list);
    // Stops the test if the size is wrong, because the next lines index the list. Black was stored
    // after Cyan yet comes first, so the list does not follow the order of storing.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].first, "Black");
    EXPECT_EQ(list[1].first, "Cyan");
    // "CZD" that is not a dictionary is replaced.
    p.GetObject().PutInteger("CZD", 4);
    // Reading a "CZD" of the wrong type yields an empty list instead of an exception; the next
    // store then puts a dictionary in its place.
    p.GetColorantZoneDetails(list);
    EXPECT_TRUE(list.empty());
    p.SetColorantZoneDetail("Gold", TPDF_ColorantZoneDetail(0.1, 0.2, &doc));
    p.GetColorantZoneDetails(list);
    ASSERT_EQ(list.size(), 1u);
}

TEST(TPDF_TrappingParameters, TreatAsBlack) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_ColorantDetails details = Details(doc);
    TP p(&doc);
    struct Case {
        const char* name;
        bool black;
    };
    // For Normal colorants the density decides, and reaching the limit of 1.6 is enough, as Edge
    // shows. For the others the type decides: Opq counts as black at 0.1, while Trn and Ign do not
    // at 5.0.
    const Case automatic[] = {{"Black", true}, {"Cyan", false}, {"Edge", true},
                              {"Opq", true},   {"Trn", false},  {"Ign", false}};
    for (const Case& c : automatic) EXPECT_EQ(p.IsTreatedAsBlack(c.name, details), c.black) << c.name;
    // Asking about a colorant the details do not contain is an error rather than a plain "no", and
    // setting the flag for it fails with the same code.
    const auto undefined = TPDF_Thrown([&] { p.IsTreatedAsBlack("Gold", details); });
    EXPECT_EQ(undefined.first, 1200016);
    EXPECT_EQ(undefined.second, "Colorant Gold is undefined.");
    EXPECT_EQ(TPDF_Thrown([&] { p.SetTreatedAsBlack("Gold", details, true); }).first, 1200016);

    // The automatic answer adds no entry.
    p.SetTreatedAsBlack("Edge", details, true);
    p.SetTreatedAsBlack("Trn", details, true);
    // The request for Edge agrees with its density. Those for Trn and Opq go against their types
    // and have no effect, so none of the three leaves anything in "CZD".
    p.SetTreatedAsBlack("Opq", details, false);
    EXPECT_FALSE(p.GetObject().Known("CZD"));
    EXPECT_FALSE(p.IsTreatedAsBlack("Trn", details));
    EXPECT_TRUE(p.IsTreatedAsBlack("Opq", details));

    // A choice that differs is recorded with the set's values.
    p.SetStepLimit(0.3);
    p.SetTreatedAsBlack("Cyan", details, true);
    const GLOB_Object cyan = p.GetObject().Get("CZD").Get("Cyan");
    EXPECT_TRUE(cyan.GetBoolean("VORN_BINK"));
    EXPECT_EQ(cyan.GetReal("SL"), 0.3);
    EXPECT_EQ(cyan.GetReal("TCS"), 1.0);
    EXPECT_TRUE(p.IsTreatedAsBlack("Cyan", details));
    // Back to the automatic answer: the explicit choice goes, the entry stays.
    p.SetTreatedAsBlack("Cyan", details, false);
    EXPECT_FALSE(p.GetObject().Get("CZD").Get("Cyan").Known("VORN_BINK"));
    EXPECT_FALSE(p.IsTreatedAsBlack("Cyan", details));

    // Types other than Normal keep their answer; an explicit flag is removed.
    p.SetColorantZoneDetail("Opq", TPDF_ColorantZoneDetail(doc.ParseObject("<< /VORN_BINK false >>"), 0, 0));
    EXPECT_TRUE(p.IsTreatedAsBlack("Opq", details));
    p.SetColorantZoneDetail("Trn", TPDF_ColorantZoneDetail(doc.ParseObject("<< /VORN_BINK true >>"), 0, 0));
    EXPECT_FALSE(p.IsTreatedAsBlack("Trn", details));
    p.SetTreatedAsBlack("Opq", details, false);
    EXPECT_FALSE(p.GetObject().Get("CZD").Get("Opq").Known("VORN_BINK"));
    // "BDL" decides for Normal colorants.
    p.SetBlackDensityLimit(0.5);
    // With the limit at 0.5, Cyan's 0.61 now reaches it. The entry left over from before carries
    // no flag and so does not stand in the way.
    EXPECT_TRUE(p.IsTreatedAsBlack("Cyan", details));
}

TEST(TPDF_TrappingParameters, UnifyZoneValues) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        const char* czd;
        bool stepResult;
        double stepLimit;
        bool scalingResult;
        double scaling;
    };
    // An entry without the key counts with the set's own value. Thus 0.25 beside an empty entry
    // agrees with the default of 0.25, while 0.4 beside one does not. On agreement the common
    // value moves into the set, as 0.2 does in the first row; otherwise the set keeps its value
    // and the result is false. Having no entries also gives false.
    const Case cases[] = {
        {"<< /A << /SL 0.2 /TCS 0.5 >> /B << /SL 0.2 /TCS 0.5 >> >>", true, 0.2, true, 0.5},
        {"<< /A << /SL 0.2 >> /B << /SL 0.3 >> >>", false, 0.25, true, 1.0},
        {"<< /A << /SL 0.25 >> /B << >> >>", true, 0.25, true, 1.0},
        {"<< /A << /SL 0.4 >> /B << >> >>", false, 0.25, true, 1.0},
        {"<< >>", false, 0.25, false, 1.0},
    };
    for (const Case& c : cases) {
        TP p(&doc);
        // Each row installs its zone entries directly and uses a new set. The two calls are judged
        // separately: in the second row the step limits clash, yet the scalings agree at the
        // default of 1.
        p.GetObject().PutKey("CZD", doc.ParseObject(c.czd));
        EXPECT_EQ(p.UnifyStepLimit(), c.stepResult) << c.czd;
        EXPECT_EQ(p.GetStepLimit(), c.stepLimit) << c.czd;
        EXPECT_EQ(p.UnifyTrapColorScaling(), c.scalingResult) << c.czd;
        EXPECT_EQ(p.GetTrapColorScaling(), c.scaling) << c.czd;
    }
    TP none(&doc);
    // A set without any "CZD" gives the same answer as one with an empty "CZD".
    EXPECT_FALSE(none.UnifyStepLimit());
}
