/*
 * Exercises a wrapper around a trapping-information dictionary: building it, adding and removing
 * named parameter sets, comparing, validating, reporting and filling it from a page. The
 * dictionary keeps colorant details under "T" and "D", the sets by name under "TP", and the order
 * of those names in the array "TR", so adding or removing a set has to keep "TP" and "TR" in step.
 * Each test creates its own in-memory document and looks at the raw dictionary beside the getters,
 * which pins key names and object types too. Messages and reports are compared as exact text, so
 * wording, order and line breaks matter.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF_TestUtil.h"

namespace {

using Names = std::vector<std::string>;

// Reads the names by index, so comparing its result checks the order of the sets as well as which
// ones are present.
Names SetNames(const TPDF_TrappingInfo& info) {
    Names out;
    for (unsigned i = 0; i < info.GetTrappingParametersCount(); ++i) out.push_back(info.GetTrappingParametersName(i));
    return out;
}

// Builds details with a single colorant whose objects belong to the document passed in. Passing a
// different document from the one that holds the information lets a test see that the details are
// copied across.
TPDF_ColorantDetails Gold(GLOB_Doc& doc) {
    return TPDF_ColorantDetails({TPDF_DeviceColorant("Gold", 0.3, TPDF_ColorantType::Normal,
                                                     CPDF_ColorSpace::DeviceCMYK(),
                                                     CPDF_Color(std::vector<double>{0, 0.2, 1, 0}), &doc)},
                                {}, &doc);
}

std::string DumpOf(const TPDF_TrappingInfo& info) {
    std::ostringstream os;
    os << info;
    return os.str();
}

}  // namespace

TEST(TPDF_TrappingInfo, NewInformation) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_TrappingInfo info(&doc);
    const GLOB_Object d = info.GetObject();
    EXPECT_TRUE(d.IsIndirect());
    EXPECT_EQ(d.GetType(), GLOB_TypeDict);
    EXPECT_EQ(d.Get("T").GetType(), GLOB_TypeDict);
    EXPECT_FALSE(d.Get("T").IsIndirect());
    EXPECT_EQ(d.Get("T").Get("D").GetType(), GLOB_TypeDict);
    EXPECT_EQ(d.Get("TP").CountKeys(), 0);
    EXPECT_EQ(d.Get("TR").Length(), 0);
    EXPECT_EQ(d.Get("Version").GetType(), GLOB_TypeString);
    EXPECT_EQ(d.GetString("Version"), "");
    // A new information holds no set, not even a default one; the empty "TP" and "TR" are still
    // enough for it to validate.
    EXPECT_FALSE(info.HasTrapParams());
    std::string message;
    EXPECT_TRUE(TPDF_TrappingInfo::Validate(d, &message)) << message;
    // The message pointer is optional: a caller that wants only the verdict passes null.
    EXPECT_TRUE(TPDF_TrappingInfo::Validate(d, nullptr));
    // The version text is stamped when it is set.
    TPDF_TrappingInfo::SetVersionText("1.0");
    // The version text is shared by the whole class, so it is put back to "" right after this
    // construction. Left at "1.0" it would reach the other tests, which expect an empty "Version"
    // after a stamp. The object built here keeps the text it was given.
    const TPDF_TrappingInfo stamped(&doc);
    TPDF_TrappingInfo::SetVersionText("");
    EXPECT_EQ(stamped.GetObject().GetString("Version"), "1.0");
    EXPECT_EQ(TPDF_TrappingInfo::GetVersionText(), "");
}

TEST(TPDF_TrappingInfo, AddingAndRemovingSets) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    GLOB_Doc other = TPDF_NewMemoryDoc();
    // The details come from another document, and the next check on "D" shows that they end up in
    // the document of the information.
    TPDF_TrappingInfo info(Gold(other), &doc);
    EXPECT_EQ(info.GetObject().Get("T").Get("D").GetImpl(), doc.GetImpl());
    EXPECT_TRUE(info.GetColorantDetails().HasColorant("Gold"));

    TPDF_TrappingParameters first(&other), second(&other);
    first.SetTrapWidth(0.5);
    second.SetTrapWidth(0.75);
    info.AddTrappingParameters("TRAPPARAMS", first);
    // Adding under a name already in use replaces the set: the width becomes 0.75 and "TR" still
    // lists the name once. GetTrapParams reads the set stored as "TRAPPARAMS".
    info.AddTrappingParameters("TRAPPARAMS", second);
    EXPECT_EQ(SetNames(info), (Names{"TRAPPARAMS"}));
    EXPECT_EQ(info.GetTrapParams().GetTrapWidth(), 0.75);
    EXPECT_EQ(info.GetTrapParams().GetObject().GetImpl(), doc.GetImpl());
    info.AddTrappingParameters("A", first);
    info.AddTrappingParameters("B", first);
    EXPECT_EQ(SetNames(info), (Names{"TRAPPARAMS", "A", "B"}));
    // The stored set is a copy; the set obtained from the information is live.
    first.SetTrapWidth(1.0);
    EXPECT_EQ(info.GetTrappingParameters("A").GetTrapWidth(), 0.5);
    info.GetTrappingParameters("A").SetTrapWidth(2.0);
    EXPECT_EQ(info.GetTrappingParameters("A").GetTrapWidth(), 2.0);
    // A set already in this document is still copied.
    TPDF_TrappingParameters local(&doc);
    info.SetTrapParams(local);
    EXPECT_FALSE(info.GetTrapParams().GetObject() == local.GetObject());

    // Removing a listed set keeps "Version"; removing an unknown one stamps it.
    info.GetObject().PutString("Version", "old");
    // "old" serves as a marker here: if it survives the call, no stamp was made; if it turns into
    // the current, empty version text, one was.
    info.RemoveTrappingParameters("A");
    EXPECT_EQ(SetNames(info), (Names{"TRAPPARAMS", "B"}));
    EXPECT_FALSE(info.HasTrappingParameters("A"));
    EXPECT_EQ(info.GetObject().GetString("Version"), "old");
    info.RemoveTrappingParameters("Nothing");
    EXPECT_EQ(info.GetObject().GetString("Version"), "");
    // A set that "TR" does not list is removed and the version stamped.
    info.GetObject().Get("TP").PutKey("Loose", doc.NewDict(0));
    info.GetObject().PutString("Version", "old");
    info.RemoveTrappingParameters("Loose");
    EXPECT_FALSE(info.HasTrappingParameters("Loose"));
    EXPECT_EQ(info.GetObject().GetString("Version"), "");

    info.SetColorantDetails(TPDF_ColorantDetails(&other));
    EXPECT_FALSE(info.GetColorantDetails().HasColorant("Gold"));
    EXPECT_EQ(info.GetObject().Get("T").Get("D").GetImpl(), doc.GetImpl());
}

TEST(TPDF_TrappingInfo, Equality) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    TPDF_TrappingParameters p(&doc), q(&doc);
    q.SetTrapWidth(0.5);
    // Both get the same two sets in opposite order, so the equality below shows that the order in
    // "TR" does not count.
    TPDF_TrappingInfo a(Gold(doc), &doc), b(Gold(doc), &doc);
    a.AddTrappingParameters("A", p);
    a.AddTrappingParameters("B", q);
    b.AddTrappingParameters("B", q);
    b.AddTrappingParameters("A", p);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_TRUE(b.IsEqual(a));
    // Set "A" has the default width 0.25. Moving one copy to 0.3 breaks the equality and writing
    // 0.25 again restores it, so the contents of the sets are compared and not just their names.
    b.GetTrappingParameters("A").SetTrapWidth(0.3);
    EXPECT_FALSE(a.IsEqual(b));
    b.GetTrappingParameters("A").SetTrapWidth(0.25);
    EXPECT_TRUE(a.IsEqual(b));
    b.RemoveTrappingParameters("B");
    EXPECT_FALSE(a.IsEqual(b));

    TPDF_TrappingInfo c(Gold(doc), &doc), d(&doc);
    EXPECT_FALSE(c.IsEqual(d));
    // An absent "D" equals only an absent or null "D".
    c.GetObject().Get("T").Remove("D");
    d.GetObject().Get("T").PutKey("D", doc.NewNull());
    EXPECT_TRUE(c.IsEqual(d));
    EXPECT_FALSE(c.IsEqual(b));
}

TEST(TPDF_TrappingInfo, Validation) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const std::string goodT = "/T << /D << /CD << >> >> >>";
    struct Case {
        std::string object;
        std::string message;
    };
    // An empty message marks a valid object. Problems are gathered rather than ending the check at
    // the first one: the row with five "TR" entries gives four lines, for entries 0 to 3, and the
    // row without "T" still reports set 'S'. "Unlisted" is 3 and draws no line, since "TR" does
    // not name it.
    const Case cases[] = {
        {"<< " + goodT + " /TP << /S << >> >> /TR [<< /TP /S >>] >>", ""},
        {"<< /TP << >> /TR [] >>", "The required T key is missing"},
        {"<< /T 1 /TP << >> /TR [] >>", "The T key must be a dictionary, found: 1 of type Integer"},
        {"<< /T << >> /TP << >> /TR [] >>", "The required D key is missing from the trapping object."},
        {"<< /T << /D 3 >> /TP << >> /TR [] >>",
         "Trapping details object is not a dictionary, found: 3 of type Integer"},
        {"<< " + goodT + " /TR [] >>", "The required TP key is missing from the trapping info object."},
        {"<< " + goodT + " /TP [] /TR 5 >>", "The TP key must specify a dictionary, found: [ ] of type Array"},
        {"<< " + goodT + " /TP << >> >>", "The required TR key is missing from the trapping info object."},
        {"<< " + goodT + " /TP << >> /TR << >> >>",
         "The TR key must specify a valid array, found: -dict- (0 keys) of type Dict"},
        {"<< " + goodT + " /TP << /S << >> >> /TR [1 << >> << /TP (S) >> << /TP /Q >> << /TP /S >>] >>",
         "Value TR[0] must be a dictionary, found 1 of type Integer\n"
         "Value TR[1] is missing the required TP key\n"
         "Value TR[2] spcifies an invalid TP key, found (S) of type String\n"
         "Trapping parameters 'Q' is missing from the trapping parameters dictionary"},
        {"<< " + goodT + " /TP << /S << /TW 20 /IR 5 >> /Unlisted 3 >> /TR [<< /TP /S >>] >>",
         "The trapping parameters 'S' are invalid: Key TW must specify a number between 0.03 and 15, found: 20\n"
         "Key IR must specify a number between 10 and 1000, found: 5"},
        {"<< /TP << /S 1 >> /TR [<< /TP /S >>] >>",
         "The required T key is missing\n"
         "The trapping parameters 'S' are invalid: Trapping parameters object is not a dictionary, found: 1 of type "
         "Integer"},
        {"[]", "Trapping Info object is not a dictionary, found: [ ] of type Array"},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text proves that Validate overwrites the message, also when
        // the object is valid and the result must be empty.
        std::string message = "previous";
        EXPECT_EQ(TPDF_TrappingInfo::Validate(doc.ParseObject(c.object), &message), c.message.empty()) << c.object;
        EXPECT_EQ(message, c.message) << c.object;
    }
}

TEST(TPDF_TrappingInfo, Report) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_ColorantDetails details = Gold(doc);
    TPDF_TrappingParameters p(&doc);
    TPDF_TrappingInfo info("TRAPPARAMS", p, details, &doc);
    info.AddTrappingParameters("Extra", p);
    std::ostringstream d, params;
    details.Dump(d);
    p.Dump(params);
    // The expected text is put together from the parts' own dumps, so this test fixes only the
    // headings, the line breaks and the order of the sets, which is the order of adding.
    EXPECT_EQ(DumpOf(info), "Trapping Details:" + d.str() + "\nTrapping Parameters[TRAPPARAMS]\n" + params.str() +
                                "Trapping Parameters[Extra]\n" + params.str());
}

TEST(TPDF_TrappingInfo, FromAPage) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    // The page has no content stream; Gold appears only in a color space of its resources, so that
    // is where it has to be picked up.
    const GLOB_Object page = doc.ParseObject(
        "<< /Type /Page /MediaBox [0 0 10 10] /Resources << /ColorSpace << /CS0 [/Separation /Gold /DeviceCMYK << "
        "/FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1 >>] >> >> >>");
    const TPDF_TrappingInfo info(CPDF_Page(page), &doc);
    // The four process colorants come first and the page's own colorant follows them.
    EXPECT_EQ(info.GetColorantDetails().ReadColorants(), (Names{"Cyan", "Magenta", "Yellow", "Black", "Gold"}));
    std::string message;
    EXPECT_TRUE(TPDF_TrappingInfo::Validate(info.GetObject(), &message)) << message;
}
