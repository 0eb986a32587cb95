/*
 * Collects messages and then stamps a report on the pages of a document. Report also keeps the
 * lowest page that has a message of severity 0 or 1, and AddAnnotations asks the virtual methods
 * for the text, icon and open state of a page. Pages without messages get a stamp as well.
 */
#include "MNTF/MNTF_AnnotReport.h"

#include "CPDF/CPDF_StampAnnotUtils.h"
#include "MNTF/MNTF_InkDiffSettings.h"

void MNTF_AnnotReport::Report(const char* file, int line, int severity, int code,
                              const std::vector<std::wstring>& parameters) {
    MNTF_UserMessages::Report(file, line, severity, code, parameters);
    if (severity == 0 || severity == 1) {
        std::int32_t page = MNTF_MessagePage(parameters);
        // INT_MAX stands for no problem yet, so the first one always replaces it; problems on
        // pages 7, 3 and 5 leave 3.
        if (page < m_firstProblemPage) m_firstProblemPage = page;
    }
}

void MNTF_AnnotReport::Clear() {
    MNTF_UserMessages::Clear();
    m_firstProblemPage = INT_MAX;
}

std::string MNTF_AnnotReport::PageIcon(std::int32_t page) const {
    // Severity 0 is looked for first, so a page with both severities gets the error icon.
    if (!FilterByPage(page, 0).empty()) return CPDF_StampErrorAppearance;
    if (!FilterByPage(page, 1).empty()) return CPDF_StampWarningAppearance;
    return CPDF_StampInfoAppearance;
}

bool MNTF_AnnotReport::PageHasProblems(std::int32_t page) const {
    if (!FilterByPage(page, 0).empty() || !FilterByPage(page, 1).empty()) return true;
    // This one code of severity 2 makes the note open, although PageIcon does not look at it and
    // may still return the info icon.
    for (const MNTF_UserMessage& m : FilterByPage(page, 2))
        if (m.code == 1566005) return true;
    return false;
}

void MNTF_AnnotReport::AddAnnotations(const std::string& name, const std::string& title, CPDF_Doc& document) {
    // Runs once, before the first PageText, so a subclass can gather what its page texts need.
    Prepare();
    for (unsigned i = 0; i < document.GetPageCount(); ++i) {
        CPDF_Page page = document.GetPage(i);
        auto index = static_cast<std::int32_t>(i);
        // Written as the layers' names are: the names of inputs in any
        // script keep their characters (a narrow form would make them "?").
        std::string text = MNTF_ToPdfText(PageText(index));
        std::string icon = PageIcon(index);
        bool open = PageHasProblems(index);
        CPDF_AddStampAnnot(page.GetObject(), text, open, name, title, icon.c_str(), CPDF_StampFlags, nullptr,
                           CPDF_StampIconRect, CPDF_StampPopupRect);
    }
}

// "%d of %s: 50%%" with the single value "3" gives "3 of : 50%". Both placeholders insert the next
// value as it is, and surplus values are ignored. A "%" at the end or before any other character
// is kept.
std::string MNTF_FormatReportText(const std::string& format, const std::vector<std::string>& values) {
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        char k = format[i + 1];
        if (k == '%') {
            out += '%';
            ++i;
        } else if (k == 'd' || k == 's') {
            if (next < values.size()) out += values[next];
            ++next;
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}
