// Halftones: the handle and its factory, type 1 screens with their angle
// mapping, type 5 halftones with their colorant lists, the validation texts
// of every check, descriptions, and the halftones of a Ghostscript file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "../COSF/COSF_TestSupport.h"
#include "CPDF/CPDF_Halftone.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "CPDF/CPDF_Type1Halftone.h"
#include "CPDF/CPDF_Type5Halftone.h"
#include "CPDF/CPDF_UnknownHalftone.h"
#include "CPDF_ColorTestUtil.h"
#include "CPDF_TestUtil.h"

namespace {

// This screen passes validation, and its angle of 45 is the one that the angle mapping leaves
// unchanged between 0 and 90.
const char* const kType1 = "<< /Type /Halftone /HalftoneType 1 /Frequency 133 /Angle 45 /SpotFunction /Round >>";

class CPDF_HalftoneTest : public CPDF_ColorDocTest {
protected:
    // Parses the text and validates the object with a core built over that same object. The
    // message starts out filled, so a Validate that forgets to clear it on success is caught by
    // the cases that expect an empty text.
    std::string ValidateType1(const std::string& text, bool* valid = nullptr) {
        GLOB_Object obj = P(text);
        std::string message = "left over";
        bool ok = CPDF_Type1Halftone(obj).Validate(obj, message);
        if (valid) *valid = ok;
        return message;
    }
};

TEST_F(CPDF_HalftoneTest, HandlesAndTheirCores) {
    // Without an integer HalftoneType the handle is null, be it a missing entry, a string or an
    // object that is no dictionary. Any other number gets a core, even the undefined type 7. The
    // dumps of types 1 and 5 are checked in their own tests.
    struct Case {
        const char* object;
        int type;
        const char* dump;  // nullptr: not checked
    } cases[] = {
        {"<< /Type /Halftone >>", 0, "Halftone: CPDF_HT_Null"},
        {"42", 0, "Halftone: CPDF_HT_Null"},
        {"<< /HalftoneType (1) >>", 0, "Halftone: CPDF_HT_Null"},
        {kType1, 1, nullptr},
        {"<< /HalftoneType 5 /Default << /HalftoneType 1 >> /Cyan << /HalftoneType 1 >> >>", 5, nullptr},
        {"<< /HalftoneType 6 /Width 2 /Height 2 >>", 6, "Unknown Halftone (Type 6, 10 or 16)"},
        {"<< /HalftoneType 10 /Xsquare 2 /Ysquare 1 >>", 10, "Unknown Halftone (Type 6, 10 or 16)"},
        {"<< /HalftoneType 16 /Width 2 /Height 2 >>", 16, "Unknown Halftone (Type 6, 10 or 16)"},
        {"<< /HalftoneType 7 >>", 7, "Unknown Halftone (Type 6, 10 or 16)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        CPDF_Halftone ht(P(c.object));
        EXPECT_EQ(ht.GetHalftoneType(), c.type);
        EXPECT_EQ(ht.IsNull(), c.type == 0);
        // A null handle has no core, so callers have to check before they reach through GetCore.
        EXPECT_EQ(ht.GetCore() == nullptr, c.type == 0);
        if (c.type == 0) {
            // The null handle does not keep what it was built from: its object is null even where
            // 42 or a dictionary was passed in.
            EXPECT_EQ(ht.GetObject().GetType(), GLOB_TypeNull);
        }
        if (c.dump) {
            EXPECT_EQ(DumpText(ht), c.dump);
        }
        // The core for the remaining types accepts the object without looking into it. Type 7
        // passes here, while the static check of the handle refuses it.
        if (c.type != 0 && c.type != 1 && c.type != 5) {
            std::string message = "left over";
            EXPECT_TRUE(ht.GetCore()->Validate(ht.GetObject(), message));
            EXPECT_TRUE(dynamic_cast<CPDF_UnknownHalftone*>(ht.GetCore()));
        }
    }
    // A threshold halftone in a stream.
    CPDF_Halftone stream(Stream(std::string(4, '\x80'), "<< /HalftoneType 6 /Width 2 /Height 2 >>"));
    // The type is read from the dictionary of the stream. The four bytes are the thresholds of a
    // cell of 2 by 2.
    EXPECT_EQ(stream.GetHalftoneType(), 6);
}

// The static check looks at the kind of object and its type number, not at the other entries. A
// type 5 halftone without its Default passes here and is left to the core to refuse.
TEST_F(CPDF_HalftoneTest, HandleValidation) {
    struct Case {
        const char* object;
        bool valid;
        const char* message;
    } cases[] = {
        {kType1, true, ""},
        {"<< /HalftoneType 5 >>", true, ""},
        {"<< /HalftoneType 6 >>", true, ""},
        {"<< /HalftoneType 10 >>", true, ""},
        {"<< /HalftoneType 16 >>", true, ""},
        {"<< /HalftoneType 7 >>", false, "HalftoneType must be Null, 1, 5, 6, 10 or 16. Found 7"},
        {"<< /HalftoneType -3 >>", false, "HalftoneType must be Null, 1, 5, 6, 10 or 16. Found -3"},
        {"<< /HalftoneType 0 >>", false, ""},
        {"<< /Type /Halftone >>", false, ""},
        {"<< /HalftoneType /One >>", false, "HalftoneType must be Null, 1, 5, 6, 10 or 16. Found One"},
        {"/Default", false, "Halftone must be a dictionary or a stream. Found Name"},
        {"[ 1 ]", false, "Halftone must be a dictionary or a stream. Found Array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        std::string message = "left over";
        // A false result may come with an empty message, as for type 0 or a missing HalftoneType.
        // Callers must go by the result and not by the text.
        EXPECT_EQ(CPDF_Halftone::Validate(P(c.object), message), c.valid);
        EXPECT_EQ(message, c.message);
    }
}

TEST_F(CPDF_HalftoneTest, CopiesShareTheCoreAndEqualityIsDeep) {
    // Two parses give two objects and two cores, so the equality of a and b below has to come from
    // their contents.
    CPDF_Halftone a(P(kType1));
    CPDF_Halftone b(P(kType1));
    CPDF_Halftone copy = a;
    EXPECT_EQ(copy.GetCore(), a.GetCore());
    // Assigning a handle to itself must not let go of the core it holds.
    copy = copy;
    EXPECT_EQ(copy.GetCore(), a.GetCore());
    EXPECT_NE(a.GetCore(), b.GetCore());
    EXPECT_TRUE(a == b);
    // Only the frequency differs from the first screen, 150 against 133, and that is enough to
    // make them unequal.
    CPDF_Halftone other(P("<< /Type /Halftone /HalftoneType 1 /Frequency 150 /Angle 45 /SpotFunction /Round >>"));
    EXPECT_FALSE(a == other);
    CPDF_Halftone type5(P("<< /HalftoneType 5 /Default << /HalftoneType 1 >> >>"));
    EXPECT_FALSE(a == type5);
    // Null handles are equal whatever they were built from, here nothing at all and an empty
    // dictionary.
    EXPECT_TRUE(CPDF_Halftone() == CPDF_Halftone(P("<< >>")));
    EXPECT_FALSE(CPDF_Halftone() == a);
    // A handle over a core's object reads the type again.
    CPDF_Halftone fromCore(*a.GetCore());
    EXPECT_EQ(fromCore.GetHalftoneType(), 1);
    // The new handle makes a core of its own over the same object; only copies of a handle share
    // one.
    EXPECT_NE(fromCore.GetCore(), a.GetCore());
    EXPECT_TRUE(fromCore == a);
}

// Setting and reading both apply 90 - x, brought into the range from 0 up to but not including
// 180. Setting -100 gives 190 and stores 10, which reads as 80. What is read can thus differ from
// what was set by a multiple of 180, which is the same screen direction.
TEST_F(CPDF_HalftoneTest, AnglesAreReadAndWrittenThroughOneMapping) {
    struct Case {
        double set;
        double stored;
        double read;
    } cases[] = {{45, 45, 45}, {30, 60, 30}, {-100, 10, 80}, {90, 0, 90}, {0, 90, 0}, {270, 0, 90}, {630, 0, 90}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        CPDF_Type1Halftone ht(doc, 133, c.set, "Round", "");
        // The raw entry is read first, to tell the stored angle from the one that GetAngle maps
        // back.
        EXPECT_NEAR(ht.GetObject().GetReal(std::string("Angle")), c.stored, 1e-9);
        EXPECT_NEAR(ht.GetAngle(), c.read, 1e-9);
    }
    // A stored 270 reads as 0.
    CPDF_Type1Halftone stored(P("<< /HalftoneType 1 /Angle 270 >>"));
    EXPECT_NEAR(stored.GetAngle(), 0, 1e-9);
    // Angles too large to step through come back reduced; they never hang.
    for (double huge : {1e300, -1e300, 1e20})
        EXPECT_TRUE(CPDF_Type1Halftone::ConvertAngle(huge) >= 0 && CPDF_Type1Halftone::ConvertAngle(huge) < 180) << huge;
    // Doubles near 1e20 lie 16384 apart, so taking off 180 at a time would not change the values
    // above. Infinity has no remainder at all, and the result is NaN instead of an angle in range.
    EXPECT_TRUE(std::isnan(CPDF_Type1Halftone::ConvertAngle(INFINITY)));
}

TEST_F(CPDF_HalftoneTest, Type1PropertiesLiveInTheDictionary) {
    CPDF_Type1Halftone ht(doc, 133.5, 45, "Round", "Screen A");
    // This object and the core refer to the same dictionary. Each setter below is checked by
    // looking for its effect here.
    GLOB_Object obj = ht.GetObject();
    EXPECT_TRUE(obj.IsIndirect());
    EXPECT_EQ(obj.GetName(std::string("Type")), "Halftone");
    EXPECT_EQ(obj.GetInteger(std::string("HalftoneType")), 1);
    EXPECT_DOUBLE_EQ(ht.GetFrequency(), 133.5);
    EXPECT_EQ(ht.GetSpotFunction().GetName(), "Round");
    EXPECT_EQ(ht.GetHalftoneName(), "Screen A");
    // Optional entries that are absent read as false or as a null object and do not throw.
    EXPECT_FALSE(ht.GetAccurateScreens());
    EXPECT_EQ(ht.GetTransferFunction().GetType(), GLOB_TypeNull);
    std::string message;
    EXPECT_TRUE(ht.Validate(obj, message)) << message;

    ht.SetFrequency(150);
    // A frequency with no fraction is stored as an integer, unlike the angle below, which is
    // stored as a real even when it is whole.
    EXPECT_EQ(obj.Get("Frequency").GetType(), GLOB_TypeInteger);
    EXPECT_DOUBLE_EQ(ht.GetFrequency(), 150);
    ht.SetAngle(75);
    // The angle 75 is stored as 15 and mapped back on reading.
    EXPECT_DOUBLE_EQ(ht.GetAngle(), 75);
    EXPECT_EQ(obj.Get("Angle").GetType(), GLOB_TypeReal);
    ht.SetAccurateScreens(true);
    EXPECT_TRUE(obj.GetBoolean(std::string("AccurateScreens")));
    ht.SetAccurateScreens(false);
    // False is the default for a missing entry, so setting it removes the key instead of writing
    // it.
    EXPECT_FALSE(obj.Known("AccurateScreens"));
    ht.SetIdentityTransfer();
    EXPECT_EQ(ht.GetTransferFunction().GetName(), "Identity");
    EXPECT_EQ(CPDF_Halftone(obj).GetTransferFunction().GetName(), "Identity");
    // An empty function takes the transfer function away, key included.
    ht.SetTransferFunction(CPDF_Function());
    EXPECT_FALSE(obj.Known("TransferFunction"));

    // Functions of another document are copied in.
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    // An object belongs to one document and cannot be entered directly into a dictionary of
    // another. The setters have to copy the function, and the GetImpl comparisons below show that
    // the results belong to this document.
    CPDF_Function fn(other.ParseObject("<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>"));
    ht.SetTransferFunction(fn);
    ht.SetSpotFunction(fn);
    EXPECT_EQ(ht.GetTransferFunction().GetImpl(), doc.GetImpl());
    EXPECT_EQ(ht.GetSpotFunction().GetImpl(), doc.GetImpl());
    EXPECT_EQ(ht.GetSpotFunction().GetInteger(std::string("FunctionType")), 2);
    EXPECT_TRUE(ht.Validate(obj, message)) << message;
    ht.SetHalftoneName("B");
    // The name has to be written as a string, because validation refuses a name object for this
    // entry.
    EXPECT_EQ(obj.Get("HalftoneName").GetType(), GLOB_TypeString);
}

// Validation stops at the first fault and reports that one alone. With a string as Frequency, the
// missing Angle and SpotFunction go unmentioned. The Type entry may be left out, but if present it
// must be the name Halftone.
TEST_F(CPDF_HalftoneTest, Type1ValidationTexts) {
    // The spot function is left out so that each case can supply its own, good or bad.
    const std::string base = "/HalftoneType 1 /Frequency 60 /Angle 45";
    const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
    // HalftoneType must be a true integer, so 1.0 is refused, while Frequency and Angle accept
    // integers and reals. A dictionary counts as a function only with a known FunctionType: type 9
    // is reported as a plain Dict. An array of functions is accepted as spot function.
    struct Case {
        std::string object;
        const char* message;  // empty: valid
    } cases[] = {
        {"[ 1 ]", "Type 1 Halftone must be type Dict or Stream, found Array"},
        {"<< /Type (Halftone) " + base + " /SpotFunction /Round >>", "Type 1 Halftone Type must be a name, found String"},
        {"<< /Type /Pattern " + base + " /SpotFunction /Round >>", "Type 1 Halftone Type must be Halftone, found Pattern"},
        {"<< /Frequency 60 /Angle 45 /SpotFunction /Round >>", "Type 1 Halftone HalftoneType must be int, not found"},
        {"<< /HalftoneType 1.0 >>", "Type 1 Halftone HalftoneType must be int, found Real"},
        {"<< /HalftoneType 5 >>", "Type 1 Halftone has invalid HalftoneType: 5"},
        {"<< " + base + " /HalftoneName /Screen /SpotFunction /Round >>",
         "Type 1 Halftone HalftoneName must be string, found Name"},
        {"<< /HalftoneType 1 /Angle 45 /SpotFunction /Round >>", "Type 1 Halftone Frequency must be number, not found"},
        {"<< /HalftoneType 1 /Frequency (60) >>", "Type 1 Halftone Frequency must be number, found String"},
        {"<< /HalftoneType 1 /Frequency 60 /SpotFunction /Round >>", "Type 1 Halftone Angle must be number, not found"},
        {"<< /HalftoneType 1 /Frequency 60 /Angle [ 45 ] >>", "Type 1 Halftone Angle must be number, found Array"},
        {"<< " + base + " >>", "Type 1 Halftone SpotFunction must be name or function, not found"},
        {"<< " + base + " /SpotFunction /InvertedEllipseB >>",
         "Type 1 Halftone SpotFunction as name must be one of 21 values, found InvertedEllipseB"},
        {"<< " + base + " /SpotFunction /round >>",
         "Type 1 Halftone SpotFunction as name must be one of 21 values, found round"},
        {"<< " + base + " /SpotFunction /Roun >>",
         "Type 1 Halftone SpotFunction as name must be one of 21 values, found Roun"},
        {"<< " + base + " /SpotFunction /RoundDot >>",
         "Type 1 Halftone SpotFunction as name must be one of 21 values, found RoundDot"},
        {"<< " + base + " /SpotFunction 3 >>", "Type 1 Halftone SpotFunction must be name or function, found Integer"},
        {"<< " + base + " /SpotFunction << /FunctionType 9 >> >>",
         "Type 1 Halftone SpotFunction must be name or function, found Dict"},
        {"<< " + base + " /SpotFunction /Round /AccurateScreens 1 >>",
         "Type 1 Halftone AccurateScreens must be boolean, found Integer"},
        {"<< " + base + " /SpotFunction /Round /TransferFunction /Default >>",
         "Type 1 Halftone TransferFunction as name must be Identity, found Default"},
        {"<< " + base + " /SpotFunction /Round /TransferFunction (Identity) >>",
         "Type 1 Halftone TransferFunction must be name or function, found String"},
        {"<< " + base + " /SpotFunction /InvertedEllipseA >>", ""},
        {"<< " + base + " /SpotFunction /Default >>", ""},
        {"<< " + base + " /SpotFunction /Diamond /AccurateScreens true /TransferFunction /Identity >>", ""},
        {"<< " + base + " /SpotFunction " + fn + " /TransferFunction " + fn + " /HalftoneName (A) >>", ""},
        {"<< /HalftoneType 1 /Frequency 60.5 /Angle -15 /SpotFunction [ " + fn + " ] >>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        bool valid = false;
        EXPECT_EQ(ValidateType1(c.object, &valid), c.message);
        // The empty text marks the valid cases, so the result and the message are checked against
        // each other.
        EXPECT_EQ(valid, *c.message == '\0');
    }
    // Every predefined name is accepted, and only whole names.
    for (const char* name : {"SimpleDot", "InvertedSimpleDot", "DoubleDot", "InvertedDoubleDot", "CosineDot", "Double",
                             "InvertedDouble", "Line", "LineX", "LineY", "Round", "Ellipse", "EllipseA",
                             "InvertedEllipseA", "EllipseB", "EllipseC", "InvertedEllipseC", "Square", "Cross",
                             "Rhomboid", "Diamond", "Default"}) {
        // The list holds the 21 names that the message speaks of, and Default, which is accepted
        // as well.
        EXPECT_TRUE(CPDF_Type1Halftone::IsValidSpotFunctionName(name)) << name;
        // The added zero byte would be lost in a comparison of C strings, so the lookup has to
        // respect the length of the name. Dropping the first letter catches a match on the tail of
        // a name.
        EXPECT_FALSE(CPDF_Type1Halftone::IsValidSpotFunctionName(std::string(name) + std::string(1, '\0')));
        EXPECT_FALSE(CPDF_Type1Halftone::IsValidSpotFunctionName(std::string(name).substr(1)));
    }
    // A stream is as good as a dictionary.
    GLOB_Object stream = Stream("", "<< " + base + " /SpotFunction /Round >>");
    std::string message;
    // The stream has no data; its dictionary alone decides.
    EXPECT_TRUE(CPDF_Type1Halftone(stream).Validate(stream, message)) << message;
}

TEST_F(CPDF_HalftoneTest, Type1Description) {
    CPDF_Type1Halftone ht(doc, 133, 45, "Round", "Screen A");
    ht.SetAccurateScreens(true);
    ht.SetIdentityTransfer();
    // The flag is printed as 1 or 0, and the text ends with a blank after the bracket.
    EXPECT_EQ(DumpText(ht), "Type 1 Halftone: [ Frequency 133 Angle 45 Spot Function Round Accurate Screens 1 "
                            "Transfer Function Identity Name Screen A ] ");
    // The stored angle 0 is printed as 90, so the description shows the mapped angle and not the
    // raw entry. The missing transfer function and name leave their places empty, which accounts
    // for the double blanks.
    CPDF_Type1Halftone plain(P("<< /HalftoneType 1 /Frequency 60.25 /Angle 0 /SpotFunction /Line >>"));
    EXPECT_EQ(DumpText(plain),
              "Type 1 Halftone: [ Frequency 60.25 Angle 90 Spot Function Line Accurate Screens 0 "
              "Transfer Function  Name  ] ");
    CPDF_Halftone handle(ht.GetObject());
    EXPECT_EQ(DumpText(handle), DumpText(ht));
    // Entries of the wrong type are errors of the object layer, not misuses.
    CPDF_Type1Halftone wrong(P("<< /HalftoneType 1 /Frequency 60 /Angle 0 /SpotFunction /Line /AccurateScreens /Yes >>"));
    // A present entry of the wrong type throws, though a missing one would read as false. The
    // description reads the same entry and lets the error through.
    EXPECT_EQ(ThrownCode([&] { wrong.GetAccurateScreens(); }), 1151007);
    EXPECT_EQ(ThrownCode([&] { DumpText(wrong); }), 1151007);
    CPDF_Type1Halftone noFrequency(P("<< /HalftoneType 1 /Angle 0 /SpotFunction /Line /HalftoneName 3 >>"));
    // Frequency has no default, so its absence throws too, with a code different from the one for
    // an entry of the wrong type.
    EXPECT_EQ(ThrownCode([&] { noFrequency.GetFrequency(); }), 1151008);
    EXPECT_EQ(ThrownCode([&] { noFrequency.GetHalftoneName(); }), 1151007);
}

// Building the core writes to the dictionary it reads: a colorant screen without a transfer
// function is given Identity. Default is left as it is. Gray is no dictionary and so does not
// count as a colorant, and the names come in the order of the keys, not sorted.
TEST_F(CPDF_HalftoneTest, ReadingAType5HalftoneGivesItsColorantsATransferFunction) {
    GLOB_Object obj = P(
        "<< /Type /Halftone /HalftoneType 5 /HalftoneName (Set) "
        "/Magenta << /HalftoneType 1 /Frequency 150 /Angle 75 /SpotFunction /Round >> "
        "/Default << /HalftoneType 1 /Frequency 150 /Angle 45 /SpotFunction /Round >> "
        "/Cyan << /HalftoneType 1 /Frequency 150 /Angle 15 /SpotFunction /Round /TransferFunction /Identity >> "
        "/Gray 0.5 >>");
    // This has to be checked before the core is built, since building it adds the entry.
    EXPECT_FALSE(obj.Get("Magenta").Known("TransferFunction"));
    CPDF_Type5Halftone ht(obj);
    EXPECT_EQ(ht.GetColorantNames(), (std::vector<std::string>{"Magenta", "Cyan"}));
    EXPECT_EQ(obj.Get("Magenta").GetName(std::string("TransferFunction")), "Identity");
    EXPECT_FALSE(obj.Get("Default").Known("TransferFunction"));
    std::string message;
    EXPECT_TRUE(ht.Validate(obj, message)) << message;
    EXPECT_EQ(ht.GetHalftoneName(), "Set");
    EXPECT_EQ(ht.GetDefault().GetHalftoneType(), 1);
    // A stored angle of 15 reads as 90 - 15.
    EXPECT_EQ(ht.GetColorantHalftone("Cyan").GetType1Halftone().GetAngle(), 75);
    // An unknown colorant gives a null handle and no error.
    EXPECT_TRUE(ht.GetColorantHalftone("Yellow").IsNull());

    CPDF_Halftone handle(obj);
    CPDF_Type5Halftone copy = handle.GetType5Halftone();
    EXPECT_EQ(copy.GetColorantNames(), ht.GetColorantNames());
    // A type 5 halftone has no transfer function of its own to report; those seen above belong to
    // its colorant screens.
    EXPECT_EQ(handle.GetTransferFunction().GetType(), GLOB_TypeNull);

    // Removal has to take the colorant out of both the dictionary and the list of names held by
    // the core.
    ht.RemoveColorantHalftone("Magenta");
    EXPECT_FALSE(obj.Known("Magenta"));
    EXPECT_EQ(ht.GetColorantNames(), std::vector<std::string>{"Cyan"});
    ht.RemoveAllColorantHalftones();
    EXPECT_FALSE(obj.Known("Cyan"));
    EXPECT_TRUE(obj.Known("Default"));
    EXPECT_TRUE(ht.GetColorantNames().empty());
    // The dictionary still has its Default, but a type 5 halftone without any colorant is not
    // valid.
    EXPECT_FALSE(ht.Validate(obj, message));
    EXPECT_EQ(message, "Type 5 Halftone must have Colorant Halftones, none found");
    // The core does not notice an entry put straight into the dictionary. Reparse builds the list
    // of colorants again.
    obj.PutKey("Black", P("<< /HalftoneType 1 /Frequency 150 /Angle 45 /SpotFunction /Round >>"));
    ht.Reparse();
    EXPECT_EQ(ht.GetColorantNames(), std::vector<std::string>{"Black"});
    // Black was added without a transfer function and would fail validation for that, so Reparse
    // must have filled it in just as building the core does.
    EXPECT_TRUE(ht.Validate(obj, message)) << message;
}

TEST_F(CPDF_HalftoneTest, Type5ValidationTexts) {
    const std::string t1 = "<< /HalftoneType 1 /Frequency 150 /Angle 45 /SpotFunction /Round >>";
    const std::string t1tf = "<< /HalftoneType 1 /Frequency 150 /Angle 45 /SpotFunction /Round /TransferFunction /Identity >>";
    const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>";
    // A core with a colorant, so that the dictionary checks decide.
    CPDF_Type5Halftone core(P("<< /HalftoneType 5 /Default " + t1 + " /Cyan " + t1 + " >>"));
    // The text "-" stands for a refusal with an empty message, as for a type 6 screen inside a
    // type 5 halftone. The transfer function of a screen is checked before its other entries, and
    // faults found in those are reported with the type 1 texts. Default may lack a transfer
    // function, but a colorant may not, and null counts as lacking.
    struct Case {
        std::string object;
        const char* message;  // empty: valid
    } cases[] = {
        {"[ ]", "Type 5 Halftone must be type Dict, found Array"},
        {"<< /Default " + t1 + " >>", "Type 5 Halftone HalftoneType must be int, not found"},
        {"<< /HalftoneType (5) >>", "Type 5 Halftone HalftoneType must be int, found String"},
        {"<< /HalftoneType 1 >>", "Type 5 Halftone has invalid HalftoneType: 1"},
        {"<< /HalftoneType 5 /Type /Pattern >>", "Type 5 Halftone has invalid Type: Pattern"},
        {"<< /HalftoneType 5 /Type (Halftone) >>", "Type 5 Halftone has invalid Type: (Halftone)"},
        {"<< /HalftoneType 5 /HalftoneName /Set >>", "Type 5 Halftone has invalid HalftoneName: Name"},
        {"<< /HalftoneType 5 /Type /Halftone /Cyan " + t1tf + " >>", "Type 5 Halftone must have Default value, not found"},
        {"<< /HalftoneType 5 /Default /Round >>", "Type 5 Halftone Default must be Dict or Stream, found Name"},
        {"<< /HalftoneType 5 /Default << /HalftoneType 1 /TransferFunction /Default >> >>",
         "Type 5 Halftone sub halftone transfer function as name must be \"Identity\", found Default"},
        {"<< /HalftoneType 5 /Default << /HalftoneType 1 /TransferFunction 1 >> >>",
         "Type 5 Halftone Transfer Function must be name or function, found Integer"},
        {"<< /HalftoneType 5 /Default << /HalftoneType 1 /Frequency 150 /Angle 45 >> >>",
         "Type 1 Halftone SpotFunction must be name or function, not found"},
        {"<< /HalftoneType 5 /Default << /HalftoneType 6 /Width 1 /Height 1 >> >>", "-"},
        {"<< /HalftoneType 5 /Default " + t1 + " /Cyan " + t1 + " >>",
         "Type 5 Halftone sub halftone must have a transfer function"},
        {"<< /HalftoneType 5 /Default " + t1 + " /Cyan << /HalftoneType 1 /TransferFunction null >> >>",
         "Type 5 Halftone sub halftone must have a transfer function"},
        {"<< /HalftoneType 5 /Default " + t1 + " /Cyan << /HalftoneType 1 /TransferFunction /Identity /Frequency 1 >> >>",
         "Type 1 Halftone Angle must be number, not found"},
        {"<< /HalftoneType 5 /Default " + t1 + " /Cyan << /HalftoneType 6 /TransferFunction /Identity >> >>", "-"},
        {"<< /HalftoneType 5 /Type /Halftone /HalftoneName (S) /Default " + t1 + " /Cyan " + t1tf + " /Spot_1 " +
             "<< /HalftoneType 1 /Frequency 85 /Angle 0 /SpotFunction " + fn + " /TransferFunction " + fn + " >> >>",
         ""},
        // Entries of other types are not colorant halftones.
        {"<< /HalftoneType 5 /Default " + t1 + " /Gray 3 /Red /Round >>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object);
        std::string message = "left over";
        // The parsed object goes directly to Validate. Building a core over it first would add the
        // missing transfer functions that some cases are about.
        bool valid = core.Validate(P(c.object), message);
        bool silent = std::string(c.message) == "-";
        EXPECT_EQ(valid, *c.message == '\0');
        EXPECT_EQ(message, silent ? "" : c.message);
    }
}

TEST_F(CPDF_HalftoneTest, CreatingAType5Halftone) {
    GLOB_Doc other = GLOB_Memory_Impl::NewDoc();
    // This screen belongs to another document, so the new halftone must hold a copy of it.
    GLOB_Object foreignScreen = other.ParseObject("<< /HalftoneType 1 /Frequency 150 /Angle 15 /SpotFunction /Round >>");
    std::map<std::string, CPDF_Halftone> colorants{
        {"Cyan", CPDF_Halftone(foreignScreen)},
        {"Black", CPDF_Halftone(CPDF_Type1Halftone(doc, 150, 45, "Round", "").GetObject())},
    };
    // The spot function differs from that of the colorants, so a mix-up of Default with one of
    // them would show in the descriptions.
    CPDF_Halftone defaultScreen(CPDF_Type1Halftone(doc, 150, 45, "Ellipse", "").GetObject());
    CPDF_Type5Halftone ht(doc, defaultScreen, colorants, "Press");
    GLOB_Object obj = ht.GetObject();
    EXPECT_TRUE(obj.IsIndirect());
    // The map is sorted by name, so Black comes before Cyan although it was listed second.
    EXPECT_EQ(ht.GetColorantNames(), (std::vector<std::string>{"Black", "Cyan"}));
    GLOB_KeyList keys;
    obj.GetKeys(keys, true);
    // The fixed entries come first and the colorants after them. A change in the order in which
    // the constructor writes its keys would show here.
    EXPECT_EQ(keys, (GLOB_KeyList{"Type", "HalftoneType", "Default", "HalftoneName", "Black", "Cyan"}));
    // Every screen got a transfer function; the other document's did not.
    for (const char* key : {"Default", "Black", "Cyan"})
        EXPECT_EQ(obj.Get(key).GetName(std::string("TransferFunction")), "Identity") << key;
    // The copy has to be made before the transfer function is added, or the change would reach the
    // other document. Unlike reading, creating gives Default a transfer function as well.
    EXPECT_FALSE(foreignScreen.Known("TransferFunction"));
    EXPECT_EQ(obj.Get("Cyan").GetImpl(), doc.GetImpl());
    std::string message;
    EXPECT_TRUE(ht.Validate(obj, message)) << message;

    // Setting a colorant that exists replaces its screen and must not list the name twice.
    ht.SetColorantHalftone("Cyan", colorants.at("Black"));
    EXPECT_EQ(ht.GetColorantNames(), (std::vector<std::string>{"Black", "Cyan"}));
    // The description puts Default after the colorants, although its key comes earlier in the
    // dictionary.
    EXPECT_EQ(DumpText(ht),
              "Type 5 Halftone: [ Colorants (  Black ( " + DumpText(ht.GetColorantHalftone("Black")) + " )  Cyan ( " +
                  DumpText(ht.GetColorantHalftone("Cyan")) + " )  Default ( " + DumpText(ht.GetDefault()) +
                  " ) ) Name Press ] ");
    EXPECT_EQ(DumpText(ht.GetDefault()),
              "Type 1 Halftone: [ Frequency 150 Angle 45 Spot Function Ellipse Accurate Screens 0 Transfer Function "
              "Identity Name  ] ");
}

// A type 5 halftone whose entries lead back to itself is described and
// validated without end.
TEST_F(CPDF_HalftoneTest, SelfReferringType5HalftoneEnds) {
    GLOB_Object obj = doc.ParseObject("<< /HalftoneType 5 >>", 1);
    // The object is entered under two of its own keys, so following either one leads back to the
    // start. Code that descends into the sub halftones needs a stop of its own.
    obj.PutKey("Default", obj);
    obj.PutKey("Cyan", obj);
    CPDF_Halftone ht(obj);
    ASSERT_EQ(ht.GetHalftoneType(), 5);
    // Only the return matters here; the text at which the description stops is left open.
    EXPECT_FALSE(DumpText(ht).empty());
    std::string message;
    EXPECT_FALSE(ht.GetCore()->Validate(obj, message));
    // The refusal is silent, as for other sub halftones that are not of type 1.
    EXPECT_EQ(message, "");
}

TEST_F(CPDF_HalftoneTest, TypedCopiesOfTheWrongTypeAreRefused) {
    CPDF_Halftone type5(P("<< /HalftoneType 5 /Default << /HalftoneType 1 >> >>"));
    // Asking for the wrong type is a misuse by the caller and ends in a fatal error, so callers
    // must check GetHalftoneType first. A null handle is refused in the same way.
    GLOB_EXPECT_FATAL(type5.GetType1Halftone(), "not of type 1");
    GLOB_EXPECT_FATAL(CPDF_Halftone().GetType5Halftone(), "not of type 5");
}

// Ghostscript writes each halftone of the page as a type 5 halftone that
// holds only its Default, a type 1 halftone with a sampled spot function.
TEST(CPDF_HalftoneFileTest, HalftonesOfAGhostscriptFile) {
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(COSF_Spec(std::string(VORN_TEST_DATA) + "/halftones/halftones.pdf"), 0, "");
    GLOB_Object states = doc.GetPage(0).GetResources().GetExtGStateDict();
    GLOB_KeyValueList entries;
    states.GetKeyValues(entries, true);
    std::vector<double> frequencies;
    for (const auto& kv : entries) {
        GLOB_Object object = kv.second.Get("HT");
        // Graphics states without a halftone dictionary are passed over; the list at the end makes
        // sure that some were found.
        if (object.GetType() != GLOB_TypeDict) continue;
        std::string message;
        EXPECT_TRUE(CPDF_Halftone::Validate(object, message)) << message;
        CPDF_Halftone ht(object);
        ASSERT_EQ(ht.GetHalftoneType(), 5);
        // The handle accepts the object by its type number, but the core refuses it because
        // Default is no colorant.
        EXPECT_FALSE(ht.GetCore()->Validate(object, message));
        EXPECT_EQ(message, "Type 5 Halftone must have Colorant Halftones, none found");
        CPDF_Halftone screen = ht.GetType5Halftone().GetDefault();
        ASSERT_EQ(screen.GetHalftoneType(), 1);
        EXPECT_TRUE(screen.GetCore()->Validate(screen.GetObject(), message)) << message;
        CPDF_Type1Halftone type1 = screen.GetType1Halftone();
        // Function type 0 is a sampled function, so the screen carries its spot function as data
        // and not as a predefined name.
        EXPECT_EQ(type1.GetSpotFunction().GetInteger(std::string("FunctionType")), 0);
        EXPECT_DOUBLE_EQ(type1.GetAngle(), 45);
        frequencies.push_back(type1.GetFrequency());
    }
    std::sort(frequencies.begin(), frequencies.end());
    // The values are sorted because the order of the states does not matter. Comparing the whole
    // list also fails if the loop skipped every entry and so checked nothing.
    EXPECT_EQ(frequencies, (std::vector<double>{133, 150}));
}


// A file with a halftone of every type, rewritten by qpdf with object streams
// (halftone_types.py): each is read through the handle and its core and
// validated with the exact texts.
TEST(CPDF_HalftoneFileTest, HalftonesOfEveryTypeInAQpdfFile) {
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(COSF_Spec(std::string(VORN_TEST_DATA) + "/halftones/halftone_types.pdf"), 0, "");
    GLOB_Object states = doc.GetPage(0).GetResources().GetExtGStateDict();
    // The object is fetched from the document on each call, so later calls see what reading a
    // halftone has changed in it.
    auto halftoneOf = [&](const char* state) { return states.Get(state).Get("HT"); };
    // This must come before the loop, which builds a handle over the halftone and thereby adds the
    // missing transfer function.
    ASSERT_FALSE(halftoneOf("GSBad5").Get("Cyan").Known("TransferFunction"));
    struct Case {
        const char* state;
        int type;
        bool valid;           // the core's validation
        const char* message;  // its message
    } cases[] = {
        {"GS1", 1, true, ""},
        {"GS5", 5, true, ""},
        {"GS6", 6, true, ""},
        {"GS10", 10, true, ""},
        {"GS16", 16, true, ""},
        {"GSBad1", 1, false, "Type 1 Halftone SpotFunction as name must be one of 21 values, found InvertedEllipseB"},
        // Its Cyan screen has no transfer function until the halftone is read.
        {"GSBad5", 5, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        GLOB_Object object = halftoneOf(c.state);
        std::string message = "left over";
        // The handle accepts all of these, even GSBad1, whose fault lies in its spot function
        // name. That is left to the core below.
        EXPECT_TRUE(CPDF_Halftone::Validate(object, message));
        EXPECT_EQ(message, "");
        CPDF_Halftone ht(object);
        ASSERT_EQ(ht.GetHalftoneType(), c.type);
        // For GSBad5 this succeeds because the handle built just above has completed its Cyan
        // screen.
        EXPECT_EQ(ht.GetCore()->Validate(object, message), c.valid);
        EXPECT_EQ(message, c.message);
        if (c.type != 1 && c.type != 5) {
            // The three remaining types keep their threshold data in a stream, so they cover
            // handles over streams read from a file.
            EXPECT_EQ(object.GetType(), GLOB_TypeStream);
            EXPECT_EQ(DumpText(ht), "Unknown Halftone (Type 6, 10 or 16)");
        }
    }

    CPDF_Type1Halftone screen = CPDF_Halftone(halftoneOf("GS1")).GetType1Halftone();
    EXPECT_EQ(DumpText(screen), "Type 1 Halftone: [ Frequency 133 Angle 45 Spot Function Round Accurate Screens 1 "
                                "Transfer Function Identity Name Screen 133 ] ");

    // The colorants are listed in the order the document lists its keys.
    GLOB_Object press = halftoneOf("GS5");
    CPDF_Type5Halftone type5 = CPDF_Halftone(press).GetType5Halftone();
    GLOB_KeyList keys;
    press.GetKeys(keys, true);
    // The expected list is built from the keys by the same rule as the colorants, dictionaries
    // other than Default, so the test does not depend on the order in which the file was written.
    std::vector<std::string> expected;
    for (const std::string& key : keys)
        if (key != "Default" && press.Get(key).GetType() == GLOB_TypeDict) expected.push_back(key);
    EXPECT_EQ(type5.GetColorantNames(), expected);
    std::vector<std::string> sorted = type5.GetColorantNames();
    std::sort(sorted.begin(), sorted.end());
    // The sorted names fix which colorants there are, which the comparison above, taken from the
    // same dictionary, could not do alone.
    EXPECT_EQ(sorted, (std::vector<std::string>{"Black", "Cyan", "Magenta", "Rubine Red", "Yellow"}));
    EXPECT_EQ(type5.GetHalftoneName(), "Press");
    // The name of this colorant contains a blank, so it also tests that such a key is found.
    CPDF_Type1Halftone rubine = type5.GetColorantHalftone("Rubine Red").GetType1Halftone();
    EXPECT_DOUBLE_EQ(rubine.GetFrequency(), 120);
    EXPECT_DOUBLE_EQ(rubine.GetAngle(), 30);
    EXPECT_EQ(rubine.GetSpotFunction().GetName(), "Ellipse");
    // Function type 4 is a PostScript calculator function, so this screen has neither a predefined
    // name nor samples.
    EXPECT_EQ(type5.GetColorantHalftone("Cyan").GetType1Halftone().GetSpotFunction().GetInteger(
                  std::string("FunctionType")),
              4);

    // The halftone is fetched again to show that the entry added on reading went into the object
    // of the document and not into a copy. Default still has none.
    GLOB_Object incomplete = halftoneOf("GSBad5");
    EXPECT_EQ(incomplete.Get("Cyan").Get("TransferFunction").GetName(), "Identity");
    EXPECT_FALSE(incomplete.Get("Default").Known("TransferFunction"));
}

}  // namespace
