#include "CPDF/CPDF_ContentOperator.h"

#include <algorithm>
#include <string_view>

namespace {
struct OperatorEntry {
    int code;
    const char* text;
};

// The table in code order.
constexpr OperatorEntry g_byCode[CPDF_Op_Count] = {
    {0, "b"},   {1, "B"},   {2, "b*"},  {3, "B*"},  {4, "BDC"}, {5, "BI"},  {6, "BMC"}, {7, "BT"},
    {8, "BX"},  {9, "c"},   {10, "cm"}, {11, "cs"}, {12, "CS"}, {13, "d"},  {14, "d0"}, {15, "d1"},
    {16, "Do"}, {17, "DP"}, {18, "EI"}, {19, "EMC"}, {20, "ET"}, {21, "EX"}, {22, "f"},  {23, "F"},
    {24, "f*"}, {25, "g"},  {26, "G"},  {27, "gs"}, {28, "h"},  {29, "i"},  {30, "ID"}, {31, "j"},
    {32, "J"},  {33, "k"},  {34, "K"},  {35, "l"},  {36, "m"},  {37, "M"},  {38, "MP"}, {39, "n"},
    {40, "PS"}, {41, "q"},  {42, "Q"},  {43, "re"}, {44, "rg"}, {45, "RG"}, {46, "ri"}, {47, "s"},
    {48, "S"},  {49, "sc"}, {50, "SC"}, {51, "scn"}, {52, "SCN"}, {53, "sh"}, {54, "Tc"}, {55, "Td"},
    {56, "TD"}, {57, "Tf"}, {58, "Tj"}, {59, "TJ"}, {60, "TL"}, {61, "Tm"}, {62, "Tr"}, {63, "Ts"},
    {64, "Tw"}, {65, "Tz"}, {66, "T*"}, {67, "v"},  {68, "w"},  {69, "W"},  {70, "W*"}, {71, "y"},
    {72, "'"},  {73, "\""}, {74, "DumpGS"}, {75, "Print"},
};
constexpr bool InCodeOrder() {
    for (int i = 0; i < CPDF_Op_Count; ++i)
        if (g_byCode[i].code != i) return false;
    return true;
}
static_assert(InCodeOrder(), "the operator table is indexed by code");

constexpr bool TextLess(const char* a, const char* b) {
    while (*a != 0 && *a == *b) ++a, ++b;
    return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b);
}

// The table in text order, for the operators of more than two characters.
struct TextTable {
    OperatorEntry entries[CPDF_Op_Count];
};
constexpr TextTable SortedByText() {
    TextTable t{};
    for (int i = 0; i < CPDF_Op_Count; ++i) {
        OperatorEntry e = g_byCode[i];
        int j = i;
        for (; j > 0 && TextLess(e.text, t.entries[j - 1].text); --j) t.entries[j] = t.entries[j - 1];
        t.entries[j] = e;
    }
    return t;
}
constexpr TextTable g_byText = SortedByText();

// The codes of the operators of one and two characters, by their first and
// second character; -1 where there is none. The characters that occur in
// them are numbered from 1 (0: none, and no second character), which keeps
// the table at 64 by 64 entries. Most operators of a content stream are
// found here without a string search; both tables are made when the
// program is compiled.
constexpr int kSlots = 64;
struct ShortTable {
    unsigned char slotOf[128];
    signed char code[kSlots * kSlots];
};
constexpr ShortTable MakeShortTable() {
    ShortTable t{};
    for (signed char& c : t.code) c = -1;
    int slots = 1;
    for (const OperatorEntry& e : g_byCode) {
        const char* p = e.text;
        int length = 0;
        while (p[length] != 0) ++length;
        if (length > 2) continue;
        int index = 0;
        for (int k = 0; k < length; ++k) {
            const auto c = static_cast<unsigned char>(p[k]);
            if (t.slotOf[c] == 0) {
                if (slots == kSlots) throw "too many characters for the table of short operators";
                t.slotOf[c] = static_cast<unsigned char>(slots++);
            }
            index = k == 0 ? t.slotOf[c] * kSlots : index + t.slotOf[c];
        }
        t.code[index] = static_cast<signed char>(e.code);
    }
    return t;
}
constexpr ShortTable g_short = MakeShortTable();

// The place of a text of one or two characters in the short table; -1 for
// any other text, and for characters that no short operator has.
int ShortIndex(std::string_view text) {
    if (text.empty() || text.size() > 2) return -1;
    const auto c0 = static_cast<unsigned char>(text[0]);
    if (c0 >= 128 || g_short.slotOf[c0] == 0) return -1;
    int index = g_short.slotOf[c0] * kSlots;
    if (text.size() == 2) {
        const auto c1 = static_cast<unsigned char>(text[1]);
        if (c1 >= 128 || g_short.slotOf[c1] == 0) return -1;
        index += g_short.slotOf[c1];
    }
    return index;
}
}  // namespace

int CPDF_ContentParser_OperatorCode(const char* text) {
    return text ? CPDF_ContentParser_OperatorCode(std::string_view(text)) : static_cast<int>(CPDF_Op_Unknown);
}

int CPDF_ContentParser_OperatorCode(std::string_view text) {
    if (text.size() <= 2) {
        const int index = ShortIndex(text);
        return index >= 0 && g_short.code[index] >= 0 ? g_short.code[index] : static_cast<int>(CPDF_Op_Unknown);
    }
    const OperatorEntry* begin = g_byText.entries;
    const OperatorEntry* end = g_byText.entries + CPDF_Op_Count;
    const OperatorEntry* it = std::lower_bound(
        begin, end, text, [](const OperatorEntry& e, std::string_view t) { return std::string_view(e.text) < t; });
    if (it == end || std::string_view(it->text) != text) return CPDF_Op_Unknown;
    return it->code;
}

const char* CPDF_ContentParser_OperatorName(int code) {
    if (code < 0 || code >= CPDF_Op_Count) return "";
    return g_byCode[code].text;
}
