// The printed-page scan: pages grouped by their /SeparationInfo, in memory
// and host documents and in files made by Ghostscript.
#include <gtest/gtest.h>

#include <optional>

#include "../CPDF/CPDF_TestUtil.h"
#include "CPDF/CPDF_PDFL_Impl.h"
#include "PDFU/PDFU_PageScan.h"

namespace {

using Groups = std::vector<std::vector<int32_t>>;
// Per page: no /SeparationInfo, or the page indices its /Pages lists
// (kForeign stands for a page dictionary that is not in the page tree, as a
// page of another document copied along would be).
using Layout = std::vector<std::optional<std::vector<int>>>;
constexpr int kForeign = -1;

class PDFU_PageScanTest : public CPDF_BackEndTest {
protected:
    CPDF_Doc Make(const Layout& layout) {
        CPDF_Doc doc = CPDF_NewTestDoc();
        CPDF_AddPages(doc, static_cast<int>(layout.size()));
        for (size_t i = 0; i < layout.size(); ++i) {
            if (!layout[i]) continue;
            GLOB_Object pages = doc.NewArray(0);
            for (int p : *layout[i]) {
                GLOB_Object page = p == kForeign ? doc.ParseObject("<< /Type /Page >>", 1)
                                                 : doc.GetPage(static_cast<unsigned>(p)).GetObject();
                pages.PutAt(pages.Length(), page);
            }
            GLOB_Object info = doc.NewDict(2);
            info.PutKey("Pages", pages);
            info.PutName("DeviceColorant", "Cyan");
            doc.GetPage(static_cast<unsigned>(i)).GetObject().PutKey("SeparationInfo", info);
        }
        return doc;
    }
};

TEST_P(PDFU_PageScanTest, GroupsPagesBySeparationInfo) {
    using L = std::vector<int>;
    struct Case {
        const char* what;
        Layout layout;
        Groups groups;
        std::vector<int32_t> kinds;
    } cases[] = {
        {"composite pages", {std::nullopt, std::nullopt, std::nullopt}, {{0}, {1}, {2}}, {0, 0, 0}},
        {"one set and a composite page",
         {L{0, 1, 2, 3}, L{0, 1, 2, 3}, L{0, 1, 2, 3}, L{0, 1, 2, 3}, std::nullopt},
         {{0, 1, 2, 3}, {4}},
         {1, 0}},
        {"a set in another order", {L{2, 0, 1}, L{2, 0, 1}, L{2, 0, 1}}, {{2, 0, 1}}, {1}},
        {"a composite page between two sets",
         {L{0, 1}, L{0, 1}, std::nullopt, L{3, 4}, L{3, 4}},
         {{0, 1}, {2}, {3, 4}},
         {1, 0, 1}},
        {"a page that its own set leaves out", {L{1, 2}, L{1, 2}, L{1, 2}}, {{1, 2}}, {1}},
        {"foreign pages are no page of the document",
         {std::nullopt, L{1, kForeign, 2}, L{1, kForeign, 2}},
         {{0}, {1, 2}},
         {0, 1}},
        {"a set of foreign pages only", {L{kForeign}, std::nullopt}, {{}, {1}}, {1, 0}},
        {"no pages", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPDF_Doc doc = Make(c.layout);
        PDFU_PageScan scan(doc);
        EXPECT_TRUE(scan.scanned);
        EXPECT_EQ(scan.pageCount, static_cast<int32_t>(c.layout.size()));
        EXPECT_EQ(scan.groups, c.groups);
        EXPECT_EQ(scan.kinds, c.kinds);
        bool single = std::count(c.kinds.begin(), c.kinds.end(), 0) > 0;
        bool sets = std::count(c.kinds.begin(), c.kinds.end(), 1) > 0;
        EXPECT_EQ(scan.hasSinglePages, single);
        EXPECT_EQ(scan.hasSeparationSets, sets);
        // FindGroup agrees with the groups: the first group that holds the page.
        for (int32_t page = 0; page < static_cast<int32_t>(c.layout.size()); ++page) {
            int32_t expected = -1;
            for (size_t g = 0; g < c.groups.size() && expected < 0; ++g)
                if (std::count(c.groups[g].begin(), c.groups[g].end(), page)) expected = static_cast<int32_t>(g);
            EXPECT_EQ(scan.FindGroup(page), expected) << "page " << page;
        }
    }
}

TEST_P(PDFU_PageScanTest, InvalidSeparationInfoLeavesTheScanIncomplete) {
    CPDF_Doc doc = Make({std::nullopt, std::vector<int>{1}});
    doc.GetPage(1).GetObject().PutKey("SeparationInfo", doc.ParseObject("<< /Pages [ ] /DeviceColorant /Cyan >>"));
    PDFU_PageScan scan;
    // The error names the page it was found on.
    CPDF_EXPECT_THROW_MSG(scan.Scan(doc), 1128014,
                          "page 2: Invalid SeparationInfo object SeparationInfo/Pages must never be empty");
    EXPECT_FALSE(scan.scanned);

    // A new scan starts from nothing.
    doc.GetPage(1).GetObject().Remove("SeparationInfo");
    scan.Scan(doc);
    EXPECT_TRUE(scan.scanned);
    EXPECT_EQ(scan.groups, (Groups{{0}, {1}}));
    scan.Clear();
    EXPECT_FALSE(scan.scanned);
    EXPECT_TRUE(scan.groups.empty());
    EXPECT_EQ(scan.pageCount, 0);
}

CPDF_INSTANTIATE_BACK_ENDS(PDFU_PageScanTest);

PDFU_PageScan ScanFile(const std::string& path) {
    COSF_UseSubstituteHost();
    CPDF_Doc doc;
    CPDF_PDFL_NewDoc(doc);
    doc.Open(COSF_Spec(std::string(VORN_TEST_DATA) + path), 0, "");
    return PDFU_PageScan(doc);
}

// Ghostscript's separated document: Cyan, Magenta, Yellow and Black of the
// first printed page, then Black and a spot ink of the second.
TEST(PDFU_PageScanFileTest, SeparatedDocumentIsGrouped) {
    PDFU_PageScan scan = ScanFile("/separations/separated.pdf");
    EXPECT_TRUE(scan.scanned);
    EXPECT_EQ(scan.pageCount, 6);
    EXPECT_EQ(scan.groups, (Groups{{0, 1, 2, 3}, {4, 5}}));
    EXPECT_EQ(scan.kinds, (std::vector<int32_t>{1, 1}));
    EXPECT_TRUE(scan.hasSeparationSets);
    EXPECT_FALSE(scan.hasSinglePages);
    EXPECT_EQ(scan.FindGroup(3), 0);
    EXPECT_EQ(scan.FindGroup(5), 1);
}

TEST(PDFU_PageScanFileTest, CompositeDocumentIsLeftAlone) {
    PDFU_PageScan scan = ScanFile("/realfiles/booklet.pdf");
    EXPECT_TRUE(scan.scanned);
    EXPECT_EQ(scan.pageCount, 3);
    EXPECT_EQ(scan.groups, (Groups{{0}, {1}, {2}}));
    EXPECT_EQ(scan.kinds, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_TRUE(scan.hasSinglePages);
    EXPECT_FALSE(scan.hasSeparationSets);
}

}  // namespace
