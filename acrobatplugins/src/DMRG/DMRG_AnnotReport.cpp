/*
 * Builds the report note of a page from the user messages kept by the base class. GetPageText
 * filters them by page and severity, GetSectionText joins the sentences of one severity under a
 * counted header, and GetMessageText picks a sentence by message code and fills in its parameters.
 * Message parameters arrive as text, so counts and input indexes are first read as numbers.
 */
#include "DMRG/DMRG_AnnotReport.h"

#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_Utils.h"
#include "DMRG/DMRG_Text.h"

namespace {

const wchar_t kUnderline[] = L"===================";
const wchar_t kLineEnd[] = L"\r\n";

// The leading decimal digits of argument i; 0 without any (or without the argument).
std::int32_t Number(const MNTF_UserMessage& m, std::size_t i) {
    if (i >= m.parameters.size()) return 0;
    std::int64_t value = 0;
    for (wchar_t c : m.parameters[i]) {
        // The first other character ends the number: "12ab" gives 12, and "-3" gives 0.
        if (c < L'0' || c > L'9') break;
        value = value * 10 + (c - L'0');
        // Checked after each digit, so the 64-bit value cannot overflow however long the text is;
        // "2147483648" gives 2147483647.
        if (value > INT32_MAX) return INT32_MAX;
    }
    return static_cast<std::int32_t>(value);
}

std::wstring Format(int id, const std::vector<std::string>& values) {
    return GLIB_OsTextToWide(MNTF_FormatReportText(ADMC_LoadString(id), values));
}

// The string of a count: the first for 1, the second for any other count.
int ByCount(std::int32_t count, int singular, int plural) { return count == 1 ? singular : plural; }

}  // namespace

DMRG_AnnotReport::DMRG_AnnotReport(const std::vector<std::wstring>& inputNames) : m_inputNames(inputNames) {}

std::wstring DMRG_AnnotReport::GetInputName(std::int32_t index) const {
    if (index < 0 || index > 1 || static_cast<std::size_t>(index) >= m_inputNames.size()) return L"?";
    return m_inputNames[static_cast<std::size_t>(index)];
}

std::wstring DMRG_AnnotReport::GetPageText(std::int32_t page) {
    // Must outlive all three sections, since each loads its strings while it is built.
    ADMC_AutoResourceContextGuard guard;
    std::wstring text = GetSectionText(FilterByPage(page, 0), 10129);
    text += GetSectionText(FilterByPage(page, 1), 10130);
    text += GetSectionText(FilterByPage(page, 2), 10131);
    return text;
}

std::wstring DMRG_AnnotReport::GetSectionText(const std::vector<MNTF_UserMessage>& messages, int headerId) {
    if (messages.empty()) return std::wstring();
    std::wstring body;
    int n = 0;
    for (const MNTF_UserMessage& m : messages) {
        std::wstring sentence = GetMessageText(m);
        // A message without a sentence is left out of the count too, so the header's number
        // matches the sentences below it.
        if (sentence.empty()) continue;
        body += sentence;
        ++n;
    }
    if (n == 0) return std::wstring();
    // Nothing is put between the underline and the body, or between sentences, so line breaks
    // there have to come from the loaded strings.
    return Format(headerId, {std::to_string(n)}) + kLineEnd + kUnderline + body + kLineEnd;
}

std::wstring DMRG_AnnotReport::GetMessageText(const MNTF_UserMessage& m) {
    const std::int32_t count = Number(m, 1);
    // Reads parameter i as an input index. A missing or non-numeric parameter reads as 0 and so
    // names the first input; "2" gives "?".
    auto input = [&](std::size_t i) { return GLIB_OsText(GetInputName(Number(m, i))); };
    const std::string countText = std::to_string(count);
    switch (m.code) {
        case 1566014: return Format(10132, {});
        // Parameter 1 is a count for some codes and an input index for others. Code 1566015 with
        // "3" and "1" as parameters 1 and 2 takes string 10134, with "3" and the second input's
        // name.
        case 1566015: return Format(ByCount(count, 10133, 10134), {countText, input(2)});
        case 1566016: return Format(ByCount(count, 10135, 10136), {countText, input(2)});
        case 1566017: return Format(ByCount(count, 10137, 10138), {countText});
        case 1566018: return Format(ByCount(count, 10139, 10140), {countText});
        case 1566019: return Format(ByCount(count, 10141, 10142), {countText});
        case 1566020: return Format(ByCount(count, 10143, 10144), {countText});
        case 1566021: return Format(10150, {});
        case 1566022: return Format(10151, {});
        case 1566023: return Format(10152, {});
        case 1566024: return Format(10154, {input(1)});
        case 1566025: return Format(10145, {input(1)});
        case 1566026:
        case 1566027:
        case 1566028: return Format(ByCount(count, 10146, 10147), {countText});
        case 1566029: return Format(ByCount(count, 10148, 10149), {countText});
        case 1566040:
            return Format(10155, {input(1), m.parameters.size() > 2 ? GLIB_OsText(m.parameters[2]) : std::string()});
        case 1566050: return Format(10170, {});
        // An unknown code still gets a line, showing its code and severity.
        default: return Format(10153, {std::to_string(m.code), std::to_string(m.severity)});
    }
}
