/*
 * Keeps object ids, trap records and screen names in the marks of page elements and reads them
 * back. An object mark holds its id in the tag alone; a trap mark holds the boundary's ids in the
 * tag and the settings and inks under P, written as compact text and read as text or array.
 * Readers walk an element's marks in order, and unusable input gives 0, an empty boundary or a
 * default record. Editors change a local list, which reaches the element through SetMarks.
 */
#include "TPDF/TPDF_MarkUtils.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "CPDE/CPDE_Element.h"
#include "CPDF/CPDF_MarksList.h"
#include "CPDF/iCPDF_ColorSpaceUtil.h"
#include "GLOB/GLOB_NumberText.h"
#include "GLOB/GLOB_ObjectFactory.h"
#include "GLOB/GLOB_ObjectType.h"
#include "TPDF/TPDF_Keys.h"
#include "TPDF/TPDF_TrapEnums.h"
#include "TPDF/iTPDF_Scratch.h"

namespace {

// The longer prefixes "VORN_obe" and "VORN_obl" also begin with this text, so one prefix test
// finds object marks of all three spellings.
const char kObjectPrefix[] = "VORN_o";
const char kTrapPrefix[] = "VORN_t";
// Both prefixes are six characters long and share this length; a prefix of another length would
// break the tag tests and the offsets at which ids are parsed.
constexpr std::size_t kPrefixLength = 6;
// The first character of every code character of the trap text.
constexpr int kCodeBase = 42;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The size is tested first, so memcmp does not read beyond a tag shorter than the prefix.
bool StartsWith(const std::string& text, const char* prefix, std::size_t n) {
    return text.size() >= n && std::memcmp(text.data(), prefix, n) == 0;
}

// A run of decimal digits at text[pos], limited to the 32-bit range.
std::int32_t ParseDigits(const std::string& text, std::size_t& pos) {
    // The 64-bit sum is clamped after each digit, so it stays within 2147483647 * 10 + 9 and
    // cannot overflow however long the run is: "9999999999" gives 2147483647. The position still
    // moves past the whole run.
    std::int64_t v = 0;
    while (pos < text.size() && IsDigit(text[pos])) {
        v = v * 10 + (text[pos] - '0');
        if (v > std::numeric_limits<std::int32_t>::max()) v = std::numeric_limits<std::int32_t>::max();
        ++pos;
    }
    return static_cast<std::int32_t>(v);
}

// Reals are cut toward zero, so 2.9 gives 2. Values beyond the 32-bit range are clamped before the
// cast, which would otherwise be undefined behaviour; NaN and non-numeric objects give 0.
std::int32_t IntegerOf(const GLOB_Object& v) {
    const int t = v.GetType();
    if (t == GLOB_TypeInteger) return v.GetInteger();
    if (t == GLOB_TypeReal) {
        const double d = v.GetReal();
        if (!(d == d)) return 0;
        if (d >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
        if (d <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
        return static_cast<std::int32_t>(d);
    }
    return 0;
}

bool IsDictionary(const GLOB_Object& v) { return v.GetType() == GLOB_TypeDict; }

// The value of "P" (or another key) of a mark's properties; null when there
// are no dictionary properties or no such key.
GLOB_Object PropertyOf(const CPDF_Mark& mark, const std::string& key) {
    GLOB_Object props = mark.GetProperties();
    if (!IsDictionary(props)) return GLOB_Object();
    GLOB_Object v;
    if (!props.Lookup(key, v)) return GLOB_Object();
    return v;
}

// Code characters of the trap text: valid when (c - 42) as a signed 8-bit
// value is below 32; the value is (c - 42) modulo 256.
bool CodeValid(unsigned char c) { return static_cast<signed char>(static_cast<unsigned char>(c - kCodeBase)) < 32; }
// Undoes CodeChar: '1' is 49 and gives 7. Characters below 42 wrap, so a space gives 246, and the
// callers mask out the bits they need. '~' is 126 and would give 84, which CodeValid refuses, so
// the separator cannot pass as a code.
unsigned CodeValue(unsigned char c) { return static_cast<unsigned char>(c - kCodeBase); }
char CodeChar(unsigned v) { return static_cast<char>(kCodeBase + static_cast<int>(v)); }

// Moves pos past the next occurrence of c; false when there is none.
bool AdvancePast(const std::string& text, std::size_t& pos, char c) {
    // On a miss the position goes to the end of the text.
    const std::size_t at = text.find(c, pos);
    if (at == std::string::npos) {
        pos = text.size();
        return false;
    }
    pos = at + 1;
    return true;
}

// Reads paint-after id, two widths, miter limit, up to four code characters, then one '~' entry
// per ink. "!!7 0.25 0.25 5 /,**~/0.5" gives paint-after 7, widths 0.25 and miter limit 5; '/' is
// 5, so line join 1 with mitered corner; ',' is direction 2; the two '*' are kind 0 and shaping 0;
// the ink has role 1, is in use and has tint 0.5. A text that ends early or holds an invalid code
// yields the default record.
TPDF_TrapRecord ReadTextForm(const TPDF_BoundaryID& boundary, const std::string& text) {
    const TPDF_TrapRecord none;
    std::size_t pos = 2;
    if (pos >= text.size()) return none;
    const char* s = text.c_str();
    const std::int32_t paintAfter = GLOB_ParseInteger(s + pos);
    double numbers[3];
    for (double& n : numbers) {
        if (!AdvancePast(text, pos, ' ') || pos >= text.size()) return none;
        n = GLOB_ParseReal(s + pos);
    }
    if (!AdvancePast(text, pos, ' ') || pos >= text.size()) return none;

    // c1 and c2 must be there and valid.
    if (pos + 1 >= text.size()) return none;
    const unsigned char c1 = static_cast<unsigned char>(text[pos]);
    const unsigned char c2 = static_cast<unsigned char>(text[pos + 1]);
    if (!CodeValid(c1) || !CodeValid(c2)) return none;
    pos += 2;
    const unsigned v1 = CodeValue(c1), v2 = CodeValue(c2);
    std::int32_t lineJoin = static_cast<std::int32_t>(v1 & 3);
    // Two bits can also hold 3, which TPDF_FormatTrapText does not write; it is read as Bevel.
    if (lineJoin == 3) lineJoin = TPDF_LineJoin::Bevel;
    const std::int32_t mitered = (v1 & 4) ? 1 : 0;
    const std::int32_t choke = (v1 & 8) ? 1 : 0;
    std::int32_t direction = static_cast<std::int32_t>(v2 & 15);
    // The four bits can hold 4 to 15 as well; these become 2, the same fallback the writer uses
    // for a direction out of range.
    if (direction >= 4) direction = 2;
    const std::int32_t auxiliary = (v2 & 16) ? 1 : 0;

    std::int32_t kind = 0;
    if (pos >= text.size()) return none;
    // The kind and shaping characters may be absent: a '~' straight after the second code leaves
    // both at 0, and a '~' after the third leaves shaping at 0.
    if (text[pos] != '~') {
        const unsigned char c3 = static_cast<unsigned char>(text[pos]);
        if (!CodeValid(c3)) return none;
        kind = static_cast<std::int32_t>(CodeValue(c3) & 15);
        if (kind >= 3) kind = 0;
        ++pos;
    }
    std::int32_t shaping = 0;
    if (pos >= text.size()) return none;
    if (text[pos] != '~') {
        const unsigned char c4 = static_cast<unsigned char>(text[pos]);
        if (!CodeValid(c4)) return none;
        shaping = static_cast<std::int32_t>(CodeValue(c4) & 3);
        if (shaping >= 2) shaping = 0;
        ++pos;
    }
    // The settings are checked together before any ink is parsed, since one refused value discards
    // the whole record.
    if (!TPDF_CheckTrapSettings(kind, numbers[0], numbers[1], shaping, lineJoin, numbers[2], direction)) return none;

    // A record without ink entries reads back as the default record.
    if (!AdvancePast(text, pos, '~') || pos >= text.size()) return none;
    std::vector<TPDF_TrapInk> inks;
    inks.reserve(8);
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        // An ink needs its code character and at least one character of tint. A broken entry
        // discards the inks already read too, whereas a lone '~' at the very end just ends the
        // loop.
        if (!CodeValid(c) || pos + 1 >= text.size()) return none;
        const unsigned v = CodeValue(c);
        TPDF_TrapInk ink;
        ink.role = static_cast<std::int32_t>(v & 3);
        ink.flags = (v & 4) ? TPDF_TrapInk::kInUse : 0;
        ink.tint = GLOB_ParseReal(s + pos + 1);
        inks.push_back(ink);
        if (!AdvancePast(text, pos, '~')) break;
    }
    return TPDF_TrapRecord(boundary, kind, numbers[0], numbers[1], shaping, lineJoin, numbers[2], mitered, choke,
                           direction, auxiliary, inks, paintAfter);
}

// Accepts the exact names "T" and "F"; on any other object the result is false and the output
// keeps its value.
bool ReadTrueFalse(const GLOB_Object& v, std::int32_t& out) {
    if (v.GetType() != GLOB_TypeName) return false;
    const std::string n = v.GetName();
    if (n == TPDF_Keys::TrueName)
        out = 1;
    else if (n == TPDF_Keys::FalseName)
        out = 0;
    else
        return false;
    return true;
}

// The array holds widthX, widthY, line join name, miter limit, mitered corner, choke and
// direction, then triples of tint, in-use name and role name. Kind, shaping and the auxiliary flag
// have no place in this form and become 0. Unlike the text form, an array without inks still gives
// a record with its settings.
TPDF_TrapRecord ReadArrayForm(const TPDF_BoundaryID& boundary, const GLOB_Object& array, const CPDF_Mark& mark) {
    const TPDF_TrapRecord none;
    const int n = array.Length();
    if (n < 7) return none;
    const GLOB_Object wx = array.GetAt(0), wy = array.GetAt(1), join = array.GetAt(2), miter = array.GetAt(3);
    const GLOB_Object dir = array.GetAt(6);
    if (!iCPDF_IsNumber(wx) || !iCPDF_IsNumber(wy) || join.GetType() != GLOB_TypeName || !iCPDF_IsNumber(miter) || !iCPDF_IsNumber(dir))
        return none;
    const int lineJoin = TPDF_LineJoin::FromShortString(join.GetName());
    if (lineJoin < 0) return none;
    std::int32_t mitered = 0, choke = 0;
    if (!ReadTrueFalse(array.GetAt(4), mitered) || !ReadTrueFalse(array.GetAt(5), choke)) return none;
    const double d = iCPDF_NumberOf(dir);
    // The array numbers directions differently from the record: 1 becomes 0, 2 becomes 1, 0
    // becomes 3 and everything else 2. The tolerance of 0.1 lets a real such as 1.05 count as 1.
    std::int32_t direction = 2;
    if (std::fabs(d - 1.0) <= 0.1)
        direction = 0;
    else if (std::fabs(d - 2.0) <= 0.1)
        direction = 1;
    else if (std::fabs(d) <= 0.1)
        direction = 3;
    const double widthX = iCPDF_NumberOf(wx), widthY = iCPDF_NumberOf(wy), miterLimit = iCPDF_NumberOf(miter);
    if (!TPDF_CheckTrapSettings(0, widthX, widthY, 0, lineJoin, miterLimit, direction)) return none;

    std::vector<TPDF_TrapInk> inks;
    if (n >= 10) {
        // Takes complete triples only: with 12 entries the triple at 7 to 9 is read and the two
        // left over are ignored.
        for (int i = 7; i + 3 <= n; i += 3) {
            const GLOB_Object tint = array.GetAt(i), used = array.GetAt(i + 1), role = array.GetAt(i + 2);
            std::int32_t inUse = 0;
            if (!iCPDF_IsNumber(tint) || !ReadTrueFalse(used, inUse) || role.GetType() != GLOB_TypeName) return none;
            const int r = TPDF_TrapInkRole::FromString(role.GetName());
            if (r < 0) return none;
            TPDF_TrapInk ink;
            ink.tint = iCPDF_NumberOf(tint);
            ink.flags = inUse ? TPDF_TrapInk::kInUse : 0;
            ink.role = r;
            inks.push_back(ink);
        }
    }
    // The paint-after id is not part of the array but stands beside it under its own key; without
    // that key it is 0.
    const std::int32_t paintAfter = IntegerOf(PropertyOf(mark, TPDF_Keys::O));
    return TPDF_TrapRecord(boundary, 0, widthX, widthY, 0, lineJoin, miterLimit, mitered, choke, direction, 0, inks,
                           paintAfter);
}

// Removes every mark for which drop() is true; stores the list only when a
// mark was removed.
template <class Pred>
void RemoveMarks(CPDE_Element& element, Pred drop) {
    CPDF_MarksList list = element.Marks();
    bool changed = false;
    // Runs from the last mark to the first, so an erase does not shift marks still to be tested.
    for (unsigned i = list.Count(); i-- > 0;) {
        if (drop(list.At(i))) {
            list.Erase(i, 1);
            changed = true;
        }
    }
    if (changed) element.SetMarks(list);
}

}  // namespace

// ---- object marks ----

std::string TPDF_MakeObjectMarkName(std::int32_t id, int kind) {
    // With id 12, kind 1 gives "VORN_obe12", kind 2 "VORN_obl12" and any other kind "VORN_o12".
    std::string tag = kind == 1 ? "VORN_obe" : kind == 2 ? "VORN_obl" : kObjectPrefix;
    return tag + std::to_string(id);
}

// Looks at the prefix alone, so a tag such as "VORN_obx" counts as an object mark here although
// TPDF_ParseObjectMarkName finds no id in it.
bool TPDF_IsObjectMarkName(const std::string& tag) { return StartsWith(tag, kObjectPrefix, kPrefixLength); }

// Returns 0 when the tag has no id, and then leaves the kind unwritten. Characters behind the
// digits are ignored, so "VORN_o12x" gives 12.
std::int32_t TPDF_ParseObjectMarkName(const std::string& tag, int* kind) {
    if (!TPDF_IsObjectMarkName(tag)) return 0;
    std::size_t pos = kPrefixLength;
    int k = 0;
    if (pos < tag.size() && tag[pos] == 'b') {
        if (pos + 1 >= tag.size()) return 0;
        if (tag[pos + 1] == 'e')
            k = 1;
        else if (tag[pos + 1] == 'l')
            k = 2;
        else
            return 0;
        pos += 2;
    }
    if (pos >= tag.size() || !IsDigit(tag[pos])) return 0;
    const std::int32_t id = ParseDigits(tag, pos);
    if (kind) *kind = k;
    return id;
}

bool TPDF_HasObjectMark(const CPDE_Element& element) {
    const CPDF_MarksList& list = element.Marks();
    for (unsigned i = 0; i < list.Count(); ++i)
        if (TPDF_IsObjectMarkName(list.At(i).Tag())) return true;
    return false;
}

// The first mark with a nonzero id decides. The kind is reset to 0 up front, so callers get a
// defined value even when no id is found.
std::int32_t TPDF_GetObjectID(const CPDE_Element& element, int* kind) {
    if (kind) *kind = 0;
    const CPDF_MarksList& list = element.Marks();
    for (unsigned i = 0; i < list.Count(); ++i) {
        int k = 0;
        const std::int32_t id = TPDF_ParseObjectMarkName(list.At(i).Tag(), &k);
        if (id != 0) {
            if (kind) *kind = k;
            return id;
        }
    }
    return 0;
}

// Refuses an element that carries a trap mark at any position, returning false before SetMarks is
// reached. Otherwise the first object mark is replaced where it stands, which keeps its place
// among the other marks, and further object marks are dropped; without one, the new mark goes to
// the end.
bool TPDF_SetObjectMark(const std::string& tag, CPDE_Element& element) {
    CPDF_MarksList list = element.Marks();
    const CPDF_Mark mark(tag, GLOB_Object(), true);
    int found = -1;
    for (unsigned i = 0; i < list.Count(); ++i) {
        const std::string& t = list.At(i).Tag();
        if (TPDF_IsTrapMarkName(t)) return false;
        if (TPDF_IsObjectMarkName(t)) {
            found = static_cast<int>(i);
            break;
        }
    }
    if (found < 0) {
        list.Append(mark);
        element.SetMarks(list);
        return true;
    }
    list.AtForWrite(static_cast<unsigned>(found)) = mark;
    // The index advances only when nothing was erased, because an erase moves the next mark into
    // the current position.
    for (unsigned i = static_cast<unsigned>(found) + 1; i < list.Count();) {
        const std::string& t = list.At(i).Tag();
        if (TPDF_IsTrapMarkName(t)) return false;
        if (TPDF_IsObjectMarkName(t))
            list.Erase(i, 1);
        else
            ++i;
    }
    element.SetMarks(list);
    return true;
}

// ---- trap marks ----

std::string TPDF_FormatTrapIds(const TPDF_BoundaryID& boundary) {
    // First ids {3, 5} with second id {8} give "3:5_8". With no first ids the text starts with the
    // underscore, as in "_8", which TPDF_ParseTrapIds takes as the sign to fill the second list.
    std::vector<std::int32_t> first, second;
    boundary.ToObjects(&first, &second);
    std::string text;
    for (std::size_t i = 0; i < first.size(); ++i) {
        if (i) text += ':';
        text += std::to_string(first[i]);
    }
    if (!second.empty()) {
        text += '_';
        for (std::size_t i = 0; i < second.size(); ++i) {
            if (i) text += ':';
            text += std::to_string(second[i]);
        }
    }
    return text;
}

std::string TPDF_MakeTrapMarkName(const TPDF_BoundaryID& boundary) { return kTrapPrefix + TPDF_FormatTrapIds(boundary); }

// The prefix is not enough, since "VORN_text" begins with it too. An id must follow, either
// directly as in "VORN_t3" or after an underscore as in "VORN_t_8" when the first list is empty.
bool TPDF_IsTrapMarkName(const std::string& tag) {
    if (!StartsWith(tag, kTrapPrefix, kPrefixLength) || tag.size() <= kPrefixLength) return false;
    const char c = tag[kPrefixLength];
    if (IsDigit(c)) return true;
    return c == '_' && tag.size() > kPrefixLength + 1 && IsDigit(tag[kPrefixLength + 1]);
}

bool TPDF_IsTrapElement(const CPDE_Element& element) {
    const CPDF_MarksList& list = element.Marks();
    for (unsigned i = 0; i < list.Count(); ++i)
        if (TPDF_IsTrapMarkName(list.At(i).Tag())) return true;
    return false;
}

// Reverses TPDF_FormatTrapIds: "3:5_8" fills the first list with 3 and 5 and the second with 8. An
// underscore switches to the second list and may do so once.
TPDF_BoundaryID TPDF_ParseTrapIds(const std::string& text) {
    std::vector<std::int32_t> lists[2];
    lists[0].reserve(32);
    int current = 0;
    std::size_t pos = 0;
    if (!text.empty() && text[0] == '_') {
        current = 1;
        pos = 1;
    }
    while (pos < text.size() && IsDigit(text[pos])) {
        std::vector<std::int32_t>& list = lists[current];
        if (list.size() == list.capacity()) list.reserve(list.size() + 32);
        list.push_back(ParseDigits(text, pos));
        if (pos >= text.size()) break;
        if (text[pos] == ':') {
            ++pos;
        } else if (text[pos] == '_') {
            if (current == 1) break;
            current = 1;
            ++pos;
        }
    }
    // Text left over means a second underscore or a foreign character stopped the loop. The ids
    // read so far are then dropped, so "3_8_9" and "3x" both give an empty boundary.
    if (pos < text.size()) return TPDF_BoundaryID();
    return TPDF_BoundaryID(lists[0].data(), static_cast<int>(lists[0].size()), lists[1].data(),
                           static_cast<int>(lists[1].size()));
}

TPDF_BoundaryID TPDF_ParseTrapMarkName(const std::string& tag) {
    if (tag.size() < kPrefixLength + 1 || !StartsWith(tag, kTrapPrefix, kPrefixLength)) return TPDF_BoundaryID();
    return TPDF_ParseTrapIds(tag.substr(kPrefixLength));
}

// Marks whose tags hold no readable ids are passed over; the first that yields a boundary wins.
TPDF_BoundaryID TPDF_GetTrapBoundaryID(const CPDE_Element& element) {
    const CPDF_MarksList& list = element.Marks();
    for (unsigned i = 0; i < list.Count(); ++i) {
        TPDF_BoundaryID id = TPDF_ParseTrapMarkName(list.At(i).Tag());
        if (!id.IsEmpty()) return id;
    }
    return TPDF_BoundaryID();
}

// A common border has ids in both lists; a trap with ids in just one of them does not count.
bool TPDF_IsCommonBorderTrap(const CPDE_Element& element) {
    const TPDF_BoundaryID id = TPDF_GetTrapBoundaryID(element);
    return id.GetFirstCount() > 0 && id.GetSecondCount() > 0;
}

// Writes the layout that ReadTextForm parses. Coded fields out of range are replaced by defaults
// (2 for join and direction, 0 for kind, shaping and role), which keeps each code between 0 and 19
// and so within what CodeValid accepts.
std::string TPDF_FormatTrapText(const TPDF_TrapRecord& r) {
    std::string text = "!!";
    text += std::to_string(r.paintAfter);
    double miter = r.miterLimit;
    // For joins other than Miter a limit outside 1 to 100, with some slack, is written as 5, so
    // 200 with a bevel join becomes 5. With a Miter join the limit is written as it stands.
    if (r.lineJoin != TPDF_LineJoin::Miter &&
        (miter < 1.0 - TPDF_RangeSlack || miter > 100.0 + TPDF_RangeSlack))
        miter = 5.0;
    for (double v : {r.widthX, r.widthY, miter}) {
        text += ' ';
        text += GLOB_FormatReal(v);
    }
    text += ' ';
    const unsigned join = (r.lineJoin >= 0 && r.lineJoin <= 2) ? static_cast<unsigned>(r.lineJoin) : 2u;
    // Join 1 with mitered corner and clipped choke is 1 + 4 + 8 = 13, the character '7'.
    text += CodeChar(join + (r.miteredCorner == 1 ? 4u : 0u) + (r.clippedChoke == 1 ? 8u : 0u));
    const unsigned dir = (r.direction >= 0 && r.direction <= 3) ? static_cast<unsigned>(r.direction) : 2u;
    // Direction 3 with the auxiliary flag is 3 + 16 = 19, the character '='.
    text += CodeChar(dir + (r.auxiliary == 1 ? 16u : 0u));
    text += CodeChar((r.kind >= 0 && r.kind <= 2) ? static_cast<unsigned>(r.kind) : 0u);
    text += CodeChar((r.trapShaping == 0 || r.trapShaping == 1) ? static_cast<unsigned>(r.trapShaping) : 0u);
    for (const TPDF_TrapInk& ink : r.inks) {
        text += '~';
        const unsigned role = (ink.role >= 0 && ink.role <= 3) ? static_cast<unsigned>(ink.role) : 0u;
        // The code may itself look like a digit: role 2 in use is 6, the character '0', so with a
        // tint written as 0.5 the entry reads "~00.5". The reader splits by position, so nothing
        // may be put between the code and the tint.
        text += CodeChar(role + (ink.InUse() ? 4u : 0u));
        text += GLOB_FormatReal(ink.tint);
    }
    return text;
}

// The paint-after id travels inside the text, so this form needs no separate O entry.
CPDF_Mark TPDF_MakeTrapMark(const TPDF_TrapRecord& record) {
    GLOB_Object props = GLOB_ObjectFactory::NewDict(1, false);
    props.PutString(TPDF_Keys::P, TPDF_FormatTrapText(record));
    return CPDF_Mark(TPDF_MakeTrapMarkName(record.boundary), props, true);
}

// The tag is judged first: without readable ids the default record is returned whatever the
// properties hold. After that the type of P chooses between the text and the array reader.
TPDF_TrapRecord TPDF_ReadTrapMark(const CPDF_Mark& mark) {
    const TPDF_BoundaryID boundary = TPDF_ParseTrapMarkName(mark.Tag());
    if (boundary.IsEmpty()) return TPDF_TrapRecord();
    const GLOB_Object p = PropertyOf(mark, TPDF_Keys::P);
    const int t = p.GetType();
    if (t == GLOB_TypeString) {
        const std::string text = p.GetString();
        if (text.size() > 2 && (text[0] == '!' || text[1] == '!')) return ReadTextForm(boundary, text);
        return TPDF_TrapRecord();
    }
    if (t == GLOB_TypeArray) return ReadArrayForm(boundary, p, mark);
    return TPDF_TrapRecord();
}

// A mark that reads as the default record does not end the search, so a later readable trap mark
// is still found.
TPDF_TrapRecord TPDF_GetTrapRecord(const CPDE_Element& element) {
    const CPDF_MarksList& list = element.Marks();
    for (unsigned i = 0; i < list.Count(); ++i) {
        TPDF_TrapRecord r = TPDF_ReadTrapMark(list.At(i));
        if (!r.boundary.IsEmpty() || !r.inks.empty()) return r;
    }
    return TPDF_TrapRecord();
}

// Leaves the element with this one trap mark and no object marks. The first existing trap mark is
// replaced in its place, and later trap and object marks are erased; if there is none, the new
// mark is appended.
CPDF_Mark TPDF_WriteTrapMark(const TPDF_TrapRecord& record, CPDE_Element& element) {
    const CPDF_Mark mark = TPDF_MakeTrapMark(record);
    CPDF_MarksList list = element.Marks();
    unsigned i = 0;
    bool found = false;
    while (i < list.Count()) {
        const std::string& t = list.At(i).Tag();
        if (TPDF_IsTrapMarkName(t)) {
            found = true;
            break;
        }
        // Object marks in front of the first trap mark go here; those behind it are removed by the
        // loop that follows the replacement.
        if (TPDF_IsObjectMarkName(t))
            list.Erase(i, 1);
        else
            ++i;
    }
    if (!found) {
        list.Append(mark);
    } else {
        list.AtForWrite(i) = mark;
        for (unsigned j = i + 1; j < list.Count();) {
            const std::string& t = list.At(j).Tag();
            if (TPDF_IsTrapMarkName(t) || TPDF_IsObjectMarkName(t))
                list.Erase(j, 1);
            else
                ++j;
        }
    }
    element.SetMarks(list);
    return mark;
}

// Matches the bare prefix, so tags without ids such as "VORN_t" go as well, which
// TPDF_RemoveObjectAndTrapMarks would keep.
void TPDF_RemoveTrapMarks(CPDE_Element& element) {
    RemoveMarks(element, [](const CPDF_Mark& m) { return StartsWith(m.Tag(), kTrapPrefix, kPrefixLength); });
}

void TPDF_RemoveObjectAndTrapMarks(CPDE_Element& element) {
    RemoveMarks(element, [](const CPDF_Mark& m) {
        return TPDF_IsObjectMarkName(m.Tag()) || TPDF_IsTrapMarkName(m.Tag());
    });
}

// Gets the id without decoding the rest of the record and without looking at the tag. In text the
// number starts at the third character, so "!!7 0.25" gives 7; for an array it comes from O.
std::int32_t TPDF_GetTrapPaintAfter(const CPDF_Mark& mark) {
    const GLOB_Object p = PropertyOf(mark, TPDF_Keys::P);
    const int t = p.GetType();
    if (t == GLOB_TypeString) {
        const std::string text = p.GetString();
        if (text.size() < 3) return 0;
        return GLOB_ParseInteger(text.c_str() + 2);
    }
    if (t == GLOB_TypeArray) return IntegerOf(PropertyOf(mark, TPDF_Keys::O));
    return 0;
}

std::int32_t TPDF_GetPaintAfterId(const CPDE_Element& element) {
    const CPDF_MarksList& list = element.Marks();
    for (unsigned i = 0; i < list.Count(); ++i) {
        const std::int32_t id = TPDF_GetTrapPaintAfter(list.At(i));
        if (id != 0) return id;
    }
    return 0;
}

// Parses anew from each character behind the prefix. A start inside a number yields just its tail,
// such as 5 from 15, which cannot exceed the value read from its first digit, so "VORN_t3:15_8"
// gives 15.
std::int32_t TPDF_MaxIdInTrapMarkName(const std::string& tag) {
    if (tag.size() < kPrefixLength + 1 || !StartsWith(tag, kTrapPrefix, kPrefixLength)) return 0;
    std::int32_t best = 0;
    const char* s = tag.c_str();
    for (std::size_t i = kPrefixLength; i < tag.size(); ++i) best = std::max(best, GLOB_ParseInteger(s + i));
    return best;
}

std::int32_t TPDF_MaxTrapObjectId(const CPDE_Element& element) {
    const CPDF_MarksList& list = element.Marks();
    std::int32_t best = 0;
    for (unsigned i = 0; i < list.Count(); ++i) best = std::max(best, TPDF_MaxIdInTrapMarkName(list.At(i).Tag()));
    return best;
}

// Answers only when both lists together hold exactly one id; 0 stands for no id or several.
std::int32_t TPDF_GetSingleObjectId(const TPDF_BoundaryID& boundary) {
    if (boundary.MajorCount() + boundary.MinorCount() != 1) return 0;
    return boundary.MajorCount() == 1 ? boundary.MajorIds()[0] : boundary.MinorIds()[0];
}

// Needs a boundary of one id and a record of kind 1 or 2. On a 0 result the kind is left
// untouched, unlike in TPDF_GetObjectID.
std::int32_t TPDF_GetTrapObject(const CPDE_Element& element, int* kind) {
    const std::int32_t id = TPDF_GetSingleObjectId(TPDF_GetTrapBoundaryID(element));
    if (id == 0) return 0;
    const TPDF_TrapRecord record = TPDF_GetTrapRecord(element);
    if (record.kind != 1 && record.kind != 2) return 0;
    if (kind) *kind = record.kind;
    return id;
}

// Records read from the array form have kind 0 and therefore never count as object traps.
bool TPDF_IsObjectTrap(const CPDE_Element& element) {
    if (TPDF_GetSingleObjectId(TPDF_GetTrapBoundaryID(element)) == 0) return false;
    return TPDF_GetTrapRecord(element).kind == 2;
}

// ---- screening marks ----

bool TPDF_GetElementScreenName(const CPDE_Element& element, std::string* screenName) {
    const CPDF_MarksList& list = element.Marks();
    for (unsigned i = 0; i < list.Count(); ++i) {
        const CPDF_Mark& m = list.At(i);
        // Either screening tag will do, and the first one in the list decides.
        if (m.Tag() != TPDF_Keys::VORN_ElementScreened && m.Tag() != TPDF_Keys::VORN_PageScreened) continue;
        // The name is optional for the caller. A mark whose name is absent or not a string still
        // counts as screened: the result is true and the name is empty.
        if (screenName) {
            const GLOB_Object v = PropertyOf(m, TPDF_Keys::VORN_GrainExScreenName);
            *screenName = v.GetType() == GLOB_TypeString ? v.GetString() : std::string();
        }
        return true;
    }
    return false;
}

void TPDF_SetElementScreenMark(CPDE_Element& element, const GLOB_Object& properties) {
    CPDF_MarksList list = element.Marks();
    // Earlier element screen marks are dropped first so that the new one does not pile up on them;
    // page screen marks stay.
    for (unsigned i = list.Count(); i-- > 0;)
        if (list.At(i).Tag() == TPDF_Keys::VORN_ElementScreened) list.Erase(i, 1);
    list.Append(CPDF_Mark(TPDF_Keys::VORN_ElementScreened, properties, true));
    element.SetMarks(list);
}

void TPDF_RemoveElementScreenMarks(CPDE_Element& element) {
    RemoveMarks(element, [](const CPDF_Mark& m) { return m.Tag() == TPDF_Keys::VORN_ElementScreened; });
}
