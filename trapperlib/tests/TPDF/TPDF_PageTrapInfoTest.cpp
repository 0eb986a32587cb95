/*
 * Checks the trapping data kept on single pages and the Trapped entry that sums it up for a whole
 * document. The fixture supplies a new host document with one page of 200 by 200; a test changes
 * it through a TPDF_PageTrapInfo and then looks at the raw page object, its annotations or a
 * second read, so that stored data and accessors are checked against each other. The document
 * tests at the end build their own pages, set the page data first and only then call the function
 * that derives the Trapped entry, since that entry is computed from the pages as they stand at the
 * call.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_Halftone.h"
#include "CPDF/CPDF_Type1Halftone.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF_PageFixture.h"

namespace {

// Paints one blue square. The operands of re are x, y, width and height, so it spans 10 to 60 on
// both axes.
const char* const kRect = "0 0 1 rg 10 10 50 50 re f\n";

// Counts the marker annotations, which HasMarker cannot do: a lookup by name succeeds just the
// same with one marker or with two. A page without annotations gives 0.
int MarkerCount(const CPDF_Page& page) {
    GLOB_Object annots;
    if (!page.GetAnnots(annots)) return 0;
    int n = 0;
    for (int i = 0; i < annots.Length(); ++i) {
        GLOB_Object name;
        // The name is accepted as a name object or as a string. A value has a single type, so the
        // two conditions cannot count one annotation twice.
        if (annots.GetAt(i).Lookup("Name", name) && name.GetType() == GLOB_TypeName && name.GetName() == "VornTrap")
            ++n;
        if (annots.GetAt(i).Lookup("Name", name) && name.GetType() == GLOB_TypeString &&
            name.GetString() == "VornTrap")
            ++n;
    }
    return n;
}

bool HasMarker(const CPDF_Page& page) {
    GLOB_Object marker;
    return page.FindAnnotByName("VornTrap", marker);
}

// Returns an empty string when there is no Info dictionary or no Trapped key, so a missing entry
// fails a comparison with "False" instead of passing for it.
std::string TrappedOf(const CPDF_Doc& doc) {
    const GLOB_Object info = doc.GetInfoDict();
    GLOB_Object value;
    if (info.GetType() != GLOB_TypeDict || !info.Lookup("Trapped", value)) return "";
    return value.GetName();
}

// The page is made from m_doc, so m_doc has to be declared first: members are initialised in the
// order of their declaration. Each test gets its own fixture object and therefore an untouched
// document.
class PageTrapInfo : public ::testing::Test {
protected:
    CPDF_Doc m_doc = TPDF_NewHostDoc();
    CPDF_Page m_page = TPDF_AddPage(m_doc, kRect);
};

}  // namespace

TEST_F(PageTrapInfo, PageWithoutToolsReadsAsAbsent) {
    TPDF_PageTrapInfo info(m_page);
    // Absence may show as a null handle or as a null object; both are accepted.
    EXPECT_TRUE(info.GetToolsDict().IsNullHandle() || info.GetToolsDict().GetType() == GLOB_TypeNull);
    EXPECT_FALSE(info.HasTraps());
    EXPECT_FALSE(info.HasComplexBitmaps());
    EXPECT_FALSE(info.HasTrapInfo());
    EXPECT_FALSE(info.HasScreeningInfo());
    EXPECT_FALSE(info.HasObjectScreens());
    EXPECT_TRUE(info.GetPageScreens().IsNull());
    EXPECT_EQ(info.GetPageScreens().GetScreenName(), "");
    // Trapping information built from the content: the process colorants,
    // the page unchanged.
    const TPDF_TrappingInfo built = info.GetTrapInfo();
    EXPECT_TRUE(built.GetColorantDetails().HasColorant("Cyan"));
    // Reading must not write. GetTrapInfo built its result above, yet the page still has no tools
    // dictionary.
    EXPECT_FALSE(m_page.GetObject().Known("VORN_Tools"));
}

// The integer 1 does not count as true. The dictionary is put on the page directly, past the
// setters, to get a value of the wrong type in; the same dictionary also fails validation, as does
// a TrapInfo that is a number.
TEST_F(PageTrapInfo, HasTrapsMustBeBoolean) {
    GLOB_Object tools = m_doc.ParseObject("<< /HasTraps 1 >>");
    m_page.GetObject().PutKey("VORN_Tools", tools);
    TPDF_PageTrapInfo info(m_page);
    EXPECT_FALSE(info.HasTraps());
    EXPECT_FALSE(TPDF_PageTrapInfo::IsValidToolsDict(tools));
    EXPECT_TRUE(TPDF_PageTrapInfo::IsValidToolsDict(m_doc.ParseObject("<< /HasTraps true >>")));
    EXPECT_FALSE(TPDF_PageTrapInfo::IsValidToolsDict(m_doc.ParseObject("<< /TrapInfo 5 >>")));
}

TEST_F(PageTrapInfo, SetTrapsAddsOneMarkerAndDatesIt) {
    TPDF_PageTrapInfo info(m_page);
    info.SetTraps(true);
    EXPECT_TRUE(info.HasTraps());
    ASSERT_TRUE(HasMarker(m_page));
    GLOB_Object marker;
    m_page.FindAnnotByName("VornTrap", marker);
    EXPECT_EQ(marker.GetName("Subtype", ""), "Stamp");
    EXPECT_EQ(marker.GetString("T", ""), "vorn");
    // The flags are compared as a whole, so an extra bit would fail too. In PDF the value 8 is the
    // NoZoom flag.
    EXPECT_EQ(marker.GetInteger("F", 0), 8);
    EXPECT_EQ(marker.GetString("M", "").substr(0, 2), "D:");
    // The marker sits at the top-left corner of the page, 20.5 x 20.
    const GLOB_Object rect = marker.Get("Rect");
    EXPECT_NEAR(rect.GetAt(0).GetReal(), 0.0, 1e-6);
    // The page is 200 high and the marker 20, so its lower edge is at 200 - 20 = 180.
    EXPECT_NEAR(rect.GetAt(1).GetReal(), 180.0, 1e-6);
    EXPECT_NEAR(rect.GetAt(2).GetReal(), 20.5, 1e-6);
    EXPECT_NEAR(rect.GetAt(3).GetReal(), 200.0, 1e-6);
    // An old date is planted so that the second SetTraps must visibly replace it. Comparing the
    // dates of two quick calls would not do, as both could fall in the same second.
    marker.PutString("M", "D:19990101000000");
    info.SetTraps(true);
    EXPECT_EQ(MarkerCount(m_page), 1);
    // The marker is looked up again because the handle from before the second call need not be the
    // annotation that is on the page now.
    m_page.FindAnnotByName("VornTrap", marker);
    EXPECT_NE(marker.GetString("M", ""), "D:19990101000000");
    GLOB_Object popup;
    EXPECT_TRUE(m_page.FindAnnotByName("VornTrapPopup", popup));

    // Clearing the flag has to take the popup away along with the marker, or an orphan would stay
    // on the page.
    info.SetTraps(false);
    EXPECT_FALSE(info.HasTraps());
    EXPECT_FALSE(HasMarker(m_page));
    EXPECT_FALSE(m_page.FindAnnotByName("VornTrapPopup", popup));
}

TEST_F(PageTrapInfo, TrapIconStartsWithWhiteBoxAndShift) {
    const std::string icon = TPDF_TrapIcon;
    // With position 0, rfind can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(icon.rfind("0 0 0 0 k\n0 0 20.5 20 re\nf\n1 0 0 1 -26.6596 -26.5938 cm\n0 0 0 0.25 K\n"
                         "0 i 1 w 4 M 0 j 0 J []0 d\n",
                         0),
              0u);
    // The colours in their order.
    std::size_t at = 0;
    // Each search starts at the previous hit, so a colour that occurs only before its predecessor
    // is not found. Neighbouring entries differ, so one hit cannot serve for both.
    for (const char* colour : {"0 0 0 0.25 K", "0.4 0 0 0 k", "0.4 0 0 1 k", "1 0 0 0 k", "0 0 0 1 K"}) {
        const std::size_t found = icon.find(colour, at);
        ASSERT_NE(found, std::string::npos) << colour;
        at = found;
    }
}

// The marker's appearance, as stored on the page, read back with the
// content parser: every operator is one the drawing may use and has exactly
// its operands, the paths use m, l, c, v, y and h, and every point lies in
// the box [0 0 20.5 20] once the shift is applied.
TEST_F(PageTrapInfo, MarkerAppearanceIsValidContent) {
    TPDF_PageTrapInfo info(m_page);
    info.SetTraps(true);
    GLOB_Object marker;
    ASSERT_TRUE(m_page.FindAnnotByName("VornTrap", marker));
    const GLOB_Object appearance = marker.Get("AP").Get("N");
    ASSERT_EQ(appearance.GetType(), GLOB_TypeStream);
    EXPECT_EQ(appearance.GetStreamData().ReadDecoded(), std::string(TPDF_TrapIcon));

    // Number of operands for each operator the drawing may use; an operator that is not in the
    // table fails the test.
    const std::map<std::string, int> operands = {
        {"m", 2}, {"l", 2}, {"c", 6}, {"v", 4}, {"y", 4}, {"h", 0},  {"re", 4}, {"f", 0}, {"S", 0},
        {"k", 4}, {"K", 4}, {"cm", 6}, {"i", 1}, {"w", 1}, {"M", 1}, {"j", 1}, {"J", 1}, {"d", 2}};
    const std::set<std::string> pathOperators = {"m", "l", "c", "v", "y", "h"};
    std::set<std::string> used;
    CPDF_ContentParser parser;
    parser.PreparePage(appearance.GetStreamData(), m_doc.ParseObject("<< >>"));
    // Only the translation of cm is kept, which is enough because its other four operands are 1 0
    // 0 1. A path point at (30, 30) then lands at 30 - 26.6596 = 3.3404 and 30 - 26.5938 = 3.4062.
    double dx = 0, dy = 0;
    int count = 0;
    while (parser.NextOperator()) {
        const std::string op = parser.OperatorText();
        SCOPED_TRACE(testing::Message() << "operator " << count << " " << op);
        ++count;
        const auto expected = operands.find(op);
        ASSERT_NE(expected, operands.end());
        const GLOB_OperandStack stack = parser.Operands();
        ASSERT_EQ(stack.GetCount(), expected->second);
        used.insert(op);
        if (op == "cm") {
            dx = GLOB_NumberOf(stack[4]);
            dy = GLOB_NumberOf(stack[5]);
        }
        // The operands are taken in pairs, so c yields three points and its control points are
        // checked like its end point. For h there are no operands and the loop does not run. The
        // white box drawn with re comes before the shift and is not among these operators.
        if (pathOperators.count(op))
            for (int i = 0; i + 1 < stack.GetCount(); i += 2) {
                const double x = GLOB_NumberOf(stack[i]) + dx, y = GLOB_NumberOf(stack[i + 1]) + dy;
                EXPECT_GE(x, 0.0);
                EXPECT_LE(x, 20.5);
                EXPECT_GE(y, 0.0);
                EXPECT_LE(y, 20.0);
            }
    }
    EXPECT_GT(count, 0);
    // The set holds an operator once however often it occurs, so a count of 1 means that it was
    // used at all.
    for (const std::string& op : pathOperators) EXPECT_EQ(used.count(op), 1u) << op;
}

TEST_F(PageTrapInfo, PdfXDocumentGetsNoMarker) {
    TPDF_PageTrapInfo info(m_page);
    info.SetTraps(true);
    ASSERT_TRUE(HasMarker(m_page));
    // The Info key turns the document into PDF/X after the marker was added. The next
    // SetTraps(true) must then remove that marker while the flag on the page stays set.
    m_doc.GetInfoDict().PutString("GTS_PDFXVersion", "PDF/X-1:2001");
    info.SetTraps(true);
    EXPECT_TRUE(info.HasTraps());
    EXPECT_FALSE(HasMarker(m_page));
}

// Marker permission is read from the stored trapping parameters. After each SetTrapInfo the test
// calls SetTraps(true) again before it looks at the marker, because that call is what applies the
// permission here.
TEST_F(PageTrapInfo, TrapParametersDecideOnTheMarker) {
    TPDF_PageTrapInfo info(m_page);
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_TrappingParameters forbid(&scratch);
    forbid.SetTrapAnnotAllowed(false);
    TPDF_TrappingParameters allow(&scratch);
    allow.SetTrapAnnotAllowed(true);

    // "TRAPPARAMS" forbids: no marker, an old one goes.
    info.SetTraps(true);
    TPDF_TrappingInfo trapping(TPDF_Keys::TRAPPARAMS, forbid, TPDF_ColorantDetails(&scratch), &scratch);
    // The second set allows the marker while the first forbids it. The missing marker below shows
    // that the sets are ranked, not combined so that one permission is enough.
    trapping.AddTrappingParameters(TPDF_Keys::JTPPARAMS, allow);
    info.SetTrapInfo(trapping);
    info.SetTraps(true);
    EXPECT_FALSE(HasMarker(m_page));

    // Without "TRAPPARAMS", "JTPPARAMS" decides.
    TPDF_TrappingInfo onlyJtp(TPDF_Keys::JTPPARAMS, forbid, TPDF_ColorantDetails(&scratch), &scratch);
    info.SetTrapInfo(onlyJtp);
    info.SetTraps(true);
    EXPECT_FALSE(HasMarker(m_page));
    // Same key, opposite permission: the marker comes back, so its absence before was due to the
    // parameter and not to the key.
    TPDF_TrappingInfo jtpAllows(TPDF_Keys::JTPPARAMS, allow, TPDF_ColorantDetails(&scratch), &scratch);
    info.SetTrapInfo(jtpAllows);
    info.SetTraps(true);
    EXPECT_TRUE(HasMarker(m_page));
    // The stored information lives in the page's document.
    EXPECT_EQ(info.GetTrapInfo().GetObject().GetImpl(), m_page.GetObject().GetImpl());
}

// Even SetTraps(false) on a page that had no traps removes TrapInfo from the other tools
// dictionary. SaveContents has to survive, since the Trapped entry can be derived from it.
TEST_F(PageTrapInfo, SetTrapsDropsHeidelbergTrapInfo) {
    m_page.GetObject().PutKey("HDAG_Tools", m_doc.ParseObject("<< /TrapInfo << >> /SaveContents [] >>"));
    TPDF_PageTrapInfo(m_page).SetTraps(false);
    EXPECT_FALSE(m_page.GetObject().Get("HDAG_Tools").Known("TrapInfo"));
    EXPECT_TRUE(m_page.GetObject().Get("HDAG_Tools").Known("SaveContents"));
}

TEST_F(PageTrapInfo, ClearTrapInfoKeepsToolsDictionary) {
    TPDF_PageTrapInfo info(m_page);
    info.SetTraps(true);
    // Together with the flag above, these calls fill the dictionary with several kinds of entry,
    // so that a key count of 0 after the clearing shows that none was forgotten.
    info.SetHasComplexBitmaps(true);
    info.SetScreeningInfo(TPDF_Halftone(), true);
    info.SetTrapInfo(TPDF_TrappingInfo());
    info.ClearTrapInfo();
    const GLOB_Object tools = info.GetToolsDict();
    ASSERT_EQ(tools.GetType(), GLOB_TypeDict);
    EXPECT_EQ(tools.CountKeys(), 0);
    EXPECT_FALSE(HasMarker(m_page));

    // A tools value that is not a dictionary stays.
    m_page.GetObject().PutKey("VORN_Tools", m_doc.NewInteger(4));
    info.ClearTrapInfo();
    EXPECT_EQ(m_page.GetObject().Get("VORN_Tools").GetType(), GLOB_TypeInteger);
}

TEST_F(PageTrapInfo, SetToolsDict) {
    TPDF_PageTrapInfo info(m_page);
    info.SetTraps(true);
    // A null object drops the tools data, and the marker must go with it although SetTraps was not
    // called.
    info.SetToolsDict(GLOB_Object());
    EXPECT_FALSE(info.HasTraps());
    EXPECT_FALSE(HasMarker(m_page));

    // A dictionary of another document is copied in; the marker follows it.
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // The marker appears without a call of SetTraps, from the HasTraps entry of the new dictionary
    // alone.
    info.SetToolsDict(scratch.ParseObject("<< /HasTraps true /HasComplexBitmaps true >>"));
    EXPECT_TRUE(info.HasTraps());
    EXPECT_TRUE(info.HasComplexBitmaps());
    EXPECT_TRUE(HasMarker(m_page));
    EXPECT_EQ(info.GetToolsDict().GetImpl(), m_page.GetObject().GetImpl());
}

TEST_F(PageTrapInfo, ScreeningInformation) {
    TPDF_PageTrapInfo info(m_page);
    // The dictionary being there and the flag inside it are separate answers: HasScreeningInfo is
    // true while HasObjectScreens is false.
    info.GetOrCreateScreeningInfo().PutBoolean("HasObjectScreens", false);
    EXPECT_TRUE(info.HasScreeningInfo());
    EXPECT_FALSE(info.HasObjectScreens());

    info.SetScreensHaveChanged();
    // A null halftone still writes both flags, as false, but leaves no HT and no screen name. It
    // also removes the change mark set on the line before.
    info.SetScreeningInfo(TPDF_Halftone(), false);
    GLOB_Object screening = info.GetToolsDict().Get("GrainExInfo");
    EXPECT_FALSE(screening.GetBoolean("HasObjectScreens"));
    EXPECT_FALSE(screening.GetBoolean("HasCustomScreens"));
    EXPECT_FALSE(screening.Known("HT"));
    EXPECT_FALSE(screening.Known("VORN_GrainExScreenName"));
    EXPECT_FALSE(screening.Known("ScreensHaveChange"));

    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // The halftone's own name differs from the screen name given next to it, so the checks below
    // can tell which one was stored and read back.
    const CPDF_Halftone ht(CPDF_Type1Halftone(scratch, 150.0, 45.0, "Round", "screen one"));
    info.SetScreeningInfo(TPDF_Halftone(ht, "Fine"), true);
    screening = info.GetToolsDict().Get("GrainExInfo");
    EXPECT_TRUE(screening.GetBoolean("HasCustomScreens"));
    EXPECT_EQ(screening.GetString("VORN_GrainExScreenName", ""), "Fine");
    const TPDF_Halftone back = info.GetPageScreens();
    EXPECT_EQ(back.GetHalftoneType(), 1);
    EXPECT_EQ(back.GetScreenName(), "Fine");
    EXPECT_TRUE(info.HasObjectScreens());

    // Without a halftone dictionary the screen and its name are empty.
    screening.PutKey("HT", m_doc.NewInteger(3));
    // The stored screen name is still in the dictionary here, but it must not be returned without
    // a usable halftone.
    const TPDF_Halftone bad = info.GetPageScreens();
    EXPECT_TRUE(bad.IsNull());
    EXPECT_EQ(bad.GetScreenName(), "");
}

TEST_F(PageTrapInfo, DumpLabels) {
    TPDF_PageTrapInfo info(m_page);
    info.SetTraps(true);
    std::ostringstream os;
    os << info;
    const std::string text = os.str();
    // Labels are padded to one width and the text is compared exactly, so a changed space or line
    // end fails as well.
    EXPECT_EQ(text.rfind("Trapping Info       : \n", 0), 0u);
    EXPECT_NE(text.find("Has Traps           : true\n"), std::string::npos);
    EXPECT_NE(text.find("Has Complex Bitmaps : false\n"), std::string::npos);
    EXPECT_NE(text.find("Has Object Screens  : false\n"), std::string::npos);
    EXPECT_NE(text.find("Has Page Screen     : false\n"), std::string::npos);
}

TEST_F(PageTrapInfo, ChangeCallbackRunsAfterSetTrapsAndClear) {
    // A static variable can be used in the lambda without a capture. It is reset to 0 because it
    // keeps its value if the test is repeated in one process.
    static int calls = 0;
    calls = 0;
    TPDF_PageTrapInfo::SetChangedCallback([] { ++calls; });
    TPDF_PageTrapInfo info(m_page);
    info.SetTraps(true);
    info.SetHasComplexBitmaps(true);
    info.ClearTrapInfo();
    // The callback belongs to the class, not to the object, so it is removed for the tests that
    // follow. The SetTraps after it must no longer count: the 2 comes from SetTraps(true) and
    // ClearTrapInfo, while SetHasComplexBitmaps adds nothing.
    TPDF_PageTrapInfo::SetChangedCallback(nullptr);
    info.SetTraps(false);
    EXPECT_EQ(calls, 2);
}

TEST_F(PageTrapInfo, GetTrapParamsGuaranteesASet) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    TPDF_TrappingParameters defaults(&scratch);
    // The two widths differ so that the result tells its source: 0.125 comes from the page's
    // "JTPPARAMS" set, 0.5 from the defaults.
    defaults.SetTrapWidth(0.5);
    TPDF_TrappingParameters jtp(&scratch);
    jtp.SetTrapWidth(0.125);
    TPDF_PageTrapInfo info(m_page);
    info.SetTrapInfo(TPDF_TrappingInfo(TPDF_Keys::JTPPARAMS, jtp, TPDF_ColorantDetails(&scratch), &scratch));
    const TPDF_TrappingInfo fromJtp = TPDF_GetTrapParams(m_page, defaults);
    EXPECT_DOUBLE_EQ(fromJtp.GetTrapParams().GetTrapWidth(), 0.125);
    EXPECT_FALSE(info.GetTrapInfo().HasTrapParams());  // the page is not changed

    // A page without trapping information falls back to the defaults, and asking for them must not
    // create a tools dictionary.
    CPDF_Page plain = TPDF_AddPage(m_doc, kRect);
    const TPDF_TrappingInfo fromDefaults = TPDF_GetTrapParams(plain, defaults);
    EXPECT_DOUBLE_EQ(fromDefaults.GetTrapParams().GetTrapWidth(), 0.5);
    EXPECT_FALSE(plain.GetObject().Known("VORN_Tools"));
}

TEST(PageTrapInfoDoc, TrappedKeyFollowsThePages) {
    struct Case {
        std::vector<bool> trapped;
        const char* expected;
    };
    // All pages trapped gives True, some gives Unknown, none gives False.
    const Case cases[] = {
        {{true, true, true}, "True"},
        {{true, false, false}, "Unknown"},
        {{false, false, false}, "False"},
        // A document without pages is not trapped.
        {{}, "False"},
    };
    for (const Case& c : cases) {
        CPDF_Doc doc = TPDF_NewHostDoc();
        for (bool t : c.trapped) TPDF_PageTrapInfo(TPDF_AddPage(doc, kRect)).SetTraps(t);
        TPDF_SetDocTrappedFromTrapInfo(doc);
        EXPECT_EQ(TrappedOf(doc), c.expected) << c.trapped.size();
        // Unknown counts as having trapped pages: one trapped page of three is enough. The
        // std::string makes this a comparison of text and not of pointers.
        EXPECT_EQ(TPDF_HasTrappedPages(doc), c.expected != std::string("False"));
    }
}

TEST(PageTrapInfoDoc, SeparatedDocumentsAreMarkedAsTheirPages) {
    for (const bool trapped : {true, false}) {
        CPDF_Doc doc = TPDF_NewHostDoc();
        std::vector<CPDF_Page> pages;
        for (int i = 0; i < 4; ++i) pages.push_back(TPDF_AddPage(doc, kRect));
        // Two separation sets of two pages each.
        for (int set = 0; set < 2; ++set) {
            // Both pages of a set carry the same list of pages, which is what ties them together.
            // For set 1 these are pages 2 and 3.
            GLOB_Object list = doc.NewArray(2);
            list.PutAt(0, pages[static_cast<std::size_t>(2 * set)].GetObject());
            list.PutAt(1, pages[static_cast<std::size_t>(2 * set + 1)].GetObject());
            for (int k = 0; k < 2; ++k) {
                GLOB_Object info = doc.NewDict(2);
                info.PutKey("Pages", list);
                info.PutName("DeviceColorant", k == 0 ? "Cyan" : "Black");
                pages[static_cast<std::size_t>(2 * set + k)].GetObject().PutKey("SeparationInfo", info);
            }
            // Only the first page of each set gets the flag, so two pages of four are without it.
            // Counted singly they would give Unknown as in the test above; True shows that a page
            // stands for its set.
            if (trapped) TPDF_PageTrapInfo(pages[static_cast<std::size_t>(2 * set)]).SetTraps(true);
        }
        TPDF_SetDocTrappedFromTrapInfo(doc);
        EXPECT_EQ(TrappedOf(doc), trapped ? "True" : "False");
    }
}

TEST(PageTrapInfoDoc, HeidelbergKeysDecideWithoutTheMakersKeys) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    CPDF_Page a = TPDF_AddPage(doc, kRect);
    CPDF_Page b = TPDF_AddPage(doc, kRect);
    // One page of two has the keys, hence Unknown. The second page later gets SaveContents without
    // SaveResource and the result is True, so SaveContents alone is enough.
    a.GetObject().PutKey("HDAG_Tools", doc.ParseObject("<< /SaveContents [] /SaveResource << >> >>"));
    TPDF_SetDocTrappedFromHdagTools(doc);
    EXPECT_EQ(TrappedOf(doc), "Unknown");
    b.GetObject().PutKey("HDAG_Tools", doc.ParseObject("<< /SaveContents [] >>"));
    TPDF_SetDocTrappedFromHdagTools(doc);
    EXPECT_EQ(TrappedOf(doc), "True");
    // This function goes by the other tools dictionary, which neither page has. It therefore
    // overwrites the True just written with False: the last call decides what the document says.
    TPDF_SetDocTrappedFromTrapInfo(doc);
    EXPECT_EQ(TrappedOf(doc), "False");
}

TEST(PageTrapInfoDoc, MarkerAndFlagSurviveSaveThroughHost) {
    CPDF_Doc doc = TPDF_NewHostDoc();
    TPDF_PageTrapInfo(TPDF_AddPage(doc, kRect)).SetTraps(true);
    TPDF_AddPage(doc, kRect);
    TPDF_SetDocTrappedFromTrapInfo(doc);
    // The file is deleted when this object goes out of scope, so it has to live as long as the
    // reopened document is in use.
    TPDF_TempFile file(".pdf");
    CPDF_Doc back = TPDF_SaveAndReopen(doc, file);
    // An ASSERT, because the checks below fetch pages 0 and 1.
    ASSERT_EQ(back.GetPageCount(), 2u);
    EXPECT_TRUE(TPDF_PageTrapInfo(back.GetPage(0)).HasTraps());
    EXPECT_TRUE(HasMarker(back.GetPage(0)));
    EXPECT_FALSE(TPDF_PageTrapInfo(back.GetPage(1)).HasTraps());
    EXPECT_EQ(TrappedOf(back), "Unknown");
    back.Close();
}
