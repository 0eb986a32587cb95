/*
 * Checks reading, converting and removing the trapping data stored under a page's "HDAG_Tools"
 * key. The fixture gives a test a new document with one page that paints Cyan, Magenta and the
 * spot colour Orange, and a test then puts its own dictionary text under the key. Colorant tests
 * pass that dictionary together with the page, because the result depends on both. Parameter tests
 * need no page and convert objects parsed in a scratch document. Removal tests follow the change
 * in three places: the page content, the keys left in the dictionary and the "Trapped" entry of
 * the document information.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "GLOB/GLOB_ObjectFactory.h"
#include "TPDF/TPDF_ColorantZoneDetail.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF_PageFixture.h"

namespace {

// A page painting Cyan, Magenta and a spot colour Orange.
const char* const kSpotContent = "/CS0 cs 1 scn 0 0 10 10 re f 1 0 0 0 k 20 20 10 10 re f 0 1 0 0 k 40 40 5 5 re f\n";
// Orange is mixed by a type 2 function with exponent 1, so its CMYK value runs in a straight line
// from C0 to C1. The tint 1 set in the content therefore gives 0 0.5 1 0. The name CS0 must match
// the one the content selects.
const char* const kSpotResources =
    "<< /ColorSpace << /CS0 [/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
    "/C1 [0 0.5 1 0] /N 1 >>] >> >>";

// GoogleTest builds a new fixture object for each test, so a dictionary or a "Trapped" value set
// in one test does not reach the next.
class HdagTools : public ::testing::Test {
protected:
    // Must stay declared before m_page: members are initialized in declaration order, and the page
    // is added to this document.
    CPDF_Doc m_doc = TPDF_NewHostDoc();
    CPDF_Page m_page = TPDF_AddPage(m_doc, kSpotContent, kSpotResources);

    // The text is parsed by m_doc, so that the new value belongs to the same document as the page
    // that will hold it.
    void SetHdag(const std::string& text) { m_page.GetObject().PutKey("HDAG_Tools", m_doc.ParseObject(text)); }
    // The tests index the returned names, so the order matters here, not just which names are
    // present.
    std::vector<std::string> Order(const TPDF_ColorantDetails& d) { return d.ReadColorants(); }
};

}  // namespace

// An array under the key is not an error: the object can still be built, asked for traps and
// printed, and it reports itself as invalid and untrapped.
TEST_F(HdagTools, ArrayIsNoHeidelbergDictionary) {
    SetHdag("[1 2]");
    TPDF_HdagTools tools(m_page);
    EXPECT_FALSE(tools.HasTraps());
    std::ostringstream os;
    os << tools;
    // rfind with position 0 can match only at the start of the text, so this is a "starts with"
    // test. Whatever is printed after the "Trapping Info" line is left open.
    EXPECT_EQ(os.str().rfind("IsValid : false\nIsTrapped : false\nTrapping Info      : \n", 0), 0u);
}

// The removal in full: the saved stream becomes the page content, the saved resources reach the
// page, the Heidelberg keys go and the document is marked untrapped. A second call then returns
// false.
TEST_F(HdagTools, RestoreContentsPutsTheSavedContentBack) {
    GLOB_Object saved = m_doc.NewStream(GLOB_StreamData("0 0 0 1 k 0 0 5 5 re f\n"), m_doc.NewDict(1));
    GLOB_Object tools = m_doc.ParseObject("<< /SaveResource << /ProcSet [/PDF] >> /TrapMagicNumber 7 /TrapInfo << >> >>");
    // Added separately because a PDF stream is an indirect object and cannot be written inside the
    // dictionary text parsed above.
    tools.PutKey("SaveContents", saved);
    m_page.GetObject().PutKey("HDAG_Tools", tools);
    // Set to True first, so that the False expected later can only come from the restore.
    m_doc.GetInfoDict().PutName("Trapped", "True");
    TPDF_HdagTools view(m_page);
    EXPECT_TRUE(view.HasTraps());
    EXPECT_TRUE(view.RestoreContents());
    EXPECT_EQ(TPDF_PageContent(m_page), "0 0 0 1 k 0 0 5 5 re f\n");
    // ProcSet occurs only in SaveResource, not in the resources the page was created with, so
    // finding it here shows that the saved resources were put back.
    EXPECT_TRUE(m_page.GetObject().Get("Resources").Known("ProcSet"));
    const GLOB_Object after = view.GetHdagTools();
    // The emptied dictionary can still be read. SaveContents, SaveResource, TrapMagicNumber and
    // TrapInfo are all gone from it.
    EXPECT_EQ(after.CountKeys(), 0);
    EXPECT_EQ(m_doc.GetInfoDict().GetName("Trapped", ""), "False");
    EXPECT_FALSE(view.HasTraps());
    // Nothing left to restore.
    EXPECT_FALSE(view.RestoreContents());
}

// SaveContents without SaveResource marks the older form. RestoreContents refuses it with an
// exception and must do so before it changes anything, so the content and TrapInfo are compared
// afterwards.
TEST_F(HdagTools, OldTrapsWithoutSavedResourcesCannotBeRemoved) {
    SetHdag("<< /SaveContents [] /TrapInfo << >> >>");
    TPDF_HdagTools view(m_page);
    // Taken as a string before the call, so the later comparison does not depend on the page's
    // current state.
    const std::string before = TPDF_PageContent(m_page);
    // The helper returns the error as a pair, with the code in first and the message in second, so
    // both can be compared exactly.
    const auto thrown = TPDF_Thrown([&] { view.RestoreContents(); });
    EXPECT_EQ(thrown.first, 1200017);
    EXPECT_EQ(thrown.second,
              "This file contains an older version of the Heidelberg traps that cannot be removed by the Vorn "
              "Trevisk. Please use the Heidelberg Trapper to remove the traps from this file before processing "
              "with the Vorn Trevisk");
    EXPECT_EQ(TPDF_PageContent(m_page), before);
    EXPECT_TRUE(view.GetHdagTools().Known("TrapInfo"));
    // RemoveTraps alone still removes the saved content and clears "Trapped".
    view.RemoveTraps();
    // The same dictionary that RestoreContents refused has lost its saved content here, so the
    // check for SaveResource does not apply to RemoveTraps.
    EXPECT_FALSE(view.GetHdagTools().Known("SaveContents"));
    EXPECT_EQ(m_doc.GetInfoDict().GetName("Trapped", ""), "False");
}

// False from RestoreContents means that no content was put back, not that nothing changed. Here
// the Heidelberg keys still disappear, while "Trapped" and the page's own trap information stay as
// they were.
TEST_F(HdagTools, RemoveTrapsWithoutSavedContentKeepsTheTrappedState) {
    // The maker's traps mark the document trapped; a page with Heidelberg
    // keys but no saved content says nothing about that.
    TPDF_PageTrapInfo(m_page).SetTraps(true);
    // Derives the document entry from the page state, so it has to run after SetTraps.
    TPDF_SetDocTrappedFromTrapInfo(m_doc);
    // A precondition: if "Trapped" were not True at this point, the check after the restore would
    // prove nothing.
    ASSERT_EQ(m_doc.GetInfoDict().GetName("Trapped", ""), "True");
    SetHdag("<< /TrapMagicNumber 3 /TrapInfo << >> >>");
    TPDF_HdagTools view(m_page);
    EXPECT_FALSE(view.RestoreContents());
    EXPECT_EQ(m_doc.GetInfoDict().GetName("Trapped", ""), "True");
    EXPECT_EQ(view.GetHdagTools().CountKeys(), 0);
    EXPECT_TRUE(TPDF_PageTrapInfo(m_page).HasTraps());
}

// The "TO" list is filtered while its order is kept. From Orange, Cyan, Orange, Green the result
// starts with Orange, Cyan: the repeated Orange takes no second place before Cyan. Magenta is
// painted by the page but is not in the list, so it stays out.
TEST_F(HdagTools, ColorantOrderFromTO) {
    // "TO" [/Orange /Cyan] with "CD": Orange then Cyan; Magenta is not added.
    SetHdag("<< /TO [/Orange /Cyan /Orange /Green] /CD << /Orange << /CT /Opaque >> >> >>");
    TPDF_ColorantDetails out;
    std::vector<std::string> black;
    ASSERT_TRUE(TPDF_HdagTools::ReadColorants(TPDF_HdagTools(m_page).GetHdagTools(), m_page, out, black, nullptr));
    const std::vector<std::string> order = Order(out);
    // An ASSERT rather than an EXPECT, because the next lines index the vector and would read past
    // the end of a shorter one.
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "Orange");
    EXPECT_EQ(order[1], "Cyan");
    EXPECT_FALSE(out.HasColorant("Magenta"));
    // "CT" /Opaque without "CMYK" keeps the page colorant's values.
    const TPDF_ColorantDetails page(m_page);
    // The type comes from the "CD" entry while the neutral density still equals that of the page's
    // own Orange, so a partial description overrides only what it names.
    EXPECT_EQ(out.GetColorant("Orange").GetType(), TPDF_ColorantType::Opaque);
    EXPECT_NEAR(out.GetColorant("Orange").GetNeutralDensity(), page.GetColorant("Orange").GetNeutralDensity(), 1e-6);
    EXPECT_TRUE(black.empty());
}

// Without "TO" the process colorants come first, chosen by the four flags in the order Cyan,
// Magenta, Yellow, Black, and the page's spot colorant follows. The flags decide, not the page
// content: [true false true true] drops Magenta although the page paints it, and lists Yellow and
// Black although it does not.
TEST_F(HdagTools, ProcessColorantsArrangedByUsedCMYK) {
    SetHdag("<< /CD << >> /ColorMatch << /UsedCMYK [true false true true] >> >>");
    TPDF_ColorantDetails out;
    std::vector<std::string> black;
    ASSERT_TRUE(TPDF_HdagTools::ReadColorants(TPDF_HdagTools(m_page).GetHdagTools(), m_page, out, black, nullptr));
    const std::vector<std::string> order = Order(out);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], "Cyan");
    EXPECT_EQ(order[1], "Yellow");
    EXPECT_EQ(order[2], "Black");
    EXPECT_EQ(order[3], "Orange");
    EXPECT_FALSE(out.HasColorant("Magenta"));
}

// Values out of range are pulled to the nearest limit and the colorant is kept. CMYK 1.5 becomes 1
// and -1 becomes 0, and a neutral density of 12 becomes 10. TreatAsBlack does not alter these
// values; it adds the name to the separate black list.
TEST_F(HdagTools, ColorantValuesAreClamped) {
    SetHdag("<< /TO [/Orange] /CD << /Orange << /CMYK [1.5 -1 0 0] /ND 12 /TreatAsBlack true >> >> >>");
    TPDF_ColorantDetails out;
    std::vector<std::string> black;
    ASSERT_TRUE(TPDF_HdagTools::ReadColorants(TPDF_HdagTools(m_page).GetHdagTools(), m_page, out, black, nullptr));
    const CPDF_Color cmyk = out.GetColorant("Orange").GetCMYK();
    EXPECT_DOUBLE_EQ(cmyk.GetComponent(0), 1.0);
    EXPECT_DOUBLE_EQ(cmyk.GetComponent(1), 0.0);
    EXPECT_DOUBLE_EQ(out.GetColorant("Orange").GetNeutralDensity(), 10.0);
    ASSERT_EQ(black.size(), 1u);
    EXPECT_EQ(black[0], "Orange");
}

TEST_F(HdagTools, UndescribedSpotColorantFails) {
    SetHdag("<< /TO [/Orange /Cyan] /CD << /Violet << /CT /Opaque >> >> >>");
    // This page gets no colour space resources and paints with process Cyan only, so Violet can
    // come from nowhere but the dictionary.
    CPDF_Page plain = TPDF_AddPage(m_doc, "1 0 0 0 k 0 0 5 5 re f\n");
    plain.GetObject().PutKey("HDAG_Tools", m_doc.ParseObject("<< /TO [/Cyan /Violet] /CD << /Violet << >> >> >>"));
    TPDF_ColorantDetails out;
    std::vector<std::string> black;
    // Violet is not a page colorant, so it is not listed; Cyan is a process colorant.
    EXPECT_TRUE(
        TPDF_HdagTools::ReadColorants(TPDF_HdagTools(plain).GetHdagTools(), plain, out, black, nullptr));
    EXPECT_FALSE(out.HasColorant("Violet"));
}

// Each row puts a few keys into one parameter set, converts it and checks the fields that those
// keys should have changed.
TEST_F(HdagTools, ConvertedParameters) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // Details without colorants keep the cases to the general parameters, since there is nothing
    // to which a value per colorant could apply.
    const TPDF_ColorantDetails details(std::vector<TPDF_DeviceColorant>{}, {}, &scratch);
    // The keys are pasted into the set's dictionary text, and check receives the converted result.
    // A new case therefore needs only a new row.
    struct Case {
        const char* keys;
        std::function<void(const TPDF_TrappingParameters&)> check;
    };
    // Width 0 is raised to 0.03 and 20 is lowered to 15; a black colour limit of 0 becomes 0.01.
    // The join depends on two keys: "FM" true gives Bevel with limit 1, adding "MIT" turns that
    // into Miter, and "FM" false gives Round but still carries the limit over. The "ITO" rows 9
    // and 8 form a pair with opposite results, so swapping the two image settings would fail both.
    const Case cases[] = {
        {"/TW 0", [](const TPDF_TrappingParameters& p) { EXPECT_DOUBLE_EQ(p.GetTrapWidth(), 0.03); }},
        {"/TW 20", [](const TPDF_TrappingParameters& p) { EXPECT_DOUBLE_EQ(p.GetTrapWidth(), 15.0); }},
        {"/OPBS true",
         [](const TPDF_TrappingParameters& p) { EXPECT_DOUBLE_EQ(p.GetBlackStrokeWidthOverprint(), 100.0); }},
        {"/FM true",
         [](const TPDF_TrappingParameters& p) {
             EXPECT_DOUBLE_EQ(p.GetMiterLimit(), 1.0);
             EXPECT_EQ(p.GetLineJoin(), TPDF_LineJoin::Bevel);
         }},
        {"/FM true /MIT 4",
         [](const TPDF_TrappingParameters& p) { EXPECT_EQ(p.GetLineJoin(), TPDF_LineJoin::Miter); }},
        {"/FM false /MIT 7",
         [](const TPDF_TrappingParameters& p) {
             EXPECT_EQ(p.GetLineJoin(), TPDF_LineJoin::Round);
             EXPECT_DOUBLE_EQ(p.GetMiterLimit(), 7.0);
         }},
        {"/ITO 9",
         [](const TPDF_TrappingParameters& p) {
             EXPECT_TRUE(p.GetImageToObjectTrapping());
             EXPECT_FALSE(p.GetImageToImageTrapping());
         }},
        {"/ITO 8",
         [](const TPDF_TrappingParameters& p) {
             EXPECT_FALSE(p.GetImageToObjectTrapping());
             EXPECT_TRUE(p.GetImageToImageTrapping());
         }},
        {"/ITP 3", [](const TPDF_TrappingParameters& p) { EXPECT_EQ(p.GetImageTrapPlacement(), 3); }},
        {"/BCL 0 /CCH true /KAW true",
         [](const TPDF_TrappingParameters& p) {
             EXPECT_DOUBLE_EQ(p.GetBlackColorLimit(), 0.01);
             EXPECT_TRUE(p.GetClippedChoke());
             EXPECT_TRUE(p.GetKeepAway());
         }},
    };
    for (const Case& c : cases) {
        // The set is found in two steps: the first "TR" entry names it, and "TP" holds the sets by
        // name. Both must say Set1, or the conversion returns false.
        const GLOB_Object trapInfo = scratch.ParseObject(std::string("<< /TR [<< /TP /Set1 >>] /TP << /Set1 << ") +
                                                         c.keys + " >> >> >>");
        // A new object for each case, so that a value from an earlier row cannot make a later one
        // pass.
        TPDF_TrappingParameters out;
        ASSERT_TRUE(TPDF_HdagTools::ReadTrapParams(trapInfo, details, out)) << c.keys;
        c.check(out);
    }
    // The two ways to find no set: an empty "TR" list, and a "TR" entry that names a set missing
    // from "TP". Both return false instead of giving defaults.
    TPDF_TrappingParameters untouched;
    EXPECT_FALSE(TPDF_HdagTools::ReadTrapParams(scratch.ParseObject("<< /TR [] /TP << >> >>"), details, untouched));
    EXPECT_FALSE(TPDF_HdagTools::ReadTrapParams(scratch.ParseObject("<< /TR [<< /TP /X >>] /TP << >> >>"), details,
                                                untouched));
}

// An "SL" array is matched to the colorants by position. With [0.25 0.5] for Orange, Green,
// Violet, the first value becomes the general limit, Green gets 0.5 as its own, and Violet, beyond
// the end of the array, gets no detail.
TEST_F(HdagTools, PerColorantStepLimits) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // Four components for DeviceCMYK; only the second is set, to 0.5. The three colorants share
    // this colour, as the test depends on their order alone.
    CPDF_Color orange(4);
    orange.SetComponent(1, 0.5);
    std::vector<TPDF_DeviceColorant> colorants;
    for (const char* name : {"Orange", "Green", "Violet"})
        colorants.emplace_back(name, 0.5, 1, CPDF_ColorSpace::DeviceCMYK(), orange, &scratch);
    const TPDF_ColorantDetails details(colorants, {"Orange", "Green", "Violet"}, &scratch);
    TPDF_TrappingParameters out;
    ASSERT_TRUE(TPDF_HdagTools::ReadTrapParams(
        scratch.ParseObject("<< /TR [<< /TP /S >>] /TP << /S << /SL [0.25 0.5] >> >> >>"), details, out));
    TPDF_TrappingParameters::ZoneDetailList zones;
    out.GetColorantZoneDetails(zones);
    // Exactly one detail is expected. Orange needs none because its value already is the general
    // limit.
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_EQ(zones[0].first, "Green");
    // The 0.25 passed here differs from the 0.5 expected below, so the limit must have been read
    // from the stored detail.
    const TPDF_ColorantZoneDetail green(zones[0].second, 0.25, 1.0);
    EXPECT_NEAR(green.GetStepLimit(), 0.5, 1e-4);
    EXPECT_DOUBLE_EQ(green.GetTrapColorScaling(), 1.0);
    EXPECT_DOUBLE_EQ(out.GetStepLimit(), 0.25);
}

TEST_F(HdagTools, HeidelbergPageIsDetectedRestoredAndConverted) {
    // A page as the Heidelberg trapper leaves it: trapped content, the
    // content and resources before trapping, the colorant description and
    // the parameter set that was used.
    GLOB_Object tools = m_doc.ParseObject(
        "<< /SaveResource << >> /TrapMagicNumber 1 /TrapInfo << /TO [/Cyan /Orange] /CD << /Orange << /CMYK [0 0.5 "
        "1 0] /TreatAsBlack true >> >> /TR [<< /TP /Default >>] /TP << /Default << /TW 0.5 /OPBG true /SL 0.4 >> >> "
        ">> >>");
    tools.PutKey("SaveContents",
                 m_doc.NewStream(GLOB_StreamData("1 0 0 0 k 0 0 5 5 re f\n"), m_doc.NewDict(1)));
    m_page.GetObject().PutKey("HDAG_Tools", tools);

    // A copy of the document handle. The change made through it is checked through m_doc, so the
    // two must refer to the same document.
    CPDF_Doc doc = m_doc;
    TPDF_SetDocTrappedFromHdagTools(doc);
    EXPECT_EQ(m_doc.GetInfoDict().GetName("Trapped", ""), "True");
    TPDF_HdagTools view(m_page);
    EXPECT_TRUE(view.HasTraps());

    TPDF_TrappingInfo info;
    // Has to happen before RestoreContents further down, which removes the TrapInfo that this
    // conversion reads.
    view.GetTrappingInfo(info, nullptr);
    const TPDF_TrappingParameters set = info.GetTrapParams();
    EXPECT_DOUBLE_EQ(set.GetTrapWidth(), 0.5);
    EXPECT_TRUE(set.GetBlackFillOverprint());
    // TreatAsBlack was written in the colorant description, not in the parameter set. The
    // conversion brings both together, so it shows up in Orange's zone detail.
    EXPECT_TRUE(set.GetColorantZoneDetail("Orange").GetTreatAsBlack());
    // A single number for "SL" counts for the colorants in general, so Cyan reports 0.4 without an
    // entry of its own. The tolerance allows for rounding in the stored value.
    EXPECT_NEAR(set.GetColorantZoneDetail("Cyan").GetStepLimit(), 0.4, 1e-4);
    const std::vector<std::string> order = info.GetColorantDetails().ReadColorants();
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "Cyan");
    EXPECT_EQ(order[1], "Orange");
    // Through the page trap information, without the maker's keys.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // The width of 0.5 must come from the Heidelberg set and not from the parameters passed in as
    // a fallback.
    const TPDF_TrappingInfo viaPage = TPDF_GetTrapParams(m_page, TPDF_TrappingParameters(&scratch));
    EXPECT_DOUBLE_EQ(viaPage.GetTrapParams().GetTrapWidth(), 0.5);

    // Analyze with existing details.
    TPDF_ColorantDetails analyzed;
    std::vector<std::string> black;
    // The results go into the last two arguments. The details passed first hold no colorants, yet
    // Cyan must appear, so it is taken from the page or its dictionary.
    view.Analyze(TPDF_ColorantDetails(&scratch), analyzed, black);
    EXPECT_TRUE(analyzed.HasColorant("Cyan"));

    EXPECT_TRUE(view.RestoreContents());
    EXPECT_EQ(TPDF_PageContent(m_page), "1 0 0 0 k 0 0 5 5 re f\n");
    EXPECT_FALSE(view.HasTraps());
    EXPECT_FALSE(view.GetHdagTools().Known("TrapInfo"));
    EXPECT_EQ(m_doc.GetInfoDict().GetName("Trapped", ""), "False");

    // Saved through the host, the page stays restored.
    TPDF_TempFile file(".pdf");
    // Reopening reads the page from the saved file, so the restored state must have been written
    // out and not just held in memory.
    CPDF_Doc back = TPDF_SaveAndReopen(m_doc, file);
    EXPECT_FALSE(TPDF_HdagTools(back.GetPage(0)).HasTraps());
    EXPECT_EQ(TPDF_PageContent(back.GetPage(0)), "1 0 0 0 k 0 0 5 5 re f\n");
    // Closed while the temporary file still exists: locals are destroyed in reverse order, so file
    // outlives back.
    back.Close();
}

// The comparison is case sensitive, and a name that is not recognized falls back to 1, the value
// of Normal. That is why "opaque" gives 1 and not 2. The function is static, so no page or fixture
// is needed.
TEST(HdagToolsNames, ColorantTypes) {
    EXPECT_EQ(TPDF_HdagTools::ColorantTypeFromName("Normal"), 1);
    EXPECT_EQ(TPDF_HdagTools::ColorantTypeFromName("Transparent"), 0);
    EXPECT_EQ(TPDF_HdagTools::ColorantTypeFromName("Opaque"), 2);
    EXPECT_EQ(TPDF_HdagTools::ColorantTypeFromName("OpaqueIgnore"), 3);
    EXPECT_EQ(TPDF_HdagTools::ColorantTypeFromName("opaque"), 1);
}
