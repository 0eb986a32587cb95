/*
 * Checks the global registry of screens and what is derived from it: positions, description texts
 * and halftones. Tests register system colorants and definitions, build a text or a halftone from
 * them and turn it back into fields or a TPDF_ScreenIdentity. An identity holds plain positions in
 * the registry, so it fits only the contents it was made for. Because the registry is shared, the
 * fixture empties it around each of its tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CPDF/CPDF_Type1Halftone.h"
#include "CPDF/CPDF_Type5Halftone.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "TPDF/TPDF_ScreenDescription.h"
#include "TPDF/TPDF_ScreenRegistry.h"

namespace {

using Fields = std::vector<std::string>;

// Clearing in the constructor guards against entries left by other code in the process; clearing
// in the destructor keeps this test's entries from reaching the next one.
class Screens : public ::testing::Test {
protected:
    Screens() { TPDF_ClearScreenRegistry(); }
    ~Screens() override { TPDF_ClearScreenRegistry(); }

    // The defaults are set first so that they cannot overwrite the name and the spot function.
    static TPDF_ScreenDefinition Named(const std::string& name) {
        TPDF_ScreenDefinition d;
        d.SetBuiltInDefaults();
        d.name = name;
        d.spotFunctionName = "Round";
        return d;
    }
    // Registers the process colorants so that Cyan has position 0 and Black position 3, the
    // numbers expected in the tests below.
    static void Vornsettes() {
        for (const char* c : {"Cyan", "Magenta", "Yellow", "Black"}) TPDF_AddSystemColorant("Vornsettes", c, 45.0);
    }
};

}  // namespace

// A failed search for a name gives -1, while a bad position gives an empty value: an invalid
// definition, an empty name or an angle of 0.
TEST_F(Screens, EmptyRegistry) {
    EXPECT_EQ(TPDF_ScreenDefinitionCount(), 0);
    EXPECT_EQ(TPDF_ScreenDefinitionIndex("x"), -1);
    EXPECT_EQ(TPDF_ScreenCalibrationAt(0), "");
    // Positions outside the containers are refused.
    EXPECT_FALSE(TPDF_GetScreenDefinitionAt(3).isValid);
    EXPECT_EQ(TPDF_ScreenDefinitionNameAt(-1), "");
    EXPECT_DOUBLE_EQ(TPDF_SystemColorantAngle(0, 7), 0.0);
}

TEST_F(Screens, DefinitionsInByteOrder) {
    for (const char* n : {"b", "B", "ab"}) TPDF_AddScreenDefinition(Named(n));
    EXPECT_EQ(TPDF_ScreenDefinitionNameAt(0), "B");
    EXPECT_EQ(TPDF_ScreenDefinitionNameAt(1), "ab");
    EXPECT_EQ(TPDF_ScreenDefinitionNameAt(2), "b");
    // Adding a known name replaces the definition: the count stays 3 and the frequency becomes
    // 133.
    TPDF_ScreenDefinition again = Named("b");
    again.frequency = 133.0;
    TPDF_AddScreenDefinition(again);
    EXPECT_EQ(TPDF_ScreenDefinitionCount(), 3);
    EXPECT_DOUBLE_EQ(TPDF_GetScreenDefinition("b").frequency, 133.0);
    // A definition that sorts first after the index order was built.
    TPDF_AddScreenDefinition(Named("A"));
    EXPECT_EQ(TPDF_GetScreenDefinitionAt(0).name, "A");

    // Asking for an unknown name leaves an entry behind: the count goes from 4 to 5 and the name
    // is then known, but it gets no position. Loops over positions must not assume that each
    // counted entry has one.
    const TPDF_ScreenDefinition unknown = TPDF_GetScreenDefinition("zz");
    EXPECT_FALSE(unknown.isValid);
    EXPECT_EQ(TPDF_ScreenDefinitionCount(), 5);
    EXPECT_TRUE(TPDF_HasScreenDefinition("zz"));
    EXPECT_EQ(TPDF_ScreenDefinitionIndex("zz"), -1);
}

TEST_F(Screens, SystemColorantsKeepProcessColorantsFirst) {
    for (const char* c : {"Red", "Black", "Cyan", "Yellow", "Magenta"}) TPDF_AddSystemColorant("S", c, 15.0);
    // Unlike a definition, a system colorant is not replaced when it is added again; Cyan keeps
    // its 15 degrees.
    TPDF_AddSystemColorant("S", "Cyan", 99.0);
    std::vector<std::string> names;
    for (const TPDF_SystemColorant& c : TPDF_GetSystemColorants("S")) names.push_back(c.colorant);
    EXPECT_EQ(names, (Fields{"Cyan", "Magenta", "Yellow", "Black", "Red"}));
    EXPECT_DOUBLE_EQ(TPDF_GetSystemColorants("S")[0].angle, 15.0);
}

TEST_F(Screens, MappedColorantsAndIndices) {
    TPDF_ScreenDefinition d;
    // With 0 as second argument, a colorant the system does not know falls back to Black; with 1
    // it maps to nothing, and neither does Cyan while no colorants are registered.
    d.SetScreenSystem("Vornsettes", 0);
    d.ApplyKindDefaults();
    EXPECT_EQ(d.MappedColorant("Orange"), "Black");
    EXPECT_EQ(d.MappedColorant("Cyan"), "Cyan");
    d.SetScreenSystem("Vornsettes", 1);
    EXPECT_EQ(d.MappedColorant("Orange"), "");
    EXPECT_EQ(d.MappedColorant("Cyan"), "");

    Vornsettes();
    TPDF_AddScreenDefinition(Named("Std"));
    // Orange takes the position of Black, which is 3.
    EXPECT_EQ(TPDF_ColorantScreenIndices(0, {"Cyan", "Orange"}), (std::vector<std::int32_t>{0, 3}));
}

// Names are matched exactly, case included: "round" does not get the SimpleDot of "Round", and
// "Diamond" needs its suffix to give Diamond.
TEST_F(Screens, SpotFunctions) {
    EXPECT_EQ(TPDF_SpotFunctionForDotShape("Round"), "SimpleDot");
    EXPECT_EQ(TPDF_SpotFunctionForDotShape("round"), "Round");
    EXPECT_EQ(TPDF_SpotFunctionForDotShape("Checker"), "Square");
    EXPECT_EQ(TPDF_SpotFunctionForDotShape("Diamond"), "Round");
    EXPECT_EQ(TPDF_SpotFunctionForDotShape("Diamond-AM"), "Diamond");
    EXPECT_EQ(TPDF_SpotFunctionForDotShape("InvertedRound"), "InvertedSimpleDot");
}

TEST_F(Screens, DescriptionsParse) {
    EXPECT_FALSE(TPDF_IsScreenDescription("CS 3 "));
    EXPECT_FALSE(TPDF_IsScreenDescription("cs 3 x"));
    EXPECT_TRUE(TPDF_IsScreenDescription("CS 3 x"));
    // Recognition is looser than parsing. A 9 passes here, whereas the parser below refuses a text
    // that has 4 in place of 3.
    EXPECT_TRUE(TPDF_IsScreenDescription("CS 9 abc"));

    struct Case {
        std::string text;
        bool ok;
        Fields fields;
    };
    // Each field follows its length, so "10 Vornsettes" takes ten characters and "3 a b" keeps its
    // space. A length of 0 gives an empty field; a missing, negative or too large length refuses
    // the whole text.
    const Case cases[] = {
        {"CS 3 10 Vornsettes 9 CoverPage", true, {"CS", "3", "Vornsettes", "CoverPage"}},
        {"CS 3 0 5 Black ", true, {"CS", "3", "", "Black"}},
        {"CS 3 3 a b", true, {"CS", "3", "a b"}},
        {"CS 4 1 x", false, {}},
        {"CS 3 x", false, {}},
        {"CS 3 10 abc", false, {}},
        {"CS 3 -1 abc", false, {}},
        {"", false, {}},
        // A length far beyond the text, and a field of 5000 bytes.
        {"CS 3 99999999999999999999 x", false, {}},
        {"CS 3 5000 " + std::string(5000, 'q') + " ", true, {"CS", "3", std::string(5000, 'q')}},
    };
    for (const Case& c : cases) {
        // The old entry shows that the output is emptied on failure too, not only overwritten on
        // success.
        Fields f{"stale"};
        EXPECT_EQ(TPDF_ParseScreenDescription(c.text, f), c.ok) << c.text.substr(0, 30);
        EXPECT_EQ(f, c.fields) << c.text.substr(0, 30);
    }
}

TEST_F(Screens, BuiltDescriptionsAreRecognised) {
    TPDF_ScreenDefinition d;
    d.SetBuiltInDefaults();
    EXPECT_EQ(TPDF_BuildScreenSetName(d.screenSystem, d.variant), "CS 3 10 Vornsettes 9 CoverPage");
    // Long names are written whole (no fixed buffer).
    const std::string longName(300, 'L');
    Fields f;
    ASSERT_TRUE(TPDF_ParseScreenDescription(TPDF_BuildScreenDescription(Named(longName), longName), f));
    // The 18 fields include the leading "CS" and "3".
    ASSERT_EQ(f.size(), 18u);
    EXPECT_EQ(f[3], longName);

    Vornsettes();
    TPDF_AddScreenDefinition(Named("Std"));
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // Screen 0 is "Std", -1 stands for no calibration, and 0 and 3 are the positions for Cyan and
    // for Orange, which borrows Black's.
    const TPDF_ScreenIdentity identity(0, -1, {0, 3});
    const TPDF_Halftone built = TPDF_BuildScreenHalftone(identity, {"Cyan", "Orange"}, scratch);
    ASSERT_EQ(built.GetHalftoneType(), 5);
    EXPECT_EQ(built.GetScreenName(), "Std");
    EXPECT_EQ(built.GetType5Halftone().GetHalftoneName(), "CS 3 10 Vornsettes 9 CoverPage");

    // Its calibration must be registered for a definition that allows any.
    EXPECT_EQ(TPDF_IdentifyHalftoneScreen(built, {"Cyan", "Orange"}), TPDF_ScreenIdentity(-1, -1, {}));
    // The empty name is registered like any other and gets position 0, which is the calibration
    // found below.
    TPDF_AddScreenCalibration("");
    const TPDF_ScreenIdentity found = TPDF_IdentifyHalftoneScreen(built, {"Cyan", "Orange"});
    EXPECT_EQ(found.screen, 0);
    EXPECT_EQ(found.calibration, 0);
    EXPECT_EQ(found.colorantScreens, (std::vector<std::int32_t>{0, 3}));

    // With an empty colorant list the halftone is still a valid type 5 one.
    EXPECT_EQ(TPDF_BuildScreenHalftone(TPDF_ScreenIdentity(0, 0, {}), {}, scratch).GetHalftoneType(), 5);
}

TEST_F(Screens, IdentitiesThatDoNotFitAreRefused) {
    Vornsettes();
    TPDF_AddScreenDefinition(Named("Std"));
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    struct Case {
        TPDF_ScreenIdentity identity;
        Fields colorants;
    };
    // One definition and four colorants are registered. Refused are colorant positions -1 and 7,
    // one position for two colorants, and screens 5 and -1.
    const Case cases[] = {
        {TPDF_ScreenIdentity(0, 0, {-1}), {"Cyan"}},
        {TPDF_ScreenIdentity(0, 0, {7}), {"Cyan"}},
        {TPDF_ScreenIdentity(0, 0, {0}), {"Cyan", "Magenta"}},
        {TPDF_ScreenIdentity(5, 0, {0}), {"Cyan"}},
        {TPDF_ScreenIdentity(-1, 0, {0}), {"Cyan"}},
    };
    for (const Case& c : cases) {
        const TPDF_Halftone h = TPDF_BuildScreenHalftone(c.identity, c.colorants, scratch);
        EXPECT_TRUE(h.IsNull());
        EXPECT_EQ(h.GetScreenName(), "");
    }
}

TEST_F(Screens, IdentifyWithEmptyRegistry) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    const CPDF_Halftone one(CPDF_Type1Halftone(scratch, 100.0, 45.0, "Round", "CS 3 1 x"));
    std::map<std::string, CPDF_Halftone> colorants{{"Cyan", one}};
    const CPDF_Halftone five(CPDF_Type5Halftone(scratch, one, colorants, "CS 3 1 x 1 y"));
    EXPECT_EQ(TPDF_IdentifyHalftoneScreen(TPDF_Halftone(five, ""), {"Cyan"}), TPDF_ScreenIdentity(-1, -1, {}));
    // No halftone at all gives the default identity, which is distinct from the -1 values of a
    // halftone that matches nothing.
    EXPECT_EQ(TPDF_IdentifyHalftoneScreen(TPDF_Halftone(), {"Cyan"}), TPDF_ScreenIdentity());
    EXPECT_EQ(TPDF_IdentifyHalftoneScreen(TPDF_Halftone(one, ""), {"Cyan"}), TPDF_ScreenIdentity(-1, -1, {}));
}

TEST_F(Screens, MatchingByFrequencyAndName) {
    Vornsettes();
    TPDF_ScreenDefinition a = Named("A");
    // No calibration is registered in this test. Definitions that allow other ones would need it
    // to match, as the halftone test above shows.
    a.allowOtherCalibration = false;
    TPDF_ScreenDefinition b = Named("B");
    b.allowOtherCalibration = false;
    TPDF_AddScreenDefinition(a);
    TPDF_AddScreenDefinition(b);
    Fields s, f;
    ASSERT_TRUE(TPDF_ParseScreenDescription(TPDF_BuildScreenSetName("Vornsettes", "CoverPage"), s));
    ASSERT_TRUE(TPDF_ParseScreenDescription(TPDF_BuildScreenDescription(a, ""), f));
    std::int32_t index = -9, calibration = -9;
    // Both definitions fit, as they differ only in name; an empty name takes the first. With "B"
    // the same fields lead to position 1.
    EXPECT_TRUE(TPDF_MatchScreenDescription(s, "", f, index, calibration));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(TPDF_MatchScreenDescription(s, "B", f, index, calibration));
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(TPDF_MatchScreenDescription(s, "C", f, index, calibration));
    // Frequency within 1/65535.
    f[4] = "100.00001";
    // 1/65535 is about 0.000015. A difference of 0.00001 from 100 is within it, 0.0001 is not.
    EXPECT_TRUE(TPDF_MatchScreenDescription(s, "", f, index, calibration));
    f[4] = "100.0001";
    EXPECT_FALSE(TPDF_MatchScreenDescription(s, "", f, index, calibration));
}

TEST(ScreenIdentity, ColorantScreensAndEquality) {
    // A single position other than -1 is enough, and 0 counts as a real one.
    EXPECT_FALSE(TPDF_ScreenIdentity(0, 0, {-1, -1}).HasColorantScreen());
    EXPECT_TRUE(TPDF_ScreenIdentity(0, 0, {-1, 0}).HasColorantScreen());
    EXPECT_NE(TPDF_ScreenIdentity(0, 0, {1, 2}), TPDF_ScreenIdentity(0, 0, {1, 2, 3}));
    EXPECT_EQ(TPDF_ScreenIdentity(), TPDF_ScreenIdentity(-2, -2, {}));
}
