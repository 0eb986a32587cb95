// The records of a merged page's display list, their table (shared by
// copies, copied for undo, never sized by the ids that marks carry), the
// filtering of hits by draw type, and the selection with its toggling, its
// draw-type mask and copies that do not disturb each other.
#include <gtest/gtest.h>

#include "CPDF/CPDF_MarksList.h"
#include "GLOB/GLOB_StreamData.h"
#include "CPDE/CPDE_ElementParser.h"
#include "CPDF/CPDF_ContentParser.h"
#include "CPDF/CPDF_ImageParams.h"
#include "MERG/MERG_BlendIDProcessor.h"
#include "MNTF/MNTF_DisplayList.h"
#include "MNTF/MNTF_ElementPropertyCollector.h"
#include "MNTF/MNTF_MergeLayers.h"
#include "MNTF/MNTF_SelectionList.h"
#include "MNTF_TestUtil.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace MNTF_DisplayListTest_cases {

namespace {

CPDF_Color EntryRgb(double r, double g, double b) {
    const double c[3] = {r, g, b};
    return CPDF_Color(c);
}

TEST(MNTF_ObjectEntryTest, PacksTypeDrawTypeAndColourBytes) {
    const MNTF_ObjectEntry none;
    EXPECT_EQ(none.Word(), 0x0B000000u);
    EXPECT_EQ(none.GetElementType(), -1);
    EXPECT_EQ(none.GetDrawType(), DrawNone);

    MNTF_ObjectEntry e(2, DrawDiscardB, EntryRgb(1.0, 0.5, -0.2));
    EXPECT_EQ(e.GetElementType(), 2);
    EXPECT_EQ(e.GetDrawType(), 6);
    EXPECT_EQ(e.Word(), 0x3 << 28 | 6 << 24 | 255 << 16 | 128 << 8 | 0u);
    e.SetDrawType(0x13);  // four bits only
    EXPECT_EQ(e.GetDrawType(), 3);
    e.SetColor(EntryRgb(0, 0, 1));
    EXPECT_EQ(e.GetElementType(), 2);
    EXPECT_EQ(e.GetDrawType(), 3);
    e.Clear();
    EXPECT_EQ(e.Word(), 0u);

    struct Case {
        double in;
        std::uint32_t byte;
    } cases[] = {{1.0, 255}, {0.5, 128}, {-0.2, 0}, {2.0, 255}, {0.999, 255}, {1.0 / 256, 1}, {std::nan(""), 0}};
    for (const Case& c : cases) EXPECT_EQ(MNTF_UnitToByte(c.in), c.byte) << c.in;
    // A colour read back stores the same bytes again.
    for (std::uint32_t b = 0; b < 256; ++b) EXPECT_EQ(MNTF_UnitToByte(MNTF_ByteToUnit(b)), b) << b;
    MNTF_ObjectEntry again(0, 0, MNTF_ObjectEntry(0, 0, EntryRgb(0.3, 0.6, 0.9)).GetColorArray());
    EXPECT_EQ(again.Word(), MNTF_ObjectEntry(0, 0, EntryRgb(0.3, 0.6, 0.9)).Word());
}

TEST(MNTF_EntryTableTest, GrowsWithDefaultsAndReadsDefaultsBeyondItsEnd) {
    MNTF_EntryTable t;
    EXPECT_EQ(t.Get(0), MNTF_ObjectEntry());
    EXPECT_EQ(t.Get(-5), MNTF_ObjectEntry());
    t.Set(3000, MNTF_ObjectEntry(0, DrawOutputA, EntryRgb(1, 0, 0)));
    EXPECT_EQ(t.Size(), 3001);
    EXPECT_EQ(t.Get(2999), MNTF_ObjectEntry());
    EXPECT_EQ(t.Get(3000).GetDrawType(), DrawOutputA);
    EXPECT_EQ(t.Get(3001), MNTF_ObjectEntry());
    t.Set(-1, MNTF_ObjectEntry(0, 0, EntryRgb(0, 0, 0)));
    EXPECT_EQ(t.Get(-1), MNTF_ObjectEntry());
}

// Object ids come from the marks of a merged file; a crafted file can name
// any 32-bit id. The table holds what was stored, whatever the ids.
TEST(MNTF_EntryTableTest, HugeIdsFromMarksDoNotSizeTheTable) {
    MNTF_EntryTable t;
    const std::int32_t ids[] = {2147483647, 2000000000, 50000000, 1234567, 7, 1, 0, 2147483646};
    for (std::int32_t id : ids) t.Set(id, MNTF_ObjectEntry(0, DrawOutputB, EntryRgb(0, 1, 0)));
    for (std::int32_t id : ids) EXPECT_EQ(t.Get(id).GetDrawType(), DrawOutputB) << id;
    EXPECT_EQ(t.Get(2147483645), MNTF_ObjectEntry());
    EXPECT_EQ(t.Get(6), MNTF_ObjectEntry());
    EXPECT_LE(t.DenseSize(), MNTF_EntryTable::kDenseSlack + 2 * std::size(ids));
    EXPECT_EQ(t.Size(), std::int64_t{2147483647} + 1);

    // Many objects with scattered ids: memory follows their number.
    MNTF_EntryTable scattered;
    for (std::int32_t i = 0; i < 20000; ++i)
        scattered.Set(static_cast<std::int32_t>(100000 + static_cast<std::int64_t>(i) * 100003 % 2000000000),
                      MNTF_ObjectEntry(1, DrawOutputCommon, EntryRgb(0, 0, 1)));
    EXPECT_LE(scattered.DenseSize() + scattered.SparseSize(), MNTF_EntryTable::kDenseSlack + 3 * 20000u);
    EXPECT_EQ(scattered.Get(100000).GetDrawType(), DrawOutputCommon);

    // Ids that count up from 1, as a merge writes them, stay in the dense run
    // even after a stray huge id; the run takes over sparse ids it reaches.
    MNTF_EntryTable counted;
    counted.Set(100000, MNTF_ObjectEntry(0, DrawOutputA, EntryRgb(0, 0, 0)));
    for (std::int32_t id = 1; id <= 120000; ++id)
        if (id != 100000) counted.Set(id, MNTF_ObjectEntry(0, DrawOutputB, EntryRgb(0, 0, 0)));
    EXPECT_EQ(counted.SparseSize(), 0u);
    EXPECT_EQ(counted.Get(100000).GetDrawType(), DrawOutputA);
    EXPECT_EQ(counted.Get(119999).GetDrawType(), DrawOutputB);

    MNTF_EntryTable copy = counted;
    EXPECT_TRUE(copy == counted);
    copy.Set(5, MNTF_ObjectEntry());
    EXPECT_FALSE(copy == counted);
}

TEST(MNTF_DisplayListEntriesTest, CopiesShareTheTableAndSnapshotsDoNot) {
    MNTF_DisplayList empty;
    EXPECT_TRUE(empty.IsEmpty());
    EXPECT_EQ(empty.GetEntry(1), MNTF_ObjectEntry());
    MNTF_EntryTablePtr none;
    empty.GetEntryTable(none);
    EXPECT_EQ(none, nullptr);

    MNTF_DisplayList list;
    list.SetEntry(4, MNTF_ObjectEntry(0, DrawOutputA, EntryRgb(1, 0, 0)));
    MNTF_DisplayList copy(list);
    MNTF_DisplayList assigned;
    assigned = list;
    list.SetEntry(5, MNTF_ObjectEntry(3, DrawDiscardA, EntryRgb(0, 1, 0)));
    EXPECT_EQ(copy.GetEntry(5).GetDrawType(), DrawDiscardA);
    EXPECT_EQ(assigned.GetEntry(5).GetDrawType(), DrawDiscardA);

    MNTF_EntryTablePtr snapshot;
    list.GetEntryTable(snapshot);
    list.SetEntry(4, MNTF_ObjectEntry(0, DrawDiscardA, EntryRgb(1, 0, 0)));
    EXPECT_EQ(snapshot->Get(4).GetDrawType(), DrawOutputA);
    list.SetEntryTable(snapshot);
    // Put back for every copy: an operation restores the records through
    // its own copy of the caller's list.
    EXPECT_EQ(copy.GetEntry(4).GetDrawType(), DrawOutputA);
    EXPECT_EQ(list.GetEntry(4).GetDrawType(), DrawOutputA);
    snapshot->Set(4, MNTF_ObjectEntry());
    EXPECT_EQ(list.GetEntry(4).GetDrawType(), DrawOutputA);
}

TEST(MNTF_DisplayListEntriesTest, HitsAreKeptByTheirDrawType) {
    MNTF_DisplayList list;
    list.SetEntry(1, MNTF_ObjectEntry(0, DrawOutputA, EntryRgb(0, 0, 0)));
    list.SetEntry(2, MNTF_ObjectEntry(0, DrawDiscardB, EntryRgb(0, 0, 0)));
    list.SetEntry(3, MNTF_ObjectEntry(0, DrawOutputCommon, EntryRgb(0, 0, 0)));
    struct Case {
        std::int32_t mask;
        std::vector<int> kept;
    } cases[] = {
        {0, {}},
        {1 << DrawOutputA, {1}},
        {(1 << DrawOutputCommon) | (1 << DrawOutputA), {3, 1}},
        {1 << DrawNone, {9}},  // no record: draw type 11
        {-1, {3, 9, 2, 1}},
    };
    for (const Case& c : cases) {
        std::vector<int> hits = {3, 9, 2, 1};
        list.FilterByDrawType(c.mask, hits);
        EXPECT_EQ(hits, c.kept) << c.mask;
    }
}

TEST(MNTF_SelectionListTest, TogglesKeepsDrawTypesAndCopiesOnWrite) {
    const MNTF_ObjectEntry a(0, DrawOutputA, EntryRgb(1, 0, 0)), b(2, DrawDiscardB, EntryRgb(0, 0, 0));
    MNTF_SelectionList s;
    EXPECT_TRUE(s.Add(7, a));
    EXPECT_TRUE(s.Add(3, b));
    EXPECT_TRUE(s.Add(5, MNTF_ObjectEntry()));
    EXPECT_EQ(s.GetObjectIds(false), (std::vector<std::int32_t>{3, 5, 7}));
    EXPECT_FALSE(s.Add(7, a));  // a second pick takes it out
    EXPECT_TRUE(s.Add(7, a));   // and a third puts it back
    // An id held with the default record takes the new record.
    EXPECT_TRUE(s.Add(5, a));
    EXPECT_EQ(s.GetEntry(5), a);

    MNTF_SelectionList copy = s;
    copy.KeepDrawTypes(1 << DrawOutputA);
    EXPECT_EQ(copy.GetObjectIds(true), (std::vector<std::int32_t>{5, 7}));
    EXPECT_EQ(s.Size(), 3);
    s.Add(1, MNTF_ObjectEntry());
    EXPECT_EQ(copy.Size(), 2);
    EXPECT_EQ(s.Size(), 4);
    s.KeepDrawTypes(1 << DrawNone);
    EXPECT_EQ(s.GetObjectIds(), (std::vector<std::int32_t>{1}));
    s.KeepDrawTypes(0);
    EXPECT_EQ(s.Size(), 0);
}

TEST(MNTF_SelectionListTest, SelectOperationTogglesHitsInOrderAndDrawsNothingForAnEmptySelection) {
    MNTF_StartHost();
    MNTF_DisplayList list;
    list.SetEntry(1, MNTF_ObjectEntry(0, DrawOutputA, EntryRgb(1, 0, 0)));
    list.SetEntry(2, MNTF_ObjectEntry(0, DrawDiscardA, EntryRgb(0, 1, 0)));
    MNTF_SelectionList selection;
    GLOB_StreamData highlight;
    // Object 1 hit twice in one list: added and removed again; object 2 is
    // of a draw type the mask does not allow; 4 has no record. (This list
    // has no page behind it, so no highlight is asked for.)
    MNTF_SelectObjectsOp op(L"Selecting Objects", L"Cancel", {1, 2, 1, 4}, list,
                            (1 << DrawOutputA) | (1 << DrawNone), 0.2, 0.8, &selection, nullptr);
    EXPECT_TRUE(op.Run(nullptr));
    EXPECT_EQ(selection.GetObjectIds(), (std::vector<std::int32_t>{4}));
    MNTF_SelectionList none;
    MNTF_DrawSelectionHighlight(list, none, 0, 1, highlight);
    EXPECT_EQ(highlight.ReadDecoded(), "");
}

// The average colour of image samples, as the records of images hold it.
struct AverageCase {
    const char* what;
    std::string dict;
    std::string samples;
    double r, g, b;
};

std::string RepeatBytes(const std::string& unit, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += unit;
    return out;
}

TEST(MNTF_ImageAverageTest, AveragesSamplesInTheirOwnColourSpace) {
    MNTF_StartHost();
    CPDF_Doc doc = MNTF_NewPDF();
    // 40 x 40: the left half red, the right half blue; subsampled.
    std::string halves;
    for (int y = 0; y < 40; ++y) halves += RepeatBytes(std::string("\xff\x00\x00", 3), 20) + RepeatBytes(std::string("\x00\x00\xff", 3), 20);
    const AverageCase cases[] = {
        {"rgb 2x1", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Width 2 /Height 1", std::string("\xff\x00\x00\x00\x00\xff", 6),
         0.5, 0, 0.5},
        {"gray 1 bit", "/ColorSpace /DeviceGray /BitsPerComponent 1 /Width 8 /Height 1", "\xaa", 0.5, 0.5, 0.5},
        {"cmyk", "/ColorSpace /DeviceCMYK /BitsPerComponent 8 /Width 1 /Height 1", std::string("\x00\x00\x00\xff", 4), 0, 0, 0},
        {"rgb 40x40 subsampled", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Width 40 /Height 40", halves, 0.5, 0,
         0.5},
        // 20 x 20 samples: every one counts; one white sample among black.
        {"gray 20x20", "/ColorSpace /DeviceGray /BitsPerComponent 8 /Width 20 /Height 20",
         std::string(1, '\xff') + std::string(399, '\0'), 1.0 / 400, 1.0 / 400, 1.0 / 400},
        // An Indexed image is averaged over its palette colours and converted
        // in the palette's own space.
        {"indexed 2 entries", "/ColorSpace [/Indexed /DeviceRGB 1 <ff000000ff00>] /BitsPerComponent 8 /Width 2 /Height 1",
         std::string("\x00\x01", 2), 0.5, 0.5, 0},
        {"indexed 4 bit", "/ColorSpace [/Indexed /DeviceGray 3 <004080ff>] /BitsPerComponent 4 /Width 2 /Height 1",
         "\x03", 0.5, 0.5, 0.5},
        {"no samples", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Width 4 /Height 4", "", 0, 0, 0},
        {"bad size", "/ColorSpace /DeviceRGB /BitsPerComponent 8 /Width 0 /Height 4", "abc", 0, 0, 0},
    };
    for (const AverageCase& c : cases) {
        GLOB_Object dict = doc.ParseObject("<< /Type /XObject /Subtype /Image " + c.dict + " >>");
        const CPDF_Color rgb = MNTF_ImageAverageColor(GLOB_StreamData(c.samples), CPDF_ImageParams(dict));
        ASSERT_EQ(rgb.NumComponents(), 3) << c.what;
        EXPECT_NEAR(rgb.GetComponent(0), c.r, 0.01) << c.what;
        EXPECT_NEAR(rgb.GetComponent(1), c.g, 0.01) << c.what;
        EXPECT_NEAR(rgb.GetComponent(2), c.b, 0.01) << c.what;
    }
}

// The records the collector makes of a hand-made page: paths whole and in
// parts, a text string, a form painted whole and unmarked elements.
TEST(MNTF_ElementPropertyCollectorTest, RecordsTypeAndColourOfEachMarkedObject) {
    MNTF_StartHost();
    CPDF_Doc doc = MNTF_NewPDF();
    CPDF_Page page = doc.CreatePage(0, GRPH_Rect(0, 0, 200, 200));
    GLOB_Object resources = page.GetObject().Get("Resources");
    resources.PutKey("Font", doc.ParseObject("<< /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >>"));
    GLOB_Object form = doc.NewStream(GLOB_StreamData(std::string("0 0 5 5 re f")),
                                     doc.ParseObject("<< /Type /XObject /Subtype /Form /BBox [0 0 5 5] >>"));
    GLOB_Object xobjects = doc.NewDict(1, false);
    xobjects.PutKey("Fm0", form);
    resources.PutKey("XObject", xobjects);
    const std::string content =
        "/VORN_obe5 BMC 1 0 0 rg 0 0 10 10 re f EMC "
        "/VORN_obl5 BMC 0 0 1 rg 10 0 10 10 re f EMC "
        "/VORN_o6 BMC 0 1 0 RG 1 0 0 rg 0 20 10 10 re B EMC "
        "/VORN_o7 BMC 0 0 1 RG 0 40 m 10 40 l S EMC "
        "BT /F1 12 Tf 0 0 1 0 k /VORN_o8 BMC 20 60 Td (A) Tj EMC ET "
        "/VORN_o9 BMC q 1 0 0 1 50 50 cm /Fm0 Do Q EMC "
        "1 0 0 rg 50 50 5 5 re f";
    page.GetObject().PutKey("Contents", doc.NewStream(GLOB_StreamData(content), doc.NewDict(0, false)));

    const double box[4] = {0, 0, 200, 200};
    MNTF_DisplayList list(box, GLOB_Object());  // a page list: it has a record table to share
    CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
    parser.AddProcessor(MERG_BlendIDProcessor());
    parser.AddProcessor(MNTF_ElementPropertyCollector(page, doc, list));
    parser.ParseAll();

    struct Expected {
        std::int32_t id;
        int type;
        std::uint32_t rgb;
    } expected[] = {
        {5, 5, 0x800080},  // the average of its red and blue parts
        {6, 0, 0xFF0000},  // filled and stroked: the fill colour
        {7, 1, 0x0000FF},  // only stroked
        {8, 2, 0xFFFF00},  // a yellow text string
    };
    for (const Expected& e : expected) {
        const MNTF_ObjectEntry entry = list.GetEntry(e.id);
        EXPECT_EQ(entry.GetElementType(), e.type) << e.id;
        EXPECT_EQ(entry.GetDrawType(), DrawNone) << e.id;
        EXPECT_EQ(entry.Word() & 0xFFFFFFu, e.rgb) << e.id;
    }
    EXPECT_EQ(list.GetEntry(9), MNTF_ObjectEntry());  // a form painted whole: black, of no type, on no layer here
    EXPECT_EQ(list.GetEntry(0), MNTF_ObjectEntry());
    EXPECT_EQ(list.GetEntry(10), MNTF_ObjectEntry());
}

}  // namespace

}  // namespace MNTF_DisplayListTest_cases
