#pragma once
// Collects every user message sent in the process while it exists: its
// severity, code, text parameters and page (parameter 0 read as a number).
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "GLIB/GLIB_UserMessageCallback.h"

struct MNTF_UserMessage {
    std::int32_t severity = 0;
    std::int32_t code = 0;
    std::vector<std::wstring> parameters;
    std::int32_t page = 0;
};

// The page of a message: parameter 0 read as a decimal number (leading
// blanks and a sign skipped, digits up to the first non-digit); 0 when there
// is no parameter or no digit.
std::int32_t MNTF_MessagePage(const std::vector<std::wstring>& parameters);

class MNTF_UserMessages : public GLIB_UserMessageCallback {
public:
    MNTF_UserMessages();
    MNTF_UserMessages(const MNTF_UserMessages&) = delete;
    MNTF_UserMessages& operator=(const MNTF_UserMessages&) = delete;
    ~MNTF_UserMessages() override;

    void OnUserMessage(const char* file, int line, int severity, int code,
                       const std::vector<std::wstring>& parameters) override {
        Report(file, line, severity, code, parameters);
    }
    virtual void Report(const char* file, int line, int severity, int code,
                        const std::vector<std::wstring>& parameters);
    virtual void Clear();

    std::vector<MNTF_UserMessage> FilterByPage(std::int32_t page, std::int32_t severity) const;
    const std::vector<MNTF_UserMessage>& Messages() const { return m_messages; }
    // The number of messages of a severity 0 to 2.
    std::int32_t Count(int severity) const;

private:
    std::vector<MNTF_UserMessage> m_messages;
    // The places of each page's messages in m_messages, in order: a report
    // of a long document asks for every page's messages.
    std::unordered_map<std::int32_t, std::vector<std::size_t>> m_byPage;
    std::int32_t m_counts[3] = {0, 0, 0};
    bool m_registered = false;
};
