// The trapping and screening information of a merged page: the page screen
// chosen from the inputs, colorant lists merged in order, the Heidelberg
// colorant details written, and the warnings of differing trap settings.
#include <set>
#include <utility>

#include "COSF/COSF_PDFL_Impl.h"
#include "CPDF/CPDF_Halftone.h"
#include "GLIB/GLIB_String.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "HOST/HOST_DocStore.h"
#include "MNTF/MNTF_CreateMergeOutputOp.h"
#include "MNTF/MNTF_PagePair.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_ObjectIDElementParser.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF/MNTF_Utils.h"
#include "MNTF_TestUtil.h"
#include "TPDF/TPDF_ColorantDetails.h"
#include "TPDF/TPDF_DeviceColorant.h"
#include "TPDF/TPDF_HdagTools.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_TrappingInfo.h"
#include "TPDF/TPDF_TrappingParameters.h"

namespace {

// Everything a test builds, inputs and output alike, lives in the one document the fixture holds,
// so pages, halftones and dictionaries can be put into each other without copying between
// documents. Google Test makes a new fixture for each test, so nothing carries over from one test
// to the next.
class MNTF_PageTrappingTest : public ::testing::Test {
protected:
    // The host is started first because the document is created in it.
    void SetUp() override {
        MNTF_StartHost();
        m_doc = MNTF_NewPDF();
    }
    // The page count serves as the index, so each new page goes after the existing ones. Resources
    // are given in PDF syntax. With empty content no Contents key is written at all, which differs
    // from a page with an empty stream.
    CPDF_Page NewPage(const std::string& content = "", const std::string& resources = "<< >>") {
        CPDF_Page page = m_doc.CreatePage(static_cast<int>(m_doc.GetPageCount()), GRPH_Rect(0, 0, 100, 100));
        page.GetObject().PutKey("Resources", m_doc.ParseObject(resources));
        if (!content.empty())
            page.GetObject().PutKey("Contents", m_doc.NewStream(GLOB_StreamData(content), m_doc.NewDict(0, false)));
        return page;
    }
    // The colorant's look is given as four DeviceCMYK components, and 0.5 is the density, read
    // back further down as ND. The type is a number that the Heidelberg output spells out as a
    // name: 0 gives Transparent, 1 Normal and 2 Opaque.
    TPDF_DeviceColorant Colorant(const std::string& name, int type, double c, double m, double y, double k) {
        CPDF_Color cmyk(4);
        cmyk.SetComponent(0, c);
        cmyk.SetComponent(1, m);
        cmyk.SetComponent(2, y);
        cmyk.SetComponent(3, k);
        return TPDF_DeviceColorant(name, 0.5, type, CPDF_ColorSpace::DeviceCMYK(), cmyk, &m_doc);
    }
    // Every ink gets the same look, pure black, because the tests using this helper care about
    // names and order. Only Varnish is of type 0. The names are passed a second time as the
    // colorant order, so the order of the argument is the order that ReadColorants gives back.
    TPDF_ColorantDetails Details(const std::vector<std::string>& names) {
        std::vector<TPDF_DeviceColorant> colorants;
        for (const std::string& n : names) colorants.push_back(Colorant(n, n == "Varnish" ? 0 : 1, 0, 0, 0, 1));
        return TPDF_ColorantDetails(colorants, names, &m_doc);
    }
    // Trap information with these colorants and a parameter set.
    void SetTrapping(CPDF_Page& page, const std::vector<std::string>& inks, bool hasTraps, int textGrouping = 2,
                     bool tilingPatterns = false) {
        TPDF_TrappingParameters parameters(&m_doc);
        parameters.SetTextGrouping(textGrouping);
        parameters.SetTrapTilingPattern(tilingPatterns);
        TPDF_TrappingInfo info("TRAPPARAMS", parameters, Details(inks), &m_doc);
        TPDF_PageTrapInfo view(page);
        view.SetTrapInfo(info);
        // The flag is kept apart from the trap information. With hasTraps false the page still
        // holds parameters and colorants but counts as untrapped, a state several tests rely on.
        view.GetOrCreateToolsDict().PutBoolean("HasTraps", hasTraps);
    }
    // The whole part of the frequency becomes the screen's name, 60 giving "S60", so a test can
    // tell from the name alone which page a screen came from.
    void SetScreen(CPDF_Page& page, double frequency, bool objectScreens) {
        GLOB_Object ht = m_doc.ParseObject("<< /Type /Halftone /HalftoneType 1 /Frequency " +
                                           std::to_string(frequency) + " /Angle 45 /SpotFunction /Round >>");
        TPDF_PageTrapInfo(page).SetScreeningInfo(TPDF_Halftone(CPDF_Halftone(ht), "S" + std::to_string(int(frequency))),
                                                 objectScreens);
    }
    // The same document is passed for every document argument, which lets the pages made by the
    // fixture serve as inputs and as output.
    MNTF_CreateMergeLayersOp MakeOp() {
        return MNTF_CreateMergeLayersOp(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), m_doc, m_doc, {},
                                        MNTF_LayerNameSet(), m_doc);
    }
    // Keeps the array order, so comparing the result also checks the order of the names.
    static std::vector<std::string> Names(const GLOB_Object& array) {
        std::vector<std::string> out;
        for (int i = 0; i < array.Length(); ++i) out.push_back(array.GetAt(i).GetName());
        return out;
    }
    CPDF_Doc m_doc;
};

// An added ink goes ahead of the inks that follow it in the secondary list, or to the end if none
// of those is known. In the first case Gold lands before Magenta, while Silver, last in its list,
// comes after Black. In the last case Gold precedes both Black and Cyan in the secondary, so it
// goes before Cyan. Inks already present keep the primary order, as the second case shows.
TEST_F(MNTF_PageTrappingTest, SecondaryColorantsAreInsertedInTheirRelativePlace) {
    struct Case {
        std::vector<std::string> primary, secondary, merged;
    } cases[] = {
        {{"Cyan", "Magenta", "Yellow", "Black"},
         {"Cyan", "Gold", "Magenta", "Silver"},
         {"Cyan", "Gold", "Magenta", "Yellow", "Black", "Silver"}},
        {{"Cyan", "Black"}, {"Black", "Cyan"}, {"Cyan", "Black"}},
        {{"Black"}, {"Gold", "Silver"}, {"Black", "Gold", "Silver"}},
        {{"Cyan", "Black"}, {"Gold", "Black", "Cyan"}, {"Gold", "Cyan", "Black"}},
    };
    for (const Case& c : cases) {
        TPDF_ColorantDetails primary = Details(c.primary), secondary = Details(c.secondary);
        TPDF_TrappingParameters primaryParameters(&m_doc), secondaryParameters(&m_doc);
        // Only the secondary side has a zone detail, and it has one in every case, even where its
        // colorant list lacks Gold.
        secondaryParameters.SetColorantZoneDetail("Gold", TPDF_ColorantZoneDetail(0.3, 0.7, &m_doc));
        // The list goes in with the primary order and is updated in place, together with the
        // primary details and parameters.
        std::vector<std::string> names = primary.ReadColorants();
        MNTF_CreateMergeLayersOp::MergeColorants(secondary, secondaryParameters, primary, primaryParameters, names);
        EXPECT_EQ(names, c.merged);
        for (const std::string& n : c.merged) EXPECT_TRUE(primary.HasColorant(n)) << n;
        // A zone detail must move only along with an ink that is really added. The second case
        // merges no Gold, so its zone detail stays behind and the primary list of zones remains
        // empty.
        bool goldAdded = std::find(c.primary.begin(), c.primary.end(), "Gold") == c.primary.end() &&
                         std::find(c.secondary.begin(), c.secondary.end(), "Gold") != c.secondary.end();
        TPDF_TrappingParameters::ZoneDetailList zones;
        primaryParameters.GetColorantZoneDetails(zones);
        EXPECT_EQ(zones.size(), goldAdded ? 1u : 0u);
        if (goldAdded) {
            EXPECT_NEAR(primaryParameters.GetColorantZoneDetail("Gold").GetStepLimit(), 0.3, 1e-5);
        }
    }
}

TEST_F(MNTF_PageTrappingTest, HdagColorantsWrittenOnAPageWithoutThem) {
    CPDF_Page page = NewPage();
    // The colorants are listed in another order than the names passed to the details below. The TO
    // array has to follow the names, so mixing up the two orders would show.
    std::vector<TPDF_DeviceColorant> colorants = {Colorant("Cyan", 1, 1, 0, 0, 0), Colorant("Black", 2, 0, 0, 0, 1),
                                                  Colorant("Varnish", 0, 0.1, 0, 0, 0)};
    TPDF_ColorantDetails details(colorants, {"Varnish", "Cyan", "Black"}, &m_doc);
    TPDF_TrappingInfo info("TRAPPARAMS", TPDF_TrappingParameters(&m_doc), details, &m_doc);
    MNTF_WriteHdagColorants(info, page);
    GLOB_Object tools = page.GetObject().Get("HDAG_Tools");
    ASSERT_EQ(tools.GetType(), GLOB_TypeDict);
    GLOB_Object cd = tools.Get("CD");
    ASSERT_EQ(cd.CountKeys(), 3);
    EXPECT_EQ(cd.Get("Black").GetName("CT"), "Opaque");
    EXPECT_EQ(cd.Get("Varnish").GetName("CT"), "Transparent");
    EXPECT_EQ(cd.Get("Cyan").GetName("CT"), "Normal");
    // The default handed to each GetBoolean is the opposite of the expected value, so a missing
    // key fails the test instead of passing unnoticed.
    EXPECT_TRUE(cd.Get("Black").GetBoolean("TreatAsBlack", false));
    EXPECT_FALSE(cd.Get("Varnish").GetBoolean("TreatAsBlack", true));
    EXPECT_DOUBLE_EQ(cd.Get("Cyan").Get("CMYK").GetAt(0).GetReal(), 1.0);
    EXPECT_DOUBLE_EQ(cd.Get("Cyan").GetReal("ND", 0), 0.5);
    EXPECT_EQ(Names(tools.Get("TO")), (std::vector<std::string>{"Varnish", "Cyan", "Black"}));
    GLOB_Object used = tools.Get("ColorMatch").Get("UsedCMYK");
    ASSERT_EQ(used.Length(), 4);
    // The flags stand in the order cyan, magenta, yellow, black. Varnish has 0.1 cyan in its look,
    // but the flags follow the process inks by name: Magenta and Yellow are not among the
    // colorants, so theirs are false.
    const bool expected[4] = {true, false, false, true};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(used.GetAt(i).GetBoolean(), expected[i]) << i;
    // The Heidelberg reader takes the written description back.
    TPDF_ColorantDetails back;
    std::vector<std::string> black;
    // The reader is also given a page, here one whose resources define Varnish as a Separation
    // with the same look, 0.1 cyan, as the colorant written above.
    CPDF_Page withInks = NewPage("", "<< /ColorSpace << /V [/Separation /Varnish /DeviceCMYK << /FunctionType 2 "
                                     "/Domain [0 1] /C0 [0 0 0 0] /C1 [0.1 0 0 0] /N 1 >>] >> >>");
    ASSERT_TRUE(TPDF_HdagTools::ReadColorants(tools, withInks, back, black, nullptr));
    EXPECT_TRUE(back.HasColorant("Varnish"));
    // The type survives the round trip: 0 was written as Transparent and is read back as 0.
    EXPECT_EQ(back.GetColorant("Varnish").GetType(), 0);
    EXPECT_EQ(black, (std::vector<std::string>{"Black"}));
}

TEST_F(MNTF_PageTrappingTest, PageScreenComesFromAThenB) {
    // The source is 0 when the screen comes from A, 1 when it comes from B and -1 when neither
    // page has one. The frequency gives the name of the expected screen, and is unused in the last
    // case.
    struct Case {
        bool screenA, screenB;
        int source;
        double frequency;
    } cases[] = {{true, true, 0, 60}, {false, true, 1, 85}, {false, false, -1, 0}};
    for (const Case& c : cases) {
        CPDF_Page a = NewPage(), b = NewPage(), out = NewPage();
        if (c.screenA) SetScreen(a, 60, false);
        if (c.screenB) SetScreen(b, 85, true);
        SetScreen(out, 120, true);  // whatever the copied page had goes
        // Starts at a value that is no valid result, so a call that left the source unset would be
        // noticed.
        std::int32_t source = 7;
        MNTF_CreateMergeLayersOp op = MakeOp();
        op.ChoosePageScreen(&a, &b, out, source);
        EXPECT_EQ(source, c.source);
        TPDF_PageTrapInfo view(out);
        // With no screen on either input the output must end up without one, so the 120 screen set
        // above has to be removed and not merely left alone.
        if (c.source < 0) {
            EXPECT_FALSE(view.HasScreeningInfo());
            continue;
        }
        ASSERT_FALSE(view.GetPageScreens().IsNull());
        EXPECT_EQ(view.GetPageScreens().GetScreenName(), "S" + std::to_string(int(c.frequency)));
        // Object screens: A's flag, else B's.
        EXPECT_TRUE(view.HasObjectScreens());
    }
}

TEST_F(MNTF_PageTrappingTest, TrappingOfBothPagesMergesIntoTheOutput) {
    CPDF_Page a = NewPage(), b = NewPage(), out = NewPage();
    SetTrapping(a, {"Cyan", "Magenta", "Yellow", "Black"}, false);
    // The text grouping of 3 differs from the default 2 given to A, which shows below whose
    // parameters won.
    SetTrapping(b, {"Cyan", "Gold", "Black"}, true, 3);
    // The copied page carried Heidelberg traps.
    GLOB_Object hdag = m_doc.ParseObject("<< /TrapMagicNumber 7 >>");
    // A stream cannot be written inside a parsed dictionary, so it is made separately and put in
    // afterwards.
    hdag.PutKey("SaveContents", m_doc.NewStream(GLOB_StreamData("0 0 1 1 re f"), m_doc.NewDict(0, false)));
    out.GetObject().PutKey("HDAG_Tools", hdag);
    std::int32_t source = -1;
    MNTF_CreateMergeLayersOp op = MakeOp();
    // The same call that picks the screen also merges the trapping. Neither input has a screen
    // here, which does not keep the trap information from being merged.
    op.ChoosePageScreen(&a, &b, out, source);
    TPDF_PageTrapInfo view(out);
    // B is trapped and A is not: B's settings are primary, A's inks join.
    ASSERT_TRUE(view.HasTrapInfo());
    EXPECT_TRUE(view.HasTraps());
    TPDF_TrappingInfo info = view.GetTrapInfo();
    EXPECT_EQ(info.GetTrapParams().GetTextGrouping(), 3);
    // B's order Cyan, Gold, Black is the base. A's Magenta and Yellow come before Black in A's
    // list, so they are inserted ahead of it, after Gold.
    EXPECT_EQ(info.GetColorantDetails().ReadColorants(),
              (std::vector<std::string>{"Cyan", "Gold", "Magenta", "Yellow", "Black"}));
    // Each input's own inks are recorded on the output sorted by name, not in the order of
    // trapping, and without the inks that came from the other page.
    EXPECT_EQ(Names(out.GetObject().Get("VORN_PageAColorants")),
              (std::vector<std::string>{"Black", "Cyan", "Magenta", "Yellow"}));
    EXPECT_EQ(Names(out.GetObject().Get("VORN_PageBColorants")), (std::vector<std::string>{"Black", "Cyan", "Gold"}));
    GLOB_Object tools = out.GetObject().Get("HDAG_Tools");
    // The Heidelberg colorants are written for the merged set of five inks, while the keys of the
    // copied page's old traps, checked next, are gone from the same dictionary.
    EXPECT_EQ(tools.Get("CD").CountKeys(), 5);
    EXPECT_FALSE(tools.Known("SaveContents"));
    EXPECT_FALSE(tools.Known("TrapMagicNumber"));

    // Neither trapped: the output has no trap information.
    CPDF_Page c = NewPage(), d = NewPage(), out2 = NewPage();
    // C has trap information but is not flagged as trapped, and D has none at all. Settings alone
    // are therefore not enough to give the output trap information.
    SetTrapping(c, {"Black"}, false);
    op.ChoosePageScreen(&c, &d, out2, source);
    EXPECT_FALSE(TPDF_PageTrapInfo(out2).HasTrapInfo());
    EXPECT_FALSE(TPDF_PageTrapInfo(out2).HasTraps());
    // The dictionary itself is present even here, so its existence does not tell that a page is
    // trapped.
    EXPECT_TRUE(out2.GetObject().Known("HDAG_Tools"));
}

TEST_F(MNTF_PageTrappingTest, SeparatedPagesKeepNoMergedTrapping) {
    CPDF_Page a = NewPage(), b = NewPage(), out = NewPage();
    SetTrapping(a, {"Cyan"}, true);
    // A is trapped, so without this entry its information would reach the output. Marking just one
    // input as a separation is enough to prevent that, and its colorant list is not recorded
    // either.
    a.GetObject().PutKey("SeparationInfo", m_doc.ParseObject("<< /DeviceColorant /Cyan >>"));
    std::int32_t source = -1;
    MNTF_CreateMergeLayersOp op = MakeOp();
    op.ChoosePageScreen(&a, &b, out, source);
    EXPECT_FALSE(TPDF_PageTrapInfo(out).HasTrapInfo());
    EXPECT_FALSE(out.GetObject().Known("VORN_PageAColorants"));
}

// Warning 1566022: this page is trapped at a finer text grouping than the
// other trapped page, and holds fonts that the grouping changes. The fonts
// that count are the page's own, and those nested in forms and Type 3 glyph
// procedures, or in tiling patterns when patterns are flattened.
TEST_F(MNTF_PageTrappingTest, TextGroupingWarningDependsOnTheFontsOfThePage) {
    const std::string helvetica = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>";
    // The dictionary is deliberately left open: each case closes it at once or adds a Resources
    // entry first.
    const std::string type3 =
        "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [1 0 0 1 0 0] /CharProcs << >> "
        "/Encoding << /Differences [] >> /FirstChar 0 /LastChar 0 /Widths [0] ";
    // The level belongs to the page being parsed, otherLevel to its partner. A page at 3 against 1
    // is warned about; 1 against 3 and 2 against 2 are not. The Type 3 and pattern rows come in
    // pairs with equal resources: turning on flattening silences the font used by glyph procedures
    // and brings in the font inside the tiling pattern.
    struct Case {
        const char* what;
        std::string resources;
        int level, otherLevel;
        bool otherTraps, flattenOther;
        bool warns;
    } cases[] = {
        {"own font", "<< /Font << /F1 " + helvetica + " >> >>", 3, 1, true, false, true},
        {"own font, other level higher", "<< /Font << /F1 " + helvetica + " >> >>", 1, 3, true, false, false},
        {"own font, same level", "<< /Font << /F1 " + helvetica + " >> >>", 2, 2, true, false, false},
        {"own font, other untrapped", "<< /Font << /F1 " + helvetica + " >> >>", 3, 1, false, false, false},
        {"no fonts", "<< >>", 3, 1, true, false, false},
        {"bare Type 3 font", "<< /Font << /T3 " + type3 + ">> >> >>", 3, 1, true, false, false},
        {"Type 3 glyphs using a font", "<< /Font << /T3 " + type3 + "/Resources << /Font << /F1 " + helvetica +
                                           " >> >> >> >> >>",
         3, 1, true, false, true},
        {"Type 3 glyphs using a font, patterns flattened",
         "<< /Font << /T3 " + type3 + "/Resources << /Font << /F1 " + helvetica + " >> >> >> >> >>", 3, 1, true,
         true, false},
        {"font in a tiling pattern, patterns flattened",
         "<< /Pattern << /P << /PatternType 1 /Resources << /Font << /F1 " + helvetica + " >> >> >> >> >>", 3, 1,
         true, true, true},
        {"font in a tiling pattern", "<< /Pattern << /P << /PatternType 1 /Resources << /Font << /F1 " + helvetica +
                                         " >> >> >> >> >>",
         3, 1, true, false, false},
    };
    for (const Case& c : cases) {
        CPDF_Page page = NewPage("", c.resources), other = NewPage();
        SetTrapping(page, {"Black"}, true, c.level);
        // Only the partner is set to flatten its patterns, so in the flattened rows the setting
        // reaches the page from the other side.
        SetTrapping(other, {"Black"}, c.otherTraps, c.otherLevel, c.flattenOther);
        // Must exist before the parser does. The messages are read without any further call on the
        // parser, so the warnings are raised while it is constructed.
        MNTF_UserMessages messages;
        MNTF_ObjectIDElementParser parser(page, "4", FONT_ResourceContext(), other, GLOB_Object(), GLOB_Object(),
                                          GLOB_Object(), MNTF_NewPageDict(GRPH_Rect(0, 0, 100, 100), m_doc));
        int warned = 0;
        for (const MNTF_UserMessage& m : messages.Messages()) {
            // Other messages may be raised as well and are not the concern of this test.
            if (m.code != 1566022) continue;
            ++warned;
            EXPECT_EQ(m.severity, 1);
            // The page number comes from the string "4" given to the parser.
            EXPECT_EQ(m.page, 4);
        }
        // The warning is given once for the page, however its fonts are reached.
        EXPECT_EQ(warned, c.warns ? 1 : 0) << c.what;
        // The warning changes nothing about the level: the page is trapped in every case and keeps
        // its own.
        EXPECT_EQ(parser.TextGroupingLevel(), c.level) << c.what;
    }
}

// Warning 1566021: the other page's traps were made with tiling patterns
// flattened, this trapped page was not, and it uses a tiling pattern (also
// one nested in a form). This page's patterns are flattened from now on.
TEST_F(MNTF_PageTrappingTest, PatternFlatteningWarning) {
    // The tiling pattern is found only by looking into the form's resources. The one form is
    // shared by the pages of all cases that use it.
    GLOB_Object form = m_doc.NewStream(
        GLOB_StreamData(""),
        m_doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] /Resources << /Pattern << /P << "
                          "/PatternType 1 >> >> >> >>"));
    // A marker and not PDF syntax. Cases holding it start with empty resources and get the form
    // added as an XObject, since a stream cannot be spelled out in the resource string.
    const std::string nested = "nested";
    struct Case {
        const char* what;
        std::string resources;
        bool traps, flattens, otherFlattens, warns;
    } cases[] = {
        {"pattern in a form", nested, true, false, true, true},
        {"own pattern", "<< /Pattern << /P << /PatternType 1 >> >> >>", true, false, true, true},
        {"shading pattern only", "<< /Pattern << /P << /PatternType 2 >> >> >>", true, false, true, false},
        {"untrapped page", nested, false, false, true, false},
        {"flattened already", nested, true, true, true, false},
        {"other not flattened", nested, true, false, false, false},
    };
    for (const Case& c : cases) {
        CPDF_Page page = NewPage("", c.resources == nested ? "<< >>" : c.resources), other = NewPage();
        if (c.resources == nested) {
            GLOB_Object xobjects = m_doc.NewDict(1, false);
            xobjects.PutKey("Fm", form);
            page.GetObject().Get("Resources").PutKey("XObject", xobjects);
        }
        SetTrapping(page, {"Black"}, c.traps, 2, c.flattens);
        // The partner is trapped in every case, so only its flattening setting varies.
        SetTrapping(other, {"Black"}, true, 2, c.otherFlattens);
        MNTF_UserMessages messages;
        MNTF_ObjectIDElementParser parser(page, "1", FONT_ResourceContext(), other, GLOB_Object(), GLOB_Object(),
                                          GLOB_Object(), MNTF_NewPageDict(GRPH_Rect(0, 0, 100, 100), m_doc));
        int warned = 0;
        for (const MNTF_UserMessage& m : messages.Messages()) warned += m.code == 1566021 ? 1 : 0;
        EXPECT_EQ(warned, c.warns ? 1 : 0) << c.what;
        // Flattening applies if either page asks for it, whether or not there was a warning. The
        // untrapped page and the one with just a shading pattern get no warning, yet both are
        // parsed with flattening on.
        EXPECT_EQ(parser.FlattenPatterns(), c.flattens || c.otherFlattens) << c.what;
    }
}

// The text grouping a page is parsed with: its own when it is trapped, the
// other page's when only that one is trapped, else words (2); a page
// without a partner keeps its own.
// The arrays and dictionaries that an object reaches, each counted once.
int CountContainers(const GLOB_Object& object, std::set<std::pair<uint32_t, uint32_t>>& seen) {
    const int type = object.GetType();
    // Numbers, names and other simple values count as nothing; the caller expects them to exist
    // already.
    if (type != GLOB_TypeArray && type != GLOB_TypeDict) return 0;
    // The two words of the handle identify the object. One met before adds nothing and is not
    // entered again, which also ends the recursion if containers refer back to each other.
    if (!seen.emplace(object.GetWord(0), object.GetWord(1)).second) return 0;
    int n = 1;
    if (type == GLOB_TypeArray) {
        for (int i = 0; i < object.Length(); ++i) n += CountContainers(object.GetAt(i), seen);
    } else {
        GLOB_KeyValueList entries;
        object.GetKeyValues(entries, true);
        for (const auto& e : entries) n += CountContainers(e.second, seen);
    }
    return n;
}

TEST_F(MNTF_PageTrappingTest, ObjectsOfTheSameFormAreThoseWrittenAlike) {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    // The order of dictionary keys does not matter, but the kind of a value does: the name Normal
    // and the string (Normal) differ. Numbers are compared without tolerance beyond their written
    // form, so 0.61 and 0.6100001 are different.
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"<< /CMYK [0 0.3 0.9 0] /ND 0.61 /CT /Normal /TreatAsBlack false >>",
         "<< /TreatAsBlack false /CT /Normal /ND 0.61 /CMYK [0 0.3 0.9 0] >>", true},
        {"[0 1]", "[0.0 1.0]", true},  // written as 0 and 1 either way
        {"[0 1]", "[0.0 1.5]", false},
        {"<< /ND 0.61 >>", "<< /ND 0.6100001 >>", false},
        {"<< /CT /Normal >>", "<< /CT (Normal) >>", false},
        {"<< /A 1 >>", "<< /A 1 /B 2 >>", false},
        {"[[1 2] [3]]", "[[1 2] [3 4]]", false},
        {"[true]", "[false]", false},
        {"[null]", "[null]", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const GLOB_Object inDoc = m_doc.ParseObject(c.a);
        EXPECT_EQ(MNTF_IsSameForm(inDoc, m_doc.ParseObject(c.b)), c.same);
        // The copy lives in the scratch document, so the comparison has to go by content and
        // cannot rely on handles.
        EXPECT_EQ(MNTF_IsSameForm(inDoc, scratch.Copy(m_doc.ParseObject(c.b), 0)), c.same);  // of two documents
        // Swapping the arguments must not change the answer. This matters for the case where one
        // dictionary has an extra key, which is tried from both sides.
        EXPECT_EQ(MNTF_IsSameForm(m_doc.ParseObject(c.b), inDoc), c.same);
    }
    // Indirect where the other is direct: another form, though equal.
    const GLOB_Object direct = m_doc.ParseObject("<< /A 1 >>");
    GLOB_Object indirect = m_doc.NewDict(1, true);
    indirect.PutInteger("A", 1);
    EXPECT_FALSE(MNTF_IsSameForm(direct, indirect));
    // An indirect object still has the same form as itself.
    EXPECT_TRUE(MNTF_IsSameForm(indirect, indirect));
}

TEST_F(MNTF_PageTrappingTest, RewrittenColorantsLeaveNoObjectsBehindInTheDocument) {
    // The output rebuilds the colorant details and rewrites the Heidelberg
    // colorants of every trapped page, and a document keeps every object
    // made in it until it closes: a rebuild makes the objects of the new
    // details and no others, and one that comes out as the page has it
    // makes none.
    CPDF_Page page = NewPage();
    // Magenta is in none of the painted lists below, so the very first rebuild already has
    // something to drop.
    SetTrapping(page, {"Cyan", "Magenta", "Black", "Gold"}, true);
    TPDF_TrappingInfo trapping = TPDF_PageTrapInfo(page).GetTrapInfo();
    // Both lists are sorted by name, so they can be compared directly with the names and keys read
    // back.
    const std::vector<std::string> three = {"Black", "Cyan", "Gold"}, two = {"Black", "Gold"};
    // The changed flag tells whether the painted inks differ from those of the step before. The
    // sequence ends with two inks and begins with three, so the flags also hold when the steps are
    // run a second time.
    const struct {
        const std::vector<std::string>* painted;
        bool changed;
    } steps[] = {{&three, true}, {&three, false}, {&two, true}, {&two, false}, {&three, true}, {&two, true}};
    // Held by reference, so each Count below sees the objects the document has at that moment.
    const HOST_CosDocRec& rec = HOST_DocStore::GetCosDoc(COSF_PDFL_Impl::GetCosDoc(m_doc));
    // The first run also makes the numbers the details hold and the names of
    // their keys (each once for the document); the second one is counted.
    for (const bool counted : {false, true}) {
        for (const auto& step : steps) {
            SCOPED_TRACE(std::to_string(step.painted->size()) + " inks" + (counted ? ", counted" : ""));
            // Kept from before the rebuild, to tell by handle whether the details were replaced or
            // left as they were.
            const GLOB_Object oldDetails = trapping.GetColorantDetails().GetObject();
            ASUns32 before = rec.slots.Count();
            MNTF_RebuildColorantDetails(*step.painted, page, trapping);
            const TPDF_ColorantDetails details = trapping.GetColorantDetails();
            std::set<std::pair<uint32_t, uint32_t>> seen;
            // Only arrays and dictionaries are expected to be new, each once even if reached
            // twice. An unchanged step must make nothing, so zero is expected there.
            const int made = step.changed ? CountContainers(details.GetObject(), seen) : 0;
            if (counted) {
                EXPECT_EQ(static_cast<int>(rec.slots.Count() - before), made);
            }
            EXPECT_EQ(details.GetObject().IsSameHandle(oldDetails), !step.changed);
            EXPECT_EQ(details.GetColorantNames(), *step.painted);

            // Counted anew, so that objects made by the rebuild are not charged to writing the
            // Heidelberg colorants.
            before = rec.slots.Count();
            MNTF_WriteHdagColorants(trapping, page);
            const GLOB_Object tools = page.GetObject().Get("HDAG_Tools");
            // A changed step has to write new entries, so no figure is demanded of it; only
            // rewriting the same inks must leave the count as it was.
            if (counted && !step.changed) {
                EXPECT_EQ(rec.slots.Count(), before);
            }
            GLOB_KeyList written;
            tools.Get("CD").GetKeys(written);
            // The CD entry must hold exactly the painted inks. Going from three to two, Cyan's
            // entry has to disappear and not linger from the earlier step.
            EXPECT_EQ(written, *step.painted);
            EXPECT_EQ(tools.Get("TO").Length(), static_cast<int>(step.painted->size()));
            const GLOB_Object used = tools.Get("ColorMatch").Get("UsedCMYK");
            // Cyan is in the list of three but not in the list of two, so its flag follows the
            // size. Magenta is in neither, so its flag stays false.
            EXPECT_EQ(used.GetAt(0).GetBoolean(), step.painted->size() == 3);
            EXPECT_FALSE(used.GetAt(1).GetBoolean());
        }
    }
}

TEST_F(MNTF_PageTrappingTest, RebuiltColorantsDescribeInksPaintedByImagesAlone) {
    // A spot ink the trap information does not know is described from the
    // merged page; an image names its colour space in its own dictionary
    // (a page whose only spot ink came from an image failed its output with
    // "Colorant Gold is undefined").
    const std::string gold = "[/Separation /Gold /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] "
                             "/C1 [0 0.3 0.9 0] /N 1 >>]";
    // Left open after the ColorSpace key; each case adds the colour space and closes the
    // dictionary.
    const std::string image = "<< /Type /XObject /Subtype /Image /Width 1 /Height 1 /BitsPerComponent 8 "
                              "/ColorSpace ";
    const struct {
        const char* where;
        std::string resources;
        std::string image;  // the image painted, if any
        bool inForm;        // drawn by a form rather than by the page
    } cases[] = {
        {"resources", "<< /ColorSpace << /CS0 " + gold + " >> >>", "", false},
        {"image", "<< >>", image + gold + " >>", false},
        {"indexed image", "<< >>", image + "[/Indexed " + gold + " 1 <00ff>] >>", false},
        {"image in a form", "<< >>", image + gold + " >>", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        CPDF_Page page = NewPage("q /X0 Do Q", c.resources);
        GLOB_Object xobjects = m_doc.NewDict(1, false);
        // In the first case nothing is added, so Gold can be found only in the ColorSpace
        // resources of the page.
        if (!c.image.empty()) {
            // One byte is all the data of a 1 by 1 image with a single 8-bit component.
            GLOB_Object painted = m_doc.NewStream(GLOB_StreamData(std::string(1, '\xff')), m_doc.ParseObject(c.image));
            // The image moves into the form's own resources and the form takes its place as X0, so
            // the page's content stays the same and Gold is one level deeper.
            if (c.inForm) {
                GLOB_Object inner = m_doc.NewDict(1, false);
                inner.PutKey("I0", painted);
                GLOB_Object formRes = m_doc.NewDict(1, false);
                formRes.PutKey("XObject", inner);
                GLOB_Object formDict = m_doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 1 1] >>");
                formDict.PutKey("Resources", formRes);
                painted = m_doc.NewStream(GLOB_StreamData("/I0 Do"), formDict);
            }
            xobjects.PutKey("X0", painted);
        }
        page.GetResources().GetObject().PutKey("XObject", xobjects);
        // The trap information knows the process inks alone, so Gold's description has to come
        // from the page.
        SetTrapping(page, {"Cyan", "Magenta", "Yellow", "Black"}, true);
        TPDF_TrappingInfo trapping = TPDF_PageTrapInfo(page).GetTrapInfo();
        const std::vector<std::string> painted = {"Black", "Gold"};
        MNTF_RebuildColorantDetails(painted, page, trapping);
        const TPDF_ColorantDetails details = trapping.GetColorantDetails();
        // Gold is added, and Cyan, Magenta and Yellow are dropped because they are not in the
        // painted list.
        EXPECT_EQ(details.GetColorantNames(), painted);
        // Component 2 is yellow. The tint function runs linearly from C0 to C1, so full tint gives
        // the 0.9 of C1.
        EXPECT_NEAR(details.GetColorant("Gold").GetCMYK().GetComponent(2), 0.9, 1e-6);
    }
}

// A painted ink whose tint transform cannot give its look (three values for
// DeviceCMYK) has no colorant on the merged page either: the rebuilt
// details leave it out instead of failing the output.
TEST_F(MNTF_PageTrappingTest, RebuiltColorantsLeaveOutInksWithoutALook) {
    CPDF_Page page = NewPage("/CS0 cs 1 sc 0 0 10 10 re f", "<< /ColorSpace << >> >>");
    // The null only holds the place of the tint transform, which is a stream and is put at index 3
    // below.
    GLOB_Object space = m_doc.ParseObject("[/Separation /Sky /DeviceCMYK null]");
    // For a tint of 1, dup and mul leave 1 and 0.5, exch turns them into 0.5 and 1, and the final
    // 0 makes three values, where the Range and DeviceCMYK call for four.
    space.PutAt(3, m_doc.NewStream(GLOB_StreamData(std::string("{ dup 0.5 mul exch 0 }")),
                                   m_doc.ParseObject("<< /FunctionType 4 /Domain [0 1] /Range [0 1 0 1 0 1 0 1] >>")));
    page.GetResources().GetObject().Get("ColorSpace").PutKey("CS0", space);
    SetTrapping(page, {"Cyan", "Magenta", "Yellow", "Black"}, true);
    TPDF_TrappingInfo trapping = TPDF_PageTrapInfo(page).GetTrapInfo();
    MNTF_RebuildColorantDetails({"Black", "Sky"}, page, trapping);
    // Sky must be missing from the colorants and from their order alike, or the order would name
    // an ink without a description.
    EXPECT_EQ(trapping.GetColorantDetails().GetColorantNames(), std::vector<std::string>{"Black"});
    EXPECT_EQ(trapping.GetColorantDetails().ReadColorants(), std::vector<std::string>{"Black"});
}

TEST_F(MNTF_PageTrappingTest, TextGroupingLevelOfEachSide) {
    // The fourth case shows that 0 is a level of its own and not a sign of a missing setting: a
    // trapped page at 0 keeps it. In the last case an untrapped page without a partner keeps 3 and
    // does not fall back to 2.
    struct Case {
        bool traps;
        int level;
        bool otherTraps;
        int otherLevel;
        bool alone;
        int expected;
    } cases[] = {
        {true, 3, true, 1, false, 3},  {false, 3, true, 1, false, 1}, {false, 3, false, 1, false, 2},
        {true, 0, false, 3, false, 0}, {true, 1, false, 3, true, 1},  {false, 3, false, 1, true, 3},
    };
    for (const Case& c : cases) {
        CPDF_Page page = NewPage(), other = NewPage();
        SetTrapping(page, {"Black"}, c.traps, c.level);
        SetTrapping(other, {"Black"}, c.otherTraps, c.otherLevel);
        // An empty page stands for the absent partner. The other page is still prepared in those
        // cases, but the parser never gets it.
        MNTF_ObjectIDElementParser parser(page, "0", FONT_ResourceContext(), c.alone ? CPDF_Page() : other,
                                          GLOB_Object(), GLOB_Object(), GLOB_Object(),
                                          MNTF_NewPageDict(GRPH_Rect(0, 0, 100, 100), m_doc));
        EXPECT_EQ(parser.TextGroupingLevel(), c.expected)
            << c.traps << " " << c.level << " " << c.otherTraps << " " << c.otherLevel << " " << c.alone;
        // Tells of the page's own traps only, even where the level was taken from the other page.
        EXPECT_EQ(parser.PageHasTraps(), c.traps);
    }
}

}  // namespace
