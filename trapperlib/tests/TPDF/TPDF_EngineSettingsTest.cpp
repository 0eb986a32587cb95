/*
 * Checks how colorant details and a trapping parameter set become the engine's plain records, and
 * how those records are printed, compared and refitted to other inks. Tests that need PDF objects
 * build them in a memory document, pass them with an engine record to a fill function, then read
 * the record field by field or as printed text. Several records are filled with stale values or
 * used twice, because a fill has to replace old contents and not add to them. The lists in a
 * record run in parallel: one index means the same colorant in the names, settings, inks and
 * colours. Values that are copied are compared exactly, values that are computed mostly with a
 * tolerance.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_EngineSettings.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/TPDF_TrappingParameters.h"
#include "TPDF_TestUtil.h"

namespace {

using Names = std::vector<std::string>;

// Each colorant gets the same CMYK colour, 0 0 0 1, whatever its name. A test can therefore tell
// colorants apart only by name, neutral density and type, and not by colour.
TPDF_DeviceColorant Colorant(GLOB_Doc& doc, const char* name, double nd, int type) {
    return TPDF_DeviceColorant(name, nd, type, CPDF_ColorSpace::DeviceCMYK(), CPDF_Color(std::vector<double>{0, 0, 0, 1}),
                               &doc);
}

// Cyan is listed before Black on purpose: the records are expected to name Black first, so the
// tests would notice if the order of construction leaked through. The densities matter too, since
// 1.7 makes Black count as black by default while 0.61 leaves Cyan an ordinary ink.
TPDF_ColorantDetails BlackAndCyan(GLOB_Doc& doc) {
    return TPDF_ColorantDetails({Colorant(doc, "Cyan", 0.61, TPDF_ColorantType::Normal),
                                 Colorant(doc, "Black", 1.7, TPDF_ColorantType::Normal)},
                                {}, &doc);
}

// Record is deduced from both the writer and the record, so a writer paired with the wrong kind of
// record does not compile. The writer goes to a fresh string stream, which means numbers appear
// with the default six significant digits.
template <class Record>
std::string Report(std::ostream& (*write)(std::ostream&, const Record&), const Record& r) {
    std::ostringstream os;
    write(os, r);
    return os.str();
}

}  // namespace

// With no keys set, the record shows the defaults of the parameter set. The tests further down
// rely on the same defaults, such as a step limit of 0.25 and a colour scaling of 1.
TEST(TPDF_EngineSettings, TrapParamsOfDefaultParameters) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_TrappingParameters p(&doc);
    TENG_TrapParams r;
    // Both values are wrong beforehand: keep-away has to be switched off, and five settings have
    // to shrink to the two colorants of the details. A fill that only appended or only set missing
    // values would fail below.
    r.keepAwayEnabled = true;
    r.colorantSettings.resize(5);
    TPDF_FillEngineTrapParams(BlackAndCyan(doc), p, r);
    EXPECT_EQ(r.colorantNames, (Names{"Black", "Cyan"}));
    ASSERT_EQ(r.colorantSettings.size(), 2u);
    // No parameter says which ink is black here, so the flag follows from the details: Black with
    // density 1.7 gets it, Cyan with 0.61 does not.
    EXPECT_TRUE(r.colorantSettings[0].treatAsBlack);
    EXPECT_FALSE(r.colorantSettings[1].treatAsBlack);
    EXPECT_FALSE(r.keepAwayEnabled);
    EXPECT_EQ(r.imageTrapPlacement, TPDF_ImageTrapPlacement::Normal);
    EXPECT_EQ(r.bitmapTrapping, TPDF_BitmapTrapping::IgnoreComplex);
    EXPECT_EQ(r.verticalTrapWidth, 0.25);
    // The whole text is compared, so label spelling, padding, units and line order are all fixed
    // by this test. Ratios are stored as fractions and printed as percentages, for example 0.75 as
    // 75%, while the step limit of a colorant is printed as it is stored.
    EXPECT_EQ(Report(&TPDF_WriteEngineTrapParams, r),
              "Trapping Parameters:\n"
              "Black Color Limit:                  95%\n"
              "Black Font Size Overprint Limit:    12 points\n"
              "Black Bitmap Overprint:             false\n"
              "Black Fill Overprint:               false\n"
              "Black Stroke Width Overprint Limit: 1 points\n"
              "Black Width:                        100%\n"
              "Common Density Limit:               0.5\n"
              "Clipped Choke for 3-Color Join:     false\n"
              "Image Internal Trapping:            false\n"
              "Image Resolution:                   100 dpi\n"
              "Image to Image Trapping:            false\n"
              "Image to Object Trapping:           true\n"
              "Image Trap Placement:               Normal\n"
              "Bitmap Trapping:                    IgnoreComplex\n"
              "Complex Bitmap Timeout:             30 s\n"
              "Keep-Away Enabled:                  false\n"
              "Keep-Away Direction:                Center\n"
              "Trap Shaping:                       None\n"
              "Line Join Style:                    Bevel\n"
              "Line Split Factor:                  2\n"
              "Mitered Corner for 3-Color Join:    false\n"
              "Miter Limit for Line Joins:         5 points\n"
              "Opacity Color Limit:                95%\n"
              "Retrap Boundaris:                   true\n"
              "Small Font Size Limit:              6 points\n"
              "Small Font Trap Width Ratio:        75%\n"
              "Step Limit Absolute Threshold:      5%\n"
              "Sliding Trap Limit:                 1\n"
              "Horizontal Trap Width:              0.25 points\n"
              "Vertical Trap Width:                0.25 points\n"
              "Colorant[1 of 2]:\n"
              "    Name:               Black\n"
              "    StepLimit:          0.25\n"
              "    Trap Color Scaling: 100%\n"
              "    Treat As Black:     true\n"
              "Colorant[2 of 2]:\n"
              "    Name:               Cyan\n"
              "    StepLimit:          0.25\n"
              "    Trap Color Scaling: 100%\n"
              "    Treat As Black:     false\n");
}

TEST(TPDF_EngineSettings, TrapParamsFieldByField) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_ColorantDetails details = BlackAndCyan(doc);
    // Nearly all values differ from the defaults, so a field that is read from the wrong key or
    // not read at all shows up. SL and TCS at the top level apply to all colorants, and the CZD
    // entry for Cyan overrides only the keys it holds. The horizontal and vertical widths also
    // differ, 0.3 and 0.4, to catch a swap.
    TPDF_TrappingParameters p(doc.ParseObject(
        "<< /BCL 0.9 /VORN_BFSOL 10 /VORN_BITMAP /TrapAll /VORN_BSWOL 2 /VORN_BITMAPTIMEOUT 5 /VORN_CDL 0.7 "
        "/VORN_CLICHO true /IIT true /IR 299.9 /VORN_ITI true /ITO false /ITP /Spread /VORN_KEEPAWAY true "
        "/VORN_KEEPAWAYDIR /ChokeLighter /VORN_TRAPSHAPING /Automatic /VORN_LINEJOIN /Miter /VORN_LINESPLIT 3 "
        "/VORN_MITCOR true /VORN_MLIMIT 7 /VORN_OCL 0.5 /VORN_OPBB true /VORN_OPBG true /VORN_BNDRYRETRAP false "
        "/VORN_SFSRL 8 /VORN_SLTHRESH 0.1 /STL 0.6 /TW 0.3 /VORN_TWY 0.4 /SL 0.2 /TCS 0.9 "
        "/CZD << /Cyan << /SL 0.5 /VORN_BINK true >> >> >>"));
    TENG_TrapParams r;
    TPDF_FillEngineTrapParams(details, p, r);
    EXPECT_EQ(r.blackColorLimit, 0.9);
    EXPECT_EQ(r.blackFontSizeOverprintLimit, 10);
    EXPECT_EQ(r.bitmapTrapping, TPDF_BitmapTrapping::TrapAll);
    EXPECT_EQ(r.blackStrokeWidthOverprintLimit, 2);
    // No key sets the black width or the small-font ratio, so both keep their defaults, 1 and
    // 0.75. The width limits leave them alone: with widths 0.3 and 0.4 the allowed range is 0.03 /
    // 0.3 = 0.1 up to 15 / 0.4 = 37.5.
    EXPECT_EQ(r.blackWidth, 1.0);
    EXPECT_EQ(r.complexBitmapTimeout, 5);
    EXPECT_EQ(r.commonDensityLimit, 0.7);
    EXPECT_TRUE(r.clippedChoke);
    EXPECT_TRUE(r.imageInternalTrapping);
    // The fraction is cut off, not rounded: 299.9 gives 299, where rounding would give 300.
    EXPECT_EQ(r.imageResolution, 299);
    EXPECT_TRUE(r.imageToImageTrapping);
    EXPECT_FALSE(r.imageToObjectTrapping);
    EXPECT_EQ(r.imageTrapPlacement, TPDF_ImageTrapPlacement::Spread);
    // The parameters ask for keep-away with VORN_KEEPAWAY true, yet the record has it off. The
    // direction is still taken over, so only the switch is suppressed.
    EXPECT_FALSE(r.keepAwayEnabled);
    EXPECT_EQ(r.keepAwayDirection, TPDF_KeepAwayDirection::ChokeLighter);
    EXPECT_EQ(r.trapShaping, TPDF_TrapShaping::Automatic);
    EXPECT_EQ(r.lineJoin, TPDF_LineJoin::Miter);
    EXPECT_EQ(r.lineSplitFactor, 3);
    EXPECT_TRUE(r.miteredCorner);
    EXPECT_EQ(r.miterLimit, 7);
    EXPECT_EQ(r.opacityColorLimit, 0.5);
    EXPECT_TRUE(r.blackBitmapOverprint);
    EXPECT_TRUE(r.blackFillOverprint);
    EXPECT_FALSE(r.retrapBoundaries);
    EXPECT_EQ(r.smallFontSizeLimit, 8);
    EXPECT_EQ(r.smallFontTrapWidthRatio, 0.75);
    EXPECT_EQ(r.stepLimitAbsoluteThreshold, 0.1);
    EXPECT_EQ(r.slidingTrapLimit, 0.6);
    EXPECT_EQ(r.horizontalTrapWidth, 0.3);
    EXPECT_EQ(r.verticalTrapWidth, 0.4);
    ASSERT_EQ(r.colorantSettings.size(), 2u);
    // Black has no CZD entry and takes the general SL, 0.2. Cyan has its own SL, 0.5, but no TCS
    // of its own, so its scaling falls back to the general 0.9. Its VORN_BINK true makes it count
    // as black in spite of its low density.
    EXPECT_EQ(r.colorantSettings[0].stepLimit, 0.2);
    EXPECT_EQ(r.colorantSettings[0].trapColorScaling, 0.9);
    EXPECT_EQ(r.colorantSettings[1].stepLimit, 0.5);
    EXPECT_EQ(r.colorantSettings[1].trapColorScaling, 0.9);
    EXPECT_TRUE(r.colorantSettings[1].treatAsBlack);
    // Only lines whose values differ from the default report are looked up; the layout as a whole
    // is already fixed by the test of the defaults.
    const std::string report = Report(&TPDF_WriteEngineTrapParams, r);
    EXPECT_NE(report.find("Image Trap Placement:               Spread\n"), std::string::npos);
    EXPECT_NE(report.find("Retrap Boundaris:                   false\n"), std::string::npos);
    EXPECT_NE(report.find("Keep-Away Direction:                ChokeLighter\n"), std::string::npos);
}

// The black width, and a small-font trap width ratio that is not 0, stay
// within [0.03 / min(TW, TWY), 15 / max(TW, TWY)].
TEST(TPDF_EngineSettings, WidthFactorClamps) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        double bw, sftwr, tw, twy;
        double blackWidth, ratio;
    };
    // Traced through the limits: widths 0.25 and 0.5 allow 0.03 / 0.25 = 0.12 up to 15 / 0.5 = 30,
    // so 0.1 rises to 0.12 and 100 falls to 30. Widths of 15 give an upper limit of 1, which cuts
    // 2 and 3 down to 1. Widths of 0.03 give a lower limit of 1, which lifts 0.001 and 0.5 to 1.
    // The second row keeps its ratio of 0, which would otherwise become 0.12.
    const Case cases[] = {
        {0.1, 0.01, 0.25, 0.5, 0.12, 0.12},
        {100, 0, 0.25, 0.5, 30, 0},
        {1, 0.01, 0.25, 0.25, 1, 0.12},
        {100, 100, 0.25, 0.25, 60, 60},
        {0.5, 0.75, 15, 15, 0.5, 0.75},
        {2, 3, 15, 15, 1, 1},
        {0.001, 0.5, 0.03, 0.03, 1, 1},
    };
    for (const Case& c : cases) {
        TPDF_TrappingParameters p(&doc);
        p.SetBlackWidthScaling(c.bw);
        p.SetSmallFontTrapScaling(c.sftwr);
        p.SetTrapWidth(c.tw);
        p.SetTrapHeight(c.twy);
        TENG_TrapParams r;
        // The width factors do not depend on the inks, so details without colorants are enough,
        // and they also show that such details give an empty name list.
        TPDF_FillEngineTrapParams(TPDF_ColorantDetails(&doc), p, r);
        // The limits are quotients computed in floating point, so an exact comparison with the
        // decimal values could fail in the last digit.
        EXPECT_NEAR(r.blackWidth, c.blackWidth, 1e-12) << c.bw << " " << c.tw << " " << c.twy;
        EXPECT_NEAR(r.smallFontTrapWidthRatio, c.ratio, 1e-12) << c.sftwr;
        EXPECT_TRUE(r.colorantNames.empty());
    }
}

// Covers both ways to fill an ink setup: from colorant details, and from arrays the caller has
// already prepared. Both must turn a neutral density into the same kind of density factor.
TEST(TPDF_EngineSettings, InkSetup) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    TPDF_ColorantDetails details({Colorant(doc, "Cyan", 1.0, TPDF_ColorantType::Transparent),
                                  Colorant(doc, "Black", 1.7, TPDF_ColorantType::Normal),
                                  Colorant(doc, "Gold", 0, TPDF_ColorantType::Opaque)},
                                 {}, &doc);
    // The trap order is written into the dictionary behind the details after they were
    // constructed, so the fill has to take it from there.
    details.GetObject().PutKey("TO", doc.ParseObject("[/Gold]"));
    TENG_InkSetup r;
    // Stale contents again: the resolution must be replaced by 100, since this fill takes no
    // resolution from its caller, and the one colour must not survive in front of the three new
    // ones.
    r.imageResolution = 7;
    r.colors.push_back(CPDF_Color(2));
    TPDF_FillEngineInkSetup(details, TPDF_BitmapTrapping::IgnoreAll, 12.5, r);
    EXPECT_EQ(r.bitmapTrapping, TPDF_BitmapTrapping::IgnoreAll);
    EXPECT_EQ(r.complexBitmapTimeout, 12.5);
    EXPECT_EQ(r.colorantNames, (Names{"Black", "Cyan", "Gold"}));
    ASSERT_EQ(r.inks.size(), 3u);
    ASSERT_EQ(r.colors.size(), 3u);
    ASSERT_EQ(r.colorSpaces.size(), 3u);
    EXPECT_EQ(r.imageResolution, 100.0);
    // "TO" lists Gold only: the others follow it.
    EXPECT_EQ(r.inks[0].trapOrder, 1);
    EXPECT_EQ(r.inks[1].trapOrder, 2);
    EXPECT_EQ(r.inks[2].trapOrder, 0);
    // The factor is 1 - 10^(-0.6 * density). Black with 1.7 gives 1 - 10^-1.02, about 0.9045, Cyan
    // with 1.0 gives about 0.7488, and a density of 0 gives exactly 0. The factor grows with the
    // density but stays below 1.
    EXPECT_NEAR(r.inks[0].densityFactor, 1 - std::pow(10.0, -1.02), 1e-12);
    EXPECT_NEAR(r.inks[1].densityFactor, 0.749, 0.0005);
    EXPECT_EQ(r.inks[2].densityFactor, 0.0);
    EXPECT_EQ(r.inks[0].colorantType, TPDF_ColorantType::Normal);
    EXPECT_EQ(r.inks[1].colorantType, TPDF_ColorantType::Transparent);
    EXPECT_EQ(r.inks[2].colorantType, TPDF_ColorantType::Opaque);
    EXPECT_EQ(r.colorSpaces[1].GetType(), CPDF_CST_DeviceCMYK);
    EXPECT_TRUE(r.colors[2].IsEqual(CPDF_Color(std::vector<double>{0, 0, 0, 1}), 0));
    // The line labelled Neutral Density prints the converted factor, so Black shows 0.904501 and
    // not the 1.7 it was built with.
    EXPECT_EQ(Report(&TPDF_WriteEngineInkSetup, r),
              "Trapping Details:\n"
              "Bitmap Trapping:                    IgnoreAll\n"
              "Complex Bitmap Timeout:             12.5 s\n"
              "Colorant[1 of 3]:\n"
              "    Name:               Black\n"
              "    Neutral Density:    0.904501\n"
              "    Colorant Type:      Normal\n"
              "    Trap Order:         1\n"
              "Colorant[2 of 3]:\n"
              "    Name:               Cyan\n"
              "    Neutral Density:    0.748811\n"
              "    Colorant Type:      Transparent\n"
              "    Trap Order:         2\n"
              "Colorant[3 of 3]:\n"
              "    Name:               Gold\n"
              "    Neutral Density:    0\n"
              "    Colorant Type:      Opaque\n"
              "    Trap Order:         0\n");

    TENG_InkSetup fromArrays;
    TENG_InkEntry entry;
    // On the way in this field holds the plain neutral density, and on the way out the converted
    // factor: 1.0 becomes 0.748811. Passing an already filled entry in again would therefore
    // convert it twice. The type and the trap order pass through unchanged.
    entry.densityFactor = 1.0;
    entry.colorantType = 3;
    entry.trapOrder = 4;
    // Here the caller supplies the resolution, so 72 has to arrive in place of the 100 that the
    // fill from details writes.
    TPDF_FillEngineInkSetupFromArrays(0, 1.5, {"Spot"}, {CPDF_ColorSpace::DeviceGray()}, {CPDF_Color(1)}, {entry}, 72.0,
                                      fromArrays);
    EXPECT_EQ(fromArrays.colorantNames, (Names{"Spot"}));
    ASSERT_EQ(fromArrays.inks.size(), 1u);
    EXPECT_NEAR(fromArrays.inks[0].densityFactor, 0.748811, 1e-6);
    EXPECT_EQ(fromArrays.inks[0].colorantType, 3);
    EXPECT_EQ(fromArrays.inks[0].trapOrder, 4);
    EXPECT_EQ(fromArrays.imageResolution, 72.0);
    EXPECT_EQ(fromArrays.complexBitmapTimeout, 1.5);
}

// The keep-away record is separate from the trap parameters but is read from the same keys, with
// TW as its horizontal and VORN_TWY as its vertical width. An empty dictionary shows the defaults.
TEST(TPDF_EngineSettings, KeepAwayParams) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    TENG_KeepAwayParams r;
    TPDF_FillKeepAwayParams(TPDF_TrappingParameters(doc.ParseObject("<< >>")), r);
    EXPECT_EQ(Report(&TPDF_WriteKeepAwayParams, r),
              "Keep Away Parameters:\n"
              "Bitmap Trapping:             IgnoreComplex\n"
              "Complex Bitmap Timeout:      30 s\n"
              "Keep Away Direction:         Center\n"
              "Line Join Style:             Bevel\n"
              "Miter Limit:                 5\n"
              "Horizontal Keep Away Width:  0.25 points\n"
              "Vertical Keep Away Width:    0.25 points\n");
    // The record filled with defaults is used again, so each value checked below must have
    // replaced an earlier, different one.
    TPDF_FillKeepAwayParams(TPDF_TrappingParameters(doc.ParseObject(
                                "<< /VORN_BITMAP /IgnoreAll /VORN_BITMAPTIMEOUT 2 /VORN_KEEPAWAYDIR /ChokeDarker "
                                "/VORN_LINEJOIN /Round /VORN_MLIMIT 3 /TW 0.5 /VORN_TWY 0.6 >>")),
                            r);
    EXPECT_EQ(r.bitmapTrapping, TPDF_BitmapTrapping::IgnoreAll);
    EXPECT_EQ(r.complexBitmapTimeout, 2);
    EXPECT_EQ(r.keepAwayDirection, TPDF_KeepAwayDirection::ChokeDarker);
    EXPECT_EQ(r.lineJoin, TPDF_LineJoin::Round);
    EXPECT_EQ(r.miterLimit, 3);
    EXPECT_EQ(r.horizontalWidth, 0.5);
    EXPECT_EQ(r.verticalWidth, 0.6);
}

// Two records count as the same when the settings that decide about black objects agree: the black
// limits and overprint switches, the colorant names, and which colorants are treated as black.
// Trap widths and step limits may differ.
TEST(TPDF_EngineSettings, SameBlackSettings) {
    TENG_TrapParams base;
    base.colorantNames = {"Black", "Cyan"};
    base.colorantSettings.resize(2);
    base.colorantSettings[0].treatAsBlack = true;
    struct Case {
        const char* what;
        std::function<void(TENG_TrapParams&)> change;
        bool same;
    };
    // Each row changes one thing in a copy of the base record. The colour limit is moved by only
    // 1e-12, which shows that limits are compared exactly and without tolerance. In the count row
    // only the names get shorter while the settings keep their two entries, so the number of names
    // has to be compared as well.
    const Case cases[] = {
        {"nothing", [](TENG_TrapParams&) {}, true},
        {"trap width", [](TENG_TrapParams& r) { r.horizontalTrapWidth = 3; }, true},
        {"step limit", [](TENG_TrapParams& r) { r.colorantSettings[1].stepLimit = 0.9; }, true},
        {"black colour limit", [](TENG_TrapParams& r) { r.blackColorLimit += 1e-12; }, false},
        {"black font size", [](TENG_TrapParams& r) { r.blackFontSizeOverprintLimit = 11; }, false},
        {"black bitmap overprint", [](TENG_TrapParams& r) { r.blackBitmapOverprint = true; }, false},
        {"black fill overprint", [](TENG_TrapParams& r) { r.blackFillOverprint = true; }, false},
        {"black stroke width", [](TENG_TrapParams& r) { r.blackStrokeWidthOverprintLimit = 2; }, false},
        {"names", [](TENG_TrapParams& r) { r.colorantNames[1] = "Gold"; }, false},
        {"count", [](TENG_TrapParams& r) { r.colorantNames.pop_back(); }, false},
        {"treat as black", [](TENG_TrapParams& r) { r.colorantSettings[1].treatAsBlack = true; }, false},
    };
    for (const Case& c : cases) {
        TENG_TrapParams other = base;
        c.change(other);
        EXPECT_EQ(TPDF_SameBlackSettings(base, other), c.same) << c.what;
    }
}

// A record made for other inks is made to fit the details: their names in
// their order, each colorant's settings from the record when it names the
// colorant, else those of a parameter set without keys; every other field is
// the record's, with keep-away off and the width factors limited.
TEST(TPDF_EngineSettings, ConvertedRecordFitsTheDetails) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_ColorantDetails details = BlackAndCyan(doc);
    TENG_TrapParams record;
    record.colorantNames = {"Spot", "Cyan"};
    record.colorantSettings.resize(2);
    // The values are the step limit, the colour scaling and the treat-as-black flag, in that
    // order. Spot is not among the details, so its values must not turn up in the result, not even
    // at index 0, where Black will stand.
    record.colorantSettings[0] = {0.7, 0.4, true};
    record.colorantSettings[1] = {0.6, 0.5, true};
    record.imageResolution = 300;
    record.retrapBoundaries = false;
    record.keepAwayEnabled = true;
    record.blackWidth = 100;
    record.smallFontTrapWidthRatio = 0;
    record.horizontalTrapWidth = 0.5;
    record.verticalTrapWidth = 0.25;

    TENG_TrapParams out;
    TPDF_ConvertEngineTrapRecord(details, record, out);
    EXPECT_EQ(out.colorantNames, (Names{"Black", "Cyan"}));
    ASSERT_EQ(out.colorantSettings.size(), 2u);
    // The record does not name Black, so it gets the defaults 0.25 and 1, and its flag is derived
    // from the density in the details. Cyan is matched by name and keeps the flag from the record,
    // although its density of 0.61 would not give it one.
    EXPECT_EQ(out.colorantSettings[0].stepLimit, 0.25);
    EXPECT_EQ(out.colorantSettings[0].trapColorScaling, 1.0);
    EXPECT_TRUE(out.colorantSettings[0].treatAsBlack);  // neutral density 1.7
    EXPECT_EQ(out.colorantSettings[1].stepLimit, 0.6);
    EXPECT_EQ(out.colorantSettings[1].trapColorScaling, 0.5);
    EXPECT_TRUE(out.colorantSettings[1].treatAsBlack);
    EXPECT_EQ(out.imageResolution, 300);
    EXPECT_FALSE(out.retrapBoundaries);
    EXPECT_FALSE(out.keepAwayEnabled);
    EXPECT_EQ(out.horizontalTrapWidth, 0.5);
    EXPECT_EQ(out.verticalTrapWidth, 0.25);
    // The larger trap width is 0.5, so the black width of 100 is limited to 15 / 0.5 = 30. The
    // small-font ratio of 0 is exempt from the lower limit and stays 0.
    EXPECT_NEAR(out.blackWidth, 30, 1e-12);
    EXPECT_EQ(out.smallFontTrapWidthRatio, 0);

    // Converted in place, and converted again: nothing changes any more.
    TENG_TrapParams same = record;
    // Input and output are the same object here, so the old names and settings must be read before
    // the new lists overwrite them. Otherwise Cyan would no longer find its own settings.
    TPDF_ConvertEngineTrapRecord(details, same, same);
    EXPECT_EQ(Report(&TPDF_WriteEngineTrapParams, same), Report(&TPDF_WriteEngineTrapParams, out));
    EXPECT_EQ(same.colorantNames, out.colorantNames);
    TENG_TrapParams again;
    // The output already has the names of the details and a black width at its limit of 30, so a
    // second pass has nothing left to drop, add or cut.
    TPDF_ConvertEngineTrapRecord(details, out, again);
    ASSERT_EQ(again.colorantSettings.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(again.colorantSettings[i].stepLimit, out.colorantSettings[i].stepLimit);
        EXPECT_EQ(again.colorantSettings[i].trapColorScaling, out.colorantSettings[i].trapColorScaling);
        EXPECT_EQ(again.colorantSettings[i].treatAsBlack, out.colorantSettings[i].treatAsBlack);
    }
    EXPECT_EQ(again.blackWidth, out.blackWidth);
}

// Records that do not hold together: more names than settings (the names
// without settings count as not named), a name given twice (the first
// counts), and details without colorants (empty lists).
TEST(TPDF_EngineSettings, ConvertedRecordOfUnevenLists) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_ColorantDetails details = BlackAndCyan(doc);
    TENG_TrapParams record;
    // Three names meet two settings: index 0 belongs to the first Cyan, index 1 to the second, and
    // Black at index 2 has none. A lookup that trusted the number of names would read past the end
    // of the settings.
    record.colorantNames = {"Cyan", "Cyan", "Black"};
    record.colorantSettings.resize(2);
    record.colorantSettings[0] = {0.1, 0.2, false};
    record.colorantSettings[1] = {0.3, 0.4, true};
    TENG_TrapParams out;
    TPDF_ConvertEngineTrapRecord(details, record, out);
    ASSERT_EQ(out.colorantSettings.size(), 2u);
    EXPECT_EQ(out.colorantSettings[0].stepLimit, 0.25);  // Black has no settings in the record
    EXPECT_TRUE(out.colorantSettings[0].treatAsBlack);
    // The first Cyan supplies 0.1 and false; had the second one won, this would be 0.3 and true.
    EXPECT_EQ(out.colorantSettings[1].stepLimit, 0.1);
    EXPECT_FALSE(out.colorantSettings[1].treatAsBlack);

    // The output still holds two colorants from the conversion above, so the empty lists also show
    // that old entries are cleared.
    TPDF_ConvertEngineTrapRecord(TPDF_ColorantDetails(&doc), record, out);
    EXPECT_TRUE(out.colorantNames.empty());
    EXPECT_TRUE(out.colorantSettings.empty());
}
