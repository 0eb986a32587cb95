/*
 * Covers the marks that tie page elements to object numbers, traps and screening. The numbers sit
 * in the mark's tag, such as "VORN_o12" for an object or "VORN_t3_9" for the trap between objects
 * 3 and 9, while the remaining trap settings are held in the mark's properties as a compact text
 * or as an array. The tests first write and parse tags and properties by themselves, then apply
 * them to elements with several marks. There the order of the marks matters, because it decides
 * which mark is read, replaced or dropped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_MarkUtils.h"
#include "TPDF_TestUtil.h"

namespace {

using Tags = std::vector<std::string>;
using Ids = std::vector<std::int32_t>;

// The fields are set by name, so the argument order here (tint, flags, role) does not depend on
// the order inside the struct.
TPDF_TrapInk Ink(double tint, unsigned flags, int role) {
    TPDF_TrapInk i;
    i.tint = tint;
    i.flags = flags;
    i.role = role;
    return i;
}

// The first list holds the objects on one side of the border and the second those on the other;
// the sides are not interchangeable.
TPDF_BoundaryID Boundary(const Ids& a, const Ids& b) { return TPDF_BoundaryID(a, b); }

// The record of the trap text example: border 3 | 9, widths 0.25 and 0.3,
// automatic shaping, Round joins, miter limit 5, mitered corners, direction
// 1 and two inks.
TPDF_TrapRecord Example() {
    // The 17 at the end is the paintAfter number, which opens the written text. The two inks
    // differ in tint, flags and role, so mixing them up would be noticed.
    return TPDF_TrapRecord(Boundary({3}, {9}), 0, 0.25, 0.3, 1, 1, 5.0, 1, 0, 1, 0, {Ink(0.5, 1, 0), Ink(0, 0, 2)},
                           17);
}

// "P" and "O" are added only for a real handle. The default for o thus gives a mark without "O",
// which is not the same as one with "O" set to null.
CPDF_Mark TrapMark(const std::string& tag, const GLOB_Object& p, const GLOB_Object& o = GLOB_Object()) {
    GLOB_Object props = GLOB_ObjectFactory::NewDict(2);
    if (!p.IsNullHandle()) props.PutKey("P", p);
    if (!o.IsNullHandle()) props.PutKey("O", o);
    return CPDF_Mark(tag, props, true);
}

CPDF_Mark TextMark(const std::string& tag, const std::string& text) {
    return TrapMark(tag, GLOB_ObjectFactory::NewString(text));
}

// An empty o leaves "O" out. Both texts are parsed in the scratch document, so no page or file is
// involved.
CPDF_Mark ArrayMark(const std::string& tag, const std::string& array, const std::string& o = "") {
    GLOB_Doc scratch = GLOB_ObjectFactory::GetScratchDoc();
    return TrapMark(tag, scratch.ParseObject(array), o.empty() ? GLOB_Object() : scratch.ParseObject(o));
}

// The marks are appended in the order given. Several tests rely on that order, since the functions
// under test look for the first suitable mark.
CPDE_Element WithMarks(const std::vector<CPDF_Mark>& marks) {
    CPDE_Element e = TPDF_PathWithMarks({});
    CPDF_MarksList list;
    for (const CPDF_Mark& m : marks) list.Append(m);
    e.SetMarks(list);
    return e;
}

}  // namespace

// Kinds 0, 1 and 2 give the prefixes "VORN_o", "VORN_obe" and "VORN_obl"; another kind, such as 9,
// is written like 0.
TEST(TPDF_MarkUtils, ObjectMarkNames) {
    EXPECT_EQ(TPDF_MakeObjectMarkName(12, 0), "VORN_o12");
    EXPECT_EQ(TPDF_MakeObjectMarkName(12, 1), "VORN_obe12");
    EXPECT_EQ(TPDF_MakeObjectMarkName(12, 2), "VORN_obl12");
    EXPECT_EQ(TPDF_MakeObjectMarkName(7, 9), "VORN_o7");
    EXPECT_EQ(TPDF_MakeObjectMarkName(-3, 0), "VORN_o-3");

    struct Case {
        const char* tag;
        std::int32_t id;
        int kind;  // -1: left untouched
    };
    // Parsing is stricter at the front than at the end: a digit must follow the prefix directly,
    // but text after the number is ignored, so "VORN_o12abc" gives 12. A number too large for 32
    // bits stops at 2147483647. "VORN_o-3" can be written but is not read back.
    const Case cases[] = {
        {"VORN_obe12", 12, 1}, {"VORN_obl5", 5, 2},   {"VORN_o12", 12, 0},  {"VORN_o12abc", 12, 0},
        {"VORN_obx12", 0, -1}, {"VORN_ob", 0, -1},    {"VORN_o", 0, -1},    {"VORN_o-3", 0, -1},
        {"VORN_oabc", 0, -1},  {"VORN_obe", 0, -1},   {"VORN_t12", 0, -1},  {"vorn_o12", 0, -1},
        {"VORN_o99999999999", 2147483647, 0},
    };
    for (const Case& c : cases) {
        // Preset to -1, a value that is not a kind, so the rows expecting -1 show that a failed
        // parse leaves the output alone.
        int kind = -1;
        EXPECT_EQ(TPDF_ParseObjectMarkName(c.tag, &kind), c.id) << c.tag;
        EXPECT_EQ(kind, c.kind) << c.tag;
    }
    // Only the prefix "VORN_o" is tested here. A name can therefore be an object mark name and
    // still give no number, as "VORN_obx" does.
    EXPECT_TRUE(TPDF_IsObjectMarkName("VORN_obx"));
    EXPECT_TRUE(TPDF_IsObjectMarkName("VORN_o"));
    EXPECT_FALSE(TPDF_IsObjectMarkName("VORN_"));
    EXPECT_FALSE(TPDF_IsObjectMarkName("VORN_t1"));
}

TEST(TPDF_MarkUtils, ObjectIdOfElements) {
    // "VORN_obx" has no number and is passed over; "VORN_obl8" is the first that can be read, and
    // "VORN_o9" is not reached.
    CPDE_Element e = TPDF_PathWithMarks({"Span", "VORN_obx", "VORN_obl8", "VORN_o9"});
    int kind = -1;
    EXPECT_TRUE(TPDF_HasObjectMark(e));
    EXPECT_EQ(TPDF_GetObjectID(e, &kind), 8);
    EXPECT_EQ(kind, 2);
    CPDE_Element none = TPDF_PathWithMarks({"Span", "VORN_o0"});
    // Set to 5 beforehand, so the 0 expected below must have been written by the call although the
    // identifier is 0 as well.
    kind = 5;
    EXPECT_TRUE(TPDF_HasObjectMark(none));
    EXPECT_EQ(TPDF_GetObjectID(none, &kind), 0);
    EXPECT_EQ(kind, 0);
    EXPECT_FALSE(TPDF_HasObjectMark(TPDF_PathWithMarks({"Span"})));
}

// The new mark takes the place of the first object mark and later object marks are dropped.
// Without an object mark it goes to the end.
TEST(TPDF_MarkUtils, SetObjectMark) {
    struct Case {
        Tags before;
        bool result;
        Tags after;
    };
    // In the third row "VORN_o1", "Span", "VORN_obe2" becomes "VORN_o5", "Span": the position of
    // the first is kept and the second disappears.
    const Case cases[] = {
        {{}, true, {"VORN_o5"}},
        {{"Span"}, true, {"Span", "VORN_o5"}},
        {{"VORN_o1", "Span", "VORN_obe2"}, true, {"VORN_o5", "Span"}},
        {{"Span", "VORN_o1"}, true, {"Span", "VORN_o5"}},
        // A trap mark before any object mark, or after the replaced one:
        // refused, element unchanged.
        {{"VORN_t1_2", "VORN_o1"}, false, {"VORN_t1_2", "VORN_o1"}},
        {{"VORN_o1", "VORN_o2", "VORN_t3"}, false, {"VORN_o1", "VORN_o2", "VORN_t3"}},
        // A tag that only looks like a trap mark is another mark.
        {{"VORN_tx", "VORN_o1"}, true, {"VORN_tx", "VORN_o5"}},
    };
    for (const Case& c : cases) {
        CPDE_Element e = TPDF_PathWithMarks(c.before);
        // Taken before the call for comparison. A refused change must leave the mark list as it
        // was, which is more than having the same tags.
        const CPDF_MarksList shared = e.Marks();
        EXPECT_EQ(TPDF_SetObjectMark("VORN_o5", e), c.result);
        EXPECT_EQ(TPDF_TagsOf(e), c.after);
        if (!c.result) {
            EXPECT_TRUE(e.Marks() == shared);
        }
    }
}

// Identifiers are sorted within a side and joined by ":", and "_" starts the second side. {12, 3}
// and {7} give "3:12_7". The sides themselves are not swapped, so {7} and {3, 12} give "7_3:12".
TEST(TPDF_MarkUtils, TrapMarkNames) {
    EXPECT_EQ(TPDF_MakeTrapMarkName(Boundary({12, 3}, {7})), "VORN_t3:12_7");
    EXPECT_EQ(TPDF_MakeTrapMarkName(Boundary({}, {7})), "VORN_t_7");
    EXPECT_EQ(TPDF_MakeTrapMarkName(Boundary({5}, {})), "VORN_t5");
    EXPECT_EQ(TPDF_MakeTrapMarkName(Boundary({7}, {3, 12})), "VORN_t7_3:12");
    EXPECT_EQ(TPDF_FormatTrapIds(Boundary({12, 3}, {7})), "3:12_7");
    // An empty boundary still produces a name, but the bare "VORN_t" is not recognized as a trap
    // mark below.
    EXPECT_EQ(TPDF_MakeTrapMarkName(TPDF_BoundaryID()), "VORN_t");

    // Recognition needs a digit right after "VORN_t" or "VORN_t_" and does not look at the rest.
    // "VORN_t12x" therefore counts as a trap mark, although a tag with such an ending has no
    // readable boundary.
    const char* trapTags[] = {"VORN_t1", "VORN_t_4", "VORN_t12x"};
    for (const char* t : trapTags) EXPECT_TRUE(TPDF_IsTrapMarkName(t)) << t;
    const char* otherTags[] = {"VORN_t", "VORN_tx", "VORN_t_x", "VORN_t_", "VORN_o1", "VORN_T1"};
    for (const char* t : otherTags) EXPECT_FALSE(TPDF_IsTrapMarkName(t)) << t;
}

TEST(TPDF_MarkUtils, ParseTrapMarkNames) {
    struct Case {
        const char* tag;
        Ids first, second;  // both empty: the empty boundary
    };
    // A separator left over at the end is accepted, so "VORN_t1:" and "VORN_t1_" both give 1. An
    // empty place between two colons, a second "_" or a letter makes the whole boundary empty; the
    // part already read is not kept.
    const Case cases[] = {
        {"VORN_t3:12_7", {3, 12}, {7}},
        {"VORN_t_2:5", {}, {2, 5}},
        {"VORN_t5", {5}, {}},
        {"VORN_t1:", {1}, {}},
        {"VORN_t1_", {1}, {}},
        {"VORN_t1::2", {}, {}},
        {"VORN_t1_2_3", {}, {}},
        {"VORN_t1x", {}, {}},
        {"VORN_t", {}, {}},
        {"VORN_o1", {}, {}},
        {"VORN_t_", {}, {}},
    };
    for (const Case& c : cases) {
        const TPDF_BoundaryID id = TPDF_ParseTrapMarkName(c.tag);
        Ids first, second;
        id.ToObjects(&first, &second);
        EXPECT_EQ(first, c.first) << c.tag;
        EXPECT_EQ(second, c.second) << c.tag;
    }
    // TPDF_ParseTrapIds takes the text without the "VORN_t" prefix, the same form that
    // TPDF_FormatTrapIds writes.
    EXPECT_TRUE(TPDF_ParseTrapIds("3:12_7") == Boundary({3, 12}, {7}));
    // Identifiers of any length come back as 32-bit values.
    EXPECT_TRUE(TPDF_ParseTrapIds("99999999999") == Boundary({2147483647}, {}));

    // "VORN_t1::2" is recognized as a trap mark but has no boundary, so the search goes on to
    // "VORN_t4_6" and stops before "VORN_t8".
    CPDE_Element e = TPDF_PathWithMarks({"Span", "VORN_t1::2", "VORN_t4_6", "VORN_t8"});
    EXPECT_TRUE(TPDF_IsTrapElement(e));
    EXPECT_TRUE(TPDF_GetTrapBoundaryID(e) == Boundary({4}, {6}));
    EXPECT_FALSE(TPDF_IsTrapElement(TPDF_PathWithMarks({"VORN_tx", "VORN_o1"})));
    EXPECT_TRUE(TPDF_GetTrapBoundaryID(TPDF_PathWithMarks({"VORN_o1"})).IsEmpty());
}

TEST(TPDF_MarkUtils, TrapTextWrittenAndReadBack) {
    const TPDF_TrapRecord r = Example();
    // After "!!" come the paintAfter number, the two widths and the miter limit, separated by
    // spaces. Four code characters hold the join and corner settings, the direction, the kind and
    // the shaping. A "~" opens each ink, which is one code character followed directly by the
    // tint: "." with 0.5 and "," with 0.
    EXPECT_EQ(TPDF_FormatTrapText(r), "!!17 0.25 0.3 5 /+*+~.0.5~,0");
    const CPDF_Mark mark = TPDF_MakeTrapMark(r);
    // The boundary is carried by the tag alone and is absent from the text, so reading a record
    // needs both.
    EXPECT_EQ(mark.Tag(), "VORN_t3_9");
    EXPECT_TRUE(mark.GetPropsInline());
    const GLOB_Object props = mark.GetProperties();
    ASSERT_EQ(props.GetType(), GLOB_TypeDict);
    EXPECT_EQ(props.CountKeys(), 1);
    EXPECT_EQ(props.GetString("P"), "!!17 0.25 0.3 5 /+*+~.0.5~,0");
    EXPECT_FALSE(props.IsIndirect());

    const TPDF_TrapRecord back = TPDF_ReadTrapMark(mark);
    EXPECT_TRUE(back == r);
    EXPECT_EQ(back.trapShaping, 1);
    EXPECT_EQ(back.paintAfter, 17);
    ASSERT_EQ(back.inks.size(), 2u);
    EXPECT_EQ(back.inks[0].flags, 1u);
    EXPECT_EQ(back.inks[1].flags, 0u);
    // Gives the same number as the full record.
    EXPECT_EQ(TPDF_GetTrapPaintAfter(mark), 17);

    // Settings outside their domain are written as the fallbacks; ink flag
    // bit 1 is not kept.
    TPDF_TrapRecord odd = r;
    odd.lineJoin = 4;
    odd.miterLimit = 0;
    odd.direction = 9;
    odd.auxiliary = 1;
    odd.kind = 7;
    odd.trapShaping = 3;
    odd.miteredCorner = 0;
    odd.clippedChoke = 1;
    // The flags 3 are written like 1, and role 7 like 0: the result is the "." that the example
    // record uses for flags 1 and role 0.
    odd.inks = {Ink(1, 3, 7), Ink(0.123456, 1, 3)};
    odd.paintAfter = -4;
    // The miter limit 0 appears as 5 and the negative paintAfter keeps its sign. The tint 0.123456
    // is rounded to five decimals, giving 0.12346.
    EXPECT_EQ(TPDF_FormatTrapText(odd), "!!-4 0.25 0.3 5 4<**~.1~10.12346");
}

TEST(TPDF_MarkUtils, MiterLimitOfNonMiterJoins) {
    TPDF_TrapRecord round = Example();
    // The join is Round here, so a limit of 0 has no effect on the shape and is replaced by 5. The
    // text then passes the range test when it is read.
    round.miterLimit = 0;
    EXPECT_EQ(TPDF_FormatTrapText(round), "!!17 0.25 0.3 5 /+*+~.0.5~,0");
    // A valid limit is not replaced, and its fifth decimal survives.
    round.miterLimit = 100.00001;
    EXPECT_EQ(TPDF_FormatTrapText(round), "!!17 0.25 0.3 100.00001 /+*+~.0.5~,0");
    // A miter join keeps the limit; 0 then fails the range test on reading.
    TPDF_TrapRecord miter = Example();
    miter.lineJoin = 0;
    miter.miterLimit = 0;
    const CPDF_Mark mark = TPDF_MakeTrapMark(miter);
    // Only the first code character differs from the example, "." in place of "/", because the
    // join changed from 1 to 0.
    EXPECT_EQ(mark.GetProperties().GetString("P"), "!!17 0.25 0.3 0 .+*+~.0.5~,0");
    // One value out of range costs the whole record: the widths, the inks and the boundary 3 | 9
    // from the tag are given up too.
    EXPECT_TRUE(TPDF_ReadTrapMark(mark) == TPDF_TrapRecord());
}

// The text is accepted as a whole or not at all. Each line spoils one spot of a valid text, and
// the result must equal a default record without even the boundary of the tag "VORN_t3_9". A text
// without inks is rejected as well.
TEST(TPDF_MarkUtils, TrapTextThatReadsAsTheDefaultRecord) {
    const char* texts[] = {
        "!!17 0.25 0.3 5 /+*+",        // no inks
        "!!17 0.25 0.3 5 /+*+~",       // nothing after the ink separator
        "!!",                          // nothing after the lead
        "!!17 0.25 0.3",               // too few numbers
        "!!17 0.25 0.3 5",             // no codes
        "!!17 0.25 0.3 5 /",           // c2 missing
        "!!17 0.25 0.3 5 /J*+~.0.5",   // c2 not a code character
        "!!17 0.25 0.3 5 /+J+~.0.5",   // c3 not a code character
        "!!17 0.25 0.3 5 /+*J~.0.5",   // c4 not a code character
        "!!17 0.25 0.3 5 /+*+~J0.5",   // ink code not a code character
        "!!17 0.25 0.3 5 /+*+~.",      // ink code last
        "!!17 16 0.3 5 /+*+~.0.5",     // width above 15
        "!!17 0.25 0.3 5 /+",          // ends after c2
        "ab17 0.25 0.3 5 /+*+~.0.5",   // no "!" in the lead
    };
    for (const char* t : texts) EXPECT_TRUE(TPDF_ReadTrapMark(TextMark("VORN_t3_9", t)) == TPDF_TrapRecord()) << t;
    // The tag must be a trap tag; "P" must be a string or an array.
    EXPECT_TRUE(TPDF_ReadTrapMark(TextMark("VORN_o3", "!!17 0.25 0.3 5 /+*+~.0.5")) == TPDF_TrapRecord());
    // An integer under "P" is neither of the two forms.
    EXPECT_TRUE(TPDF_ReadTrapMark(TrapMark("VORN_t3", GLOB_ObjectFactory::GetScratchDoc().NewInteger(1))) ==
                TPDF_TrapRecord());
    // A mark without properties gives the default record instead of an error.
    EXPECT_TRUE(TPDF_ReadTrapMark(CPDF_Mark("VORN_t3", GLOB_Object(), true)) == TPDF_TrapRecord());
}

TEST(TPDF_MarkUtils, TrapTextCodes) {
    // "~" in place of c3 and c4: kind and shaping 0; direction 4 and above
    // reads as 2, line join 3 as Bevel; a leading "!" in either place.
    TPDF_TrapRecord r = TPDF_ReadTrapMark(TextMark("VORN_t3_9", "x!17 0.25 0.3 5 -5~,1"));
    // The first two codes are "-" and "5", and the "~" that opens the ink follows at once. The
    // lead "x!" is enough, since one "!" is present.
    EXPECT_EQ(r.lineJoin, 2);
    EXPECT_EQ(r.miteredCorner, 0);
    EXPECT_EQ(r.clippedChoke, 0);
    EXPECT_EQ(r.direction, 2);
    EXPECT_EQ(r.auxiliary, 0);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.trapShaping, 0);
    // The ink ",1" has role 2 and tint 1. Leaving out the two codes before it does not shift the
    // inks.
    ASSERT_EQ(r.inks.size(), 1u);
    EXPECT_EQ(r.inks[0].role, 2);
    EXPECT_EQ(r.inks[0].tint, 1.0);
    // c1 with every flag: join 2, mitered and choked; c2 with the auxiliary
    // flag; kind 3 reads as 0, shaping 2 as 0.
    r = TPDF_ReadTrapMark(TextMark("VORN_t3_9", "!!0 1 2 3 9;-,~/0.25~*0.75"));
    EXPECT_EQ(r.lineJoin, 2);
    EXPECT_EQ(r.miteredCorner, 1);
    EXPECT_EQ(r.clippedChoke, 1);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.auxiliary, 1);
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.trapShaping, 0);
    // The two inks are "/0.25" and "*0.75": the first has role 1 with its flag set, the second
    // role 0 without it.
    ASSERT_EQ(r.inks.size(), 2u);
    EXPECT_EQ(r.inks[0].role, 1);
    EXPECT_EQ(r.inks[0].flags, 1u);
    EXPECT_EQ(r.inks[1].role, 0);
    EXPECT_EQ(r.inks[1].flags, 0u);
    EXPECT_DOUBLE_EQ(r.inks[1].tint, 0.75);
}

// The array holds two widths, the join name with its limit, two booleans and a number for the
// direction: seven elements. After these come triples of tint, boolean and role name. "O" holds
// the paintAfter number, cut to a whole number, so 17.9 gives 17.
TEST(TPDF_MarkUtils, TrapArrayForm) {
    const TPDF_TrapRecord r =
        TPDF_ReadTrapMark(ArrayMark("VORN_t3_9", "[0.25 0.5 /R 4 /T /F 2 0.5 /T /N 1 /F /S 0.2 /T]", "17.9"));
    EXPECT_TRUE(r.boundary == Boundary({3}, {9}));
    EXPECT_EQ(r.kind, 0);
    EXPECT_EQ(r.widthX, 0.25);
    EXPECT_EQ(r.widthY, 0.5);
    EXPECT_EQ(r.lineJoin, 1);
    EXPECT_EQ(r.miterLimit, 4);
    EXPECT_EQ(r.miteredCorner, 1);
    EXPECT_EQ(r.clippedChoke, 0);
    EXPECT_EQ(r.direction, 1);
    EXPECT_EQ(r.trapShaping, 0);
    EXPECT_EQ(r.auxiliary, 0);
    EXPECT_EQ(r.paintAfter, 17);
    // Whole triples only: the trailing pair is not read.
    ASSERT_EQ(r.inks.size(), 2u);
    EXPECT_EQ(r.inks[0].flags, 1u);
    EXPECT_EQ(r.inks[0].role, 0);
    EXPECT_EQ(r.inks[1].flags, 0u);
    EXPECT_EQ(r.inks[1].role, 3);
    EXPECT_EQ(TPDF_GetTrapPaintAfter(ArrayMark("VORN_t3", "[]", "17.9")), 17);

    // Values near 1 and 2 are taken as those numbers: 1.05 gives code 0 and 1.95 gives code 1.
    // Exactly 0 gives 3, and the other values tried, 0.5 and -1, give 2.
    struct Dir {
        const char* value;
        int code;
    };
    const Dir dirs[] = {{"1.05", 0}, {"1.95", 1}, {"0", 3}, {"0.5", 2}, {"-1", 2}};
    for (const Dir& d : dirs) {
        const std::string a = std::string("[1 1 /B 1 /F /F ") + d.value + " 1 /T /C]";
        EXPECT_EQ(TPDF_ReadTrapMark(ArrayMark("VORN_t1", a)).direction, d.code) << d.value;
    }
    // As with the text form, one wrong element discards the whole record, and this includes a bad
    // ink after seven valid elements. The limit 0.5 in the last row is rejected together with the
    // join /M.
    const char* bad[] = {
        "[1 1 /B 1 /F /F]",               // fewer than 7 elements
        "[1 1 /X 1 /F /F 1]",             // line join name
        "[1 1 /B 1 /Y /F 1]",             // boolean name
        "[1 1 /B 1 /F /F (1)]",           // direction type
        "[(1) 1 /B 1 /F /F 1]",           // width type
        "[1 1 /B 1 /F /F 1 1 /T /X]",     // ink role
        "[1 1 /B 1 /F /F 1 1 /Q /N]",     // ink in use
        "[16 1 /B 1 /F /F 1]",            // width out of range
        "[1 1 /M 0.5 /F /F 1]",           // miter limit of a miter join
    };
    for (const char* a : bad) EXPECT_TRUE(TPDF_ReadTrapMark(ArrayMark("VORN_t1", a)) == TPDF_TrapRecord()) << a;
    // Without inks the array form still gives a record.
    EXPECT_EQ(TPDF_ReadTrapMark(ArrayMark("VORN_t1", "[1 1 /B 1 /F /F 1 0.5 /T]")).inks.size(), 0u);
    // Seven elements are the shortest accepted array. Without "O" the paintAfter number is 0.
    EXPECT_EQ(TPDF_ReadTrapMark(ArrayMark("VORN_t1", "[1 1 /B 1 /F /F 1]")).paintAfter, 0);
}

// Writing leaves a single trap mark, placed where the first one stood. The object marks and the
// other trap marks are dropped, while unrelated marks keep their order.
TEST(TPDF_MarkUtils, WriteTrapMarkReplacesTheFirstTrapMark) {
    CPDE_Element e =
        TPDF_PathWithMarks({"VORN_o3", "Span", "VORN_t1_2", "VORN_o4", "VORN_t5_6", "Other"});
    const CPDF_Mark written = TPDF_WriteTrapMark(Example(), e);
    EXPECT_EQ(TPDF_TagsOf(e), (Tags{"Span", "VORN_t3_9", "Other"}));
    // Index 1, not 2: "VORN_o3" stood before the first trap mark and has been removed, so the new
    // mark moves up by one.
    EXPECT_TRUE(e.Marks().At(1) == written);
    EXPECT_TRUE(TPDF_GetTrapRecord(e) == Example());

    // With no trap mark to replace, the new one is appended, and the object mark is removed all
    // the same.
    CPDE_Element plain = TPDF_PathWithMarks({"VORN_o3", "Span"});
    TPDF_WriteTrapMark(Example(), plain);
    EXPECT_EQ(TPDF_TagsOf(plain), (Tags{"Span", "VORN_t3_9"}));
}

TEST(TPDF_MarkUtils, RemovingMarks) {
    CPDE_Element e = TPDF_PathWithMarks({"VORN_o1", "VORN_tx", "VORN_t2", "Span", "VORN_obe4"});
    // Cloned before the first removal, so both functions start from the same marks.
    CPDE_Element f = e.Clone();
    TPDF_RemoveTrapMarks(e);
    // "VORN_tx" goes too, although TPDF_IsTrapMarkName does not accept it. The combined function
    // below leaves that same tag in place, so the two cannot be swapped freely.
    EXPECT_EQ(TPDF_TagsOf(e), (Tags{"VORN_o1", "Span", "VORN_obe4"}));
    TPDF_RemoveObjectAndTrapMarks(f);
    EXPECT_EQ(TPDF_TagsOf(f), (Tags{"VORN_tx", "Span"}));
    // Nothing to remove: the element keeps its shared list.
    CPDE_Element g = TPDF_PathWithMarks({"Span"});
    const CPDF_MarksList before = g.Marks();
    TPDF_RemoveTrapMarks(g);
    TPDF_RemoveObjectAndTrapMarks(g);
    TPDF_RemoveElementScreenMarks(g);
    EXPECT_TRUE(g.Marks() == before);
}

TEST(TPDF_MarkUtils, PaintAfterAndLargestIds) {
    // The first mark gives 0, so the search continues and finds 25 in the second. The text "!!25
    // x" is no complete record; the leading number is enough here.
    CPDE_Element e = WithMarks({TextMark("VORN_t1", "!!0 1 1 5 ,**"), TextMark("VORN_t2", "!!25 x")});
    EXPECT_EQ(TPDF_GetPaintAfterId(e), 25);
    // With no number after the lead, or with "P" of another type as in the next line, the result
    // is 0.
    EXPECT_EQ(TPDF_GetTrapPaintAfter(TextMark("VORN_t2", "!!")), 0);
    EXPECT_EQ(TPDF_GetTrapPaintAfter(TrapMark("VORN_t2", GLOB_ObjectFactory::GetScratchDoc().NewInteger(3))), 0);

    // The tag is searched for numbers without being parsed as a boundary, so even "VORN_t-5" gives
    // 5. A tag that is not a trap tag gives 0.
    EXPECT_EQ(TPDF_MaxIdInTrapMarkName("VORN_t3:12_7"), 12);
    EXPECT_EQ(TPDF_MaxIdInTrapMarkName("VORN_t-5"), 5);
    EXPECT_EQ(TPDF_MaxIdInTrapMarkName("VORN_t"), 0);
    EXPECT_EQ(TPDF_MaxIdInTrapMarkName("VORN_o44"), 0);
    // The largest number over the trap marks is 40. The 99 is larger but belongs to an object mark
    // and is not counted.
    EXPECT_EQ(TPDF_MaxTrapObjectId(TPDF_PathWithMarks({"VORN_t3:12_7", "VORN_o99", "VORN_t_40"})), 40);
}

TEST(TPDF_MarkUtils, SingleObjectTraps) {
    // It does not matter which side holds the object, as long as the boundary has no other. Two
    // objects, or none, give 0.
    EXPECT_EQ(TPDF_GetSingleObjectId(Boundary({}, {7})), 7);
    EXPECT_EQ(TPDF_GetSingleObjectId(Boundary({7}, {8})), 0);
    EXPECT_EQ(TPDF_GetSingleObjectId(TPDF_BoundaryID()), 0);

    TPDF_TrapRecord objectTrap = Example();
    objectTrap.boundary = Boundary({7}, {});
    // The object number is reported for the kinds 2 and 1, but only kind 2 makes the element an
    // object trap. For kind 0 the same boundary gives no object.
    objectTrap.kind = 2;
    CPDE_Element e = TPDF_PathWithMarks({});
    TPDF_WriteTrapMark(objectTrap, e);
    int kind = -1;
    EXPECT_EQ(TPDF_GetTrapObject(e, &kind), 7);
    EXPECT_EQ(kind, 2);
    EXPECT_TRUE(TPDF_IsObjectTrap(e));

    objectTrap.kind = 1;
    TPDF_WriteTrapMark(objectTrap, e);
    EXPECT_EQ(TPDF_GetTrapObject(e, &kind), 7);
    EXPECT_EQ(kind, 1);
    EXPECT_FALSE(TPDF_IsObjectTrap(e));

    objectTrap.kind = 0;
    TPDF_WriteTrapMark(objectTrap, e);
    // Reset because the previous call left 1 here. The -1 expected below then shows that the
    // output is not touched when no object is found.
    kind = -1;
    EXPECT_EQ(TPDF_GetTrapObject(e, &kind), 0);
    EXPECT_EQ(kind, -1);

    CPDE_Element border = TPDF_PathWithMarks({});
    TPDF_WriteTrapMark(Example(), border);
    // The kind output is optional and may be null.
    EXPECT_EQ(TPDF_GetTrapObject(border, nullptr), 0);
    EXPECT_FALSE(TPDF_IsObjectTrap(border));
}

TEST(TPDF_MarkUtils, ScreeningMarks) {
    GLOB_Object named = GLOB_ObjectFactory::NewDict(1);
    named.PutString("VORN_GrainExScreenName", "Fine 150");
    GLOB_Object numbered = GLOB_ObjectFactory::NewDict(1);
    // An integer where a name string is expected, used for the case of the wrong type.
    numbered.PutInteger("VORN_GrainExScreenName", 3);

    // The text shows that a failed search does not clear the output.
    std::string name = "untouched";
    CPDE_Element none = TPDF_PathWithMarks({"Span"});
    EXPECT_FALSE(TPDF_GetElementScreenName(none, &name));
    EXPECT_EQ(name, "untouched");

    // Both tags are accepted as a source of the screen name, and the mark need not be the first on
    // the element.
    for (const char* tag : {"VORN_ElementScreened", "VORN_PageScreened"}) {
        CPDE_Element e = WithMarks({TPDF_TestMark("Span"), CPDF_Mark(tag, named, true)});
        EXPECT_TRUE(TPDF_GetElementScreenName(e, &name)) << tag;
        EXPECT_EQ(name, "Fine 150") << tag;
        EXPECT_TRUE(TPDF_GetElementScreenName(e, nullptr));
    }
    CPDE_Element wrongType = WithMarks({CPDF_Mark("VORN_ElementScreened", numbered, true)});
    // The result says that a screening mark exists, not that its name is usable: a value of the
    // wrong type still gives true, with the name emptied.
    EXPECT_TRUE(TPDF_GetElementScreenName(wrongType, &name));
    EXPECT_EQ(name, "");

    CPDE_Element e = WithMarks({CPDF_Mark("VORN_ElementScreened", numbered, true),
                                CPDF_Mark("VORN_PageScreened", named, true), TPDF_TestMark("Span")});
    // The old element mark is removed and the new one goes to the end instead of taking its place.
    // The page mark stays where it is.
    TPDF_SetElementScreenMark(e, named);
    EXPECT_EQ(TPDF_TagsOf(e), (Tags{"VORN_PageScreened", "Span", "VORN_ElementScreened"}));
    EXPECT_TRUE(e.Marks().At(2).GetPropsInline());
    // Takes away only "VORN_ElementScreened", so the element can still report a screen name
    // through its page mark.
    TPDF_RemoveElementScreenMarks(e);
    EXPECT_EQ(TPDF_TagsOf(e), (Tags{"VORN_PageScreened", "Span"}));
}
