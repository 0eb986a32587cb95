/*
 * Checks that trap enumeration values turn into the expected texts and that the texts turn back
 * into the same values. One table-driven test sends a list of enumerations through a common loop,
 * where the position of a text in its list is the value expected for it. The remaining tests cover
 * what that loop leaves out: tables checked only from value to text, extra texts that read as an
 * existing value, and the increment that lets a loop run up to Count. The tests share no state, so
 * their order does not matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TPDF/TPDF_TrapEnums.h"

namespace {

// Holds a conversion and its inverse as plain function pointers, so the long and short forms of
// one enumeration can be separate cases. The index of a text in names is its expected value, so
// reordering the list changes what is tested.
struct EnumCase {
    const char* what;
    std::string (*toName)(int);
    int (*fromName)(const std::string&);
    std::vector<std::string> names;
};

}  // namespace

// Every name reads back as its value and every value writes its name; a
// value outside the table writes the empty text and an unknown or
// differently cased name reads as -1.
TEST(TPDF_TrapEnums, NamesBothWays) {
    const EnumCase cases[] = {
        {"process colorant", &TPDF_ProcessColorant::ToString, &TPDF_ProcessColorant::FromString,
         {"Cyan", "Magenta", "Yellow", "Black"}},
        {"colorant type", &TPDF_ColorantType::ToString, &TPDF_ColorantType::FromString,
         {"Transparent", "Normal", "Opaque", "OpaqueIgnore"}},
        {"image trap placement", &TPDF_ImageTrapPlacement::ToString, &TPDF_ImageTrapPlacement::FromString,
         {"Center", "Choke", "Normal", "Spread"}},
        {"keep-away direction", &TPDF_KeepAwayDirection::ToString, &TPDF_KeepAwayDirection::FromString,
         {"Center", "ChokeDarker", "ChokeLighter"}},
        {"bitmap trapping", &TPDF_BitmapTrapping::ToString, &TPDF_BitmapTrapping::FromString,
         {"TrapAll", "IgnoreComplex", "IgnoreAll"}},
        {"trap shaping", &TPDF_TrapShaping::ToString, &TPDF_TrapShaping::FromString, {"None", "Automatic"}},
        {"trap shaping short", &TPDF_TrapShaping::ToShortString, &TPDF_TrapShaping::FromShortString, {"N", "A"}},
        {"line join", &TPDF_LineJoin::ToString, &TPDF_LineJoin::FromString, {"Miter", "Round", "Bevel"}},
        {"line join short", &TPDF_LineJoin::ToShortString, &TPDF_LineJoin::FromShortString, {"M", "R", "B"}},
        {"text grouping", &TPDF_TextGrouping::ToString, &TPDF_TextGrouping::FromString, {"N", "L", "W", "C"}},
        {"trap ink role", &TPDF_TrapInkRole::ToString, &TPDF_TrapInkRole::FromString, {"N", "I", "C", "G"}},
    };
    for (const EnumCase& c : cases) {
        // All cases run the same expectations, so this trace is what tells which table a failure
        // belongs to.
        SCOPED_TRACE(c.what);
        const int n = static_cast<int>(c.names.size());
        for (int v = 0; v < n; ++v) {
            EXPECT_EQ(c.toName(v), c.names[static_cast<std::size_t>(v)]);
            EXPECT_EQ(c.fromName(c.names[static_cast<std::size_t>(v)]), v);
        }
        // With three names n is 3, the first value past the table. A failed read gives -1, so -1
        // has to write the empty text as well.
        EXPECT_EQ(c.toName(n), "");
        EXPECT_EQ(c.toName(-1), "");
        EXPECT_EQ(c.fromName(""), -1);
        // This probe works for every case only while no table contains "X" as a name.
        EXPECT_EQ(c.fromName("X"), -1);
        // Case and length matter.
        std::string lower = c.names[0];
        // The arithmetic needs a first name that starts with an ASCII capital: 'C' becomes 'c'.
        // The lowered text must also not be another name of the same table.
        lower[0] = static_cast<char>(lower[0] - 'A' + 'a');
        EXPECT_EQ(c.fromName(lower), -1);
        EXPECT_EQ(c.fromName(c.names[0] + " "), -1);
    }
}

TEST(TPDF_TrapEnums, WriteOnlyTables) {
    EXPECT_EQ(TPDF_InkStandard::ToString(0), "Swop");
    EXPECT_EQ(TPDF_InkStandard::ToString(1), "Euro");
    EXPECT_EQ(TPDF_InkStandard::ToString(2), "Toyo");
    EXPECT_EQ(TPDF_InkStandard::ToString(3), "");
    EXPECT_EQ(TPDF_Boolean::ToString(false), "false");
    EXPECT_EQ(TPDF_Boolean::ToString(true), "true");
    const char* modes[] = {"Transparent Objects Hidden", "Traps Hidden", "Overprinted Objects Highlighted",
                           "Traps Highlighted"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(TPDF_DisplayMode::ToString(i), modes[i]);
    EXPECT_EQ(TPDF_DisplayMode::ToString(4), "");
}

// Choke and Spread are placements of their own: a parameter set that stores
// them must read them back, not as the default placement.
TEST(TPDF_TrapEnums, EveryImageTrapPlacementReadsBackAsItself) {
    // The loop needs Count to come directly after the last placement; a value added behind Count
    // would not be visited.
    for (TPDF_ImageTrapPlacement::Value v = TPDF_ImageTrapPlacement::Center; v < TPDF_ImageTrapPlacement::Count; ++v)
        EXPECT_EQ(TPDF_ImageTrapPlacement::FromString(TPDF_ImageTrapPlacement::ToString(v)), v);
    EXPECT_EQ(TPDF_ImageTrapPlacement::FromString("Choke"), TPDF_ImageTrapPlacement::Choke);
    EXPECT_EQ(TPDF_ImageTrapPlacement::FromString("Spread"), TPDF_ImageTrapPlacement::Spread);
}

// Reading is many-to-one here: "S" reads as 3, and 3 writes "G", so the text "S" does not survive
// a round trip although its value does.
TEST(TPDF_TrapEnums, InkRoleAcceptsSAndBAsG) {
    EXPECT_EQ(TPDF_TrapInkRole::FromString("G"), 3);
    EXPECT_EQ(TPDF_TrapInkRole::FromString("S"), 3);
    EXPECT_EQ(TPDF_TrapInkRole::FromString("B"), 3);
    EXPECT_EQ(TPDF_TrapInkRole::FromString("X"), -1);
    EXPECT_EQ(TPDF_TrapInkRole::ToString(3), "G");
}

TEST(TPDF_TrapEnums, IncrementSteps) {
    int count = 0;
    // Miter, Round and Bevel are 0, 1 and 2, and the third increment reaches Count and ends the
    // loop.
    for (TPDF_LineJoin::Value v = TPDF_LineJoin::Miter; v < TPDF_LineJoin::Count; ++v) ++count;
    EXPECT_EQ(count, 3);
}
