/*
 * Builds a page's report text from the messages collected for it. PageReportText fetches the
 * page's messages one severity at a time, AppendMessages turns each group into a section, and
 * MessageText chooses the wording by message code, handing the ink differences to InkTable.
 * Message parameters arrive wide, are narrowed for formatting with the string table, and the
 * finished text is widened again. The codes handled here do not use parameter 0; their values
 * start at parameter 1.
 */
#include "DCMP/DCMP_AnnotReport.h"

#include <cstdlib>

#include "ADMC/ADMC_Suites.h"
#include "ADMC/ADMC_Utils.h"
#include "GLIB/GLIB_OsText.h"
#include "GLIB/GLIB_OsText.h"

const std::wstring DCMP_ReportLineBreak = L"\r\n";
const std::wstring DCMP_ReportRule(38, L'=');

namespace {

// The codes of the compare operations; those without a text of their own
// have none in the report.
constexpr int kFirstCode = 1566001;
constexpr int kLastCode = 1566014;
constexpr int kInkTableCode = 1566013;
// Damaged objects of one input that the comparison read as well as it could.
constexpr int kDamagedCode = 1566040;
// The inputs print different annotations, which are not compared.
constexpr int kAnnotationsCode = 1566050;
// Pages of one size are shown turned differently.
constexpr int kRotationsCode = 1566051;

// Texts travel through the string table's formats as UTF-8, so that names of
// any script come back unchanged.
std::string Narrow(const std::wstring& text) { return GLIB_OsText(text); }

std::wstring Wide(const std::string& text) { return GLIB_OsTextToWide(text); }

// A message with too few parameters yields an empty text here instead of a read past the end.
std::wstring Argument(const MNTF_UserMessage& m, std::size_t i) {
    return i < m.parameters.size() ? m.parameters[i] : std::wstring();
}

int Number(const std::wstring& text) { return static_cast<int>(std::wcstol(text.c_str(), nullptr, 10)); }

}  // namespace

DCMP_AnnotReport::DCMP_AnnotReport(const std::vector<std::wstring>& names) : m_names(names) {}

std::wstring DCMP_AnnotReport::DocumentName(const std::wstring& index) const {
    // Only "0" and "1" name a document: the list holds the two inputs.
    if (index == L"0" && !m_names.empty()) return m_names[0];
    if (index == L"1" && m_names.size() > 1) return m_names[1];
    return L"?";
}

std::wstring DCMP_AnnotReport::InkTable(const MNTF_UserMessage& m) {
    const std::wstring& br = DCMP_ReportLineBreak;
    std::wstring out = br + Wide(ADMC_LoadString(10042)) + br + Wide(ADMC_LoadString(10043)) + br;
    // Parameter 0 is skipped and the rest are taken as pairs of ink and difference: 5 parameters
    // give (5 - 1) / 2 = 2 rows, and a leftover single one is dropped. The empty case is split off
    // because the unsigned size minus 1 would wrap to a huge count.
    const std::size_t pairs = m.parameters.empty() ? 0 : (m.parameters.size() - 1) / 2;
    for (std::size_t k = 0; k < pairs; ++k) {
        const std::string ink = Narrow(Argument(m, 2 * k + 1));
        std::string difference = Narrow(Argument(m, 2 * k + 2));
        std::string row;
        if (std::strtod(difference.c_str(), nullptr) > 0) {
            // Longer numbers are cut, not rounded, to 6 characters, so "12.34567" becomes
            // "12.345". Shorter ones get two spaces in front for each missing character: "1.25"
            // has 4 characters, so 12 - 2 * 4 = 4 spaces are added.
            if (difference.size() >= 7)
                difference.resize(6);
            else if (difference.size() < 6)
                difference.insert(0, 12 - 2 * difference.size(), ' ');
            row = ADMC_FormatString(10044, difference, ink);
        } else {
            row = ADMC_FormatString(10045, ink);
        }
        out += Wide(row) + br;
    }
    if (pairs > 0) out += br;
    return out;
}

std::wstring DCMP_AnnotReport::MessageText(const MNTF_UserMessage& m) {
    ADMC_AutoResourceContextGuard guard;
    if (m.code == kDamagedCode)
        return Wide(ADMC_FormatString(10062, Narrow(DocumentName(Argument(m, 1))), Narrow(Argument(m, 2))));
    if (m.code == kAnnotationsCode) return Wide(ADMC_LoadString(10070));
    if (m.code == kRotationsCode) return Wide(ADMC_LoadString(10071));
    // The three codes above lie beyond kLastCode, so they have to be tested before this check,
    // which would otherwise give them the general line with code and severity.
    if (m.code < kFirstCode || m.code > kLastCode) return Wide(ADMC_FormatString(10029, m.code, m.severity));
    if (m.code == kInkTableCode) return InkTable(m);
    switch (m.code) {
        case 1566001:
            return Wide(ADMC_LoadString(10033));
        case 1566002:
            return Wide(ADMC_LoadString(10034));
        case 1566003:
            return Wide(ADMC_FormatString(10036, Narrow(Argument(m, 1))));
        case 1566004:
            return Wide(ADMC_LoadString(10037));
        case 1566005:
            return Wide(ADMC_LoadString(10038));
        case 1566006:
            return Wide(ADMC_FormatString(10039, Number(Argument(m, 1)), Narrow(DocumentName(Argument(m, 2)))));
        case 1566007:
            return Wide(ADMC_FormatString(10040, Number(Argument(m, 1))));
        case 1566008:
            return Wide(ADMC_FormatString(10041, Narrow(DocumentName(Argument(m, 1)))));
        case 1566009:
            return Wide(ADMC_LoadString(10035));
        case 1566014:
            return Wide(ADMC_FormatString(10061, Narrow(Argument(m, 1))));
        default:
            // 1566010 to 1566012 have no line in the report.
            return std::wstring();
    }
}

std::wstring DCMP_AnnotReport::AppendMessages(const std::vector<MNTF_UserMessage>& messages, int headerId) {
    std::wstring body;
    int count = 0;
    for (const MNTF_UserMessage& m : messages) {
        std::wstring text = MessageText(m);
        // Messages without a text are not counted, so the header's number agrees with the
        // paragraphs below it: three messages of which one is 1566011 give a header with 2. For
        // that reason the header is formatted only after the loop.
        if (text.empty()) continue;
        ++count;
        body += text + DCMP_ReportLineBreak + DCMP_ReportLineBreak;
    }
    if (count == 0) return std::wstring();
    const std::wstring& br = DCMP_ReportLineBreak;
    return Wide(ADMC_FormatString(headerId, count)) + br + DCMP_ReportRule + br + body + br;
}

std::wstring DCMP_AnnotReport::PageReportText(std::int32_t page) {
    ADMC_AutoResourceContextGuard guard;
    return AppendMessages(FilterByPage(page, 0), 10030) + AppendMessages(FilterByPage(page, 1), 10031) +
           AppendMessages(FilterByPage(page, 2), 10032);
}
