#pragma once
// The report of a compare run: collects the user messages the compare
// operations send while it lives and turns those of each page into the text
// of the page's report annotation: one section per severity (errors,
// warnings, details), each message a paragraph in the words of the
// plug-in's string table, the differences per ink as a small table.
#include <cstdint>
#include <string>
#include <vector>

#include "MNTF/MNTF_AnnotReport.h"

class DCMP_AnnotReport : public MNTF_AnnotReport {
public:
    // The display names of document A (entry 0) and document B (entry 1).
    explicit DCMP_AnnotReport(const std::vector<std::wstring>& names);

    void Prepare() override {}
    std::wstring PageText(std::int32_t page) override { return PageReportText(page); }

    // The sections of the page's errors, warnings and details, in that order.
    std::wstring PageReportText(std::int32_t page);
    // One section: the header formatted with the number of messages that
    // have a text, the rule line, then each such text followed by two line
    // breaks; empty when no message has a text.
    std::wstring AppendMessages(const std::vector<MNTF_UserMessage>& messages, int headerId);
    // The text of one message, empty when it has no line in the report.
    virtual std::wstring MessageText(const MNTF_UserMessage& message);

    // The name of document 0 or 1 as a message names it by its index
    // argument; "?" for any other value.
    std::wstring DocumentName(const std::wstring& index) const;

private:
    std::wstring InkTable(const MNTF_UserMessage& message);

    std::vector<std::wstring> m_names;
};

// The line break of the report ("\r\n") and its rule line (38 "=").
extern const std::wstring DCMP_ReportLineBreak;
extern const std::wstring DCMP_ReportRule;
