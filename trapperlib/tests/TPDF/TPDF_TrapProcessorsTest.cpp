/*
 * Runs the trap processors over small pages written as content text and checks the marks,
 * identifiers and trap flag that result. Helpers build labelled objects and traps, and the
 * fixture's verify pass renumbers the objects and hands its identifier map to a repair processor,
 * which a test then runs to relabel or drop traps. Other cases number the objects of a page,
 * delete chosen traps, or merge traps from a second page into the first. Several results are also
 * saved through the host and reopened, to show that the marks reach the file and not just the
 * objects in memory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CPDE/CPDE_ElementWriter.h"
#include "CPDE/CPDE_ImageXObjectElement.h"
#include "CPDE/CPDE_PathElement.h"
#include "TPDF/TPDF_DeleteTrapsProcessor.h"
#include "TPDF/TPDF_MergeTrapsProcessor.h"
#include "TPDF/TPDF_ObjectIDMarker.h"
#include "TPDF/TPDF_PageTrapInfo.h"
#include "TPDF/TPDF_RepairTrapsProcessor.h"
#include "TPDF/TPDF_VerifyObjectsProcessor.h"
#include "TPDF_PageFixture.h"

// The cases of this file live in a namespace of their own, so that their
// helpers do not meet those of the other test files compiled with them.
namespace TPDF_TrapProcessorsTest_cases {

namespace {

using Tags = std::vector<std::string>;

// Writes the bytes as a PDF hexadecimal string, so record text can stand in a property list
// without escaping. The byte 0x4A becomes "<4A>" and an empty input "<>". The cast to unsigned
// comes first because a negative char would give a negative index into digits.
std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out = "<";
    for (char ch : bytes) {
        const unsigned char c = static_cast<unsigned char>(ch);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out + ">";
}

// Every record has the same single ink at half tint and the same geometry; tests vary only the two
// sides of the boundary and the object after which the trap paints.
TPDF_TrapRecord Record(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b,
                       std::int32_t paintAfter) {
    TPDF_TrapInk ink;
    ink.tint = 0.5;
    ink.flags = 1;
    return TPDF_TrapRecord(TPDF_BoundaryID(a, b), 0, 0.25, 0.25, 0, 1, 4.0, 0, 0, 2, 0, {ink}, paintAfter);
}

// A trap painted as a thin filled rectangle inside its trap mark.
std::string Trap(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b, std::int32_t paintAfter,
                 const std::string& paint = "0.5 0 0 0 k 9 0 2 10 re f") {
    // The mark name and the /P text come from one record, so the boundary in the name agrees with
    // the one in the data.
    const TPDF_TrapRecord r = Record(a, b, paintAfter);
    return "/" + TPDF_MakeTrapMarkName(r.boundary) + " << /P " + Hex(TPDF_FormatTrapText(r)) + " >> BDC " + paint +
           " EMC\n";
}

// Object(3) gives "/VORN_o3 BMC ... EMC". The paint operators are not wrapped in q and Q, so a
// colour set here lasts until the next one is set.
std::string Object(std::int32_t id, const std::string& paint = "0 0 1 0 k 0 0 10 10 re f",
                   const std::string& prefix = "VORN_o") {
    return "/" + prefix + std::to_string(id) + " BMC " + paint + " EMC\n";
}

// Lists the identifiers in page order, one entry for each item, so the result shows both the
// numbering and the number of elements.
std::vector<std::int32_t> Ids(const CPDF_Page& page) {
    std::vector<std::int32_t> out;
    for (const TPDF_PageItem& item : TPDF_PageItems(page)) out.push_back(TPDF_GetObjectID(item.element));
    return out;
}

// Googletest builds a new fixture for each test, so every test starts with its own document and
// the pages of one test cannot reach another.
class TrapProcessors : public ::testing::Test {
protected:
    CPDF_Doc m_doc = TPDF_NewHostDoc();

    // The verify pass over the page; the map it hands over.
    void Verify(const CPDF_Page& page, TPDF_RepairTrapsProcessor& repair, TPDF_ObjectIDMap* map = nullptr) {
        CPDE_ElementParser parser(page, CPDF_ContentParser::kAll);
        // The processor goes in as a temporary, so the returned index is the way back to it: it
        // selects the processor for the handover and for reading the map.
        const int index = parser.AddProcessor(TPDF_VerifyObjectsProcessor(GLOB_Object(), GLOB_Object(), GLOB_Object(), page));
        parser.ParseAll();
        // The order matters: parse all elements, finish the chain, then take the result. The map
        // covers the whole page only after the last element has passed.
        parser.Chain().FinishAll();
        parser.Chain().GetResult(&repair, index);
        if (map) {
            // The chain gives access through a general processor pointer, and the identifier map
            // needs the concrete type. The cast relies on the index still naming the verify
            // processor.
            auto* verify = dynamic_cast<TPDF_VerifyObjectsProcessor*>(parser.Chain().At(index));
            *map = verify->GetObjectIDMap();
        }
    }
};

}  // namespace

TEST(ObjectIDMap, RangesAndLookups) {
    TPDF_ObjectIDMap map;
    EXPECT_TRUE(map.IsIdentity());
    EXPECT_EQ(map.LastMappedId(), 0);
    map.Add(3, 1);
    map.Add(4, 2);
    // 3 to 1 and 4 to 2 both shift by -2 and follow each other, so they share one range instead of
    // taking two.
    ASSERT_EQ(map.Ranges().size(), 1u);
    EXPECT_EQ(map.Lookup(3), 1);
    EXPECT_EQ(map.Lookup(4), 2);
    // 0 means "no mapping". 2 and 5 lie just outside the range 3 to 4, so both ends are tested.
    EXPECT_EQ(map.Lookup(2), 0);
    EXPECT_EQ(map.Lookup(5), 0);
    EXPECT_FALSE(map.IsIdentity());
    map.Add(13, 3);
    EXPECT_EQ(map.LastMappedId(), 13);
    // An old identifier below all the others is added last and still has to come first, so the
    // ranges are ordered by old identifier and not by time of adding.
    map.Add(1, 7);
    EXPECT_EQ(map.Ranges().front().firstOld, 1);

    TPDF_ObjectIDMap identity;
    for (int i = 1; i <= 5; ++i) identity.Add(i, i);
    EXPECT_EQ(identity.Ranges().size(), 1u);
    EXPECT_TRUE(identity.IsIdentity());

    std::vector<std::int32_t> list{3, 4};
    // The result tells what happened: 1 when the identifiers were replaced, 2 when at least one of
    // them has no mapping.
    EXPECT_EQ(map.RemapList(list), 1);
    EXPECT_EQ(list, (std::vector<std::int32_t>{1, 2}));
    std::vector<std::int32_t> missing{3, 9, 4};
    EXPECT_EQ(map.RemapList(missing), 2);
    TPDF_BoundaryID boundary({3}, {4});
    EXPECT_EQ(map.RemapBoundary(boundary), 1);
    EXPECT_EQ(boundary, TPDF_BoundaryID({1}, {2}));
    TPDF_BoundaryID gone({3}, {9});
    EXPECT_EQ(map.RemapBoundary(gone), 2);
    // A boundary with a missing identifier stays whole. 3 alone could become 1, but a
    // half-translated boundary would name a pair that matches neither the old nor the new
    // numbering.
    EXPECT_EQ(gone, TPDF_BoundaryID({3}, {9}));
}

TEST_F(TrapProcessors, VerifyRenumbersAndRepairRelabelsTraps) {
    // Objects 1 and 2 were removed: 3 and 4 remain, with a trap between
    // them, and a trap naming the vanished object 9.
    CPDF_Page page = TPDF_AddPage(m_doc, Object(3) + Object(4, "1 0 0 0 k 20 0 10 10 re f") + Trap({3}, {4}, 4) +
                                             Trap({4}, {9}, 4));
    TPDF_ObjectIDMap map;
    TPDF_RepairTrapsProcessor repair(GLOB_Object(), GLOB_Object(), GLOB_Object(), page);
    Verify(page, repair, &map);
    // Verify relabels only the objects. The traps still carry the old numbers at this point, so
    // between the two passes the marks on the page do not agree with each other.
    EXPECT_EQ(TPDF_FirstTags(page), (Tags{"VORN_o1", "VORN_o2", TPDF_MakeTrapMarkName(TPDF_BoundaryID({3}, {4})),
                                          TPDF_MakeTrapMarkName(TPDF_BoundaryID({4}, {9}))}));
    EXPECT_EQ(map.Lookup(3), 1);
    EXPECT_EQ(map.Lookup(2), 0);
    ASSERT_TRUE(repair.NeedsRepair());

    // The repair pass in write mode: the trap names 1 and 2, paints after
    // 2; the trap of the vanished object is gone; the page keeps its traps.
    TPDF_RunProcessor(page, repair);
    const std::vector<TPDF_PageItem> items = TPDF_PageItems(page);
    ASSERT_EQ(items.size(), 3u);
    // Items 0 and 1 are the two objects, so item 2 is the surviving trap. Its record is translated
    // along with its name: the boundary goes from 3 and 4 to 1 and 2, and the paint-after object
    // from 4 to 2.
    const TPDF_TrapRecord record = TPDF_GetTrapRecord(items[2].element);
    EXPECT_EQ(record.boundary, TPDF_BoundaryID({1}, {2}));
    EXPECT_EQ(record.paintAfter, 2);
    EXPECT_TRUE(TPDF_PageTrapInfo(page).HasTraps());
    GLOB_Object marker;
    EXPECT_TRUE(page.FindAnnotByName("VornTrap", marker));
}

TEST_F(TrapProcessors, VerifyOfAnIdentityPageHandsNothingOver) {
    CPDF_Page page = TPDF_AddPage(m_doc, Object(1) + Object(2) + Object(3));
    TPDF_ObjectIDMap map;
    TPDF_RepairTrapsProcessor repair(GLOB_Object(), GLOB_Object(), GLOB_Object(), page);
    Verify(page, repair, &map);
    // 1, 2 and 3 map to themselves and merge into one range. The map is therefore filled but
    // changes nothing, which is why no repair is asked for.
    EXPECT_EQ(map.Ranges().size(), 1u);
    EXPECT_TRUE(map.IsIdentity());
    EXPECT_FALSE(repair.NeedsRepair());
    EXPECT_EQ(Ids(page), (std::vector<std::int32_t>{1, 2, 3}));
}

TEST_F(TrapProcessors, VerifyEdgeCases) {
    // Two elements with one old identifier, a blend of three steps, a clip
    // path and a text object with a clip-only and a filled string.
    const std::string content =
        Object(7, "0 0 1 0 k 0 0 1 1 re f") + Object(7, "0 0 1 0 k 2 0 1 1 re f") + "/VORN_o5 BMC 0 0 5 5 re W n EMC\n" +
        "BT /F1 10 Tf 7 Tr /VORN_o8 BMC (a) Tj EMC 0 Tr /VORN_o9 BMC (b) Tj EMC ET\n";
    // Text rendering mode 7 only adds the glyphs to the clip, while mode 0 fills them. Just the
    // string "b" leaves paint on the page, so it is the one that takes a number.
    CPDF_Page page = TPDF_AddPage(m_doc, content,
                                  "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    TPDF_ObjectIDMap map;
    TPDF_RepairTrapsProcessor unused(GLOB_Object(), GLOB_Object(), GLOB_Object(), page);
    Verify(page, unused, &map);
    const std::vector<TPDF_PageItem> items = TPDF_PageItems(page);
    std::vector<std::int32_t> ids;
    for (const TPDF_PageItem& item : items) ids.push_back(TPDF_GetObjectID(item.element));
    // 7 -> 1, the second 7 gets 2 without a mapping, the clip path none,
    // the clip-only string none, the filled string 3.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{1, 2, 0, 0, 3}));
    // The first element with old identifier 7 decides its mapping. The second one takes new number
    // 2, but a trap that names 7 is led to 1.
    EXPECT_EQ(map.Lookup(7), 1);
    EXPECT_EQ(map.Lookup(9), 3);
    EXPECT_EQ(map.Lookup(8), 0);
}

TEST_F(TrapProcessors, VerifyMapsTrapsBeyondTheLastObject) {
    // A trap names objects up to 12; the last renumbered old id is 10.
    CPDF_Page page = TPDF_AddPage(m_doc, Object(9) + Object(10) + Trap({10}, {12}, 10));
    TPDF_ObjectIDMap map;
    TPDF_RepairTrapsProcessor repair(GLOB_Object(), GLOB_Object(), GLOB_Object(), page);
    Verify(page, repair, &map);
    ASSERT_FALSE(map.Ranges().empty());
    // The trap names 12, which is above the last object, 10. The map closes with an entry one past
    // that, at 13, so 12 falls in a gap and looks up as 0.
    EXPECT_EQ(map.Ranges().back().firstOld, 13);
    EXPECT_EQ(map.Ranges().back().lastOld, 13);
    EXPECT_EQ(map.Lookup(12), 0);
    EXPECT_TRUE(repair.NeedsRepair());
    TPDF_RunProcessor(page, repair);
    // The trap is dropped because one side of its boundary, 12, has no mapping; what is left is
    // the two objects.
    EXPECT_EQ(TPDF_PageItems(page).size(), 2u);
    // The page no longer holds a trap.
    EXPECT_FALSE(TPDF_PageTrapInfo(page).HasTraps());
}

TEST_F(TrapProcessors, RepairKeepsTheTrapFlagOfTrapsThatNeedNoChange) {
    // The map only moves objects the trap does not name: its marks stay as
    // they are, and the page still holds a trap.
    CPDF_Page page = TPDF_AddPage(m_doc, Object(1) + Object(2) + Trap({1}, {2}, 2) + Object(5));
    TPDF_RepairTrapsProcessor repair(GLOB_Object(), GLOB_Object(), GLOB_Object(), page);
    Verify(page, repair);
    // 1 and 2 keep their numbers and 5 becomes 3. The map is not the identity, so a repair is
    // asked for even though the only trap names 1 and 2.
    ASSERT_TRUE(repair.NeedsRepair());
    TPDF_RunProcessor(page, repair);
    EXPECT_FALSE(repair.TrapsChanged());
    // Three objects and the untouched trap.
    EXPECT_EQ(TPDF_PageItems(page).size(), 4u);
    EXPECT_TRUE(TPDF_PageTrapInfo(page).HasTraps());
}

TEST_F(TrapProcessors, RepairInPassThroughModeLeavesTheFlag) {
    CPDF_Page page = TPDF_AddPage(m_doc, Object(3) + Trap({3}, {9}, 3));
    // The flag is set by hand first, so that a processor which cleared it would be noticed.
    TPDF_PageTrapInfo(page).SetTraps(true);
    TPDF_ObjectIDMap map;
    map.Add(3, 1);
    // This processor is built without a page, and its map is set directly instead of coming from a
    // verify pass.
    TPDF_RepairTrapsProcessor repair;
    repair.SetObjectIDMap(map);
    const std::vector<CPDE_Element> out = TPDF_RunProcessor(page, repair);
    // Object 3 passes and the trap is held back, because 9 has no mapping.
    EXPECT_EQ(out.size(), 1u);
    EXPECT_TRUE(TPDF_PageTrapInfo(page).HasTraps());
    EXPECT_EQ(TPDF_PageItems(page).size(), 2u);  // the page itself is not written
}

TEST_F(TrapProcessors, ObjectIDMarkerNumbersAndDropsTraps) {
    std::string content;
    for (int i = 0; i < 3; ++i) content += "0 0 1 0 k " + std::to_string(10 * i) + " 0 5 5 re f\n";
    // The old labels 7 and 3 are out of order and the trap stands between them. Numbering follows
    // page order and ignores old labels, so these two objects become 4 and 5, with no number spent
    // on the trap.
    content += Object(7) + Trap({1}, {2}, 1) + Object(3);
    CPDF_Page page = TPDF_AddPage(m_doc, content);
    TPDF_RunProcessor(page, TPDF_ObjectIDMarker(page));
    EXPECT_EQ(TPDF_FirstTags(page), (Tags{"VORN_o1", "VORN_o2", "VORN_o3", "VORN_o4", "VORN_o5"}));
    TPDF_TempFile file(".pdf");
    CPDF_Doc back = TPDF_SaveAndReopen(m_doc, file);
    EXPECT_EQ(TPDF_FirstTags(back.GetPage(0)), (Tags{"VORN_o1", "VORN_o2", "VORN_o3", "VORN_o4", "VORN_o5"}));
    back.Close();
}

TEST_F(TrapProcessors, ObjectIDMarkerGivesABlendOneIdentifier) {
    // The page starts with one path of its own. The expected list below has only the five
    // dispatched elements, so the marker's output replaces the old content.
    CPDF_Page page = TPDF_AddPage(m_doc, "0 0 5 5 re f\n");
    // Elements made by hand: four blend steps and a filled path.
    CPDE_ElementWriter writer(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object());
    CPDE_InsertWriterProcessor(writer, TPDF_ObjectIDMarker(GLOB_Object(), GLOB_Object(), GLOB_Object(), page));
    std::vector<CPDE_Element> elements;
    for (int i = 0; i < 5; ++i) {
        CPDE_Element e = TPDF_PathWithMarks({});
        // The first three elements carry blend code 1, the fourth carries it negated, which ends
        // the blend, and the fifth has none.
        if (i < 3) e.AsPath()->SetBlendCode(1);
        else if (i == 3) e.AsPath()->SetBlendCodeNegated(1);
        elements.push_back(e);
    }
    CPDE_ProcessorChain chain;
    chain.Append(TPDF_ObjectIDMarker(GLOB_Object(), GLOB_Object(), GLOB_Object(), page));
    for (CPDE_Element& e : elements) chain.Dispatch(e);
    chain.FinishAll();
    // The whole blend uses up one number: its steps are "VORN_obe1", its last step "VORN_obl1",
    // and the next path continues with 2, not 5.
    EXPECT_EQ(TPDF_FirstTags(page), (Tags{"VORN_obe1", "VORN_obe1", "VORN_obe1", "VORN_obl1", "VORN_o2"}));
}

TEST_F(TrapProcessors, ObjectIDMarkerRemovesTextObjectOfTraps) {
    const std::string content =
        "BT /F1 10 Tf " + Trap({1}, {2}, 1, "10 10 Td (x) Tj") + "ET\n" + Object(4, "0 0 5 5 re f");
    CPDF_Page page = TPDF_AddPage(m_doc, content,
                                  "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    TPDF_RunProcessor(page, TPDF_ObjectIDMarker(page));
    EXPECT_EQ(TPDF_FirstTags(page), (Tags{"VORN_o1"}));
    // The trap was the only thing in its text object, so when it goes no empty BT and ET pair may
    // stay behind.
    EXPECT_EQ(TPDF_PageContent(page).find("BT"), std::string::npos);
}

TEST_F(TrapProcessors, DeleteTrapsSelections) {
    const std::string content = Object(3) + Object(7) + Object(8) + Trap({3}, {7}, 7) + Trap({3}, {8}, 8) +
                                Trap({5}, {8}, 8) + Trap({5}, {7}, 7, "0 0 1 1 re n");
    // Each call adds a new page with the same content, so one selection cannot affect the next.
    // The result holds the first tag of every element put out, or an empty text for an element
    // without marks.
    auto remaining = [&](const TPDF_DeleteTrapsProcessor& processor) {
        CPDF_Page page = TPDF_AddPage(m_doc, content);
        std::vector<std::string> tags;
        for (const CPDE_Element& e : TPDF_RunProcessor(page, processor)) {
            const Tags t = TPDF_TagsOf(e);
            tags.push_back(t.empty() ? "" : t.front());
        }
        return tags;
    };
    const std::string t37 = TPDF_MakeTrapMarkName(TPDF_BoundaryID({3}, {7}));
    const std::string t38 = TPDF_MakeTrapMarkName(TPDF_BoundaryID({3}, {8}));
    const std::string t58 = TPDF_MakeTrapMarkName(TPDF_BoundaryID({5}, {8}));
    const std::string t57 = TPDF_MakeTrapMarkName(TPDF_BoundaryID({5}, {7}));

    // With true every trap goes, whatever it names, and the objects stay.
    EXPECT_EQ(remaining(TPDF_DeleteTrapsProcessor(true)), (Tags{"VORN_o3", "VORN_o7", "VORN_o8"}));
    // Without lists only the trap painted with n goes.
    EXPECT_EQ(remaining(TPDF_DeleteTrapsProcessor(false)), (Tags{"VORN_o3", "VORN_o7", "VORN_o8", t37, t38, t58}));
    auto boundaries = std::make_shared<std::vector<TPDF_BoundaryID>>(
        std::vector<TPDF_BoundaryID>{TPDF_BoundaryID({3}, {7})});
    // The listed boundary 3 and 7 goes, and the trap painted with n goes as well although it is
    // not in the list.
    EXPECT_EQ(remaining(TPDF_DeleteTrapsProcessor(boundaries, nullptr)),
              (Tags{"VORN_o3", "VORN_o7", "VORN_o8", t38, t58}));
    auto objects = std::make_shared<std::vector<std::int32_t>>(std::vector<std::int32_t>{5});
    // An object list selects traps by either side of the boundary. Both traps that name 5 go,
    // while those between 3 and 7 or 8 stay, since 5 is in neither.
    EXPECT_EQ(remaining(TPDF_DeleteTrapsProcessor(nullptr, objects)), (Tags{"VORN_o3", "VORN_o7", "VORN_o8", t37, t38}));
}

TEST_F(TrapProcessors, MergeTrapsInterleavesAtPaintAfterObjects) {
    CPDF_Page page = TPDF_AddPage(m_doc, Object(1) + Object(2) + Object(3) + Trap({1}, {2}, 2));
    // The engine's output: trap A after 1, an object replacing 2, trap B after 3.
    CPDF_Page input = TPDF_AddPage(m_doc, Trap({1}, {3}, 1) + Object(2, "1 0 0 0 k 50 50 5 5 re f") +
                                              Trap({2}, {3}, 3));
    // The second page is only a convenient way to get parsed elements; they are collected first
    // and later written to the page under test.
    std::vector<CPDE_Element> engine;
    for (const TPDF_PageItem& item : TPDF_PageItems(input)) engine.push_back(item.element);

    // The trap already on the page between 1 and 2 is listed here, so it is removed while the new
    // traps are brought in.
    auto regenerate = std::make_shared<std::vector<TPDF_BoundaryID>>(
        std::vector<TPDF_BoundaryID>{TPDF_BoundaryID({1}, {2})});
    CPDE_ElementWriter writer(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object());
    // The merge processor is put in front of the writer's output, so each engine element written
    // below passes through it and can draw the page's own objects in ahead of itself.
    CPDE_InsertWriterProcessor(writer, TPDF_MergeTrapsProcessor(page, TPDF_DeleteTrapsProcessor(regenerate, nullptr),
                                                                nullptr, nullptr));
    // Write everything, finish the chain, then close. Page objects that no engine element has
    // called for have to come out before the writer closes.
    for (CPDE_Element& e : engine) writer.Write(e);
    writer.Chain().FinishAll();
    writer.Close();

    const std::string tA = TPDF_MakeTrapMarkName(TPDF_BoundaryID({1}, {3}));
    const std::string tB = TPDF_MakeTrapMarkName(TPDF_BoundaryID({2}, {3}));
    // Trap A paints after 1, so object 1 comes before it. The engine's object 2 follows, then
    // object 3 is brought in because trap B paints after 3.
    EXPECT_EQ(TPDF_FirstTags(page), (Tags{"VORN_o1", tA, "VORN_o2", "VORN_o3", tB}));
    // The input's object 2 took the place of the page's own.
    const std::string content = TPDF_PageContent(page);
    // The page's own object 2 draws 0 0 10 10, so this rectangle can only come from the engine's
    // version.
    EXPECT_NE(content.find("50 50 5 5 re"), std::string::npos);

    // Saved through the host and read back, the interleave stays.
    TPDF_TempFile file(".pdf");
    CPDF_Doc back = TPDF_SaveAndReopen(m_doc, file);
    EXPECT_EQ(TPDF_FirstTags(back.GetPage(0)), (Tags{"VORN_o1", tA, "VORN_o2", "VORN_o3", tB}));
    back.Close();
}

TEST_F(TrapProcessors, MergeTrapsEndsBeforeATextObjectBeyondThePosition) {
    const std::string content = Object(1) +
                                "BT /F1 10 Tf /VORN_o6 BMC 10 10 Td (a) Tj EMC /VORN_o7 BMC (b) Tj EMC ET\n";
    CPDF_Page page = TPDF_AddPage(m_doc, content,
                                  "<< /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>");
    // There is no object 5 on the page. The position falls between 1 and 6, which tests a
    // paint-after number that has to be placed by order and not by an exact match.
    CPDF_Page input = TPDF_AddPage(m_doc, Trap({1}, {6}, 5) + Trap({6}, {7}, 6));
    std::vector<CPDE_Element> engine;
    for (const TPDF_PageItem& item : TPDF_PageItems(input)) engine.push_back(item.element);
    CPDE_ElementWriter writer(page, 0, GLOB_Object(), GLOB_Object(), GLOB_Object());
    // The page has no traps of its own, so the delete processor needs no lists and leaves its
    // objects alone.
    CPDE_InsertWriterProcessor(writer, TPDF_MergeTrapsProcessor(page, TPDF_DeleteTrapsProcessor(false), nullptr,
                                                                nullptr));
    for (CPDE_Element& e : engine) writer.Write(e);
    writer.Chain().FinishAll();
    writer.Close();
    const std::string t16 = TPDF_MakeTrapMarkName(TPDF_BoundaryID({1}, {6}));
    const std::string t67 = TPDF_MakeTrapMarkName(TPDF_BoundaryID({6}, {7}));
    // Paint-after 5 lies before the text: the trap follows object 1 and the
    // interleave stops. Paint-after 6 splits the text object after "a".
    EXPECT_EQ(TPDF_FirstTags(page), (Tags{"VORN_o1", t16, "VORN_o6", t67, "VORN_o7"}));
}

TEST_F(TrapProcessors, FixturePageGoesThroughTheOutputChainAndSurvivesASave) {
    // A labelled page whose first object was removed: verify, repair, then
    // save through the host and read back.
    CPDF_Page page = TPDF_AddPage(m_doc, Object(2) + Object(3, "1 0 0 0 k 20 0 10 10 re f") + Trap({2}, {3}, 3));
    TPDF_RepairTrapsProcessor repair(GLOB_Object(), GLOB_Object(), GLOB_Object(), page);
    // The map holds 2 to 1 and 3 to 2, so 2 is both an old and a new number. The traps have to be
    // translated exactly once: a second pass with this map would turn the new 2 into 1.
    Verify(page, repair);
    ASSERT_TRUE(repair.NeedsRepair());
    TPDF_RunProcessor(page, repair);
    TPDF_TempFile file(".pdf");
    CPDF_Doc back = TPDF_SaveAndReopen(m_doc, file);
    const CPDF_Page reread = back.GetPage(0);
    EXPECT_EQ(TPDF_FirstTags(reread),
              (Tags{"VORN_o1", "VORN_o2", TPDF_MakeTrapMarkName(TPDF_BoundaryID({1}, {2}))}));
    // The flag is read from the reopened document, so it must have been saved with the page and
    // not just held in memory.
    EXPECT_TRUE(TPDF_PageTrapInfo(reread).HasTraps());
    back.Close();
}

TEST_F(TrapProcessors, DeletedImageMaskTrapRestoresItsObject) {
    // An object trap of kind 2 for object 12, drawn as a clipped image mask,
    // then the image mask of object 12 itself.
    TPDF_TrapInk ink;
    ink.tint = 1.0;
    ink.flags = 1;
    // An object trap names one object and leaves the other side of the boundary empty, unlike the
    // edge traps above, which name an object on both sides.
    const TPDF_TrapRecord r(TPDF_BoundaryID({12}, {}), 2, 0.25, 0.25, 0, 1, 4.0, 0, 0, 2, 0, {ink}, 12);
    const std::string trap = "/" + TPDF_MakeTrapMarkName(r.boundary) + " << /P " + Hex(TPDF_FormatTrapText(r)) +
                             " >> BDC q 0 0 5 5 re W n 10 0 0 10 0 0 cm /M1 Do Q EMC\n";
    const std::string object = "/VORN_o12 BMC q 10 0 0 10 0 0 cm /M2 Do Q EMC\n";
    CPDF_Page page = TPDF_AddPage(m_doc, trap + object, "<< /XObject << >> >>");
    // PDF streams are indirect objects and cannot be written inside the resource text, so the page
    // starts with an empty XObject dictionary that is filled here.
    GLOB_Object xobjects = page.GetObject().Get("Resources").Get("XObject");
    const char* dict = "<< /Type /XObject /Subtype /Image /Width 8 /Height 1 /ImageMask true /Decode [1 0] >>";
    // Both masks are 8 by 1 pixels, one byte each. With Decode [1 0] a 1 bit paints, so 0x0F
    // covers the right four pixels and 0xF0 the left four, with no overlap.
    xobjects.PutKey("M1", m_doc.NewStream(GLOB_StreamData(std::string(1, '\x0F')), m_doc.ParseObject(dict)));
    xobjects.PutKey("M2", m_doc.NewStream(GLOB_StreamData(std::string(1, '\xF0')), m_doc.ParseObject(dict)));
    const std::vector<TPDF_PageItem> before = TPDF_PageItems(page);
    ASSERT_EQ(before.size(), 3u);  // the clip path, the trap and the object
    ASSERT_TRUE(TPDF_IsObjectTrap(before[1].element));

    const std::vector<CPDE_Element> out = TPDF_RunProcessor(page, TPDF_DeleteTrapsProcessor(true));
    // Only the object is put out; the trap and the clip path that belonged to it are both gone.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(TPDF_GetObjectID(out[0]), 12);
    ASSERT_EQ(out[0].Type(), CPDE_ImageXObjectType);
    const GLOB_Object image = out[0].AsImageXObject()->XObject().GetObject();
    // The trap's pixels are joined to the object's: 0x0F and 0xF0 combine to 0xFF, so the area
    // that the trap had covered is painted by the object again.
    EXPECT_EQ(image.GetStreamData().ReadDecoded(), std::string(1, '\xFF'));
    // The object takes the trap's clip.
    EXPECT_EQ(out[0].GraphicsState().GetClipPathList().Count(), 1u);
    // The object was drawn after the Q that ended the trap's clip, so it had none of its own. The
    // clip found on the result must therefore come from the trap.
    EXPECT_EQ(before[2].element.GraphicsState().GetClipPathList().Count(), 0u);
}

}  // namespace TPDF_TrapProcessorsTest_cases
