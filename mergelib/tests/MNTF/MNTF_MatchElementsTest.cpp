// Matching the elements of a page pair (prefix, identifiers, edit script)
// and the page-level rules of the merge: media boxes, single pages, cancel,
// and trap boundaries that name objects the page does not have.
#include <map>

#include "GLIB/GLIB_String.h"
#include "GNRC/GNRC_CancelCallback.h"
#include "MNTF/MNTF_CreateMergeLayersOp.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_ObjectIDElementParser.h"
#include "MNTF/MNTF_UserMessages.h"
#include "MNTF/MNTF_Utils.h"
#include "MNTF_TestUtil.h"
#include "TPDF/TPDF_TrapRecord.h"

namespace {

class MNTF_MatchElementsTest : public ::testing::Test {
protected:
    void SetUp() override {
        MNTF_StartHost();
        m_a = MNTF_NewPDF();
        m_b = MNTF_NewPDF();
        m_out = MNTF_NewPDF();
    }
    static void AddPage(CPDF_Doc& doc, const std::string& content, const GRPH_Rect& box = GRPH_Rect(0, 0, 200, 200)) {
        MNTF_AddPage(doc, content, box);
    }
    struct Match {
        std::vector<std::int32_t> mapA, mapB, kinds;
        std::vector<MERG_MatchRun> runs;
    };
    Match MatchFirstPages(bool ignoreOverprint = true) {
        MNTF_LayerNameSet names;
        names.SetIgnoreOverprint(ignoreOverprint);
        MNTF_CreateMergeLayersOp op(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), m_a, m_b, {}, names, m_out);
        CPDF_Page da = MNTF_NewPageDict(GRPH_Rect(0, 0, 200, 200), m_out);
        CPDF_Page db = MNTF_NewPageDict(GRPH_Rect(0, 0, 200, 200), m_out);
        MNTF_ObjectIDElementParser pa(m_a.GetPage(0), "0", FONT_ResourceContext(), m_b.GetPage(0), GLOB_Object(),
                                      GLOB_Object(), GLOB_Object(), da);
        MNTF_ObjectIDElementParser pb(m_b.GetPage(0), "0", FONT_ResourceContext(), m_a.GetPage(0), GLOB_Object(),
                                      GLOB_Object(), GLOB_Object(), db);
        Match m;
        MERG_MatchRunList runs;
        op.MatchElements({"Cyan", "Magenta", "Yellow", "Black"}, pa, pb, m.mapA, m.mapB, m.kinds, runs);
        for (std::size_t i = 0; i < runs.Count(); ++i) m.runs.push_back(runs.At(i));
        return m;
    }
    CPDF_Doc m_a, m_b, m_out;
};

std::string Runs(const std::vector<MERG_MatchRun>& runs) {
    std::string out;
    for (const MERG_MatchRun& r : runs)
        out += std::string(r.side ? "A" : "B") + std::to_string(r.first) + "-" + std::to_string(r.last) + " ";
    return out;
}

TEST_F(MNTF_MatchElementsTest, IdenticalPagesAreOneCommonPrefix) {
    const char* content = "1 0 0 0 k 0 0 10 10 re f 0 1 0 0 k 20 0 10 10 re f 0 0 1 0 k 40 0 10 10 re f";
    AddPage(m_a, content);
    AddPage(m_b, content);
    Match m = MatchFirstPages();
    EXPECT_EQ(m.mapA, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m.mapB, (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(m.kinds, (std::vector<std::int32_t>{1, 1, 1, 1}));
    EXPECT_EQ(Runs(m.runs), "A1-4 B4-4 ");
}

TEST_F(MNTF_MatchElementsTest, OverprintOnlyDifferenceWritesBothElements) {
    AddPage(m_a, "0 0 0 1 k 0 0 10 10 re f");
    AddPage(m_b, "/GS1 gs 0 0 0 1 k 0 0 10 10 re f");
    GLOB_Object gs = m_b.NewDict(1, false);
    gs.PutKey("GS1", m_b.ParseObject("<< /OP true /op true /OPM 1 >>"));
    m_b.GetPage(0).GetObject().Get("Resources").PutKey("ExtGState", gs);
    Match m = MatchFirstPages(true);
    EXPECT_EQ(m.kinds, (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(Runs(m.runs), "A1-1 B1-1 A2-2 B2-2 ");
    Match strict = MatchFirstPages(false);
    EXPECT_EQ(strict.kinds, (std::vector<std::int32_t>{1, 3, 3}));
}

TEST_F(MNTF_MatchElementsTest, EmptyPageAAndReorderedElements) {
    AddPage(m_a, "");
    AddPage(m_b, "0 0 10 10 re f 20 0 10 10 re f");
    Match m = MatchFirstPages();
    EXPECT_EQ(m.kinds, (std::vector<std::int32_t>{1, 3, 3}));
    EXPECT_EQ(m.mapB, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(Runs(m.runs), "A1-1 B1-3 ");

    // A: 1 2 3 4 5, B: 9 1 2 4 3 5 -> common 1 2 4 5 (or 1 2 3 5), unique 9
    // and the moved box on each side.
    m_a = MNTF_NewPDF();
    m_b = MNTF_NewPDF();
    auto box = [](int i) { return std::to_string(i * 20) + " 0 10 10 re f "; };
    AddPage(m_a, box(1) + box(2) + box(3) + box(4) + box(5));
    AddPage(m_b, box(9) + box(1) + box(2) + box(4) + box(3) + box(5));
    Match r = MatchFirstPages();
    int common = 0, unique = 0;
    for (std::size_t p = 1; p < r.kinds.size(); ++p) (r.kinds[p] == 1 ? common : unique)++;
    EXPECT_EQ(common, 4);
    EXPECT_EQ(unique, 3);
    // Every element of both pages has a position; A and B agree on the
    // positions of common elements.
    for (std::size_t n = 1; n < r.mapA.size(); ++n) EXPECT_GT(r.mapA[n], 0) << n;
    for (std::size_t n = 1; n < r.mapB.size(); ++n) EXPECT_GT(r.mapB[n], 0) << n;
    EXPECT_EQ(r.mapA[1], r.mapB[2]);
    EXPECT_EQ(r.mapA[5], r.mapB[6]);
}

// A trap boundary read from a file may name objects the page does not have:
// they are left out and the trap counts as not common, never looked up
// past the map.
TEST(MNTF_MapTrapBoundaryTest, IdentifiersOutsideTheMapAreBoundsChecked) {
    std::vector<std::int32_t> map{0, 1, 2, 3};
    std::vector<std::int32_t> kinds{1, 1, 1, 3};
    struct Case {
        std::vector<std::int32_t> first, second;
        std::int32_t anchor;
        bool common;
        std::int32_t mappedAnchor;
    } cases[] = {
        {{1}, {2}, 2, true, 2},
        {{1}, {3}, 1, false, 1},
        {{1}, {4}, 9, false, 0},              // 4 and 9 lie past the map
        {{-5}, {2147483647}, -1, false, 0},
    };
    for (const Case& c : cases) {
        TPDF_TrapRecord record;
        record.boundary.FromObjects(c.first, c.second);
        record.paintAfter = c.anchor;
        EXPECT_EQ(MNTF_CreateMergeLayersOp::MapTrapBoundary(map, kinds, record), c.common);
        EXPECT_EQ(record.paintAfter, c.mappedAnchor);
    }
}

class MNTF_MergeRulesTest : public MNTF_MatchElementsTest {
protected:
    bool Run(const std::vector<MNTF_PagePair>& pairs, int keepUniqueA, GNRC_CancelCallback* cancel = nullptr) {
        MNTF_LayerNameSet names;
        names.SetKeepUniqueA(keepUniqueA);
        MNTF_CreateMergeLayersOp op(L"", L"", MNTF_Encoding(), FONT_ResourceContext(), m_a, m_b, pairs, names, m_out);
        if (cancel) op.Prepare(cancel, 0.0);
        return op.Run(nullptr);
    }
};

TEST_F(MNTF_MergeRulesTest, MediaBoxesMustAgreeWithinTolerance) {
    AddPage(m_a, "0 0 1 1 re f", GRPH_Rect(0, 0, 200, 200));
    AddPage(m_b, "0 0 1 1 re f", GRPH_Rect(0, 0, 200.015, 200));
    AddPage(m_a, "0 0 1 1 re f", GRPH_Rect(0, 0, 200, 200));
    AddPage(m_b, "0 0 1 1 re f", GRPH_Rect(0, 0, 200.0151, 200));
    EXPECT_TRUE(Run({{0, 0}}, 1));
    m_out = MNTF_NewPDF();
    try {
        Run({{0, 0}, {1, 1}}, 1);
        ADD_FAILURE();
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1566503);
        EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Pages have different media boxes");
        EXPECT_EQ(GLIB_ToNarrow(e.GetParameter(0)), "2");
    }
}

// The two pages of a pair must show the same way up: rotations are
// compared as the page shows them (inherited, taken modulo 360); pages that
// differ end the merge with 1566505 and the printed page number, as media
// boxes that differ do. A rotation that is no multiple of 90 is a coded
// error of the page model.
TEST_F(MNTF_MergeRulesTest, RotationsMustAgree) {
    const struct Case {
        const char* a;  // the /Rotate of page A, "" for none, "^90" inherited from its parent
        const char* b;
        int code;  // 0 when the merge runs
    } cases[] = {
        {"", "", 0},        {"0", "360", 0},      {"90", "-270", 0},   {"^90", "90", 0},    {"270", "^-90", 0},
        {"", "90", 1566505}, {"180", "270", 1566505}, {"^90", "", 1566505}, {"0", "-90", 1566505},
        {"45", "45", 1128005},
    };
    auto setRotate = [](CPDF_Doc& doc, const std::string& value) {
        if (value.empty()) return;
        GLOB_Object page = doc.GetPage(0).GetObject();
        GLOB_Object target = value[0] == '^' ? page.Get("Parent") : page;
        target.PutInteger("Rotate", std::stoi(value[0] == '^' ? value.substr(1) : value));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        m_a = MNTF_NewPDF();
        m_b = MNTF_NewPDF();
        m_out = MNTF_NewPDF();
        AddPage(m_a, "0 0 1 1 re f");
        AddPage(m_b, "0 0 1 1 re f");
        setRotate(m_a, c.a);
        setRotate(m_b, c.b);
        try {
            EXPECT_TRUE(Run({{0, 0}}, 1));
            EXPECT_EQ(c.code, 0);
        } catch (const GLIB_Exception& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            if (c.code == 1566505) {
                EXPECT_EQ(e.GetDeveloperMessageNarrow(), "Pages have different rotations");
                EXPECT_EQ(GLIB_ToNarrow(e.GetParameter(0)), "1");
            }
        }
    }
}

// The same page unrotated and turned by /Rotate 90, made by Ghostscript:
// the merge refuses the pair instead of showing one input the wrong way.
TEST_F(MNTF_MergeRulesTest, RotatedPairIsRefused) {
    m_a = MNTF_OpenPDF(MNTF_TestData("rotated_a.pdf"));
    m_b = MNTF_OpenPDF(MNTF_TestData("rotated_b.pdf"));
    std::vector<MNTF_PagePair> pairs;
    MNTF_MatchPages(m_a, m_b, pairs);
    ASSERT_EQ(pairs.size(), 1u);
    try {
        Run(pairs, 1);
        ADD_FAILURE() << "merged";
    } catch (const GLIB_Exception& e) {
        EXPECT_EQ(e.GetCode(), 1566505);
        EXPECT_EQ(GLIB_ToNarrow(e.GetParameter(0)), "1");
    }
    m_a.Close();
    m_b.Close();
}

TEST_F(MNTF_MergeRulesTest, APageOfOneInputGoesToItsSide) {
    AddPage(m_a, "0 0 10 10 re f 20 0 10 10 re f");
    AddPage(m_b, "0 0 10 10 re f");
    AddPage(m_b, "");
    MNTF_UserMessages messages;
    ASSERT_TRUE(Run({{0, MNTF_InvalidPage}, {MNTF_InvalidPage, 0}, {MNTF_InvalidPage, 1}}, 0));
    ASSERT_EQ(m_out.GetPageCount(), 3u);
    std::map<int, std::vector<std::wstring>> byCode;
    for (const MNTF_UserMessage& m : messages.Messages())
        if (m.page == 0 || m.page == 2) byCode[m.code * 10 + m.page] = m.parameters;
    EXPECT_EQ(byCode[15660160], (std::vector<std::wstring>{L"0", L"2", L"0"}));  // discarded from A
    EXPECT_EQ(byCode[15660142], (std::vector<std::wstring>{L"2"}));             // an empty page
    // The objects of the A page carry the discarded membership of A.
    MNTF_MergeLayers layers(m_out);
    std::string content = m_out.GetPage(0).GetContentStream().ReadDecoded();
    EXPECT_NE(content.find("VORN_o1"), std::string::npos);
    EXPECT_NE(content.find("VORN_o2"), std::string::npos);
    EXPECT_EQ(m_out.GetRoot().GetName("PageMode"), "UseOC");
}

class CancelAtPair : public GNRC_CancelCallback {
public:
    bool OnProgress(double progress) override { return progress < 0.5; }
};

TEST_F(MNTF_MergeRulesTest, CancelReturnsFalseAndKeepsThePagesMadeSoFar) {
    for (int i = 0; i < 4; ++i) {
        AddPage(m_a, "0 0 10 10 re f");
        AddPage(m_b, "0 0 10 10 re f");
    }
    CancelAtPair cancel;
    EXPECT_FALSE(Run({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1, &cancel));
    EXPECT_GE(m_out.GetPageCount(), 1u);
    EXPECT_LT(m_out.GetPageCount(), 4u);
}

}  // namespace
