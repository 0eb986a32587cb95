#pragma once
// A collection of user messages that ends as one report annotation per page
// of a document: a stamp whose icon tells the worst severity of the page and
// a popup note with the page's text, which the plug-ins' subclasses write.
#include <climits>
#include <string>

#include "CPDF/CPDF_Doc.h"
#include "MNTF/MNTF_UserMessages.h"

class MNTF_AnnotReport : public MNTF_UserMessages {
public:
    MNTF_AnnotReport() = default;

    void Report(const char* file, int line, int severity, int code,
                const std::vector<std::wstring>& parameters) override;
    void Clear() override;
    virtual void Prepare() = 0;
    virtual std::wstring PageText(std::int32_t page) = 0;
    virtual std::string PageIcon(std::int32_t page) const;
    virtual bool PageHasProblems(std::int32_t page) const;

    std::int32_t FirstProblemPage() const { return m_firstProblemPage == INT_MAX ? 0 : m_firstProblemPage; }
    void AddAnnotations(const std::string& name, const std::string& title, CPDF_Doc& document);

private:
    std::int32_t m_firstProblemPage = INT_MAX;
};

// A report text of the merge: a format of the plug-in's strings with its
// "%d" and "%s" filled from converted values in order; the parameters are
// never read as a format themselves. A missing value leaves its place empty.
std::string MNTF_FormatReportText(const std::string& format, const std::vector<std::string>& values);
