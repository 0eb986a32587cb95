// Colour conversion: colours of every colour space to DeviceCMYK and to
// DeviceRGB, the device formulas, transfer functions and neutral density.
#include <gtest/gtest.h>

#include <cmath>

#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_GraphicsState.h"
#include "CPDF/CPDF_PatternColorSpace.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "CPDF_ColorUtilsTestUtil.h"

namespace CU = CPDF_ColorUtils;

namespace {

// Adds to the shared colour helpers the function arguments that a conversion through DeviceRGB
// needs. The identity is used wherever a test is not about black generation or undercolour
// removal.
class CPDF_ColorConversionTest : public CPDF_ColorUtilsTest {
protected:
    CPDF_Function Fn(const std::string& text) { return CPDF_Function(P(text)); }
    // The graphics state's default black generation and undercolour removal.
    CPDF_Function identity = CPDF_Function(CPDF_GraphicsState::IdentityFunction());
};

// One colour per colour-space family, with its DeviceCMYK and DeviceRGB
// equivalents (black generation and undercolour removal the identity).
TEST_F(CPDF_ColorConversionTest, EveryFamilyToCMYKAndRGB) {
    // This comes to about 0.715, so the CalGray middle row expects that value in each RGB
    // component and about 0.285 as black.
    const double enc05 = 1.055 * std::pow(0.5, 1 / 2.2) - 0.055;  // the gamma encoding of 0.5
    // The array is the colour at full tint. A tint of 0.5 halves it to 0 0.4 0.3 0.05, and adding
    // black to each ink and subtracting from 1 gives the RGB 0.95 0.55 0.65.
    CPDF_ColorSpace spot = Separation("Spot", "/DeviceCMYK", "[0 0.8 0.6 0.1]");
    struct Case {
        const char* what;
        CPDF_ColorSpace space;
        // Both expected results start from the same colour. For RGB 0.2 0.5 0.8 the complements
        // are 0.8 0.5 0.2; their minimum 0.2 becomes black and is taken off each, which leaves 0.6
        // 0.3 0 0.2. In the other direction ink plus black stops at 1, so cyan 0.9 with black 0.3
        // gives red 0, not -0.2.
        std::vector<double> color, cmyk, rgb;
        // Plain arithmetic is held to 1e-9, while the white and middle rows of CalGray and Lab get
        // 1e-4 or 1e-3. A tolerance of 0 marks the spaces whose colours must come back exactly as
        // they went in.
        double tolerance;
    } cases[] = {
        {"DeviceGray", CPDF_ColorSpace::DeviceGray(), {0.25}, {0, 0, 0, 0.75}, {0.25, 0.25, 0.25}, 1e-9},
        {"DeviceRGB white", CPDF_ColorSpace::DeviceRGB(), {1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1}, 1e-9},
        {"DeviceRGB black", CPDF_ColorSpace::DeviceRGB(), {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0}, 1e-9},
        {"DeviceRGB", CPDF_ColorSpace::DeviceRGB(), {0.2, 0.5, 0.8}, {0.6, 0.3, 0, 0.2}, {0.2, 0.5, 0.8}, 1e-9},
        {"DeviceCMYK", CPDF_ColorSpace::DeviceCMYK(), {0.5, 0, 0, 0.7}, {0.5, 0, 0, 0.7}, {0, 0.3, 0.3}, 1e-9},
        {"DeviceCMYK over full", CPDF_ColorSpace::DeviceCMYK(), {0.9, 0.2, 0.1, 0.3}, {0.9, 0.2, 0.1, 0.3},
         {0, 0.5, 0.6}, 1e-9},
        {"Separation spot", spot, {0.5}, {0, 0.4, 0.3, 0.05}, {0.95, 0.55, 0.65}, 1e-9},
        {"Separation over RGB", Separation("Red", "/DeviceRGB", "[1 0 0]"), {1}, {0, 1, 1, 0}, {1, 0, 0}, 1e-9},
        {"Separation over Gray", Separation("Grey", "/DeviceGray", "[0.6]"), {0.5}, {0, 0, 0, 0.7},
         {0.3, 0.3, 0.3}, 1e-9},
        {"Separation All", Separation("All", "/DeviceCMYK", "[1 1 1 1]"), {0.3}, {0.3, 0.3, 0.3, 0.3},
         {0.4, 0.4, 0.4}, 1e-9},
        {"Separation None", Separation("None", "/DeviceCMYK", "[0 0 0 0]"), {1}, {0, 0, 0, 0}, {1, 1, 1}, 1e-9},
        {"DeviceN Cyan and spot", CyanAndSpot(), {0.2, 0.5}, {0.2, 0.45, 0.25, 0}, {0.8, 0.55, 0.75}, 1e-6},
        {"DeviceN over RGB", DeviceN("/Red /Blue", "/DeviceRGB", "{ 0 exch }", "[0 1 0 1]", "[0 1 0 1 0 1]"),
         {0.4, 0.9}, {0.5, 0.9, 0, 0.1}, {0.4, 0, 0.9}, 1e-6},
        {"Indexed RGB, index 1.9 is entry 1", Indexed("/DeviceRGB", "FF0000 00FF00 0000FF", 2), {1.9},
         {1, 0, 1, 0}, {0, 1, 0}, 1e-9},
        {"Indexed past hival", Indexed("/DeviceRGB", "FF0000 00FF00 0000FF", 2), {7}, {1, 1, 0, 0}, {0, 0, 1}, 1e-9},
        {"Indexed Separation", Indexed(spot, "00 80 FF", 2), {2}, {0, 0.8, 0.6, 0.1}, {0.9, 0.1, 0.3}, 1e-9},
        {"ICCBased with Gray alternate", ICCBased("<< /N 1 /Alternate /DeviceGray >>"), {0.25}, {0, 0, 0, 0.75},
         {0.25, 0.25, 0.25}, 1e-9},
        {"ICCBased of three", ICCBased("<< /N 3 >>"), {0.2, 0.5, 0.8}, {0.6, 0.3, 0, 0.2}, {0.2, 0.5, 0.8}, 1e-9},
        {"ICCBased of four", ICCBased("<< /N 4 >>"), {0.5, 0, 0, 0.7}, {0.5, 0, 0, 0.7}, {0, 0.3, 0.3}, 1e-9},
        {"ICCBased with a Separation alternate",
         ICCBased("<< /N 1 /Alternate [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                  "/C1 [0 0.8 0.6 0.1] /N 1 >> ] >>"),
         {0.5}, {0, 0.4, 0.3, 0.05}, {0.95, 0.55, 0.65}, 1e-9},
        {"CalGray white", Space("[/CalGray << /WhitePoint [0.9505 1 1.089] >>]"), {1}, {0, 0, 0, 0}, {1, 1, 1}, 1e-4},
        {"CalGray middle", Space("[/CalGray << /WhitePoint [0.9505 1 1.089] >>]"), {0.5},
         {0, 0, 0, 1 - enc05}, {enc05, enc05, enc05}, 1e-3},
        {"CalRGB black", Space("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"), {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0},
         1e-9},
        {"Lab white", Space("[/Lab << /WhitePoint [0.9505 1 1.089] >>]"), {100, 0, 0}, {0, 0, 0, 0}, {1, 1, 1}, 1e-3},
        {"Lab black", Space("[/Lab << /WhitePoint [0.9505 1 1.089] >>]"), {0, 0, 0}, {0, 0, 0, 1}, {0, 0, 0}, 1e-9},
        // Spaces the conversions leave alone.
        {"Pattern", CPDF_ColorSpace::Pattern(), {0.3}, {0.3}, {0.3}, 0},
        {"null space", CPDF_ColorSpace(), {0.3, 0.4}, {0.3, 0.4}, {0.3, 0.4}, 0},
    };
    for (const Case& c : cases) {
        // Adds the row's name to a failure message, since both checks below run from the same
        // lines for every row.
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ColourNear(CU::ConvertToAlternate(Colour(c.color), c.space, identity, identity), c.cmyk,
                               c.tolerance));
        // ConvertToRGB takes no black generation or undercolour removal, as those matter only on
        // the way to CMYK.
        EXPECT_TRUE(ColourNear(CU::ConvertToRGB(Colour(c.color), c.space), c.rgb, c.tolerance));
    }
}

TEST_F(CPDF_ColorConversionTest, BlackGenerationAndUndercolourRemoval) {
    // A type 2 function gives C0 + x^N * (C1 - C0). For the black amount 0.2, half gives 0.1 and
    // square gives 0.04, different enough to show if the two were swapped.
    CPDF_Function half = Fn("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0.5] /N 1 >>");
    CPDF_Function square = Fn("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>");
    // Equal C0 and C1 make the result 0.5 for any input, even where the colour has no black. For
    // RGB 1 0 0 the inks 0 1 1 become -0.5 0.5 0.5, and the first is raised to 0.
    CPDF_Function constantHalf = Fn("<< /FunctionType 2 /Domain [0 1] /C0 [0.5] /C1 [0.5] /N 1 >>");
    // There is no Range entry to limit the 1.5, so the conversion itself has to bring it down to
    // 1.
    CPDF_Function above = Fn("<< /FunctionType 2 /Domain [0 1] /C0 [1.5] /C1 [1.5] /N 1 >>");
    struct Case {
        std::vector<double> rgb;
        // The order matches the arguments of RGBToCMYK: undercolour removal first, black
        // generation second. In the first row the inks 0.8 0.5 0.2 each lose half(0.2) = 0.1, and
        // black is square(0.2) = 0.04.
        CPDF_Function ucr, bg;
        std::vector<double> cmyk;
    } cases[] = {
        {{0.2, 0.5, 0.8}, half, square, {0.7, 0.4, 0.1, 0.04}},
        // Removal beyond a component leaves 0, never less.
        {{1, 0, 0}, constantHalf, identity, {0, 0.5, 0.5, 0}},
        // Generation beyond 1 gives full black.
        {{0.5, 0.5, 0.5}, identity, above, {0, 0, 0, 1}},
        // An absent function counts as the identity.
        {{0.2, 0.5, 0.8}, CPDF_Function(), CPDF_Function(), {0.6, 0.3, 0, 0.2}},
    };
    for (const Case& c : cases) EXPECT_TRUE(ColourNear(CU::RGBToCMYK(Colour(c.rgb), c.ucr, c.bg), c.cmyk, 1e-9));
    // Colours that become DeviceRGB on the way take the functions too.
    CPDF_ColorSpace red = Separation("Red", "/DeviceRGB", "[0.8 0.3 0.3]");
    // At full tint the alternate colour is RGB 0.8 0.3 0.3, with complements 0.2 0.7 0.7 and black
    // 0.2. Removing 0.1 leaves 0.1 0.6 0.6, and the square makes black 0.04.
    EXPECT_TRUE(ColourNear(CU::ConvertToAlternate(Colour({1}), red, half, square), {0.1, 0.6, 0.6, 0.04}, 1e-9));
}

TEST_F(CPDF_ColorConversionTest, ColoursWithTooFewComponentsAreNotReadPastTheirEnd) {
    // CPDF_Color(0) has no components at all. The missing gray counts as 0, which is full black.
    EXPECT_TRUE(ColourNear(CU::ConvertToAlternate(CPDF_Color(0), CPDF_ColorSpace::DeviceGray(), identity, identity),
                           {0, 0, 0, 1}));
    // The absent yellow and black count as 0, so blue becomes 1 and the other two components are
    // just 1 - 0.5 and 1 - 0.25.
    EXPECT_TRUE(ColourNear(CU::CMYKToRGB(Colour({0.5, 0.25})), {0.5, 0.75, 1}));
    EXPECT_TRUE(ColourNear(CU::ConvertToRGB(CPDF_Color(0), Indexed("/DeviceRGB", "FF0000 00FF00", 1)), {1, 0, 0}));
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the cast. It
    // selects entry 0, as a missing index does.
    EXPECT_TRUE(ColourNear(CU::ConvertToRGB(Colour({NAN}), Indexed("/DeviceRGB", "FF0000 00FF00", 1)), {1, 0, 0}));
    // A negative index takes the first entry, as viewers draw it.
    EXPECT_TRUE(ColourNear(CU::ConvertToRGB(Colour({-1e30}), Indexed("/DeviceRGB", "FF0000 00FF00", 1)), {1, 0, 0}));
    // 1e30 does not fit an int either. It must be limited to the highest index, here 1, while it
    // is still a double.
    EXPECT_TRUE(ColourNear(CU::ConvertToRGB(Colour({1e30}), Indexed("/DeviceRGB", "FF0000 00FF00", 1)), {0, 1, 0}));
    // The second density has no tint and so adds nothing. EXPECT_EQ asks for exactly the same
    // number as with one ink, not merely a close one.
    EXPECT_EQ(CU::NeutralDensity(Colour({1.0, 1.0}), Colour({1.0})), CU::NeutralDensity(Colour({1.0}), Colour({1.0})));
}

TEST_F(CPDF_ColorConversionTest, ICCBasedSpacesWithoutADeviceAlternateAreErrors) {
    CPDF_ColorSpace nested = ICCBased("<< /N 1 /Alternate [/ICCBased null] >>");
    // A stream cannot be written inside a direct array in PDF text, so the inner profile goes in
    // afterwards, in place of the null. Without this step the alternate would not be a complete
    // ICCBased space.
    nested.GetObject().GetAt(1).GetStreamDict().Get("Alternate").PutAt(1, Stream("", "<< /N 1 >>"));
    // Both directions have to resolve the alternate, so both must meet the same error with the
    // same code, text and parameter.
    for (bool toRGB : {false, true}) {
        try {
            if (toRGB)
                CU::ConvertToRGB(Colour({0.5}), nested);
            else
                CU::ConvertToAlternate(Colour({0.5}), nested, identity, identity);
            // Reached only if the conversion returned normally; otherwise a missing exception
            // would let the test pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const CPDF_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1128003);
            EXPECT_EQ(e.GetDeveloperMessageNarrow(),
                      "An ICCBased colorspace cannot specify another ICCBased colorspace as an alternate colorspace");
            ASSERT_EQ(e.GetParameters().size(), 1u);
            EXPECT_EQ(e.GetParameters()[0], L"ICCBased");
        }
    }
    // A component count without a device space is an error of the space, not a fatal one.
    std::string message;
    // Without an Alternate the device space follows from N, and 1, 3 and 4 have one while 2 does
    // not.
    EXPECT_EQ(ThrownCode([&] { CU::ConvertToRGB(Colour({0.5, 0.5}), ICCBased("<< /N 2 >>")); }, &message), 1128003);
    EXPECT_EQ(message, "Invalid ICCBased colorspace dimension: 2");
}

TEST_F(CPDF_ColorConversionTest, DeviceFormulas) {
    EXPECT_TRUE(ColourNear(CU::GrayToCMYK(Colour({0.2})), {0, 0, 0, 0.8}));
    EXPECT_TRUE(ColourNear(CU::GrayToRGB(Colour({0.2})), {0.2, 0.2, 0.2}));
    EXPECT_TRUE(ColourNear(CU::CMYKToRGB(Colour({0.5, 0, 0, 0.7})), {0, 0.3, 0.3}));
    // Each unit vector picks out one column of the XYZ matrix, so these three lines pin all nine
    // coefficients. For the white point 0.9505 1 1.089 the red row adds up to about 1.00002, so
    // white comes out near 1 and not exactly 1.
    EXPECT_TRUE(ColourNear(CU::XYZToLinearRGB(Colour({1, 0, 0})), {3.240479, -0.969256, 0.055648}));
    EXPECT_TRUE(ColourNear(CU::XYZToLinearRGB(Colour({0, 1, 0})), {-1.53715, 1.875992, -0.204043}));
    EXPECT_TRUE(ColourNear(CU::XYZToLinearRGB(Colour({0, 0, 1})), {-0.498535, 0.041556, 1.057311}));
    // Small values take the straight line and larger ones the power curve. At 0.00304 the line
    // gives about 0.0393 and the curve about 0.0207, so the side on which the threshold falls is
    // clearly visible.
    struct Gamma {
        double in, out;
    } gammas[] = {
        {0.00304, 12.92321 * 0.00304},  // the threshold itself is linear
        {0.001, 0.01292321},
        {0.5, 1.055 * std::pow(0.5, 0.45454545454545453) - 0.055},
        {-0.5, 0},
        {2, 1},
        {1, 1},
        {0, 0},
        {NAN, 0},
    };
    // Results stay within 0 to 1, and NaN has to end as 0. Comparisons with NaN are false, so a
    // clamp built from plain comparisons could let it through.
    for (const Gamma& g : gammas) EXPECT_NEAR(CU::EncodeGamma(g.in), g.out, 1e-12) << g.in;
    // Each component is encoded separately: the first takes the straight line, the second is
    // limited to 1 and the third to 0.
    EXPECT_TRUE(ColourNear(CU::EncodeRGB(Colour({0.001, 2, -1})), {0.01292321, 1, 0}, 1e-12));
}

TEST_F(CPDF_ColorConversionTest, NeutralDensity) {
    // An ink lets through 1 - tint * (1 - 10^(-0.6 * density)), and the result is -1.7 times the
    // logarithm of that. Density 1.2 at tint 0.5 gives about 0.383; density 1 at full tint reduces
    // to 1.7 * 0.6 = 1.02.
    const double d = -1.7 * std::log10(1 - 0.5 * (1 - std::pow(10, -0.6 * 1.2)));
    struct Case {
        std::vector<double> densities, tints;
        double expected;
    } cases[] = {
        {{1.0, 0.6}, {0, 0}, 0},
        {{1.0}, {1.0}, 1.02},
        {{1.2, 0}, {0.5, 1}, d},      // an ink of density 0 adds nothing
        {{1.2, 0.8}, {0.5}, d},       // missing tints count as 0
        {{}, {0.5}, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(CU::NeutralDensity(Colour(c.densities), Colour(c.tints)), c.expected, 1e-12);
}

// The identity function object that the default graphics state holds as
// its transfer, black generation and undercolour removal.
TEST_F(CPDF_ColorConversionTest, SharedIdentityFunction) {
    GLOB_Object identityObject = CPDF_GraphicsState::IdentityFunction();
    EXPECT_TRUE(identityObject == CPDF_GraphicsState::IdentityFunction());
    EXPECT_TRUE(identityObject.IsIndirect());
    // The object lives in the scratch document and not in the document of the test, so graphics
    // states can use it whatever document they serve.
    EXPECT_EQ(identityObject.GetImpl(), GLOB_ObjectFactory::GetScratchDoc().GetImpl());
    // IsEqual compares contents, so a separately parsed dictionary with the same entries is
    // enough.
    EXPECT_TRUE(GLOB_Object::IsEqual(identityObject,
                                     P("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>")));
    for (const GLOB_Object& d : {CPDF_GraphicsState::DefaultTransfer(), CPDF_GraphicsState::DefaultBlackGeneration(),
                                 CPDF_GraphicsState::DefaultUndercolorRemoval()})
        EXPECT_TRUE(d == identityObject);
    CPDF_GraphicsState gs;
    EXPECT_TRUE(gs.GetTransfer() == identityObject);
    EXPECT_TRUE(gs.GetBlackGeneration() == identityObject);
    EXPECT_TRUE(gs.GetUndercolorRemoval() == identityObject);
    // Copies share their record until one of them changes.
    CPDF_GraphicsState copy = gs;
    EXPECT_TRUE(copy.SharesCoreWith(gs));
    // Writing to the copy must first give it a record of its own. Otherwise the overprint flag
    // would also change in gs, which the checks below rule out.
    copy.SetFillOverprint(true);
    EXPECT_FALSE(copy.SharesCoreWith(gs));
    EXPECT_FALSE(gs.GetFillOverprint());
    EXPECT_TRUE(copy.GetFillOverprint());
}

TEST_F(CPDF_ColorConversionTest, TransferNamesResolveToTheIdentity) {
    GLOB_Object identityObject = CPDF_GraphicsState::IdentityFunction();
    {
        // The inner block ends this capture before the next one starts. Lines() is static, so a
        // warning left over from here could spoil the count of 1 expected further down.
        GLOB_TraceCapture capture;
        EXPECT_TRUE(CU::ResolveTransferName("Identity") == identityObject);
        EXPECT_TRUE(CU::ResolveTransferName("Default") == identityObject);
        EXPECT_TRUE(GLOB_TraceCapture::Lines().empty());
        // An unknown name still yields the identity, but with one warning. The two known names
        // above must stay silent.
        EXPECT_TRUE(CU::ResolveTransferName("Linear") == identityObject);
        ASSERT_EQ(GLOB_TraceCapture::Lines().size(), 1u);
        EXPECT_EQ(GLOB_TraceCapture::Lines()[0].first, GLIB_TRACE_WARNING);
        EXPECT_EQ(GLOB_TraceCapture::Lines()[0].second,
                  "Invalid name value 'Linear' found for transfer function. Using /Default instead.");
    }
    // One name for all four components is resolved once.
    double in[4] = {0.1, 0.2, 0.3, 0.4}, out[4] = {};
    GLOB_TraceCapture capture;
    CU::TransferCMYK(P("/Linear"), in, out);
    EXPECT_EQ(GLOB_TraceCapture::Lines().size(), 1u);
    // The comparison is exact. Computing 1 - (1 - 0.1) in doubles gives 0.09999999999999998, so
    // the identity has to pass the values through without taking the complement twice.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], in[i]);
}

TEST_F(CPDF_ColorConversionTest, TransferFunctions) {
    const std::string square = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>";
    double in[4] = {0.5, 0, 1, 0.2}, out[4] = {};
    // DeviceCMYK sees the complement: out = 1 - f(1 - in).
    CU::TransferCMYK(P(square), in, out);
    // For the last component, 1 - 0.2 = 0.8, its square is 0.64, and the complement of that is
    // 0.36. Inputs 0 and 1 stay where they are.
    EXPECT_TRUE(ColourNear(CPDF_Color(out, 4), {0.75, 0, 1, 0.36}, 1e-12));
    // An array supplies one function per component, so the names leave components 1 and 3 alone:
    // 0.2 stays 0.2 where the single function gave 0.36.
    CU::TransferCMYK(P("[ " + square + " /Identity " + square + " /Default ]"), in, out);
    EXPECT_TRUE(ColourNear(CPDF_Color(out, 4), {0.75, 0, 1, 0.2}, 1e-12));
    CU::TransferCMYK(CPDF_GraphicsState::IdentityFunction(), in, out);
    EXPECT_TRUE(ColourNear(CPDF_Color(out, 4), {0.5, 0, 1, 0.2}, 1e-12));
    // Gray takes element 3 of an array, and no complement.
    EXPECT_NEAR(CU::TransferGray(P(square), 0.5), 0.25, 1e-12);
    EXPECT_NEAR(CU::TransferGray(P("[ /Identity /Identity /Identity " + square + " ]"), 0.5), 0.25, 1e-12);
    // The reverse of the array before: three squares are ignored and the identity in element 3
    // leaves 0.5 unchanged.
    EXPECT_NEAR(CU::TransferGray(P("[ " + square + " " + square + " " + square + " /Identity ]"), 0.5), 0.5, 1e-12);
    // An array too short for its component is a function error, not a read past its end.
    EXPECT_EQ(ThrownCode([&] { CU::TransferGray(P("[ /Identity ]"), 0.5); }), 1128008);
    EXPECT_EQ(ThrownCode([&] { CU::TransferCMYK(P("[ " + square + " ]"), in, out); }), 1128008);
    // A string is not a name, so it is refused although its text spells a known one.
    EXPECT_EQ(ThrownCode([&] { CU::TransferGray(P("(Identity)"), 0.5); }), 1128008);
}

TEST_F(CPDF_ColorConversionTest, ApplyTransferOfAGraphicsState) {
    const std::string square = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>";
    CPDF_GraphicsState gs;
    // The default transfer is the identity.
    EXPECT_TRUE(ColourNear(CU::ApplyTransfer(gs, CPDF_ColorSpace::DeviceRGB(), Colour({0.5, 0.2, 0.1})),
                           {0.5, 0.2, 0.1}));
    // Elements 0, 1 and 3 square their input and element 2 does nothing, so a mix-up of components
    // changes a result in the table below.
    gs.SetTransfer(P("[ " + square + " " + square + " /Identity " + square + " ]"));
    // Unlike TransferCMYK, this path squares CMYK inks directly: 0.5 becomes 0.25, not 0.75. The
    // Indexed row first looks up entry 1, three times 128/255, and returns a colour of three
    // components, which is no longer an index. A Pattern is treated as its base space.
    struct Case {
        const char* what;
        CPDF_ColorSpace space;
        std::vector<double> color, expected;
    } cases[] = {
        {"Gray takes element 3", CPDF_ColorSpace::DeviceGray(), {0.5}, {0.25}},
        {"RGB per component", CPDF_ColorSpace::DeviceRGB(), {0.5, 0.2, 0.1}, {0.25, 0.04, 0.1}},
        {"CMYK without complement", CPDF_ColorSpace::DeviceCMYK(), {0.5, 0.2, 0.1, 0.3}, {0.25, 0.04, 0.1, 0.09}},
        {"Indexed gives a colour of its base", Indexed("/DeviceRGB", "FF0000 808080", 1), {1},
         {128 / 255.0 * 128 / 255.0, 128 / 255.0 * 128 / 255.0, 128 / 255.0}},
        {"Pattern over Gray", Space("[/Pattern /DeviceGray]"), {0.5}, {0.25}},
        {"Separation is left alone", Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), {0.5}, {0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(ColourNear(CU::ApplyTransfer(gs, c.space, Colour(c.color)), c.expected, 1e-9));
    }
    // With the identity moved to element 3, gray stays at 0.5, although the other three elements
    // would square it.
    gs.SetTransfer(P("[ " + square + " " + square + " " + square + " /Identity ]"));
    EXPECT_TRUE(ColourNear(CU::ApplyTransfer(gs, CPDF_ColorSpace::DeviceGray(), Colour({0.5})), {0.5}));
}

TEST_F(CPDF_ColorConversionTest, ApplyFunction) {
    CPDF_ColorSpace both = CyanAndSpot();
    CPDF_Function tint = both.GetDeviceN().GetTintTransform();
    EXPECT_TRUE(ColourNear(CU::ApplyFunction(tint, Colour({0.2, 0.5})), {0.2, 0.45, 0.25, 0}, 1e-6));
    // A null function returns the colour unchanged, with its own number of components.
    EXPECT_TRUE(ColourNear(CU::ApplyFunction(CPDF_Function(), Colour({0.2})), {0.2}));
}

}  // namespace
