// Colours as colorant tints (overprint, overprint mode and transfer honoured),
// colour spaces built from colorant tints, and the smaller colorant
// operations of the colour utilities.
#include <gtest/gtest.h>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_ColorUtils.h"
#include "CPDF/CPDF_Colorant.h"
#include "CPDF/CPDF_DeviceNColorSpace.h"
#include "CPDF/CPDF_Doc.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Pattern.h"
#include "CPDF/CPDF_SeparationColorSpace.h"
#include "CPDF_ColorUtilsTestUtil.h"

namespace CU = CPDF_ColorUtils;

namespace {

using Records = std::vector<CPDF_ColorantTint>;
using Names = std::vector<std::string>;

// Keeps the expected tables short; the tag defaults to 0, which most rows use.
CPDF_ColorantTint R(double tint, uint32_t flags, int32_t tag = 0) {
    CPDF_ColorantTint r;
    r.tint = tint;
    r.flags = flags;
    r.tag = tag;
    return r;
}

::testing::AssertionResult SameRecords(const Records& got, const Records& expected) {
    // Tints may differ by 1e-6, but flags and tags must match exactly. Unequal sizes end the
    // comparison before any element is read.
    bool same = got.size() == expected.size();
    for (size_t i = 0; same && i < got.size(); ++i)
        same = std::abs(got[i].tint - expected[i].tint) <= 1e-6 && got[i].flags == expected[i].flags &&
               got[i].tag == expected[i].tag;
    if (same) return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "got";
    for (const auto& r : got) failure << " (" << r.tint << " " << r.flags << " " << r.tag << ")";
    failure << ", expected";
    for (const auto& r : expected) failure << " (" << r.tint << " " << r.flags << " " << r.tag << ")";
    return failure;
}

class CPDF_ColorantMappingTest : public CPDF_ColorUtilsTest {
protected:
    // The defaults describe a plain knockout paint with no tag and no transfer, so a test names
    // only what it changes.
    Records Map(const Names& list, const CPDF_ColorSpace& space, std::vector<double> color, bool overprint = false,
                int opm = 0, int tag = 0, GLOB_Object transfer = CPDF_GraphicsState::IdentityFunction()) {
        // Three junk records go in, so any that survived would show up as a wrong size or as nines
        // in the result.
        Records out(3, R(9, 9, 9));  // replaced whole
        CU::MapColorToColorants(out, list, space, Colour(color), transfer, overprint, opm, tag);
        return out;
    }

    // Record i of a result belongs to name i of the list, so this order fixes how the expected
    // rows read.
    const Names cmyks{"Cyan", "Magenta", "Yellow", "Black", "Spot"};
};

// The tables of the colour spaces a page paints with, as tints of the
// page's colorants.
TEST_F(CPDF_ColorantMappingTest, ColoursAsColorantTints) {
    // One step of 1/65535, the largest tint that overprint mode 1 still treats as zero; twice that
    // is painted.
    const double tiny = 1.5259021896696422e-05;
    CPDF_ColorSpace cmyk = CPDF_ColorSpace::DeviceCMYK();
    CPDF_ColorSpace cyanSpot = CyanAndSpot();
    // In the expected records flag 1 means the colorant is set to its tint and flag 0 that it is
    // left alone. With overprint, colorants the space does not name get flag 0. Without it they
    // get tint 0 and flag 1, which knocks them out.
    struct Case {
        const char* what;
        Names list;
        CPDF_ColorSpace space;
        std::vector<double> color;
        bool overprint;
        // Mode 1 skips zero components of DeviceCMYK only, and only while the tag is 0. The
        // DeviceN row with zero tints still sets both of its colorants.
        int opm, tag;
        // The tag lands only on colorants the colour itself sets. In the Magenta row with tag 2,
        // the knocked-out neighbours keep tag 0.
        Records expected;
    } cases[] = {
        {"CMYK, overprint mode 1: zero components are left alone", cmyks, cmyk, {0, 0.5, 0, 0}, true, 1, 0,
         {R(0, 0), R(0.5, 1), R(0, 0), R(0, 0), R(0, 0)}},
        {"CMYK, overprint mode 0", cmyks, cmyk, {0, 0.5, 0, 0}, true, 0, 0,
         {R(0, 1), R(0.5, 1), R(0, 1), R(0, 1), R(0, 0)}},
        {"CMYK, knockout", cmyks, cmyk, {0, 0.5, 0, 0}, false, 1, 0,
         {R(0, 1), R(0.5, 1), R(0, 1), R(0, 1), R(0, 1)}},
        {"CMYK with a tag ignores the overprint mode", cmyks, cmyk, {0, 0.5, 0, 0}, true, 1, 7,
         {R(0, 1, 7), R(0.5, 1, 7), R(0, 1, 7), R(0, 1, 7), R(0, 0)}},
        {"CMYK, 1/65535 counts as zero", cmyks, cmyk, {tiny, 2 * tiny, 0, 1}, true, 1, 0,
         {R(tiny, 0), R(2 * tiny, 1), R(0, 0), R(1, 1), R(0, 0)}},
        {"CMYK, colorants missing from the list are dropped", {"Black", "Cyan"}, cmyk, {0.1, 0.2, 0.3, 0.4}, false, 0,
         0, {R(0.4, 1), R(0.1, 1)}},
        {"CMYK, a colorant listed twice is set once", {"Cyan", "Cyan"}, cmyk, {0.1, 0, 0, 0}, false, 0, 0,
         {R(0.1, 1), R(0, 1)}},
        {"Gray", cmyks, CPDF_ColorSpace::DeviceGray(), {0.25}, true, 1, 3,
         {R(0, 0), R(0, 0), R(0, 0), R(0.75, 1, 3), R(0, 0)}},
        {"Gray without Black", {"Cyan", "Spot"}, CPDF_ColorSpace::DeviceGray(), {0.25}, true, 0, 0, {R(0, 0), R(0, 0)}},
        {"Separation spot", cmyks, Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), {0.6}, true, 1, 0,
         {R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0.6, 1)}},
        {"Separation of a process colorant", cmyks, Separation("Magenta", "/DeviceCMYK", "[0 1 0 0]"), {0.6}, false,
         0, 2, {R(0, 1), R(0.6, 1, 2), R(0, 1), R(0, 1), R(0, 1)}},
        {"Separation All", cmyks, Separation("All", "/DeviceCMYK", "[1 1 1 1]"), {0.3}, true, 1, 4,
         {R(0.3, 1, 4), R(0.3, 1, 4), R(0.3, 1, 4), R(0.3, 1, 4), R(0.3, 1, 4)}},
        {"Separation All over a list with a colorant twice", {"Spot", "Spot"},
         Separation("All", "/DeviceCMYK", "[1 1 1 1]"), {1}, true, 0, 0, {R(1, 1), R(1, 1)}},
        {"Separation None", cmyks, Separation("None", "/DeviceCMYK", "[0 0 0 0]"), {1}, true, 1, 0,
         {R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 0)}},
        {"Separation None, knockout", cmyks, Separation("None", "/DeviceCMYK", "[0 0 0 0]"), {1}, false, 1, 0,
         {R(0, 1), R(0, 1), R(0, 1), R(0, 1), R(0, 1)}},
        {"Separation of an unlisted colorant", cmyks, Separation("Gold", "/DeviceCMYK", "[0 0.2 1 0]"), {1}, true, 0,
         0, {R(0, 0), R(0, 0), R(0, 0), R(0, 0), R(0, 0)}},
        {"DeviceN with a spot colorant", cmyks, cyanSpot, {0.2, 0.5}, true, 1, 0,
         {R(0.2, 1), R(0, 0), R(0, 0), R(0, 0), R(0.5, 1)}},
        {"DeviceN colorant absent from the list, tint 0", cmyks, CyanAndSpot("Gold"), {0.2, 0}, true, 1, 0,
         {R(0.2, 1), R(0, 0), R(0, 0), R(0, 0), R(0, 0)}},
        {"DeviceN with None", cmyks, CyanAndSpot("None"), {0.2, 1}, false, 0, 0,
         {R(0.2, 1), R(0, 1), R(0, 1), R(0, 1), R(0, 1)}},
        {"DeviceN with zero tints sets its colorants", cmyks, cyanSpot, {0, 0}, true, 1, 0,
         {R(0, 1), R(0, 0), R(0, 0), R(0, 0), R(0, 1)}},
        {"Indexed over DeviceN, index 2.9 is entry 2", cmyks, Indexed(cyanSpot, "0000 FF00 3399", 2), {2.9}, true, 1,
         0, {R(0.2, 1), R(0, 0), R(0, 0), R(0, 0), R(0.6, 1)}},
        {"Indexed over CMYK", cmyks, Indexed("/DeviceCMYK", "00000000 FF000080", 1), {1}, true, 1, 0,
         {R(1, 1), R(0, 0), R(0, 0), R(128 / 255.0, 1), R(0, 0)}},
        {"empty list", {}, cmyk, {1, 1, 1, 1}, false, 0, 0, {}},
        {"empty list, Separation All", {}, Separation("All", "/DeviceCMYK", "[1 1 1 1]"), {1}, false, 0, 0, {}},
    };
    // Indexed rows are looked up first and then mapped as their base. Index 2.9 is cut to 2, whose
    // bytes 33 99 are 51/255 = 0.2 for Cyan and 153/255 = 0.6 for Spot.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gray reaches the list as Black with the complement of its value, so 0.25 becomes 0.75. A
        // list without Black receives nothing from it.
        EXPECT_TRUE(SameRecords(Map(c.list, c.space, c.color, c.overprint, c.opm, c.tag), c.expected));
    }
}

TEST_F(CPDF_ColorantMappingTest, TransferFunctionsApplyToDeviceColoursOnly) {
    // With C0 0, C1 1 and N 2 this function is f(x) = x * x, so a transferred tint is easy to tell
    // from an untouched one.
    GLOB_Object square = P("<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 2 >>");
    // DeviceCMYK through the complement: 1 - (1 - 0.5)^2.
    EXPECT_TRUE(SameRecords(Map({"Cyan", "Black"}, CPDF_ColorSpace::DeviceCMYK(), {0.5, 0, 0, 0.2}, false, 0, 0, square),
                            {R(0.75, 1), R(0.36, 1)}));
    // DeviceGray: Black is 1 - f(gray).
    EXPECT_TRUE(SameRecords(Map({"Black"}, CPDF_ColorSpace::DeviceGray(), {0.5}, false, 0, 0, square), {R(0.75, 1)}));
    // The name /Identity is accepted in place of a function object, and Black is then 1 - 0.5.
    EXPECT_TRUE(SameRecords(Map({"Black"}, CPDF_ColorSpace::DeviceGray(), {0.5}, false, 0, 0, P("/Identity")),
                            {R(0.5, 1)}));
    // Tints of Separation and DeviceN spaces are not transferred.
    EXPECT_TRUE(SameRecords(Map({"Spot"}, Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), {0.5}, false, 0, 0, square),
                            {R(0.5, 1)}));
    // Squaring would have given 0.25; the tint stays 0.5.
    EXPECT_TRUE(SameRecords(Map({"Spot"}, CyanAndSpot(), {0, 0.5}, false, 0, 0, square), {R(0.5, 1)}));
}

TEST_F(CPDF_ColorantMappingTest, UnknownColorantsAndUnsupportedSpacesAreErrors) {
    std::string message;
    // Gold is not in the list, yet its tint is not zero, so the paint cannot be expressed. The
    // table above shows that a zero tint of the same colorant passes.
    EXPECT_EQ(ThrownCode([&] { Map(cmyks, CyanAndSpot("Gold"), {0.2, 0.001}); }, &message), 1128002);
    EXPECT_EQ(message, "Page paints unknown colorant Gold - color matching is required");
    // The check holds for an empty list too.
    EXPECT_EQ(ThrownCode([&] { Map({}, CyanAndSpot("Gold"), {0, 0.001}); }), 1128002);

    // The family is kept apart from the message because the exception also carries it as a
    // parameter. The Indexed row expects the family of its base.
    struct Case {
        CPDF_ColorSpace space;
        const char* message;
        const wchar_t* family;
    } cases[] = {
        {CPDF_ColorSpace::DeviceRGB(), "Page contains DeviceRGB colorspace", L"DeviceRGB"},
        {Space("[/CalRGB << /WhitePoint [0.9505 1 1.089] >>]"), "Page contains CalRGB colorspace", L"CalRGB"},
        {Space("[/Lab << /WhitePoint [0.9505 1 1.089] >>]"), "Page contains Lab colorspace", L"Lab"},
        {ICCBased("<< /N 4 >>"), "Page contains ICCBased colorspace", L"ICCBased"},
        {CPDF_ColorSpace::Pattern(), "Page contains Pattern colorspace", L"Pattern"},
        {Indexed("/DeviceRGB", "FF0000", 0), "Page contains DeviceRGB colorspace", L"DeviceRGB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Caught by hand because the parameters are checked as well as the code and message.
        try {
            Map(cmyks, c.space, {0.5, 0.5, 0.5});
            // Without this line a call that throws nothing would pass unnoticed.
            ADD_FAILURE() << "no exception";
        } catch (const CPDF_Exception& e) {
            EXPECT_EQ(e.GetCode(), 1128003);
            EXPECT_EQ(e.GetDeveloperMessageNarrow(), c.message);
            EXPECT_EQ(e.GetParameters(), std::vector<std::wstring>{c.family});
        }
    }
}

// ---------------------------------------------------------------------------
// Colour spaces from colorant tints.

class CPDF_CreateDeviceNSpaceTest : public CPDF_ColorUtilsTest {
protected:
    // The paint of `painted` colorants (name and tint) out of `list`, in
    // DeviceCMYK colours of their own.
    void Paint(const Names& list, const std::vector<std::pair<std::string, double>>& painted, bool useOPM = true,
               int mode = CU::kFill) {
        // Every colorant starts unpainted. The tints, spaces and colours all run parallel to the
        // list, so entry i of each describes name i.
        Records tints(list.size(), R(0, 0));
        std::vector<CPDF_ColorSpace> spaces(list.size(), CPDF_ColorSpace::DeviceCMYK());
        std::vector<CPDF_Color> colors;
        for (size_t i = 0; i < list.size(); ++i) {
            colors.push_back(CU::ProcessColorantCMYK(list[i]));
            // ProcessColorantCMYK gives zeros for a name it does not know, so spots get a fixed
            // visible colour that later checks can recognise.
            if (!CPDF_Colorant::IsProcess(list[i])) colors.back().SetComponents(std::vector<double>{0, 0.5, 1, 0});
            // A painted name that is not in the list is silently ignored, and if a name is
            // repeated its last tint wins.
            for (const auto& p : painted)
                if (p.first == list[i]) tints[i] = R(p.second, 1);
        }
        // The result goes into the fixture's graphics state and resources. Both persist between
        // calls in one test, so a later paint can find the spaces of an earlier one.
        CU::CreateDeviceNSpace(mode, list, tints, spaces, colors, resources, gs, useOPM);
    }

    int ColorSpaceCount() {
        // The category may not exist before a space has been added, so its type is tested before
        // its keys are counted.
        GLOB_Object category = resources.GetColorSpaceDict();
        return category.GetType() == GLOB_TypeDict ? category.CountKeys() : 0;
    }

    // The document is a member of the base fixture and so already exists when this dictionary is
    // created in it.
    CPDF_ResourcesDict resources{doc.NewDict(0)};
    CPDF_GraphicsState gs;
    const Names cmyk{"Cyan", "Magenta", "Yellow", "Black"};
};

TEST_F(CPDF_CreateDeviceNSpaceTest, ProcessColorantsPaintInDeviceCMYK) {
    // Starts from mode 0 so that the 1 checked below must come from the call.
    gs.SetOverprintMode(0);
    // Two of four colorants are painted, both with tints above zero. Plain DeviceCMYK is enough,
    // because mode 1 leaves the zero Magenta and Yellow components alone.
    Paint(cmyk, {{"Cyan", 0.2}, {"Black", 0.5}});
    EXPECT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_TRUE(ColourNear(gs.GetFillColor(), {0.2, 0, 0, 0.5}));
    EXPECT_TRUE(gs.GetFillOverprint());
    EXPECT_EQ(gs.GetOverprintMode(), 1);
    // A device space needs no resource entry.
    EXPECT_EQ(ColorSpaceCount(), 0);
    // The stroke is left as it was.
    EXPECT_EQ(gs.GetStrokeColorSpace().GetType(), CPDF_CST_DeviceGray);
    EXPECT_FALSE(gs.GetStrokeOverprint());

    // Four process colorants out of five: overprint, the mode unchanged.
    CPDF_GraphicsState fresh;
    // Clears the mode and overprint set by the first paint, which would hide what the next one
    // does.
    gs = fresh;
    // Cyan and Yellow are painted at zero here and must really be set. Mode 1 would skip them, so
    // the mode has to stay 0, while overprint protects the unpainted Spot.
    Paint({"Cyan", "Magenta", "Yellow", "Black", "Spot"}, {{"Cyan", 0}, {"Magenta", 0.1}, {"Yellow", 0}, {"Black", 1}},
          true, CU::kStrokeAndFill);
    for (bool fill : {false, true}) {
        EXPECT_EQ((fill ? gs.GetFillColorSpace() : gs.GetStrokeColorSpace()).GetType(), CPDF_CST_DeviceCMYK);
        EXPECT_TRUE(ColourNear(fill ? gs.GetFillColor() : gs.GetStrokeColor(), {0, 0.1, 0, 1}));
        EXPECT_TRUE(fill ? gs.GetFillOverprint() : gs.GetStrokeOverprint());
    }
    EXPECT_EQ(gs.GetOverprintMode(), 0);

    // All four of four: no overprint.
    Paint(cmyk, {{"Cyan", 0}, {"Magenta", 0.1}, {"Yellow", 0}, {"Black", 1}}, true, CU::kStroke);
    // The previous call switched stroke overprint on, so this also shows that a paint of every
    // colorant switches it off again.
    EXPECT_FALSE(gs.GetStrokeOverprint());
    // Nothing painted: an all-zero colour that overprints everything.
    // Without the overprint mode as well: no empty DeviceN, the same colour.
    for (bool useOPM : {true, false}) {
        SCOPED_TRACE(useOPM);
        // Each pass starts from a new state, or the second would inherit the mode and overprint of
        // the first.
        gs = fresh;
        Paint(cmyk, {}, useOPM, CU::kStroke);
        EXPECT_EQ(gs.GetStrokeColorSpace().GetType(), CPDF_CST_DeviceCMYK);
        EXPECT_TRUE(ColourNear(gs.GetStrokeColor(), {0, 0, 0, 0}));
        EXPECT_TRUE(gs.GetStrokeOverprint());
        // With mode 1 a zero component is left alone, so four zeros mark nothing.
        EXPECT_EQ(gs.GetOverprintMode(), 1);
        EXPECT_EQ(ColorSpaceCount(), 0);
    }
}

TEST_F(CPDF_CreateDeviceNSpaceTest, AZeroTintNeedsADeviceNSpace) {
    // Black is painted at 0, which DeviceCMYK with mode 1 would take as not painted. A DeviceN
    // that names just Cyan and Black sets both and leaves the other two alone.
    Paint(cmyk, {{"Cyan", 0.2}, {"Black", 0}});
    const CPDF_ColorSpace& space = gs.GetFillColorSpace();
    ASSERT_EQ(space.GetType(), CPDF_CST_DeviceN);
    // The names follow the order of the list, and the colour's components follow the same order.
    EXPECT_EQ(space.ConversionColorants(), (Names{"Cyan", "Black"}));
    EXPECT_TRUE(ColourNear(gs.GetFillColor(), {0.2, 0}));
    EXPECT_TRUE(gs.GetFillOverprint());
    EXPECT_EQ(space.GetDeviceN().GetAlternateSpace().GetType(), CPDF_CST_DeviceCMYK);
    ASSERT_EQ(ColorSpaceCount(), 1);
    GLOB_KeyList names;
    resources.GetColorSpaceDict().GetKeys(names);
    // Only the prefix of the generated resource name is fixed here; the rest may vary.
    EXPECT_EQ(names[0].substr(0, 2), "CS");
    // A second paint of the same colorants reuses the space.
    Paint(cmyk, {{"Cyan", 0.7}, {"Black", 0}});
    // The tints live in the colour and not in the space, so changing 0.2 to 0.7 adds no second
    // entry.
    EXPECT_EQ(ColorSpaceCount(), 1);
    EXPECT_TRUE(ColourNear(gs.GetFillColor(), {0.7, 0}));
}

TEST_F(CPDF_CreateDeviceNSpaceTest, SpotColorantsAndTheirAlternates) {
    // Painting every colorant, zero tints are dropped while more than one is left.
    Names spots{"Gold", "Silver"};
    // Both listed colorants are painted, so there is no overprint and Gold ends at zero even when
    // the space does not name it. One name is left, which gives a Separation instead of a DeviceN.
    Paint(spots, {{"Gold", 0}, {"Silver", 0.4}});
    ASSERT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_Separation);
    CPDF_SeparationColorSpace silver = gs.GetFillColorSpace().GetSeparation();
    EXPECT_EQ(silver.GetColorantName(), "Silver");
    // Full tint must give the colour that Paint assigns to spots.
    EXPECT_TRUE(ColourNear(silver.GetAlternateColor(Colour({1})), {0, 0.5, 1, 0}, 1e-9));
    EXPECT_TRUE(ColourNear(gs.GetFillColor(), {0.4}));
    EXPECT_FALSE(gs.GetFillOverprint());
    // A space needs at least one colorant, so dropping stops there and the first of the list is
    // kept.
    Paint(spots, {{"Gold", 0}, {"Silver", 0}});
    EXPECT_EQ(gs.GetFillColorSpace().GetSeparation().GetColorantName(), "Gold");

    // A colorant's own colour in another space becomes its CMYK alternate.
    Names list{"Cyan", "Rubine"};
    // Called without Paint, which would give every colorant a DeviceCMYK space.
    Records tints{R(0.5, 1), R(1, 1)};
    std::vector<CPDF_ColorSpace> spaces{CPDF_ColorSpace::DeviceCMYK(), Separation("Rubine", "/DeviceRGB", "[0.8 0 0.3]")};
    std::vector<CPDF_Color> colors{Colour({1, 0, 0, 0}), Colour({1})};
    CU::CreateDeviceNSpace(CU::kFill, list, tints, spaces, colors, resources, gs, true);
    ASSERT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_DeviceN);
    CPDF_DeviceNColorSpace deviceN = gs.GetFillColorSpace().GetDeviceN();
    CPDF_ColorSpace alternate;
    CPDF_Color rubine;
    // Index 1 is Rubine, the second name of the new space.
    deviceN.GetColorantAlternate(1, alternate, rubine, false);
    // The complement of RGB 0.8 0 0.3 is 0.2 1 0.7. Its smallest part, 0.2, becomes black and is
    // taken off the others, which leaves 0 0.8 0.5 0.2.
    EXPECT_TRUE(ColourNear(rubine, {0, 0.8, 0.5, 0.2}, 1e-4));
}

TEST_F(CPDF_CreateDeviceNSpaceTest, DeviceNSpacesNameAtMostEightColorants) {
    Names nine;
    std::vector<std::pair<std::string, double>> painted;
    for (int i = 0; i < 9; ++i) {
        nine.push_back("Spot" + std::to_string(i));
        // The tints run from 0.1 to 0.9, so no colorant can be dropped for being zero.
        painted.emplace_back(nine.back(), 0.1 * (i + 1));
    }
    std::string message;
    EXPECT_EQ(ThrownCode([&] { Paint(nine, painted); }, &message), 1128029);
    EXPECT_EQ(message, "Internal Error: cannot create a deviceN color space with 9 separations.");
    // The list still has nine names, but only eight are painted. The limit therefore counts
    // painted colorants, and the ninth is why overprint is on.
    painted.pop_back();
    Paint(nine, painted);
    ASSERT_EQ(gs.GetFillColorSpace().GetType(), CPDF_CST_DeviceN);
    EXPECT_EQ(gs.GetFillColorSpace().NumComponents(), 8);
    EXPECT_TRUE(gs.GetFillOverprint());
}

// ---------------------------------------------------------------------------
// The smaller colorant operations.

TEST_F(CPDF_ColorantMappingTest, ColorantListsOfSpaces) {
    // The two flags are independent: RGB uses only process colorants but is not a press space.
    // None does not count as a spot, and the Indexed row is not a press space although its DeviceN
    // base is.
    struct Case {
        const char* what;
        CPDF_ColorSpace space;
        bool press, processOnly;
        Names collected;
    } cases[] = {
        {"CMYK", CPDF_ColorSpace::DeviceCMYK(), true, true, {"Cyan", "Magenta", "Yellow", "Black"}},
        {"Gray", CPDF_ColorSpace::DeviceGray(), false, true, {"Black"}},
        {"RGB", CPDF_ColorSpace::DeviceRGB(), false, true, {"Cyan", "Magenta", "Yellow", "Black"}},
        {"spot", Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), true, false, {"Spot"}},
        {"All", Separation("All", "/DeviceCMYK", "[1 1 1 1]"), true, true, {"All"}},
        {"process Separation", Separation("Black", "/DeviceGray", "[0]"), true, true, {"Black"}},
        {"DeviceN", CyanAndSpot(), true, false, {"Cyan", "Spot"}},
        {"DeviceN of process and None", CyanAndSpot("None"), true, true, {"Cyan", "None"}},
        {"ICCBased of four", ICCBased("<< /N 4 >>"), true, true, {"Cyan", "Magenta", "Yellow", "Black"}},
        {"ICCBased of three", ICCBased("<< /N 3 >>"), false, true, {"Cyan", "Magenta", "Yellow", "Black"}},
        {"Indexed over DeviceN", Indexed(CyanAndSpot(), "0000", 0), false, false, {"Cyan", "Spot"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CU::IsPressColorSpace(c.space), c.press);
        EXPECT_EQ(CU::UsesOnlyProcessColorants(c.space), c.processOnly);
        // The earlier entry must vanish, because the call replaces the list instead of adding to
        // it.
        Names out{"left over"};
        CU::CollectColorants(c.space, out, false);
        EXPECT_EQ(out, c.collected);
    }
    Names out;
    // The program drops its three tints and pushes four zeros, one for each component of the
    // alternate. With the last argument true the repeated Spot appears once, after Cyan.
    CU::CollectColorants(DeviceN("/Spot /Cyan /Spot", "/DeviceCMYK", "{ pop pop pop 0 0 0 0 }", "[0 1 0 1 0 1]",
                                 "[0 1 0 1 0 1 0 1]"),
                         out, true);
    EXPECT_EQ(out, (Names{"Cyan", "Spot"}));
    EXPECT_EQ(CU::JoinColorantNames({"Cyan", "Rubine Red", "Black"}), L"Cyan, Rubine Red, Black");
    EXPECT_EQ(CU::JoinColorantNames({}), L"");
    EXPECT_TRUE(ColourNear(CU::ProcessColorantCMYK("Yellow"), {0, 0, 1, 0}));
    // Names are case-sensitive here too, and an unknown one gives no ink instead of an error.
    EXPECT_TRUE(ColourNear(CU::ProcessColorantCMYK("yellow"), {0, 0, 0, 0}));
}

TEST_F(CPDF_ColorantMappingTest, PaintsAllColorant) {
    CPDF_ColorSpace all = Separation("All", "/DeviceCMYK", "[1 1 1 1]");
    CPDF_GraphicsState gs;
    // The flag selects the fill or the stroke side of the graphics state, which matters only for
    // the pattern cases below.
    EXPECT_TRUE(CU::PaintsAllColorant(all, true, gs));
    EXPECT_FALSE(CU::PaintsAllColorant(Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), true, gs));
    EXPECT_FALSE(CU::PaintsAllColorant(CPDF_ColorSpace::DeviceCMYK(), true, gs));
    // The answer for an Indexed space comes from its base.
    EXPECT_TRUE(CU::PaintsAllColorant(Indexed(all, "00FF", 1), true, gs));
    // Pattern spaces: a shading pattern paints in its shading's space.
    GLOB_Object pattern = P("<< /PatternType 2 /Shading << /ShadingType 2 /ColorSpace null /Coords [0 0 1 0] "
                            "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >>");
    // The space is an object and not text, so it replaces the null before the pattern is used.
    pattern.Get("Shading").PutKey("ColorSpace", all.GetObject(&doc));
    CPDF_ColorSpace patternSpace = CPDF_ColorSpace::Pattern();
    // The state has no pattern yet and the space has no underlying space, so there is nothing that
    // could paint All.
    EXPECT_FALSE(CU::PaintsAllColorant(patternSpace, true, gs));
    gs.SetFillColorSpace(patternSpace);
    gs.SetFillPattern(CPDF_Pattern(pattern));
    EXPECT_TRUE(CU::PaintsAllColorant(patternSpace, true, gs));
    // The shading was set on the fill side only, so asking about the stroke finds no pattern.
    EXPECT_FALSE(CU::PaintsAllColorant(patternSpace, false, gs));
    // Other patterns look at the space's underlying space.
    GLOB_Object overAll = P("[/Pattern null]");
    overAll.PutAt(1, all.GetObject(&doc));
    // The stroke side still has no pattern, so the answer can only come from the second element of
    // the array.
    EXPECT_TRUE(CU::PaintsAllColorant(CPDF_ColorSpace(overAll), false, gs));
}

TEST_F(CPDF_ColorantMappingTest, SeparationForColorant) {
    // A document other than the fixture's, so the check on the owner below can tell where the
    // result was created.
    GLOB_Doc target = GLOB_Memory_Impl::NewDoc();
    // The index picks one component of the space, and the full tint is what that colorant alone
    // gives in the alternate space, with the other tints at zero.
    struct Case {
        const char* what;
        CPDF_ColorSpace space;
        int index;
        const char* name;
        std::vector<double> fullTint;  // in the alternate space
    } cases[] = {
        {"Gray", CPDF_ColorSpace::DeviceGray(), 0, "Black", {0, 0, 0, 1}},
        {"CMYK", CPDF_ColorSpace::DeviceCMYK(), 2, "Yellow", {0, 0, 1, 0}},
        {"Separation", Separation("Spot", "/DeviceCMYK", "[0 1 0.5 0]"), 0, "Spot", {0, 1, 0.5, 0}},
        {"DeviceN of one", DeviceN("/Gold", "/DeviceCMYK", "{ 0 exch 0.5 mul 1 0 }", "[0 1]", "[0 1 0 1 0 1 0 1]"), 0,
         "Gold", {0, 0.5, 1, 0}},
        {"DeviceN of two", CyanAndSpot(), 1, "Spot", {0, 0.9, 0.5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPDF_SeparationColorSpace sep = CU::SeparationForColorant(target, c.space, c.index);
        // The source spaces belong to the fixture's document, so reusing their objects would fail
        // here.
        EXPECT_EQ(sep.GetObject().GetImpl(), target.GetImpl());
        EXPECT_EQ(sep.GetColorantName(), c.name);
        // For Gold the program turns tint t into 0, 0.5t, 1, 0, so full tint gives 0 0.5 1 0. For
        // the second colorant of the two-colorant DeviceN, Cyan stays 0 and only the spot's share
        // remains.
        EXPECT_TRUE(ColourNear(sep.GetAlternateColor(Colour({1})), c.fullTint, 1e-4));
    }
    // RGB components are not colorants, so the result wraps a null object, which callers have to
    // test for.
    EXPECT_EQ(CU::SeparationForColorant(target, CPDF_ColorSpace::DeviceRGB(), 0).GetObject().GetType(), GLOB_TypeNull);
}

TEST_F(CPDF_ColorantMappingTest, RestrictToColorants) {
    CPDF_ColorSpace cmykAlt = CPDF_ColorSpace::DeviceCMYK();
    // These run parallel to the allowed names passed next to them: the first belongs to Black or
    // Spot, the second to Magenta or Gold.
    std::vector<CPDF_Color> alternates{Colour({0, 0, 0, 1}), Colour({0, 1, 0, 0})};
    // CMYK restricted to Black and Magenta: a DeviceN of None, Magenta, None, Black.
    CPDF_ColorSpace r = CU::RestrictToColorants(CPDF_ColorSpace::DeviceCMYK(), {"Black", "Magenta"}, cmykAlt, alternates, doc);
    ASSERT_EQ(r.GetType(), CPDF_CST_DeviceN);
    EXPECT_TRUE(r.GetObject().IsIndirect());
    // The components keep the order and number of the source space, not the order of the allowed
    // names, so existing CMYK colours still fit.
    EXPECT_EQ(r.ConversionColorants(), (Names{"None", "Magenta", "None", "Black"}));
    // Magenta and Black add up from their alternates, and the two None components contribute
    // nothing even at full tint.
    EXPECT_TRUE(ColourNear(r.GetDeviceN().GetAlternateColor(Colour({1, 1, 1, 1})), {0, 1, 0, 1}, 1e-4));
    // Nothing allowed: the null space.
    EXPECT_TRUE(CU::RestrictToColorants(CyanAndSpot(), {"Gold"}, cmykAlt, {Colour({0, 0, 1, 0})}, doc).IsNull());
    // Colorants that are not allowed become None.
    r = CU::RestrictToColorants(CyanAndSpot(), {"Spot"}, cmykAlt, {Colour({0, 1, 1, 0})}, doc);
    ASSERT_EQ(r.GetType(), CPDF_CST_DeviceN);
    // Cyan keeps its place as None, so the spot is still the second component.
    EXPECT_EQ(r.ConversionColorants(), (Names{"None", "Spot"}));
    // A Separation restricted to one colorant stays a Separation.
    r = CU::RestrictToColorants(Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), {"Spot"}, cmykAlt,
                                {Colour({0, 1, 1, 0})}, doc);
    ASSERT_EQ(r.GetType(), CPDF_CST_Separation);
    // Half of the alternate passed in, 0 1 1 0. The Separation's own 0 1 0 0 would have given no
    // yellow.
    EXPECT_TRUE(ColourNear(r.GetSeparation().GetAlternateColor(Colour({0.5})), {0, 0.5, 0.5, 0}, 1e-9));
    // A Separation widened to a DeviceN: an Indexed space of 256 entries, entry i
    // holding i in every component.
    r = CU::RestrictToColorants(Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), {"Spot", "Gold"}, cmykAlt, alternates,
                                doc);
    // The input colour has one component but the result needs two, so the single value becomes an
    // index into a table of pairs.
    ASSERT_EQ(r.GetType(), CPDF_CST_Indexed);
    CPDF_IndexedColorSpace indexed = r.GetIndexed();
    EXPECT_EQ(indexed.NumEntries(), 256);
    EXPECT_EQ(indexed.GetBaseSpace().ConversionColorants(), (Names{"Spot", "Gold"}));
    // Entry 51 holds 51/255 = 0.2 for both colorants.
    EXPECT_TRUE(ColourNear(indexed.LookupColor(51), {0.2, 0.2}, 1e-9));
    // An Indexed space over a Separation keeps its entries, widened.
    CPDF_ColorSpace input = Indexed(Separation("Spot", "/DeviceCMYK", "[0 1 0 0]"), "00 33 FF", 2);
    r = CU::RestrictToColorants(input, {"Spot", "Gold"}, cmykAlt, alternates, doc);
    ASSERT_EQ(r.GetType(), CPDF_CST_Indexed);
    EXPECT_EQ(r.GetIndexed().NumEntries(), 3);
    EXPECT_TRUE(ColourNear(r.GetIndexed().LookupColor(1), {0.2, 0.2}, 1e-9));
    // Each one-byte entry is written once for each colorant, so 00 33 FF doubles. The length is
    // given because the text starts with a zero byte, where a plain C string would end.
    EXPECT_EQ(r.GetIndexed().GetLookupBytes(), std::string("\x00\x00\x33\x33\xFF\xFF", 6));
    // An Indexed space over a DeviceN keeps its lookup.
    input = Indexed(CyanAndSpot(), "0000 FF80", 1);
    r = CU::RestrictToColorants(input, {"Cyan"}, cmykAlt, {Colour({1, 0, 0, 0})}, doc);
    ASSERT_EQ(r.GetType(), CPDF_CST_Indexed);
    // Only the base's names change. It still has two components, so the old table fits byte for
    // byte.
    EXPECT_EQ(r.GetIndexed().GetBaseSpace().ConversionColorants(), (Names{"Cyan", "None"}));
    EXPECT_EQ(r.GetIndexed().GetLookupBytes(), std::string("\x00\x00\xFF\x80", 4));
}

// The separated document's pages as tints of the document's colorants, and
// its spot ink's CMYK equivalent.
TEST(CPDF_ColorantMappingFileTest, PagesOfASeparatedDocument) {
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(COSF_Spec(std::string(VORN_TEST_DATA) + "/separations/separated.pdf"), 0, "");
    const Names list{"Cyan", "Magenta", "Yellow", "Black", "RubineRed"};
    // Maps a page number to a position in the list above. Pages 3 and 4 both use Black, and the
    // last page uses the spot ink.
    const int inkOfPage[] = {0, 1, 2, 3, 3, 4};
    CPDF_Function identity(CPDF_GraphicsState::IdentityFunction());
    for (unsigned p = 0; p < 6; ++p) {
        SCOPED_TRACE(p);
        std::vector<CPDF_ColorSpace> spaces;
        doc.GetPage(p).GetResources().CollectColorSpaces(spaces);
        int separations = 0;
        for (const CPDF_ColorSpace& space : spaces) {
            // Pages may hold other spaces as well; only their Separations are checked.
            if (space.GetType() != CPDF_CST_Separation) continue;
            ++separations;
            Records out;
            CU::MapColorToColorants(out, list, space, Colour({1}), CPDF_GraphicsState::IdentityFunction(), true, 1, 0);
            // Painting with overprint leaves the other inks alone, so every record starts with
            // flag 0 and only the page's own ink is set to full tint.
            Records expected(list.size(), R(0, 0));
            expected[static_cast<size_t>(inkOfPage[p])] = R(1, 1);
            EXPECT_TRUE(SameRecords(out, expected));
            std::vector<double> cmyk(4, 0.0);
            // A process ink at full tint is 1 in its own component. The spot has an equivalent of
            // its own, compared within 0.01.
            if (inkOfPage[p] < 4)
                cmyk[static_cast<size_t>(inkOfPage[p])] = 1;
            else
                cmyk = {0, 0.91, 0.76, 0};
            EXPECT_TRUE(ColourNear(CU::ConvertToAlternate(Colour({1}), space, identity, identity), cmyk, 0.01));
        }
        // Without this count a page with no Separation would pass with nothing checked.
        EXPECT_EQ(separations, 1);
    }
}

}  // namespace
