/*
 * Exercises the dictionary that describes a page's inks: "CD" maps each name to its colorant and
 * "TO" lists names in trapping order. The tests build it from ready-made colorants or by
 * collecting them from a page's colour spaces, then read it back through the class and through the
 * raw object. Some edit "TO" directly between reads, which works because the details read the
 * object anew. Validation messages, the text report and refused input are compared word for word
 * or by error code.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CPDF/CPDF_Page.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF_TestUtil.h"

namespace {

using Names = std::vector<std::string>;

Names ArrayNames(const GLOB_Object& array) {
    Names out;
    for (int i = 0; i < array.Length(); ++i) out.push_back(array.GetAt(i).GetName());
    return out;
}

// The recipe holds the ink's CMYK values at full tint. The document matters to the caller: details
// built for another document have to copy the colorant.
TPDF_DeviceColorant Cmyk(GLOB_Doc& doc, const char* name, double nd, std::vector<double> recipe) {
    return TPDF_DeviceColorant(name, nd, TPDF_ColorantType::Normal, CPDF_ColorSpace::DeviceCMYK(), CPDF_Color(recipe),
                               &doc);
}

std::string DumpOf(const TPDF_ColorantDetails& d) {
    std::ostringstream os;
    os << d;
    return os.str();
}

// Gives the expected density for a CMYK recipe from process density set 0, so the tests need no
// hand-computed numbers for spot inks.
double SwopDensity(const std::vector<double>& cmyk) {
    return TPDF_NeutralDensityOf(TPDF_ProcessNeutralDensities(0), CPDF_Color(cmyk));
}

}  // namespace

// Details without colorants are still a complete, valid object: "CD" exists as an indirect
// dictionary in the given document, and only asking for a missing colorant throws.
TEST(TPDF_ColorantDetails, EmptyDetails) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const TPDF_ColorantDetails d(&doc);
    EXPECT_TRUE(d.GetObject().IsIndirect());
    EXPECT_TRUE(d.GetObject().Get("CD").IsIndirect());
    EXPECT_EQ(d.GetObject().Get("CD").GetImpl(), doc.GetImpl());
    EXPECT_TRUE(d.GetColorantNames().empty());
    EXPECT_FALSE(d.HasTrappingOrder());
    EXPECT_TRUE(d.ReadColorants().empty());
    EXPECT_EQ(DumpOf(d), "");
    std::string message;
    EXPECT_TRUE(TPDF_ColorantDetails::Validate(d.GetObject(), message)) << message;
    // The pair holds the error code and the message of what was thrown.
    const auto thrown = TPDF_Thrown([&] { d.GetColorant("Gold"); });
    EXPECT_EQ(thrown.first, 1200016);
    EXPECT_EQ(thrown.second, "Colorant Gold is undefined.");
}

TEST(TPDF_ColorantDetails, NamesAndTrappingOrder) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    GLOB_Doc other = TPDF_NewMemoryDoc();
    // The colorants are passed unsorted and only two are given an order. "TO" is completed with
    // the rest, so Gold and Magenta follow Black and Cyan.
    TPDF_ColorantDetails d({Cmyk(doc, "Magenta", 0.76, {0, 1, 0, 0}), Cmyk(doc, "Gold", 0.3, {0, 0.2, 1, 0}),
                            Cmyk(doc, "Cyan", 0.61, {1, 0, 0, 0}), Cmyk(doc, "Black", 1.7, {0, 0, 0, 1})},
                           {"Black", "Cyan"}, &doc);
    EXPECT_EQ(d.GetColorantNames(), (Names{"Black", "Cyan", "Gold", "Magenta"}));
    EXPECT_EQ(ArrayNames(d.GetObject().Get("TO")), (Names{"Black", "Cyan", "Gold", "Magenta"}));
    EXPECT_EQ(d.ReadColorants(), (Names{"Black", "Cyan", "Gold", "Magenta"}));
    // "TO" lists some names; the others follow in byte order.
    d.GetObject().PutKey("TO", doc.ParseObject("[/Magenta /Black]"));
    EXPECT_EQ(d.ReadColorants(), (Names{"Magenta", "Black", "Cyan", "Gold"}));
    // Pink is written to "TO" although no colorant has that name, and the three existing names
    // left out of the call are appended in byte order.
    d.WriteColorants({"Gold", "Pink"});
    EXPECT_EQ(ArrayNames(d.GetObject().Get("TO")), (Names{"Gold", "Pink", "Black", "Cyan", "Magenta"}));
    // HasColorant goes by "CD", not by "TO", so Pink counts as absent even while it is listed.
    EXPECT_TRUE(d.HasColorant("Gold"));
    EXPECT_FALSE(d.HasColorant("Pink"));
    EXPECT_EQ(d.GetColorant("Gold").GetNeutralDensity(), 0.3);
    // A colorant of another document is copied in and replaces its namesake.
    d.AddColorant(Cmyk(other, "Gold", 0.35, {0, 0.3, 1, 0}));
    EXPECT_EQ(d.GetObject().Get("CD").Get("Gold").GetImpl(), doc.GetImpl());
    EXPECT_EQ(d.GetColorant("Gold").GetNeutralDensity(), 0.35);
    // Still four: the new Gold took the place of the old one.
    EXPECT_EQ(d.GetColorantNames().size(), 4u);
}

TEST(TPDF_ColorantDetails, Validation) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const std::string gold = "<< /CN /Gold /ND 0.3 /Alternate /DeviceCMYK /VORN_Recipe [0 0.2 1 0] >>";
    struct Case {
        std::string object;
        std::string message;
    };
    // An empty message marks a valid object. Positions in "TO" count from zero: in the second case
    // Gold at 0 passes, Cyan at 1 is a name but has no entry in "CD", and 3 is no name at all.
    // Several faults are joined by line breaks, without one at the end.
    const Case cases[] = {
        {"<< /CD << /Gold " + gold + " >> /TO [/Gold] >>", ""},
        {"<< /CD << /Gold " + gold + " >> /TO [/Gold /Cyan 3] >>",
         "Key value TO[1] must be colorant name, found: Cyan of type Name\n"
         "Key value TO[2] must be colorant name, found: 3 of type Integer"},
        {"<< /CD << /Gold " + gold + " >> /TO /Gold >>",
         "Key TO must specify an array of colorant names, found: Gold of type Name"},
        {"<< /TO [] >>", "Key CD must specify a dictionary, found: null of type Null"},
        {"<< /CD [] >>", "Key CD must specify a dictionary, found: [ ] of type Array"},
        // The first colorant that fails is reported; the others are not checked.
        {"<< /CD << /A << /ND 11 >> /B 3 >> >>",
         "Key ND must specify a number between 0 and 10, found: 11\nThe required Alternate key is missing"},
        {"<< /CD << /A " + gold + " /B 3 >> >>", "Device colorant is not a dictionary, found: 3 of type Integer"},
        {"(CD)", "Trapping details object is not a dictionary, found: (CD) of type String"},
    };
    for (const Case& c : cases) {
        // Starting from a non-empty text shows that Validate overwrites the message, and clears it
        // when the object is valid.
        std::string message = "previous";
        EXPECT_EQ(TPDF_ColorantDetails::Validate(doc.ParseObject(c.object), message), c.message.empty()) << c.object;
        EXPECT_EQ(message, c.message) << c.object;
    }
}

TEST(TPDF_ColorantDetails, Report) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    TPDF_ColorantDetails d({Cmyk(doc, "Gold", 0.3, {0, 0.2, 1, 0})}, {}, &doc);
    // Pink has no entry in "CD", so the report must give it a placeholder and still count it: two
    // names, "1 of 2" and "2 of 2".
    d.GetObject().PutKey("TO", doc.ParseObject("[/Pink /Gold]"));
    // The colorant's own dump supplies the expected text, so this test depends only on what the
    // report adds around it.
    std::ostringstream gold;
    d.GetColorant("Gold").Dump(gold);
    EXPECT_EQ(DumpOf(d), "Colorant[1 of 2]\nName              : Pink\nColorant attributes are undefined\n"
                         "Colorant[2 of 2]\n" +
                             gold.str() + "\n");
    // Without "TO" the report follows the names.
    d.GetObject().Remove("TO");
    EXPECT_EQ(DumpOf(d), "Colorant[1 of 1]\n" + gold.str() + "\n");
}

// The colorants of a page: the four process colorants, then each spot
// colorant of the page's colour spaces, nested resources included, in the
// order the resources list them.
TEST(TPDF_ColorantDetails, ColorantsOfAPage) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    const char* orange = "[/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.6 1 0] /N 1 >>]";
    // With inks c, o and g on the stack, g is scaled by 0.8, swapped with o, o is scaled by 0.6,
    // and the two are swapped back before a zero is pushed. The result is CMYK (c, 0.6 o, 0.8 g,
    // 0).
    GLOB_Object fn = doc.NewStream(GLOB_StreamData(std::string("{ 0.8 mul exch 0.6 mul exch 0 }")),
                                   doc.ParseObject("<< /FunctionType 4 /Domain [0 1 0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>"));
    GLOB_Object deviceN = doc.ParseObject("[/DeviceN [/Cyan /Orange /Gold] /DeviceCMYK null]");
    // The function is a stream, which PDF allows only as an indirect object, so it cannot be
    // written in the array text and replaces the null afterwards.
    deviceN.PutAt(3, fn);
    // Silver appears only in the form's own resources, as the base of an Indexed space, so it is
    // found only by descending into the XObject and then into the base.
    GLOB_Object form = doc.NewStream(GLOB_StreamData(std::string("")),
                                     doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << "
                                                     "/ColorSpace << /CS0 [/Indexed [/Separation /Silver /DeviceGray "
                                                     "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0.3] /N 1 >>] 1 "
                                                     "<00FF>] >> >> >>"));
    GLOB_Object page = doc.ParseObject("<< /Type /Page /MediaBox [0 0 10 10] /Resources << /ColorSpace << >> "
                                       "/XObject << >> >> >>");
    // This refers to the page's own dictionary: keys put here are seen when the page is read
    // below.
    GLOB_Object spaces = page.Get("Resources").Get("ColorSpace");
    spaces.PutKey("CS0", doc.ParseObject(orange));
    spaces.PutKey("CS1", deviceN);
    // All and None are reserved Separation names and not inks, so neither may turn up among the
    // colorants.
    spaces.PutKey("CS2", doc.ParseObject("[/Separation /All /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                                         "/C1 [1 1 1 1] /N 1 >>]"));
    spaces.PutKey("CS3", doc.ParseObject("[/Separation /None /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] "
                                         "/C1 [0] /N 1 >>]"));
    // Magenta is already there as a process colorant, so this space must not add it a second time
    // or move it.
    spaces.PutKey("CS4", doc.ParseObject("[/Separation /Magenta /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 "
                                         "0 0] /C1 [0 1 0 0] /N 1 >>]"));
    spaces.PutKey("CS5", doc.ParseObject("/DeviceRGB"));
    page.Get("Resources").Get("XObject").PutKey("Fm0", form);

    const TPDF_ColorantDetails d{CPDF_Page(page), &doc};
    // Orange comes from CS0 and Gold from CS1, whose Cyan and Orange are already known. Silver is
    // last because the nested form is reached after the page's own spaces.
    EXPECT_EQ(d.ReadColorants(), (Names{"Cyan", "Magenta", "Yellow", "Black", "Orange", "Gold", "Silver"}));
    EXPECT_EQ(ArrayNames(d.GetObject().Get("TO")), d.ReadColorants());
    const double process[4] = {0.61, 0.76, 0.16, 1.70};
    const char* processNames[4] = {"Cyan", "Magenta", "Yellow", "Black"};
    for (int i = 0; i < 4; ++i) {
        const TPDF_DeviceColorant c = d.GetColorant(processNames[i]);
        EXPECT_EQ(c.GetNeutralDensity(), process[i]);
        EXPECT_EQ(c.GetType(), TPDF_ColorantType::Normal);
        // A process ink's recipe is full tint of itself alone: for i = 1, Magenta, it is {0, 1, 0,
        // 0}.
        std::vector<double> recipe(4, 0.0);
        recipe[static_cast<std::size_t>(i)] = 1.0;
        EXPECT_TRUE(c.GetRecipeTints().IsEqual(CPDF_Color(recipe), 0));
    }
    const TPDF_DeviceColorant o = d.GetColorant("Orange");
    EXPECT_EQ(o.GetType(), TPDF_ColorantType::Normal);
    EXPECT_EQ(o.GetRecipeColorSpace().GetType(), CPDF_CST_DeviceCMYK);
    // The yellow value of 1 shows that the first space listing an ink wins: CS0 gives (0, 0.6, 1,
    // 0), while the DeviceN function would give (0, 0.6, 0, 0).
    EXPECT_TRUE(o.GetRecipeTints().IsEqual(CPDF_Color(std::vector<double>{0, 0.6, 1, 0}), 1e-6));
    EXPECT_NEAR(o.GetNeutralDensity(), SwopDensity({0, 0.6, 1, 0}), 1e-9);
    const TPDF_DeviceColorant g = d.GetColorant("Gold");
    // Gold at full tint with the other two inks at 0 gives 1 * 0.8 in yellow and nothing else.
    EXPECT_TRUE(g.GetRecipeTints().IsEqual(CPDF_Color(std::vector<double>{0, 0, 0.8, 0}), 1e-6));
    EXPECT_NEAR(g.GetNeutralDensity(), SwopDensity({0, 0, 0.8, 0}), 1e-9);
    // The Indexed space of the form gives its base's colorant, recipe in gray.
    const TPDF_DeviceColorant s = d.GetColorant("Silver");
    EXPECT_EQ(s.GetRecipeColorSpace().GetType(), CPDF_CST_DeviceGray);
    // Full tint is gray 0.3, which weighs as much as 1 - 0.3 = 0.7 of black.
    EXPECT_NEAR(s.GetNeutralDensity(), SwopDensity({0, 0, 0, 0.7}), 1e-6);
    std::string message;
    EXPECT_TRUE(TPDF_ColorantDetails::Validate(d.GetObject(), message)) << message;
}

TEST(TPDF_ColorantDetails, DeviceIndependentAlternatesAreRefused) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    GLOB_Object page = doc.ParseObject(
        "<< /Type /Page /MediaBox [0 0 10 10] /Resources << /ColorSpace << /CS0 [/Separation /Spot [/Indexed "
        "/DeviceRGB 1 <000000FFFFFF>] << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>] >> >> >>");
    // The ink's alternate space is an Indexed one, and building the details must throw instead of
    // leaving the ink out.
    const auto thrown = TPDF_Thrown([&] { TPDF_ColorantDetails d(CPDF_Page(page), &doc); });
    EXPECT_EQ(thrown.first, 1200004);
    EXPECT_EQ(thrown.second,
              "The file contains device-independent colors and must be processed by the colour mapper before "
              "trapping.");
}

// An ink whose tint transform leaves too few values for its alternate space
// has no look at full tint: it is left out, the page's other inks are
// described. A tint transform that is no function is refused as before.
TEST(TPDF_ColorantDetails, InksWhoseTintTransformGivesTooFewValuesAreLeftOut) {
    GLOB_Doc doc = TPDF_NewMemoryDoc();
    // Makes a PostScript calculator function in the document. The range declares how many outputs
    // there should be; the program decides how many are really left on the stack.
    const auto calculator = [&](const char* program, const char* domain, const char* range) {
        return doc.NewStream(GLOB_StreamData(std::string(program)),
                             doc.ParseObject(std::string("<< /FunctionType 4 /Domain ") + domain + " /Range " + range +
                                             " >>"));
    };
    GLOB_Object page = doc.ParseObject("<< /Type /Page /MediaBox [0 0 10 10] /Resources << /ColorSpace << >> >> >>");
    GLOB_Object spaces = page.Get("Resources").Get("ColorSpace");
    // Three values for DeviceCMYK, as a Separation, in an Indexed space and
    // as a DeviceN; a fourth ink whose program stops on an error.
    GLOB_Object sky = doc.ParseObject("[/Separation /Sky#20Blue /DeviceCMYK null]");
    // From tint t the program leaves 0.5 t, t and 0: three values where the range and DeviceCMYK
    // call for four.
    sky.PutAt(3, calculator("{ dup 0.5 mul exch 0 }", "[0 1]", "[0 1 0 1 0 1 0 1]"));
    spaces.PutKey("CS0", sky);
    GLOB_Object mint = doc.ParseObject("[/Indexed [/Separation /Mint /DeviceCMYK null] 1 <00FF>]");
    // The tint transform belongs to the base space at index 1 of the Indexed array, so it is put
    // there. Its program keeps the tint and adds two zeros, three values again.
    mint.GetAt(1).PutAt(3, calculator("{ 0 0 }", "[0 1]", "[0 1 0 1 0 1 0 1]"));
    spaces.PutKey("CS1", mint);
    GLOB_Object pair = doc.ParseObject("[/DeviceN [/Rose /Teal] /DeviceCMYK null]");
    // Two tints go in, the second is dropped and a zero is pushed, which leaves two values. Both
    // Rose and Teal are lost with the space.
    pair.PutAt(3, calculator("{ pop 0 }", "[0 1 0 1]", "[0 1 0 1 0 1 0 1]"));
    spaces.PutKey("CS2", pair);
    GLOB_Object broken = doc.ParseObject("[/Separation /Plum /DeviceGray null]");
    // One tint goes in, so the second pop finds an empty stack and the program stops with an
    // error.
    broken.PutAt(3, calculator("{ pop pop }", "[0 1]", "[0 1]"));
    spaces.PutKey("CS3", broken);
    // The one usable ink stands after the four others, so it is found only if the search goes on
    // past them.
    spaces.PutKey("CS4", doc.ParseObject("[/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 "
                                         "0 0] /C1 [0 0.6 1 0] /N 1 >>]"));
    const TPDF_ColorantDetails d{CPDF_Page(page), &doc};
    EXPECT_EQ(d.ReadColorants(), (Names{"Cyan", "Magenta", "Yellow", "Black", "Orange"}));
    std::string message;
    EXPECT_TRUE(TPDF_ColorantDetails::Validate(d.GetObject(), message)) << message;

    // A tint transform that is no function cannot be read: refused.
    spaces.PutKey("CS5", doc.ParseObject("[/Separation /Spot /DeviceCMYK 5]"));
    // The page is read anew with CS5 added. The integer 5 in place of a function must raise an
    // error code, unlike the four inks above, which are just skipped.
    EXPECT_NE(TPDF_Thrown([&] { TPDF_ColorantDetails refused(CPDF_Page(page), &doc); }).first, 0);
}

// Runs the collection on the first page of files on disk, one with spot inks and one with process
// inks only.
TEST(TPDF_ColorantDetails, PagesOfRealFiles) {
    struct Case {
        const char* file;
        Names colorants;
    };
    const Case cases[] = {
        {"spot_colors.pdf", {"Cyan", "Magenta", "Yellow", "Black", "Orange", "Gold"}},
        {"../../../pdflib/tests/data/realfiles/booklet.pdf", {"Cyan", "Magenta", "Yellow", "Black"}},
    };
    for (const Case& c : cases) {
        CPDF_Doc doc = TPDF_OpenPDF(TPDF_TestData(c.file));
        // No document is passed here, only the page.
        const TPDF_ColorantDetails d(doc.GetPage(0));
        EXPECT_EQ(d.ReadColorants(), c.colorants) << c.file;
        std::string message;
        EXPECT_TRUE(TPDF_ColorantDetails::Validate(d.GetObject(), message)) << message;
        // The DeviceN space comes first in the page's resources: its recipes
        // for Orange and Gold are the ones taken.
        if (d.HasColorant("Orange")) {
            EXPECT_TRUE(d.GetColorant("Orange").GetCMYK().IsEqual(CPDF_Color(std::vector<double>{0, 0.6, 0, 0}), 1e-3));
            EXPECT_NEAR(d.GetColorant("Orange").GetNeutralDensity(), SwopDensity({0, 0.6, 0, 0}), 1e-3);
            EXPECT_TRUE(d.GetColorant("Gold").GetCMYK().IsEqual(CPDF_Color(std::vector<double>{0, 0, 0.8, 0}), 1e-3));
        }
        // Closing comes after the last read, since the page and its resources were taken from this
        // document.
        doc.Close();
    }
}
