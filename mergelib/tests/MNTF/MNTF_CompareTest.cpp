// The object comparison: its settings and factory, the element parser of a
// compared page, and the compare operation on hand-made pages (the order of
// the result, the layers, the counts and messages, tolerances, media boxes,
// rotation, pages without partner, outlines and cancel).
#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CPDE/CPDE_ElementParser.h"
#include "CPDE/CPDE_FormXObjectElement.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Mark.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_TextString.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "MNTF/MNTF_CompareElementParser.h"
#include "MNTF/MNTF_CompareOp.h"
#include "MNTF/MNTF_CompareOpFactory.h"
#include "MNTF/MNTF_DamagedResources.h"
#include "MNTF/MNTF_InkDiffSettings.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF_TestUtil.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

// Pins the values that apply when a caller sets nothing. The tint tolerance 0.01171875 is 3/256
// written out, the same value as the ink tolerance further down.
TEST(MNTF_CompareSettingsTest, Defaults) {
    MNTF_CompareSettings s;
    EXPECT_EQ(s.GetUniqueALayerName(), "Unique to File #1");
    EXPECT_EQ(s.GetUniqueBLayerName(), "Unique to File #2");
    EXPECT_EQ(s.GetCommonLayerName(), "Common to Both");
    EXPECT_EQ(s.GetOutlineLayerName(), "Object Differences");
    EXPECT_FALSE(s.GetIgnoreTraps());
    EXPECT_FALSE(s.GetObjectsOnly());
    EXPECT_EQ(s.GetHighlightColor(), MNTF_DefaultHighlightColor());
    EXPECT_DOUBLE_EQ(s.GetMatchOptions().GetPositionTolerance(), 0.06);
    EXPECT_DOUBLE_EQ(s.GetMatchOptions().GetTintTolerance(), 0.01171875);
    EXPECT_FALSE(s.GetMatchOptions().GetIgnoreOverprint());
    EXPECT_EQ(s.GetMatchOptions().ComparatorSettings().ignoreOverprint, 0);

    MNTF_InkDiffSettings ink;
    EXPECT_EQ(ink.GetLayerName(), "Ink Differences");
    // The byte B1 is the plus-minus sign in the one-byte encoding, so this default holds a
    // character outside ASCII, which matters for the layer names built from it.
    EXPECT_EQ(ink.GetLayerNameFormat(), "%ink   (\xB1%diff%)");
    EXPECT_DOUBLE_EQ(ink.GetTolerance(), 3.0 / 256);
    EXPECT_DOUBLE_EQ(ink.GetResolution(), 150.0);
    EXPECT_EQ(ink.GetHighlightColor().NumComponents(), 3);
    EXPECT_DOUBLE_EQ(ink.GetHighlightColor().GetComponent(0), 1.0);
}

// Only the first %ink and the first %diff of a format are replaced: "%ink/%ink %diff %diff" with K
// and no difference gives "K/%ink 0 %diff". An empty ink becomes "?" and an empty difference "0".
// The UTF-16BE format is given its length of 10, two bytes of mark and four characters of two,
// because its zero bytes would otherwise end the string.
TEST(MNTF_CompareSettingsTest, InkLayerNames) {
    const std::string builtIn = MNTF_InkDiffSettings().GetLayerNameFormat();
    struct Case {
        std::string format;
        const char* ink;
        const char* difference;
        std::wstring name;
        bool unicode;
    } cases[] = {
        {"%ink (%diff%)", "", "", L"? (0%)", false},
        {"%ink (%diff%)", "Cyan", "12.5", L"Cyan (12.5%)", false},
        {builtIn, "Cyan", "1", L"Cyan   (\u00B11%)", true},
        {"Layer %diff", "Black", "3", L"Layer 3", false},
        {"%ink only", "Black", "3", L"Black only", false},
        {"%ink/%ink %diff %diff", "K", "", L"K/%ink 0 %diff", false},
        {std::string("\xFE\xFF\x00%\x00i\x00n\x00k", 10), "M", "", L"M", false},  // a UTF-16BE format
    };
    for (const Case& c : cases) {
        MNTF_InkDiffSettings s;
        s.SetLayerNameFormat(c.format);
        const std::string name = s.FormatLayerName(c.ink, c.difference);
        // The stored form depends on the resulting text and not on the format's: the UTF-16BE
        // format yields a plain "M", while the plus-minus sign of the default format yields a
        // Unicode string.
        EXPECT_EQ(GLOB_TextString(name).IsUnicode(), c.unicode) << c.ink;
        EXPECT_EQ(GLOB_TextString(name).ToWide(), c.name) << c.ink;
    }
}

// A null filter object selects FlateDecode, and a filter name that is given replaces it. Titles
// exist for the indexes 0 and 1 only: setting index 2 returns false, and reading it gives an empty
// string.
TEST(MNTF_CompareOpFactoryTest, TitlesAndFilter) {
    MNTF_StartHost();
    const GLOB_Object none;
    MNTF_CompareOpFactory factory(none, none, none, FONT_ResourceContext{});
    EXPECT_EQ(factory.Encoding().filter.GetName(), "FlateDecode");
    EXPECT_EQ(factory.GetTitle(0), L"Comparing Documents");
    EXPECT_EQ(factory.GetTitle(1), L"Evaluating Ink Differences");
    EXPECT_EQ(factory.GetCancelLabel(1), L"Cancel");
    EXPECT_TRUE(factory.SetTitle(0, L"Comparing...", L"Stop"));
    EXPECT_FALSE(factory.SetTitle(2, L"x", L"y"));
    EXPECT_EQ(factory.GetTitle(2), L"");
    MNTF_CompareOpFactory other(GLOB_ObjectFactory::GetScratchDoc().NewName("ASCIIHexDecode"), GLOB_Object(),
                                GLOB_Object(), FONT_ResourceContext());
    EXPECT_EQ(other.Encoding().filter.GetName(), "ASCIIHexDecode");

    CPDF_Doc a = MNTF_NewPDF(), b = MNTF_NewPDF(), out = MNTF_NewPDF();
    MNTF_CompareSettings settings;
    // The operation takes its name and its cancel text from title 0 as changed above, so SetTitle
    // has to come before the operations are made.
    std::vector<GNRC_Operation> first = factory.MakeCompareOps(a, b, {}, settings, out);
    settings.SetObjectsOnly(true);
    std::vector<GNRC_Operation> second = factory.MakeCompareOps(a, b, {}, settings, out);
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0].GetName(), L"Comparing...");
    EXPECT_EQ(first[0].GetText(), L"Stop");
    // Only the objects-only setting differs between the two calls, yet each list holds an
    // operation with its own core. Both lists are still alive here, so the cores cannot be the
    // same object by chance.
    EXPECT_NE(first[0].GetCore(), second[0].GetCore());
}

// Pages made from content, and trap settings as the trapper leaves them.
class MNTF_CompareTestBase : public ::testing::Test {
protected:
    // Tests with a table call this again for each case to get three new documents. It sets only
    // the layer names, so other settings made by a test stay in force, and collected messages are
    // not cleared here. The short names keep the expected strings readable.
    void SetUp() override {
        MNTF_StartHost();
        m_a = MNTF_NewPDF();
        m_b = MNTF_NewPDF();
        m_out = MNTF_NewPDF();
        m_settings.SetUniqueALayerName("uA");
        m_settings.SetUniqueBLayerName("uB");
        m_settings.SetCommonLayerName("cm");
        m_settings.SetOutlineLayerName("ol");
    }
    static CPDF_Page AddPage(CPDF_Doc& doc, const std::string& content,
                             const GRPH_Rect& box = GRPH_Rect(0, 0, 200, 200)) {
        return MNTF_AddPage(doc, content, box);
    }
    // Writes the trap information and the HasTraps flag separately, so a page can carry settings
    // without having traps. The page is a handle, so the changes reach the document although it is
    // passed by value.
    static void SetTrapping(CPDF_Doc& doc, CPDF_Page page, bool hasTraps, int textGrouping, bool tilingPatterns) {
        TPDF_TrappingParameters parameters(&doc);
        parameters.SetTextGrouping(textGrouping);
        parameters.SetTrapTilingPattern(tilingPatterns);
        TPDF_TrappingInfo info("TRAPPARAMS", parameters, TPDF_ColorantDetails(page, &doc), &doc);
        TPDF_PageTrapInfo view(page);
        view.SetTrapInfo(info);
        view.GetOrCreateToolsDict().PutBoolean("HasTraps", hasTraps);
    }
    CPDF_Doc m_a, m_b, m_out;
    MNTF_CompareSettings m_settings;
};

class MNTF_CompareParserTest : public MNTF_CompareTestBase {};

// Each parser gets its own page and the partner page, and its configuration may follow either.
// Traps are deleted only when they are to be ignored and the parser's own page has them. Tiling
// fills are flattened on the untrapped page when the partner was trapped with tiling patterns, so
// that both sides arrive in the same form.
TEST_F(MNTF_CompareParserTest, ConfigurationFollowsTheTrapSettingsOfBothPages) {
    // An empty initializer leaves present false, and SetTrapping is then not called at all, which
    // is different from trap information that says there are no traps.
    struct Trap {
        bool present, traps;
        int grouping;
        bool tiling;
    };
    struct Case {
        const char* what;
        Trap a, b;
        bool ignoreTraps, partner, objectsOnly;
        // Of the parser of page A, then of page B.
        bool deleteA, deleteB, tilingA, tilingB;
        // Both parsers of a pair must use the same grouping, or equal text would be cut
        // differently. With no trap information it is 2, one trapped page passes its 3 on to the
        // other, and pages with 2 and 1 both get 2. Without a partner it is -1.
        int groupingA, groupingB;
        // Blends are detected when there is a partner or when objects only are compared; the one
        // case with neither expects false.
        bool blends;
    } cases[] = {
        {"neither trapped", {}, {}, false, true, false, false, false, false, false, 2, 2, true},
        {"A trapped, grouping 3", {true, true, 3, false}, {}, false, true, false, false, false, false, false, 3, 3,
         true},
        {"A trapped with tiling patterns", {true, true, 2, true}, {}, false, true, false, false, false, false, true, 2,
         2, true},
        {"ignore traps, A trapped", {true, true, 2, false}, {}, true, true, false, true, false, false, false, 2, 2,
         true},
        {"ignore traps, both trapped", {true, true, 2, false}, {true, true, 1, false}, true, true, false, true, true,
         false, false, 2, 2, true},
        {"trap information without traps", {true, false, 3, false}, {}, true, true, false, false, false, false, false,
         3, 3, true},
        {"no partner", {true, true, 3, true}, {}, true, false, false, true, false, false, false, -1, -1, false},
        {"no partner, objects only", {}, {}, false, false, true, false, false, false, false, -1, -1, true},
    };
    for (const Case& c : cases) {
        // New documents are needed for every case, since trap information written for one case
        // would otherwise still be on the pages of the next.
        SetUp();
        CPDF_Page a = AddPage(m_a, "0 0 10 10 re f");
        CPDF_Page b = AddPage(m_b, "0 0 10 10 re f");
        if (c.a.present) SetTrapping(m_a, a, c.a.traps, c.a.grouping, c.a.tiling);
        if (c.b.present) SetTrapping(m_b, b, c.b.traps, c.b.grouping, c.b.tiling);
        m_settings.SetIgnoreTraps(c.ignoreTraps);
        m_settings.SetObjectsOnly(c.objectsOnly);
        // The two parsers are mirror images: each has the other's page as its partner, and a null
        // page stands for having none.
        MNTF_CompareElementParser pa(a, FONT_ResourceContext(), c.partner ? b : CPDF_Page(), m_settings);
        MNTF_CompareElementParser pb(b, FONT_ResourceContext(), c.partner ? a : CPDF_Page(), m_settings);
        EXPECT_EQ(pa.DeleteTraps(), c.deleteA) << c.what;
        EXPECT_EQ(pb.DeleteTraps(), c.deleteB) << c.what;
        EXPECT_EQ(pa.FlattenTilingFills(), c.tilingA) << c.what;
        EXPECT_EQ(pb.FlattenTilingFills(), c.tilingB) << c.what;
        EXPECT_EQ(pa.TextGrouping(), c.groupingA) << c.what;
        EXPECT_EQ(pb.TextGrouping(), c.groupingB) << c.what;
        EXPECT_EQ(pa.DetectBlends(), c.blends) << c.what;
        EXPECT_EQ(pa.FlattenForms(), c.partner) << c.what;
        EXPECT_EQ(pa.FlattenType3Text(), c.partner) << c.what;
        // Both read their one element.
        EXPECT_TRUE(pa.Next()) << c.what;
        EXPECT_FALSE(pa.Next()) << c.what;
    }
}

// The elements of the tests are boxes told apart by where they start.
const char* const kP = "1 0 0 0 k 0 0 10 10 re f\n";
// The boxes lie 20 units apart, far beyond the position tolerance of 0.06, and each has its own
// ink, so no two of them can match by accident. The line break at the end lets the pieces be
// joined freely.
const char* const kQ = "0 1 0 0 k 20 0 10 10 re f\n";
const char* const kR = "0 0 1 0 k 40 0 10 10 re f\n";
const char* const kX = "0 0 0 1 k 60 0 10 10 re f\n";

// Rounds the left edge to hundredths before naming it, so small errors in the coordinates do not
// change the name. A box at 0.07 matches no known start and is named "0.07", which lets a test see
// from which input a shifted box was taken.
std::string BoxName(const GRPH_Rect& box) {
    const double x = std::round(box.x0 * 100) / 100;
    if (x == 0) return "p";
    if (x == 20) return "q";
    if (x == 40) return "r";
    if (x == 60) return "x";
    std::ostringstream s;
    s << x;
    return s.str();
}

// The name of the optional-content group an element is drawn in.
std::string LayerOf(const CPDE_Element& e) {
    // Takes the first mark tagged OC and gives "-" when there is none, so an element drawn outside
    // the layers shows up in the expected string instead of passing unnoticed.
    const CPDF_MarksList& marks = e.Marks();
    for (unsigned i = 0; i < marks.Count(); ++i)
        if (marks.At(i).Tag() == "OC") return marks.At(i).GetProperties().GetString("Name");
    return "-";
}

class MNTF_CompareOpTest : public MNTF_CompareTestBase {
protected:
    // Runs the comparison of m_a and m_b into m_out with the settings as they stand at the call. A
    // cancel callback is handed over through Prepare, which is left out when there is none. The
    // result is false for a cancelled run.
    bool Run(const std::vector<MNTF_PagePair>& pairs, GNRC_CancelCallback* cancel = nullptr) {
        MNTF_CompareOp op(L"Comparing", L"Cancel", MNTF_MakeEncoding(GLOB_Object(), GLOB_Object(), GLOB_Object()),
                          FONT_ResourceContext(), m_a, m_b, pairs, m_settings, m_out);
        if (cancel) op.Prepare(cancel, 0);
        return op.Run(nullptr);
    }
    // "name:layer" of every element of an output page, in content order;
    // forms stay whole.
    std::string Elements(unsigned page) {
        CPDE_ElementParser parser(m_out.GetPage(page), CPDF_ContentParser::kAll);
        // Without this predicate the parser could hand out the contents of the outline form one by
        // one, and the form could not be told from page elements.
        parser.SetFlattenPredicate(CPDE_ElementParser::FlattenNone());
        std::string out;
        while (parser.ParseNext()) {
            const CPDE_Element& e = parser.Current();
            // A form gets a fixed name, because its box depends on which elements it outlines.
            std::string name = e.Type() == CPDE_FormXObjectType ? "form" : BoxName(e.BoundingBox(true));
            out += (out.empty() ? "" : " ") + name + ":" + LayerOf(e);
        }
        return out;
    }
    // "code(parameters)" of every message, in order.
    std::string Messages() const { return MNTF_MessagesText(m_messages); }
    // Nothing passes this to the operation, yet the messages of a run are read from it, so it has
    // to exist while the run takes place. Tests that run more than once clear it themselves.
    MNTF_UserMessages m_messages;
};

// The result keeps the common elements in order and puts what is unique to A, then what is unique
// to B, in the gap before the next common one. For p q against q p only one box can be common
// without breaking the order. It is q, so p appears twice, once for each side.
TEST_F(MNTF_CompareOpTest, OrderLayersAndMessagesOfPagePairs) {
    struct Case {
        const char* what;
        std::string a, b;
        // A common element is drawn as A has it: with B's box at 0.05 the result is named "p" and
        // not "0.05". Likewise a unique box at 0.03 that equals an earlier one at 0 is written as
        // a copy of it and is also named "p".
        const char* elements;
        // The first number of a message is the page. 1566006 adds the count of unique elements and
        // the input, 0 for A and 1 for B, and 1566007 the count of common ones. For p q r against
        // p x q that is one unique on each side and two in common. A count of zero is told too, as
        // where B ends early. 1566005 and 1566004 stand alone when all or nothing is common.
        const char* messages;
    } cases[] = {
        {"identical pages", std::string(kP) + kQ, std::string(kP) + kQ, "p:cm q:cm", "1566005(0)"},
        {"p q r against p x q", std::string(kP) + kQ + kR, std::string(kP) + kX + kQ, "p:cm x:uB q:cm r:uA",
         "1566006(0,1,0) 1566006(0,1,1) 1566007(0,2)"},
        {"p q against q p", std::string(kP) + kQ, std::string(kQ) + kP, "p:uA q:cm p:uB",
         "1566006(0,1,0) 1566006(0,1,1) 1566007(0,1)"},
        {"nothing in common", std::string(kP) + kQ, std::string(kR) + kX, "p:uA q:uA r:uB x:uB", "1566004(0)"},
        {"B ends early", std::string(kP) + kQ + kR, kP, "p:cm q:uA r:uA", "1566006(0,2,0) 1566006(0,0,1) 1566007(0,1)"},
        {"A ends early", kP, std::string(kP) + kX, "p:cm x:uB", "1566006(0,0,0) 1566006(0,1,1) 1566007(0,1)"},
        {"within the position tolerance", "0 0 10 10 re f", "0.05 0 10 10 re f", "p:cm", "1566005(0)"},
        {"beyond the position tolerance", "0 0 10 10 re f", "0.07 0 10 10 re f", "p:uA 0.07:uB", "1566004(0)"},
        {"equal unique elements are copies of the first", std::string(kX) + "0 0 10 10 re f 0.03 0 10 10 re f",
         std::string(kX) + kR, "x:cm p:uA p:uA r:uB", "1566006(0,2,0) 1566006(0,1,1) 1566007(0,1)"},
        {"a page without elements on both sides", "", "", "", "1566005(0)"},
    };
    for (const Case& c : cases) {
        SetUp();
        m_messages.Clear();
        AddPage(m_a, c.a);
        AddPage(m_b, c.b);
        ASSERT_TRUE(Run({{0, 0}})) << c.what;
        EXPECT_EQ(Elements(0), c.elements) << c.what;
        EXPECT_EQ(Messages(), c.messages) << c.what;
    }
}

TEST_F(MNTF_CompareOpTest, ResultDocumentHasTheLayersAndOpensWithThem) {
    // One box is common and one is unique to each side, so each of the three layers has content.
    AddPage(m_a, std::string(kP) + kQ);
    AddPage(m_b, std::string(kP) + kX);
    ASSERT_TRUE(Run({{0, 0}}));
    GLOB_Object props = m_out.GetRoot().Get("OCProperties");
    ASSERT_FALSE(props.IsNullHandle());
    EXPECT_EQ(props.Get("OCGs").Length(), 3);  // no outline layer without objects-only
    EXPECT_EQ(props.Get("D").GetString("Name"), "Differences");
    // UseOC makes a viewer open the document with its layer panel showing.
    EXPECT_EQ(m_out.GetRoot().Get("PageMode").GetName(), "UseOC");
    // The highlight colour space is a colorant named after the outline layer.
    MNTF_CompareOp op(L"", L"", MNTF_MakeEncoding(GLOB_Object(), GLOB_Object(), GLOB_Object()),
                      FONT_ResourceContext(), m_a, m_b, {}, m_settings, m_out);
    // This operation has no page pairs and is never run, so the colour space must be ready once
    // the operation is constructed.
    EXPECT_EQ(op.HighlightColorSpace().GetColorants(), std::vector<std::string>{"ol"});
}

// A width difference of 0.01 is accepted and one of 0.02 is not, so the limit lies between them.
// Equal rotation by itself is no obstacle, as the first case shows with both pages at 90.
TEST_F(MNTF_CompareOpTest, MediaBoxesAndRotation) {
    struct Case {
        double right;
        int rotateA, rotateB;
        const char* messages;
        bool content;
    } cases[] = {
        {200.01, 90, 90, "1566005(0)", true},
        {200.02, 90, 90, "1566001(0)", false},
        // Pages shown turned differently are not compared, as pages of
        // different sizes, and are told so; size is told first.
        {200.01, 0, 90, "1566051(0)", false},
        {200, 90, 0, "1566051(0)", false},
        {200.02, 90, 0, "1566001(0)", false},
    };
    for (const Case& c : cases) {
        SetUp();
        m_messages.Clear();
        // SetRotate acts on a temporary page handle, but the change is made in the document the
        // handle refers to.
        AddPage(m_a, kP).SetRotate(c.rotateA);
        AddPage(m_b, kP, GRPH_Rect(0, 0, c.right, 200)).SetRotate(c.rotateB);
        ASSERT_TRUE(Run({{0, 0}}));
        EXPECT_EQ(Messages(), c.messages) << c.right;
        // Pages that are not compared still get their page in the result, so that its page numbers
        // stay in step with the pairs. That page is empty and takes its rotation from B, as the
        // case with 0 and 90 shows.
        ASSERT_EQ(m_out.GetPageCount(), 1u);
        EXPECT_EQ(m_out.GetPage(0).GetRotate(), c.rotateB) << c.right;
        EXPECT_EQ(!Elements(0).empty(), c.content) << c.right;
    }
}

TEST_F(MNTF_CompareOpTest, DamagedObjectsAreReportedOnTheirPage) {
    // A DeviceN space of a process colorant whose alternate is damaged: the
    // comparison paints it as magenta, a viewer refuses the space.
    const std::string space = "[/DeviceN [/Magenta] %s << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>]";
    // Both pages have the same content and differ only in the alternate space put in place of %s,
    // so whatever is reported for one side alone comes from that name.
    auto page = [&](CPDF_Doc& doc, const char* alternate) {
        std::string text = space;
        text.replace(text.find("%s"), 2, alternate);
        CPDF_Page p = AddPage(doc, "/C cs 1 sc 10 10 50 50 re f");
        p.GetObject().PutKey("Resources", doc.ParseObject("<< /ColorSpace << /C " + text + " >> >>"));
    };
    page(m_a, "/DeviceCMYK");
    page(m_b, "/DeviceCMYX");
    ASSERT_TRUE(Run({{0, 0}}));
    const std::string messages = Messages();
    // Searching backwards from position 0 matches only at the start, so the damage must be the
    // first message. Its parameters name page 0 and input 1, which is B.
    EXPECT_EQ(messages.rfind("1566040(0,1,colour space C: DeviceN space over a damaged one: unknown colour space "
                             "/DeviceCMYX)",
                             0),
              0u)
        << messages;
    EXPECT_EQ(messages.find("1566040(0,0,"), std::string::npos) << messages;
    // The pages still count as identical, because both boxes are painted as the same magenta. The
    // report of damage does not replace the comparison.
    EXPECT_NE(messages.find("1566005(0)"), std::string::npos) << messages;
}

TEST_F(MNTF_CompareOpTest, DamagedResourcesAreFoundWhereverThePageUsesThem) {
    // Builds a form whose resources are its own, so that damage in them can be found only by
    // following the page's XObject entry into the form.
    auto form = [](CPDF_Doc& doc, const std::string& resources) {
        return doc.NewStream(GLOB_StreamData(std::string("0 0 1 1 re f")),
                             doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources " +
                                             resources + " >>"));
    };
    // The resources are searched without being painted, since the page content is empty. Sound
    // resources and those that can still be read expect no text; the others expect exactly one,
    // which begins with the kind and name of the resource.
    struct Case {
        const char* what;
        std::string resources;  // of the page; "FORM" stands for a form with the damaged space below
        const char* found;      // the one text found, "" for none
    } cases[] = {
        {"sound resources",
         "<< /ColorSpace << /C [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
         "/C1 [0 1 0 0] /N 1 >>] /D /DeviceRGB >> /Font << /F << /Type /Font /Subtype /Type1 /BaseFont "
         "/Helvetica /FirstChar 32 /LastChar 32 /Widths [250] >> >> >>",
         ""},
        {"a damaged name", "<< /ColorSpace << /C /DeviceCMYX >> >>", "colour space C: unknown colour space /DeviceCMYX"},
        {"a damaged alternate",
         "<< /ColorSpace << /C [/Separation /Spot /DeviceCMYX << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
         "/C1 [0 1 0 0] /N 1 >>] >> >>",
         "colour space C: Separation space over a damaged one: unknown colour space /DeviceCMYX"},
        {"a first character code past 255",
         "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 65536 /LastChar 65536 "
         "/Widths [250] >> >> >>",
         "font F: the first character code 65536 lies outside 0 to 255"},
        {"a shading", "<< /Shading << /S << /ShadingType 2 /ColorSpace /CMYX /Coords [0 0 1 0] >> >> >>",
         "shading S: unknown colour space /CMYX"},
        {"inside a form", "FORM", "colour space C: unknown colour space /DeviceCMYX"},
        {"a count of inputs that does not fit",
         "<< /ColorSpace << /C [/DeviceN [/Cyan /Magenta] /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
         "/C0 [0 0 0 0] /C1 [0 1 0 0] /N 1 >>] >> >>",
         "colour space C: DeviceN colorspace has 2 colorants, but a tint transform domain of dimension 1"},
        {"a tint transform that is no function", "<< /ColorSpace << /C [/Separation /Spot /DeviceCMYK 5] >> >>",
         "colour space C: its tint transform cannot be read: A Function must be a Stream, Dictionary or Array, "
         "found: Integer"},
        // Read, though its ink cannot be separated (MNTF_InksWithoutTintTransform).
        {"a tint transform that gives too few values",
         "<< /ColorSpace << /C [/Separation /Spot /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0] "
         "/C1 [0 1 0] /N 1 >>] >> >>",
         ""},
        {"a font program that is no stream",
         "<< /Font << /F << /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FontDescriptor << /Type "
         "/FontDescriptor /FontName /Helvetica /FontFile << /Type /Catalog >> >> >> >> >>",
         "font F: its font program /FontFile is not a stream, so the text cannot be drawn in it"},
        {"an image of no width", "IMAGE << /Width 0 /Height 2 /ColorSpace /DeviceGray /BitsPerComponent 8 >>",
         "image Im: its /Width is 0, so it has no samples to draw"},
        {"an image without colours", "IMAGE << /Width 2 /Height 2 /BitsPerComponent 8 >>",
         "image Im: it has no /ColorSpace, so its samples have no colours"},
        {"a JPEG 2000 image takes its colours from its data",
         "IMAGE << /Width 2 /Height 2 /Filter /JPXDecode >>", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPDF_Doc doc = MNTF_NewPDF();
        CPDF_Page page = AddPage(doc, "");
        if (c.resources == "FORM") {
            GLOB_Object inner = form(doc, "<< /ColorSpace << /C /DeviceCMYX >> >>");
            // The form also paints itself: the search ends all the same.
            inner.GetStreamDict().Get("Resources").PutKey("XObject", doc.NewDict(1, false));
            // The form refers to itself through its own resources, a cycle that a search without
            // memory of the forms it has visited would follow endlessly. The damaged space must
            // also be found only once.
            inner.GetStreamDict().Get("Resources").Get("XObject").PutKey("Self", inner);
            GLOB_Object resources = doc.ParseObject("<< /XObject << >> >>");
            resources.Get("XObject").PutKey("Fm", inner);
            page.GetObject().PutKey("Resources", resources);
        } else if (c.resources.rfind("IMAGE ", 0) == 0) {
            // The stream's filter goes with its data.
            const bool jpx = c.resources.find("/JPXDecode") != std::string::npos;
            // The first 9 characters, "IMAGE << ", are cut off, and the rest of the entries with
            // their closing brackets continue the dictionary opened here. The four zero bytes are
            // only a filling, because these cases turn on the dictionary and the filter name.
            GLOB_Object image = doc.NewStream(
                jpx ? GLOB_StreamData(std::string(4, '\0'), doc.NewName("JPXDecode"))
                    : GLOB_StreamData(std::string(4, '\0')),
                doc.ParseObject("<< /Type /XObject /Subtype /Image " + c.resources.substr(9)));
            GLOB_Object resources = doc.ParseObject("<< /XObject << >> >>");
            resources.Get("XObject").PutKey("Im", image);
            page.GetObject().PutKey("Resources", resources);
        } else {
            page.GetObject().PutKey("Resources", doc.ParseObject(c.resources));
        }
        const std::vector<std::string> found = MNTF_DamagedResources(page);
        if (*c.found == 0) {
            EXPECT_TRUE(found.empty()) << (found.empty() ? "" : found[0]);
        } else {
            // A second text would mean that the same damage was found twice or that a sound entry
            // was taken for a damaged one.
            ASSERT_EQ(found.size(), 1u);
            EXPECT_EQ(found[0], c.found);
        }
        doc.Close();
    }
}

// Inks whose tint transform cannot serve are found with why (a calculator
// program leaving another number of values than /Range says counts as it
// leaves them), once each, through forms and shadings too.
TEST_F(MNTF_CompareOpTest, InksWhoseTintTransformCannotServeAreFoundWithWhy) {
    CPDF_Doc doc = MNTF_NewPDF();
    CPDF_Page page = AddPage(doc, "");
    // For a tint t the stack goes from t to 0.7t t, then to 0.7t 0.1t t, and ends as 0.7t 0 0. The
    // program thus leaves three values, while /Range has four pairs and DeviceCMYK needs four.
    GLOB_Object calculator = doc.NewStream(
        GLOB_StreamData(std::string("{dup 0.7 mul exch dup 0.1 mul exch 0 mul exch 0 mul}")),
        doc.ParseObject("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>"));
    GLOB_Object resources = doc.ParseObject(
        "<< /ColorSpace << /Good [/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
        "/C1 [0 0.2 1 0] /N 1 >>] /Two [/Separation /Teal /DeviceRGB << /FunctionType 2 /Domain [0 1] "
        "/C0 [0 0] /C1 [1 1] /N 1 >>] >> /Shading << /S << /ShadingType 2 /Coords [0 0 1 0] /Function << "
        "/FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >> >> >> >>");
    // In a PDF name #20 is a space, so the ink is called "Sky Blue". The 0 at the end only holds
    // the place of the tint transform: a stream cannot be written inside an array, so it is put in
    // at index 3 afterwards.
    GLOB_Object sky = doc.ParseObject("[/Separation /Sky#20Blue /DeviceCMYK 0]");
    sky.PutAt(3, calculator);
    // The same space is reached through the shading and through the colour space named Again, two
    // ways to one ink.
    resources.Get("Shading").Get("S").PutKey("ColorSpace", sky);
    resources.Get("ColorSpace").PutKey("Again", sky);
    page.GetObject().PutKey("Resources", resources);
    // A sorted set makes the check independent of the order in which the resources are visited.
    std::set<std::string> found;
    for (const auto& [ink, why] : MNTF_InksWithoutTintTransform(page)) found.insert(ink + ": " + why);
    EXPECT_EQ(found, (std::set<std::string>{"Sky Blue: its tint transform gives 3 values for DeviceCMYK",
                                            "Teal: its tint transform gives 2 values for DeviceRGB"}));
    EXPECT_EQ(MNTF_TintTransformProblem(resources.Get("ColorSpace").Get("Good")), "");
    // The two searches answer different questions about the same page. A transform with too few
    // values can be read, so it is no damage here, although its ink is listed above.
    EXPECT_TRUE(MNTF_DamagedResources(page).empty()) << "read, only not separated";
    doc.Close();
}

// Content that cannot be read ends where it breaks off: what was read
// before is compared, the rest of the page and the other pages are too,
// and the page's message names the input and the stream or object with
// why (the compare failed whole on a stream that does not decode, and
// compared bytes that are no operands as if they were, without a word).
TEST_F(MNTF_CompareOpTest, ContentThatCannotBeReadIsComparedAsFarAsItCanAndTold) {
    // Each case has p and q on A's page, so the layers of the result show how far B could be read.
    // After the unknown operator B's q is missing and A's q becomes unique. With a stream that
    // does not decode B has nothing, and both boxes are unique to A.
    struct Case {
        const char* what;
        std::string content;        // of B's page; "FORM" paints the damaged form Fm
        bool damagedData;           // the content stream's data does not decode
        const char* elements;
        const char* said;
    } cases[] = {
        {"a content stream that does not decode", "", true, "p:uA q:uA", "compressed (FlateDecode) data is damaged"},
        {"bytes that are no operands", std::string("<<<<<<<< ") + kP + kQ, false, "p:cm q:cm",
         "an array or dictionary opened before the operator k at offset "},
        {"a form whose data does not decode", std::string(kP) + "/Fm Do " + kQ, false, "p:cm q:cm",
         "form Fm (object "},
        {"an unknown operator", std::string(kP) + "foo " + kQ, false, "p:cm q:uA",
         "Unknown operator encountered, operator foo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        m_messages.Clear();
        AddPage(m_a, std::string(kP) + kQ);
        CPDF_Page b = AddPage(m_b, c.content);
        const GLOB_Object flate = m_b.NewName("FlateDecode");
        // The stream claims to be compressed with FlateDecode, but its data is plain text, so
        // decoding has to fail.
        if (c.damagedData)
            b.GetObject().PutKey("Contents", m_b.NewStream(GLOB_StreamData(std::string("not deflated"), flate),
                                                            m_b.NewDict(0, false)));
        // The damaged form is put into the resources of B's page in every case, but only the
        // content with /Fm Do paints it.
        GLOB_Object form = m_b.NewStream(GLOB_StreamData(std::string("not deflated"), flate),
                                         m_b.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 200 200] >>"));
        GLOB_Object resources = m_b.ParseObject("<< /XObject << >> >>");
        resources.Get("XObject").PutKey("Fm", form);
        b.GetObject().PutKey("Resources", resources);
        // The second pair is sound on both sides and shows that damage on the first page does not
        // end the run.
        AddPage(m_a, kX);
        AddPage(m_b, kX);
        ASSERT_TRUE(Run({{0, 0}, {1, 1}}));
        EXPECT_EQ(Elements(0), c.elements);
        EXPECT_EQ(Elements(1), "x:cm") << "the next page is compared";
        const std::string messages = Messages();
        // Finds the message for page 0 and input 1 and looks for the reason from there on. Only
        // part of the text is compared, because it goes on with details such as offsets and object
        // numbers.
        const size_t told = messages.find("1566040(0,1,");
        ASSERT_NE(told, std::string::npos) << messages;
        EXPECT_NE(messages.find(c.said, told), std::string::npos) << messages;
        // The second page must not be given a message about the damage on the first.
        EXPECT_EQ(messages.find("1566040(1,"), std::string::npos) << messages;
    }
}

// MNTF_InvalidPage on either side means that the page has no partner, and all its elements go to
// the layer of the side that has it. The messages count by page of the result: B's page 0 is
// reported as 1 because it is in the second pair. An empty page without partner has nothing unique
// and is reported with 1566005.
TEST_F(MNTF_CompareOpTest, PagesWithoutPartner) {
    AddPage(m_a, std::string(kP) + kQ);
    AddPage(m_b, kX);
    AddPage(m_a, "");
    ASSERT_TRUE(Run({{0, MNTF_InvalidPage}, {MNTF_InvalidPage, 0}, {1, MNTF_InvalidPage}}));
    ASSERT_EQ(m_out.GetPageCount(), 3u);
    EXPECT_EQ(Elements(0), "p:uA q:uA");
    EXPECT_EQ(Elements(1), "x:uB");
    EXPECT_EQ(Elements(2), "");
    EXPECT_EQ(Messages(), "1566004(0) 1566004(1) 1566005(2)");
}

// Pages that paint only paths are written without resources by some
// generators: they compare as pages with empty ones, on either side.
TEST_F(MNTF_CompareOpTest, PagesWithoutResourcesCompareAsHavingNone) {
    // The number is used as two bits: 1 takes the resources from A and 2 from B, so 3 takes both
    // and 0 neither. The expected result is the same in all four rounds.
    for (int without : {0, 1, 2, 3}) {
        SetUp();
        m_messages.Clear();
        CPDF_Page a = AddPage(m_a, std::string(kP) + kQ);
        CPDF_Page b = AddPage(m_b, std::string(kP) + kX);
        if (without & 1) a.GetObject().Remove("Resources");
        if (without & 2) b.GetObject().Remove("Resources");
        ASSERT_TRUE(Run({{0, 0}})) << without;
        EXPECT_EQ(Elements(0), "p:cm q:uA x:uB") << without;
        EXPECT_EQ(Messages(), "1566006(0,1,0) 1566006(0,1,1) 1566007(0,1)") << without;
    }
}

// The three pairs are an identical one, one with a unique box on each side, and an empty page
// without partner. Objects-only is set before the run because it is what brings in the outline
// layer.
TEST_F(MNTF_CompareOpTest, OutlinesOnTheirLayerOnlyWhereSomethingIsUnique) {
    m_settings.SetObjectsOnly(true);
    AddPage(m_a, std::string(kP) + kQ);
    AddPage(m_b, std::string(kP) + kQ);
    AddPage(m_a, std::string(kP) + kQ);
    AddPage(m_b, std::string(kP) + kX);
    AddPage(m_a, "");
    ASSERT_TRUE(Run({{0, 0}, {1, 1}, {2, MNTF_InvalidPage}}));
    EXPECT_EQ(Elements(0), "p:cm q:cm");  // identical pages: no outline form
    EXPECT_EQ(Elements(1), "p:cm q:uA x:uB form:ol");
    EXPECT_EQ(Elements(2), "form:ol");  // an empty page without partner still gets one
    // This is one more than the three layers of a run without objects-only; the fourth is the
    // outline layer.
    EXPECT_EQ(m_out.GetRoot().Get("OCProperties").Get("OCGs").Length(), 4);
    // The form holds one outline for each unique element.
    CPDE_ElementParser parser(m_out.GetPage(1), CPDF_ContentParser::kAll);
    // Flattening opens the form, so its outlines come out one at a time, still marked with the
    // outline layer. They start where their elements do and so get the same names: q from A and x
    // from B, but no p, which is common.
    parser.SetFlattenPredicate(CPDE_ElementParser::FlattenAll());
    std::string outlines;
    while (parser.ParseNext())
        if (LayerOf(parser.Current()) == "ol") outlines += BoxName(parser.Current().BoundingBox(true)) + " ";
    EXPECT_EQ(outlines, "q x ");
}

// Only A has traps, so 1566008 names page 0 and input 0. The Orange ink is used on B's page alone,
// and 1566009 tells that for the page as a whole. Both come before the counts, which are none
// unique to A, one unique to B and one in common.
TEST_F(MNTF_CompareOpTest, IgnoredTrapsAndDifferentInksAreReported) {
    m_settings.SetIgnoreTraps(true);
    CPDF_Page a = AddPage(m_a, kP);
    AddPage(m_b, std::string(kP) + "/CS0 cs 1 scn 50 50 10 10 re f");
    // The space is added to the resources AddPage has already given the page, and /CS0 in the
    // content refers to it by name.
    m_b.GetPage(0).GetObject().Get("Resources").PutKey(
        "ColorSpace", m_b.ParseObject("<< /CS0 [/Separation /Orange /DeviceCMYK << /FunctionType 2 /Domain [0 1] "
                                      "/C0 [0 0 0 0] /C1 [0 0.5 1 0] /N 1 >>] >>"));
    SetTrapping(m_a, a, true, 2, false);
    ASSERT_TRUE(Run({{0, 0}}));
    EXPECT_EQ(Messages(), "1566008(0,0) 1566009(0) 1566006(0,0,0) 1566006(0,1,1) 1566007(0,1)");
}

// Two versions of a page whose spot box changes its tint (1 to 0.2): the
// box differs whether or not the pages' trapping information lists the
// spot ink (there it lists the four process inks only).
TEST_F(MNTF_CompareOpTest, ASpotInkTheTrappingInformationLeavesOutIsCompared) {
    for (bool trapped : {true, false}) {
        SetUp();
        m_messages.Clear();
        // These files take the place of the new documents SetUp has just made; the settings and
        // the output document are kept.
        m_a = MNTF_OpenPDF(MNTF_TestData("spot_tint_trapped_a.pdf"));
        m_b = MNTF_OpenPDF(MNTF_TestData("spot_tint_trapped_b.pdf"));
        for (CPDF_Doc* doc : {&m_a, &m_b}) {
            CPDF_Page page = doc->GetPage(0);
            // Makes sure the files really carry traps, since otherwise both rounds would test the
            // same thing.
            ASSERT_TRUE(TPDF_PageTrapInfo(page).HasTraps());
            // Taking this key from both pages removes their trapping information, and the counts
            // must come out the same without it.
            if (!trapped) page.GetObject().Remove("VORN_Tools");
        }
        ASSERT_TRUE(Run({{0, 0}})) << trapped;
        // The one box is unique to each side; the other ten (a word each) are common.
        EXPECT_EQ(Messages(), "1566006(0,1,0) 1566006(0,1,1) 1566007(0,10)") << trapped;
        m_a.Close();
        m_b.Close();
    }
}

// Annotations are not compared: pages whose content is the same but whose
// printing stamps differ compare as common, and the page says that the
// inputs print different annotations; a note that does not print differs
// unsaid.
TEST_F(MNTF_CompareOpTest, PrintedAnnotationsThatDifferAreSaidOnThePage) {
    // Flag value 4 in /F is the PDF print flag. The two squares that print differ only in /Rect
    // and bring 1566050 before the result of the comparison; equal squares bring nothing extra.
    // The notes have no /F and so do not print, and their different places go unmentioned.
    struct Case {
        const char* annotA;
        const char* annotB;
        const char* messages;
    };
    const Case cases[] = {
        {"<< /Type /Annot /Subtype /Square /F 4 /Rect [10 10 50 50] >>",
         "<< /Type /Annot /Subtype /Square /F 4 /Rect [10 40 50 80] >>", "1566050(0) 1566005(0)"},
        {"<< /Type /Annot /Subtype /Square /F 4 /Rect [10 10 50 50] >>",
         "<< /Type /Annot /Subtype /Square /F 4 /Rect [10 10 50 50] >>", "1566005(0)"},
        {"<< /Type /Annot /Subtype /Text /Rect [10 10 50 50] >>", "<< /Type /Annot /Subtype /Text /Rect [90 90 99 99] >>",
         "1566005(0)"},
    };
    for (const Case& c : cases) {
        SetUp();
        m_messages.Clear();
        // Both pages get the same box as content, so 1566005 is expected in every case and only
        // the annotations can add a message.
        for (auto [doc, text] : {std::make_pair(&m_a, c.annotA), std::make_pair(&m_b, c.annotB)}) {
            CPDF_Page page = AddPage(*doc, kP);
            GLOB_Object annots = doc->NewArray(1, true);
            annots.Insert(0, doc->ParseObject(text, 1));
            page.GetObject().PutKey("Annots", annots);
        }
        ASSERT_TRUE(Run({{0, 0}}));
        EXPECT_EQ(Messages(), c.messages) << c.annotB;
    }
}

// Every page of both inputs sets its text in the same two embedded fonts:
// the result holds each font program once, not once for every page.
TEST_F(MNTF_CompareOpTest, FontsUsedOnEveryPageAreCopiedOnce) {
    CPDF_Doc a = MNTF_OpenPDF(MNTF_TestData("shared_fonts_a.pdf"));
    CPDF_Doc b = MNTF_OpenPDF(MNTF_TestData("shared_fonts_b.pdf"));
    ASSERT_EQ(MNTF_ReachedFontPrograms(a).objects.size(), 2u);
    ASSERT_EQ(MNTF_ReachedFontPrograms(b).objects.size(), 2u);
    std::vector<MNTF_PagePair> pairs;
    // Page i of one input is paired with page i of the other, counted by the pages of the first.
    for (unsigned i = 0; i < a.GetPageCount(); ++i) pairs.push_back({static_cast<int>(i), static_cast<int>(i)});
    // With three pages or more, a copy of two fonts for every page would give at least six
    // programs, which the upper limit of 4 below would catch.
    ASSERT_GE(pairs.size(), 3u);
    // The operation is built here and not through Run, because it compares the two documents
    // opened above and not m_a and m_b.
    MNTF_CompareOp op(L"Comparing", L"Cancel", MNTF_MakeEncoding(GLOB_Object(), GLOB_Object(), GLOB_Object()),
                      FONT_ResourceContext(), a, b, pairs, m_settings, m_out);
    ASSERT_TRUE(op.Run(nullptr));
    ASSERT_EQ(m_out.GetPageCount(), pairs.size());
    const MNTF_FontPrograms result = MNTF_ReachedFontPrograms(m_out);
    EXPECT_GE(result.objects.size(), 2u);
    // Two programs are enough if both inputs end up sharing them, and four are right if each input
    // brings its own two.
    EXPECT_LE(result.objects.size(), 4u);
    EXPECT_EQ(result.duplicates, 0);
    a.Close();
    b.Close();
}

// A layer switched on in one version (one key of the default configuration)
// shows content the other does not: the compare sees it as that version's
// own objects.
TEST_F(MNTF_CompareOpTest, ContentOfALayerThatIsOffIsNotCompared) {
    m_a.Close();
    m_b.Close();
    m_a = MNTF_OpenPDF(MNTF_TestData("hidden_layer_new.pdf"));
    m_b = MNTF_OpenPDF(MNTF_TestData("hidden_layer_new_on.pdf"));
    ASSERT_TRUE(Run({{0, 0}}));
    // A's elements all have their like in B; B's red box and words do not.
    const std::string messages = Messages();
    // The message for identical pages must not appear, since it would mean that the layer switched
    // on in B had been left out there too.
    EXPECT_EQ(messages.find("1566005"), std::string::npos) << messages;
    // A count of 0 for input 0 must be told and a count of 0 for input 1 must not, so the
    // differences are all on B's side. Their number is left open.
    EXPECT_NE(messages.find("1566006(0,0,0)"), std::string::npos) << messages;
    EXPECT_EQ(messages.find("1566006(0,0,1)"), std::string::npos) << messages;
    // The same document against itself with the layer on in both: no difference.
    m_a.Close();
    m_a = MNTF_OpenPDF(MNTF_TestData("hidden_layer_new_on.pdf"));
    // The messages of the first run have to go first, because the next check compares the whole
    // text.
    m_messages.Clear();
    ASSERT_TRUE(Run({{0, 0}}));
    EXPECT_EQ(Messages(), "1566005(0)");
    m_a.Close();
    m_b.Close();
}

// Answers the first progress call with true, which asks the operation to stop.
class CancelAtOnce : public GNRC_CancelCallback {
public:
    bool OnProgress(double) override { return true; }
};

// The cancelled run returns false and leaves the catalog without PageMode, which a completed run
// sets. A caller can therefore tell an unfinished result by the return value and must not expect
// the entry in it.
TEST_F(MNTF_CompareOpTest, CancelStopsTheRunWithoutTheFinalSteps) {
    AddPage(m_a, std::string(kP) + kQ);
    AddPage(m_b, std::string(kQ) + kP);
    CancelAtOnce cancel;
    EXPECT_FALSE(Run({{0, 0}}, &cancel));
    EXPECT_FALSE(m_out.GetRoot().Known("PageMode"));
}

}  // namespace
