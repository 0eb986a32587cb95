/*
 * Checks the colorant zone dictionary view from construction through reading, comparing,
 * validating and printing. Most tests parse a small dictionary inside an in-memory document and
 * wrap it with fallback values for SL and TCS. Those fallbacks stand in for absent keys, while a
 * key of the wrong type makes its reader throw. VORN_BINK has no fallback, so a caller must ask
 * HasTreatAsBlack before reading it. Validate works on the raw object and needs no wrapper.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_ColorantZoneDetail.h"
#include "TPDF_TestUtil.h"

namespace {

// Gives the streamed text as a string, for the exact match in the Report test and for the failure
// message in Equality.
std::string Report(const TPDF_ColorantZoneDetail& z) {
    std::ostringstream os;
    os << z;
    return os.str();
}

}  // namespace

TEST(TPDF_ColorantZoneDetail, Construction) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    // With just a document, the constructor makes an indirect dictionary and writes both defaults
    // into it, so Known finds keys that nobody set.
    const TPDF_ColorantZoneDetail fresh(&doc);
    EXPECT_TRUE(fresh.GetObject().IsIndirect());
    EXPECT_EQ(fresh.GetObject().GetImpl(), doc.GetImpl());
    EXPECT_EQ(fresh.GetStepLimit(), 0.25);
    EXPECT_EQ(fresh.GetTrapColorScaling(), 1.0);
    EXPECT_TRUE(fresh.GetObject().Known("SL"));
    EXPECT_TRUE(fresh.GetObject().Known("TCS"));
    const TPDF_ColorantZoneDetail valued(0.3, 0.8, &doc);
    EXPECT_FALSE(valued.GetObject().IsIndirect());
    EXPECT_EQ(valued.GetObject().GetReal("SL"), 0.3);
    EXPECT_EQ(valued.GetObject().GetReal("TCS"), 0.8);
    // Without a document argument the dictionary must land in some document other than the local
    // one.
    EXPECT_NE(TPDF_ColorantZoneDetail(0.3, 0.8).GetObject().GetImpl(), doc.GetImpl());
    // A wrapped dictionary reads missing keys from the view's defaults.
    const TPDF_ColorantZoneDetail wrapped(doc.ParseObject("<< /SL 1 >>"), 0.4, 0.6);
    EXPECT_EQ(wrapped.GetStepLimit(), 1.0);
    EXPECT_EQ(wrapped.GetTrapColorScaling(), 0.6);
}

TEST(TPDF_ColorantZoneDetail, TreatAsBlack) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    TPDF_ColorantZoneDetail z(doc.ParseObject("<< >>"), 0.25, 1.0);
    EXPECT_FALSE(z.HasTreatAsBlack());
    const auto missing = TPDF_Thrown([&] { z.GetTreatAsBlack(); });
    EXPECT_EQ(missing.first, 1151008);
    EXPECT_EQ(missing.second, "Unable to find VORN_BINK");
    // Removing an absent key must neither throw nor leave an entry behind, hence the count of 0.
    z.RemoveTreatAsBlack();
    EXPECT_EQ(z.GetObject().CountKeys(), 0);
    // Presence and value are separate: a stored false still counts as present.
    z.SetTreatAsBlack(false);
    EXPECT_TRUE(z.HasTreatAsBlack());
    EXPECT_FALSE(z.GetTreatAsBlack());
    z.RemoveTreatAsBlack();
    EXPECT_FALSE(z.HasTreatAsBlack());
    // A key of the wrong type makes its reader throw.
    const TPDF_ColorantZoneDetail wrong(doc.ParseObject("<< /SL /x /VORN_BINK 1 >>"), 0.25, 1.0);
    EXPECT_EQ(TPDF_Thrown([&] { wrong.GetStepLimit(); }).first, 1151007);
    EXPECT_EQ(TPDF_Thrown([&] { wrong.GetTreatAsBlack(); }).first, 1151007);
}

TEST(TPDF_ColorantZoneDetail, Equality) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    auto z = [&](const char* text, double sl = 0.25, double tcs = 1.0) {
        return TPDF_ColorantZoneDetail(doc.ParseObject(text), sl, tcs);
    };
    struct Case {
        TPDF_ColorantZoneDetail a, b;
        bool equal;
    };
    // Comparison uses effective values, so an absent SL with fallback 0.25 equals a stored 0.25.
    // In the second row the 0.9 fallback is ignored because SL is stored. A difference of 0.000005
    // passes and 0.0001 does not. VORN_BINK differs between absent and false, although both might
    // seem to mean no.
    const Case cases[] = {
        {z("<< /SL 0.25 >>"), z("<< >>"), true},
        {z("<< >>", 0.3), z("<< /SL 0.3 >>", 0.9), true},
        {z("<< >>", 0.3), z("<< >>", 0.9), false},
        {z("<< /SL 0.2 >>"), z("<< /SL 0.200005 >>"), true},
        {z("<< /SL 0.2 >>"), z("<< /SL 0.2001 >>"), false},
        {z("<< /TCS 0.5 >>"), z("<< /TCS 0.6 >>"), false},
        {z("<< /VORN_BINK false >>"), z("<< >>"), false},
        {z("<< /VORN_BINK true >>"), z("<< /VORN_BINK true >>"), true},
        {z("<< /VORN_BINK true >>"), z("<< /VORN_BINK false >>"), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.IsEqual(c.b), c.equal) << Report(c.a) << "/" << Report(c.b);
        // Swapping the operands must not change the result, whichever side relies on a fallback.
        EXPECT_EQ(c.b.IsEqual(c.a), c.equal);
    }
}

TEST(TPDF_ColorantZoneDetail, Validate) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        const char* object;
        const char* message;
    };
    // The upper limit of SL is 1.01 inclusive, while TCS stops at 1, so 1.01 passes for one and
    // fails for the other. Faults in several keys are joined by a newline with none at the end. A
    // non-dictionary gives a single message.
    const Case cases[] = {
        {"<< >>", ""},
        {"<< /SL 1.01 /TCS 1.0 /VORN_BINK true >>", ""},
        {"<< /SL 1.02 >>", "Key SL must specify a number between 0 and 1.01, found: 1.02"},
        {"<< /TCS 1.01 >>", "Key TCS must specify a number between 0 and 1, found: 1.01"},
        {"<< /SL -1 /TCS (x) >>",
         "Key SL must specify a number between 0 and 1.01, found: -1\n"
         "Key TCS must specify a number, found: (x) of type String"},
        {"<< /VORN_BINK 1 >>", "Key VORN_BINK must specify a boolean, found: 1 of type Integer"},
        {"[1 2]", "Colorant Zone Detail is not a dictionary, found: [ 1 2 ] of type Array"},
        {"/SL", "Colorant Zone Detail is not a dictionary, found: SL of type Name"},
    };
    for (const Case& c : cases) {
        // The old text proves that Validate replaces the message, and empties it on success,
        // rather than appending.
        std::string message = "previous";
        EXPECT_EQ(TPDF_ColorantZoneDetail::Validate(doc.ParseObject(c.object), message), *c.message == '\0')
            << c.object;
        EXPECT_EQ(message, c.message) << c.object;
    }
}

TEST(TPDF_ColorantZoneDetail, Report) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    EXPECT_EQ(Report(TPDF_ColorantZoneDetail(doc.ParseObject("<< >>"), 0.3, 1.0)),
              "Step Limit         : 30%\nTrap Color Scaling : 100%\n");
    // Factors print as percentages, 0.875 becoming 87.5%, and the third line appears when
    // VORN_BINK is stored.
    EXPECT_EQ(Report(TPDF_ColorantZoneDetail(doc.ParseObject("<< /TCS 0.875 /VORN_BINK true >>"), 0.25, 1.0)),
              "Step Limit         : 25%\nTrap Color Scaling : 87.5%\nTreat As Black     : true\n");
}
