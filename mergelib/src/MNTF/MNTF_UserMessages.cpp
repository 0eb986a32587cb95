/*
 * Records user messages as they arrive and hands them out again by page and severity. The object
 * registers itself on construction and removes itself on destruction. Each report goes to the end
 * of one vector and its position is noted under its page, so messages may be appended or cleared
 * together but not removed singly, or the positions would point at the wrong ones.
 */
#include "MNTF/MNTF_UserMessages.h"

#include "GLIB/GLIB_String.h"

std::int32_t MNTF_MessagePage(const std::vector<std::wstring>& parameters) {
    if (parameters.empty()) return 0;
    std::string text = GLIB_ToNarrow(parameters[0]);
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the next multiplication within long long however long the
        // text is: 99999999999 gives 2147483647, and -2147483647 with a minus sign.
        if (value > 2147483647LL) value = 2147483647LL;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

MNTF_UserMessages::MNTF_UserMessages() {
    GLIB_AddUserMessageCallback(this);
    m_registered = true;
}

MNTF_UserMessages::~MNTF_UserMessages() {
    if (m_registered) GLIB_RemoveUserMessageCallback(this);
}

void MNTF_UserMessages::Report(const char*, int, int severity, int code, const std::vector<std::wstring>& parameters) {
    MNTF_UserMessage message;
    message.severity = severity;
    message.code = code;
    message.parameters = parameters;
    // A message from elsewhere may come without the page: it counts as page 0.
    message.page = MNTF_MessagePage(parameters);
    // Taken before the push below, so the size is the index the new message will get.
    m_byPage[message.page].push_back(m_messages.size());
    m_messages.push_back(message);
    // Messages of other severities are stored and can be filtered, but are not counted.
    if (severity >= 0 && severity <= 2) ++m_counts[severity];
}

void MNTF_UserMessages::Clear() {
    m_messages.clear();
    m_byPage.clear();
    m_counts[0] = m_counts[1] = m_counts[2] = 0;
}

std::vector<MNTF_UserMessage> MNTF_UserMessages::FilterByPage(std::int32_t page, std::int32_t severity) const {
    std::vector<MNTF_UserMessage> out;
    auto found = m_byPage.find(page);
    if (found == m_byPage.end()) return out;
    for (std::size_t i : found->second)
        if (m_messages[i].severity == severity) out.push_back(m_messages[i]);
    return out;
}

std::int32_t MNTF_UserMessages::Count(int severity) const {
    return severity >= 0 && severity <= 2 ? m_counts[severity] : 0;
}
