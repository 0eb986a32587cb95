/*
 * Compares the exact messages written by the validators for number, name and boolean dictionary
 * keys. A small helper runs one validator on a parsed dictionary and returns the text it left in
 * the stream's target string, where an empty string means that the key was accepted. One further
 * test lets several validators share a stream to fix how their messages are joined, and the last
 * one covers the tolerance used for comparing reals.
 */
#include <gtest/gtest.h>

#include <string>

#include "TPDF/TPDF_KeyValidators.h"
#include "TPDF_TestUtil.h"

namespace {

// Selects the validator in Validated, so that one table can hold cases for the three of them.
enum Kind { kNumber, kName, kBoolean };

// The default limits 0.03 and 15 are the ones that appear in the expected messages of the table.
// They are used for kNumber only.
std::string Validated(const GLOB_Object& dict, Kind kind, const std::string& key, bool required, double lo = 0.03,
                double hi = 15) {
    // Starts with some text, so that an empty result proves the old content was cleared and not
    // merely that nothing was written.
    std::string message = "previous";
    {
        // The inner block ends the stream's life before message is returned. The result is then
        // complete even if text is delivered only on destruction.
        CPDF_ValidationStream vs(&message);
        switch (kind) {
            case kNumber: TPDF_ValidateNumberKey(dict, key, TPDF_Range{lo, hi}, vs, required); break;
            case kName: TPDF_ValidateNameKey(dict, key, vs, required); break;
            case kBoolean: TPDF_ValidateBooleanKey(dict, key, vs, required); break;
        }
    }
    return message;
}

}  // namespace

// The messages are compared word for word, including how the found value and its type are printed.
TEST(TPDF_KeyValidators, ExactTexts) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    struct Case {
        const char* dict;
        Kind kind;
        const char* key;
        bool required;
        const char* expected;
    };
    // The rows fix four rules. Both limits are inclusive: 0.03 and 15 pass, 0.0299 and 20 do not.
    // A missing key is reported only when it is required. A value of the wrong type is reported
    // even for an optional key. A key holding null counts as present with the wrong type, not as
    // missing. Nothing is converted either: the integer 1 is not a boolean.
    const Case cases[] = {
        {"<< /TW 20 >>", kNumber, "TW", false, "Key TW must specify a number between 0.03 and 15, found: 20"},
        {"<< /TW 0.0299 >>", kNumber, "TW", false,
         "Key TW must specify a number between 0.03 and 15, found: 0.0299"},
        {"<< /TW 0.03 >>", kNumber, "TW", true, ""},
        {"<< /TW 15 >>", kNumber, "TW", true, ""},
        {"<< /TW 1 >>", kNumber, "TW", true, ""},
        {"<< /TW (abc) >>", kNumber, "TW", false, "Key TW must specify a number, found: (abc) of type String"},
        {"<< /TW /Wide >>", kNumber, "TW", false, "Key TW must specify a number, found: Wide of type Name"},
        {"<< >>", kNumber, "TW", false, ""},
        {"<< >>", kNumber, "ND", true, "The required ND key is missing"},
        {"<< /LJ /Bevel >>", kName, "LJ", true, ""},
        {"<< /LJ 2 >>", kName, "LJ", false, "Key LJ must specify a Name, found: 2 of type Integer"},
        {"<< /LJ true >>", kName, "LJ", false, "Key LJ must specify a Name, found: true of type Boolean"},
        {"<< >>", kName, "LJ", true, "The required LJ key is missing"},
        {"<< >>", kName, "LJ", false, ""},
        {"<< /B false >>", kBoolean, "B", true, ""},
        {"<< /B 1 >>", kBoolean, "B", false, "Key B must specify a boolean, found: 1 of type Integer"},
        {"<< /B 0.5 >>", kBoolean, "B", false, "Key B must specify a boolean, found: 0.5 of type Real"},
        {"<< /B null >>", kBoolean, "B", false, "Key B must specify a boolean, found: null of type Null"},
        {"<< >>", kBoolean, "B", true, "The required B key is missing"},
        {"<< >>", kBoolean, "B", false, ""},
    };
    // The dictionary text is added to a failure, because the loop would otherwise not show which
    // row it came from.
    for (const Case& c : cases) EXPECT_EQ(Validated(doc.ParseObject(c.dict), c.kind, c.key, c.required), c.expected) << c.dict;
}

TEST(TPDF_KeyValidators, LinesOfSeveralKeysStandOneAPerLine) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const GLOB_Object dict = doc.ParseObject("<< /A 2 /B /x >>");
    std::string message;
    {
        // One stream serves three calls. Line breaks stand between messages, with none after the
        // last, and a failing key does not stop the checks that follow.
        CPDF_ValidationStream vs(&message);
        TPDF_ValidateNumberKey(dict, "A", TPDF_Range{0, 1}, vs, false);
        TPDF_ValidateBooleanKey(dict, "B", vs, false);
        TPDF_ValidateNameKey(dict, "C", vs, true);
    }
    EXPECT_EQ(message,
              "Key A must specify a number between 0 and 1, found: 2\n"
              "Key B must specify a boolean, found: x of type Name\n"
              "The required C key is missing");
}

// A difference of 0.000005 counts as equal and one of 0.00002 does not. Both argument orders are
// tried, since a comparison that forgot the absolute value would accept one of them wrongly.
TEST(TPDF_KeyValidators, IsEqualReal) {
    EXPECT_TRUE(TPDF_IsEqualReal(2.0, 2.000005));
    EXPECT_TRUE(TPDF_IsEqualReal(2.000005, 2.0));
    EXPECT_FALSE(TPDF_IsEqualReal(1.0, 1.00002));
    EXPECT_FALSE(TPDF_IsEqualReal(1.00002, 1.0));
}
