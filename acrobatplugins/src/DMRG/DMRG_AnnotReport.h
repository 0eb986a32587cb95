#pragma once
// The merge report: collects the user messages of a merge run and gives the
// text of each page's report note, one section per severity (errors,
// warnings, processing details) with a count header, an underline and one
// sentence per message.
#include <cstdint>
#include <string>
#include <vector>

#include "MNTF/MNTF_AnnotReport.h"

class DMRG_AnnotReport : public MNTF_AnnotReport {
public:
    // Index 0 is the source's display name, index 1 the target's.
    explicit DMRG_AnnotReport(const std::vector<std::wstring>& inputNames);

    void Prepare() override {}
    std::wstring PageText(std::int32_t page) override { return GetPageText(page); }

    std::wstring GetPageText(std::int32_t page);
    // Empty when no message of the list has a text.
    std::wstring GetSectionText(const std::vector<MNTF_UserMessage>& messages, int headerId);
    // The sentence of one message; empty for a message that has none.
    std::wstring GetMessageText(const MNTF_UserMessage& message);

    // The name of an input index: an index the report has no name for gives "?".
    std::wstring GetInputName(std::int32_t index) const;

private:
    std::vector<std::wstring> m_inputNames;
};
