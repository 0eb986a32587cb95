#include "CPDF/CPDF_ContentOperator.h"

#include <algorithm>
#include <cstring>

namespace {
struct OperatorEntry {
    int code;
    const char* text;
};

// The table in code order; the text-sorted copy is made on first use.
OperatorEntry g_byCode[CPDF_Op_Count] = {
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
OperatorEntry g_byText[CPDF_Op_Count];
// The codes of the operators of one and two characters, by their first and
// second character (0 for one character); -1 where there is none. Most
// operators of a content stream are found here without a string search.
constexpr int kShortTableSize = 128 * 128;
short g_byShortText[kShortTableSize];
bool g_sorted = false;

int ShortIndex(std::string_view text) {
    if (text.empty() || text.size() > 2) return -1;
    const auto c0 = static_cast<unsigned char>(text[0]);
    const auto c1 = text.size() == 2 ? static_cast<unsigned char>(text[1]) : 0u;
    if (c0 == 0 || c0 >= 128 || c1 >= 128 || (text.size() == 2 && c1 == 0)) return -1;
    return static_cast<int>(c0 * 128u + c1);
}

bool TextLess(const OperatorEntry& a, const OperatorEntry& b) { return std::strcmp(a.text, b.text) < 0; }
}  // namespace

void CPDF_ContentParser_SortOperatorTable() {
    if (g_sorted) return;
    std::copy(g_byCode, g_byCode + CPDF_Op_Count, g_byText);
    std::sort(g_byCode, g_byCode + CPDF_Op_Count,
              [](const OperatorEntry& a, const OperatorEntry& b) { return a.code < b.code; });
    std::sort(g_byText, g_byText + CPDF_Op_Count, TextLess);
    std::fill(g_byShortText, g_byShortText + kShortTableSize, static_cast<short>(-1));
    for (const OperatorEntry& e : g_byCode) {
        const int index = ShortIndex(e.text);
        if (index >= 0) g_byShortText[index] = static_cast<short>(e.code);
    }
    g_sorted = true;
}

int CPDF_ContentParser_OperatorCode(const char* text) {
    return text ? CPDF_ContentParser_OperatorCode(std::string_view(text)) : static_cast<int>(CPDF_Op_Unknown);
}

int CPDF_ContentParser_OperatorCode(std::string_view text) {
    CPDF_ContentParser_SortOperatorTable();
    if (const int index = ShortIndex(text); index >= 0)
        return g_byShortText[index] >= 0 ? g_byShortText[index] : static_cast<int>(CPDF_Op_Unknown);
    const OperatorEntry* begin = g_byText;
    const OperatorEntry* end = g_byText + CPDF_Op_Count;
    const OperatorEntry* it = std::lower_bound(
        begin, end, text, [](const OperatorEntry& e, std::string_view t) { return std::string_view(e.text) < t; });
    if (it == end || std::string_view(it->text) != text) return CPDF_Op_Unknown;
    return it->code;
}

const char* CPDF_ContentParser_OperatorName(int code) {
    CPDF_ContentParser_SortOperatorTable();
    if (code < 0 || code >= CPDF_Op_Count) return "";
    return g_byCode[code].text;
}
